#pragma once

#include "common/BoxText.h"
#include "serverconfig/SendPlan.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class CommandRunner;
class Outputs;
class RconLink;

// The "Maps" tab and the temporary map rotation of the Misc tab: the stock
// maps, the reading of the server's map listing, loading a map and sending the
// rotation typed in the EDIT box.
namespace MapList {

// The maps that come with the game, in the order "Load Default maps" lists them.
const QStringList& stockMaps();

// The controls of the frame "Select Map to load" (frmmap).
inline constexpr QStringView kFrame = u"frmmap";
inline constexpr QStringView kFrameCaption = u"Select Map to load";
struct Control
{
    QString name;
    QString caption;
};
// lstmaps, cmdmapload, cmddefmaps, cmdpopmaps, cmdrestartmap, cmdrotatemap, lblgeneric.
const QList<Control>& controls();

// Populate from server: answers captured, askingProgress() shown; up to
// kListAttempts times, in one operation: sendinfo(kListQuestion) not
// quiet - without an answer the populate ends and lstmaps keeps what it
// showed -, WaitSeconds(1), lstmaps emptied, parseListing(); a listing (even an
// empty one) fills the list and ends it, an answer that is no listing is a
// failed attempt. After the last failed attempt noListBox(), the list empty.
// Flags and progress are cleared on every way out.
//
// The question for the map listing and how often it is asked before giving up.
inline constexpr QStringView kListQuestion = u"dir maps/mp d3dbsp";
inline constexpr int kListAttempts = 3;
QString askingProgress();
// All attempts answered without a listing.
BoxText noListBox();

// The answer to kListQuestion: "Directory of maps/mp d3dbsp", a line of
// dashes, then one file name a line.
struct Listing
{
    // The line of dashes was there. Without it the answer is not a listing and
    // the attempt counts as failed.
    bool listed = false;
    // The lines after the dashes that name a ".d3dbsp" file (any case), without
    // the extension, in the order the server gave them.
    QStringList names;
};
Listing parseListing(QStringView reply);

// What a populate leaves the list showing: nothing new (no answer came, the
// list keeps what it showed), or these names (none: the list emptied).
struct PopulateResult
{
    std::optional<QStringList> shown;
};
// The populate as above, inside an operation of the line; noListBox() is left
// to open after it.
[[nodiscard]] QCoro::Task<PopulateResult> populate(RconLink& link, Outputs& outputs);

// "Load selected map" with nothing selected.
BoxText selectMapBox();
// "map <name>", quiet, sent once without waiting, nothing logged.
QList<CommandStep> loadMapSteps(const QString& name);

// "Load selected map", as the tab runs it: loadStartLine() in the message log,
// sendOnce("map <name>") quiet, which holds the line until the load's answer
// or RconLink::LoadLimitMs; then loadEndLine() of what came. While it waits
// the window shows loadingNote() of the command.
QString loadStartLine(const QString& name);
// The load's answer (`answered`, its text) or its absence, as one log line:
// loaded, refused by the server in its own words, or no answer within the
// load limit.
QString loadEndLine(const QString& name, bool answered, const QString& answer, qint64 limitSeconds);
// How a load ended.
struct LoadResult
{
    bool answered = false;
    QString answer;
};
// The load as above, inside an operation of the line; `name` not empty.
[[nodiscard]] QCoro::Task<LoadResult> loadMap(RconLink& link, Outputs& outputs, QString name);
// "Loading map mp_toujane…", "Restarting the map…", "Loading the next map of the
// rotation…" for a command that loads a map; empty for any other.
QString loadingNote(QStringView command);

// What the EDIT box holds when the window opens: an example, not a rotation.
inline constexpr QStringView kRotationHint = u"gametype xxx map xxxxxx";
inline constexpr QStringView kRotationEditLabel = u"Server EDIT Map Rotation";
// "Set Server to EDIT": sv_maprotationcurrent "<text>", quiet and waited for,
// then "Set Map rotation to Custom choice.". The server reads one line, so each
// line break (CR LF, LF or CR) becomes one blank. An empty box sends nothing and
// shows nothing (no steps, no refusal); the untouched example and a text with a
// double quote are refused with a box.
SendPlan rotationSteps(const QString& editText);
BoxText rotationHintBox();
// The steps of a plan that was not refused, inside an operation of the line;
// true when the server answered.
[[nodiscard]] QCoro::Task<bool> setRotation(CommandRunner& runner, QList<CommandStep> steps);

} // namespace MapList
