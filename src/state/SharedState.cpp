/*
 * Changes the shared options and connection state, storing the new values before each signal so
 * that slots read the current state.
 */
#include "state/SharedState.h"

void SharedState::setOptions(const Options& options)
{
    if (options == m_options) {
        return;
    }
    m_options = options;
    Q_EMIT optionsChanged();
}

void SharedState::setConnected(const QString& server, const QString& port)
{
    m_server = server;
    m_port = port;
    m_connected = true;
    Q_EMIT connectionMade();
}

void SharedState::setDisconnected()
{
    // Remembered before the reset: a repeated call emits nothing.
    const bool was = m_connected;
    m_connected = false;
    m_server.clear();
    m_port.clear();
    if (was) {
        Q_EMIT connectionEnded();
    }
}
