#include "ui/main/AfterFirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kFallbackMs = 1000;

} // namespace

AfterFirstFrame::AfterFirstFrame(QWidget* window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

void AfterFirstFrame::add(std::function<void()> work)
{
    if (m_passed) {
        QTimer::singleShot(0, this, std::move(work));
        return;
    }
    m_waiting.push_back(std::move(work));
    if (!m_fallbackSet) {
        m_fallbackSet = true;
        QTimer::singleShot(kFallbackMs, this, &AfterFirstFrame::pass);
    }
}

bool AfterFirstFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The window's own paint comes while its first frame is drawn; what waits is
    // posted, so it runs once that frame is out.
    if (!m_passed && watched == m_window && event->type() == QEvent::Paint) {
        m_window->removeEventFilter(this);
        pass();
    }
    return QObject::eventFilter(watched, event);
}

void AfterFirstFrame::pass()
{
    if (m_passed) {
        return;
    }
    m_passed = true;
    for (std::function<void()>& work : m_waiting) {
        QTimer::singleShot(0, this, std::move(work));
    }
    m_waiting.clear();
}
