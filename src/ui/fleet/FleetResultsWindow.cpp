/*
 * Fills a table with one row per target before the run begins, then rewrites single rows as the
 * run reports each server's end by its index. Row number, target index and result index are the
 * same number throughout, which is what links the run's signals to the cells. The summary is
 * worked out afresh from the run's results after each change.
 */
#include "ui/fleet/FleetResultsWindow.h"

#include "ui_FleetResults.h"

#include "fleet/FleetRun.h"

#include <QHeaderView>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Used as column numbers, 0 for Server to 3 for Answer, so the order here has to match the form's
// columns.
enum Column
{
    Server,
    Label,
    Outcome,
    Answer
};

} // namespace

FleetResultsWindow::FleetResultsWindow(FleetRun* run, const QString& action,
                                       const QList<FleetTarget>& targets, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::FleetResults>()), m_run(run)
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // As a child, the run is deleted with the window, which closing deletes.
    m_run->setParent(this);
    m_ui->lblfleetaction->setText(action);
    QTableWidget* table = m_ui->msffleet;
    table->setRowCount(static_cast<int>(targets.size()));
    // Each cell gets its item now, because showResult() uses item() without a null check.
    for (int r = 0; r < targets.size(); ++r) {
        table->setItem(r, Server, new QTableWidgetItem(targets.at(r).address()));
        table->setItem(r, Label, new QTableWidgetItem(targets.at(r).label));
        table->setItem(r, Outcome, new QTableWidgetItem(outcomeWord(FleetOutcome::Pending)));
        table->setItem(r, Answer, new QTableWidgetItem());
    }
    table->horizontalHeader()->resizeSection(Server, 150);
    table->horizontalHeader()->resizeSection(Label, 110);
    table->horizontalHeader()->resizeSection(Outcome, 120);
    connect(m_run, &FleetRun::serverEnded, this, &FleetResultsWindow::showResult);
    connect(m_run, &FleetRun::finished, this, [this] {
        m_ui->cmdfleetstop->setEnabled(false);
        showSummary();
    });
    connect(m_ui->cmdfleetstop, &QPushButton::clicked, m_run, &FleetRun::cancel);
    connect(m_ui->cmdfleetclose, &QPushButton::clicked, this, &QDialog::close);
    showSummary();
}

FleetResultsWindow::~FleetResultsWindow() = default;

// `index` serves as result position and table row alike, so the rows must stay in the targets'
// order.
void FleetResultsWindow::showResult(int index)
{
    const FleetResult& result = m_run->results().at(index);
    QTableWidget* table = m_ui->msffleet;
    table->item(index, Outcome)->setText(outcomeWord(result.outcome));
    // One line of the answer in the cell; the whole of it in the tool-tip.
    QString text = result.text.trimmed();
    QTableWidgetItem* answer = table->item(index, Answer);
    answer->setToolTip(text);
    // Done after the tool-tip is set, which keeps its line breaks: "a\nb" shows as "a | b" in the
    // cell.
    text.replace(u'\n', u" | "_s);
    answer->setText(text);
    if (result.outcome != FleetOutcome::Answered) {
        table->item(index, Outcome)->setForeground(palette().color(QPalette::LinkVisited));
    }
    showSummary();
}

QString FleetResultsWindow::summary() const
{
    return fleetSummary(m_run->results());
}

void FleetResultsWindow::showSummary()
{
    m_ui->lblfleetsummary->setText(summary());
}
