// Loaded into a program by bench_startup (LD_PRELOAD), so that the program
// itself is started unchanged: once its main window has drawn its first frame,
// the probe writes "shown" and the peak memory so far (KiB) to standard output
// and ends the program. TM_PROBE_END=quit ends it the ordinary way (the event
// loop quits and everything is torn down); otherwise it ends at once (_exit).
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QObject>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace {

class FirstFrameProbe : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Paint reaches the window while its first frame is drawn; the report is
        // posted ahead of everything of normal priority (the program's own work
        // queued at its first paint), so it runs as soon as that frame is out.
        if (!m_seen && event->type() == QEvent::Paint && qobject_cast<QMainWindow*>(watched)) {
            m_seen = true;
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
        return false;
    }
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User) {
            return QObject::event(event);
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("shown %ld\n", usage.ru_maxrss);
        std::fflush(stdout);
        const char* end = std::getenv("TM_PROBE_END");
        if (end && std::strcmp(end, "quit") == 0) {
            QCoreApplication::quit();
        } else {
            _exit(0);
        }
        return true;
    }

private:
    bool m_seen = false;
};

void installProbe()
{
    QCoreApplication::instance()->installEventFilter(
        new FirstFrameProbe(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
