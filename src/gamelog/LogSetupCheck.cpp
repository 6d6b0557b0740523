/*
 * Works out from the server's own settings where its game log lies and whether it is written
 * promptly. read() asks for the settings one after another over the rcon link and fills a Values;
 * advise() does no I/O and turns that Values into paths, flags and sentences. setLogSync() sends
 * the one setting that changes when lines are written.
 */
#include "gamelog/LogSetupCheck.h"

#include "protocol/ReplyText.h"

namespace {

// The game shows a value as "g_log" is:"games_mp.log^7" default:…; the "^7"
// is its own, not the value's.
QString shown(const QString& value)
{
    QString v = value;
    // The colour code goes before the blanks are trimmed, so "games_mp.log ^7" also comes out as
    // "games_mp.log".
    if (v.endsWith(QStringLiteral("^7"))) {
        v.chop(2);
    }
    return v.trimmed();
}

} // namespace

namespace LogSetupCheck {

Advice advise(const Values& v)
{
    Advice a;
    // Without an answer both flags stay false and the paths empty; only the finding tells the
    // caller that nothing is known.
    if (!v.answered) {
        a.findings.append(
            QStringLiteral("The server did not answer: the log settings are unknown."));
        return a;
    }
    const QString game = v.game.isEmpty() ? QStringLiteral("main") : v.game;
    QString home = v.homePath.isEmpty() ? v.basePath : v.homePath;
    // Trailing separators go so that the join below adds just one: "/srv/cod/" with an empty
    // fs_game and "games_mp.log" gives "/srv/cod/main/games_mp.log", and "/main/games_mp.log" as
    // the proposed path.
    while (home.endsWith(u'/') || home.endsWith(u'\\')) {
        home.chop(1);
    }
    if (v.log.isEmpty()) {
        a.logsNothing = true;
        a.findings.append(QStringLiteral("g_log is empty: the server writes no log. Set g_log to "
                                         "games_mp.log in its configuration and restart the map."));
    } else {
        a.serverPath = home + u'/' + game + u'/' + v.log;
        a.proposedPath = u'/' + game + u'/' + v.log;
        a.findings.append(QStringLiteral("The server writes its log to %1. On a game host's FTP "
                                         "login that is usually %2.")
                              .arg(a.serverPath, a.proposedPath));
    }
    // A g_logsync that is empty or anything but "1" counts as buffered. It is not looked at when
    // the server logs nothing.
    if (!a.logsNothing && v.logSync.trimmed() != u"1") {
        a.buffered = true;
        a.findings.append(QStringLiteral("g_logsync is %1: the server holds its log lines back and "
                                         "writes them late, in lumps. Setting it to 1 shows each "
                                         "line as it happens.")
                              .arg(v.logSync.isEmpty() ? QStringLiteral("not set") : v.logSync));
    }
    return a;
}

QCoro::Task<Values> read(RconLink& link)
{
    Values v;
    // Gives nullopt when the server did not answer and an empty string when the reply does not
    // name the dvar. The closure must outlive each call, since the coroutine reads `link` through
    // it.
    const auto one = [&link](QString name) -> QCoro::Task<std::optional<QString>> {
        const RconLink::Reply reply = co_await link.sendinfo(name, true);
        if (reply.outcome != RconLink::Outcome::Answered) {
            co_return std::nullopt;
        }
        // "g_log" is:"games_mp.log^7" default:"games_mp.log^7": the value is
        // the one after is:; a server without the dvar says something else.
        if (!reply.text.contains(u'"' + name + u'"', Qt::CaseInsensitive)) {
            co_return QString();
        }
        const std::optional<QString> value = ReplyText::dvarValue(reply.text, u"is:");
        co_return shown(value.value_or(QString()));
    };
    const std::optional<QString> log = co_await one(QStringLiteral("g_log"));
    // Only g_log decides whether the server answered; a later command that gets no answer just
    // leaves its value empty.
    if (!log) {
        co_return v;
    }
    v.answered = true;
    v.log = *log;
    v.logSync = (co_await one(QStringLiteral("g_logsync"))).value_or(QString());
    v.homePath = (co_await one(QStringLiteral("fs_homepath"))).value_or(QString());
    v.basePath = (co_await one(QStringLiteral("fs_basepath"))).value_or(QString());
    v.game = (co_await one(QStringLiteral("fs_game"))).value_or(QString());
    co_return v;
}

QCoro::Task<bool> setLogSync(RconLink& link)
{
    // True means that a reply came; its text is not looked at.
    const RconLink::Reply reply = co_await link.sendinfo(QStringLiteral("g_logsync 1"), false);
    co_return reply.outcome == RconLink::Outcome::Answered;
}

} // namespace LogSetupCheck
