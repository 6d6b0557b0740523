#include "ui/toolkit/Mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QTabBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Mnemonics {

QString marked(const QString& caption, QChar letter)
{
    if (!letterOf(caption).isNull()) {
        return caption;
    }
    const QChar lower = letter.toLower();
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&') {
            ++i; // "&&" shows one "&"
            continue;
        }
        if (caption.at(i).toLower() == lower) {
            return caption.first(i) + u'&' + caption.sliced(i);
        }
    }
    return caption;
}

QChar letterOf(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&') {
            continue;
        }
        if (caption.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return caption.at(i + 1).toLower();
    }
    return {};
}

QString remarked(const QString& caption, QChar letter)
{
    QString plain;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size()) {
            if (caption.at(i + 1) == u'&') {
                plain += u"&&"_s;
            }
            ++i;
            if (caption.at(i) == u'&') {
                continue;
            }
        }
        plain += caption.at(i);
    }
    return marked(plain, letter);
}

void give(QAbstractButton* button, QChar letter)
{
    button->setText(remarked(button->text(), letter));
}

} // namespace Mnemonics

namespace {

int depth(const QWidget* w)
{
    int d = 0;
    for (; w; w = w->parentWidget()) {
        ++d;
    }
    return d;
}

bool reachable(const QWidget* w)
{
    return w && w->isVisible() && w->isEnabled();
}

// The letter of Alt and a key, or null for any other key.
QChar altLetter(const QKeyEvent* key)
{
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) {
        return {};
    }
    const int k = key->key();
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) {
        return QChar(k).toLower();
    }
    return {};
}

} // namespace

MnemonicScopes::MnemonicScopes(QWidget* window) : QObject(window), m_window(window)
{
    qApp->installEventFilter(this);
}

void MnemonicScopes::add(QWidget* scope, const QList<QAbstractButton*>& buttons)
{
    Scope s{scope, {}};
    for (QAbstractButton* b : buttons) {
        // Pressed from here, not by the window's own shortcut map, where it
        // would meet the window's control of the same letter.
        b->setShortcut(QKeySequence());
        s.buttons.append(b);
    }
    m_scopes.append(s);
    std::stable_sort(m_scopes.begin(), m_scopes.end(), [](const Scope& a, const Scope& b) {
        return depth(a.widget) < depth(b.widget);
    });
}

QList<QWidget*> MnemonicScopes::scopes() const
{
    QList<QWidget*> out;
    for (const Scope& s : m_scopes) {
        if (s.widget) {
            out.append(s.widget);
        }
    }
    return out;
}

QList<QAbstractButton*> MnemonicScopes::buttonsOf(const QWidget* scope) const
{
    QList<QAbstractButton*> out;
    for (const Scope& s : m_scopes) {
        if (s.widget == scope) {
            for (const QPointer<QAbstractButton>& b : s.buttons) {
                if (b) {
                    out.append(b);
                }
            }
        }
    }
    return out;
}

QAbstractButton* MnemonicScopes::inScope(const Scope& scope, QChar letter) const
{
    if (!reachable(scope.widget)) {
        return nullptr;
    }
    for (const QPointer<QAbstractButton>& b : scope.buttons) {
        if (reachable(b) && Mnemonics::letterOf(b->text()) == letter) {
            return b;
        }
    }
    return nullptr;
}

bool MnemonicScopes::windowHas(QChar letter) const
{
    if (const auto* bar = m_window->findChild<QMenuBar*>()) {
        for (const QAction* a : bar->actions()) {
            if (a->isVisible() && Mnemonics::letterOf(a->text()) == letter) {
                return true;
            }
        }
    }
    for (const QTabBar* tabs : m_window->findChildren<QTabBar*>()) {
        if (!reachable(tabs)) {
            continue;
        }
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->isTabEnabled(i) && Mnemonics::letterOf(tabs->tabText(i)) == letter) {
                return true;
            }
        }
    }
    const auto scoped = [this](const QAbstractButton* b) {
        return std::any_of(m_scopes.cbegin(), m_scopes.cend(), [b](const Scope& s) {
            return std::any_of(s.buttons.cbegin(), s.buttons.cend(),
                               [b](const QPointer<QAbstractButton>& p) { return p == b; });
        });
    };
    for (const QAbstractButton* b : m_window->findChildren<QAbstractButton*>()) {
        if (reachable(b) && !scoped(b) && Mnemonics::letterOf(b->text()) == letter) {
            return true;
        }
    }
    for (const QLabel* l : m_window->findChildren<QLabel*>()) {
        if (reachable(l) && l->buddy() && Mnemonics::letterOf(l->text()) == letter) {
            return true;
        }
    }
    return false;
}

QAbstractButton* MnemonicScopes::target(QChar letter) const
{
    const QWidget* focus = QApplication::focusWidget();
    if (!m_window || !focus || focus->window() != m_window) {
        return nullptr;
    }
    // The scopes the focus is in, the innermost first.
    for (qsizetype i = m_scopes.size() - 1; i >= 0; --i) {
        const Scope& s = m_scopes.at(i);
        if (s.widget && s.widget->isAncestorOf(focus)) {
            if (QAbstractButton* b = inScope(s, letter)) {
                return b;
            }
        }
    }
    if (windowHas(letter)) {
        return nullptr;
    }
    // From outside: the page on show before its frames.
    for (const Scope& s : m_scopes) {
        if (QAbstractButton* b = inScope(s, letter)) {
            return b;
        }
    }
    return nullptr;
}

bool MnemonicScopes::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const QChar letter = altLetter(key);
    if (letter.isNull() || watched != QApplication::focusWidget()) {
        return QObject::eventFilter(watched, event);
    }
    if (type == QEvent::ShortcutOverride) {
        // Taken here, the key skips the window's shortcuts and comes as a key press.
        m_pressing = target(letter);
        if (m_pressing) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    QAbstractButton* button = m_pressing ? m_pressing.data() : target(letter);
    m_pressing = nullptr;
    if (!button) {
        return QObject::eventFilter(watched, event);
    }
    // As the toolkit presses a button by its letter.
    if (button->focusPolicy() != Qt::NoFocus) {
        button->setFocus(Qt::ShortcutFocusReason);
    }
    button->animateClick();
    return true;
}
