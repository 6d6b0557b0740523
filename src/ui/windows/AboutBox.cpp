/*
 * Fills a dialog with the program's title and, on request, hands a plain text report of versions
 * and folders to the dialog service. The report is built afresh at each press; the dialog service
 * is held by reference, so it has to outlive the dialog.
 */
#include "ui/windows/AboutBox.h"

#include "ui_AboutBox.h"

#include "common/DialogService.h"

#include <QDir>
#include <QGuiApplication>
#include <QSysInfo>
#include <QtGlobal>

using namespace Qt::StringLiterals;

AboutBox::AboutBox(DialogService& dialogs, Folders folders, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::AboutBox>()), m_dialogs(dialogs),
      m_folders(std::move(folders))
{
    m_ui->setupUi(this);
    const QString title = u"Tallowmere"_s;
    setWindowTitle(u"About "_s + title);
    m_ui->lblTitle->setText(title);
    QFont big = m_ui->lblTitle->font();
    // The enlargement starts from the font the form set: 10 points become 16.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    m_ui->lblTitle->setFont(big);
    connect(m_ui->cmdOK, &QPushButton::clicked, this, &AboutBox::cmdOK_Click);
    connect(m_ui->cmdSysInfo, &QPushButton::clicked, this, &AboutBox::StartSysInfo);
}

AboutBox::~AboutBox() = default;

QString AboutBox::systemInfo() const
{
    // The empty path is caught first because QDir takes it for the current directory, which would
    // then be shown as if it had been configured.
    const auto folder = [](const QString& path) {
        return path.isEmpty() ? u"(none)"_s : QDir::toNativeSeparators(QDir(path).absolutePath());
    };
    // The first arg() call fills %1 to %8. The second call's values go to the lowest markers left,
    // %9 to %11, so the order of both lists matters.
    return u"Tallowmere %1\n"
           u"Qt %2 (built with Qt %3), platform %4\n"
           u"System: %5, kernel %6 %7, %8\n"
           u"Settings file, logs and player list: %9\n"
           u"Password key and window state: %10\n"
           u"Player history: %11"_s
               .arg(QStringLiteral(TALLOWMERE_VERSION), QString::fromLatin1(qVersion()),
                    QStringLiteral(QT_VERSION_STR), QGuiApplication::platformName(),
                    QSysInfo::prettyProductName(), QSysInfo::kernelType(),
                    QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture())
               .arg(folder(m_folders.work), folder(m_folders.config),
                    m_folders.history.isEmpty() ? u"(not kept)"_s
                                                : QDir::toNativeSeparators(m_folders.history));
}

void AboutBox::cmdOK_Click()
{
    close();
}

void AboutBox::StartSysInfo()
{
    // The box's text can be selected and copied into a bug report.
    m_dialogs.msgBox(systemInfo(), DialogService::Buttons::Ok, DialogService::Icon::Information,
                     u"System Info"_s);
}
