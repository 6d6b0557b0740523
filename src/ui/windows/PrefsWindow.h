#pragma once

#include "settings/Options.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class PrefsWindow;
}

class DialogService;
class IniFile;
class IniResult;
class PasswordProtector;
class SharedState;
class TaggedCheckBox;

// The preferences window: edits the options the main window read at load and
// saves the changed ones to memory and the settings file at once. It does not
// block the main window; every time it is shown it starts over from the options
// as they are then.
class PrefsWindow : public QWidget
{
    Q_OBJECT

public:
    // The shared services it works with; they outlive it.
    struct Services
    {
        SharedState& state;
        DialogService& dialogs;
        IniFile& ini;
        PasswordProtector& protector;
    };

    explicit PrefsWindow(const Services& services, QWidget* parent = nullptr);
    ~PrefsWindow() override;

    // Sets every control from the options. A control counts as changed when
    // this gives it a value other than its empty or unticked start.
    void fillFromOptions();

    void cmdsave_Click();
    void cmdexit_Click();
    void chkautoplayer_Click();
    void chkauto999_Click();
    void chkautoconnect_Click();
    void chkautomessages_Click();
    void chkhistory_Click();

Q_SIGNALS:
    // Save wrote the preferences (before it says so).
    void saved();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The check box of a flag key; nullptr for the other keys.
    TaggedCheckBox* flagBox(OptionKey key) const;
    // Whether the key's control was changed since the window opened.
    bool changed(OptionKey key) const;
    // Puts the control's value for `key` into `o`.
    void take(OptionKey key, Options& o) const;
    bool askExit();
    // Closes without asking: the question was answered or a save is done.
    void closeQuietly();

    std::unique_ptr<Ui::PrefsWindow> m_ui;
    Services m_services;
    // The password box has no changed flag of its own.
    bool m_passChanged = false;
    // What the two number boxes held when the window opened.
    QString m_openedMessageSet;
    QString m_openedMessageInterval;
    bool m_closeAnswered = false;
    // The history's two settings as the window opened; saved when they differ.
    bool m_openedHistoryRecord = true;
    int m_openedHistoryDays = 0;
};
