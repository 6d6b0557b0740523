/*
 * Builds the main window and joins its parts: the link to the server, the session that shares the
 * link and the output panes, the console that handles commands, and the tabs and menus. Text from
 * the link goes by signal to the session, which shows it, while buttons, menu entries and Enter
 * call the console's handlers. The Connect button's tag holds the connection state that its click
 * handler switches on. The constructor's order matters, since each step uses objects made by the
 * ones before it.
 */
#include "MainWindow.h"

#include "ui_MainWindow.h"

#include "Console.h"
#include "MiscTab.h"
#include "ProgressWindow.h"
#include "RconLink.h"
#include "Session.h"
#include "Tag.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The page has no parent when returned; adding it to the tab widget gives it an owner. The stretch
// at the end keeps a label at the top of the page.
QWidget* placeholderPage(const QString& objectName, const QString& text = QString())
{
    auto* page = new QWidget;
    page->setObjectName(objectName);
    auto* layout = new QVBoxLayout(page);
    if (!text.isEmpty()) {
        auto* label = new QLabel(text, page);
        label->setObjectName(u"lblmods"_s);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    layout->addStretch();
    return page;
}

} // namespace

MainWindow::MainWindow(DialogService& dialogs, const Clock& clock, QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::MainWindow>()),
      m_link(std::make_unique<RconLink>(dialogs, clock)),
      m_session(std::make_unique<Session>(*m_link, dialogs, clock))
{
    m_ui->setupUi(this);
    m_ui->comserver->setEditText(u"127.0.0.1"_s);
    m_ui->comport->setEditText(u"28960"_s);
    m_ui->splitTop->setStretchFactor(0, 3);
    m_ui->splitTop->setStretchFactor(1, 1);
    m_ui->splitMain->setStretchFactor(0, 3);
    m_ui->splitMain->setStretchFactor(1, 2);

    QFont title = m_ui->lblmain->font();
    title.setPointSizeF(title.pointSizeF() * 1.6);
    title.setBold(true);
    m_ui->lblmain->setFont(title);

    m_progress = new ProgressWindow(this);
    // The session gets its widgets before the link's output is connected to it below, so the first
    // text has a pane to go to.
    m_session->attach(m_ui->txtoutput, m_ui->lstmessages, m_progress, m_ui->cmdconnect);

    // The password box is read at each call, so a password typed after start-up is used without
    // further wiring.
    m_link->setPasswordSource([this] { return m_ui->txtPWD->text(); });
    m_link->setMinimizedProbe([this] {
        // The active window may be a dialog or another window of the program; when none is active,
        // this window's own state decides.
        const QWidget* active = QApplication::activeWindow();
        return (active ? active : this)->isMinimized();
    });
    connect(m_link.get(), &RconLink::outputText, m_session.get(), &Session::AddOutputText);

    // Must exist before wireMenus and the button connections below, which use m_console as
    // receiver.
    m_console =
        new Console(*m_session, {m_ui->comdirect, m_ui->txtoutput, m_ui->lstmessages, this}, this);

    stylePanes();
    buildTabs();
    wireMenus();

    connect(m_ui->cmdsend, &QPushButton::clicked, m_console, &Console::cmdsend_Click);
    connect(m_ui->cmdstatus, &QPushButton::clicked, m_console, &Console::cmdstatus_Click);
    connect(m_ui->cmsserverinfo, &QPushButton::clicked, m_console, &Console::cmsserverinfo_Click);
    connect(m_ui->cmdconnect, &QPushButton::clicked, this, &MainWindow::cmdconnect_Click);
    connect(m_ui->cmdexit, &QPushButton::clicked, this, &QWidget::close);

    // cmdsend is the window's default button: Enter anywhere in the window presses it.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        enter->setContext(Qt::WindowShortcut);
        connect(enter, &QShortcut::activated, m_console, &Console::cmdsend_Click);
    }
}

MainWindow::~MainWindow()
{
    // Runs while the session, the link and the widgets still exist; the members are destroyed only
    // after this body.
    m_link->abandonWaits();
}

void MainWindow::stylePanes()
{
    // The server's text is light yellow; give it a dark ground in every theme.
    QPalette palette = m_ui->txtoutput->palette();
    palette.setColor(QPalette::Base, QColor(24, 28, 36));
    palette.setColor(QPalette::Text, QColor(255, 255, 0));
    m_ui->txtoutput->setPalette(palette);
    QFont font = m_ui->txtoutput->font();
    font.setPointSize(10);
    font.setBold(true);
    m_ui->txtoutput->setFont(font);
}

void MainWindow::buildTabs()
{
    // The order of the calls fixes the tab indexes: Server is 0 and Misc is 7. Inserting a page
    // shifts those after it.
    QTabWidget* tabs = m_ui->tabMain;
    tabs->addTab(placeholderPage(u"tabServer"_s), u"Server"_s);
    tabs->addTab(placeholderPage(u"tabModes"_s), u"COD2 Modes"_s);
    tabs->addTab(placeholderPage(u"tabMaps"_s), u"Maps"_s);
    tabs->addTab(placeholderPage(u"tabWeapons"_s), u"Weapons"_s);
    tabs->addTab(placeholderPage(u"tabPlayers"_s), u"Players"_s);
    tabs->addTab(placeholderPage(u"tabMods"_s, u"No MODS supported yet."_s), u"Mods"_s);
    tabs->addTab(placeholderPage(u"tabMessages"_s), u"Messages"_s);
    m_misc = new MiscTab(*m_session);
    tabs->addTab(m_misc, u"Misc"_s);
    tabs->addTab(placeholderPage(u"tabCod2Other"_s), u"COD2 other"_s);
}

void MainWindow::wireMenus()
{
    connect(m_ui->savercon, &QAction::triggered, m_console, &Console::savercon_Click);
    connect(m_ui->clearrcon, &QAction::triggered, m_console, &Console::clearrcon_Click);
    connect(m_ui->savemessages, &QAction::triggered, m_console, &Console::savemessages_Click);
    connect(m_ui->clearmessage, &QAction::triggered, m_console, &Console::clearmessage_Click);
    connect(m_ui->Exit, &QAction::triggered, this, &QWidget::close);

    // Entries whose features come later are present and disabled.
    for (QAction* pending :
         {m_ui->Saveserver, m_ui->removeserver, m_ui->mpref, m_ui->commmap_restart,
          m_ui->commmap_rotate, m_ui->COMMFFON, m_ui->commFFOFF, m_ui->commFFREFL,
          m_ui->commFFSHARE, m_ui->gmsd, m_ui->gmctf, m_ui->gmdm, m_ui->gmtdm, m_ui->gmhq,
          m_ui->mhelpsite, m_ui->mhelpforum, m_ui->helpabout}) {
        pending->setEnabled(false);
    }
}

void MainWindow::cmdconnect_Click()
{
    // Any tag other than "NO" takes the disconnect branch, so the tag must be "NO" before the
    // first click.
    if (tagOf(m_ui->cmdconnect) == u"NO"_s) {
        // toUShort gives 0 for text that is no number or is above 65535, so "70000" reaches open
        // as port 0.
        const QString error = m_link->open(m_ui->comserver->currentText().trimmed(),
                                           m_ui->comport->currentText().trimmed().toUShort());
        // After a failed open the caption and tag stay as they were, so the next click tries to
        // connect again.
        if (!error.isEmpty()) {
            return;
        }
        m_ui->cmdconnect->setText(u"Disconnect"_s);
        setTag(m_ui->cmdconnect, u"YES"_s);
    } else {
        m_link->close();
        m_ui->cmdconnect->setText(u"Connect"_s);
        setTag(m_ui->cmdconnect, u"NO"_s);
    }
}

void MainWindow::changeEvent(QEvent* event)
{
    // Qt sends this event on losing activation as well as on gaining it; the second test keeps
    // only the gain. The server box thus takes the focus each time the window becomes active
    // again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        m_ui->comserver->setFocus(Qt::ActiveWindowFocusReason);
    }
    QMainWindow::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Waits are given up before the link under them is closed. The destructor repeats the call for
    // a window destroyed without being closed.
    m_link->abandonWaits();
    m_link->close();
    m_progress->close();
    event->accept();
}
