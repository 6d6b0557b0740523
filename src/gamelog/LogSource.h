#pragma once

#include <QString>

// Where a server's game log is read from: the host's file service, the login,
// the file's path and what the program trusts of the far side. The password is
// held in memory only; settings keep it protected (LogSourceStore).
struct LogSource
{
    enum class Protocol
    {
        Ftp,
        Ftps,
        Sftp
    };

    Protocol protocol = Protocol::Ftp;
    QString host;
    // 0: the protocol's own (21, or 22 for SFTP).
    int port = 0;
    QString user;
    QString password;
    // As the host's file client shows it: "/main/games_mp.log" from the top of
    // the login's tree, or "main/games_mp.log" from the folder the login
    // starts in.
    QString path;
    // FTPS: the server's public key pinned ("sha256//" and the base64 of its
    // SHA-256); empty: the certificate is checked against the system's
    // authorities.
    QString certificatePin;
    // SFTP: the host key's SHA-256, base64 without its "SHA256:" prefix and
    // trailing '=', as ssh-keygen -l prints it. Empty: not trusted yet (the
    // first connection shows the key and asks).
    QString hostKeyPin;
    // SFTP: a private key file to log in with instead of the password (its
    // public half beside it, with ".pub").
    QString keyFile;

    bool isSet() const { return !host.isEmpty() && !path.isEmpty(); }
    int effectivePort() const;
    // The address of the file, without the login: safe to show and to log.
    QString url() const;

    static QString protocolName(Protocol protocol);
    static Protocol protocolFromName(const QString& name);

    bool operator==(const LogSource&) const = default;
};
