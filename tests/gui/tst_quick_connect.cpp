// The connect and the populates against the practice server (its 500 ms
// throttle on), on the real clock: their questions go out as soon as each
// answer has ended and the throttle allows, with no fixed second between them;
// a connect nothing answers can be cancelled. Driven by keys where the admin
// would use them.
#include "common/Clock.h"
#include "practice-server/PracticeServer.h"
#include "state/SharedState.h"
#include "support/Captions.h"
#include "support/ScriptedDialogs.h"
#include "ui/main/MainWindow.h"
#include "ui/toolkit/PasswordBox.h"
#include "ui/toolkit/Tag.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

using namespace Qt::StringLiterals;

namespace {

// The main window on the real clock, so that the waits are measured as the
// admin meets them, with scripted boxes and folders of its own.
struct RealWindow
{
    ScriptedDialogs dialogs;
    SteadyClock clock;
    QTemporaryDir keys;
    QTemporaryDir work;
    std::unique_ptr<MainWindow> window;

    RealWindow()
    {
        MainWindow::Setup setup;
        setup.keyFolder = keys.path();
        setup.workDir = work.path();
        window = std::make_unique<MainWindow>(dialogs, clock, std::move(setup));
        window->state().changeOptions([](Options& o) { o.clearrconnew = false; });
        window->state().changeOptions([](Options& o) { o.clearmessnew = false; });
    }
    ~RealWindow() { window.reset(); }

    template <typename T> T* find(const QString& name) const
    {
        T* w = window->findChild<T*>(name);
        if (!w) {
            qFatal("no control named %s", qPrintable(name));
        }
        return w;
    }
    RconLink& link() const { return window->link(); }
    SharedState& state() const { return window->state(); }
    QString pane() const { return find<QPlainTextEdit>(u"txtoutput"_s)->toPlainText(); }
    void settle() const
    {
        QTRY_VERIFY_WITH_TIMEOUT(!link().exchange().busy() && !link().exchange().boxesPending(),
                                 30000);
    }
    void verifyNoUnexpectedBoxes() const
    {
        QVERIFY2(dialogs.unexpected().isEmpty(), qPrintable(dialogs.unexpected().join(u'\n')));
    }
};

// The old waits: four fixed seconds, rounded, each at least half a second
// after an answer, on top of the throttle's gaps.
constexpr qint64 kConnectLimitMs = 1900;
constexpr qint64 kPopulateLimitMs = 1600;

} // namespace

class TestQuickConnect : public QObject
{
    Q_OBJECT

    std::unique_ptr<RealWindow> f;
    std::unique_ptr<PracticeServer> practice;
    // Real milliseconds from the keys that asked for an operation to its end.
    QElapsedTimer m_asked;
    qint64 m_endedMs = -1;

    QPushButton* connectButton() const { return f->find<QPushButton>(u"cmdconnect"_s); }
    QWidget* focused() const { return QApplication::focusWidget(); }

    // Tab until `target` has the focus; false when it never comes.
    bool tabTo(QWidget* target) const
    {
        for (int i = 0; i < 400 && focused() != target; ++i) {
            QWidget* from = focused() ? focused() : f->window.get();
            QTest::keyClick(from, Qt::Key_Tab);
        }
        return focused() == target;
    }
    // Types the connection row by keys, from the address box on.
    void typeRow(const QString& port, const QString& password) const
    {
        auto* address = f->find<QComboBox>(u"comserver"_s);
        address->setFocus();
        QTRY_VERIFY(address->lineEdit()->hasFocus());
        address->lineEdit()->selectAll();
        QTest::keyClicks(focused(), u"127.0.0.1"_s);
        QTest::keyClick(focused(), Qt::Key_Tab);
        QTRY_VERIFY(f->find<QComboBox>(u"comport"_s)->lineEdit()->hasFocus());
        QTest::keyClicks(focused(), port);
        QTest::keyClick(focused(), Qt::Key_Tab);
        QTRY_VERIFY(f->find<PasswordBox>(u"txtPWD"_s)->hasFocus());
        QTest::keyClicks(focused(), password);
    }
    void startTiming()
    {
        m_asked.start();
        m_endedMs = -1;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<RealWindow>();
        PracticeOptions options;
        options.simulate = false;
        practice = std::make_unique<PracticeServer>(options);
        QVERIFY(practice->listen(QHostAddress(QHostAddress::LocalHost), 0));
        // The end of each operation, on the clock, as it happens.
        connect(&f->link().exchange(), &Exchange::operationEnded, this,
                [this] { m_endedMs = m_asked.isValid() ? m_asked.elapsed() : -1; });
        f->window->show();
        QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
    }
    void cleanup()
    {
        f->verifyNoUnexpectedBoxes();
        f.reset();
        practice.reset();
    }

    // The four questions within about a second, not four seconds: each goes
    // when the answer before it has ended and the throttle allows (600 ms).
    void connectByKeysTakesAboutASecond()
    {
        typeRow(QString::number(practice->port()), u"practice"_s);
        QVERIFY(tabTo(connectButton()));
        startTiming();
        QTest::keyClick(connectButton(), Qt::Key_Space);
        f->settle();
        QCOMPARE(tagOf(connectButton()), u"YES"_s);
        QVERIFY(m_endedMs >= 0);
        // Two throttle gaps are 1.2 s; four fixed waits took two to six more.
        QVERIFY2(m_endedMs >= 2 * RconLink::SendSpacingMs && m_endedMs < kConnectLimitMs,
                 qPrintable(QString::number(m_endedMs)));
        QVERIFY(f->pane().contains(u"Server running game mode ["_s));
    }

    // The Server tab's populate by its key, three listings: about a second
    // with the throttle, not three.
    void serverPopulateByKeysTakesAboutASecond()
    {
        typeRow(QString::number(practice->port()), u"practice"_s);
        QTest::keyClick(focused(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        f->settle();
        QVERIFY(f->state().connected());
        // The offscreen platform gives the window back no activation after
        // the progress window has gone, as a window manager would.
        QApplication::setActiveWindow(f->window.get());
        QTRY_VERIFY(focused());
        auto* tabs = f->find<QTabWidget>(u"tabMain"_s);
        QVERIFY(tabTo(tabs->tabBar()));
        for (int i = 0;
             i < tabs->count() && shownCaption(tabs->tabText(tabs->currentIndex())) != u"Server"_s;
             ++i) {
            QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
        }
        QCOMPARE(shownCaption(tabs->tabText(tabs->currentIndex())), u"Server"_s);
        auto* name = f->find<QLineEdit>(u"txtservername"_s);
        name->clear();
        // Past the connect's own throttle gap.
        QElapsedTimer sinceConnect;
        sinceConnect.start();
        QTRY_VERIFY(sinceConnect.elapsed() >= RconLink::SendSpacingMs);
        startTiming();
        QTest::keyClick(focused(), Qt::Key_F5);
        f->settle();
        QCOMPARE(name->text(), QString::fromLatin1(practice->dvars().value("sv_hostname")));
        // Three listings: two throttle gaps, not three fixed seconds more.
        QVERIFY2(m_endedMs >= 2 * RconLink::SendSpacingMs && m_endedMs < kPopulateLimitMs,
                 qPrintable(QString::number(m_endedMs)));
    }

    // Nothing answers on the port: the button is Cancel while the connect
    // waits, and Space on it stops the connect at once, with no box.
    void cancelASilentConnectByKeys()
    {
        QUdpSocket silent;
        QVERIFY(silent.bind(QHostAddress(QHostAddress::LocalHost), 0));
        int asked = 0;
        connect(&silent, &QUdpSocket::readyRead, &silent, [&] {
            while (silent.hasPendingDatagrams()) {
                silent.receiveDatagram();
                ++asked;
            }
        });
        typeRow(QString::number(silent.localPort()), u"practice"_s);
        QTest::keyClick(focused(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(asked, 1);
        QCOMPARE(connectButton()->text(), u"Cancel"_s);
        QVERIFY(connectButton()->isEnabled());
        QVERIFY(tabTo(connectButton()));
        QTest::keyClick(connectButton(), Qt::Key_Space);
        QVERIFY(!f->link().exchange().busy());
        f->settle();
        QCOMPARE(asked, 1);
        QCOMPARE(tagOf(connectButton()), u"NO"_s);
        QCOMPARE(shownCaption(connectButton()->text()), u"Connect"_s);
        // Connect works again at once, to the practice server.
        auto* port = f->find<QComboBox>(u"comport"_s);
        port->setFocus();
        port->lineEdit()->selectAll();
        QTest::keyClicks(port->lineEdit(), QString::number(practice->port()));
        QTest::keyClick(focused(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        f->settle();
        QCOMPARE(tagOf(connectButton()), u"YES"_s);
    }
};

QTEST_MAIN(TestQuickConnect)
#include "tst_quick_connect.moc"
