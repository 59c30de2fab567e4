// Menus kept by the layer; windows show them through the toolkit (Widgets.cpp).
#include "platform/window/Menu.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/base/Resource.h"
#include "platform/window/MenuImpl.h"
#include "platform/window/Wnd.h"
#include "platform/window/WndImpl.h"

namespace mvwin {

// Keeps menus as records in a table under generated handles and carries out the system-style menu
// calls, the CMenu wrapper and the accelerator tables on them. Most calls lock g_menuMutex, find
// the item by position or command, change it and raise the version of the menu that holds it,
// which tells a shown menu to rebuild. The mutex is recursive because destroying a menu can run a
// CMenu destructor, which locks it again. Messages to windows go out with no lock of this code
// held, and resource menus are built through the same public calls.
std::recursive_mutex g_menuMutex;

namespace {

std::map<HMENU, std::unique_ptr<MenuRec>>& MenuTable()
{
    static auto* table = new std::map<HMENU, std::unique_ptr<MenuRec>>;
    return *table;
}

// The CMenu objects handed out by FromHandle, at most one for each menu. They belong to this table
// and go when their menu is destroyed.
std::map<HMENU, std::unique_ptr<CMenu>>& MenuObjects()
{
    static auto* objects = new std::map<HMENU, std::unique_ptr<CMenu>>;
    return *objects;
}

// Handles count upward in steps of 4, the first being 0x20004, so a stale handle is not soon given
// to another menu and simply fails the lookup.
ULONG_PTR g_nextMenu = 0x20000;

HMENU NewMenu(bool popup)
{
    std::lock_guard<std::recursive_mutex> g(g_menuMutex);
    g_nextMenu += 4;
    auto h = reinterpret_cast<HMENU>(g_nextMenu);
    auto rec = std::make_unique<MenuRec>();
    rec->popup = popup;
    MenuTable()[h] = std::move(rec);
    return h;
}

// The item addressed by position or by command ID (searching submenus too); the menu that holds
// it and its index there.
bool FindItem(HMENU h, UINT pos, UINT flags, MenuRec** owner, size_t* index)
{
    // Callers hold g_menuMutex, since the result points into the table. The outputs are written
    // only on success.
    MenuRec* m = FindMenu(h);
    if (!m)
        return false;
    if (flags & MF_BYPOSITION) {
        if (pos >= m->items.size())
            return false;
        *owner = m;
        *index = pos;
        return true;
    }
    // Command lookup tries this menu's own items before any submenu, so an item here wins over one
    // with the same ID deeper down. Separators and submenu entries do not match by ID.
    for (size_t i = 0; i < m->items.size(); ++i) {
        auto& it = m->items[i];
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == pos) {
            *owner = m;
            *index = i;
            return true;
        }
    }
    for (auto& it : m->items)
        if ((it.flags & MF_POPUP) && FindItem(it.sub, pos, flags, owner, index))
            return true;
    return false;
}

MenuItem MakeItem(UINT flags, UINT_PTR idNew, LPCTSTR text)
{
    MenuItem item;
    // MF_BYPOSITION only says how the caller addressed the item; it is no part of the item's
    // state.
    item.flags = flags & ~MF_BYPOSITION;
    if (flags & MF_POPUP) {
        // For a submenu entry the ID argument is really the submenu's handle, so the item gets -1
        // as its ID.
        item.sub = reinterpret_cast<HMENU>(idNew);
        item.id = static_cast<UINT>(-1);
    } else {
        item.id = static_cast<UINT>(idNew);
    }
    if (text && !(flags & MF_SEPARATOR))
        item.text = text;
    return item;
}

} // namespace

// Takes no lock itself: the caller must hold g_menuMutex for as long as it uses the pointer, which
// dies with the menu.
MenuRec* FindMenu(HMENU h)
{
    auto& t = MenuTable();
    auto it = t.find(h);
    return it == t.end() ? nullptr : it->second.get();
}

// Raises the version without changing an item; an unknown handle is ignored.
void MenuChanged(HMENU h)
{
    std::lock_guard<std::recursive_mutex> g(g_menuMutex);
    if (MenuRec* m = FindMenu(h))
        ++m->version;
}

// Lets the owner update a menu and all its submenus before they show, parents before children. The
// message is sent without the lock, as its handlers may call menu functions, and the submenus are
// listed only afterwards. If a handler destroys a listed submenu, its message still goes out but
// nothing below it is visited.
void InitPopupMenus(HWND owner, HMENU hMenu, int index)
{
    if (!owner)
        return;
    ::SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), MAKELPARAM(static_cast<WORD>(index), 0));
    // The submenus as the owner left them: its handlers may add or take items.
    std::vector<std::pair<HMENU, int>> subs;
    {
        std::lock_guard<std::recursive_mutex> g(g_menuMutex);
        if (MenuRec* m = FindMenu(hMenu))
            for (size_t i = 0; i < m->items.size(); ++i)
                if (m->items[i].flags & MF_POPUP)
                    subs.emplace_back(m->items[i].sub, static_cast<int>(i));
    }
    for (const auto& [sub, place] : subs)
        InitPopupMenus(owner, sub, place);
}

} // namespace mvwin

using mvwin::g_menuMutex;

HMENU CreateMenu()
{
    return mvwin::NewMenu(false);
}
HMENU CreatePopupMenu()
{
    return mvwin::NewMenu(true);
}

BOOL IsMenu(HMENU hMenu)
{
    std::lock_guard<std::recursive_mutex> g(g_menuMutex);
    return mvwin::FindMenu(hMenu) != nullptr;
}

// Destroys a menu with all its submenus. Its record goes first, so a submenu reached a second time
// is no longer found and just returns FALSE. An item in another menu that refers to this one keeps
// the dead handle.
BOOL DestroyMenu(HMENU hMenu)
{
    std::vector<HMENU> subs;
    {
        std::lock_guard<std::recursive_mutex> g(g_menuMutex);
        auto* m = mvwin::FindMenu(hMenu);
        if (!m)
            return FALSE;
        for (auto& it : m->items)
            if (it.flags & MF_POPUP)
                subs.push_back(it.sub);
        mvwin::MenuTable().erase(hMenu);
        auto obj = mvwin::MenuObjects().find(hMenu);
        if (obj != mvwin::MenuObjects().end()) {
            // Cleared before the object is erased, so that its destructor has no menu left to
            // destroy. Pointers obtained from FromHandle for this menu are invalid from here on.
            obj->second->m_hMenu = nullptr;
            mvwin::MenuObjects().erase(obj);
        }
    }
    for (HMENU s : subs)
        DestroyMenu(s);
    return TRUE;
}

// Inserts before the addressed item. By command, the new item goes into whichever submenu holds
// that command, and an unknown command fails. By position, a place past the end appends: position
// 7 in a menu of 3 items gives index 3.
BOOL InsertMenu(HMENU hMenu, UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    std::lock_guard<std::recursive_mutex> g(g_menuMutex);
    mvwin::MenuRec* owner = mvwin::FindMenu(hMenu);
    if (!owner)
        return FALSE;
    size_t index = owner->items.size();
    // A position of -1 means the end of this menu, whatever the flags say, and needs no lookup.
    if (nPosition != static_cast<UINT>(-1)) {
        mvwin::MenuRec* found = nullptr;
        size_t at = 0;
        if (mvwin::FindItem(hMenu, nPosition, nFlags, &found, &at)) {
            owner = found;
            index = at;
        } else if (nFlags & MF_BYPOSITION) {
            index = owner->items.size();
        } else {
            return FALSE;
        }
    }
    owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index),
                        mvwin::MakeItem(nFlags, nIDNewItem, lpszNewItem));
    // After the lookup owner may be a submenu; it is that menu's version which must rise.
    ++owner->version;
    return TRUE;
}

BOOL AppendMenu(HMENU hMenu, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    return InsertMenu(hMenu, static_cast<UINT>(-1), nFlags | MF_BYPOSITION, nIDNewItem, lpszNewItem);
}

BOOL ModifyMenu(HMENU hMenu, UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    std::lock_guard<std::recursive_mutex> g(g_menuMutex);
    mvwin::MenuRec* owner = nullptr;
    size_t index = 0;
    if (!mvwin::FindItem(hMenu, nPosition, nFlags, &owner, &index))
        return FALSE;
    // The item is replaced whole, so check marks and graying are lost unless nFlags repeats them.
    owner->items[index] = mvwin::MakeItem(nFlags, nIDNewItem, lpszNewItem);
    ++owner->version;
    return TRUE;
}

// Takes the item out but leaves its submenu alive, so a caller holding that handle can still use
// it and has to destroy it. DeleteMenu destroys it as well.
BOOL RemoveMenu(HMENU hMenu, UINT nPosition, UINT nFlags)
{
    std::lock_guard<std::recursive_mutex> g(g_menuMutex);
    mvwin::MenuRec* owner = nullptr;
    size_t index = 0;
    if (!mvwin::FindItem(hMenu, nPosition, nFlags, &owner, &index))
        return FALSE;
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    ++owner->version;
    return TRUE;
}

BOOL DeleteMenu(HMENU hMenu, UINT nPosition, UINT nFlags)
{
    HMENU sub = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(g_menuMutex);
        mvwin::MenuRec* owner = nullptr;
        size_t index = 0;
        if (!mvwin::FindItem(hMenu, nPosition, nFlags, &owner, &index))
            return FALSE;
        // The submenu handle must be read before the item is erased.
        if (owner->items[index].flags & MF_POPUP)
            sub = owner->items[index].sub;
        owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
        ++owner->version;
    }
    if (sub)
        DestroyMenu(sub);
    return TRUE;
}

// Returns the previous gray and disabled bits, or -1 when there is no such item. nEnable carries
// both the new state and the way of addressing; with neither state bit set the item becomes
// enabled.
UINT EnableMenuItem(HMENU hMenu, UINT nIDEnableItem, UINT nEnable)
{
    std::lock_guard<std::recursive_mutex> g(g_menuMutex);
    mvwin::MenuRec* owner = nullptr;
    size_t index = 0;
    if (!mvwin::FindItem(hMenu, nIDEnableItem, nEnable, &owner, &index))
        return static_cast<UINT>(-1);
    auto& it = owner->items[index];
    UINT old = it.flags & (MF_GRAYED | MF_DISABLED);
    it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (nEnable & (MF_GRAYED | MF_DISABLED));
    // Handlers often set the same state again; the version rises only on a real change, which
    // spares a rebuild.
    if (old != (it.flags & (MF_GRAYED | MF_DISABLED)))
        ++owner->version;
    return old;
}

DWORD CheckMenuItem(HMENU hMenu, UINT nIDCheckItem, UINT nCheck)
{
    std::lock_guard<std::recursive_mutex> g(g_menuMutex);
    mvwin::MenuRec* owner = nullptr;
    size_t index = 0;
    if (!mvwin::FindItem(hMenu, nIDCheckItem, nCheck, &owner, &index))
        return static_cast<DWORD>(-1);
    auto& it = owner->items[index];
    UINT old = it.flags & MF_CHECKED;
    // The radio mark is cleared along with the check, so the item no longer counts as part of a
    // radio choice.
    it.flags = (it.flags & ~(MF_CHECKED | MF_RADIOCHECK)) | (nCheck & MF_CHECKED);
    if (old != (it.flags & MF_CHECKED))
        ++owner->version;
    return old;
}

// Marks one item of an inclusive range and clears the others, in this menu only. With IDs 10 to 12
// and item 11, items 10 and 12 lose their marks and 11 gets the radio mark. If nIDItem lies
// outside the range, the marks are still cleared and the result is FALSE.
BOOL CheckMenuRadioItem(HMENU hMenu, UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags)
{
    std::lock_guard<std::recursive_mutex> g(g_menuMutex);
    auto* m = mvwin::FindMenu(hMenu);
    if (!m)
        return FALSE;
    bool found = false;
    bool changed = false;
    for (size_t i = 0; i < m->items.size(); ++i) {
        auto& it = m->items[i];
        UINT key = (nFlags & MF_BYPOSITION) ? static_cast<UINT>(i) : it.id;
        if (key < nIDFirst || key > nIDLast || (it.flags & (MF_POPUP | MF_SEPARATOR)))
            continue;
        // Compared after the marks are cleared and set again, so an item that keeps its mark does
        // not count as changed.
        const UINT before = it.flags;
        it.flags &= ~(MF_CHECKED | MF_RADIOCHECK);
        if (key == nIDItem) {
            it.flags |= MF_CHECKED | MF_RADIOCHECK;
            found = true;
        }
        changed = changed || it.flags != before;
    }
    // Updated on every opening: a shown menu is rebuilt only when a mark moved.
    if (changed)
        ++m->version;
    return found;
}

int GetMenuItemCount(HMENU hMenu)
{
    std::lock_guard<std::recursive_mutex> g(g_menuMutex);
    auto* m = mvwin::FindMenu(hMenu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

// A submenu entry and a bad position both give -1; a separator gives 0.
UINT GetMenuItemID(HMENU hMenu, int nPos)
{
    std::lock_guard<std::recursive_mutex> g(g_menuMutex);
    auto* m = mvwin::FindMenu(hMenu);
    if (!m || nPos < 0 || static_cast<size_t>(nPos) >= m->items.size())
        return static_cast<UINT>(-1);
    auto& it = m->items[static_cast<size_t>(nPos)];
    if (it.flags & MF_POPUP)
        return static_cast<UINT>(-1);
    return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}

UINT GetMenuState(HMENU hMenu, UINT nID, UINT nFlags)
{
    std::lock_guard<std::recursive_mutex> g(g_menuMutex);
    mvwin::MenuRec* owner = nullptr;
    size_t index = 0;
    if (!mvwin::FindItem(hMenu, nID, nFlags, &owner, &index))
        return static_cast<UINT>(-1);
    auto& it = owner->items[index];
    UINT state = it.flags & ~MF_POPUP;
    if (it.flags & MF_POPUP) {
        auto* sub = mvwin::FindMenu(it.sub);
        // For a submenu entry the item count sits above the low byte: 3 items add 0x300. A submenu
        // that no longer exists counts as empty.
        state |= (sub ? static_cast<UINT>(sub->items.size()) : 0) << 8;
    }
    return state;
}

// Without a buffer it returns the length, terminator not counted, so a caller can size one. A
// missing item gives 0, the same as an empty text.
int GetMenuString(HMENU hMenu, UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags)
{
    std::lock_guard<std::recursive_mutex> g(g_menuMutex);
    mvwin::MenuRec* owner = nullptr;
    size_t index = 0;
    if (!mvwin::FindItem(hMenu, nIDItem, nFlags, &owner, &index))
        return 0;
    const std::string& text = owner->items[index].text;
    if (!lpString || nMaxCount <= 0)
        return static_cast<int>(text.size());
    return mvwin::CopyToBuffer(text, lpString, nMaxCount);
}

HMENU GetSubMenu(HMENU hMenu, int nPos)
{
    std::lock_guard<std::recursive_mutex> g(g_menuMutex);
    auto* m = mvwin::FindMenu(hMenu);
    if (!m || nPos < 0 || static_cast<size_t>(nPos) >= m->items.size())
        return nullptr;
    auto& it = m->items[static_cast<size_t>(nPos)];
    return (it.flags & MF_POPUP) ? it.sub : nullptr;
}

// ---- CMenu ------------------------------------------------------------------------------------

CMenu::~CMenu()
{
    // A temporary object from FromHandle never owns its menu.
    std::lock_guard<std::recursive_mutex> g(g_menuMutex);
    // An object found in the table is being deleted directly while its menu lives on. Any other
    // CMenu owns the menu it holds and destroys it below.
    auto it = mvwin::MenuObjects().find(m_hMenu);
    if (it != mvwin::MenuObjects().end() && it->second.get() == this) {
        // Gives up the table's ownership before the erase; otherwise erasing the entry would
        // delete this object a second time.
        it->second.release();
        mvwin::MenuObjects().erase(it);
        return;
    }
    if (m_hMenu)
        ::DestroyMenu(m_hMenu);
}

// Returns the same object for a handle until the menu is destroyed, and null for a handle that
// names no menu. The caller must not keep the pointer beyond the menu's life.
CMenu* CMenu::FromHandle(HMENU hMenu)
{
    std::lock_guard<std::recursive_mutex> g(g_menuMutex);
    if (!hMenu || !mvwin::FindMenu(hMenu))
        return nullptr;
    auto& objs = mvwin::MenuObjects();
    auto it = objs.find(hMenu);
    if (it != objs.end())
        return it->second.get();
    auto obj = std::make_unique<CMenu>();
    obj->m_hMenu = hMenu;
    CMenu* p = obj.get();
    objs[hMenu] = std::move(obj);
    return p;
}

BOOL CMenu::CreateMenu()
{
    return Attach(::CreateMenu());
}
BOOL CMenu::CreatePopupMenu()
{
    return Attach(::CreatePopupMenu());
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    // The handle is taken out first. If this object came from FromHandle, the call below deletes
    // it, so no member may be touched afterwards.
    HMENU h = Detach();
    return ::DestroyMenu(h);
}

// Refuses a null handle, and refuses while a menu is already held, so the held one is not silently
// replaced.
BOOL CMenu::Attach(HMENU hMenu)
{
    if (m_hMenu || !hMenu)
        return FALSE;
    m_hMenu = hMenu;
    return TRUE;
}

// The object is empty afterwards and its destructor destroys nothing; the menu is the caller's to
// look after.
HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    return ::AppendMenu(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    return ::InsertMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    return ::ModifyMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags)
{
    return ::RemoveMenu(m_hMenu, nPosition, nFlags);
}
BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    return ::DeleteMenu(m_hMenu, nPosition, nFlags);
}
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    return ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable);
}
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck);
}
BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags)
{
    return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
}
UINT CMenu::GetMenuItemCount() const
{
    // The -1 for a missing menu turns into the largest UINT here.
    return static_cast<UINT>(::GetMenuItemCount(m_hMenu));
}
UINT CMenu::GetMenuItemID(int nPos) const
{
    return ::GetMenuItemID(m_hMenu, nPos);
}
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    return ::GetMenuState(m_hMenu, nID, nFlags);
}
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    // The first call measures and the second copies with room for the terminator: for "Open" n is
    // 4, the buffer 5, and the resize cuts it back to 4.
    int n = ::GetMenuString(m_hMenu, nIDItem, nullptr, 0, nFlags);
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    ::GetMenuString(m_hMenu, nIDItem, buf.data(), n + 1, nFlags);
    buf.resize(static_cast<size_t>(n));
    rString = CString(buf);
    return n;
}
CMenu* CMenu::GetSubMenu(int nPos) const
{
    // The object belongs to the table, not to the caller; an item without a submenu gives null.
    return FromHandle(::GetSubMenu(m_hMenu, nPos));
}
BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->GetSafeHwnd() : nullptr, lpRect);
}

// ---- menus and accelerators of resource modules ---------------------------------------------------

namespace {

// Builds from the innermost level outward: a submenu is complete before the item that refers to it
// is appended. The resource's own popup bit is taken off, as MF_POPUP says the same here.
HMENU BuildMenu(const std::vector<MvMenuItem>& items, bool popup)
{
    HMENU h = popup ? ::CreatePopupMenu() : ::CreateMenu();
    for (const MvMenuItem& it : items) {
        if (it.IsSeparator())
            ::AppendMenu(h, MF_SEPARATOR, 0, nullptr);
        else if (it.IsPopup())
            ::AppendMenu(h, MF_POPUP | (it.flags & ~mvres::kMenuPopup),
                         reinterpret_cast<UINT_PTR>(BuildMenu(it.items, true)), it.text);
        else
            ::AppendMenu(h, MF_STRING | it.flags, it.id, it.text);
    }
    return h;
}

std::mutex g_accelMutex;
// Guarded by g_accelMutex, separately from the menus.
std::map<HACCEL, std::vector<ACCEL>>& AccelTables()
{
    static auto* tables = new std::map<HACCEL, std::vector<ACCEL>>;
    return *tables;
}
ULONG_PTR g_nextAccel = 0x30000;

} // namespace

// Builds a fresh menu on each call, which the caller has to destroy. A null module means the
// current resource module; names given as text are not supported.
HMENU LoadMenu(HINSTANCE hInstance, LPCTSTR lpMenuName)
{
    if (!IS_INTRESOURCE(lpMenuName))
        return nullptr;
    UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpMenuName));
    const MvMenuResource* res = MvFindMenu(hInstance ? hInstance : AfxGetResourceHandle(), id);
    return res ? BuildMenu(res->items, false) : nullptr;
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    return Attach(::LoadMenu(nullptr, MAKEINTRESOURCE(nIDResource)));
}

HACCEL LoadAccelerators(HINSTANCE hInstance, LPCTSTR lpTableName)
{
    if (!IS_INTRESOURCE(lpTableName))
        return nullptr;
    UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpTableName));
    const MvAccelResource* res = MvFindAccelerators(hInstance ? hInstance : AfxGetResourceHandle(), id);
    if (!res)
        return nullptr;
    // A copy: the table stays usable when the module goes.
    std::lock_guard<std::mutex> g(g_accelMutex);
    g_nextAccel += 4;
    auto h = reinterpret_cast<HACCEL>(g_nextAccel);
    // Each load gets its own handle and copy, so destroying one leaves other loads of the same
    // resource usable.
    AccelTables()[h] = res->entries;
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL hAccel)
{
    std::lock_guard<std::mutex> g(g_accelMutex);
    return AccelTables().erase(hAccel) ? TRUE : FALSE;
}

namespace mvwin {
namespace {
// Digits and letters have virtual codes equal to their characters, and the function keys are
// counted from VK_F1, so VK_F1 + 4 gives "F5". A key without a known name gives an empty text.
CString VirtualKeyName(WORD key)
{
    static const std::pair<WORD, const char*> kNames[] = {
        {VK_BACK, "Backspace"}, {VK_TAB, "Tab"},      {VK_RETURN, "Enter"},  {VK_ESCAPE, "Esc"},
        {VK_SPACE, "Space"},    {VK_PRIOR, "PgUp"},   {VK_NEXT, "PgDown"},   {VK_END, "End"},
        {VK_HOME, "Home"},      {VK_LEFT, "Left"},    {VK_UP, "Up"},         {VK_RIGHT, "Right"},
        {VK_DOWN, "Down"},      {VK_INSERT, "Ins"},   {VK_DELETE, "Del"},    {VK_ADD, "+"},
        {VK_SUBTRACT, "-"},     {VK_MULTIPLY, "*"},   {VK_DIVIDE, "/"},      {VK_OEM_PLUS, "+"},
    };
    for (const auto& [vk, name] : kNames)
        if (vk == key)
            return name;
    CString s;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        s.Format("%c", static_cast<char>(key));
    else if (key >= VK_F1 && key < VK_F1 + 24)
        s.Format("F%d", key - VK_F1 + 1);
    return s;
}
} // namespace

// The shortcut text for a command, from its first entry whose key can be named; entries without a
// name are passed over. Control and Shift with the S key give "Ctrl+Shift+S". Empty when the table
// or the command is not found.
CString AcceleratorText(HACCEL table, UINT command)
{
    std::vector<ACCEL> entries;
    {
        std::lock_guard<std::mutex> g(g_accelMutex);
        auto it = AccelTables().find(table);
        if (it == AccelTables().end())
            return CString();
        entries = it->second;
    }
    for (const ACCEL& a : entries) {
        if (a.cmd != command)
            continue;
        CString name = (a.fVirt & FVIRTKEY) ? VirtualKeyName(a.key) : CString(static_cast<char>(a.key), 1);
        if (name.IsEmpty())
            continue;
        CString text;
        if (a.fVirt & FCONTROL)
            text += "Ctrl+";
        if (a.fVirt & FALT)
            text += "Alt+";
        if (a.fVirt & FSHIFT)
            text += "Shift+";
        return text + name;
    }
    return CString();
}
} // namespace mvwin

// Sends WM_COMMAND for the first entry that matches the message and returns 1; 0 means the message
// was not used.
int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg)
{
    if (!lpMsg || !hWnd)
        return 0;
    UINT m = lpMsg->message;
    bool keyDown = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    bool character = m == WM_CHAR || m == WM_SYSCHAR;
    if (!keyDown && !character)
        return 0;
    std::vector<ACCEL> entries;
    {
        std::lock_guard<std::mutex> g(g_accelMutex);
        auto it = AccelTables().find(hAccTable);
        if (it == AccelTables().end())
            return 0;
        // A copy, so that the lock is free while the command runs: its handler may load or destroy
        // accelerator tables, even this one.
        entries = it->second;
    }
    // GetKeyState reads the key table, which a taken key message sets to its own modifiers, so a
    // shortcut typed ahead is judged by the keys held then.
    BYTE mods = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        mods |= FSHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        mods |= FCONTROL;
    if (GetKeyState(VK_MENU) < 0)
        mods |= FALT;
    for (const ACCEL& a : entries) {
        bool virt = (a.fVirt & FVIRTKEY) != 0;
        // Entries for virtual keys answer key presses, and entries for characters answer character
        // messages, not the other way round.
        if (virt != keyDown || a.key != static_cast<WORD>(lpMsg->wParam))
            continue;
        // The modifiers must match exactly, so Ctrl+Shift+S does not trigger an entry for Ctrl+S.
        // Character entries skip this test.
        if (virt && (a.fVirt & (FSHIFT | FCONTROL | FALT)) != mods)
            continue;
        ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
