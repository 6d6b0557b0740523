// Appending to the response pane must cost no more at 100 000 lines than at 100
// (ratio at most 2 in one run).
#include "ui/main/MainOutputs.h"
#include "ui/windows/ProgressWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kLine = QStringLiteral(
    "  3    -2  112 123456 Joe^7                  50 10.0.0.7:28961         4321  5000\r\n");

// Median wall nanoseconds of one append, over `rounds` batches of `batch` appends.
double appendCost(MainOutputs& session, int rounds, int batch)
{
    std::vector<double> perAppend;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < batch; ++i) {
            session.AddOutputText(kLine);
        }
        QApplication::processEvents();
        perAppend.push_back(static_cast<double>(t.nsecsElapsed()) / batch);
    }
    std::sort(perAppend.begin(), perAppend.end());
    return perAppend[perAppend.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QPlainTextEdit pane;
    QListWidget log;
    ProgressWindow progress;
    pane.setReadOnly(true);
    pane.resize(900, 300);
    pane.show();
    MainOutputs session(&pane, &log, &progress);

    // Warm up, then measure near 100 lines.
    for (int i = 0; i < 100; ++i) {
        session.AddOutputText(kLine);
    }
    const double early = appendCost(session, 9, 20);
    while (pane.document()->blockCount() < 100'000) {
        session.AddOutputText(kLine);
    }
    QApplication::processEvents();
    const double late = appendCost(session, 9, 20);
    const double ratio = late / early;
    std::printf("pane append: %.1f us at ~100 lines, %.1f us at %d lines, ratio %.2f "
                "(target <= 2): %s\n",
                early / 1000.0, late / 1000.0, pane.document()->blockCount(), ratio,
                ratio <= 2.0 ? "met" : "NOT MET");
    return ratio <= 2.0 ? 0 : 1;
}
