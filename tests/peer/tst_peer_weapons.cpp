// The Weapons page against Debian's openarena-server. The engine has cvars, not
// the game's dvars, and no "dvarlist" command: Populate must end in its failure
// handling with no box changed, and the program must go on as before.
#include "peer/PeerWindow.h"
#include "support/OnLine.h"
#include "ui/toolkit/TaggedCheckBox.h"
#include "ui/weapons/WeaponsTab.h"
#include "ui/windows/ProgressWindow.h"
#include "weapons/WeaponTable.h"

using namespace Qt::StringLiterals;

class TestPeerWeapons : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PeerWindow> m_peer;

    WeaponsTab& tab() const
    {
        auto* page = m_peer->window->findChild<WeaponsTab*>();
        if (!page) {
            qFatal("the main window has no Weapons page");
        }
        return *page;
    }

    // A click only starts its operation: waits until it, and every box it
    // left, is over.
    void settle() const
    {
        const Exchange& line = m_peer->link().exchange();
        QVERIFY(OnLine::waitUntil([&line] { return !line.busy() && !line.boxesPending(); }));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_peer = std::make_unique<PeerWindow>();
        REQUIRE_ENGINE(*m_peer);
        m_peer->connectWith(QString::fromLatin1(m_peer->engine.password()));
        QVERIFY(m_peer->connected());
    }
    void cleanupTestCase() { m_peer.reset(); }
    void cleanup()
    {
        QVERIFY2(m_peer->dialogs.unexpected().isEmpty(),
                 qPrintable(m_peer->dialogs.unexpected().join(u'\n')));
        QCOMPARE(m_peer->dialogs.pending(), 0);
    }

    void populateEndsInTheFailureBox()
    {
        // Boxes the user changed: none of them may be touched.
        const int g43 = WeaponTable::rowOfCheckBox(u"chkg43").value();
        tab().cmdwepselall_Click();
        settle();
        tab().weaponBox(g43)->setValue(0);
        m_peer->dialogs.expect(u"Slow Server Response"_s);
        QString answer;
        const QMetaObject::Connection taken =
            QObject::connect(&m_peer->link(), &RconLink::answerTaken,
                             [&answer](const QString&, const QString& text) { answer = text; });
        tab().cmdpopwep_Click();
        settle();
        QObject::disconnect(taken);
        QCOMPARE(m_peer->dialogs.pending(), 0);
        // The engine answered, so the box is the populate's own, not "No response".
        QVERIFY2(answer.contains(u"unknown command"_s, Qt::CaseInsensitive), qPrintable(answer));
        for (int row = 0; row < WeaponTable::kCount; ++row) {
            QCOMPARE(tab().weaponBox(row)->value(), row == g43 ? 0 : 1);
            QVERIFY(tab().weaponBox(row)->dataChanged());
        }
        QVERIFY(!m_peer->link().capturingNow());
        QVERIFY(!m_peer->window->link().exchange().busy());
        QVERIFY(!m_peer->window->progress().isVisible());
    }

    void programGoesOnAfterwards()
    {
        // Answers reach the response pane again.
        const qsizetype before = m_peer->pane().size();
        RconLink& link = m_peer->link();
        const auto status = OnLine::run(link, [&link]() -> QCoro::Task<RconLink::Reply> {
            const RconLink::Reply reply = co_await link.sendinfo(u"status"_s);
            co_await link.WaitSeconds(1);
            co_return reply;
        });
        QVERIFY(status);
        QCOMPARE(status->outcome, RconLink::Outcome::Answered);
        const QString shown = m_peer->pane().mid(before);
        QVERIFY2(shown.contains(u"map:"_s), qPrintable(shown));
        QVERIFY(m_peer->connected());
    }
};

QTEST_MAIN(TestPeerWeapons)
#include "tst_peer_weapons.moc"
