/*
 * Masks typed text with at signs by giving the line edit a proxy style that answers one style hint
 * itself and passes the others on.
 */
#include "ui/toolkit/PasswordBox.h"

#include <QProxyStyle>

namespace {

class AtSignStyle final : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter) {
            return u'@';
        }
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace

PasswordBox::PasswordBox(QWidget* parent) : QLineEdit(parent)
{
    auto* style = new AtSignStyle;
    // setStyle takes no ownership, so the box is made the parent that deletes the style.
    style->setParent(this);
    setStyle(style);
    setEchoMode(QLineEdit::Password);
}
