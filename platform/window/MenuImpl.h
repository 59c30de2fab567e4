// Internal to the window layer: the items of a menu.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/window/Menu.h"

namespace mvwin {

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

} // namespace mvwin
