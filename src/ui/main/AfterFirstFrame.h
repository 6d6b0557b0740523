#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QWidget;

// Work that waits until a window has drawn its first frame, so that the window
// is up at once and the rest comes in front of the user: the pages not on show,
// the load of the settings file, whatever a feature needs only once the window
// is there. The pieces run one after another, each from the event loop, in the
// order they were added; one added after the first frame runs at the next turn
// of the event loop. Should no frame ever be drawn (a window started
// minimized), they run a second after the first was added.
class AfterFirstFrame : public QObject
{
public:
    explicit AfterFirstFrame(QWidget* window);

    void add(std::function<void()> work);
    bool passed() const { return m_passed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pass();

    QWidget* m_window;
    std::vector<std::function<void()>> m_waiting;
    bool m_passed = false;
    bool m_fallbackSet = false;
};
