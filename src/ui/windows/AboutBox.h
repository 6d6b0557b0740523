#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class AboutBox;
}

class DialogService;

class AboutBox : public QDialog
{
    Q_OBJECT

public:
    // The folders a bug report asks for: where the settings file, logs and
    // player list are kept, and the user's configuration folder (password key,
    // window state).
    struct Folders
    {
        QString work;
        QString config;
        // The player history's file (empty: none kept).
        QString history;
    };

    AboutBox(DialogService& dialogs, Folders folders, QWidget* parent = nullptr);
    ~AboutBox() override;

    // What a bug report needs: program, Qt and system versions, the folders.
    QString systemInfo() const;

    void cmdOK_Click();
    void StartSysInfo();

private:
    std::unique_ptr<Ui::AboutBox> m_ui;
    DialogService& m_dialogs;
    Folders m_folders;
};
