#pragma once

#include <QComboBox>

// An editable drop-down list that can be locked: its text can still be selected
// and copied, but not changed, by typing, by the drop-down list, the wheel or
// the arrow keys. The connection row locks its boxes while connected.
class LockableComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit LockableComboBox(QWidget* parent = nullptr);

    bool isLocked() const { return m_locked; }
    void setLocked(bool locked);

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool m_locked = false;
};
