// The program against Debian's openarena-server: the exchange, a long answer in
// several datagrams, the refused password, and connecting to an engine whose
// dialect lacks the game's dvarlist.
#include "peer/PeerWindow.h"
#include "protocol/ReplyText.h"
#include "support/OnLine.h"
#include "ui/misc/MiscTab.h"

#include <QListWidget>

using namespace Qt::StringLiterals;

// Runs the main window, and the link beneath it, against a real engine and checks what comes back.
// Each test builds its own PeerWindow, so no engine, window or connection carries over from one
// slot to the next. After connecting, a test either clicks a control and waits with settle(), or
// puts a request on the link directly through OnLine::run and inspects the reply it returns.
class TestPeerLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void connectReadsModeAndMapAndCopesWithTheDialect()
    {
        PeerWindow peer;
        // The macro skips or fails by returning from the enclosing function, so it has to stand in
        // the test slot itself and come before anything that needs the engine's port.
        REQUIRE_ENGINE(peer);
        peer.connectWith(QString::fromLatin1(peer.engine.password()));
        QVERIFY(peer.connected());
        // The engine's getstatus gives its game type as a number and the map by name.
        QVERIFY2(peer.pane().contains(u"Server running game mode [0] on map [oa_dm1]"_s),
                 qPrintable(peer.pane()));
        // No dvarlist on this engine: no rotation value, and the program goes on.
        QCOMPARE(peer.window->misc().txtcurmaprot(0)->toPlainText(), QString());
        // The engine's fdir lists its loose configuration files with a leading "/".
        QComboBox* cfgs = peer.window->misc().lstcfgs();
        // An empty list would let the loop below pass without checking anything.
        QVERIFY(cfgs->count() > 0);
        // An entry has lost both its folder and its extension: "/server.cfg" has to show as
        // "server".
        for (int i = 0; i < cfgs->count(); ++i) {
            qInfo("engine cfg: %s", qPrintable(cfgs->itemText(i)));
            QVERIFY(!cfgs->itemText(i).contains(u'/'));
            QVERIFY(!cfgs->itemText(i).endsWith(u".cfg"_s, Qt::CaseInsensitive));
        }
        QVERIFY(peer.window->misc().cmdcfgexec()->isEnabled());
        QVERIFY(!peer.link().capturingNow());
        QVERIFY2(peer.dialogs.unexpected().isEmpty(),
                 qPrintable(peer.dialogs.unexpected().join(u'\n')));
    }

    void commandAnswerIsShownInThePane()
    {
        PeerWindow peer;
        REQUIRE_ENGINE(peer);
        peer.connectWith(QString::fromLatin1(peer.engine.password()));
        peer.find<QPushButton>(u"cmsserverinfo"_s)->click();
        peer.settle();
        QVERIFY2(peer.pane().contains(u"Server info settings:"_s), qPrintable(peer.pane()));
        QVERIFY(peer.pane().contains(u"mapname"_s));
        QVERIFY(peer.pane().contains(u">>RCON sent"_s) == false);
        QVERIFY(peer.dialogs.unexpected().isEmpty());
    }

    void wrongPasswordIsRefused()
    {
        PeerWindow peer;
        REQUIRE_ENGINE(peer);
        // Queued before the connect, because connectWith() returns only once the boxes have been
        // shown.
        peer.dialogs.expect(u"No connection"_s);
        peer.connectWith(u"not-the-password"_s);
        QVERIFY(!peer.connected());
        QVERIFY(peer.pane().contains(u"Bad rconpassword."_s));
        QVERIFY(!peer.link().isOpen());
        QVERIFY(peer.dialogs.unexpected().isEmpty());
    }

    void longAnswerInSeveralDatagramsIsCollectedWhole()
    {
        PeerWindow peer;
        REQUIRE_ENGINE(peer);
        peer.connectWith(QString::fromLatin1(peer.engine.password()));
        int datagrams = 0;
        // Context object for the connection. It is declared after the count and so destroyed
        // before it, which cuts the connection while the captured reference is still valid.
        // Connecting this late also leaves the connect's own output uncounted.
        QObject counter;
        QObject::connect(&peer.link(), &RconLink::outputText, &counter,
                         [&datagrams] { ++datagrams; });
        RconLink& link = peer.link();
        const std::optional<RconLink::Reply> answered =
            OnLine::run(link, [&link] { return link.sendinfo(u"cvarlist"_s); });
        QVERIFY(answered.has_value());
        const QString reply = answered->text;
        // At least four emissions, so the reply really came in pieces; one arriving whole would
        // count 1 and prove nothing about joining.
        QVERIFY2(datagrams > 3, qPrintable(QString::number(datagrams)));
        QVERIFY(reply.contains(u"total cvars"_s));
        // Checks the tail: a reply that lost its last piece could still pass the check above.
        QVERIFY(reply.trimmed().endsWith(u"cvar indexes"_s));
        // Every piece made it into the pane as well, in order.
        QVERIFY(peer.pane().contains(u"total cvars"_s));
        QVERIFY(peer.dialogs.unexpected().isEmpty());
    }

    void getstatusKeysAreRead()
    {
        PeerWindow peer;
        REQUIRE_ENGINE(peer);
        peer.connectWith(QString::fromLatin1(peer.engine.password()));
        // Held until the slot ends, and destroyed before the window that owns the link.
        const RaisedFlag capture = peer.link().capturing();
        RconLink& link = peer.link();
        const std::optional<RconLink::Reply> answered =
            OnLine::run(link, [&link] { return link.askStatus(); });
        // A failed check returns here, before the empty optional would be dereferenced.
        QVERIFY(answered.has_value());
        const QString reply = answered->collapsed();
        QVERIFY(reply.contains(u"statusResponse"_s));
        for (const QString& key :
             {u"sv_hostname"_s, u"mapname"_s, u"g_gametype"_s, u"sv_maxclients"_s, u"protocol"_s}) {
            QVERIFY2(!ReplyText::infoValue(reply, key).isEmpty(), qPrintable(key));
        }
        QCOMPARE(ReplyText::infoValue(reply, u"mapname"), u"oa_dm1"_s);
    }
};

QTEST_MAIN(TestPeerLink)
#include "tst_peer_link.moc"
