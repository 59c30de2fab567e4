// Every command the editor routes (the message maps and update handlers of the main window, the page
// view, the document and the application, and the cut-out pane's commands the main window forwards)
// is within a user's reach: a main menu item, a button of a toolbar shown at start, or a key of the
// accelerator table. The few reached only elsewhere are listed with the place, and that place is checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/PalApp.h"
#include "document/PalDoc.h"
#include "frame/MainFrm.h"
#include "tests/app/AppTestSupport.h"
#include "view/PalView.h"

namespace commandreach {

// The routing table of a class, read through a class of the test that may see it.
template <class T>
struct MapOf : T {
    static const AFX_MSGMAP* Get() { return T::GetThisMessageMap(); }
};

// The command ids of a map and of the maps it inherits: commands and update handlers alike.
void CollectCommands(const AFX_MSGMAP* map, std::set<UINT>& ids)
{
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->nMessage != 0; ++e) {
            const bool command = e->nCode == static_cast<UINT>(CN_COMMAND) ||
                                 e->nCode == static_cast<UINT>(CN_UPDATE_COMMAND_UI);
            if (e->nMessage != WM_COMMAND || !command)
                continue;
            for (UINT id = e->nID; id <= e->nLastID && id != 0; ++id)
                ids.insert(id);
        }
        if (map->pfnGetBaseMap == nullptr || map->pfnGetBaseMap() == map)
            break;
    }
}

constexpr UINT kMainMenu = 2128;
constexpr UINT kPictureEditFirst = 32897, kPictureEditLast = 32960;
constexpr UINT kBarCheckFirst = 59392, kBarCheckLast = 59418;
constexpr UINT kRecentFirst = 57616, kRecentLast = 57631;
// Cut-out pane commands that depend on the pane's state rather than naming a control code.
const std::set<UINT> kPaneStateCommands = {32899, 32924, 32942, 32951, 32958};

// Where a command is reached when no main menu item, start toolbar button or key reaches it.
enum class Place { ContextMenu, DropDownButton, Nothing, RecentList, WorkModeBar, ViewMenuBuiltInCode };
struct Elsewhere {
    UINT id;
    Place place;
    UINT menu; // the menu resource that holds it (context menus), 0 when built in code or none
    const char* where;
};
const std::vector<Elsewhere> kElsewhere = {
    {24000, Place::ViewMenuBuiltInCode, 0, "the menu a right-button drag of objects ends with"},
    {24001, Place::ViewMenuBuiltInCode, 0, "the menu a right-button drag of objects ends with"},
    {24002, Place::ViewMenuBuiltInCode, 0, "the menu a right-button drag of objects ends with"},
    {32964, Place::DropDownButton, 531, "the main toolbar's Area button: its drop-down holds the commands"},
    {32968, Place::DropDownButton, 529, "the main toolbar's Insert button: its drop-down holds the commands"},
    {32966, Place::DropDownButton, 540, "the picture toolbar's Frame button: its drop-down holds the commands"},
    {32975, Place::DropDownButton, 530, "the Background button (mode toolbar): its drop-down holds the commands"},
    {33066, Place::ContextMenu, 114, "the folder tree's menu and the Folders button's drop-down"},
    {33067, Place::ContextMenu, 114, "the folder tree's menu and the Folders button's drop-down"},
    {10104, Place::Nothing, 0, "reserved: does nothing"},
    {33091, Place::Nothing, 0, "reserved: does nothing, enabled"},
    {32904, Place::Nothing, 0, "reserved toolbox button: does nothing"},
    {32938, Place::Nothing, 0, "reserved toolbox button: does nothing"},
    {ID_FILE_SEND_MAIL, Place::Nothing, 0, "does nothing"},
    {ID_FILE_CLOSE, Place::Nothing, 0, "a single page: File > New replaces it"},
    {59401, Place::WorkModeBar, 0, "the picture pane: shown and hidden by the work modes"},
    {59402, Place::WorkModeBar, 0, "the picture tools bar: shown and hidden by the work modes"},
    {59404, Place::WorkModeBar, 0, "the marker bar: shown and hidden by the work modes"},
    {59405, Place::WorkModeBar, 0, "the mode bar: always shown, the work modes live on it"},
    {59407, Place::WorkModeBar, 0, "the standard toolbar: View > Standard Toolbar (33000) switches it"},
    {59410, Place::WorkModeBar, 0, "the object toolbar: View > Object Toolbar (33001) switches it"},
    {59411, Place::WorkModeBar, 0, "the picture toolbar: follows a lone selected picture"},
    {59412, Place::WorkModeBar, 0, "the main toolbar: View > Main Toolbar (32999) switches it"},
};

void MenuIds(const std::vector<MvMenuItem>& items, std::map<UINT, CString>& out)
{
    for (const MvMenuItem& it : items) {
        if (it.IsPopup())
            MenuIds(it.items, out);
        else if (!it.IsSeparator() && it.id != 0)
            out[it.id] = it.text;
    }
}

// The text a menu shows for a key of the accelerator table.
CString KeyText(const ACCEL& a)
{
    CString s;
    if (a.fVirt & FCONTROL)
        s += "Ctrl+";
    if (a.fVirt & FSHIFT)
        s += "Shift+";
    if (a.fVirt & FALT)
        s += "Alt+";
    if (a.key >= VK_F1 && a.key <= VK_F12) {
        CString f;
        f.Format("F%d", a.key - VK_F1 + 1);
        return s + f;
    }
    switch (a.key) {
    case VK_OEM_PLUS:
        return s + "=";
    case VK_ADD:
        return s + "+";
    case VK_SUBTRACT:
        return s + "-";
    default:
        return s + CString(static_cast<char>(a.key));
    }
}

class CommandReachTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ClearProfile();
        app = std::make_unique<apptest::TestApp>(apptest::MakeInstallation());
        ASSERT_TRUE(app->InitInstance());
        frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        const MvMenuResource* menu = MvFindMenu(AfxGetResourceHandle(), kMainMenu);
        ASSERT_NE(menu, nullptr);
        MenuIds(menu->items, menuIds);
        if (const MvAccelResource* keys = MvFindAccelerators(AfxGetResourceHandle(), kMainMenu))
            accels = keys->entries;
    }

    // Every command id the editor routes, with the forwarded ranges narrowed to what the receiving
    // pane acts on and the framework's bar switches to the bars this window has.
    std::set<UINT> RoutedCommands()
    {
        std::set<UINT> all;
        CollectCommands(MapOf<CMainFrame>::Get(), all);
        CollectCommands(MapOf<CPalView>::Get(), all);
        CollectCommands(MapOf<CPalDoc>::Get(), all);
        CollectCommands(MapOf<CPalApp>::Get(), all);
        std::set<UINT> routed;
        for (UINT id : all) {
            if (id >= kPictureEditFirst && id <= kPictureEditLast) {
                CString text;
                if (CPictureEditDlg::CodeOf(id) == -1 && !kPaneStateCommands.count(id) && !text.LoadString(id))
                    continue;
            }
            if (id >= kBarCheckFirst && id <= kBarCheckLast && !frame->GetControlBar(id))
                continue;
            if (id > kRecentFirst && id <= kRecentLast)
                continue; // the recent-file list grows from the place of its first entry
            routed.insert(id);
        }
        return routed;
    }

    std::set<UINT> StartToolbarButtons()
    {
        std::set<UINT> ids;
        CComboToolBar* bars[] = {&frame->m_wndMainToolBar,  &frame->m_wndStandardToolBar, &frame->m_wndObjectToolBar,
                                 &frame->m_wndPictureToolBar, &frame->m_wndModeToolBar, &frame->m_wndImageToolBar,
                                 &frame->m_wndMarkerToolBar};
        for (CComboToolBar* bar : bars)
            if (bar->GetSafeHwnd() && bar->IsWindowVisible())
                for (int i = 0; i < bar->GetCount(); ++i)
                    ids.insert(bar->GetItemID(i));
        return ids;
    }

    std::unique_ptr<apptest::TestApp> app;
    CMainFrame* frame = nullptr;
    std::map<UINT, CString> menuIds;
    std::vector<ACCEL> accels;
};

TEST_F(CommandReachTest, EveryRoutedCommandIsReachedByAMenuAStartToolbarOrAKey)
{
    const std::set<UINT> routed = RoutedCommands();
    ASSERT_GT(routed.size(), 150u) << "the routing tables were not read";
    const std::set<UINT> buttons = StartToolbarButtons();
    ASSERT_TRUE(buttons.count(34100)) << "the mode toolbar shows at start";
    std::set<UINT> keyed;
    for (const ACCEL& a : accels)
        keyed.insert(a.cmd);
    std::map<UINT, const Elsewhere*> elsewhere;
    for (const Elsewhere& e : kElsewhere)
        elsewhere[e.id] = &e;

    for (UINT id : routed) {
        if (menuIds.count(id) || buttons.count(id) || keyed.count(id))
            continue;
        EXPECT_TRUE(elsewhere.count(id)) << "command " << id << " is routed but no menu, start toolbar or key reaches it";
    }
    // What is listed as reached elsewhere is routed, and is where the list says.
    for (const Elsewhere& e : kElsewhere) {
        EXPECT_TRUE(routed.count(e.id)) << e.id << " is listed but not routed: " << e.where;
        if (e.place == Place::ViewMenuBuiltInCode) {
            CString text;
            EXPECT_TRUE(text.LoadString(e.id)) << e.id << ": its item's text is a string of the resources";
        }
        if (e.place == Place::ContextMenu) {
            const MvMenuResource* context = MvFindMenu(AfxGetResourceHandle(), e.menu);
            ASSERT_NE(context, nullptr) << e.where;
            std::map<UINT, CString> items;
            MenuIds(context->items, items);
            EXPECT_TRUE(items.count(e.id)) << e.id << " is not in menu " << e.menu;
        }
        if (e.place == Place::DropDownButton) {
            const MvMenuResource* dropDown = MvFindMenu(AfxGetResourceHandle(), e.menu);
            ASSERT_NE(dropDown, nullptr) << e.where;
            std::map<UINT, CString> items;
            MenuIds(dropDown->items, items);
            EXPECT_FALSE(items.empty()) << e.where;
            // Every command of the drop-down has its main menu item as well.
            for (const auto& item : items)
                EXPECT_TRUE(menuIds.count(item.first)) << "drop-down " << e.menu << " holds " << item.first
                                                       << ", which no main menu item reaches";
        }
    }
}

TEST_F(CommandReachTest, EveryMenuItemIsRoutedAndShowsItsKey)
{
    const std::set<UINT> routed = RoutedCommands();
    for (const auto& [id, text] : menuIds)
        EXPECT_TRUE(routed.count(id)) << "menu item \"" << text.GetString() << "\" (" << id << ") reaches no handler";
    // An item whose command has keys shows one of them after its tab.
    std::map<UINT, std::vector<CString>> keysOf;
    for (const ACCEL& a : accels)
        keysOf[a.cmd].push_back(KeyText(a));
    for (const auto& [id, keys] : keysOf) {
        ASSERT_TRUE(menuIds.count(id)) << "key for " << id << " without a menu item";
        const std::string text = menuIds[id].GetString();
        const size_t tab = text.find('\t');
        ASSERT_NE(tab, std::string::npos) << text;
        const CString shown(text.substr(tab + 1).c_str());
        EXPECT_NE(std::find(keys.begin(), keys.end(), shown), keys.end()) << text;
    }
    // The keys of the issue, and none that the page view keeps for itself.
    struct Key {
        BYTE mods;
        WORD key;
        UINT cmd;
    };
    const Key wanted[] = {{FCONTROL, 'N', ID_FILE_NEW},
                          {FCONTROL, 'O', ID_FILE_OPEN},
                          {FCONTROL, 'S', ID_FILE_SAVE},
                          {FCONTROL | FSHIFT, 'S', ID_FILE_SAVE_AS},
                          {FCONTROL, 'E', ID_EXPORT_SHEET},
                          {FCONTROL, 'P', ID_FILE_PRINT},
                          {FCONTROL, VK_OEM_PLUS, ID_ZOOM_IN},
                          {FCONTROL, VK_SUBTRACT, ID_ZOOM_OUT},
                          {FCONTROL, '0', ID_ZOOM_FIT},
                          {0, VK_F11, 33184}};
    for (const Key& k : wanted) {
        const bool found = std::any_of(accels.begin(), accels.end(), [&](const ACCEL& a) {
            return (a.fVirt & (FCONTROL | FSHIFT | FALT)) == k.mods && a.key == k.key && a.cmd == k.cmd;
        });
        EXPECT_TRUE(found) << "key " << k.key << " for " << k.cmd;
    }
    for (const ACCEL& a : accels) {
        const bool ctrlOnly = (a.fVirt & (FCONTROL | FSHIFT | FALT)) == FCONTROL;
        const bool viewKey = (ctrlOnly && std::string("XCVZYA").find(static_cast<char>(a.key)) != std::string::npos) ||
                             a.key == VK_DELETE || a.key == VK_ESCAPE || a.key == VK_APPS ||
                             (!(a.fVirt & FCONTROL) && a.key >= VK_LEFT && a.key <= VK_DOWN);
        EXPECT_FALSE(viewKey) << "the accelerator table takes key " << a.key << " from the page view";
    }
}

// Within one menu each underlined letter picks one item: a letter shared by two only moves between them.
void CheckMnemonics(const std::vector<MvMenuItem>& items, const std::string& menu)
{
    std::map<char, std::string> taken;
    for (const MvMenuItem& it : items) {
        if (it.IsSeparator())
            continue;
        const std::string text = it.text.GetString();
        const size_t amp = text.find('&');
        if (amp != std::string::npos && amp + 1 < text.size()) {
            const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(text[amp + 1])));
            EXPECT_FALSE(taken.count(key)) << menu << ": \"" << taken[key] << "\" and \"" << text << "\" share '"
                                           << key << "'";
            taken[key] = text;
        }
        if (it.IsPopup())
            CheckMnemonics(it.items, text);
    }
}

TEST_F(CommandReachTest, EachMenuUnderlinesDifferentLetters)
{
    // The menu bar, then the context menus (the browser panel's, the folder tree's, the bars',
    // the ruler's, the fuzzy page's) and the toolbar buttons' drop-downs.
    const struct {
        UINT id;
        const char* name;
    } menus[] = {{kMainMenu, "the menu bar"},
                 {26240, "the browser's menu"},
                 {114, "the tree's menu"},
                 {541, "the bars' menu"},
                 {20001, "the ruler's menu"},
                 {26238, "the fuzzy menu"},
                 {532, "Output"},
                 {529, "Insert"},
                 {530, "Background"},
                 {540, "Frame"},
                 {516, "Browser"},
                 {531, "Area"}};
    for (const auto& m : menus) {
        const MvMenuResource* menu = MvFindMenu(AfxGetResourceHandle(), m.id);
        ASSERT_NE(menu, nullptr) << m.name;
        CheckMnemonics(menu->items, m.name);
    }
}

TEST_F(CommandReachTest, MenuItemsFollowTheirUpdateHandlers)
{
    CMenu* bar = frame->GetMenu();
    ASSERT_NE(bar, nullptr);
    auto popupNamed = [bar](const char* name) -> CMenu* {
        for (int i = 0; i < static_cast<int>(bar->GetMenuItemCount()); ++i) {
            CString text;
            bar->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            if (text == name)
                return bar->GetSubMenu(i);
        }
        return nullptr;
    };
    CMenu* view = popupNamed("&View");
    CMenu* edit = popupNamed("&Edit");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(edit, nullptr);
    auto open = [this](CMenu* m) { frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m->m_hMenu), 0); };
    open(view);
    EXPECT_FALSE(view->GetMenuState(32999, MF_BYCOMMAND) & MF_CHECKED) << "the main toolbar is hidden at start";
    EXPECT_TRUE(view->GetMenuState(59393, MF_BYCOMMAND) & MF_CHECKED) << "the status bar shows";
    EXPECT_TRUE(view->GetMenuState(32980, MF_BYCOMMAND) & MF_GRAYED) << "browse mode needs the browser pane";
    frame->SendMessage(WM_COMMAND, 32999);
    frame->SendMessage(WM_COMMAND, 32961);
    open(view);
    EXPECT_TRUE(view->GetMenuState(32999, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(frame->m_wndMainToolBar.IsWindowVisible());
    EXPECT_FALSE(view->GetMenuState(32980, MF_BYCOMMAND) & MF_GRAYED);
    // Undo is greyed with nothing to undo, and names the step once there is one.
    open(edit);
    EXPECT_TRUE(edit->GetMenuState(ID_EDIT_UNDO, MF_BYCOMMAND) & MF_GRAYED);
    auto* pView = dynamic_cast<CPalView*>(frame->GetActiveView());
    ASSERT_NE(pView, nullptr);
    // A rectangle drawn with its tool is a step to undo.
    pView->SendMessage(WM_COMMAND, ID_TOOL_RECTANGLE);
    pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    pView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(160, 140));
    pView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(220, 180));
    pView->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(220, 180));
    open(edit);
    EXPECT_FALSE(edit->GetMenuState(ID_EDIT_UNDO, MF_BYCOMMAND) & MF_GRAYED);
    CString undo;
    edit->GetMenuString(ID_EDIT_UNDO, undo, MF_BYCOMMAND);
    EXPECT_NE(std::string(undo.GetString()).find("\tCtrl+Z"), std::string::npos) << undo.GetString();
    EXPECT_NE(undo, CString("&Undo\tCtrl+Z")) << "the item names the step";
}

TEST_F(CommandReachTest, ARightClickOnAToolbarOrAPaneListsTheBarsWithTheirChecks)
{
    // The list is answered as a user would pick from it: the shown mode toolbar's list hides nothing,
    // the main toolbar's entry switches it on.
    apptest::ModalScript script;
    script.Answer(32999);
    const CRect bar = [this] {
        CRect r;
        frame->m_wndModeToolBar.GetClientRect(&r);
        return r;
    }();
    MSG up{frame->m_wndModeToolBar.m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(bar.right - 2, 3), 0, {}};
    EXPECT_FALSE(app->PreTranslateMessage(&up)) << "the toolbar still sees its release";
    ASSERT_EQ(script.m_asked.size(), 1u) << "the bar list opened";
    for (MSG m; PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    EXPECT_TRUE(frame->m_wndMainToolBar.IsWindowVisible());
    // Over a pane's own window the list opens as well, and the release goes no further.
    script.Answer(0);
    MSG overPane{frame->m_wndPicturePane.m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(2, 2), 0, {}};
    EXPECT_TRUE(app->PreTranslateMessage(&overPane));
    EXPECT_EQ(script.m_asked.size(), 2u);
    // Over the status bar nothing opens.
    MSG overStatus{frame->m_wndStatusBar.m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(5, 5), 0, {}};
    EXPECT_TRUE(app->PreTranslateMessage(&overStatus));
    EXPECT_EQ(script.m_asked.size(), 2u);
}

} // namespace commandreach
