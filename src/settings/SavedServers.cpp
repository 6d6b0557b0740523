#include "settings/SavedServers.h"

#include "settings/IniPasswords.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kServers = u"servers";
constexpr QStringView kPorts = u"ports";
constexpr QStringView kRcon = u"rcon";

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
    for (int k = 1;; ++k) {
        const std::optional<QString> server =
            ini.read(kServers, numbered(u"server", k), kReadLimit);
        if (!server) {
            break;
        }
        const QString port = ini.read(kPorts, numbered(u"port", k), kReadLimit, QString());
        m_entries.append(*server + u':' + port);
        m_passwords.append(
            IniPasswords::read(ini, protector, kRcon, numbered(u"rcon", k), kReadLimit));
    }
    m_savedServerCount = static_cast<int>(m_entries.size());
}

SavedServers::WriteOutcome SavedServers::write(IniFile& ini, PasswordProtector& protector) const
{
    const auto failed = [](IniResult result, KeyKind kind, int k) {
        return WriteOutcome{std::move(result), kind, k};
    };
    int k = 1;
    for (; k <= m_entries.size(); ++k) {
        const Split split = splitEntry(m_entries.at(k - 1));
        if (IniResult r = ini.write(kServers, numbered(u"server", k), split.address); !r) {
            return failed(std::move(r), KeyKind::Server, k);
        }
        if (IniResult r = ini.write(kPorts, numbered(u"port", k), split.port); !r) {
            return failed(std::move(r), KeyKind::Port, k);
        }
        if (IniResult r = IniPasswords::write(ini, protector, kRcon, numbered(u"rcon", k),
                                              m_passwords.at(k - 1));
            !r) {
            return failed(std::move(r), KeyKind::Rcon, k);
        }
    }
    for (; k <= m_savedServerCount; ++k) {
        if (IniResult r = ini.write(kServers, numbered(u"server", k), {}); !r) {
            return failed(std::move(r), KeyKind::Server, k);
        }
        if (IniResult r = ini.write(kPorts, numbered(u"port", k), {}); !r) {
            return failed(std::move(r), KeyKind::Port, k);
        }
        if (IniResult r = ini.write(kRcon, numbered(u"rcon", k), {}); !r) {
            return failed(std::move(r), KeyKind::Rcon, k);
        }
    }
    return {};
}

SavedServers::SaveOutcome SavedServers::save(QStringView server, QStringView port,
                                             QStringView password)
{
    if (server.isEmpty() || port.isEmpty() || password.isEmpty()) {
        return SaveOutcome::Incomplete;
    }
    for (const QString& entry : std::as_const(m_entries)) {
        if (entry.contains(server, Qt::CaseInsensitive)) {
            return SaveOutcome::AlreadyListed;
        }
    }
    m_entries.append(server.toString() + u':' + port.toString());
    m_passwords.append(password.toString());
    ++m_savedServerCount;
    return SaveOutcome::Added;
}

qsizetype SavedServers::remove(QStringView server, QStringView port)
{
    if (server.isEmpty() || port.isEmpty()) {
        return -1;
    }
    const QString wanted = server.toString() + u':' + port.toString();
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).contains(wanted, Qt::CaseInsensitive)) {
            m_entries.removeAt(i);
            m_passwords.removeAt(i);
            return i;
        }
    }
    return -1;
}

std::optional<SavedServers::Pick> SavedServers::pick(qsizetype index) const
{
    if (index < 0 || index >= m_entries.size()) {
        return std::nullopt;
    }
    const Split split = splitEntry(m_entries.at(index));
    return Pick{split.address, split.port, m_passwords.at(index)};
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
