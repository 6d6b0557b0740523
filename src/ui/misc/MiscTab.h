#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class MiscTab;
}

class CommandRunner;
class DialogService;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class RconLink;
class ServerConnection;
class SharedState;

// The "Misc" page: the server's map rotation with its edit copy, and the
// configuration files the server holds.
class MiscTab : public QWidget
{
    Q_OBJECT

public:
    // The shared services it works with; they outlive it.
    struct Services
    {
        RconLink& link;
        SharedState& state;
        DialogService& dialogs;
        CommandRunner& runner;
        ServerConnection& connection;
    };

    explicit MiscTab(const Services& services, QWidget* parent = nullptr);
    ~MiscTab() override;

    QPlainTextEdit* txtcurmaprot(int index) const;
    QPushButton* cmdsmrpaste(int index) const;
    QComboBox* lstcfgs() const;
    QPushButton* cmdcfgexec() const;

    void cmdsmrpaste_Click(int index);
    void cmdsetservedit_Click();
    void lblsmrnotes_Click();
    void cmdcfgexec_Click();

private:
    // What a new connection shows before the server has told its rotation.
    void showNoRotation();
    void showRotation(const QString& rotation);
    // Fills the list from names found on the server, or leaves it empty.
    void showCfgFiles(const QStringList& names);
    // Back to the state of a program that is not connected.
    void clearServerInfo();

    std::unique_ptr<Ui::MiscTab> m_ui;
    Services m_services;
};
