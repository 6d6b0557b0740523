/*
 * Checks how a password is taken out of server text, once with a whole text in one call and once
 * with a stream of pieces. Table rows give a text, the known password and the result of mask();
 * the piecewise test then uses mask() as its reference, so the table pins the rules and the stream
 * test pins the cuts. A stream holds back what may begin a secret until later text or flush()
 * settles it, so flush() has to come before the joined output is compared. The last test follows
 * masked text into log files and reads the bytes back.
 */
#include "link/LogFiles.h"
#include "link/SecretMask.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"S3cretPw9"_s;
const QString kMask = SecretMask::kMask.toString();

// An answer of the kind the pane shows: a dvarlist of the rcon dvars, the
// server's echo and a serverinfo line, CR LF line ends.
QString sampleAnswer()
{
    // The password stands here in four forms: quoted after the dvar's name, in the echo with ^7
    // behind it, unquoted after blanks, and inside the value of sv_hostname. The last one can be
    // found just by knowing the password, not by the name. The text ends without a line end, so a
    // stream has to settle its tail in flush().
    return u"S     A rcon_password \"S3cretPw9\"\r\n"
           u"      A rcon_port \"28960\"\r\n"
           u"\r\n"
           u"1042 total dvars\r\n"
           u"\"rcon_password\" is:\"S3cretPw9^7\" default:\"^7\"\r\n"
           u"rcon_password       S3cretPw9\r\n"
           u"sv_hostname         a S3cretPw9 server\r\n"
           u"end"_s;
}

} // namespace

class TestSecretMask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows with an empty password test the name rule alone: nothing but the dvar's name tells
    // mask() that a value follows.
    void mask_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("masked");
        const QString m = SecretMask::kMask.toString();

        QTest::newRow("dvarlist line") << u"S     A rcon_password \"S3cretPw9\"\n"_s << QString()
                                       << u"S     A rcon_password \""_s + m + u"\"\n"_s;
        QTest::newRow("dvarlist line, spaces collapsed by capture")
            << u"S A rcon_password \"S3cretPw9\"\n"_s << QString()
            << u"S A rcon_password \""_s + m + u"\"\n"_s;
        QTest::newRow("any letter case")
            << u"A RCON_Password \"x y\""_s << QString() << u"A RCON_Password \""_s + m + u"\""_s;
        QTest::newRow("ioquake3's name") << u"A rconPassword \"pw\"\r\n"_s << QString()
                                         << u"A rconPassword \""_s + m + u"\"\r\n"_s;
        // The value reaches to the last quote of the line, so a"b gives one mask. Stopping at the
        // first quote would leave b" readable.
        QTest::newRow("a quote inside the value") << u"A rcon_password \"a\"b\"\n"_s << QString()
                                                  << u"A rcon_password \""_s + m + u"\"\n"_s;
        // Blanks inside the value belong to it, while the blanks before and after it stay, which
        // keeps the columns and the next line as they were.
        QTest::newRow("serverinfo line")
            << u"rcon_password       S3cret Pw9  \r\nsv_hostname   x\r\n"_s << QString()
            << u"rcon_password       "_s + m + u"  \r\nsv_hostname   x\r\n"_s;
        // Here the value ends before the default although more quotes follow on the line. The ^7
        // goes with the value and the default's own ^7 stays.
        QTest::newRow("the server's echo")
            << u"\"rcon_password\" is:\"S3cretPw9^7\" default:\"^7\"\n"_s << QString()
            << u"\"rcon_password\" is:\""_s + m + u"\" default:\"^7\"\n"_s;
        QTest::newRow("the echo without a default")
            << u"\"rcon_password\" is:\"S3cretPw9^7\""_s << QString()
            << u"\"rcon_password\" is:\""_s + m + u"\""_s;
        QTest::newRow("typed command")
            << u"rcon_password NewPw"_s << QString() << u"rcon_password "_s + m;
        // Without quotes the value runs to the end of the text, so "New Pw" becomes one mask and
        // the second word does not stay behind.
        QTest::newRow("typed set command")
            << u"set rcon_password New Pw"_s << QString() << u"set rcon_password "_s + m;
        QTest::newRow("typed without a blank")
            << u"rcon_password\"NewPw\""_s << QString() << u"rcon_password\""_s + m + u"\""_s;
        QTest::newRow("message log line")
            << u"Time: 12:00:01 seta rcon_password \"NewPw\""_s << QString()
            << u"Time: 12:00:01 seta rcon_password \""_s + m + u"\""_s;
        // A single quote follows the name, which starts no value, so the sentence has to come back
        // unchanged.
        QTest::newRow("the name without a value") << u"The server must set 'rcon_password' for "
                                                     u"clients to use 'rcon'."_s
                                                  << QString()
                                                  << u"The server must set 'rcon_password' for "
                                                     u"clients to use 'rcon'."_s;
        // The search for a value must stop at the line end; going on would mask the quoted x of
        // the next line.
        QTest::newRow("the name at the end of a line")
            << u"dvarlist rcon_password\r\nnext \"x\""_s << QString()
            << u"dvarlist rcon_password\r\nnext \"x\""_s;
        QTest::newRow("ioquake3's refusal")
            << u"Bad rconpassword.\n"_s << QString() << u"Bad rconpassword.\n"_s;
        // The name has to match as a whole word: my_ before it or an s after it makes it another
        // dvar.
        QTest::newRow("part of a longer name")
            << u"A my_rcon_password \"x\"\nA rcon_passwords \"y\""_s << QString()
            << u"A my_rcon_password \"x\"\nA rcon_passwords \"y\""_s;
        // A mask here would claim that a password is set where there is none.
        QTest::newRow("an empty value stays empty")
            << u"A rcon_password \"\"\n"_s << QString() << u"A rcon_password \"\"\n"_s;
        // Two passwords side by side give two masks, and the x behind them stays.
        QTest::newRow("the password anywhere, also inside a word")
            << u"joined with S3cretPw9; S3cretPw9S3cretPw9x"_s << kPassword
            << u"joined with "_s + m + u"; "_s + m + m + u"x"_s;
        QTest::newRow("the password in another letter case is another word")
            << u"s3cretpw9"_s << kPassword << u"s3cretpw9"_s;
        // The value is hit by both rules, as the dvar's value and as the known password, and still
        // gives one mask. The name loses its first four letters because they equal the password.
        QTest::newRow("a password that is part of the dvar's name")
            << u"A rcon_password \"rcon\"\n"_s << u"rcon"_s
            << u"A "_s + m + u"_password \""_s + m + u"\"\n"_s;
        QTest::newRow("no password, no dvar")
            << u"sv_hostname \"x\"\n"_s << QString() << u"sv_hostname \"x\"\n"_s;
    }

    void mask()
    {
        QFETCH(QString, text);
        QFETCH(QString, password);
        QFETCH(QString, masked);
        QCOMPARE(SecretMask::mask(text, password), masked);
    }

    void wholeAnswerHasNoSecretLeft()
    {
        const QString masked = SecretMask::mask(sampleAnswer(), kPassword);
        QVERIFY(!masked.contains(u"S3cret"_s));
        QVERIFY(masked.contains(u"      A rcon_port \"28960\"\r\n"_s));
        QVERIFY(masked.contains(u"1042 total dvars\r\n"_s));
        // The sample has seven CR LF pairs; a mask that swallowed a line end would join two lines
        // and lower the count.
        QCOMPARE(masked.count(u"\r\n"_s), sampleAnswer().count(u"\r\n"_s));
    }

    // Text cut into pieces anywhere (the game cuts every 1294 bytes, even
    // inside a word): what take() gives back never shows a piece of a secret,
    // and all of it together is the whole text masked.
    void piecesCutAnywhere_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("cuts");
        QTest::addColumn<QStringList>("fragments"); // never shown, whatever the cut
        // The first and last three letters of the password: a leaked piece that holds either end
        // of it is caught, not just the whole word.
        const QStringList pieces{u"S3c"_s, u"Pw9"_s};
        QTest::newRow("cut once, at every place") << sampleAnswer() << kPassword << 1 << pieces;
        QTest::newRow("cut twice, at every pair of places")
            << sampleAnswer() << kPassword << 2 << pieces;
        // In "ababa" the password "aba" starts at two places that share a letter, so the stream
        // must settle on the same match as mask() wherever the cut falls.
        QTest::newRow("a password that overlaps itself")
            << u"xababa abab\r\nA rcon_password \"zz\"\r\n"_s << u"aba"_s << 2
            << QStringList{u"zz"_s};
    }

    void piecesCutAnywhere()
    {
        QFETCH(QString, text);
        QFETCH(QString, password);
        QFETCH(int, cuts);
        QFETCH(QStringList, fragments);
        const QString whole = SecretMask::mask(text, password);
        const qsizetype n = text.size();
        // Cuts at 0 and at n are included, so take() also gets empty pieces. With one cut b starts
        // at n and the third piece is empty; with two cuts b runs from a, which for n = 2 gives
        // six pairs.
        for (qsizetype a = 0; a <= n; ++a) {
            for (qsizetype b = (cuts == 1 ? n : a); b <= n; ++b) {
                SecretMask stream(password);
                QString shown;
                for (const QStringView piece :
                     {QStringView(text).first(a), QStringView(text).sliced(a, b - a),
                      QStringView(text).sliced(b)}) {
                    const QString out = stream.take(piece);
                    for (const QString& fragment : fragments) {
                        QVERIFY2(!out.contains(fragment), qPrintable(out));
                    }
                    shown += out;
                    // The joined text is checked too, since two harmless pieces could form the
                    // password where they meet.
                    QVERIFY(!shown.contains(password));
                }
                shown += stream.flush();
                QCOMPARE(shown, whole);
            }
        }
    }

    void piecesShowAtOnceWhenNothingIsSecret()
    {
        SecretMask stream(kPassword);
        QCOMPARE(stream.take(u"map mp_toujane\r\n"), u"map mp_toujane\r\n"_s);
        QCOMPARE(stream.take(u"no line end yet"), u"no line end yet"_s);
        // Only what may begin a secret waits.
        QCOMPARE(stream.take(u" then S3c"), u" then "_s);
        // The held "S3c" turns out to be no password once "ond" arrives, so it is released in
        // front of the new text and nothing is lost.
        QCOMPARE(stream.take(u"ond\r\n"), u"S3cond\r\n"_s);
        QCOMPARE(stream.take(u"set rcon_pa"), u"set "_s);
        // The name is complete now and its value has begun, but more of the value may follow, so
        // nothing comes out until flush() ends it.
        QCOMPARE(stream.take(u"ssword x"), QString());
        QCOMPARE(stream.flush(), u"rcon_password "_s + kMask);
        QCOMPARE(stream.flush(), QString());
    }

    // A flood of one endless line that names the dvar: what is held stays
    // bounded, and the value is masked past the bound too.
    void endlessLineIsBoundedAndStaysMasked()
    {
        SecretMask stream(kPassword);
        QString shown = stream.take(u"A rcon_password \""_s);
        const QString chunk(1000, u'x');
        // 100 chunks of 1000 letters go in, yet fewer than 2000 characters may come out, and no x
        // among them.
        for (int i = 0; i < 100; ++i) {
            shown += stream.take(chunk);
        }
        shown += stream.take(u"tail of the value\"\r\nfollowing line\r\n"_s);
        shown += stream.flush();
        QVERIFY(shown.size() < 2000);
        QVERIFY(!shown.contains(u'x'));
        QVERIFY(!shown.contains(u"tail"_s));
        QVERIFY(shown.startsWith(u"A rcon_password \""_s + kMask));
        // The check starts at the line feed, so it leaves open what becomes of the closing quote
        // and the CR of the endless line.
        QVERIFY(shown.endsWith(u"\nfollowing line\r\n"_s));
    }

    void passwordChangesWithTheServer()
    {
        SecretMask stream(u"first"_s);
        QCOMPARE(stream.take(u"first second\n"), kMask + u" second\n"_s);
        // The line before ended with a line feed and came out whole, so nothing is held when the
        // password changes. From here on the old password passes as plain text.
        stream.setPassword(u"second"_s);
        QCOMPARE(stream.take(u"first second\n"), u"first "_s + kMask + u"\n"_s);
    }

    // What the window saves: the pane and the message log, masked, into a log
    // of the owner's alone.
    void savedLogsHoldNoPassword()
    {
        QTemporaryDir dir;
        const QString rcon = dir.filePath(LogFiles::baseName(LogFiles::Record::Rcon) + u".log"_s);
        const QString messages =
            dir.filePath(LogFiles::baseName(LogFiles::Record::Messages) + u".log"_s);
        QVERIFY(LogFiles::append(
                    rcon, LogFiles::responseLogText(SecretMask::mask(sampleAnswer(), kPassword)))
                    .ok);
        // The first line holds a password other than the known one, so the name rule has to catch
        // it; the second has no dvar name, so the known password has to.
        const QStringList lines = {u"Time: 12:00:02 rcon_password NewPw1"_s,
                                   u"Time: 12:00:01 connected with S3cretPw9"_s};
        QStringList masked;
        for (const QString& line : lines) {
            masked.append(SecretMask::mask(line, kPassword));
        }
        QVERIFY(LogFiles::append(messages, LogFiles::messageLogText(masked)).ok);
        for (const QString& path : {rcon, messages}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QVERIFY(!bytes.contains("S3cret"));
            QVERIFY(!bytes.contains("NewPw1"));
            QVERIFY(bytes.contains("********"));
            // Qt reports the rights of the current user beside those of the owner. The user bits
            // are taken out first, so that what is left must be exactly the owner's read and
            // write, with nothing for group or others.
            QCOMPARE(file.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                     QFile::ReadOwner | QFile::WriteOwner);
        }
    }
};

QTEST_GUILESS_MAIN(TestSecretMask)
#include "tst_secretmask.moc"
