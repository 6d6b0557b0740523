#pragma once

#include <QLineEdit>

// A text box that stands for a setting: any change of its text, typed or set by
// code, raises DataChanged; only code lowers it.
class TaggedTextBox : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(bool DataChanged READ dataChanged WRITE setDataChanged)

public:
    explicit TaggedTextBox(QWidget* parent = nullptr);

    bool dataChanged() const { return m_dataChanged; }
    void setDataChanged(bool changed) { m_dataChanged = changed; }

private:
    bool m_dataChanged = false;
};
