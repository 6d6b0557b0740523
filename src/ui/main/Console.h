#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class DialogService;
class MainOutputs;
class Outputs;
class QComboBox;
class QWidget;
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
        QComboBox* comdirect = nullptr;
        // The window whose focus chain Enter follows in the boxes that take no command.
        QWidget* window = nullptr;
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

    // Boxes in which Enter moves the focus on instead of sending the direct
    // command (the password box, and the message editor and set boxes).
    void addBoxTakingNoCommand(QWidget* box);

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
    bool takesNoCommand(const QWidget* focus) const;
    // The Not Connected box when not connected; nothing is sent or logged then.
    bool connectedOrSaid() const;
    // Whether a rcon password in the command is the mask a sent line got.
    static bool holdsMaskedPassword(const QString& text);

    Services m_services;
    MainOutputs& m_records;
    Controls m_controls;
    QList<QPointer<QWidget>> m_noCommandBoxes;
};
