#include "ui/windows/AboutBox.h"

#include "ui_AboutBox.h"

#include "common/DialogService.h"

#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

AboutBox::AboutBox(DialogService& dialogs, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::AboutBox>()), m_dialogs(dialogs)
{
    m_ui->setupUi(this);
    const QString title = u"Tallowmere"_s;
    setWindowTitle(u"About "_s + title);
    m_ui->lblTitle->setText(title);
    QFont big = m_ui->lblTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    m_ui->lblTitle->setFont(big);
    connect(m_ui->cmdOK, &QPushButton::clicked, this, &AboutBox::cmdOK_Click);
    connect(m_ui->cmdSysInfo, &QPushButton::clicked, this, &AboutBox::StartSysInfo);
}

AboutBox::~AboutBox() = default;

QStringList AboutBox::sysInfoPrograms()
{
    // Desktop system profilers first, then the KDE and GNOME information centres.
    return {u"hardinfo2"_s, u"hardinfo"_s, u"kinfocenter"_s, u"gnome-system-monitor"_s};
}

QString AboutBox::findSysInfo()
{
    for (const QString& program : sysInfoPrograms()) {
        QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty()) {
            return path;
        }
    }
    return QString();
}

void AboutBox::cmdOK_Click()
{
    close();
}

void AboutBox::StartSysInfo()
{
    const QString program = findSysInfo();
    if (program.isEmpty() || !QProcess::startDetached(program, {})) {
        m_dialogs.msgBox(u"System Information Is Unavailable At This Time"_s,
                         DialogService::Buttons::Ok, DialogService::Icon::None, u"Tallowmere"_s);
    }
}
