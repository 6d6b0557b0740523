/*
 * Runs PlayerHistory against real SQLite files and checks what it records, finds, notes, prunes
 * and forgets, and how it gives up when the file can't be used. The tests share one temporary
 * directory but each takes file names of its own there, or a directory of its own, so no test sees
 * another's lines. A history must be opened before it records or searches; once it fails it emits
 * unavailable a single time, and the calls tried after that just return false or nothing. A second
 * connection stands in for another running copy, to hold locks and to check the file from outside.
 */
#include "players/PlayerHistory.h"
#include "players/StatusReply.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#endif
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Fixed, in UTC and in whole seconds, so that expected times can be written as T0 plus an offset
// and don't depend on the clock or the local time zone.
const QDateTime T0(QDate(2026, 3, 1), QTime(20, 0), Qt::UTC);

SeenPlayer seen(const QString& guid, const QString& name, const QString& ip)
{
    return {guid, name, ip};
}

// Keeps the order of the rows, so comparing its result with a list checks the newest-first order
// as well as the names.
QStringList namesOf(const QList<HistoryRow>& rows)
{
    QStringList names;
    for (const HistoryRow& r : rows) {
        names.append(r.name);
    }
    return names;
}

// A connection of its own to the file, as a second running copy has.
class OtherCopy
{
public:
    // The connection name is fixed, and Qt drops an existing connection when the same name is
    // added again, so only one OtherCopy may live at a time. A constructor can't report failure,
    // hence the abort when the file doesn't open.
    explicit OtherCopy(const QString& path) : m_name(u"other-copy"_s)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        db.setDatabaseName(path);
        if (!db.open()) {
            qFatal("cannot open the second connection");
        }
    }
    ~OtherCopy()
    {
        // removeDatabase() wants no QSqlDatabase object of that name left in use. The temporary
        // here is gone at the end of its statement, before the next line runs. The false keeps the
        // lookup from opening a closed connection.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool exec(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        const bool ok = q.exec(sql);
        if (!ok) {
            qWarning() << sql << q.lastError().text();
        }
        return ok;
    }
    // First column of the first row as text. A failed query and an empty result both give a null
    // string, so a comparison with an expected value fails in either case.
    QString one(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(sql) && q.next() ? q.value(0).toString() : QString();
    }

private:
    QString m_name;
};

} // namespace

// Qt Test runs each private slot as a test, in order of declaration. A slot with a _data partner
// runs once for each row on this same object, so m_dir and the files in it last from row to row.
class TestPlayerHistory : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name = u"history.sqlite"_s) const
    {
        return QDir(m_dir.path()).filePath(name);
    }

private Q_SLOTS:
    void listRowsAreKeptAsTheServerSentThem()
    {
        // The name holds a space and colour codes, so the line can't simply be cut at blanks: the
        // name has to come out whole, with its codes, between the GUID and the fields behind it.
        const QString line = u" 3 10 48 1234567 ^1Big ^7Tom^7 0 81.2.3.4:28960 5931 25000"_s;
        const std::optional<StatusRow> row = cutStatusLine(line);
        QVERIFY(row);
        // The same player with GUID "0", which stands for an unknown one: fromStatus() has to turn
        // it into an empty GUID, or all such players would be taken for one.
        StatusRow unknown = *row;
        unknown.guid = u"0"_s;
        const QList<SeenPlayer> players = PlayerHistory::fromStatus({*row, unknown});
        QCOMPARE(players.at(0).guid, u"1234567"_s);
        QCOMPARE(players.at(0).name, u"^1Big ^7Tom^7"_s);
        QCOMPARE(players.at(0).ip, u"81.2.3.4"_s);
        QCOMPARE(players.at(1).guid, QString());
        // The port is cut off even when it is negative; text that holds no address gives an empty
        // string.
        QCOMPARE(PlayerHistory::ipOf(u"192.168.100.200:-28960"_s), u"192.168.100.200"_s);
        QCOMPARE(PlayerHistory::ipOf(u"loopback"_s), QString());
        QCOMPARE(PlayerHistory::ipOf(u"bot"_s), QString());
        // Only a caret with a digit is a code. In " ^1BiG^^7x " the outer blanks, ^1 and ^7 go,
        // the first of the two carets stays, and the rest is lowered: "big^x".
        QCOMPARE(PlayerHistory::plainName(u" ^1BiG^^7x "_s), u"big^x"_s);

        // These rows carry only two numbers and a name, so GUID and IP stay empty and the name is
        // all there is to go by.
        const QList<SeenPlayer> query = PlayerHistory::fromQuery({{u"5"_s, u"40"_s, u"^2Al"_s}});
        QCOMPARE(query.at(0).name, u"^2Al"_s);
        QVERIFY(query.at(0).guid.isEmpty() && query.at(0).ip.isEmpty());
    }

    void recordsAndLooksUpAliases()
    {
        const QString file = path(u"aliases.sqlite"_s);
        PlayerHistory h(file);
        QVERIFY(h.open());
        // Four lines from one list read. NoKey has no GUID but shares its address with Sheep;
        // Other shares nothing with anybody.
        QVERIFY(h.record(u"10.0.0.1:28960"_s,
                         {seen(u"111"_s, u"^1Wolf"_s, u"81.2.3.4"_s),
                          seen(u"222"_s, u"Sheep"_s, u"90.1.1.1"_s),
                          seen(QString(), u"NoKey"_s, u"90.1.1.1"_s),
                          seen(QString(), u"Other"_s, u"77.7.7.7"_s)},
                         T0));
        // Same server, GUID, name and IP as before: this raises the count and the last time of the
        // existing line and adds no new one.
        QVERIFY(h.record(u"10.0.0.1:28960"_s, {seen(u"111"_s, u"^1Wolf"_s, u"81.2.3.4"_s)},
                         T0.addSecs(60)));
        // The same GUID comes back under a new name, from another address, elsewhere.
        QVERIFY(h.record(u"10.0.0.2:28961"_s, {seen(u"111"_s, u"^4Lamb"_s, u"81.9.9.9"_s)},
                         T0.addDays(2)));

        // The IP asked for is Wolf's old one. Lamb was seen from another address and is found by
        // the GUID alone, and comes first because it is two days newer.
        const QList<HistoryRow> wolf = h.aliases(u"111"_s, u"81.2.3.4"_s);
        QCOMPARE(namesOf(wolf), QStringList({u"^4Lamb"_s, u"^1Wolf"_s}));
        QCOMPARE(wolf.at(0).server, u"10.0.0.2:28961"_s);
        QCOMPARE(wolf.at(0).ip, u"81.9.9.9"_s);
        QCOMPARE(wolf.at(1).seen, 2);
        QCOMPARE(wolf.at(1).firstSeen, T0);
        QCOMPARE(wolf.at(1).lastSeen, T0.addSecs(60));

        // The IP ties a player without a GUID to the one who had it.
        QCOMPARE(namesOf(h.aliases(QString(), u"90.1.1.1"_s)).size(), 2);
        // Unknown GUIDs are nobody's alias: "0" matches neither NoKey nor Other.
        QCOMPARE(namesOf(h.aliases(u"0"_s, u"77.7.7.7"_s)), QStringList{u"Other"_s});
        QVERIFY(h.aliases(u"0"_s, QString()).isEmpty());
        // Wolf, Sheep, NoKey and Other make four lines, the repeated Wolf adds none, and Lamb
        // makes the fifth.
        QCOMPARE(h.rowCount(), 5);
    }

    void search_data()
    {
        QTest::addColumn<int>("by");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");

        const int name = int(PlayerHistory::SearchBy::Name);
        const int guid = int(PlayerHistory::SearchBy::Guid);
        const int ip = int(PlayerHistory::SearchBy::Ip);
        QTest::newRow("part of a name, codes and case ignored")
            << name << u"bad wo"_s << QStringList{u"Big ^1Bad ^7Wolf"_s};
        // The search text is stripped like the names: "^3BAD^7 W" becomes "bad w", which is part
        // of "big bad wolf".
        QTest::newRow("codes typed in the search are ignored too")
            << name << u"^3BAD^7 W"_s << QStringList{u"Big ^1Bad ^7Wolf"_s};
        QTest::newRow("newest first")
            << name << u"wolf"_s << QStringList{u"WolfCub"_s, u"Big ^1Bad ^7Wolf"_s};
        QTest::newRow("two letters") << name << u"ub"_s << QStringList{u"WolfCub"_s};
        // The quote has to be matched as a plain character and not read as part of the query's
        // syntax.
        QTest::newRow("a quote in the name") << name << u"o\"n"_s << QStringList{u"O\"Neil"_s};
        QTest::newRow("no such name") << name << u"zebra"_s << QStringList{};
        QTest::newRow("guid prefix")
            << guid << u"12"_s << QStringList{u"WolfCub"_s, u"Big ^1Bad ^7Wolf"_s};
        // "34" stands inside GUID 1234 but at the start of none, so GUIDs match from their first
        // character only, unlike names.
        QTest::newRow("guid inside is no prefix") << guid << u"34"_s << QStringList{};
        QTest::newRow("ip prefix") << ip << u"81.2."_s << QStringList{u"Big ^1Bad ^7Wolf"_s};
        QTest::newRow("ip prefix of two")
            << ip << u"8"_s << QStringList{u"O\"Neil"_s, u"Big ^1Bad ^7Wolf"_s};
        // Blanks count as no text. The result is empty, not the whole history.
        QTest::newRow("nothing typed") << name << u"  "_s << QStringList{};
    }
    void search()
    {
        QFETCH(int, by);
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        PlayerHistory h(path(u"search.sqlite"_s));
        QVERIFY(h.open());
        // Each data row opens the same file again, so the lines of the row before are cleared and
        // the counts and times start afresh.
        h.forgetAll();
        QVERIFY(h.record(u"s:1"_s, {seen(u"1234"_s, u"Big ^1Bad ^7Wolf"_s, u"81.2.3.4"_s)}, T0));
        QVERIFY(h.record(u"s:1"_s, {seen(u"1299"_s, u"WolfCub"_s, u"90.0.0.1"_s)}, T0.addSecs(10)));
        QVERIFY(h.record(u"s:1"_s, {seen(u"5512"_s, u"O\"Neil"_s, u"88.0.0.1"_s)}, T0.addSecs(20)));
        QCOMPARE(namesOf(h.search(PlayerHistory::SearchBy(by), text)), names);
    }

    void partsFoundInManyLinesAreStillNewestFirst_data()
    {
        QTest::addColumn<int>("by");
        QTest::addColumn<QString>("text");
        QTest::newRow("guid") << int(PlayerHistory::SearchBy::Guid) << u"1"_s;
        QTest::newRow("ip") << int(PlayerHistory::SearchBy::Ip) << u"10."_s;
        QTest::newRow("two letters") << int(PlayerHistory::SearchBy::Name) << u"rp"_s;
    }
    void partsFoundInManyLinesAreStillNewestFirst()
    {
        QFETCH(int, by);
        QFETCH(QString, text);
        // Enough lines that a short part matches more of them than are sorted.
        const QString file = path(u"many.sqlite"_s);
        PlayerHistory h(file);
        QVERIFY(h.open());
        // Filled by whichever data row runs first and reused by the others, as recording this many
        // lines takes time. A row picked out to run alone still fills the file itself.
        if (h.rowCount() == 0) {
            QList<SeenPlayer> list;
            for (int i = 0; i < 30000; ++i) {
                // Gives 100000 to 129999, so each GUID starts with "1", each address with "10."
                // and each name holds "rp": all three searches match all 30000 lines. The
                // addresses needn't be valid, they are only compared as text.
                const QString n = QString::number(100000 + i);
                list.append(seen(n, u"^3Warp "_s + n, u"10.0."_s + n));
            }
            QVERIFY(h.record(u"s:1"_s, list, T0));
            // Each newer one was seen later, the newest last.
            for (int i = 0; i < 300; ++i) {
                // i = 0 records 129999 at T0 + 3000 s and i = 299 records 129700 at T0 + 2701 s.
                // The times fall while the loop runs, so a result in order of recording would come
                // out the wrong way round.
                const QString n = QString::number(129999 - i);
                QVERIFY(h.record(u"s:1"_s, {seen(n, u"^3Warp "_s + n, u"10.0."_s + n)},
                                 T0.addSecs(3000 - i)));
            }
        }
        const QList<HistoryRow> found = h.search(PlayerHistory::SearchBy(by), text);
        QCOMPARE(found.size(), PlayerHistory::kLimit);
        QCOMPARE(found.first().guid, u"129999"_s);
        for (int i = 1; i < found.size(); ++i) {
            QVERIFY(found.at(i - 1).lastSeen >= found.at(i).lastSeen);
        }
        // Holds while kLimit is at most 300, the number of lines given times of their own; with
        // 200, say, the last would be 129800. The lines behind those share T0, and their order
        // says nothing.
        QCOMPARE(found.last().guid, QString::number(129999 - PlayerHistory::kLimit + 1));
    }

    void notesBelongToThePlayer()
    {
        PlayerHistory h(path(u"notes.sqlite"_s));
        QVERIFY(h.open());
        QVERIFY(h.setNote(u"111"_s, u"1.1.1.1"_s, u"Wolf"_s, u"aimbot, 3 March"_s, T0));
        // The GUID is the player, whatever name and address he comes with.
        QCOMPARE(h.note(u"111"_s, u"2.2.2.2"_s, u"Lamb"_s), u"aimbot, 3 March"_s);
        // Without a GUID the IP, without that the name.
        QVERIFY(h.setNote(u"0"_s, u"3.3.3.3"_s, u"x"_s, u"by ip"_s, T0));
        QCOMPARE(h.note(QString(), u"3.3.3.3"_s, u"y"_s), u"by ip"_s);
        // The name is the key only when GUID and IP are both empty. It is compared in plain form,
        // so a note set for "^1Al" is found under "AL".
        QVERIFY(h.setNote(QString(), QString(), u"^1Al"_s, u"by name"_s, T0));
        QCOMPARE(h.note(QString(), QString(), u"AL"_s), u"by name"_s);
        // An emptied note is gone.
        QVERIFY(h.setNote(u"111"_s, QString(), QString(), u"  "_s, T0));
        QCOMPARE(h.note(u"111"_s, QString(), QString()), QString());
        // With no GUID, IP or name there is nothing to tie the note to, so it is refused.
        QVERIFY(!h.setNote(QString(), QString(), QString(), u"nobody"_s, T0));
    }

    void aRestartReadsBackWhatWasRecorded()
    {
        const QString file = path(u"restart.sqlite"_s);
        {
            // The inner scope destroys this history and its connection, so what the second one
            // returns has to come from the file.
            PlayerHistory h(file);
            QVERIFY(h.open());
            QVERIFY(h.record(u"s:1"_s, {seen(u"42"_s, u"^5Keeper"_s, u"5.5.5.5"_s)}, T0));
            QVERIFY(h.setNote(u"42"_s, QString(), QString(), u"friend"_s, T0));
        }
        PlayerHistory again(file);
        QVERIFY(again.open());
        const QList<HistoryRow> rows = again.aliases(u"42"_s, QString());
        QCOMPARE(namesOf(rows), QStringList{u"^5Keeper"_s});
        QCOMPARE(rows.at(0).lastSeen, T0);
        QCOMPARE(again.note(u"42"_s, QString(), QString()), u"friend"_s);
        // The same line at the very same time still counts as another sighting, and it adds to the
        // count read back from the file.
        QVERIFY(again.record(u"s:1"_s, {seen(u"42"_s, u"^5Keeper"_s, u"5.5.5.5"_s)}, T0));
        QCOMPARE(again.aliases(u"42"_s, QString()).at(0).seen, 2);
    }

    void oldLinesArePrunedAndForgetAllLeavesNothing()
    {
        const QString file = path(u"prune.sqlite"_s);
        PlayerHistory h(file);
        QVERIFY(h.open());
        QVERIFY(h.record(u"s:1"_s, {seen(u"1"_s, u"Ancient"_s, u"1.0.0.1"_s)}, T0));
        QVERIFY(h.record(u"s:1"_s, {seen(u"2"_s, u"Recent"_s, u"1.0.0.2"_s)}, T0.addDays(200)));
        // Ancient was last seen at T0, before the given moment, and Recent on day 200, after it,
        // so one line goes. The return value is the number removed.
        QCOMPARE(h.prune(T0.addDays(20)), 1);
        QCOMPARE(namesOf(h.search(PlayerHistory::SearchBy::Ip, u"1."_s)), QStringList{u"Recent"_s});
        // The name index forgot the pruned line too.
        QVERIFY(h.search(PlayerHistory::SearchBy::Name, u"ancient"_s).isEmpty());

        QVERIFY(h.setNote(u"2"_s, QString(), QString(), u"SecretNote"_s, T0));
        QVERIFY(h.forgetAll());
        QCOMPARE(h.rowCount(), 0);
        QCOMPARE(h.note(u"2"_s, QString(), QString()), QString());
        // Nor does the file or its journal hold them any more.
        for (const QString& f : {file, file + u"-wal"_s}) {
            // SQLite may leave deleted text in free pages and in its journal, so an empty query
            // result isn't proof. The raw bytes are searched, while h is still open.
            const QByteArray bytes = fileBytes(f);
            QVERIFY2(!bytes.contains("Recent") && !bytes.contains("SecretNote"), qPrintable(f));
        }
    }

    void badFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a file of garbage") << u"garbage"_s;
        QTest::newRow("a folder in its place") << u"folder"_s;
        QTest::newRow("a read-only file") << u"readonly"_s;
        QTest::newRow("a folder that cannot be made") << u"nofolder"_s;
    }
    void badFiles()
    {
        QFETCH(QString, kind);
        QString file = path(u"bad-"_s + kind + u".sqlite"_s);
        // Does nothing unless a kind replaces it, so the guard below can call it for all kinds.
        std::function<void()> undo = [] {};
        if (kind == u"garbage") {
            QByteArray junk;
            for (int i = 0; i < 8192; ++i) {
                // A repeatable pattern of bytes from 0 to 250, beginning 0, 138, 25, which can't
                // be taken for the header of an SQLite file.
                junk.append(char((i * 7919) % 251));
            }
            putFile(file, junk);
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(file));
        } else if (kind == u"readonly") {
            {
                // Makes a sound database first, so that the missing write permission is the only
                // reason left for open() to fail.
                PlayerHistory first(file);
                QVERIFY(first.open());
            }
            if (!makeReadOnly(file, true)) {
                QSKIP("cannot make a file read-only here");
            }
            undo = [file] { makeReadOnly(file, false); };
        } else {
            // A plain file stands where a folder is needed. Making "sub" below it fails whatever
            // rights the user has, which a permission bit wouldn't ensure.
            putFile(path(u"plain-file"_s), "x");
            file = path(u"plain-file/sub/history.sqlite"_s);
        }
        // QVERIFY and QCOMPARE return from the function when they fail, so the undo has to hang on
        // the scope. Being declared before h, the guard runs after h is destroyed.
        const auto restore = qScopeGuard([&] { undo(); });

        PlayerHistory h(file);
        QSignalSpy said(&h, &PlayerHistory::unavailable);
        QVERIFY(!h.open());
        QVERIFY(!h.isOpen());
        QCOMPARE(said.size(), 1);
        QVERIFY(said.at(0).at(0).toString().contains(QDir::toNativeSeparators(file)));
        QVERIFY(!h.problem().isEmpty());
        // Every later call goes without history, and without saying so again.
        QVERIFY(!h.record(u"s:1"_s, {seen(u"1"_s, u"A"_s, u"1.1.1.1"_s)}, T0));
        QVERIFY(h.search(PlayerHistory::SearchBy::Name, u"a"_s).isEmpty());
        // A second try fails as well but doesn't emit again, so the user is told once for the run.
        QVERIFY(!h.open());
        QCOMPARE(said.size(), 1);
    }

    // A link planted at the database's name or at one of its -wal and -shm
    // names would have the history written over the link's target: the
    // history is off for the run, said once, and the target is untouched.
    void linksAreNotWrittenThrough_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("database, link to a file") << QString() << true;
        QTest::newRow("database, dangling link") << QString() << false;
        QTest::newRow("-wal") << u"-wal"_s << true;
        QTest::newRow("-shm") << u"-shm"_s << false;
    }
    void linksAreNotWrittenThrough()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, targetExists);
        // The target lies in a directory apart from the database's, so anything that changes there
        // was written through the link.
        QTemporaryDir home;
        QTemporaryDir data;
        const QString target = home.filePath(u".bashrc"_s);
        if (targetExists) {
            putFile(target, "alias ls='ls -F'\n");
        }
        const QString file = data.filePath(u"player-history.sqlite"_s);
        // For the -wal and -shm rows the database itself doesn't exist yet, so open() has to look
        // at the side names too before SQLite makes or opens them.
        QVERIFY(QFile::link(target, file + suffix));
        PlayerHistory h(file);
        QSignalSpy said(&h, &PlayerHistory::unavailable);
        QVERIFY(!h.open());
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.at(0).at(0).toString().contains(u"symbolic link"_s),
                 qPrintable(said.at(0).at(0).toString()));
        QVERIFY(!h.record(u"s:1"_s, {seen(u"1"_s, u"A"_s, u"1.1.1.1"_s)}, T0));
        QCOMPARE(said.size(), 1);
        // The link must be left as it was, not replaced by a file of the history's own. A dangling
        // one must not have had its target created either, which opening through it would do.
        QVERIFY(QFileInfo(file + suffix).isSymLink());
        if (targetExists) {
            QCOMPARE(fileBytes(target), "alias ls='ls -F'\n"_ba);
        } else {
            QVERIFY(!QFileInfo::exists(target));
        }
    }

    // Addresses, GUIDs and notes are the owner's alone: the database and its
    // -wal and -shm files are 0600 whatever the umask, older ones are made so,
    // and the folders made for them are 0700.
    void filesAreTheOwnersAlone_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("existing"); // mode of the files made before; 0: none
        QTest::newRow("new, umask 022") << 022 << 0;
        QTest::newRow("new, umask 000") << 0 << 0;
        QTest::newRow("0644 before") << 022 << 0644;
    }
    void filesAreTheOwnersAlone()
    {
        QFETCH(int, mask);
        QFETCH(int, existing);
        QTemporaryDir data;
        const QString folder = data.filePath(u"share/Tallowmere"_s);
        const QString file = folder + u"/player-history.sqlite"_s;
        const QStringList names = {file, file + u"-wal"_s, file + u"-shm"_s};
        // lstat looks at the name itself and doesn't follow a link. The mask keeps the special
        // bits as well as the permissions, and a missing file gives -1, which can't equal an
        // expected mode.
        const auto modeOf = [](const QString& name) {
            struct stat st
            {};
            return ::lstat(QFile::encodeName(name).constData(), &st) == 0 ? int(st.st_mode & 07777)
                                                                          : -1;
        };
        // The umask belongs to the whole process, so it is set before any history file is made and
        // put back by the guard even when a check fails.
        const mode_t oldMask = ::umask(static_cast<mode_t>(mask));
        const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
        if (existing != 0) {
            {
                PlayerHistory first(file);
                QVERIFY(first.open());
                QVERIFY(first.record(u"s:1"_s, {seen(u"1"_s, u"A"_s, u"1.1.1.1"_s)}, T0));
            }
            for (const QString& name : names) {
                // SQLite normally deletes -wal and -shm when the last connection closes. Writing
                // each file's own bytes back keeps the database's content and leaves a file under
                // each name for chmod to work on.
                putFile(name, fileBytes(name)); // there, whatever the first run left
                QVERIFY(::chmod(QFile::encodeName(name).constData(),
                                static_cast<mode_t>(existing)) == 0);
            }
        }
        PlayerHistory h(file);
        QVERIFY(h.open());
        QVERIFY(h.record(u"s:1"_s, {seen(u"2"_s, u"B"_s, u"2.2.2.2"_s)}, T0.addSecs(60)));
        // Checked while h is open and has recorded, since the side files may be gone once it
        // closes.
        for (const QString& name : names) {
            QCOMPARE(modeOf(name), 0600);
        }
        if (existing == 0) {
            QCOMPARE(modeOf(folder), 0700);
            QCOMPARE(modeOf(data.filePath(u"share"_s)), 0700);
        }
    }

    void twoCopiesBothRecord()
    {
        const QString file = path(u"two.sqlite"_s);
        // Both live in one process, so each needs a database connection of its own for this to
        // behave like two copies.
        PlayerHistory one(file);
        PlayerHistory two(file);
        QVERIFY(one.open());
        QVERIFY(two.open());
        for (int i = 0; i < 20; ++i) {
            QVERIFY(one.record(u"s:1"_s, {seen(u"1"_s, u"One"_s, u"1.1.1.1"_s)}, T0.addSecs(i)));
            QVERIFY(two.record(u"s:2"_s, {seen(u"2"_s, u"Two"_s, u"2.2.2.2"_s)}, T0.addSecs(i)));
        }
        // Each history reads the lines the other one wrote. A count below 20 would mean a write
        // was lost when the two took turns.
        QCOMPARE(one.aliases(u"2"_s, QString()).at(0).seen, 20);
        QCOMPARE(two.aliases(u"1"_s, QString()).at(0).seen, 20);
    }

    void aLockedFileIsGivenUpWithoutHoldingTheListRead()
    {
        const QString file = path(u"locked.sqlite"_s);
        PlayerHistory h(file);
        QSignalSpy said(&h, &PlayerHistory::unavailable);
        QVERIFY(h.open());
        OtherCopy other(file);
        // Another copy in the middle of a long write.
        QVERIFY(other.exec(u"BEGIN EXCLUSIVE"_s));
        QElapsedTimer took;
        took.start();
        QVERIFY(!h.record(u"s:1"_s, {seen(u"1"_s, u"A"_s, u"1.1.1.1"_s)}, T0));
        // The busy wait, not more.
        QVERIFY2(took.elapsed() < 10 * PlayerHistory::kBusyTimeoutMs,
                 qPrintable(QString::number(took.elapsed())));
        QCOMPARE(said.size(), 1);
        QVERIFY(!h.record(u"s:1"_s, {seen(u"1"_s, u"A"_s, u"1.1.1.1"_s)}, T0));
        QCOMPARE(said.size(), 1);
        // SQLite has no nested transactions: without this the second BEGIN below would fail and
        // the check would stop there.
        other.exec(u"ROLLBACK"_s);

        // A copy started while the file is held gives up at the open.
        QVERIFY(other.exec(u"BEGIN EXCLUSIVE"_s));
        PlayerHistory late(file);
        QSignalSpy lateSaid(&late, &PlayerHistory::unavailable);
        QVERIFY(!late.open());
        QCOMPARE(lateSaid.size(), 1);
        other.exec(u"ROLLBACK"_s);
    }

    void aFullDiskKeepsWhatWasCommitted()
    {
        const QString file = path(u"full.sqlite"_s);
        PlayerHistory h(file);
        QSignalSpy said(&h, &PlayerHistory::unavailable);
        QVERIFY(h.open());
        QVERIFY(h.record(u"s:1"_s, {seen(u"1"_s, u"Before"_s, u"1.1.1.1"_s)}, T0));
        int reads = 0;
        {
            // Allows the journal 64 KiB more than it has now, so writes start to fail after some
            // reads. The object lives in this block only, so the history opened afterwards isn't
            // held to it.
            const FileSizeLimit full(QFileInfo(file + u"-wal"_s).size() + 64 * 1024);
            // Ends when a failed write closes the history, or after 2000 reads, so a limit that
            // doesn't bite can't loop forever; the check behind the block then fails.
            for (; reads < 2000 && h.isOpen(); ++reads) {
                QList<SeenPlayer> list;
                for (int p = 0; p < 64; ++p) {
                    // Read 1 starts at number 64, so no line repeats and each read makes the file
                    // grow. The GUIDs start with 9 and can't be mixed up with GUID 1, which is
                    // looked up later.
                    const QString n = QString::number(reads * 64 + p);
                    list.append(seen(u"9"_s + n, u"Player number "_s + n, u"9.9."_s + n));
                }
                h.record(u"s:1"_s, list, T0.addSecs(reads));
            }
        }
        QVERIFY2(!h.isOpen(), "the limit was never reached");
        QCOMPARE(said.size(), 1);
        PlayerHistory after(file);
        QVERIFY(after.open());
        QCOMPARE(namesOf(after.aliases(u"1"_s, QString())), QStringList{u"Before"_s});
        OtherCopy check(file);
        // integrity_check answers with the single row "ok" when it finds no damage, and with a
        // list of errors otherwise.
        QCOMPARE(check.one(u"PRAGMA integrity_check"_s), u"ok"_s);
    }

    void aKilledWriterLeavesAFileThatOpens()
    {
        const QString file = path(u"killed.sqlite"_s);
        QProcess writer;
        // The macro has to be a string literal with the path of the writer program, set by the
        // build.
        writer.setProgram(QStringLiteral(TM_HISTORY_WRITER));
        writer.setArguments({file});
        writer.start();
        QVERIFY(writer.waitForStarted(10000));
        // It says "recorded" after each of its first list reads and goes on recording.
        QElapsedTimer waited;
        waited.start();
        // Reading takes the output away, so each round looks only at what is new. The wait of a
        // second keeps the loop from spinning, and the check after it turns twenty seconds without
        // the word into a failure.
        while (!writer.readAllStandardOutput().contains("recorded") && waited.elapsed() < 20000) {
            writer.waitForReadyRead(1000);
        }
        QVERIFY(waited.elapsed() < 20000);
        // The writer gets no chance to close the database, so the file and its journal stay as
        // they were in the middle of the work. Waiting for its end makes sure that its locks are
        // gone before h opens.
        writer.kill();
        QVERIFY(writer.waitForFinished(10000));

        PlayerHistory h(file);
        QVERIFY(h.open());
        // "recorded" was read before the kill, so at least one list read had been stored and has
        // to be there.
        QVERIFY(h.rowCount() > 0);
        QVERIFY(h.record(u"s:1"_s, {seen(u"7"_s, u"After"_s, u"7.7.7.7"_s)}, T0));
        OtherCopy check(file);
        QCOMPARE(check.one(u"PRAGMA integrity_check"_s), u"ok"_s);
    }
};

// No window is needed, but QProcess and the loading of the SQL driver want an application object,
// which the guiless main provides.
QTEST_GUILESS_MAIN(TestPlayerHistory)
#include "tst_playerhistory.moc"
