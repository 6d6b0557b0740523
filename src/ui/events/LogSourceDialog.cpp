/*
 * Edits one LogSource, the place a server's game log is read from. setSource keeps the source in
 * m_source and fills the fields; source() lays the fields over that copy, so the pins, which have
 * no field, survive an edit. The dialog stores nothing itself: OK and Read No Log emit signals for
 * the owner to act on. The log check and the g_logsync change run through the link's exchange, and
 * since the window may be gone when their answer comes, they look at a QPointer before touching
 * it.
 */
#include "ui/events/LogSourceDialog.h"

#include "gamelog/LogSetupCheck.h"
#include "link/RconLink.h"
#include "state/SharedState.h"

#include "ui_LogSourceDialog.h"

#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

LogSourceDialog::LogSourceDialog(const Services& services, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::LogSourceDialog>()), m_services(services)
{
    m_ui->setupUi(this);
    connect(m_ui->cmdlogcheck, &QPushButton::clicked, this, &LogSourceDialog::cmdlogcheck_Click);
    connect(m_ui->cmdlogsync, &QPushButton::clicked, this, &LogSourceDialog::cmdlogsync_Click);
    connect(m_ui->cmdlogforget, &QPushButton::clicked, this, &LogSourceDialog::cmdlogforget_Click);
    // The signal goes out before the dialog closes and carries the fields as they stand.
    connect(m_ui->btnlogsource, &QDialogButtonBox::accepted, this, [this] {
        Q_EMIT saved(source());
        accept();
    });
    connect(m_ui->btnlogsource, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Discard has the destructive role, for which QDialogButtonBox emits neither accepted nor
    // rejected, so the button needs its own connection. The form must contain both Discard and Ok,
    // as button() gives nullptr for one it lacks.
    connect(m_ui->btnlogsource->button(QDialogButtonBox::Discard), &QPushButton::clicked, this,
            [this] {
                Q_EMIT discarded();
                reject();
            });
    m_ui->btnlogsource->button(QDialogButtonBox::Discard)->setText(u"Read No Log"_s);
    m_ui->btnlogsource->button(QDialogButtonBox::Discard)->setObjectName(u"cmdlognone"_s);
    m_ui->btnlogsource->button(QDialogButtonBox::Ok)->setObjectName(u"cmdlogok"_s);
    connect(m_ui->comlogprotocol, &QComboBox::currentIndexChanged, this, [this] {
        // Index 2 is SFTP, the one protocol here that uses a key file. The entries must follow the
        // order of LogSource::Protocol, since the index is cast to it elsewhere.
        const bool sftp = m_ui->comlogprotocol->currentIndex() == 2;
        m_ui->txtlogkeyfile->setEnabled(sftp);
        showTrust();
    });
    // No index change has been signalled yet, so the starting state is set by hand.
    m_ui->txtlogkeyfile->setEnabled(false);
    showTrust();
}

LogSourceDialog::~LogSourceDialog() = default;

void LogSourceDialog::setSource(const LogSource& source)
{
    // Kept first, because changing the index below can call showTrust, which reads the pins from
    // m_source.
    m_source = source;
    m_ui->comlogprotocol->setCurrentIndex(static_cast<int>(source.protocol));
    m_ui->txtloghost->setText(source.host);
    // Port 0 is shown as an empty field, which source() reads back as 0; 2222 goes both ways
    // unchanged.
    m_ui->txtlogport->setText(source.port > 0 ? QString::number(source.port) : QString());
    m_ui->txtloguser->setText(source.user);
    m_ui->txtlogpassword->setText(source.password);
    m_ui->txtlogkeyfile->setText(source.keyFile);
    m_ui->txtlogpath->setText(source.path);
    // Called once more because an unchanged index emits no signal, though the pins may differ.
    showTrust();
}

// Builds the source from the fields. Text is trimmed except for the password, where a blank may
// belong to it, and a port that is no number becomes 0.
LogSource LogSourceDialog::source() const
{
    LogSource s = m_source;
    s.protocol = static_cast<LogSource::Protocol>(m_ui->comlogprotocol->currentIndex());
    const QString host = m_ui->txtloghost->text().trimmed();
    if (host != m_source.host || s.protocol != m_source.protocol) {
        // Another server: nothing trusted of the former one carries over.
        s.certificatePin.clear();
        s.hostKeyPin.clear();
    }
    s.host = host;
    s.port = m_ui->txtlogport->text().trimmed().toInt();
    s.user = m_ui->txtloguser->text().trimmed();
    s.password = m_ui->txtlogpassword->text();
    s.keyFile = m_ui->txtlogkeyfile->text().trimmed();
    s.path = m_ui->txtlogpath->text().trimmed();
    return s;
}

// Describes what the chosen protocol will trust: the protocol comes from the combo box, the pins
// from m_source.
void LogSourceDialog::showTrust()
{
    const auto protocol = static_cast<LogSource::Protocol>(m_ui->comlogprotocol->currentIndex());
    QString text;
    switch (protocol) {
    case LogSource::Protocol::Ftp:
        text =
            u"Plain FTP: nothing is checked, and the password crosses the network in the clear."_s;
        break;
    case LogSource::Protocol::Ftps:
        text = m_source.certificatePin.isEmpty()
                   ? u"The certificates the system trusts."_s
                   : u"The certificate whose key is "_s + m_source.certificatePin;
        break;
    case LogSource::Protocol::Sftp:
        text = m_source.hostKeyPin.isEmpty()
                   ? u"No host key yet: the first connection shows it and asks."_s
                   : u"The host key SHA256:"_s + m_source.hostKeyPin;
        break;
    }
    m_ui->lbllogtrust->setText(text);
    // Offered when either pin is kept, even one the chosen protocol does not use, since forgetting
    // clears both.
    m_ui->cmdlogforget->setEnabled(!m_source.certificatePin.isEmpty() ||
                                   !m_source.hostKeyPin.isEmpty());
}

// Clears the pins in the dialog's copy alone. The stored source changes when OK sends it; after a
// cancel the next setSource brings them back.
void LogSourceDialog::cmdlogforget_Click()
{
    m_source.certificatePin.clear();
    m_source.hostKeyPin.clear();
    showTrust();
}

void LogSourceDialog::showCheck(const QString& text, bool offerSync)
{
    m_ui->lbllogcheck->setText(text);
    m_ui->cmdlogsync->setEnabled(offerSync);
}

// Asks the server for its log settings and shows the findings. The g_logsync button is off while
// the answer is awaited.
void LogSourceDialog::cmdlogcheck_Click()
{
    if (!m_services.state.connected()) {
        showCheck(u"Connect to the server first: the check asks it over rcon."_s, false);
        return;
    }
    showCheck(u"Reading the server's log settings…"_s, false);
    QPointer<LogSourceDialog> self(this);
    m_services.link.exchange().request(
        u"log-setup-check"_s, u"Checking the log settings"_s, [this, self]() -> QCoro::Task<void> {
            const LogSetupCheck::Values values = co_await LogSetupCheck::read(m_services.link);
            // Nothing of the dialog may be used after the wait until this test has passed.
            if (!self) {
                co_return;
            }
            const LogSetupCheck::Advice advice = LogSetupCheck::advise(values);
            // The button is offered when the log is found to be buffered, the case g_logsync 1
            // changes.
            showCheck(advice.findings.join(u'\n'), advice.buffered);
            // The proposed path fills an empty field and does not replace one the admin has typed.
            if (!advice.proposedPath.isEmpty() && m_ui->txtlogpath->text().trimmed().isEmpty()) {
                m_ui->txtlogpath->setText(advice.proposedPath);
            }
        });
}

void LogSourceDialog::cmdlogsync_Click()
{
    QPointer<LogSourceDialog> self(this);
    m_services.link.exchange().request(
        u"log-sync-on"_s, u"Setting g_logsync 1"_s, [this, self]() -> QCoro::Task<void> {
            const bool done = co_await LogSetupCheck::setLogSync(m_services.link);
            if (!self) {
                co_return;
            }
            // After a success the button goes off; without an answer it stays on for another try.
            showCheck(done ? u"g_logsync is 1: the server writes each line as it happens."_s
                           : u"The server did not answer the change of g_logsync."_s,
                      !done);
        });
}
