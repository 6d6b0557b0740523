#pragma once

#include "ui/main/TabServices.h"

#include "serverconfig/GameModes.h"

#include <QWidget>

#include <array>
#include <memory>

namespace Ui {
class ModesTab;
}

class CommandRunner;
class DialogService;
class Outputs;
class QPushButton;
class RconLink;
class SharedState;
class TaggedTextBox;

// The "COD2 Modes" page: the limits of the five game modes, checked and sent
// with each frame's "Set", and the instant game-mode switch that the "Game
// mode switch" menu drives too.
class ModesTab : public QWidget
{
    Q_OBJECT

public:
    // The shared services it works with; they outlive it.
    using Services = TabServices;

    explicit ModesTab(const Services& services, QWidget* parent = nullptr);
    ~ModesTab() override;

    // A limits field by its place in the frame of `mode` (GameModes::Frame::fields).
    TaggedTextBox* limitField(GameModes::Mode mode, int index) const;

    // The "Set" button of a frame (cmdsetsd, cmdsetctf, ...): checks the
    // fields, then sends them; a refusal puts the focus into its field.
    void setLimits(GameModes::Mode mode);
    // The "Defaults" button of a frame: the stock values back, nothing sent.
    void putDefaults(GameModes::Mode mode);
    // The instant switch, buttons 0 to 4; the menu items call it with theirs.
    void cmdcod_Click(int index);
    // Reads every frame's limits from the server into its fields.
    void cmdmodespop_Click();
    // Its Populate, which the window's populate key presses.
    QPushButton* cmdmodespop() const;

private:
    // Tags, captions, tool-tips and defaults of every control, from the tables.
    void bindFromTable();
    QStringList limitTexts(GameModes::Mode mode) const;

    // The controls of one frame of GameModes::frames().
    struct FrameControls
    {
        QPushButton* set = nullptr;
        QPushButton* defaults = nullptr;
        QList<TaggedTextBox*> fields;
    };

    std::unique_ptr<Ui::ModesTab> m_ui;
    Services m_services;
    std::array<FrameControls, GameModes::kModeCount> m_frames;
};
