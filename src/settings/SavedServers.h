#pragma once

#include "settings/IniFile.h"
#include "settings/IniResult.h"
#include "settings/PasswordProtector.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The saved-server list of the main window: the visible entries
// ("address:port", the Saved List) and, at the same positions, their rcon
// passwords (never shown). The settings file holds them as the k-th keys of
// [servers], [ports] and [rcon]; the list is read at load and written back at
// unload, and lives here in between.
//
// Each entry may carry a label of the user's, kept as label<k> in a section of
// its own, [labels], which the readers of the three lists never look at. The
// section is written only once a label has been given (or the file had one).
//
// Each entry read from the file keeps its stored password text, which goes
// back as it is: a password that cannot be opened here (no key, another
// user's key) reads as empty but is never overwritten. Only an entry saved
// during the run stores the password typed for it.
class SavedServers
{
public:
    static constexpr qsizetype kReadLimit = 199;

    enum class SaveOutcome
    {
        Added,
        Incomplete,   // server, port or password empty: the "In complete details" box
        AlreadyListed // the same address and port are listed already: the "Already saved" box
    };

    struct Pick
    {
        QString server;
        QString port;
        QString password;
    };

    enum class KeyKind
    {
        Server,
        Port,
        Rcon
    };

    struct WriteOutcome
    {
        IniResult result;                     // the failure; success when all went in
        KeyKind failedKind = KeyKind::Server; // meaningful only on failure
        int failedNumber = 0;                 // k of the failed server<k>/port<k>/rcon<k>

        bool ok() const { return result.ok(); }
        // The "INI Write Fail" box's two lines:
        // "Failed to write new server list to INI file (Server)" and
        // "Error code " + number + " Descr: " + text.
        QString failureText() const;
    };

    // Reads server1, server2, ... up to the first absent one (a gap ends the
    // list) with port<k> and rcon<k> (absent reads as empty). Replaces the list
    // and sets savedServerCount() to the number read.
    void load(const IniFile& ini, PasswordProtector& protector);

    // Writes entry k as server<k> (before the first colon), port<k> (after
    // it) and rcon<k> (protected), then blanks server<j>, port<j> and rcon<j>
    // for j past the list up to savedServerCount(), so that the next load
    // stops after the list. All of it is one replacement of the file: on any
    // failure nothing is written and the file stays as it was. A password
    // that cannot be protected (or a value no line can hold) names its own
    // key; a failed replacement names the first key, server1 (or the first
    // blanked server<j> when the list is empty). An empty list with nothing to
    // blank writes nothing.
    WriteOutcome write(IniFile& ini, PasswordProtector& protector) const;
    // The keys of entry `index` alone (server, port, rcon and label), as
    // write() would give them: a save at the end of the list or a new label
    // does not rewrite every other entry's keys.
    WriteOutcome writeEntry(IniFile& ini, PasswordProtector& protector, qsizetype index) const;

    // Saveserver: refuses when any of the three is empty; does nothing when an
    // entry contains the server text anywhere (any letter case); else appends
    // "server:port" and the password and counts one more saved server.
    SaveOutcome save(QStringView server, QStringView port, QStringView password);

    // removeserver: removes the entry of this address (any letter case) and
    // port with its password. Returns its position, or -1 when nothing
    // was removed (also when server or port is empty). savedServerCount() stays.
    qsizetype remove(QStringView server, QStringView port);

    // A click on entry `index`: the entry split at its first colon and the
    // password at the same position. nullopt for a position outside the list.
    std::optional<Pick> pick(qsizetype index) const;

    // The label of entry `index` (empty when it has none or the index is outside
    // the list). setLabel keeps one line of at most kReadLimit characters.
    QString label(qsizetype index) const;
    void setLabel(qsizetype index, QStringView label);

    // The box for a server and port listed already.
    static QString alreadySavedTitle();
    static QString alreadySavedText(QStringView server, QStringView port);

    const QStringList& entries() const { return m_entries; }
    const QStringList& passwords() const { return m_passwords; }
    qsizetype size() const { return m_entries.size(); }
    // SavedServerCount: read at load plus saved during the run.
    int savedServerCount() const { return m_savedServerCount; }

    static QString incompleteTitle(); // "In complete details"
    static QString incompleteText();  // "Need a Server, Port and password to be present to save"
    static QString writeFailTitle();  // "INI Write Fail"

private:
    WriteOutcome writeKeys(IniFile& ini, PasswordProtector& protector,
                           std::optional<qsizetype> only) const;
    // The entry of exactly this address (any letter case) and port, or -1.
    qsizetype indexOf(QStringView server, QStringView port) const;

    QStringList m_entries;
    QStringList m_passwords;
    // At the same positions: the [rcon] value as read for an entry of the
    // file (empty when it had none), nullopt for one saved in this run.
    QList<std::optional<QString>> m_stored;
    QStringList m_labels;
    // Whether the file read at load had any label: then the section is kept
    // up to date even when every label has been cleared since.
    bool m_fileHadLabels = false;
    int m_savedServerCount = 0;
};
