/*
 * Keeps the saved servers in four lists that share one index: entry, opened password, stored
 * password text and label. load fills them from numbered keys, save and remove change them in
 * memory, and write or writeEntry turns them back into one batch of changes. Anything that adds or
 * removes an entry must touch all four lists, or passwords would end up beside the wrong servers.
 * The saved count is kept apart from the list size, because it tells write how many old keys may
 * need blanking.
 */
#include "settings/SavedServers.h"

#include "settings/IniPasswords.h"
#include "settings/Options.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kServers = u"servers";
constexpr QStringView kPorts = u"ports";
constexpr QStringView kRcon = u"rcon";
constexpr QStringView kLabels = u"labels";

QString numbered(QStringView stem, int k)
{
    return stem.toString() + QString::number(k);
}

struct Split
{
    QString address;
    QString port;
};

Split splitEntry(QStringView entry)
{
    const qsizetype colon = entry.indexOf(u':');
    if (colon < 0) {
        return {entry.toString(), {}};
    }
    return {entry.first(colon).toString(), entry.sliced(colon + 1).toString()};
}

} // namespace

QString SavedServers::WriteOutcome::failureText() const
{
    QString kind;
    switch (failedKind) {
    case KeyKind::Server:
        kind = u"Server"_s;
        break;
    case KeyKind::Port:
        kind = u"Port"_s;
        break;
    case KeyKind::Rcon:
        kind = u"Rcon"_s;
        break;
    }
    return u"Failed to write new server list to INI file ("_s + kind + u")\n"_s +
           result.errorLine();
}

void SavedServers::load(const IniFile& ini, PasswordProtector& protector)
{
    m_entries.clear();
    m_passwords.clear();
    m_stored.clear();
    m_labels.clear();
    m_fileHadLabels = false;
    // Keys count from 1 and the lists from 0. With server1, server2 and server4 in the file, two
    // entries are read.
    for (int k = 1;; ++k) {
        const std::optional<QString> server =
            ini.read(kServers, numbered(u"server", k), kReadLimit);
        if (!server) {
            break;
        }
        const QString port = ini.read(kPorts, numbered(u"port", k), kReadLimit, QString());
        m_entries.append(*server + u':' + port);
        // Carries both forms of the password: `opened` for use in the program, nothing when it
        // could not be opened, and `text` as it stood in the file. The second is what a later
        // write puts back.
        IniPasswords::Stored stored =
            IniPasswords::readStored(ini, protector, kRcon, numbered(u"rcon", k));
        m_passwords.append(stored.opened.value_or(QString()).left(kReadLimit));
        m_stored.append(std::move(stored.text));
        const std::optional<QString> label = ini.read(kLabels, numbered(u"label", k), kReadLimit);
        m_fileHadLabels = m_fileHadLabels || label.has_value();
        m_labels.append(label.value_or(QString()));
    }
    m_savedServerCount = static_cast<int>(m_entries.size());
}

SavedServers::WriteOutcome SavedServers::write(IniFile& ini, PasswordProtector& protector) const
{
    return writeKeys(ini, protector, std::nullopt);
}

SavedServers::WriteOutcome SavedServers::writeEntry(IniFile& ini, PasswordProtector& protector,
                                                    qsizetype index) const
{
    if (index < 0 || index >= m_entries.size()) {
        return {};
    }
    return writeKeys(ini, protector, index);
}

// Collects all changes before the file is touched, so any early return leaves it as it was.
// `owners` runs parallel to `changes`, which lets a failure name its key; `add` is what keeps the
// two in step.
SavedServers::WriteOutcome SavedServers::writeKeys(IniFile& ini, PasswordProtector& protector,
                                                   std::optional<qsizetype> only) const
{
    const auto failed = [](IniResult result, KeyKind kind, int k) {
        return WriteOutcome{std::move(result), kind, k};
    };
    struct Owner
    {
        KeyKind kind;
        int number;
    };
    // One string per section, shared by its changes.
    const QString servers = kServers.toString();
    const QString ports = kPorts.toString();
    const QString rcon = kRcon.toString();
    const QString labels = kLabels.toString();
    const bool withLabels =
        m_fileHadLabels || std::any_of(m_labels.cbegin(), m_labels.cend(),
                                       [](const QString& l) { return !l.isEmpty(); });
    QList<IniChange> changes;
    QList<Owner> owners;
    changes.reserve(3 * qMax<qsizetype>(m_entries.size(), m_savedServerCount));
    owners.reserve(changes.capacity());
    const auto add = [&](const QString& section, QStringView stem, KeyKind kind, int k,
                         QString value) {
        changes.append({section, numbered(stem, k), std::move(value)});
        owners.append({kind, k});
    };

    // `only` is a list index: 2 gives k = 3 and last = 3, so the loop runs once, for server3.
    int k = only ? static_cast<int>(*only) + 1 : 1;
    const qsizetype last = only ? *only + 1 : m_entries.size();
    for (; k <= last; ++k) {
        const qsizetype i = k - 1;
        Split split = splitEntry(m_entries.at(i));
        const std::optional<QString>& stored = m_stored.at(i);
        // Text read from the file goes through keep, so a password that opened as empty is not
        // saved as empty. Only entries added by save, whose stored text is nullopt, are sealed
        // from m_passwords.
        PasswordProtector::Protected password =
            stored ? IniPasswords::keep(protector, *stored) : protector.protect(m_passwords.at(i));
        if (!password.result) {
            return failed(std::move(password.result), KeyKind::Rcon, k);
        }
        add(servers, u"server", KeyKind::Server, k, std::move(split.address));
        add(ports, u"port", KeyKind::Port, k, std::move(split.port));
        add(rcon, u"rcon", KeyKind::Rcon, k, std::move(password.stored));
        if (withLabels) {
            // A failure here is the file's, reported as the entry's server key.
            add(labels, u"label", KeyKind::Server, k, m_labels.at(i));
        }
    }
    // After three entries were read and one removed, the list fills numbers 1 and 2 and this loop
    // blanks 3, which would otherwise come back at the next load. For a single entry it starts
    // past the count and does nothing.
    for (k = only ? m_savedServerCount + 1 : k; k <= m_savedServerCount; ++k) {
        add(servers, u"server", KeyKind::Server, k, {});
        add(ports, u"port", KeyKind::Port, k, {});
        add(rcon, u"rcon", KeyKind::Rcon, k, {});
        if (withLabels) {
            add(labels, u"label", KeyKind::Server, k, {});
        }
    }
    if (changes.isEmpty()) {
        return {};
    }
    // Checked here as well as by the file, so that a value no line can hold
    // names its own key.
    for (qsizetype c = 0; c < changes.size(); ++c) {
        if (!IniDocument::isValidValue(changes.at(c).value)) {
            return failed(
                IniResult::failure(IniResult::BadValue,
                                   u"The value of %1 holds a line break"_s.arg(changes.at(c).key)),
                owners.at(c).kind, owners.at(c).number);
        }
    }
    // A clear autoconnectrcon is protected along with the list's passwords.
    changes.append(OptionsIni::sealClearPasswords(ini, protector));
    // The sealed option values were added after the check above because they have no place in
    // `owners`, which that loop reads by the same position. owners.first() exists, since an empty
    // list of changes has already returned.
    if (IniResult r = ini.write(changes); !r) {
        return failed(std::move(r), owners.first().kind, owners.first().number);
    }
    return {};
}

QString SavedServers::alreadySavedTitle()
{
    return QStringLiteral("Already saved");
}

QString SavedServers::alreadySavedText(QStringView server, QStringView port)
{
    return server.toString() + u':' + port.toString() +
           QStringLiteral(" is already in the Saved List");
}

// Compares views into each entry, so no strings are copied. The address ignores letter case, but
// the port must match as text: "027015" is not "27015".
qsizetype SavedServers::indexOf(QStringView server, QStringView port) const
{
    // An entry is its address and its port: two servers on one host are two
    // entries, and 10.0.0.1 is not 10.0.0.12.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const QString& entry = m_entries.at(i);
        const qsizetype colon = entry.indexOf(u':');
        const QStringView address =
            colon < 0 ? QStringView(entry) : QStringView(entry).first(colon);
        const QStringView entryPort =
            colon < 0 ? QStringView() : QStringView(entry).sliced(colon + 1);
        if (address.compare(server, Qt::CaseInsensitive) == 0 && entryPort == port) {
            return i;
        }
    }
    return -1;
}

SavedServers::SaveOutcome SavedServers::save(QStringView server, QStringView port,
                                             QStringView password)
{
    if (server.isEmpty() || port.isEmpty() || password.isEmpty()) {
        return SaveOutcome::Incomplete;
    }
    if (indexOf(server, port) >= 0) {
        return SaveOutcome::AlreadyListed;
    }
    m_entries.append(server.toString() + u':' + port.toString());
    m_passwords.append(password.toString());
    // nullopt marks the password as typed in this run, so writeKeys seals it. An empty string
    // would stand for an entry of the file that had no password.
    m_stored.append(std::nullopt);
    m_labels.append(QString());
    ++m_savedServerCount;
    return SaveOutcome::Added;
}

qsizetype SavedServers::remove(QStringView server, QStringView port)
{
    if (server.isEmpty() || port.isEmpty()) {
        return -1;
    }
    const qsizetype i = indexOf(server, port);
    // m_savedServerCount is left as it is on purpose: the keys of the later entries move down by
    // one, and write needs the old count to blank the last.
    if (i >= 0) {
        m_entries.removeAt(i);
        m_passwords.removeAt(i);
        m_stored.removeAt(i);
        m_labels.removeAt(i);
    }
    return i;
}

std::optional<SavedServers::Pick> SavedServers::pick(qsizetype index) const
{
    if (index < 0 || index >= m_entries.size()) {
        return std::nullopt;
    }
    const Split split = splitEntry(m_entries.at(index));
    // The password is empty when the stored one could not be opened, so an empty one does not
    // prove that none was saved.
    return Pick{split.address, split.port, m_passwords.at(index)};
}

QString SavedServers::label(qsizetype index) const
{
    return index >= 0 && index < m_labels.size() ? m_labels.at(index) : QString();
}

void SavedServers::setLabel(qsizetype index, QStringView label)
{
    if (index < 0 || index >= m_labels.size()) {
        return;
    }
    QString line = label.toString();
    // Each CR and LF becomes a space, since writeKeys turns down the whole batch over a value with
    // a line break. Trimming comes before the cut, so outer spaces don't use up the limit.
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    m_labels[index] = line.trimmed().left(kReadLimit);
}

QString SavedServers::incompleteTitle()
{
    return u"In complete details"_s;
}

QString SavedServers::incompleteText()
{
    return u"Need a Server, Port and password to be present to save"_s;
}

QString SavedServers::writeFailTitle()
{
    return u"INI Write Fail"_s;
}
