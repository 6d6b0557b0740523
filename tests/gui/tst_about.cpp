// The About box and the help links.
#include "gui/WindowFixture.h"
#include "ui/main/HelpLinks.h"
#include "ui/windows/AboutBox.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QUrl>

using namespace Qt::StringLiterals;

class TestAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aboutBoxShowsItsLabelsWithoutBlocking()
    {
        WindowFixture f;
        f.window->show();
        f.find<QAction>(u"helpabout"_s)->trigger();
        auto* about = f.window->findChild<AboutBox*>(u"frmAbout"_s);
        QVERIFY(about);
        QTRY_VERIFY(about->isVisible());
        QVERIFY(!about->isModal());
        QCOMPARE(about->windowTitle(), u"About Tallowmere"_s);
        QCOMPARE(about->findChild<QLabel*>(u"lblTitle"_s)->text(), u"Tallowmere"_s);
        QCOMPARE(about->findChild<QLabel*>(u"lblVersion"_s)->text(),
                 u"Version 1.4.1 - 10/Mar/05"_s);
        QVERIFY(about->findChild<QLabel*>(u"lblDescription"_s)
                    ->text()
                    .startsWith(u"Tallowmere allows remote administration of COD2 servers"_s));
        for (const QString& name : {u"lblDisclaimer"_s, u"lblContact"_s, u"lblDonations"_s}) {
            QVERIFY(!about->findChild<QLabel*>(name)->text().isEmpty());
        }
        QCOMPARE(about->findChild<QPushButton*>(u"cmdSysInfo"_s)->text(), u"&System Info..."_s);
        about->findChild<QPushButton*>(u"cmdOK"_s)->click();
        QTRY_VERIFY(!about->isVisible());
        f.verifyNoUnexpectedBoxes();
    }

    void noSystemInformationProgram()
    {
        QTemporaryDir empty;
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(empty.path()));
        WindowFixture f;
        AboutBox about(f.dialogs);
        f.dialogs.expect(u"Tallowmere"_s);
        about.StartSysInfo();
        qputenv("PATH", oldPath);
        QCOMPARE(f.dialogs.boxes().constFirst().text,
                 u"System Information Is Unavailable At This Time"_s);
        QCOMPARE(f.dialogs.boxes().constFirst().icon, DialogService::Icon::None);
        f.verifyNoUnexpectedBoxes();
    }

    void sysInfoFindsTheFirstInstalledProgram()
    {
        QTemporaryDir bin;
        const QString fake = QDir(bin.path()).filePath(AboutBox::sysInfoPrograms().constLast());
        QFile file(fake);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit 0\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));
        const QString found = AboutBox::findSysInfo();
        qputenv("PATH", oldPath);
        QCOMPARE(found, fake);
    }

    void helpLinksPointIntoTheManual()
    {
        for (const QString& link :
             {HelpLinks::helpSite(), HelpLinks::forum(), HelpLinks::rconPassword()}) {
            const QUrl url(link);
            QVERIFY2(url.isLocalFile(), qPrintable(link));
            QVERIFY(QFile::exists(url.toLocalFile()));
            QVERIFY(url.toLocalFile().endsWith(u"manual.html"_s));
        }
        QCOMPARE(QUrl(HelpLinks::rconPassword()).fragment(), u"rcon-password"_s);
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
