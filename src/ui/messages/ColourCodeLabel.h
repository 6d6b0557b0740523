#pragma once

#include <QLabel>

// A label drawn in one of the game's colours (code ^0 to ^9), meant for the dark
// ground of GameColours: the colours that would not read on it (black, blue)
// get a light outline, as the player names in the grid do.
class ColourCodeLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(int code READ code WRITE setCode)

public:
    explicit ColourCodeLabel(QWidget* parent = nullptr);

    // The colour code; out of 0..9 the game's default white.
    int code() const { return m_code; }
    void setCode(int code);
    QColor colour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_code = 7;
};
