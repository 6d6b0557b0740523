#include "link/ServerConnection.h"

#include "common/DialogService.h"
#include "common/PasswordRefusal.h"
#include "common/RaisedFlag.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "protocol/ReplyText.h"
#include "state/SharedState.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// How the servers say that the password will not do: the game and the older
// engine, for a wrong password and for a server without an rcon password.
// The status query at connect is asked again when its answer is lost.
constexpr int kStatusAttempts = 3;

} // namespace

ServerConnection::ServerConnection(RconLink& link, SharedState& state, Outputs& outputs,
                                   QObject* parent)
    : QObject(parent), m_link(link), m_state(state), m_outputs(outputs)
{}

std::optional<BoxText> ServerConnection::refusal(const QString& server, const QString& port,
                                                 const QString& password)
{
    if (server.isEmpty() || port.isEmpty() || password.isEmpty()) {
        return BoxText{u"Error..."_s, u"Please provide all fields, Server, Port and password"_s,
                       DialogService::Icon::Exclamation};
    }
    bool ok = false;
    const uint number = port.toUInt(&ok);
    if (!ok || number < 1 || number > 65535) {
        return BoxText{u"Error..."_s, u"The port must be a whole number from 1 to 65535"_s,
                       DialogService::Icon::Exclamation};
    }
    return std::nullopt;
}

bool ServerConnection::passwordRefused(const QString& reply)
{
    return PasswordRefusal::refused(reply);
}

void ServerConnection::abandon()
{
    m_link.close();
    m_outputs.ShowProgress(QString(), ProgressMode::Replace);
}

QCoro::Task<ServerConnection::Result> ServerConnection::connectTo(QString server, QString port,
                                                                  bool quiet)
{
    const QString openError = co_await m_link.open(server, static_cast<quint16>(port.toUInt()));
    if (!openError.isEmpty()) {
        m_link.exchange().showAfter(BoxText{u"No connection"_s,
                                            openError + u"\r\nNo connection established"_s,
                                            DialogService::Icon::Exclamation});
        m_outputs.ShowProgress(QString(), ProgressMode::Replace);
        co_return Result::NoSocket;
    }

    // Each answer is whole when sendinfo returns (it waits for the answer's end):
    // the next question goes as soon as the server's throttle lets it.
    const RconLink::Reply status = co_await m_link.sendinfo(u"status"_s, true);
    if (m_link.noRoute()) {
        abandon();
        co_return Result::NoRoute;
    }
    // Nothing answers on that address and port (sendinfo has said so): being
    // "connected" to it would only send every later command into the void.
    if (!status.answered()) {
        if (status.outcome == RconLink::Outcome::SendFailed) {
            // The one failure sendinfo does not show itself.
            m_link.exchange().showAfter(
                BoxText{u"No connection"_s,
                        m_link.lastSendError().text + u"\r\nNo connection established"_s,
                        DialogService::Icon::Exclamation});
        }
        abandon();
        co_return Result::NoAnswer;
    }
    if (passwordRefused(status.text)) {
        m_link.exchange().showAfter(BoxText{u"No connection"_s,
                                            u"Invalid Rcon password, no connection established"_s,
                                            DialogService::Icon::Exclamation});
        abandon();
        co_return Result::PasswordRefused;
    }

    // The map comes from the "map:" line of this answer, not from the info
    // string of the status query below.
    const QString map = ReplyText::statusMap(status.text);
    m_state.setConnected(server, port);
    m_outputs.AddMessageLog(u"Connected to server "_s + server + u':' + port);
    Q_EMIT statusRead(status.text);
    if (!quiet) {
        m_outputs.ShowProgress(u"Asking server for status"_s, ProgressMode::Replace);
    }

    const RaisedFlag capture = m_link.capturing();
    // A question: one lost answer is asked again rather than ending the sequence.
    const RconLink::Reply info = co_await m_link.askStatus(kStatusAttempts);
    if (!info.answered()) {
        if (!quiet) {
            m_outputs.ShowProgress(QString(), ProgressMode::Replace);
        }
        co_return Result::Connected;
    }
    m_outputs.AddOutputText(u"Server running game mode ["_s +
                            ReplyText::infoValue(info.text, u"g_gametype") + u"] on map ["_s + map +
                            u"]\r\n"_s);

    if (!quiet) {
        m_outputs.ShowProgress(u"Asking server for Map rotation"_s, ProgressMode::Add);
    }
    const RconLink::Reply rotation = co_await m_link.sendinfo(u"dvarlist sv_maprotation"_s, true);
    if (rotation.answered()) {
        // The pattern also lists sv_maprotationcurrent, the rest of the running
        // rotation, and the game lists it first: the value read is the one on
        // sv_maprotation's own line.
        Q_EMIT rotationRead(
            ReplyText::listedValue(rotation.text, u"sv_maprotation").value_or(QString()));
    }

    if (!quiet) {
        m_outputs.ShowProgress(u"Asking server for cfg files"_s, ProgressMode::Add);
    }
    const RconLink::Reply files = co_await m_link.sendinfo(u"fdir *.cfg"_s, true);
    if (files.answered()) {
        const ReplyText::CfgListing listing = ReplyText::cfgFileNames(files.text);
        if (!listing.hasLineFeed) {
            m_outputs.AddMessageLog(u"Server has no CFG files - Disabling fields..."_s);
        }
        Q_EMIT cfgFilesRead(listing.names);
    }

    Q_EMIT startupQueriesDone();
    if (!quiet) {
        m_outputs.ShowProgress(QString(), ProgressMode::Replace);
    }
    co_return Result::Connected;
}

void ServerConnection::disconnect()
{
    // The running operation stops at its wait and unwinds before this goes
    // on; the next Connect then goes out as soon as the send spacing allows.
    m_link.exchange().cancelRunning();
    m_link.close();
    // What waited its turn will not run now: each is told.
    for (const QString& label : m_link.exchange().dropWaiting()) {
        m_outputs.AddMessageLog(u"Not run, the connection ended: "_s + label);
    }
    m_state.setDisconnected();
}
