#pragma once

#include <QString>

// Where the team keeps its penalties, players and notes: the SQLite file of
// the player history (one admin), or a PostgreSQL server the whole team shares.
struct TeamDbSettings
{
    enum class Engine
    {
        Sqlite,
        Postgres,
    };
    Engine engine = Engine::Sqlite;
    QString sqliteFile; // the player history's file
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password; // in memory only; protected in the settings file
    // libpq's sslmode: verify-full checks the certificate and the host name.
    QString sslMode = QStringLiteral("verify-full");
    // Where writes wait while the server is away (a local SQLite file).
    QString outboxFile;
    int connectTimeoutSeconds = 3;

    // "PostgreSQL team@db.example:5432" or the file's path, for boxes and the log.
    QString where() const;
    bool operator==(const TeamDbSettings&) const = default;
};
