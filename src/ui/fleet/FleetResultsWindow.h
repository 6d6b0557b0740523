#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class FleetResults;
}

class FleetRun;
struct FleetTarget;

// What each server of a run on several answered, row by row as the answers
// come: the answer's text, or why there is none (no answer, the password
// refused, not saved with a password). Stop ends the servers still running.
class FleetResultsWindow : public QDialog
{
    Q_OBJECT

public:
    // Takes the run (not started yet) as its child.
    FleetResultsWindow(FleetRun* run, const QString& action, const QList<FleetTarget>& targets,
                       QWidget* parent = nullptr);
    ~FleetResultsWindow() override;

    FleetRun& run() const { return *m_run; }
    // "3 of 4 answered; 1 no answer".
    QString summary() const;

private:
    void showResult(int index);
    void showSummary();

    std::unique_ptr<Ui::FleetResults> m_ui;
    FleetRun* m_run;
};
