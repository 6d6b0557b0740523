#pragma once

#include <QProxyStyle>

// The program's style: the one Qt chose (or the one asked for with -style),
// except that the arrows of the menu bar's and tool bars' overflow buttons are
// read from their image files only once one is drawn. Qt's menu bar asks for
// its arrow as it is made, and reading the first image loads every image format
// plugin, before the window is up; the button only shows on a window too narrow
// for its menus.
class DeferredIconStyle final : public QProxyStyle
{
public:
    // Takes `base` over, as QProxyStyle does.
    explicit DeferredIconStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
