/*
 * Broadcasts the messages of one saved set in turn over the shared server link, and sends single
 * typed messages over the same link. A minute timer drives the cycle: a tick is first sorted out
 * without the link, then runs as an operation on the link's exchange, where it counts the minute
 * or fills in the placeholders, sends and moves to the next message. The outcome is emitted when
 * that operation ends. Because a tick can wait on the server while the user stops or restarts the
 * cycle, a run number taken before each wait is compared afterwards.
 */
#include "messages/MessageCycler.h"

#include "common/BoxText.h"
#include "common/CommonBoxes.h"
#include "common/GameCommand.h"
#include "common/RaisedFlag.h"
#include "common/SettingValues.h"
#include "link/CommandRunner.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "messages/MessageSets.h"
#include "messages/MessageTexts.h"
#include "messages/Placeholders.h"
#include "protocol/ReplyText.h"
#include "settings/IniFile.h"
#include "settings/UserPrefix.h"
#include "state/SharedState.h"

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Answer = DialogService::Answer;
using Buttons = DialogService::Buttons;

std::optional<int> intervalIn(QStringView text)
{
    return SettingValues::wholeNumberIn(text, MessageCycler::kMinInterval,
                                        MessageCycler::kMaxInterval);
}

// The tick's operation on the line.
constexpr QStringView kTickKey = u"cycler-tick";

QString sayCommand(QStringView text)
{
    // Only the message goes through commandSafe; the fixed prefix is joined afterwards, and
    // chatText then takes the two as one string.
    return u"say "_s + GameCommand::chatText(GameCommand::kBroadcastPrefix.toString() +
                                             GameCommand::commandSafe(text));
}

} // namespace

MessageCycler::MessageCycler(RconLink& link, SharedState& state, Outputs& outputs,
                             DialogService& dialogs, const Clock& clock, MessageSets& sets,
                             QObject* parent)
    : QObject(parent), m_link(link), m_linkAlive(&link), m_state(state), m_outputs(outputs),
      m_dialogs(dialogs), m_sets(sets), m_timer(clock), m_retry(clock),
      m_intervalText(QString::number(kDefaultInterval)), m_prefix(u"RemoteUser"_s)
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &ClockTimer::timeout, this, &MessageCycler::tmrmessage_Timer);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &ClockTimer::timeout, this, [this] {
        // Stopping first makes this a single shot. The tick below may start the timer again if the
        // line is still busy, and a stop placed after it would cancel that.
        m_retry.stop();
        if (running()) {
            tmrmessage_Timer();
        }
    });
    connect(&m_link.exchange(), &Exchange::operationEnded, this,
            [this](const QString& key, const QString&, Exchange::Ended how) {
                // The exchange reports the end of other features' operations too, so anything but
                // the tick's key is ignored.
                if (key != kTickKey) {
                    return;
                }
                m_ticking = false;
                // Cut off at a wait (the connection ended): nothing more was sent.
                Q_EMIT tickEnded(how == Exchange::Ended::Finished ? m_lineOutcome
                                                                  : Tick::Interrupted);
            });
    connect(&m_state, &SharedState::connectionEnded, this, &MessageCycler::stop);
    connect(&m_sets, &MessageSets::aboutToSave, this, [this] {
        if (running()) {
            m_outputs.ShowProgress(MessageTexts::stoppingCycleProgress(), ProgressMode::Replace);
            stop();
        }
    });
}

MessageCycler::~MessageCycler()
{
    // The body would go on in a cycler that is gone.
    if (m_linkAlive && m_link.exchange().runningKey() == kTickKey) {
        m_link.exchange().cancelRunning();
    }
}

void MessageCycler::load(IniFile& ini)
{
    // The pointer is kept for later prefix writes, so the settings file has to outlive its use
    // here.
    m_ini = &ini;
    m_prefix = UserPrefix::read(ini);
}

// --- The boxes ----------------------------------------------------------

void MessageCycler::setIntervalText(const QString& text)
{
    m_intervalText = text;
}

bool MessageCycler::leaveIntervalBox(bool changed)
{
    if (!changed) {
        return true;
    }
    // intervalIn gives nullopt for words and for numbers out of range alike, so this test comes
    // first to pick the box: "abc" is not numeric, while "12" passes here and is refused below.
    // Either way the interval in force is unchanged.
    if (!SettingValues::isNumeric(m_intervalText)) {
        showBox(m_dialogs, MessageTexts::intervalNotNumeric());
        return false;
    }
    const std::optional<int> minutes = intervalIn(m_intervalText);
    if (!minutes) {
        showBox(m_dialogs, MessageTexts::intervalOutOfRange());
        return false;
    }
    m_interval = *minutes;
    // A zero count makes the next tick broadcast, whatever the new interval is.
    m_minuteCount = 0;
    return true;
}

bool MessageCycler::setPrefixText(const QString& text)
{
    if (text.size() > MessageTexts::kMaxPrefix) {
        return false;
    }
    m_prefix = text;
    return true;
}

IniResult MessageCycler::leavePrefixBox(bool changed)
{
    if (!changed) {
        return IniResult::success();
    }
    if (!m_ini) {
        return IniResult::failure(5, u"No settings file is open"_s);
    }
    return UserPrefix::write(*m_ini, m_prefix);
}

// --- Start and stop -----------------------------------------------------

bool MessageCycler::start()
{
    if (running()) {
        return false;
    }
    // An unattended start skips the question and fails silently, except for unsaved set changes,
    // which are shown in both cases.
    const bool unattended = m_state.Unattended();
    if (!connected()) {
        if (!unattended) {
            showBox(m_dialogs, MessageTexts::cyclerNotConnected());
        }
        return false;
    }
    // Also unattended: the saved copy is not what the user sees.
    if (m_sets.pending()) {
        showBox(m_dialogs, MessageTexts::pendingSaveSets());
        return false;
    }
    const QString name = m_sets.setBoxText();
    // The name is looked up in the saved copy, since the ticks read their messages from there. If
    // several saved sets share the name, the lowest slot is used.
    const int slot = m_sets.lowestSavedSlotNamed(name);
    if (slot < 0) {
        if (!unattended) {
            showBox(m_dialogs, MessageTexts::noSetSelected());
        }
        return false;
    }
    if (!unattended && showBox(m_dialogs, MessageTexts::startMessageCycler(name),
                               Buttons::OkCancel) != Answer::Ok) {
        return false;
    }
    m_cycleSet = slot;
    if (m_sets.savedSlot(slot).messages.isEmpty()) {
        if (!unattended) {
            showBox(m_dialogs, MessageTexts::noMessagesInSet());
        }
        return false;
    }
    // A tick still waiting from an earlier run now holds an old number and gives up, even though
    // the timer is active again.
    ++m_run;
    m_timer.start();
    Q_EMIT runningChanged(true);
    return true;
}

void MessageCycler::stop()
{
    if (!running()) {
        return;
    }
    // The minute count is kept, so a later start counts on from it. A tick on the line is not
    // cancelled here: it ends by itself if it is still reading placeholders, but a message already
    // being sent is seen through.
    m_timer.stop();
    m_retry.stop();
    Q_EMIT runningChanged(false);
}

bool MessageCycler::startAtLaunch()
{
    const Options& options = m_state.options();
    if (!options.automessage) {
        return false;
    }
    m_intervalText = QString::number(options.messagetime);
    Q_EMIT intervalTextChanged(m_intervalText);
    // A messagetime out of range still appears in the box, but the previous interval stays in
    // force.
    if (const std::optional<int> minutes = intervalIn(m_intervalText)) {
        m_interval = *minutes;
    }
    // The option counts the sets from 1, as the set box lists them.
    if (options.messageset >= 1 && options.messageset <= m_sets.setList().size()) {
        m_sets.selectSetEntry(options.messageset - 1);
    }
    // The flag must stay raised until start() has returned, because start() reads it to decide
    // about its boxes.
    const RaisedFlag unattended = m_state.raiseUnattended();
    return start();
}

// --- The tick -----------------------------------------------------------

void MessageCycler::tmrmessage_Timer()
{
    if (const std::optional<Tick> outcome = tickOffLine()) {
        Q_EMIT tickEnded(*outcome);
        return;
    }
    // This tick takes the place of a pending retry; left running, the retry would count the same
    // minute twice.
    m_retry.stop();
    m_ticking = true;
    m_lineOutcome = Tick::Counted;
    // Reported by the line's operationEnded, once the tick has let go.
    const bool ran = m_link.exchange().tryRun(
        {kTickKey.toString(), u"Message Cycle"_s,
         [this]() -> QCoro::Task<void> { m_lineOutcome = co_await tickOnLine(); }});
    if (!ran) {
        // A refused tick must lower the flag itself, or the following ticks would end as
        // Overlapped.
        m_ticking = false;
        m_retry.start();
        Q_EMIT tickEnded(Tick::LinkBusy);
    }
}

std::optional<MessageCycler::Tick> MessageCycler::tickOffLine()
{
    // A tick that comes while the one before still waits for the server
    // would put its commands between that one's.
    if (m_ticking) {
        return Tick::Overlapped;
    }
    if (!connected()) {
        // One box at a time: ticks go on while it is open.
        if (m_notConnectedOpen) {
            return Tick::BoxAlreadyOpen;
        }
        if (!minimized()) {
            const RaisedFlag open(m_notConnectedOpen);
            showBox(m_dialogs, MessageTexts::cyclerNotConnected());
        }
        return Tick::NotConnected;
    }
    // Another operation holds the line (or waits its turn): the tick would put
    // its commands between that one's, so it is tried again a moment later.
    if (m_link.exchange().busy()) {
        m_retry.start();
        return Tick::LinkBusy;
    }
    return std::nullopt;
}

QCoro::Task<MessageCycler::Tick> MessageCycler::tickOnLine()
{
    // A text in the box that is no whole number from 1 to 10 leaves the last
    // good interval in force.
    if (const std::optional<int> minutes = intervalIn(m_intervalText)) {
        m_interval = *minutes;
    }
    // A count already past a shortened interval broadcasts now rather than
    // never.
    if (m_minuteCount != 0 && m_minuteCount < m_interval) {
        ++m_minuteCount;
        co_return Tick::Counted;
    }
    m_minuteCount = 1;

    const QStringList messages = m_sets.savedSlot(m_cycleSet).messages;
    if (messages.isEmpty()) {
        co_return Tick::NothingToSend;
    }
    // The index outlives a change of set, so it may lie beyond a shorter one: coming from index 4,
    // a set of two messages starts at 0. The same test wraps the cycle after the last message.
    if (m_nextMessage >= messages.size() || m_nextMessage < 0) {
        m_nextMessage = 0;
    }
    const std::optional<QString> message = co_await filled(messages.at(m_nextMessage));
    if (!message) {
        // The index has not moved, so this message is the next one to go out, but the count
        // already stands at 1 and a full interval is counted first.
        co_return Tick::Interrupted;
    }
    const RconLink::Reply sent = co_await m_link.sendinfo(sayCommand(*message), false);
    // Advancing without looking at the answer keeps one unanswered message from holding up the
    // rest of the set.
    ++m_nextMessage;
    co_return sent.answered() ? Tick::Broadcast : Tick::NoAnswer;
}

bool MessageCycler::connected() const
{
    // The non-const overload is the signal.
    return std::as_const(m_state).connected();
}

bool MessageCycler::stillCycling(quint64 run) const
{
    return running() && m_run == run && connected();
}

QCoro::Task<std::optional<QString>> MessageCycler::readDvar(QString name)
{
    const quint64 run = m_run;
    // Without capture: the answer shows in the response pane like any other.
    const RconLink::Reply reply = co_await m_link.sendinfo(u"dvarlist "_s + name, true);
    co_await m_link.WaitSeconds(1);
    // Checked after both waits, as the cycle can end during either of them.
    if (!stillCycling(run)) {
        co_return std::nullopt;
    }
    co_return ReplyText::dvarValue(reply.text, name);
}

QCoro::Task<std::optional<QString>> MessageCycler::filled(QString message)
{
    using namespace Placeholders;
    const quint64 run = m_run;
    // The server is queried only for placeholders the message contains. Each later test sees the
    // text already filled in, so a placeholder inside the server name would be filled as well.
    if (contains(message, kAddress)) {
        message = fillFirst(message, kAddress, addressText(m_state.server(), m_state.port()));
    }
    if (contains(message, kServerName)) {
        const std::optional<QString> name = co_await readDvar(kServerNameDvar.toString());
        // An empty result from readDvar can also mean that the reply held no value, so the cycle
        // is checked again here. If it still runs, a missing name is filled in as empty text.
        if (!stillCycling(run)) {
            co_return std::nullopt;
        }
        message = fillFirst(message, kServerName, name.value_or(QString()));
    }
    if (contains(message, kFriendlyFire)) {
        const std::optional<QString> value = co_await readDvar(kFriendlyFireDvar.toString());
        if (!stillCycling(run)) {
            co_return std::nullopt;
        }
        message = fillFirst(message, kFriendlyFire, friendlyFireWord(value));
    }
    co_return message;
}

// --- The one-off message -------------------------------------------------

bool MessageCycler::sendMessage()
{
    CommandRunner runner(m_link, m_state, m_outputs, m_dialogs);
    if (!runner.requireConnection()) {
        return false;
    }
    const QString typed = m_dialogs.inputBox(MessageTexts::kOneOffPrompt.toString(),
                                             MessageTexts::kOneOffTitle.toString(),
                                             MessageTexts::kOneOffProposed.toString());
    const QString text = GameCommand::commandSafe(typed);
    // Tested after commandSafe, so input of which nothing remains is not sent as a bare prefix.
    if (text.isEmpty()) {
        return false;
    }
    // The connection may have ended while the input box was open.
    if (!runner.requireConnection()) {
        return false;
    }
    // The prefix is typed by the user too and gets the same treatment as the message. With prefix
    // "RemoteUser" and text "hello", "RemoteUser hello" follows the fixed broadcast prefix.
    const QString prefix = GameCommand::commandSafe(m_prefix);
    CommandStep step;
    step.command = u"say "_s + GameCommand::chatText(GameCommand::kBroadcastPrefix.toString() +
                                                     prefix + u' ' + text);
    step.quiet = true;
    step.fireAndForget = true;
    step.logLine = MessageTexts::oneOffLogLine(prefix, text);
    // Asked for now, sent in its turn.
    const Exchange::Asked asked = m_link.exchange().request(
        u"one-off:"_s + step.command, u"Send Message"_s,
        [self = QPointer<MessageCycler>(this), link = &m_link, state = &m_state,
         outputs = &m_outputs, dialogs = &m_dialogs, step]() -> QCoro::Task<void> {
            CommandRunner steps(*link, *state, *outputs, *dialogs);
            const bool sent = co_await steps.run(step);
            if (self) {
                Q_EMIT self->messageEnded(sent);
            }
        });
    return asked != Exchange::Asked::AlreadyAsked;
}
