#pragma once

#include <QChar>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractButton;
class QWidget;

// Alt and a caption's underlined letter, as everywhere. The window's own
// captions (its menus, its tabs, the controls beside the tabs) are the
// toolkit's. The buttons of a page, and of a frame within it, are one scope's:
// their letters work while the focus is in the scope, before the window's
// (those beside the tabs: never a menu's or a tab's), and from outside it
// when no control of the window has the letter. So each page has the letters
// the window leaves it, and no letter reaches two controls at once.
namespace Mnemonics {

// `caption` with its letter underlined: a marker put before the first
// `letter` of it, either case. A caption that has one already, or lacks the
// letter, is returned as it is.
QString marked(const QString& caption, QChar letter);
// The underlined letter of a caption, lower case; null when it has none.
QChar letterOf(const QString& caption);

// `caption` with `letter` underlined instead of any letter it had.
QString remarked(const QString& caption, QChar letter);
// The button's caption with `letter` underlined instead of any it had.
void give(QAbstractButton* button, QChar letter);

} // namespace Mnemonics

// The scopes of one window and the key handling that follows them.
class MnemonicScopes final : public QObject
{
    Q_OBJECT

public:
    explicit MnemonicScopes(QWidget* window);

    // The buttons of `scope` (a page, a frame of a page) take their letters from
    // here on; their captions are set already.
    void add(QWidget* scope, const QList<QAbstractButton*>& buttons);
    // The scopes, the outermost first.
    QList<QWidget*> scopes() const;
    QList<QAbstractButton*> buttonsOf(const QWidget* scope) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Scope
    {
        QPointer<QWidget> widget;
        QList<QPointer<QAbstractButton>> buttons;
    };
    // The button Alt and `letter` presses in a scope now, or nullptr when the
    // letter is the window's own or nobody's.
    QAbstractButton* target(QChar letter) const;
    QAbstractButton* inScope(const Scope& scope, QChar letter) const;
    bool windowHas(QChar letter) const;

    QPointer<QWidget> m_window;
    QList<Scope> m_scopes;
    QPointer<QAbstractButton> m_pressing;
};
