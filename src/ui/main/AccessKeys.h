#pragma once

class MnemonicScopes;
class QWidget;

// The underlined letters of the main window's buttons, each page's and each
// frame's that has its own, in one table so that no two meet. The menus' and
// the tabs' letters are in their captions (the window's .ui file and its list
// of pages); a page's letters are never one of those.
namespace AccessKeys {

// Once the pages are built: the captions get their letters, and each page and
// frame becomes a scope of `scopes`.
void give(QWidget* window, MnemonicScopes& scopes);

} // namespace AccessKeys
