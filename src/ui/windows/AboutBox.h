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
    AboutBox(DialogService& dialogs, QWidget* parent = nullptr);
    ~AboutBox() override;

    // The system-information programs looked for on PATH, in this order.
    static QStringList sysInfoPrograms();
    // The first of them that is installed, or empty.
    static QString findSysInfo();

    void cmdOK_Click();
    void StartSysInfo();

private:
    std::unique_ptr<Ui::AboutBox> m_ui;
    DialogService& m_dialogs;
};
