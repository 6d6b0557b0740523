#pragma once

#include <QLabel>

// A label that acts on a click and never takes the keyboard focus.
class ClickLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ClickLabel(QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The theme's link colour, made readable on the ground where a theme's own
    // does not read (a dark theme that keeps the light theme's blue).
    void followTheme();

    bool m_following = false;
};
