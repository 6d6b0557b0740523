#pragma once

#include "bans/PenaltyQuestion.h"

#include <QDialog>

#include <memory>

namespace Ui {
class BanDialog;
}

class QComboBox;
class QLabel;
class QPushButton;

// Asks the reason of a ban, a temporary ban or a warning, and shows what the
// server will do with it. OK stays grey until a reason is given.
class BanDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BanDialog(const PenaltyQuestion& question, QWidget* parent = nullptr);
    ~BanDialog() override;

    QString reason() const;
    QComboBox* cmbbanreason() const;
    QLabel* lblbanaction() const;
    QPushButton* okButton() const;

private:
    void showReadiness();

    std::unique_ptr<Ui::BanDialog> m_ui;
};

// The desktop's asker: the dialog, modal over `parent`.
class BanDialogAsker final : public PenaltyAsker
{
public:
    explicit BanDialogAsker(QWidget* parent) : m_parent(parent) {}
    std::optional<PenaltyAnswer> ask(const PenaltyQuestion& question) override;

private:
    QWidget* m_parent;
};
