// The About box and the help links.
#include "gui/WindowFixture.h"
#include "ui/main/HelpLinks.h"
#include "ui/windows/AboutBox.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUrl>

using namespace Qt::StringLiterals;

// Drives the About box and the help links through a real main window. Each slot that needs a
// window builds its own WindowFixture, so no folder or scripted box carries over to the next slot.
// Where a message box is due, its title is announced first, then a menu action or a control is
// triggered, and the text is read from the boxes that the scripted dialogs recorded. The last slot
// does without a window and checks the link strings and the manual on disk.
class TestAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aboutBoxShowsItsLabelsWithoutBlocking()
    {
        WindowFixture f;
        f.window->show();
        f.find<QAction>(u"helpabout"_s)->trigger();
        // Looked up by object name among the window's children, so the box has to be a child of
        // the main window under exactly this name.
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

    // What a bug report needs, in a box whose text can be copied.
    void systemInfoTellsWhatABugReportNeeds()
    {
        WindowFixture f;
        f.window->show();
        f.find<QAction>(u"helpabout"_s)->trigger();
        auto* about = f.window->findChild<AboutBox*>(u"frmAbout"_s);
        QTRY_VERIFY(about->isVisible());
        // Announced before the click because the scripted box is answered inside it: right after
        // the click one recorded box is already counted.
        f.dialogs.expect(u"System Info"_s);
        about->findChild<QPushButton*>(u"cmdSysInfo"_s)->click();
        QCOMPARE(f.dialogs.boxes().size(), 1);
        const QString text = f.dialogs.boxes().constFirst().text;
        QVERIFY2(text.contains(u"Tallowmere 1."_s), qPrintable(text));
        // qVersion() is the Qt library loaded at run time, which can differ from the one the
        // program was built with.
        QVERIFY2(text.contains(u"Qt "_s + QString::fromLatin1(qVersion())), qPrintable(text));
        QVERIFY2(text.contains(QSysInfo::prettyProductName()), qPrintable(text));
        QVERIFY2(text.contains(QSysInfo::kernelVersion()), qPrintable(text));
        // The box shows paths in the platform's own style, so the fixture's forward-slash path is
        // converted before the search.
        QVERIFY2(text.contains(QDir::toNativeSeparators(f.workDir)), qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(f.keys.path())), qPrintable(text));
        QVERIFY(!text.contains(u"Unavailable"_s));
        f.verifyNoUnexpectedBoxes();
    }

    // The offscreen desktop has no browser: each link says where it leads.
    void linksWithoutABrowserGiveTheAddress_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("Visit Web Site") << u"mhelpsite"_s << QString();
        QTest::newRow("Visit forum") << u"mhelpforum"_s << u"#community"_s;
        QTest::newRow("rcon password") << QString() << u"#rcon-password"_s;
    }
    void linksWithoutABrowserGiveTheAddress()
    {
        QFETCH(QString, entry);
        QFETCH(QString, fragment);
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.dialogs.expect(u"Open in a browser"_s);
        // An empty entry marks the row without a menu action; that link is opened by clicking the
        // label lblrcon.
        if (entry.isEmpty()) {
            auto* label = f.find<QLabel>(u"lblrcon"_s);
            QTest::mouseClick(label, Qt::LeftButton);
        } else {
            f.find<QAction>(entry)->trigger();
        }
        QCOMPARE(f.dialogs.boxes().size(), 1);
        const QString text = f.dialogs.boxes().constFirst().text;
        // In the forum row this looks for manual.html#community; an empty fragment leaves just the
        // file name to match.
        QVERIFY2(text.contains(u"manual.html"_s + fragment), qPrintable(text));
        QVERIFY(text.contains(u"file://"_s));
        f.verifyNoUnexpectedBoxes();
    }

    void helpLinksPointIntoTheManual()
    {
        for (const QString& link :
             {HelpLinks::helpSite(), HelpLinks::forum(), HelpLinks::rconPassword()}) {
            const QUrl url(link);
            QVERIFY2(url.isLocalFile(), qPrintable(link));
            // toLocalFile() leaves the fragment out, so manual.html#rcon-password is looked up on
            // disk as manual.html.
            QVERIFY(QFile::exists(url.toLocalFile()));
            QVERIFY(url.toLocalFile().endsWith(u"manual.html"_s));
        }
        QCOMPARE(QUrl(HelpLinks::rconPassword()).fragment(), u"rcon-password"_s);
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
