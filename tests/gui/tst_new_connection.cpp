// The forms of the tabs after a new connection: what they showed was read
// from (or typed for) the last one, and must neither pass for this server's
// values nor be sent to it.
#include "gui/TabFixture.h"
#include "serverconfig/GameModes.h"
#include "ui/maps/MapsTab.h"
#include "ui/modes/ModesTab.h"
#include "ui/other/OtherTab.h"
#include "ui/server/ServerTab.h"
#include "ui/toolkit/TaggedCheckBox.h"
#include "ui/toolkit/TaggedTextBox.h"
#include "ui/weapons/WeaponsTab.h"

#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

// Fills the boxes of a tab as if a user had edited them, connects the fixture again and checks
// that neither the values nor the changed flags survive. Each test builds its own TabFixture for
// the tabs it needs and calls verifyQuiescent() itself at the end, as there is no shared init() or
// cleanup(). The reset state differs by form: text boxes of the server form become empty, check
// boxes turn grey, the map list is cleared and the mode limits return to their defaults.
class TestNewConnection : public QObject
{
    Q_OBJECT

private:
    // A value and a raised flag, as after an edit nobody sent.
    static void edited(TaggedTextBox* box, const QString& text)
    {
        // The flag is raised after the value is set and explicitly, so the starting state doesn't
        // hang on whether the setter raises it.
        box->setText(text);
        box->setDataChanged(true);
    }
    static void edited(TaggedCheckBox* box, int value)
    {
        box->setValue(value);
        box->setDataChanged(true);
    }

private Q_SLOTS:
    void serverFormIsEmptiedAndSendsNothing()
    {
        TabFixture<ServerTab> f;
        f.connectToServer();
        edited(f.find<TaggedTextBox>(u"txtservername"_s), u"Server A"_s);
        edited(f.find<TaggedTextBox>(u"txtmaxclients"_s), u"24"_s);
        edited(f.find<TaggedCheckBox>(u"chkkillcam"_s), 1);

        // Connected again, to another server.
        f.disconnect();
        f.connectToServer();
        QCOMPARE(f.find<TaggedTextBox>(u"txtservername"_s)->text(), QString());
        QCOMPARE(f.find<TaggedTextBox>(u"txtmaxclients"_s)->text(), QString());
        // 2 is the grey state, neither on nor off. Falling back to 0 would pass for a value read
        // from the new server.
        QCOMPARE(f.find<TaggedCheckBox>(u"chkkillcam"_s)->value(), 2);
        for (const TaggedTextBox* box : f.tab->findChildren<TaggedTextBox*>()) {
            QVERIFY2(!box->dataChanged(), qPrintable(box->objectName()));
        }
        for (const TaggedCheckBox* box : f.tab->findChildren<TaggedCheckBox*>()) {
            QVERIFY2(!box->dataChanged(), qPrintable(box->objectName()));
        }
        // Answers anything with an empty print, so a command sent by mistake shows up in
        // received() and not as a "No response" box.
        f.server.setHandler(
            [](const QByteArray&) { return QList<QByteArray>{UdpResponder::print(QByteArray())}; });
        // allow() and not expect(): the test doesn't insist that the question appears, only that
        // nothing is sent.
        f.dialogs.allow(u"Send to Server?"_s);
        f.tab->cmdservsetbasics_Click();
        QVERIFY(f.server.received().isEmpty());
        f.verifyQuiescent();
    }

    void otherAndWeaponBoxesAreGreyed()
    {
        TabFixture<OtherTab> other;
        other.connectToServer();
        edited(other.find<TaggedCheckBox>(u"chkCodOther_0"_s), 1);
        TabFixture<WeaponsTab> weapons;
        weapons.connectToServer();
        edited(weapons.find<TaggedCheckBox>(u"chkbren"_s), 0);

        // Connects again without disconnecting first, so the reset must hang on the new connection
        // itself.
        other.connectToServer();
        weapons.connectToServer();
        for (const TaggedCheckBox* box : {other.find<TaggedCheckBox>(u"chkCodOther_0"_s),
                                          weapons.find<TaggedCheckBox>(u"chkbren"_s)}) {
            QCOMPARE(box->value(), 2);
            QCOMPARE(box->checkState(), Qt::PartiallyChecked);
            QVERIFY(!box->dataChanged());
        }
        other.verifyQuiescent();
        weapons.verifyQuiescent();
    }

    void mapListAndModeLimitsStartAgain()
    {
        TabFixture<MapsTab> maps;
        maps.connectToServer();
        maps.tab->cmddefmaps_Click();
        // Without this the count of 0 below would also hold for a list that was never filled.
        QVERIFY(maps.tab->lstmaps()->count() > 0);
        maps.connectToServer();
        QCOMPARE(maps.tab->lstmaps()->count(), 0);

        TabFixture<ModesTab> modes;
        modes.connectToServer();
        TaggedTextBox* score = modes.tab->limitField(GameModes::Mode::Deathmatch, 0);
        score->setText(u"999"_s);
        modes.connectToServer();
        // The limits have stock values to fall back on, so 999 gives way to the DM default and not
        // to an empty box.
        QCOMPARE(score->text(), GameModes::defaults(GameModes::Mode::Deathmatch).at(0));
        maps.verifyQuiescent();
        modes.verifyQuiescent();
    }
};

QTEST_MAIN(TestNewConnection)
#include "tst_new_connection.moc"
