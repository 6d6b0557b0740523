#pragma once

#include <QString>
#include <QStringView>

// Keeps rcon passwords out of what the program shows and saves (the response
// pane, the message log and their log files): each is replaced by kMask.
//
// Two kinds of secret are masked:
// - the value of the rcon password dvar ("rcon_password", and ioquake3's
//   "rconpassword"), in any letter case, wherever a line names it with a value:
//   a dvarlist line (  A rcon_password "value"), a serverinfo line
//   (rcon_password      value), the server's echo of a dvar
//   ("rcon_password" is:"value^7" default:"^7") and a typed command
//   (rcon_password value, set rcon_password value, rcon_password"value");
// - every occurrence of a given password (that of the server in use), case
//   for case, anywhere in the text, also inside a longer word.
// A value is masked with kMask whatever its length, so that not even the length
// shows; an empty value stays empty.
class SecretMask
{
public:
    static constexpr QStringView kMask = u"********";

    // The text with every secret masked.
    static QString mask(QStringView text, QStringView password);

    // For text that arrives in pieces (one datagram after another, cut
    // anywhere, even inside a password): take() gives back what can be shown
    // now, masked, and holds back only what may still turn out to be part of a
    // secret (the end of a line that names the password dvar, or a last few
    // characters that begin the password or the dvar's name). flush() gives
    // back what is held, masked as it is; call it when an answer is complete.
    explicit SecretMask(QString password = {});
    void setPassword(QString password);
    QString take(QStringView piece);
    QString flush();

    // A line without an end is held for at most this many characters; past
    // it, what is held is masked as it is and the rest of that line is masked
    // whole, so a flood of one endless line neither grows without bound nor
    // gets a value past the mask.
    static constexpr qsizetype kMaxHeld = qsizetype{64} * 1024;

private:
    QString m_password;
    QString m_held;
    bool m_maskingLine = false; // the rest of the current line is part of a value
};
