#include "common/PasswordRefusal.h"

#include <array>

namespace PasswordRefusal {

namespace {

constexpr std::array<QStringView, 5> kRefusals = {
    u"Invalid password.",
    u"Bad rconpassword.",
    u"The server must set 'rcon_password' for clients to use 'rcon'.",
    u"No rconpassword set on the server.",
    // An empty password token: the game asks for the other way of logging in
    // and runs nothing.
    u"You must log in with 'rcon login <password>' before using 'rcon'.",
};

} // namespace

bool refused(QStringView reply)
{
    if (reply.left(16).compare(u"BAD RCONPASSWORD", Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QStringView answer = reply.trimmed();
    for (QStringView refusal : kRefusals) {
        if (answer.startsWith(refusal, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

} // namespace PasswordRefusal
