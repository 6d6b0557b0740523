#pragma once

#include "gamelog/LogSource.h"

#include <QDialog>

#include <memory>

namespace Ui {
class LogSourceDialog;
}

class RconLink;
class SharedState;

// Where one server's game log is read from: the host's file service, its
// login and the file, with what is trusted of it. The check reads the
// server's log settings over rcon and proposes the file. Not modal: it stays
// up while the line works.
class LogSourceDialog : public QDialog
{
    Q_OBJECT

public:
    struct Services
    {
        RconLink& link;
        SharedState& state;
    };

    LogSourceDialog(const Services& services, QWidget* parent = nullptr);
    ~LogSourceDialog() override;

    // The source shown (the password as typed, never shown back but kept).
    void setSource(const LogSource& source);
    LogSource source() const;

    void cmdlogcheck_Click();
    void cmdlogsync_Click();
    void cmdlogforget_Click();

Q_SIGNALS:
    void saved(const LogSource& source);
    void discarded();

private:
    void showTrust();
    void showCheck(const QString& text, bool offerSync);

    std::unique_ptr<Ui::LogSourceDialog> m_ui;
    Services m_services;
    LogSource m_source;
};
