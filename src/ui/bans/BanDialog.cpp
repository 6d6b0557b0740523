/*
 * Asks the admin for the reason of a penalty and shows whom it hits and what the server will do.
 * The asker runs the dialog modally and turns its outcome into an answer or nothing. The OK button
 * is enabled only while reason() gives some text.
 */
#include "ui/bans/BanDialog.h"

#include "ui_BanDialog.h"

#include "players/ColourCodes.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

BanDialog::BanDialog(const PenaltyQuestion& question, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::BanDialog>())
{
    m_ui->setupUi(this);
    setWindowTitle(PenaltyTexts::title(question.kind));
    QString who = StripColourCodes(question.name);
    if (!question.guid.isEmpty()) {
        who += u"   GUID "_s + question.guid;
    }
    if (!question.ip.isEmpty()) {
        who += u"   IP "_s + question.ip;
    }
    m_ui->lblbanplayer->setText(who);
    m_ui->cmbbanreason->addItems(question.reasons);
    // Filling an empty combo box selects its first entry; clearing that makes the admin choose or
    // type a reason.
    m_ui->cmbbanreason->setCurrentIndex(-1);
    // lineEdit() is null unless the form keeps this combo box editable.
    m_ui->cmbbanreason->lineEdit()->setPlaceholderText(u"Reason"_s);
    m_ui->lblbanaction->setText(PenaltyTexts::serverAction(question));
    okButton()->setText(PenaltyTexts::title(question.kind));
    connect(m_ui->cmdbanbuttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->cmdbanbuttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_ui->cmbbanreason, &QComboBox::currentTextChanged, this, &BanDialog::showReadiness);
    // Sets the button's first state, as the signal was connected after the box was filled.
    showReadiness();
    m_ui->cmbbanreason->setFocus();
}

BanDialog::~BanDialog() = default;

// Trims the ends and folds inner whitespace, so blanks alone count as no reason.
QString BanDialog::reason() const
{
    return m_ui->cmbbanreason->currentText().simplified();
}

QComboBox* BanDialog::cmbbanreason() const
{
    return m_ui->cmbbanreason;
}

QLabel* BanDialog::lblbanaction() const
{
    return m_ui->lblbanaction;
}

QPushButton* BanDialog::okButton() const
{
    return m_ui->cmdbanbuttons->button(QDialogButtonBox::Ok);
}

void BanDialog::showReadiness()
{
    okButton()->setEnabled(!reason().isEmpty());
}

// Blocks until the dialog closes; cancelling and an empty reason both give nullopt.
std::optional<PenaltyAnswer> BanDialogAsker::ask(const PenaltyQuestion& question)
{
    BanDialog dialog(question, m_parent);
    if (dialog.exec() != QDialog::Accepted || dialog.reason().isEmpty()) {
        return std::nullopt;
    }
    return PenaltyAnswer{dialog.reason()};
}
