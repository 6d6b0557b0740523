/*
 * Builds the texts and commands for acting on one player and reads what the server makes of them.
 * Before sending, refusal(), slotRefusal(), guidZeroWarning() and checkSlot() with
 * slotChangedBox() each give a reason to stop or ask, or nullopt to go on. Afterwards
 * judgeAnswer() sorts the raw answer into a ServerVerdict, from which doneLogLine() takes its
 * wording, while refusedLogLine() and unconfirmedLogLine() cover the other verdicts. The functions
 * keep no state and send nothing themselves; names and server text pass through
 * GameCommand::commandSafe() on their way into log lines and commands.
 */
#include "players/PlayerActions.h"

#include "common/GameCommand.h"
#include "common/SettingValues.h"
#include "common/Spaces.h"

#include "players/ColourCodes.h"

using namespace Qt::StringLiterals;

namespace PlayerActions {

namespace {

using Icon = DialogService::Icon;

// The game's refusals of clientkick, banClient, tempBanClient and tell, and
// the refusals of any rcon command (password, no server running). None of them
// carries a player's name, so a name cannot fake one.
bool isRefusal(QStringView line)
{
    // Compared as whole lines, so a longer line that merely contains one of these texts is not a
    // refusal.
    static const QStringView whole[] = {
        u"Can't ban user, GUID is 0",
        u"Invalid password.",
        u"Bad rconpassword.",
        u"No rconpassword set on the server.",
        u"The server must set 'rcon_password' for clients to use 'rcon'.",
        u"You must log in with 'rcon login <password>' before using 'rcon'.",
        u"Server is not running.",
    };
    for (const QStringView refusal : whole) {
        if (line == refusal) {
            return true;
        }
    }
    // "This GUID (123456) is already banned": the ban list holds him, and the
    // game leaves him on the server.
    const QStringView guidAt = u"This GUID (";
    const QStringView banned = u") is already banned";
    // The size test leaves room for at least one character between the two parts and keeps the
    // length given to sliced() positive. "This GUID (123456) is already banned" has 36 characters,
    // less 11 and 19, which leaves the 6 of the guid.
    if (line.size() > guidAt.size() + banned.size() && line.startsWith(guidAt) &&
        line.endsWith(banned) &&
        SettingValues::isDigits(
            line.sliced(guidAt.size(), line.size() - guidAt.size() - banned.size()))) {
        return true;
    }
    // The start is enough here, whatever number or syntax follows it.
    if (line.startsWith(u"Bad slot number:") || line.startsWith(u"Bad client slot:") ||
        line.startsWith(u"Usage: ")) {
        return true;
    }
    // "Client 3 is not active"
    const QStringView client = u"Client ";
    const QStringView inactive = u" is not active";
    // The same cut as for the guid: 22 characters less 7 and 14 leave the "3". Requiring digits
    // keeps a line such as "Client Bob is not active" from counting.
    return line.size() > client.size() + inactive.size() && line.startsWith(client) &&
           line.endsWith(inactive) &&
           SettingValues::isDigits(
               line.sliced(client.size(), line.size() - client.size() - inactive.size()));
}

// The leading blank belongs to the marker, so cutting the marker off leaves no blank at the end of
// the name.
constexpr QStringView KickedWord = u" EXE_PLAYERKICKED";

// "3:^1Tom^7 EXE_PLAYERKICKED": the game dropped the client in slot `slot`.
bool isKickLine(QStringView line, int slot)
{
    // The first colon ends the slot number; later ones may be part of the name. A result of 0 or
    // less means an empty number or no colon at all.
    const qsizetype colon = line.indexOf(u':');
    if (colon <= 0 || !line.endsWith(KickedWord)) {
        return false;
    }
    bool ok = false;
    const int kicked = line.first(colon).toInt(&ok);
    // toInt() would also take a sign, as in "+3", so the text must be plain digits besides having
    // the right value.
    return ok && SettingValues::isDigits(line.first(colon)) && kicked == slot;
}

// Only for a line that isKickLine() accepted: the colon then lies before the marker and the length
// cannot go negative. "3:^1Tom^7 EXE_PLAYERKICKED" has 26 characters; less 1, 1 and 17 that leaves
// 7, "^1Tom^7". The colour codes stay in.
QString kickLineName(QStringView line)
{
    const qsizetype colon = line.indexOf(u':');
    return line.sliced(colon + 1, line.size() - colon - 1 - KickedWord.size()).toString();
}

// "^1Tom^7 (guid 123456) was kicked for cheating": the temporary ban's line,
// printed only when the guid went on the ban list.
bool isCheatingLine(QStringView line)
{
    // The line carries no slot number, so it cannot be tied to a player here; judgeAnswer()
    // accepts it only after the kick line of the right slot.
    return line.endsWith(u") was kicked for cheating") && line.contains(u" (guid ");
}

} // namespace

bool isPlayerSelected(int selectionRow)
{
    return selectionRow > 0;
}

std::optional<BoxText> refusal(Action action, bool playerSelected, bool queryMode)
{
    // The order decides which box appears when both reasons hold: with nobody selected in Query
    // Mode, a message gets "Need Player ID" while a kick gets "No player".
    if (action == Action::Message) {
        if (queryMode) {
            return BoxText{u"Need Player ID"_s,
                           u"Can only send message to an individual with the RCON access\n"
                           u"Populate players without Query Mode ticked"_s,
                           Icon::Exclamation};
        }
        if (!playerSelected) {
            return BoxText{u"No player"_s, u"Select a player from the list to send private to"_s,
                           Icon::Information};
        }
        return std::nullopt;
    }
    // Kick and the two bans refuse alike, each in its own words.
    struct Words
    {
        QString select;
        QString only;
    };
    // Two wordings are kept because the temporary ban is spelt differently in the two boxes:
    // "temporary Ban" when nobody is selected, "Temp Ban" in Query Mode.
    const Words words = action == Action::Kick  ? Words{u"Kick"_s, u"Kick"_s}
                        : action == Action::Ban ? Words{u"Ban"_s, u"Ban"_s}
                                                : Words{u"temporary Ban"_s, u"Temp Ban"_s};
    if (!playerSelected) {
        return BoxText{u"No player"_s,
                       u"Select a player from the list to "_s + words.select + u" first"_s,
                       Icon::Information};
    }
    if (queryMode) {
        return BoxText{u"Need Rcon Access"_s,
                       u"Only "_s + words.only + u" with Rcon access, not in Query Mode"_s,
                       Icon::Information};
    }
    return std::nullopt;
}

bool isSlotNumber(const QString& num)
{
    // The limit of three characters also means that toInt() in judgeAnswer() cannot overflow.
    return num.size() <= 3 && SettingValues::isDigits(num);
}

std::optional<BoxText> slotRefusal(Action action, const QString& num)
{
    if (isSlotNumber(num)) {
        return std::nullopt;
    }
    QString what;
    Icon icon = Icon::Information;
    switch (action) {
    case Action::Kick:
        what = u"Kick"_s;
        break;
    case Action::Ban:
        what = u"Ban"_s;
        break;
    case Action::TempBan:
        what = u"Temp Ban"_s;
        break;
    case Action::Message:
        what = u"send a private message"_s;
        // The message warns with the same icon as its Query Mode box in refusal().
        icon = Icon::Exclamation;
        break;
    }
    return BoxText{u"No slot number"_s,
                   u"Cannot "_s + what +
                       u": the selected player has no slot number\n"
                       u"Populate players without Query Mode ticked first"_s,
                   icon};
}

// Walks the answer line by line, keeping the first kick line for the slot, a ban line after it and
// the first refusal. A kick line outweighs a refusal wherever that stands, since it shows that a
// client was dropped.
ServerVerdict judgeAnswer(Action action, const QString& num, QStringView answer)
{
    // With -1 no line can pass as a kick line, so a malformed `num` ends in Refused or Unknown,
    // never in Done.
    const int slot = isSlotNumber(num) ? num.toInt() : -1;
    QString refusal;
    std::optional<QString> kicked;
    bool banLine = false;
    for (QStringView line : answer.tokenize(u'\n')) {
        // Splitting at LF leaves the CR of a CR LF pair on the line, where it would get in the way
        // of the whole-line and line-end comparisons.
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        line = Spaces::trimmed(line);
        if (action != Action::Message && slot >= 0 && !kicked && isKickLine(line, slot)) {
            // The kick line is printed only once the client is dropped, and a
            // name inside it cannot make it a refusal.
            kicked = kickLineName(line);
            continue;
        }
        // Order matters: a line of this form before the kick line is not taken as proof of a ban.
        if (kicked && isCheatingLine(line)) {
            banLine = true;
            continue;
        }
        // The first refusal is the one reported; later ones are dropped.
        if (!kicked && refusal.isEmpty() && isRefusal(line)) {
            refusal = line.toString();
        }
    }
    if (kicked) {
        // For a temporary ban on slot 3, "3:Tom EXE_PLAYERKICKED" alone gives KickedOnly, and with
        // "Tom (guid 123456) was kicked for cheating" after it gives Done. A kick or a plain ban
        // needs the kick line only.
        const Verdict verdict =
            action == Action::TempBan && !banLine ? Verdict::KickedOnly : Verdict::Done;
        return {verdict, QString(), *kicked};
    }
    if (!refusal.isEmpty()) {
        return {Verdict::Refused, refusal, QString()};
    }
    // The default verdict is Unknown, with both texts empty.
    return {};
}

bool isSamePlayer(const QString& kickedName, const QString& rowName)
{
    // Colour codes go first, because removing them can bare blanks at the ends: "^1 Tom ^7"
    // becomes " Tom " and then "Tom". Upper and lower case still differ, and two names made of
    // codes alone compare equal.
    const auto key = [](const QString& name) {
        return Spaces::collapsed(Spaces::trimmed(StripColourCodes(name)));
    };
    return key(kickedName) == key(rowName);
}

QString doneLogLine(Action action, const QString& rowName, const ServerVerdict& verdict)
{
    if (verdict.verdict != Verdict::Done && verdict.verdict != Verdict::KickedOnly) {
        return QString();
    }
    const QString listed = GameCommand::commandSafe(rowName);
    const QString dropped = GameCommand::commandSafe(verdict.kickedName);
    const bool same = verdict.kickedName.isEmpty() || isSamePlayer(verdict.kickedName, rowName);
    // Handled before the comparison of names decides the wording, so that a temporary ban that
    // banned nobody is never logged as a ban, whoever was dropped.
    if (verdict.verdict == Verdict::KickedOnly) {
        return u"Player kicked, not banned: the server bans no guid 0 ["_s +
               (same ? listed : dropped) + u']';
    }
    if (same) {
        return logLine(action, rowName);
    }
    // The slot was given to another player after the list was read: the game
    // dropped whoever held it when the command came.
    switch (action) {
    case Action::Kick:
        return u"Player Kicked >"_s + dropped + u"< in place of >"_s + listed +
               u"< (the slot held another player)"_s;
    case Action::Ban:
        return u"Player banned and kicked ["_s + dropped + u"] in place of ["_s + listed +
               u"] (the slot held another player)"_s;
    case Action::TempBan:
        return u"Player temporary banned and kicked ["_s + dropped + u"] in place of ["_s + listed +
               u"] (the slot held another player)"_s;
    case Action::Message:
        break;
    }
    return logLine(action, rowName);
}

std::optional<BoxText> guidZeroWarning(Action action, const QString& guid)
{
    // The guid is compared as text: only exactly "0" brings up the question, and an empty guid
    // does not.
    if ((action != Action::Ban && action != Action::TempBan) || guid != u"0"_s) {
        return std::nullopt;
    }
    return BoxText{u"Guid 0"_s,
                   u"This player's guid is 0: the server cannot ban him, it can only kick him\r"
                   u"Kick him anyway?"_s,
                   Icon::Question};
}

QString refusedLogLine(Action action, const QString& name, const QString& serverText)
{
    const QString safeName = GameCommand::commandSafe(name);
    const QString safeText = GameCommand::commandSafe(serverText);
    switch (action) {
    case Action::Kick:
        return u"Player Kick refused >"_s + safeName + u"<: "_s + safeText;
    case Action::Ban:
        return u"Player ban refused ["_s + safeName + u"]: "_s + safeText;
    case Action::TempBan:
        return u"Player temporary ban refused ["_s + safeName + u"]: "_s + safeText;
    case Action::Message:
        break;
    }
    return u"Private message to ["_s + safeName + u"] refused: "_s + safeText;
}

// Does not test whether `num` is a slot number; slotRefusal() is the check for that.
QString command(Action action, const QString& num)
{
    switch (action) {
    case Action::Kick:
        return u"clientkick "_s + GameCommand::commandSafe(num);
    case Action::Ban:
        return u"banclient "_s + GameCommand::commandSafe(num);
    case Action::TempBan:
        return u"tempbanclient "_s + GameCommand::commandSafe(num);
    case Action::Message:
        break;
    }
    return u"tell "_s + GameCommand::commandSafe(num);
}

QString unconfirmedLogLine(Action action, const QString& name, const QString& num,
                           const QString& answer)
{
    const QString what = action == Action::Kick      ? u"kick"_s
                         : action == Action::Ban     ? u"ban"_s
                         : action == Action::TempBan ? u"temporary ban"_s
                                                     : u"message"_s;
    // An answer of blanks alone counts as no answer; any other text is reported as not confirming
    // the action, without being quoted.
    const QString said = Spaces::trimmed(answer).isEmpty()
                             ? u"it printed nothing, as it does for a slot being freed (ZMBI) or "
                               u"the host, whom it does not drop"_s
                             : u"its answer does not say so"_s;
    return u"The server did not confirm the "_s + what + u" of >"_s +
           GameCommand::commandSafe(name) + u"< (slot "_s + num + u"): "_s + said +
           u"; the next player list tells whether he is still there"_s;
}

QString logLine(Action action, const QString& name)
{
    // One action, one line of the log.
    const QString safeName = GameCommand::commandSafe(name);
    switch (action) {
    case Action::Kick:
        return u"Player Kicked >"_s + safeName + u'<';
    case Action::Ban:
        return u"Player banned and kicked ["_s + safeName + u']';
    case Action::TempBan:
        return u"Player temporary banned and kicked ["_s + safeName + u']';
    case Action::Message:
        break;
    }
    return u"Private message to ["_s + safeName + u"]: "_s;
}

// The first row with the chosen number decides, the numbers being compared as text. The ping is
// not looked at, so a player whose slot is just being freed still counts as Same while his row is
// listed.
SlotCheck checkSlot(const ChosenPlayer& chosen, const StatusReply& fresh)
{
    for (const StatusRow& row : fresh.rows) {
        if (row.num != chosen.num) {
            continue;
        }
        // A guid names the player; guid 0 is every unauthenticated player's,
        // so then the name must match too.
        const bool same = row.guid == chosen.guid &&
                          (chosen.guid != u"0"_s || isSamePlayer(row.name, chosen.name));
        // The row is handed back only with Other, where slotChangedBox() needs the new holder's
        // name.
        return {same ? SlotHolder::Same : SlotHolder::Other, same ? StatusRow() : row};
    }
    // A missing row proves the slot free only when the list is whole; an incomplete one may have
    // lost that very row.
    return {fresh.outcome == StatusOutcome::Incomplete ? SlotHolder::Unknown : SlotHolder::Free,
            StatusRow()};
}

std::optional<BoxText> slotChangedBox(Action action, const ChosenPlayer& chosen,
                                      const SlotCheck& check)
{
    const QString what = action == Action::Kick      ? u"kick"_s
                         : action == Action::Ban     ? u"ban"_s
                         : action == Action::TempBan ? u"temporary ban"_s
                                                     : u"message"_s;
    // The chosen name may come from the grid with its codes, so they are removed to match
    // cleanName() of the new holder in the same box.
    const QString chosenName = GameCommand::commandSafe(StripColourCodes(chosen.name));
    switch (check.holder) {
    case SlotHolder::Same:
        return std::nullopt;
    case SlotHolder::Other:
        return BoxText{u"Player changed"_s,
                       u"Slot "_s + chosen.num + u" is now held by "_s +
                           GameCommand::commandSafe(check.now.cleanName()) + u", not by "_s +
                           chosenName + u"\rNothing was sent: no "_s + what +
                           u"\rThe list shows the players now"_s,
                       Icon::Exclamation};
    case SlotHolder::Free:
        return BoxText{u"Player changed"_s,
                       chosenName + u" has left the server (slot "_s + chosen.num +
                           u" is free)\rNothing was sent: no "_s + what,
                       Icon::Information};
    case SlotHolder::Unknown:
        break;
    }
    return BoxText{u"Player changed"_s,
                   u"The player list arrived incomplete: who holds slot "_s + chosen.num +
                       u" could not be read\rNothing was sent: no "_s + what + u"\rTry again"_s,
                   Icon::Exclamation};
}

// The proposed text holds the placeholder itself: sent unchanged to Tom, privateMessage() turns it
// into "You are on a last warning Tom".
MessageInput messageInput()
{
    return {u"Enter Message"_s,
            u"Enter message to send selected player\n( Note: Use %P% to auto full playername)"_s,
            u"You are on a last warning %P%"_s};
}

QString applyPlaceholder(const QString& text, const QString& name)
{
    QString out = text;
    const qsizetype at = out.indexOf(u"%P%"_s, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        // 3 is the length of "%P%". There is one replacement and no second search, so a name that
        // itself contains "%P%" is not expanded again. "%p% stop %P%" for Tom gives "Tom stop
        // %P%".
        out.replace(at, 3, name);
    }
    return out;
}

PrivateMessage privateMessage(const QString& shownName, const QString& num, const QString& typed,
                              bool removeColour)
{
    PrivateMessage m;
    m.name = removeColour ? shownName : StripColourCodes(shownName);
    // The placeholder is filled before commandSafe() runs, so the inserted name goes through it
    // together with the typed text.
    m.text = GameCommand::commandSafe(applyPlaceholder(typed, m.name));
    m.logLine = u"Private message to ["_s + GameCommand::commandSafe(m.name) + u"]: "_s + m.text;
    // chatText() is applied to the command alone; the log line above keeps the text as it was
    // before that step.
    m.command = u"tell "_s + GameCommand::commandSafe(num) + u' ' + GameCommand::chatText(m.text);
    return m;
}

BoxText errorBox(Action action, int code, const QString& description, const QString& section,
                 int row)
{
    QString title;
    QString first;
    switch (action) {
    case Action::Kick:
        title = u"Kick Error"_s;
        first = u"Error in Kick Routine"_s;
        break;
    case Action::Ban:
        title = u"BanUser Error"_s;
        first = u"Error in BAN Routine"_s;
        break;
    case Action::TempBan:
        title = u"TempBan Error"_s;
        first = u"Error in TempBan Routines"_s;
        break;
    case Action::Message:
        title = u"Message Error"_s;
        first = u"Error in Message Routine"_s;
        break;
    }
    // Lines are separated by CR, as in the other boxes here with "\r". A kick failing with code 5
    // at "Top" on row 3 reads "Error in Kick Routine", "Error code 5 Descr: ...", "Section Top",
    // "Player Row 3".
    const QString text = first + u"\rError code "_s + QString::number(code) + u" Descr: "_s +
                         description + u"\rSection "_s + section + u"\rPlayer Row "_s +
                         QString::number(row) + u'\r';
    return {title, text, Icon::Exclamation};
}

} // namespace PlayerActions
