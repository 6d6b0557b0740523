#pragma once

#include <QLineEdit>

// A text box that shows an at sign for each typed character.
class PasswordBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit PasswordBox(QWidget* parent = nullptr);
};
