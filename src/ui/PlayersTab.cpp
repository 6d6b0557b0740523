/*
 * Builds the page widget named tabPlayers and keeps a reference to the session it is given, which
 * stays owned elsewhere.
 */
#include "PlayersTab.h"

#include "Session.h"

PlayersTab::PlayersTab(Session& session, QWidget* parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("tabPlayers"));
}

PlayersTab::~PlayersTab() = default;

void PlayersTab::applyStartPreferences(const Options& options)
{
    Q_UNUSED(options);
}

void PlayersTab::resetPlayer999() {}

void PlayersTab::startAutoRefresh() {}

bool PlayersTab::stopAutoRefresh()
{
    return false;
}
