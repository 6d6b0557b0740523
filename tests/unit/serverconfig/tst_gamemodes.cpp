// The COD2 Modes tab without its window: the checks of the limits, what each
// "Set" sends, the instant switch and the menu that drives it.
#include "serverconfig/GameModes.h"
#include "unit/serverconfig/StepText.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace GameModes;

namespace {

// The two time texts split the cases: kTimeNotNumber answers text that is no number at all, kRange
// a number outside 0 to 1440. Search & Destroy differs, its time field gives kRange for both.
const QString kRange = u"Time limit has to be a number of minutes (0 - 1440)"_s;
const QString kTimeNotNumber = u"Time limit has to be a positive number of minutes"_s;
const QString kScoreNotNumber = u"Score limit has to be a number"_s;

// Search & Destroy stays out of this list because its check takes five texts and words its
// refusals differently. A two-text row runs once for each mode here, so the four have to agree on
// every limit.
const QList<Mode> kScoreAndTimeModes = {Mode::CaptureTheFlag, Mode::Deathmatch,
                                        Mode::TeamDeathmatch, Mode::Headquarters};

} // namespace

// Qt Test runs the private slots and calls a slot once per row of the table its _data twin builds;
// QFETCH finds a column by name and type, so both have to match addColumn exactly. The tables
// carry the expected outcome as plain text or numbers, and the slots turn the results of GameModes
// into the same form before comparing.
class TestGameModes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows with two texts run for the four score-and-time modes, rows with five
    // for Search & Destroy.
    void checksTheLimits_data()
    {
        // The failing number is a position in texts and in the fields of the mode's frame alike,
        // so the order of the texts has to follow the order of the fields: score then time for the
        // four modes.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("failing"); // -1: accepted
        QTest::addColumn<QString>("why");

        QTest::newRow("1440") << QStringList{u"5"_s, u"1440"_s} << -1 << QString();
        QTest::newRow("0") << QStringList{u"5"_s, u"0"_s} << -1 << QString();
        // The limit is applied to the rounded value: 1440.5 becomes 1440 and passes, 1440.6
        // becomes 1441 and is refused. Comparing the raw number with 1440, or rounding halves up,
        // would break this row.
        QTest::newRow("1440.5 halves to 1440")
            << QStringList{u"5"_s, u"1440.5"_s} << -1 << QString();
        QTest::newRow("blanks around") << QStringList{u" 5 "_s, u" 30 "_s} << -1 << QString();
        QTest::newRow("negative score") << QStringList{u"-5"_s, u"30"_s} << -1 << QString();
        QTest::newRow("1441") << QStringList{u"5"_s, u"1441"_s} << 1 << kRange;
        QTest::newRow("-1") << QStringList{u"5"_s, u"-1"_s} << 1 << kRange;
        QTest::newRow("1440.6") << QStringList{u"5"_s, u"1440.6"_s} << 1 << kRange;
        // Large values have to stay "a number out of range". The next row has 23 digits, more than
        // a 64-bit integer holds, and still expects the range text, so an overflowing conversion
        // must not be reported as text that is no number.
        QTest::newRow("100000 beyond 16 bits") << QStringList{u"5"_s, u"100000"_s} << 1 << kRange;
        QTest::newRow("huge") << QStringList{u"5"_s, u"99999999999999999999999"_s} << 1 << kRange;
        QTest::newRow("empty time") << QStringList{u"5"_s, QString()} << 1 << kTimeNotNumber;
        QTest::newRow("abc time") << QStringList{u"5"_s, u"abc"_s} << 1 << kTimeNotNumber;
        QTest::newRow("exponent") << QStringList{u"5"_s, u"1e3"_s} << 1 << kTimeNotNumber;
        QTest::newRow("empty score") << QStringList{QString(), u"30"_s} << 0 << kScoreNotNumber;
        // Both fields are bad here, and only the first is reported: check() gives one refusal, for
        // the lowest failing position.
        QTest::newRow("score checked first")
            << QStringList{u"abc"_s, u"abc"_s} << 0 << kScoreNotNumber;

        // Five texts in field order: grace period, round length, round limit, score limit, time
        // limit. The helper copies this valid set and spoils one position, so a refusal can only
        // come from the field the row is about.
        const QStringList good = {u"15"_s, u"4"_s, u"0"_s, u"10"_s, u"0"_s};
        auto sd = [&](int i, const QString& text) {
            QStringList texts = good;
            texts[i] = text;
            return texts;
        };
        QTest::newRow("S&D defaults") << good << -1 << QString();
        QTest::newRow("S&D grace")
            << sd(0, u"x"_s) << 0 << u"Grace period has to be a number of seconds"_s;
        QTest::newRow("S&D round length")
            << sd(1, QString()) << 1 << u"Round length has to be a positive number of minutes"_s;
        // A comma is not taken as a decimal sign, so 1,5 is no number, whatever the locale of the
        // user might suggest.
        QTest::newRow("S&D round limit")
            << sd(2, u"1,5"_s) << 2
            << u"Round limit has to be a number of round wins (0=unlimited)"_s;
        QTest::newRow("S&D score limit")
            << sd(3, u"ten"_s) << 3 << u"Score limit has to be a number of round wins"_s;
        QTest::newRow("S&D time not a number gets the range text")
            << sd(4, u"abc"_s) << 4 << kRange;
        QTest::newRow("S&D time 1441") << sd(4, u"1441"_s) << 4 << kRange;
        QTest::newRow("S&D time 1440.5") << sd(4, u"1440.5"_s) << -1 << QString();
        // Positions 0 and 2 are spoiled together; the expected 0 shows that the fields are checked
        // from the front here as well.
        QStringList both = sd(0, u"x"_s);
        both[2] = u"y"_s;
        QTest::newRow("S&D first failing field wins")
            << both << 0 << u"Grace period has to be a number of seconds"_s;
    }
    void checksTheLimits()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, failing);
        QFETCH(QString, why);
        // The number of texts picks the modes, so a new row needs exactly five texts to reach
        // Search & Destroy.
        const QList<Mode> modes =
            texts.size() == 5 ? QList<Mode>{Mode::SearchAndDestroy} : kScoreAndTimeModes;
        for (Mode mode : modes) {
            const std::optional<Refusal> refusal = check(mode, texts);
            // An accepted input has no refusal and is mapped to -1, which lets one comparison
            // cover both outcomes.
            QCOMPARE(refusal ? refusal->fieldIndex : -1, failing);
            if (!refusal) {
                continue;
            }
            // Reaching this line means the comparison above held and a refusal exists, so failing
            // is a real position and not -1; QCOMPARE leaves the function on a mismatch. The
            // refusal has to point at the control of the failing field.
            QCOMPARE(refusal->control, frame(mode).fields.at(failing).control);
            QCOMPARE(refusal->box, (BoxText{u"Invalid value"_s, why, DialogService::Icon::None}));
        }
    }

    void defaultsPassTheirOwnChecks()
    {
        for (const Frame& f : frames()) {
            // Addresses are compared, not contents: frame() has to return a reference to the very
            // element in frames(). Two frames with the same mode would fail here too, since only
            // one of them can be found.
            QCOMPARE(&frame(f.mode), &f);
            QVERIFY2(!check(f.mode, defaults(f.mode)), qPrintable(f.caption));
        }
    }

    void setSendsAsTyped_data()
    {
        // Each expected step is one line of text: the command, its flags, the log line and, if
        // there is one, the wait after it, with bars between. An empty flags part means the step
        // is neither quiet nor fired.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("steps");
        // CTF is the one mode whose last step also carries after:1. The value goes out as typed,
        // 30.4, although the limit check works on a rounded number.
        QTest::newRow("CTF waits after both")
            << int(Mode::CaptureTheFlag) << QStringList{u"5"_s, u"30.4"_s}
            << QStringList{
                   u"scr_ctf_scorelimit 5 |  | CTF score limit updated to 5 | after:1"_s,
                   u"scr_ctf_timelimit 30.4 |  | CTF time limit updated to 30.4 | after:1"_s};
        QTest::newRow("DM")
            << int(Mode::Deathmatch) << QStringList{u"-5"_s, u"20"_s}
            << QStringList{u"scr_dm_scorelimit -5 |  | DM score limit updated to -5 | after:1"_s,
                           u"scr_dm_timelimit 20 |  | DM time limit updated to 20"_s};
        QTest::newRow("TDM")
            << int(Mode::TeamDeathmatch) << QStringList{u"100"_s, u"30"_s}
            << QStringList{
                   u"scr_tdm_scorelimit 100 |  | TDM score limit updated to 100 | after:1"_s,
                   u"scr_tdm_timelimit 30 |  | TDM time limit updated to 30"_s};
        // Only the line break is taken out; the leading blank of " 30" survives and gives two
        // blanks in both the command and the log line. Trimming the texts before sending would
        // break this row.
        QTest::newRow("HQ, line break dropped")
            << int(Mode::Headquarters) << QStringList{u"450\r\n"_s, u" 30"_s}
            << QStringList{u"scr_hq_scorelimit 450 |  | HQ score limit updated to 450 | after:1"_s,
                           u"scr_hq_timelimit  30 |  | HQ time limit updated to  30"_s};
        QTest::newRow("S&D, no wait after the last")
            << int(Mode::SearchAndDestroy) << QStringList{u"15"_s, u"4"_s, u"0"_s, u"10"_s, u"0"_s}
            << QStringList{u"scr_sd_graceperiod 15 |  | S&D Grace period updated to 15 | after:1"_s,
                           u"scr_sd_roundlength 4 |  | S&D Round length updated to 4 | after:1"_s,
                           u"scr_sd_roundlimit 0 |  | S&D Round limit updated to 0 | after:1"_s,
                           u"scr_sd_scorelimit 10 |  | S&D Score limit updated to 10 | after:1"_s,
                           u"scr_sd_timelimit 0 |  | S&D Time limit updated to 0"_s};
    }
    void setSendsAsTyped()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, steps);
        QCOMPARE(stepText(setSteps(Mode(mode), texts)), steps);
    }

    void instantSwitch_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("steps");
        // The type is set before the restart so that the map comes up in the new mode. The log
        // line belongs to the first step and the restart has none.
        const auto plain = [](const QString& type, const QString& log) {
            return QStringList{u"set g_gametype "_s + type + u" | quiet wait:1 | "_s + log,
                               u"map_restart | quiet fire | "_s};
        };
        QTest::newRow("0 S&D") << 0 << plain(u"sd"_s, u"Mode changed to SD"_s);
        QTest::newRow("1 CTF") << 1 << plain(u"ctf"_s, u"Mode changed to CTF"_s);
        // TDM cannot use plain(): here the first step carries the fire flag and the restart lacks
        // it, the reverse of the other four.
        QTest::newRow("2 TDM: type fired, restart waited for")
            << 2
            << QStringList{u"set g_gametype tdm | quiet fire wait:1 | Mode changed to TDM"_s,
                           u"map_restart | quiet | "_s};
        QTest::newRow("3 DM") << 3 << plain(u"dm"_s, u"Mode changed to DM"_s);
        QTest::newRow("4 HQ") << 4 << plain(u"hq"_s, u"Mode changed to HeadQuarters"_s);
        // Buttons run from 0 to 4. A number past either end gives an empty list of steps, so
        // nothing is sent.
        QTest::newRow("5 has no button") << 5 << QStringList{};
        QTest::newRow("-1") << -1 << QStringList{};
    }
    void instantSwitch()
    {
        QFETCH(int, button);
        QFETCH(QStringList, steps);
        QCOMPARE(stepText(switchSteps(button)), steps);
    }

    // Each menu item switches to the mode its caption names.
    void menuSwitchesToItsCaption_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("gmsd") << u"gmsd"_s << 0 << u"Mode changed to SD"_s;
        QTest::newRow("gmctf") << u"gmctf"_s << 1 << u"Mode changed to CTF"_s;
        // Items are tied to buttons by name, not by place: gmdm runs button 3 and gmtdm button 2.
        QTest::newRow("gmdm") << u"gmdm"_s << 3 << u"Mode changed to DM"_s;
        QTest::newRow("gmtdm") << u"gmtdm"_s << 2 << u"Mode changed to TDM"_s;
        QTest::newRow("gmhq") << u"gmhq"_s << 4 << u"Mode changed to HeadQuarters"_s;
        QTest::newRow("unknown") << u"gmxx"_s << -1 << QString();
    }
    void menuSwitchesToItsCaption()
    {
        QFETCH(QString, item);
        QFETCH(int, button);
        QFETCH(QString, logLine);
        const std::optional<int> runs = menuButton(item);
        // An unknown item has no button and is shown as -1, the same value the table uses; there
        // is then no switch to compare.
        QCOMPARE(runs.value_or(-1), button);
        if (!runs) {
            return;
        }
        QCOMPARE(switchSteps(*runs).constFirst().logLine, logLine);
        // The menu item's caption is that of the button it runs.
        for (const MenuItem& m : menuItems()) {
            if (m.name == item) {
                QCOMPARE(m.caption, switches().at(*runs).caption);
            }
        }
    }
};

// This main creates a QCoreApplication, so the tests need no display. The .moc include below has
// to stay, because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestGameModes)
#include "tst_gamemodes.moc"
