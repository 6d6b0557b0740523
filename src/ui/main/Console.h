#pragma once

#include <QObject>

class DialogService;
class MainOutputs;
class Outputs;
class QComboBox;
class RconLink;
class SharedState;

// The direct command line, the two status buttons, and the saves and clears of
// the response pane and the message log.
class Console : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        // The Rcon Direct line: Enter in it is Send, and nowhere else.
        QComboBox* comdirect = nullptr;
    };

    // The shared services it works with; they outlive it.
    struct Services
    {
        RconLink& link;
        SharedState& state;
        Outputs& outputs;
        DialogService& dialogs;
        QString workDir;
    };

    Console(Services services, MainOutputs& records, const Controls& controls,
            QObject* parent = nullptr);

    void cmdsend_Click();
    void cmdstatus_Click();
    void cmsserverinfo_Click();
    // The saves; false when nothing was written (cancelled or failed).
    bool savercon_Click();
    bool savemessages_Click();
    void clearrcon_Click();
    void clearmessage_Click();

    // Before a connection to a new server: each record saved unattended and
    // emptied, as the preferences ask; one whose save failed is kept.
    void prepareForNewServer();

private:
    enum class Record
    {
        Rcon,
        Messages
    };
    bool saveRecord(Record record);
    // The Not Connected box when not connected; nothing is sent or logged then.
    bool connectedOrSaid() const;
    // Whether a rcon password in the command is the mask a sent line got.
    static bool holdsMaskedPassword(const QString& text);

    Services m_services;
    MainOutputs& m_records;
    Controls m_controls;
};
