#pragma once

#include <QCheckBox>

// A check box holding 0 (clear), 1 (ticked) or 2 (greyed). Greyed is set only by
// code; a click goes between clear and ticked. Every change of the value, by a
// click or by code, raises DataChanged and emits valueChanged, which is where the
// box's click behaviour is connected: setting the value by code behaves as a
// click does, and setting the value it already has is no change at all.
class TaggedCheckBox : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(int Value READ value WRITE setValue)
    Q_PROPERTY(bool DataChanged READ dataChanged WRITE setDataChanged)

public:
    explicit TaggedCheckBox(QWidget* parent = nullptr);

    int value() const;
    void setValue(int value);

    bool dataChanged() const { return m_dataChanged; }
    void setDataChanged(bool changed) { m_dataChanged = changed; }

Q_SIGNALS:
    void valueChanged(int value);

protected:
    void nextCheckState() override;

private:
    bool m_dataChanged = false;
};
