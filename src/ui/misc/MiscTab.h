#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class MiscTab;
}

class QComboBox;
class QPlainTextEdit;
class QPushButton;
struct TabContext;

// The "Misc" page: the server's map rotation with its edit copy, and the
// configuration files the server holds.
class MiscTab : public QWidget
{
    Q_OBJECT

public:
    explicit MiscTab(const TabContext& context, QWidget* parent = nullptr);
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
    const TabContext& m_context;
    // An operation waits for the server: the others do not start meanwhile.
};
