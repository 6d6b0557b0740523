/*
 * Holds the bans in force in memory and turns each new penalty into a database write. add()
 * completes the row, hands it over as JSON and updates the local list at once; the registered
 * writer turns that JSON back into a row and inserts it. reload() fetches the list again when the
 * database reports a change or becomes ready, and takeRead() merges it with the bans and unbans
 * kept in m_unconfirmed. toJson() and fromJson() are the two ends of the same payload and have to
 * change together.
 */
#include "bans/BanBook.h"

#include "teamdb/TeamDatabase.h"

#include <QDateTime>
#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

BanBook::BanBook(TeamDatabase& db, QObject* parent)
    : QObject(parent), m_db(db), m_admin(systemUser())
{
    // The write kind doubles as the table name compared here, so renaming kWriteKind also changes
    // which notices cause a reload.
    connect(&db, &TeamDatabase::changed, this, [this](const QString& table) {
        if (table == kWriteKind || table == u"all"_s) {
            reload();
        }
    });
    connect(&db, &TeamDatabase::stateChanged, this, [this](TeamDatabase::State state) {
        if (state == TeamDatabase::State::Ready) {
            reload();
        }
    });
}

void BanBook::registerWriter(TeamDatabase& db)
{
    // The lambda captures nothing, so it needs no living BanBook. The insert skips a uuid already
    // in the table, so running one payload twice leaves one row.
    db.registerWriter(kWriteKind.toString(),
                      [](QSqlDatabase& sql, const QJsonObject& payload, QString* error) {
                          return PenaltyStore::insert(sql, fromJson(payload), error);
                      });
}

QString BanBook::systemUser()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The first variable that is not blank wins: USER holding only spaces and LOGNAME holding
    // "ops" gives "ops".
    for (const char* key : {"USER", "LOGNAME", "USERNAME"}) {
        QString name = env.value(QString::fromLatin1(key)).trimmed();
        if (!name.isEmpty()) {
            return name;
        }
    }
    return u"admin"_s;
}

// Affects rows added from now on. A blank name falls back to systemUser(), which ends in a fixed
// text, so m_admin is not left empty.
void BanBook::setAdmin(const QString& name)
{
    const QString trimmed = name.trimmed();
    m_admin = trimmed.isEmpty() ? systemUser() : trimmed;
}

Penalty BanBook::add(Penalty p)
{
    // Uuid, time and admin are settled before the write, because the JSON, the lists below and the
    // returned copy must all describe the same row; lift() later refers to a ban by this uuid.
    if (p.uuid.isEmpty()) {
        p.uuid = newPenaltyId();
    }
    if (!p.at.isValid()) {
        p.at = QDateTime::currentDateTimeUtc();
    }
    if (p.admin.isEmpty()) {
        p.admin = m_admin;
    }
    m_db.write(kWriteKind.toString(), p.uuid, toJson(p));
    // Kicks and warnings do not enter the list of bans, so they need no place among the
    // unconfirmed rows.
    if (p.kind == Penalty::Kind::Unban || p.isBan()) {
        m_unconfirmed.append(p);
    }
    if (p.kind == Penalty::Kind::Unban) {
        m_active.removeIf([&p](const Penalty& ban) { return ban.uuid == p.lifts; });
        Q_EMIT activeBansChanged();
    } else if (p.runsAt(QDateTime::currentDateTimeUtc())) {
        // A temporary ban that is already over, or has no positive length, fails runsAt() and
        // stays out of the list although its row is written. Prepending follows the newest-first
        // order of the read.
        m_active.prepend(p);
        Q_EMIT activeBansChanged();
    }
    Q_EMIT penaltyAdded(p);
    return p;
}

// Copies what identifies the player and links back through lifts. Uuid, time and admin are left
// blank here for add() to fill in.
Penalty BanBook::lift(const Penalty& ban, const QString& reason, const QString& server)
{
    Penalty unban;
    unban.kind = Penalty::Kind::Unban;
    unban.guid = ban.guid;
    unban.name = ban.name;
    unban.ip = ban.ip;
    unban.match = ban.match;
    unban.reason = reason;
    unban.server = server;
    unban.lifts = ban.uuid;
    unban.serverHolds = ban.serverHolds;
    return add(unban);
}

void BanBook::reload()
{
    // One read at a time; a change told meanwhile reads once more after it.
    if (m_reloading) {
        // Several changes during one read set the same flag, so they cost one further read and not
        // one each.
        m_again = true;
        return;
    }
    m_reloading = true;
    struct Read
    {
        QList<Penalty> active;
        QStringList reasons;
        bool ok = false;
    };
    m_db.read<Read>(
        this,
        [](QSqlDatabase& db) {
            // A read the server broke off tells nothing: the list stays.
            QString error;
            // ok starts as false because the error is known only once activeBans() has run.
            // usualReasons() reports no error: if its query fails, the default reasons come back.
            Read r{PenaltyStore::activeBans(db, QDateTime::currentDateTimeUtc(), &error),
                   PenaltyStore::usualReasons(db, defaultReasons()), false};
            r.ok = error.isEmpty();
            return r;
        },
        [this](std::optional<Read> read) {
            // Cleared first, and after a failed read too; otherwise the reload() below would stop
            // at its own guard and no later read could start.
            m_reloading = false;
            if (read && read->ok) {
                // Merged before the signal goes out, so listeners find the finished list. After a
                // failed read the list and the reasons keep their last values.
                takeRead(read->active);
                m_reasons = read->reasons;
                Q_EMIT activeBansChanged();
            }
            if (m_again) {
                m_again = false;
                reload();
            }
        });
}

void BanBook::takeRead(const QList<Penalty>& active)
{
    m_active = active;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Searches the list as it was read, not m_active, which the loop below changes.
    const auto inRead = [&active](const QString& uuid) {
        return std::any_of(active.cbegin(), active.cend(),
                           [&uuid](const Penalty& b) { return b.uuid == uuid; });
    };
    QList<Penalty> still;
    for (const Penalty& p : std::as_const(m_unconfirmed)) {
        if (p.kind == Penalty::Kind::Unban) {
            if (inRead(p.lifts)) {
                m_active.removeIf([&p](const Penalty& b) { return b.uuid == p.lifts; });
                still.append(p);
            }
        } else if (!inRead(p.uuid) && p.runsAt(now)) {
            const bool lifted =
                std::any_of(m_unconfirmed.cbegin(), m_unconfirmed.cend(), [&p](const Penalty& u) {
                    return u.kind == Penalty::Kind::Unban && u.lifts == p.uuid;
                });
            if (!lifted) {
                m_active.prepend(p);
            }
            still.append(p);
        }
    }
    m_unconfirmed = still;
}

void BanBook::noteKickBanTime(const QString& server, qint64 seconds)
{
    // kickBanTimeIn() gives -1 when it finds no value; dropping it keeps the last known time of
    // this server. Zero is stored like any other time.
    if (seconds >= 0) {
        m_kickBanTime.insert(server, seconds);
    }
}

QStringList BanBook::defaultReasons()
{
    return {u"Cheating (aimbot / wallhack)"_s,
            u"Team killing"_s,
            u"Spawn killing"_s,
            u"Abusive language"_s,
            u"Spamming the chat"_s,
            u"Camping against the rules"_s,
            u"Offensive name"_s,
            u"Ignoring admin warnings"_s};
}

// Duration and time travel as decimal text. fromJson() reads them with toString(), which gives an
// empty text for a JSON number, and that would turn into 0.
QJsonObject BanBook::toJson(const Penalty& p)
{
    return {
        {u"uuid"_s, p.uuid},
        {u"kind"_s, PenaltyKind::key(p.kind)},
        {u"guid"_s, p.guid},
        {u"name"_s, p.name},
        {u"ip"_s, p.ip},
        {u"reason"_s, p.reason},
        {u"duration"_s, QString::number(p.durationSeconds)},
        {u"server"_s, p.server},
        {u"admin"_s, p.admin},
        {u"at"_s, QString::number(p.at.toMSecsSinceEpoch())},
        {u"lifts"_s, p.lifts},
        {u"serverHolds"_s, p.serverHolds},
        {u"match"_s, PenaltyMatch::key(p.match)},
    };
}

Penalty BanBook::fromJson(const QJsonObject& o)
{
    Penalty p;
    p.uuid = o.value(u"uuid"_s).toString();
    // An unknown kind becomes a kick, which is not a ban and so does not get enforced.
    p.kind = PenaltyKind::fromKey(o.value(u"kind"_s).toString()).value_or(Penalty::Kind::Kick);
    p.guid = o.value(u"guid"_s).toString();
    p.name = o.value(u"name"_s).toString();
    p.ip = o.value(u"ip"_s).toString();
    p.reason = o.value(u"reason"_s).toString();
    p.durationSeconds = o.value(u"duration"_s).toString().toLongLong();
    p.server = o.value(u"server"_s).toString();
    p.admin = o.value(u"admin"_s).toString();
    p.at = QDateTime::fromMSecsSinceEpoch(o.value(u"at"_s).toString().toLongLong(), Qt::UTC);
    p.lifts = o.value(u"lifts"_s).toString();
    p.serverHolds = o.value(u"serverHolds"_s).toBool();
    p.match = PenaltyMatch::fromKey(o.value(u"match"_s).toString());
    return p;
}
