#pragma once

#include <QStringView>

// What a console command does on the server, read from its verb (the first
// word, compared without case), and so how it may be sent.
namespace CommandKind {

enum class Kind
{
    // Asks or sets a value (status, dvarlist, fdir, set, "name value"...): asking
    // again when an answer is lost does no harm, so it is sent up to five times.
    Question,
    // Acts on the server or its players (say, tell, clientkick, exec...): a
    // second copy would act twice, so it is sent once and its answer awaited as
    // long as all the attempts of a question together.
    Act,
    // Loads a map: sent once, and the server hears nothing until the load is
    // over, when it sends the command's answer. Nothing else goes out meanwhile.
    MapLoad
};

Kind of(QStringView command);

// Whether `text`, the first datagram of an answer (its header taken off), can
// begin the answer to `command`. Nothing numbers the game's answers, so an
// answer that comes after its command gave up would be taken for the next
// one's; where the game always prints something of a known shape, what has
// another shape is another command's answer, come late. The table of status
// opens with its "map:" line (or is a one-line refusal), serverinfo is never
// empty, a kick or ban with the
// kick line naming its slot or one of the game's refusals for it (or nothing, for
// a zombie's slot), exec with "execing" or "couldn't exec"; say, tell, set and
// the map commands take nothing or a line of their own, never another command's
// table, listing or kick line. A password refusal opens any answer.
bool canBeginAnswer(QStringView command, QStringView text);

// Whether the answer to `command` has a shape of its own that no other
// command's answer has (status, exec):
// a late answer of another command cannot be taken for it. Any other may be
// answered with nothing, or with anything.
bool answerIsShaped(QStringView command);

// Whether `text`, the answer to `command` so far, ends with the line the game
// prints last for that command, in both engines: fdir's "N files listed" and
// dvarlist's "N total dvars". Nothing of that answer comes after it, so the
// answer is whole without waiting for it to go quiet.
bool answerEndsHere(QStringView command, QStringView text);

} // namespace CommandKind
