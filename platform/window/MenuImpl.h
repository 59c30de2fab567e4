// Internal to the window layer: the items of a menu.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/window/Menu.h"

namespace mvwin {

// The key of a command in an accelerator table as a user reads it ("Ctrl+O", "F11"); empty when the
// table gives it none.
CString AcceleratorText(HACCEL table, UINT command);

struct MenuItem {
    UINT id = 0;
    UINT flags = 0; // MF_ state bits, MF_POPUP, MF_SEPARATOR
    std::string text;
    HMENU sub = nullptr;
};

struct MenuRec {
    bool popup = false;
    std::vector<MenuItem> items;
    unsigned version = 0; // changes whenever an item changes, so shown menus know to rebuild
};

// All menu records are guarded by this lock.
extern std::recursive_mutex g_menuMutex;
MenuRec* FindMenu(HMENU h);
void MenuChanged(HMENU h);
// Tells the owner that a popup menu opens (WM_INITMENUPOPUP, index its place in its parent), then
// each of its submenus, depth first, as a user opening them in turn would: every item shows its
// command's state even where no one opens a submenu (a hook answering instead of the user).
void InitPopupMenus(HWND owner, HMENU hMenu, int index);

} // namespace mvwin
