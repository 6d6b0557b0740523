#pragma once

// What both start-up programs of bench_startup print: the peak memory once the
// window has drawn its first frame, then they quit.
#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <cstdio>
#include <sys/resource.h>

inline long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Prints the peak memory once the window has drawn its first frame, then quits.
// It watches from the application, installed after the window is built, so it
// comes before anything the window itself queues on its first paint (the
// program's load, which runs right after the first frame).
class FirstFrame : public QObject
{
public:
    explicit FirstFrame(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Posted, so it runs as soon as this paint is over and before
            // anything queued after it.
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    std::printf("shown %ld\n", peakRssKb());
                    std::fflush(stdout);
                    QApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    bool m_seen = false;
};
