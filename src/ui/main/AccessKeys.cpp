/*
 * Hands out keyboard letters from three fixed tables: menu entries, buttons of the window as a
 * whole, and buttons of single pages or frames. give() looks each entry up by object name, marks
 * its letter in the caption, and registers each page or frame it finds, with its buttons, in the
 * MnemonicScopes. An entry whose object isn't found is passed over silently, so a renamed widget
 * just loses its letter.
 */
#include "ui/main/AccessKeys.h"

#include "ui/toolkit/Mnemonics.h"

#include <QAbstractButton>
#include <QAction>

using namespace Qt::StringLiterals;

namespace {

// `button` is an object name, of a QAction in the menu table and of a button in the others; it has
// to match the widget's name exactly.
struct Key
{
    const char16_t* button;
    char16_t letter;
};

struct ScopeKeys
{
    // The page or frame the buttons are in.
    const char16_t* scope;
    // Looked up inside the scope only, so a button listed here must be a descendant of that page
    // or frame.
    QList<Key> keys;
};

// Beside the tabs, the window's own: never a letter of a menu (f c g r h) or of
// a tab (s m p w y d a i 2 v j). The Connect button's captions are its row's.
const QList<Key>& windowKeys()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<Key> keys = {
        {u"cmdsend", u'e'},    {u"cmsserverinfo", u't'}, {u"cmdstatus", u'u'},
        {u"cmdmessage", u'n'}, {u"cmdexit", u'x'},
    };
    return keys;
}

// The menus' entries: each letter once in its menu, where it is all that the
// letters reach while the menu is open.
const QList<Key>& menuKeys()
{
    // A letter may come back in another menu: r is removeserver under File, commmap_restart under
    // Common Tasks and mrefreshplayers under Server. A new entry only has to differ from those of
    // its own group.
    static const QList<Key> keys = {
        // File
        {u"Saveserver", u's'},
        {u"removeserver", u'r'},
        {u"savemessages", u'm'},
        {u"clearmessage", u'c'},
        {u"savercon", u'l'},
        {u"clearrcon", u'e'},
        {u"mpref", u'p'},
        {u"Exit", u'x'},
        // Common Tasks
        {u"commmap_restart", u'r'},
        {u"commmap_rotate", u'n'},
        {u"COMMFFON", u'o'},
        {u"commFFOFF", u'f'},
        {u"commFFREFL", u'v'},
        {u"commFFSHARE", u's'},
        // Game mode switch
        {u"gmsd", u's'},
        {u"gmctf", u'c'},
        {u"gmdm", u'd'},
        {u"gmtdm", u't'},
        {u"gmhq", u'h'},
        // Server
        {u"mconnect", u'c'},
        {u"mstatus", u'g'},
        {u"mpopulate", u'p'},
        {u"mrefreshplayers", u'r'},
        // Help
        {u"mhelpsite", u'w'},
        {u"mhelpforum", u'f'},
        {u"helpabout", u'a'},
        {u"helpinfo", u'v'},
    };
    return keys;
}

// Each page's, and the frames' within a page; a frame's letters win over its
// page's while the focus is in the frame.
const QList<ScopeKeys>& scopeKeys()
{
    // Within one scope no letter may appear twice, and the letters of the menus and tabs stay out.
    // That leaves b e k l n o q t u x z, eleven in all. The window's own buttons use five of
    // these, and tabPlayers alone needs nine, so pages have to reuse window letters: e is cmdsend
    // in the window, cmdff on tabServer and cmdplymessage on tabPlayers. Scopes repeat each
    // other's letters in the same way, as t does for cmdcod_2 in tabModes and cmdsetsd in frmsd.
    static const QList<ScopeKeys> scopes = {
        {u"tabServer",
         {{u"cmdservpop", u'u'},
          {u"cmdservsetbasics", u'n'},
          {u"cmdff", u'e'},
          {u"cmdservsetpass", u't'},
          {u"cmdservrempass", u'o'}}},
        {u"tabModes",
         {{u"cmdmodespop", u'l'},
          {u"cmdcod_0", u'o'},
          {u"cmdcod_1", u'u'},
          {u"cmdcod_2", u't'},
          {u"cmdcod_3", u'e'},
          {u"cmdcod_4", u'q'}}},
        {u"frmsd", {{u"cmdsetsd", u't'}, {u"cmdsddefaults", u'e'}}},
        {u"frmctf", {{u"cmdsetctf", u't'}, {u"cmdctfdefault", u'e'}}},
        {u"frmdm", {{u"cmdsetdm", u't'}, {u"cmddmdefault", u'e'}}},
        {u"frmtdm", {{u"cmdsettdm", u't'}, {u"cmdtdmdefault", u'e'}}},
        {u"frmhq", {{u"cmdsethq", u't'}, {u"cmdhqdefault", u'e'}}},
        {u"tabMaps",
         {{u"cmdmapload", u'l'},
          {u"cmddefmaps", u'o'},
          {u"cmdpopmaps", u'u'},
          {u"cmdrestartmap", u'e'},
          {u"cmdrotatemap", u'n'}}},
        {u"tabWeapons",
         {{u"cmdpopwep", u'u'},
          {u"cmdwepsetserv", u't'},
          {u"cmdnosnipers", u'n'},
          {u"cmdriflesonly", u'o'},
          {u"cmdwepselall", u'l'},
          {u"cmdwepunselall", u'e'}}},
        {u"tabPlayers",
         {{u"cmdplypop", u'o'},
          {u"cmdplykick", u'k'},
          {u"cmdplyban", u'b'},
          {u"cmdtempban", u't'},
          {u"cmdplymessage", u'e'},
          {u"cmdplywarn", u'q'},
          {u"cmdbans", u'u'},
          {u"cmdsavenames", u'n'},
          {u"cmdhistfold", u'l'}}},
        {u"frmhistory",
         {{u"cmdhistsearch", u'e'},
          {u"cmdhistnote", u't'},
          {u"cmdhistcopyname", u'n'},
          {u"cmdhistcopyguid", u'u'},
          {u"cmdhistcopyip", u'o'},
          {u"cmdhistforget", u'l'}}},
        {u"tabMessages",
         {{u"cmdsetsave", u'e'},
          {u"cmdsetdel", u'l'},
          {u"cmdsetdis", u'n'},
          {u"cmdmessstart", u't'},
          {u"cmdmessstop", u'o'}}},
        {u"tabMisc",
         {{u"cmdsmrpaste_0", u'e'},
          {u"cmdsmrpaste_1", u'l'},
          {u"cmdsetservedit", u't'},
          {u"cmdcfgexec", u'x'}}},
        {u"tabCod2Other", {{u"cmdCodOther_0", u't'}, {u"cmdCodOther_1", u'o'}}},
        {u"tabServers",
         {{u"cmdrefreshservers", u'e'},
          {u"cmdfleetsay", u'x'},
          {u"cmdfleetrcon", u'n'},
          {u"cmdfleetexec", u'o'},
          {u"cmdfleetrestart", u't'},
          {u"cmdfleetmap", u'l'},
          {u"cmdfleetall", u'k'},
          {u"cmdtasks", u'u'}}},
        {u"tabEvents",
         {{u"cmdlogsource", u'u'},
          {u"chkchatonly", u'o'},
          {u"cmdchatsearch", u'e'},
          {u"cmdreplysay", u'l'},
          {u"cmdreplytell", u't'}}},
    };
    return scopes;
}

} // namespace

namespace AccessKeys {

// Works on widgets that exist at the time of the call; a page built later gets neither letters nor
// a scope from it.
void give(QWidget* window, MnemonicScopes& scopes)
{
    for (const Key& k : menuKeys()) {
        if (auto* a = window->findChild<QAction*>(QString::fromUtf16(k.button))) {
            // The new caption is made from the current one, so the menu texts must be set before
            // this runs.
            a->setText(Mnemonics::remarked(a->text(), QChar(k.letter)));
        }
    }
    for (const Key& k : windowKeys()) {
        // QAbstractButton rather than QPushButton, so that other kinds of button, such as check
        // boxes, can have a letter too.
        if (auto* b = window->findChild<QAbstractButton*>(QString::fromUtf16(k.button))) {
            Mnemonics::give(b, QChar(k.letter));
        }
    }
    for (const ScopeKeys& s : scopeKeys()) {
        auto* scope = window->findChild<QWidget*>(QString::fromUtf16(s.scope));
        if (!scope) {
            continue;
        }
        QList<QAbstractButton*> buttons;
        for (const Key& k : s.keys) {
            // The search starts at the scope and goes down through nested widgets, so a page's
            // entry can also name a button inside one of its frames.
            if (auto* b = scope->findChild<QAbstractButton*>(QString::fromUtf16(k.button))) {
                Mnemonics::give(b, QChar(k.letter));
                buttons.append(b);
            }
        }
        // Only the buttons found are passed on; a scope that exists is added even if none of its
        // buttons were.
        scopes.add(scope, buttons);
    }
}

} // namespace AccessKeys
