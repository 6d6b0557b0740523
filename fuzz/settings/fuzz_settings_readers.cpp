// The readers on top of the settings file, fed any file: the options, the saved
// servers with their passwords, the message sets and the user prefix. Checked:
// every value within the limit of its key, numbers within a 16-bit whole number,
// the saved list ending at the first absent server, the sets at the first
// section without a name, and a second read giving the same as the first.
//
// Input: the bytes of tallowmere.ini.
#include "common/Cp1252.h"
#include "settings/IniDocument.h"
#include "settings/IniFile.h"
#include "settings/MessageSetStore.h"
#include "settings/Options.h"
#include "settings/PasswordProtector.h"
#include "settings/SavedServers.h"
#include "settings/UserPrefix.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// Aborting makes the fuzzer record the input as a crash, and unlike an assert the check stays in
// builds with NDEBUG.
void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_settings_readers: %s\n", what);
        std::abort();
    }
}

// One folder serves the whole process: it is made on first use, and each input overwrites the
// settings file of the one before.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// An empty value counts the same as no value, which is how the checks below recognise the end of a
// list.
bool present(const IniDocument& doc, const QString& section, const QString& key)
{
    const std::optional<QString> value = doc.value(section, key);
    return value && !value->isEmpty();
}

void checkOptions(const Options& o)
{
    check(o.autoconnectserv.size() <= 29, "autoconnectserv past its limit");
    check(o.autoconnectport.size() <= 6, "autoconnectport past its limit");
    check(o.autoconnectrcon.size() <= 19, "autoconnectrcon past its limit");
    // The type itself caps these at 32767, so only the sign is left to check.
    for (const qint16 n : {o.autoqplayerint, o.autokick999int, o.messageset, o.messagetime}) {
        check(n >= 0, "a whole number read as negative");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    check(folder().isValid(), "no temporary folder");
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const QString path = folder().filePath(IniFile::kFileName.toString());
    {
        // The inner block closes the file, which flushes the buffered bytes, before anything reads
        // the path; Truncate drops the tail of a longer earlier input.
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "writing the file");
        check(file.write(bytes.data(), bytes.size()) == bytes.size(), "writing the file");
    }
    // Parsed from the same bytes in memory, as the reference for what the readers took from the
    // file.
    const IniDocument doc = IniDocument::fromBytes(bytes.toByteArray());
    const IniFile ini(path);
    PasswordProtector protector(folder().filePath(u"keys"_s));

    const Options options = OptionsIni::read(ini, protector);
    checkOptions(options);
    // Both reads share one protector, so state it keeps from the first must not alter the second.
    check(OptionsIni::read(ini, protector) == options, "a second read of the options differs");

    SavedServers servers;
    servers.load(ini, protector);
    const qsizetype count = servers.size();
    check(servers.passwords().size() == count, "passwords and servers out of step");
    check(servers.savedServerCount() == count, "the saved count is not the number read");
    for (qsizetype k = 0; k < count; ++k) {
        const QString& entry = servers.entries().at(k);
        check(entry.contains(u':'), "a saved entry without its colon");
        // Room for two parts at the limit and the colon between them.
        check(entry.size() <= 2 * SavedServers::kReadLimit + 1, "a saved entry past its limit");
        check(servers.passwords().at(k).size() <= SavedServers::kReadLimit,
              "a saved password past its limit");
        // Keys count from 1 and indexes from 0, so entry 0 must come from server1.
        check(present(doc, u"servers"_s, u"server"_s + QString::number(k + 1)),
              "a saved server that the file does not hold");
        const std::optional<SavedServers::Pick> pick = servers.pick(k);
        check(pick && pick->password == servers.passwords().at(k), "a pick of another entry");
    }
    // With three servers read, server4 must be absent or empty; together with the loop above, this
    // pins the list to the unbroken run from server1.
    check(!present(doc, u"servers"_s, u"server"_s + QString::number(count + 1)),
          "the saved list stopped before a gap");
    // The count is one past the last index, so nothing may be picked there.
    check(!servers.pick(count), "a pick past the list");

    const QList<MessageSet> sets = MessageSetStore::read(ini);
    check(sets.size() <= MessageSetStore::kMaxSets, "more message sets than slots");
    for (qsizetype n = 0; n < sets.size(); ++n) {
        const MessageSet& set = sets.at(n);
        check(!set.name.isEmpty() && set.name.size() <= MessageSetStore::kReadLimit,
              "a set name empty or past its limit");
        for (const QString& message : set.messages) {
            check(!message.isEmpty() && message.size() <= MessageSetStore::kReadLimit,
                  "a message empty or past its limit");
        }
        const QString section = MessageSetStore::sectionName(static_cast<int>(n));
        // Messages count from 0, so the size is the first number not read: after mess0 and mess1,
        // mess2 must be absent or empty.
        check(!present(doc, section, u"mess"_s + QString::number(set.messages.size())),
              "a set stopped before its first absent message");
    }
    // A full list may leave further named sections unread, so a gap is expected only below
    // kMaxSets.
    if (sets.size() < MessageSetStore::kMaxSets) {
        check(!present(doc, MessageSetStore::sectionName(static_cast<int>(sets.size())), u"name"_s),
              "the sets stopped before a section without a name");
    }
    check(MessageSetStore::read(ini) == sets, "a second read of the sets differs");

    const QString prefix = UserPrefix::read(ini);
    // Even a file that sets no prefix must yield a non-empty one.
    check(!prefix.isEmpty() && prefix.size() <= UserPrefix::kReadLimit,
          "the user prefix empty or past its limit");
    return 0;
}
