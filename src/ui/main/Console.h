#pragma once

#include <QObject>

class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QWidget;
class Session;

// The direct command line, the two status buttons, and the saves and clears of
// the response pane and the message log.
class Console : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QComboBox* comdirect = nullptr;
        QPlainTextEdit* txtoutput = nullptr;
        QListWidget* lstmessages = nullptr;
        // The window whose focus chain Enter follows in the boxes that take no command.
        QWidget* window = nullptr;
    };

    Console(Session& session, const Controls& controls, QObject* parent = nullptr);

    void cmdsend_Click();
    void cmdstatus_Click();
    void cmsserverinfo_Click();
    void savercon_Click();
    void savemessages_Click();
    void clearrcon_Click();
    void clearmessage_Click();

    // Empty the two records without asking, as a new connection does.
    void clearPane();
    void clearMessageLog();

private:
    enum class Record
    {
        Rcon,
        Messages
    };
    void saveRecord(Record record);

    Session& m_session;
    Controls m_controls;
};
