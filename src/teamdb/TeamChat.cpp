/*
 * Puts batches of chat lines into the chat table and searches it. payload() packs lines into JSON
 * arrays, and write() unpacks them by position on the way into the database, so the field order of
 * the two must stay the same; registerWriter() ties write() to its kind, so that TeamDatabase can
 * call it for a batch.
 */
#include "teamdb/TeamChat.h"

#include "teamdb/TeamDatabase.h"

#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace TeamChat {

namespace {

QString containing(const QString& typed)
{
    // The backslash goes first: after the others it would double the backslashes they add and
    // leave the wildcard live. 50%_a becomes %50\%\_a%.
    QString t = typed;
    t.replace(u'\\', u"\\\\"_s).replace(u'%', u"\\%"_s).replace(u'_', u"\\_"_s);
    return u'%' + t + u'%';
}

} // namespace

void registerWriter(TeamDatabase& db)
{
    db.registerWriter(kWriteKind.toString(), &write);
}

QJsonObject payload(const QList<Line>& lines)
{
    QJsonArray list;
    for (const Line& l : lines) {
        list.append(QJsonArray{QString::number(l.atMs), l.server, l.guid, l.name, l.plain, l.said});
    }
    return {{u"lines"_s, list}};
}

bool write(QSqlDatabase& db, const QJsonObject& payload, QString* error)
{
    const QJsonArray lines = payload.value(u"lines"_s).toArray();
    // Nothing to insert counts as written; VALUES with no rows after it would be a syntax error.
    if (lines.isEmpty()) {
        return true;
    }
    // One statement for the batch: one round trip to the server.
    QStringList rows;
    rows.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        rows.append(u"(?, ?, ?, ?, ?, ?)"_s);
    }
    QSqlQuery q(db);
    q.prepare(u"INSERT INTO chat(at, server, guid, name, plain, said) VALUES "_s +
              rows.join(u", "_s));
    for (const auto& v : lines) {
        const QJsonArray l = v.toArray();
        q.addBindValue(l.at(0).toString().toLongLong());
        for (int i = 1; i < 6; ++i) {
            q.addBindValue(l.at(i).toString());
        }
    }
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

QList<Line> search(QSqlDatabase& db, const QString& said, const QString& player, qint64 sinceMs,
                   int limit)
{
    // TRUE lets each filter below start with AND. The values are appended in the order of their
    // question marks, since they are bound by position.
    QString sql = u"SELECT at, server, guid, name, plain, said FROM chat WHERE TRUE"_s;
    QVariantList values;
    if (!said.trimmed().isEmpty()) {
        sql += u" AND said ILIKE ? ESCAPE '\\'"_s;
        values.append(containing(said.trimmed()));
    }
    if (!player.trimmed().isEmpty()) {
        sql += u" AND (plain ILIKE ? ESCAPE '\\' OR guid = ?)"_s;
        values.append(containing(player.trimmed()));
        values.append(player.trimmed());
    }
    if (sinceMs > 0) {
        sql += u" AND at >= ?"_s;
        values.append(sinceMs);
    }
    // id settles the order of lines with the same time, the later insert first.
    sql += u" ORDER BY at DESC, id DESC LIMIT "_s + QString::number(limit);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : values) {
        q.addBindValue(v);
    }
    QList<Line> out;
    if (!q.exec()) {
        return out;
    }
    while (q.next()) {
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString(), q.value(4).toString(), q.value(5).toString()});
    }
    return out;
}

} // namespace TeamChat
