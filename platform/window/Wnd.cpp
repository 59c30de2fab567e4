// The window table and CWnd: creation, destruction, message dispatch, geometry and relations.
#include "platform/window/Wnd.h"

#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <map>

#include "platform/window/Activity.h"
#include "platform/window/MenuImpl.h"
#include "platform/window/WndImpl.h"

namespace mvwin {

namespace {

// Guards the window table and the handle counter, not the contents of the records. It is held just
// for a lookup, a change or a copy of the list, and is not held while a window procedure runs.
std::mutex g_wndMutex;
// The map is allocated once and not deleted, so the destructors of static CWnd objects can still
// look up handles while the program exits.
std::map<HWND, std::shared_ptr<WndRec>>& WndTable()
{
    static auto* table = new std::map<HWND, std::shared_ptr<WndRec>>;
    return *table;
}
// The counter only grows: RegisterWindow adds 4 before each use, so the first handle is 0x10004
// and the next 0x10008. A handle kept after its window is gone therefore finds no record instead
// of a newer window.
ULONG_PTR g_nextHwnd = 0x10000;

// The message the window procedure runs now, for CWnd::Default.
thread_local const MSG* t_currentMsg = nullptr;

// What a registered class passes on to its windows. The icon is not kept here; it only takes part
// in the class name.
struct WndClassInfo {
    UINT style = 0;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
};
std::mutex g_classMutex;
std::map<std::string, WndClassInfo>& ClassTable()
{
    static auto* table = new std::map<std::string, WndClassInfo>;
    return *table;
}

} // namespace

// Returns null for a null or unknown handle. A window being torn down is still found until
// UnregisterWindow, so callers that must not touch such a window also test the destroyed flag. The
// shared pointer keeps the record alive after it leaves the table.
std::shared_ptr<WndRec> FindWnd(HWND h)
{
    if (!h)
        return nullptr;
    std::lock_guard<std::mutex> g(g_wndMutex);
    auto& t = WndTable();
    auto it = t.find(h);
    return it == t.end() ? nullptr : it->second;
}

// The window belongs to the calling thread from here on: DestroyWindow refuses other threads, and
// FindPaintWindow matches the same thread id.
std::shared_ptr<WndRec> RegisterWindow(CWnd* pWnd)
{
    auto rec = std::make_shared<WndRec>();
    rec->pWnd = pWnd;
    rec->tid = GetCurrentThreadId();
    std::lock_guard<std::mutex> g(g_wndMutex);
    g_nextHwnd += 4;
    rec->hwnd = reinterpret_cast<HWND>(g_nextHwnd);
    WndTable()[rec->hwnd] = rec;
    return rec;
}

void UnregisterWindow(HWND h)
{
    std::lock_guard<std::mutex> g(g_wndMutex);
    WndTable().erase(h);
}

// Returns a copy in handle order, which is the order of creation, so callers can send messages
// that create or destroy windows while they go through it. A null parent selects the records that
// have no parent.
std::vector<std::shared_ptr<WndRec>> ChildrenOf(HWND parent)
{
    std::vector<std::shared_ptr<WndRec>> out;
    std::lock_guard<std::mutex> g(g_wndMutex);
    for (auto& [h, rec] : WndTable())
        if (rec->parent == parent && !rec->destroyed)
            out.push_back(rec);
    return out;
}

// A null owner gives an empty list; without that test it would match every window that has no
// owner. Child windows are left out even if SetOwner gave them an owner.
std::vector<std::shared_ptr<WndRec>> OwnedBy(HWND owner)
{
    std::vector<std::shared_ptr<WndRec>> out;
    std::lock_guard<std::mutex> g(g_wndMutex);
    for (auto& [h, rec] : WndTable())
        if (owner && rec->owner == owner && !(rec->style & WS_CHILD) && !rec->destroyed)
            out.push_back(rec);
    return out;
}

// True when the window and each ancestor up to the first non-child window have WS_VISIBLE. A
// parent missing from the table ends the walk with false. This reads the style bits, not the state
// of the toolkit widgets.
bool IsVisibleChain(HWND h)
{
    for (auto w = FindWnd(h); w; w = FindWnd(w->parent)) {
        if (!(w->style & WS_VISIBLE))
            return false;
        if (!(w->style & WS_CHILD))
            return true;
    }
    return false;
}

// Finds the next window of the thread that needs WM_PAINT, the oldest handle first, or checks just
// the filter window when one is given. Windows still inside WM_CREATE are passed over because
// their created flag is not set yet.
HWND FindPaintWindow(DWORD tid, HWND filter)
{
    // While an outline is inverted over the windows, nothing repaints under it.
    if (UpdatesLocked())
        return nullptr;
    // The candidates are copied under the table lock and their invalid areas tested after it is
    // released, so the table lock and a record's lock are not held together here. IsVisibleChain
    // also needs the table lock, which is not recursive.
    std::vector<std::shared_ptr<WndRec>> candidates;
    {
        std::lock_guard<std::mutex> g(g_wndMutex);
        for (auto& [h, rec] : WndTable())
            if (rec->tid == tid && !rec->destroyed && rec->created && (!filter || h == filter))
                candidates.push_back(rec);
    }
    for (auto& rec : candidates) {
        bool dirty;
        {
            std::lock_guard<std::recursive_mutex> g(rec->lock);
            dirty = !rec->invalid.isEmpty();
        }
        if (dirty && IsVisibleChain(rec->hwnd))
            return rec->hwnd;
    }
    return nullptr;
}

// The size max includes the terminating zero: "Hello" with max 4 stores "Hel" and returns 3. A
// null buffer or a size of 0 or less writes nothing and returns 0.
int CopyToBuffer(std::string_view text, LPTSTR buf, int max)
{
    if (!buf || max <= 0)
        return 0;
    size_t n = mv_min(text.size(), static_cast<size_t>(max - 1));
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    return static_cast<int>(n);
}

// Calls the window object directly, without the message queue. A window whose object was detached
// or is being destructed answers 0 to everything.
LRESULT CallWndProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto rec = FindWnd(h);
    if (!rec || !rec->pWnd)
        return 0;
    return MvCallWindowObject(rec->pWnd, message, wParam, lParam);
}

} // namespace mvwin

LRESULT MvCallWindowObject(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG current{pWnd->m_hWnd, message, wParam, lParam, mvwin::NowMs(), {0, 0}};
    // Handlers often send further messages, which come through here again. Putting the outer
    // message back afterwards lets a later Default call in the outer handler forward its own
    // message and not the nested one.
    const MSG* saved = mvwin::t_currentMsg;
    mvwin::t_currentMsg = &current;
    if (message == WM_PAINT)
        MvCountActivity(MvActivity::paint);
    // The handler may end in the deletion of the object, so pWnd must not be used after this call;
    // only local values are touched below.
    LRESULT r = pWnd->WindowProc(message, wParam, lParam);
    mvwin::t_currentMsg = saved;
    return r;
}

// ---- the command target's map -------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// The control site is released first, while m_hWnd is still set. A window that still exists is
// then destroyed along with its children.
CWnd::~CWnd()
{
    if (m_pCtrlSite)
        MvReleaseControlSite(this);
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        // Destroyed from its destructor: the object is going anyway, so it is not told to delete
        // itself afterwards.
        auto rec = mvwin::FindWnd(m_hWnd);
        // With the link cut, CallWndProc answers 0 for this window, so WM_DESTROY and WM_NCDESTROY
        // do not run handlers on a half-destructed object. Child windows with their own objects
        // still receive theirs.
        if (rec)
            rec->pWnd = nullptr;
        ::DestroyWindow(m_hWnd);
        // DestroyWindow clears m_hWnd through the record's object pointer, which was cut above, so
        // it has to be done here.
        m_hWnd = nullptr;
    }
}

// No temporary objects are made: a handle without a CWnd object gives null, and callers have to
// test for it.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    return FromHandlePermanent(hWnd);
}

// Null as soon as the destroyed flag is set, so during WM_NCDESTROY a window's handle no longer
// leads to its object.
CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    auto rec = mvwin::FindWnd(hWnd);
    return rec && !rec->destroyed ? rec->pWnd : nullptr;
}

// Fails when the handle has no record or this object already has a window; Detach first in that
// case.
BOOL CWnd::Attach(HWND hWndNew)
{
    auto rec = mvwin::FindWnd(hWndNew);
    if (!rec || m_hWnd)
        return FALSE;
    rec->pWnd = this;
    m_hWnd = hWndNew;
    return TRUE;
}

// The window itself stays alive without an object. The record is cleared only if it still points
// here, so a window since attached to another object keeps that link.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (auto rec = mvwin::FindWnd(h); rec && rec->pWnd == this)
        rec->pWnd = nullptr;
    m_hWnd = nullptr;
    return h;
}

// ---- creation ---------------------------------------------------------------------------------

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    // The name is built from all four arguments, so equal arguments give the same name and share
    // one entry. With CS_DBLCLKS (8) as the style it begins "Mv:8:".
    char name[96];
    std::snprintf(name, sizeof name, "Mv:%x:%p:%p:%p", nClassStyle, static_cast<void*>(hCursor),
                  static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    std::lock_guard<std::mutex> g(mvwin::g_classMutex);
    auto& t = mvwin::ClassTable();
    auto it = t.find(name);
    if (it == t.end())
        it = t.emplace(name, mvwin::WndClassInfo{nClassStyle, hCursor, hbrBackground}).first;
    // The pointer is into the map's key. Map nodes do not move and entries are not erased, so
    // callers may keep it for the life of the program.
    return it->first.c_str();
}

// An override may change any field of cs, as CreateEx reads its values back from there. Returning
// FALSE cancels the creation before a handle or record exists.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    return TRUE;
}

// Creates a child window whatever dwStyle says. The rectangle becomes a position and a size: (10,
// 20, 110, 70) turns into x 10, y 20, width 100, height 50. The id travels in the menu argument.
BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), pContext);
}

// Without WS_CHILD in the style the id would be taken as a menu handle, so a top-level window
// needs nID 0 here.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    // One object holds one window; a second creation would overwrite the handle of the first.
    if (m_hWnd)
        return FALSE;
    mvwin::EnsureToolkit();
    if (!mvwin::IsGuiThread()) {
        std::fprintf(stderr, "mirovel: windows can only be created on the user-interface thread\n");
        return FALSE;
    }
    // Everything goes through this structure so that PreCreateWindow can change it. Below that
    // call use cs and not the parameters, or the changes are lost.
    CREATESTRUCT cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs))
        return FALSE;

    auto parentRec = mvwin::FindWnd(cs.hwndParent);
    DWORD style = static_cast<DWORD>(cs.style);
    // A child must have an existing parent. For other styles the handle is an optional owner.
    if ((style & WS_CHILD) && !parentRec)
        return FALSE;

    // The record and m_hWnd are set before WM_CREATE, so the handler can already use the window,
    // for example to create children in it.
    auto rec = mvwin::RegisterWindow(this);
    m_hWnd = rec->hwnd;
    // WS_VISIBLE is held back until ShowWindow at the end. ShowWindow then sees a real change from
    // hidden to shown and sends WM_SHOWWINDOW.
    rec->style = style & ~WS_VISIBLE;
    rec->exStyle = cs.dwExStyle;
    rec->text = cs.lpszName ? cs.lpszName : "";
    rec->className = cs.lpszClass ? cs.lpszClass : "";
    // The same two arguments have two meanings: parent and control id for a child window, owner
    // and menu for the others.
    if (style & WS_CHILD) {
        rec->parent = cs.hwndParent;
        rec->id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(cs.hMenu));
    } else {
        rec->owner = cs.hwndParent;
    }
    {
        std::lock_guard<std::mutex> g(mvwin::g_classMutex);
        auto it = mvwin::ClassTable().find(rec->className);
        if (it != mvwin::ClassTable().end()) {
            rec->classCursor = it->second.cursor;
            // A registered class without a brush stores -1 instead of null. A class name that is
            // not in the table leaves the background field as it was.
            rec->background = it->second.background ? it->second.background
                                                    : reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(-1));
            rec->classDblClks = (it->second.style & CS_DBLCLKS) != 0;
        } else {
            rec->classCursor = ::LoadCursor(nullptr, IDC_ARROW);
        }
    }
    // The widgets must exist before the menu is set and before WM_CREATE, whose handler may place
    // children inside this window.
    mvwin::CreateWidgets(rec, parentRec.get(), cs.x, cs.y, cs.cx, cs.cy);
    if (!(style & WS_CHILD) && cs.hMenu)
        ::SetMenu(m_hWnd, cs.hMenu);

    // A result of -1 refuses the creation. DestroyWindow then runs the full teardown including
    // PostNcDestroy, where an override may delete the object, so no member is touched afterwards.
    if (MvCallWindowObject(this, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    // The handler may also have destroyed the window itself while returning another value; m_hWnd
    // is then null.
    if (!m_hWnd)
        return FALSE;
    // From now on FindPaintWindow may pick the window for painting.
    rec->created = true;
    mvwin::LayoutWindow(*rec);
    RECT wr = mvwin::WindowRectOf(*rec);
    SendMessage(WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(wr.left), static_cast<WORD>(wr.top)));
    Invalidate(TRUE);
    // The local copy of the style still has the WS_VISIBLE that was taken out of the record.
    // Showing comes last, when layout and position are settled.
    if (style & WS_VISIBLE)
        ShowWindow((style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    return TRUE;
}

namespace {

// Lists a window's tree with the children before their parent. For A with children B and D, and C
// inside B, the order is C, B, D, A. The shared pointers keep the records usable after they leave
// the table.
void CollectPostOrder(HWND h, std::vector<std::shared_ptr<mvwin::WndRec>>& out)
{
    for (auto& c : mvwin::ChildrenOf(h))
        CollectPostOrder(c->hwnd, out);
    if (auto rec = mvwin::FindWnd(h))
        out.push_back(rec);
}

// Goes from the parent down: A, B, C, D for the same tree. The children are listed after the
// parent's handler has run, so those it destroyed itself are not visited.
void SendDestroy(HWND h)
{
    mvwin::CallWndProc(h, WM_DESTROY, 0, 0);
    for (auto& c : mvwin::ChildrenOf(h))
        SendDestroy(c->hwnd);
}

} // namespace

// Runs in fixed stages: focus and activation move away, owned windows go, WM_DESTROY goes down the
// tree, then each window is dismantled from the leaves up. Fails for an unknown or already
// destroyed window and on a thread other than the one that created it.
BOOL DestroyWindow(HWND hWnd)
{
    auto rec = mvwin::FindWnd(hWnd);
    if (!rec || rec->destroyed || rec->tid != GetCurrentThreadId())
        return FALSE;
    // Done while the window and its relatives are still in the table, so that another window can
    // be found to take over.
    mvwin::RevertFocusToParent(hWnd);
    if (rec->style & WS_VISIBLE) {
        mvwin::PassActivationOn(hWnd);
        rec->style &= ~WS_VISIBLE;
        mvwin::ApplyVisibility(*rec, false);
    }
    // Windows it owns go first, as they would be left without their owner.
    for (auto& owned : mvwin::OwnedBy(hWnd))
        ::DestroyWindow(owned->hwnd);
    // The whole tree gets WM_DESTROY before anything is dismantled, so a parent's handler can
    // still read from its child controls.
    SendDestroy(hWnd);
    std::vector<std::shared_ptr<mvwin::WndRec>> order;
    CollectPostOrder(hWnd, order);
    // All windows are marked before the first WM_NCDESTROY. During those handlers IsWindow is
    // already false for the entire tree, not just for the windows handled so far.
    for (auto& w : order) {
        w->destroyed = true;
        mvwin::ForgetWindowInput(w->hwnd);
    }
    for (auto& w : order) {
        // WM_NCDESTROY has to come before UnregisterWindow, because CallWndProc finds the object
        // through the table.
        mvwin::CallWndProc(w->hwnd, WM_NCDESTROY, 0, 0);
        mvwin::DropWindowTimers(w->hwnd);
        mvwin::UnregisterWindow(w->hwnd);
        mvwin::DestroyWidgets(*w);
        if (w->menu && !(w->style & WS_CHILD))
            w->menu = nullptr; // the menu belongs to whoever set it
        // The link is cut on both sides before PostNcDestroy, which comes last because an override
        // may delete the object. The pointer is read after WM_NCDESTROY, so an object that
        // detached itself there is not called.
        CWnd* p = w->pWnd;
        w->pWnd = nullptr;
        if (p) {
            p->m_hWnd = nullptr;
            p->PostNcDestroy();
        }
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    // For an object with a control site, releasing the site takes the place of the normal window
    // teardown.
    if (m_pCtrlSite) {
        MvReleaseControlSite(this);
        return TRUE;
    }
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

// Called when the window is gone and m_hWnd is null. Objects made with new can delete themselves
// in an override; nothing in DestroyWindow uses the object afterwards.
void CWnd::PostNcDestroy() {}

// ---- messages ---------------------------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
    // Each child gets the message before its own descendants. Its object is looked up only after
    // the message, so a child destroyed by the handler is not entered. bOnlyPerm is merely passed
    // along.
    for (auto& c : mvwin::ChildrenOf(m_hWnd)) {
        ::SendMessage(c->hwnd, message, wParam, lParam);
        if (bDeep)
            if (CWnd* child = CWnd::FromHandle(c->hwnd))
                child->SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
    }
}

// Null outside a handler. The structure lives on the stack of MvCallWindowObject, so the pointer
// must not be kept after the handler returns.
const MSG* CWnd::GetCurrentMessage()
{
    return mvwin::t_currentMsg;
}

// Passes on the message as it arrived, so changes a handler makes to its own arguments have no
// effect on the default processing.
LRESULT CWnd::Default()
{
    const MSG* m = mvwin::t_currentMsg;
    if (!m)
        return 0;
    return DefWindowProc(m->message, m->wParam, m->lParam);
}

// The default procedure runs only when OnWndMsg reports the message as not handled.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Commands and notifications take their own routes through OnCommand and OnNotify; the rest are
// looked up in the message map. On FALSE *pResult is not to be used, as WindowProc replaces it
// with the default result.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        LRESULT r = 0;
        if (nm && OnNotify(wParam, lParam, &r)) {
            *pResult = r;
            return TRUE;
        }
        return FALSE;
    }
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), message, 0, 0);
    if (!e)
        return FALSE;
    MvMsgCall call;
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    // An entry was found, but its handler can still decline by returning FALSE; the message then
    // goes to the default procedure and call.result is dropped.
    if (!e->pfn(this, call))
        return FALSE;
    *pResult = call.result;
    return TRUE;
}

// The low word of wParam is the command id, the high word the notification code, and lParam the
// control. Code 0x0300 from control 1001 (0x03E9) arrives as 0x030003E9. A null control means a
// menu item or accelerator.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    if (!hWndCtrl) {
        // A menu item or accelerator: a command whose item is disabled does not run.
        struct CTestCmdUI : CCmdUI {
            // Starts as TRUE so that a command without an update handler is allowed to run. The
            // other setters are empty because this object just asks for the state and has no menu
            // item to change.
            BOOL enabled = TRUE;
            void Enable(BOOL bOn) override
            {
                enabled = bOn;
                m_bEnableChanged = TRUE;
            }
            void SetCheck(int) override {}
            void SetRadio(BOOL) override {}
            void SetText(LPCTSTR) override {}
        } test;
        test.m_nID = nID;
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &test, nullptr);
        // TRUE counts the disabled command as dealt with, so it goes no further.
        if (!test.enabled)
            return TRUE;
        nCode = CN_COMMAND;
    } else {
        CWnd* ctrl = CWnd::FromHandle(hWndCtrl);
        LRESULT r = 0;
        // The control gets the first chance to handle its own notification; only if it declines
        // does it go on through this window's OnCmdMsg.
        if (ctrl && ctrl->OnChildNotify(WM_COMMAND, wParam, lParam, &r))
            return TRUE;
        // Code 0 is what a button click carries, so buttons and menu items with the same id reach
        // the same command handlers.
        if (nCode == 0)
            nCode = CN_COMMAND;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

// OnWndMsg has already checked that lParam is not null; another caller must do the same.
BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (CWnd* ctrl = CWnd::FromHandle(nm->hwndFrom))
        if (ctrl->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult))
            return TRUE;
    // Carries the result pointer along with the header, so a handler reached through OnCmdMsg can
    // set the value WM_NOTIFY returns.
    AFX_NOTIFY notify{pResult, nm};
    // The code goes in the low word and WM_NOTIFY in the high word, which keeps notifications
    // apart from command codes. NM_CLICK (-2) has the low word 0xFFFE and becomes 0x004EFFFE.
    return OnCmdMsg(static_cast<UINT>(nm->idFrom),
                    static_cast<int>(MAKELONG(static_cast<WORD>(nm->code), WM_NOTIFY)), &notify, nullptr);
}

// Runs in the control for a message that was sent to its parent. TRUE means the control has
// handled it and the parent does not look further; messages other than WM_NOTIFY and WM_COMMAND
// are declined.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    UINT code;
    AFX_NOTIFY notify{pResult, nullptr};
    MvMsgCall call;
    if (message == WM_NOTIFY) {
        notify.pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        code = notify.pNMHDR->code;
        call.pExtra = &notify;
    } else if (message == WM_COMMAND) {
        code = HIWORD(wParam);
    } else {
        return FALSE;
    }
    // Reflected messages are looked up under an offset, so a control's handler for its own
    // notification is not mixed up with one for the same message from its children.
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + message, code, 0);
    if (!e)
        return FALSE;
    call.message = WM_REFLECT_BASE + message;
    call.wParam = wParam;
    call.lParam = lParam;
    return e->pfn(this, call);
}

// FALSE means the message was not used up and is to be dispatched as usual.
BOOL CWnd::PreTranslateMessage(MSG* pMsg)
{
    return FALSE;
}

// ---- relations --------------------------------------------------------------------------------

CWnd* CWnd::GetParent() const
{
    // The parent comes first, then the owner, so a dialog without a parent yields its owner.
    // GetOwner asks in the opposite order.
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!rec)
        return nullptr;
    return CWnd::FromHandle(rec->parent ? rec->parent : rec->owner);
}

// For a child the new parent must exist, otherwise nothing changes and null is returned. For a
// top-level window only the owner changes and no widget is moved.
CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!rec)
        return nullptr;
    CWnd* old = GetParent();
    HWND np = pWndNewParent ? pWndNewParent->m_hWnd : nullptr;
    auto prec = mvwin::FindWnd(np);
    if (rec->style & WS_CHILD) {
        if (!prec)
            return nullptr;
        rec->parent = np;
        rec->outer->setParent(prec->client);
        // Qt hides a widget when its parent is changed, so a visible window has to be shown again.
        if (rec->style & WS_VISIBLE)
            rec->outer->show();
    } else {
        rec->owner = np;
    }
    return old;
}

CWnd* CWnd::GetOwner() const
{
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!rec)
        return nullptr;
    return CWnd::FromHandle(rec->owner ? rec->owner : rec->parent);
}

void CWnd::SetOwner(CWnd* pOwnerWnd)
{
    if (auto rec = mvwin::FindWnd(m_hWnd))
        rec->owner = pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr;
}

// Follows the parents up to the first window without WS_CHILD, which may be this window itself.
// Owners are not followed.
CWnd* CWnd::GetTopLevelParent() const
{
    auto rec = mvwin::FindWnd(m_hWnd);
    while (rec && (rec->style & WS_CHILD))
        rec = mvwin::FindWnd(rec->parent);
    return rec ? CWnd::FromHandle(rec->hwnd) : nullptr;
}

// The neighbours follow ChildrenOf, so first, next and last mean order of creation and not the
// stacking order on the screen.
CWnd* CWnd::GetWindow(UINT nCmd) const
{
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!rec)
        return nullptr;
    if (nCmd == GW_OWNER)
        return CWnd::FromHandle(rec->owner);
    if (nCmd == GW_CHILD) {
        auto kids = mvwin::ChildrenOf(m_hWnd);
        return kids.empty() ? nullptr : CWnd::FromHandle(kids.front()->hwnd);
    }
    auto sibs = mvwin::ChildrenOf(rec->parent);
    if (sibs.empty())
        return nullptr;
    // If this window is not in the list, i ends up equal to the size, and both next and previous
    // give null.
    size_t i = 0;
    while (i < sibs.size() && sibs[i]->hwnd != m_hWnd)
        ++i;
    switch (nCmd) {
    case GW_HWNDFIRST:
        return CWnd::FromHandle(sibs.front()->hwnd);
    case GW_HWNDLAST:
        return CWnd::FromHandle(sibs.back()->hwnd);
    case GW_HWNDNEXT:
        return i + 1 < sibs.size() ? CWnd::FromHandle(sibs[i + 1]->hwnd) : nullptr;
    case GW_HWNDPREV:
        return i > 0 && i < sibs.size() ? CWnd::FromHandle(sibs[i - 1]->hwnd) : nullptr;
    default:
        return nullptr;
    }
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return CWnd::FromHandle(::GetDlgItem(m_hWnd, nID));
}

int CWnd::GetDlgCtrlID() const
{
    auto rec = mvwin::FindWnd(m_hWnd);
    return rec ? static_cast<int>(rec->id) : 0;
}

int CWnd::SetDlgCtrlID(int nID)
{
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!rec)
        return 0;
    int old = static_cast<int>(rec->id);
    rec->id = static_cast<UINT>(nID);
    return old;
}

CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const
{
    // Direct children first, then deeper.
    if (CWnd* w = GetDlgItem(nID))
        return w;
    for (auto& c : mvwin::ChildrenOf(m_hWnd))
        if (CWnd* child = CWnd::FromHandle(c->hwnd))
            if (CWnd* found = child->GetDescendantWindow(nID, bOnlyPerm))
                return found;
    return nullptr;
}

BOOL CWnd::IsChild(const CWnd* pWnd) const
{
    return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd);
}

BOOL IsWindow(HWND hWnd)
{
    auto rec = mvwin::FindWnd(hWnd);
    return rec && !rec->destroyed;
}

HWND GetParent(HWND hWnd)
{
    auto rec = mvwin::FindWnd(hWnd);
    if (!rec)
        return nullptr;
    return rec->parent ? rec->parent : rec->owner;
}

// Looks at direct children only. If several share an id, the one created first is returned.
HWND GetDlgItem(HWND hDlg, int nID)
{
    for (auto& c : mvwin::ChildrenOf(hDlg))
        if (c->id == static_cast<UINT>(nID))
            return c->hwnd;
    return nullptr;
}

// Finds a descendant at any depth. The walk stops at the first non-child window, so a popup does
// not count as a child of its owner, and a window is not its own child.
BOOL IsChild(HWND hWndParent, HWND hWnd)
{
    auto rec = mvwin::FindWnd(hWnd);
    while (rec && (rec->style & WS_CHILD)) {
        if (rec->parent == hWndParent)
            return TRUE;
        rec = mvwin::FindWnd(rec->parent);
    }
    return FALSE;
}

LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex)
{
    auto rec = mvwin::FindWnd(hWnd);
    if (!rec)
        return 0;
    switch (nIndex) {
    case GWL_STYLE:
        return static_cast<LONG_PTR>(rec->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(rec->exStyle);
    case GWL_ID:
        return static_cast<LONG_PTR>(rec->id);
    default:
        return 0;
    }
}

// Returns the previous value, or 0 for an unknown window or index. A new style acts on the widgets
// at once.
LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR value)
{
    auto rec = mvwin::FindWnd(hWnd);
    if (!rec)
        return 0;
    LONG_PTR old = GetWindowLongPtr(hWnd, nIndex);
    switch (nIndex) {
    case GWL_STYLE: {
        // Changing WS_VISIBLE this way shows or hides the widget without the WM_SHOWWINDOW message
        // and the focus handling that ShowWindow adds.
        bool wasVisible = (rec->style & WS_VISIBLE) != 0;
        rec->style = static_cast<DWORD>(value);
        bool visible = (rec->style & WS_VISIBLE) != 0;
        if (wasVisible != visible)
            mvwin::ApplyVisibility(*rec, visible);
        // The bars are brought up to date before the layout, which works with the new styles.
        mvwin::SyncScrollBar(*rec, SB_HORZ);
        mvwin::SyncScrollBar(*rec, SB_VERT);
        mvwin::LayoutWindow(*rec);
        break;
    }
    case GWL_EXSTYLE:
        rec->exStyle = static_cast<DWORD>(value);
        mvwin::LayoutWindow(*rec);
        break;
    case GWL_ID:
        rec->id = static_cast<UINT>(value);
        break;
    default:
        return 0;
    }
    return old;
}

// The desktop has no record. MapWindowPoints takes the same null as screen coordinates.
HWND GetDesktopWindow()
{
    return nullptr;
}

// ---- state and text ---------------------------------------------------------------------------

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(GetWindowLongPtr(m_hWnd, GWL_STYLE));
}
DWORD CWnd::GetExStyle() const
{
    return static_cast<DWORD>(GetWindowLongPtr(m_hWnd, GWL_EXSTYLE));
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD old = GetStyle();
    // Removal comes before adding, so a bit named in both ends up set. If nothing changes the
    // result is FALSE and no layout is done. nFlags is not used.
    DWORD now = (old & ~dwRemove) | dwAdd;
    if (now == old)
        return FALSE;
    SetWindowLongPtr(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(now));
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD old = GetExStyle();
    DWORD now = (old & ~dwRemove) | dwAdd;
    if (now == old)
        return FALSE;
    SetWindowLongPtr(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(now));
    return TRUE;
}

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    // Sent as a message so that a control with its own text storage can handle it; otherwise
    // DefWindowProc stores the text in the record.
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString));
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
{
    return static_cast<int>(::SendMessage(m_hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                          reinterpret_cast<LPARAM>(lpszStringBuf)));
}

// Asks for the length, then fetches with room for the terminating zero.
CString mvwin::WindowTextOf(HWND h)
{
    int n = static_cast<int>(::SendMessage(h, WM_GETTEXTLENGTH, 0, 0));
    if (n <= 0)
        return CString();
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    ::SendMessage(h, WM_GETTEXT, static_cast<WPARAM>(n + 1), reinterpret_cast<LPARAM>(buf.data()));
    // The window may deliver fewer characters than it announced, so the string is cut at the first
    // zero.
    buf.resize(std::strlen(buf.c_str()));
    return CString(buf);
}

void CWnd::GetWindowText(CString& rString) const
{
    rString = mvwin::WindowTextOf(m_hWnd);
}

int CWnd::GetWindowTextLength() const
{
    return static_cast<int>(::SendMessage(m_hWnd, WM_GETTEXTLENGTH, 0, 0));
}

// Returns whether the window was visible before. WM_SHOWWINDOW is sent only when that changes, and
// before the style bit does.
BOOL CWnd::ShowWindow(int nCmdShow)
{
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!rec)
        return FALSE;
    BOOL wasVisible = (rec->style & WS_VISIBLE) != 0;
    // Kept because both bits are cleared below; a plain show of a window that is not on the screen
    // puts them back.
    const DWORD stateBefore = rec->style & (WS_MAXIMIZE | WS_MINIMIZE);
    bool show = nCmdShow != SW_HIDE;
    if (show != static_cast<bool>(wasVisible))
        SendMessage(WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!show) {
        if (wasVisible) {
            // Focus and activation are handed on before the window disappears.
            mvwin::RevertFocusToParent(m_hWnd);
            mvwin::PassActivationOn(m_hWnd);
        }
        rec->style &= ~WS_VISIBLE;
        mvwin::ApplyVisibility(*rec, false);
        // If the focus is still in this window or below it after that, it is cleared.
        if (::IsChild(m_hWnd, ::GetFocus()) || ::GetFocus() == m_hWnd)
            mvwin::FocusChanged(nullptr);
        return wasVisible;
    }
    rec->style |= WS_VISIBLE;
    // The state is worked out afresh for each show. A command that matches none of the cases below
    // leaves both bits clear, which is the normal size.
    rec->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    if (nCmdShow == SW_SHOW || nCmdShow == SW_SHOWNA) {
        // A plain show keeps the size and state the window has (the user may have maximised it
        // through the window manager).
        if (rec->outer && rec->outer->isWindow() && rec->outer->isVisible())
            rec->style |= rec->outer->isMinimized()   ? WS_MINIMIZE
                          : rec->outer->isMaximized() ? WS_MAXIMIZE
                                                      : 0;
        else
            rec->style |= stateBefore;
    } else if (nCmdShow == SW_SHOWMAXIMIZED) {
        rec->style |= WS_MAXIMIZE;
    } else if (nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINIMIZED || nCmdShow == SW_SHOWMINNOACTIVE) {
        rec->style |= WS_MINIMIZE;
    }
    mvwin::ApplyVisibility(*rec, true);
    mvwin::LayoutWindow(*rec);
    // Child windows are not activated, nor is a window shown with one of the no-activate commands.
    if (!(rec->style & WS_CHILD) && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE &&
        nCmdShow != SW_SHOWMINNOACTIVE)
        SetActiveWindow();
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}
BOOL IsWindowVisible(HWND hWnd)
{
    return mvwin::IsVisibleChain(hWnd);
}

// Returns whether the window was disabled before. If the state already matches, it returns early
// and sends no WM_ENABLE.
BOOL CWnd::EnableWindow(BOOL bEnable)
{
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!rec)
        return FALSE;
    BOOL wasDisabled = (rec->style & WS_DISABLED) != 0;
    if (static_cast<bool>(bEnable) == !wasDisabled)
        return wasDisabled;
    if (bEnable)
        rec->style &= ~WS_DISABLED;
    else
        rec->style |= WS_DISABLED;
    if (rec->outer)
        mvwin::SetOuterEnabled(*rec, bEnable != FALSE);
    // A disabled window must not keep receiving the keyboard.
    if (!bEnable && (::GetFocus() == m_hWnd))
        mvwin::FocusChanged(nullptr);
    SendMessage(WM_ENABLE, bEnable, 0);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}
BOOL IsWindowEnabled(HWND hWnd)
{
    auto rec = mvwin::FindWnd(hWnd);
    // Looks at this window's own flag; a disabled parent does not change the answer.
    return rec && !(rec->style & WS_DISABLED);
}

BOOL CWnd::IsIconic() const
{
    auto rec = mvwin::FindWnd(m_hWnd);
    // Asks the widget and not the style bits, because the user can minimise or restore the window
    // through the window manager.
    return rec && rec->outer && rec->outer->isMinimized();
}

BOOL CWnd::IsZoomed() const
{
    auto rec = mvwin::FindWnd(m_hWnd);
    return rec && rec->outer && rec->outer->isMaximized();
}

// ---- geometry ---------------------------------------------------------------------------------

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    SetWindowPos(HWND_TOP, x, y, nWidth, nHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
               bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // A null window means the top of the stacking order.
    HWND after = pWndInsertAfter ? pWndInsertAfter->m_hWnd : HWND_TOP;
    return SetWindowPos(after, x, y, cx, cy, nFlags);
}

// Lets the window adjust the request, then applies geometry, stacking and visibility, and reports
// the result. Coordinates are relative to the parent for a child and to the screen otherwise.
BOOL CWnd::SetWindowPos(HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!rec)
        return FALSE;
    WINDOWPOS wp{m_hWnd, hWndInsertAfter, x, y, cx, cy, nFlags};
    // The handler may change wp. From here on its fields count, not the parameters.
    SendMessage(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    RECT old = mvwin::WindowRectOf(*rec);
    int nx = (wp.flags & SWP_NOMOVE) ? old.left : wp.x;
    int ny = (wp.flags & SWP_NOMOVE) ? old.top : wp.y;
    // Negative sizes become 0. A window at (10, 10) sized 100 by 50, called with SWP_NOMOVE, width
    // 200 and height -5, stays at (10, 10) and becomes 200 by 0: sized but not moved.
    int ncx = (wp.flags & SWP_NOSIZE) ? old.right - old.left : mv_max(0, wp.cx);
    int ncy = (wp.flags & SWP_NOSIZE) ? old.bottom - old.top : mv_max(0, wp.cy);
    bool moved = nx != old.left || ny != old.top;
    bool sized = ncx != old.right - old.left || ncy != old.bottom - old.top;
    if (moved || sized)
        mvwin::SetWindowGeometry(*rec, nx, ny, ncx, ncy);
    if (!(wp.flags & SWP_NOZORDER) && rec->outer) {
        HWND after = wp.hwndInsertAfter;
        if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
            bool top = after == HWND_TOPMOST;
            if (top)
                rec->exStyle |= WS_EX_TOPMOST;
            else
                rec->exStyle &= ~WS_EX_TOPMOST;
            if (rec->outer->isWindow()) {
                // Qt hides a top-level widget when its window flags change, so the visibility is
                // noted first and restored after.
                bool visible = rec->outer->isVisible();
                rec->outer->setWindowFlag(Qt::WindowStaysOnTopHint, top);
                if (visible)
                    rec->outer->show();
            }
            rec->outer->raise();
        } else if (after == HWND_TOP) {
            rec->outer->raise();
        } else if (after == HWND_BOTTOM) {
            rec->outer->lower();
        } else if (auto a = mvwin::FindWnd(after); a && a->outer) {
            // The given window is the one that comes before this one, so this one goes beneath it.
            rec->outer->stackUnder(a->outer);
        }
    }
    // Shown after the geometry is set, so the window appears in its final place. If both flags are
    // given, showing wins.
    if (wp.flags & SWP_SHOWWINDOW)
        ShowWindow((wp.flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (wp.flags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    if (moved)
        SendMessage(WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(nx), static_cast<WORD>(ny)));
    if (sized || (wp.flags & SWP_FRAMECHANGED))
        mvwin::LayoutWindow(*rec);
    // The real position and size are written back, so WM_WINDOWPOSCHANGED carries valid numbers
    // even with SWP_NOMOVE or SWP_NOSIZE.
    wp.x = nx;
    wp.y = ny;
    wp.cx = ncx;
    wp.cy = ncy;
    SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    return TRUE;
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    ::GetClientRect(m_hWnd, lpRect);
}
void CWnd::GetWindowRect(LPRECT lpRect) const
{
    ::GetWindowRect(m_hWnd, lpRect);
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    auto rec = mvwin::FindWnd(hWnd);
    if (!rec || !lpRect)
        return FALSE;
    // The client size is read under the record's lock so that width and height belong together
    // when another thread asks.
    std::lock_guard<std::recursive_mutex> g(rec->lock);
    *lpRect = RECT{0, 0, rec->clientSize.width(), rec->clientSize.height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    auto rec = mvwin::FindWnd(hWnd);
    if (!rec || !lpRect)
        return FALSE;
    RECT r = mvwin::WindowRectOf(*rec);
    // WindowRectOf gives a child's rectangle relative to its parent. With the parent's client
    // origin at (100, 50) on the screen, (10, 10, 60, 30) becomes (110, 60, 160, 80).
    if (rec->style & WS_CHILD) {
        if (auto p = mvwin::FindWnd(rec->parent)) {
            POINT o = mvwin::ClientOriginOnScreen(*p);
            ::OffsetRect(&r, o.x, o.y);
        }
    }
    *lpRect = r;
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    auto rec = mvwin::FindWnd(hWnd);
    if (!rec)
        return FALSE;
    POINT o = mvwin::ClientOriginOnScreen(*rec);
    lpPoint->x += o.x;
    lpPoint->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    auto rec = mvwin::FindWnd(hWnd);
    if (!rec)
        return FALSE;
    POINT o = mvwin::ClientOriginOnScreen(*rec);
    lpPoint->x -= o.x;
    lpPoint->y -= o.y;
    return TRUE;
}

// Shifts points from one window's client area to another's; null stands for the screen. With
// client origins (100, 50) and (30, 20) each point moves by 70 and 30, and the two offsets come
// back packed in the low and high words.
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints)
{
    POINT from{0, 0}, to{0, 0};
    if (hWndFrom)
        ::ClientToScreen(hWndFrom, &from);
    if (hWndTo)
        ::ClientToScreen(hWndTo, &to);
    int dx = from.x - to.x, dy = from.y - to.y;
    for (UINT i = 0; i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const
{
    ::ClientToScreen(m_hWnd, lpPoint);
}
void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}
void CWnd::ScreenToClient(LPPOINT lpPoint) const
{
    ::ScreenToClient(m_hWnd, lpPoint);
}
void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
}
void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const
{
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, lpPoint, nCount);
}
void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const
{
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    RECT me;
    GetWindowRect(&me);
    RECT area;
    // GetOwner falls back to the parent, so a child without an owner is centred in its parent.
    // With neither, the free area of the primary screen is used.
    CWnd* around = pAlternateOwner ? pAlternateOwner : GetOwner();
    if (around) {
        around->GetWindowRect(&area);
    } else {
        QScreen* screen = QGuiApplication::primaryScreen();
        QRect s = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        // QRect::right() is left + width - 1, while a RECT's right edge lies just outside, so the
        // edges are computed from the size.
        area = RECT{s.left(), s.top(), s.left() + s.width(), s.top() + s.height()};
    }
    int w = me.right - me.left, h = me.bottom - me.top;
    // A window of 300 by 200 in the area (0, 0, 1000, 800) goes to x 350, y 300.
    int x = (area.left + area.right - w) / 2, y = (area.top + area.bottom - h) / 2;
    POINT p{x, y};
    // The position was worked out on the screen, but SetWindowPos expects a child's position
    // relative to its parent.
    if (GetStyle() & WS_CHILD)
        ::ScreenToClient(::GetParent(m_hWnd), &p);
    SetWindowPos(HWND_TOP, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::BringWindowToTop()
{
    SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const
{
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!rec || !lpwndpl || !rec->outer)
        return FALSE;
    // For a top-level window the normal geometry is the one it returns to after being maximised or
    // minimised. It can be invalid before the window was first shown, and the current geometry is
    // then used.
    QRect n = rec->outer->isWindow() ? rec->outer->normalGeometry() : rec->outer->geometry();
    if (!n.isValid())
        n = rec->outer->geometry();
    lpwndpl->length = sizeof(WINDOWPLACEMENT);
    lpwndpl->flags = 0;
    // Minimised first: a minimised window may also keep its maximised state for later.
    lpwndpl->showCmd = !(rec->style & WS_VISIBLE)  ? SW_HIDE
                       : rec->outer->isMinimized() ? SW_SHOWMINIMIZED
                       : rec->outer->isMaximized() ? SW_SHOWMAXIMIZED
                                                   : SW_SHOWNORMAL;
    // A minimised window that was maximised comes back maximised.
    if (rec->outer->isMinimized() && (rec->outer->windowState() & Qt::WindowMaximized))
        lpwndpl->flags |= WPF_RESTORETOMAXIMIZED;
    lpwndpl->ptMinPosition = POINT{-1, -1};
    lpwndpl->ptMaxPosition = POINT{-1, -1};
    lpwndpl->rcNormalPosition = RECT{n.left(), n.top(), n.left() + n.width(), n.top() + n.height()};
    return TRUE;
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl)
{
    if (!lpwndpl || !m_hWnd)
        return FALSE;
    const RECT& r = lpwndpl->rcNormalPosition;
    // The normal rectangle is set before the show state, so that a window then maximised has this
    // size to return to.
    MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    ShowWindow(static_cast<int>(lpwndpl->showCmd));
    // Moving and showing send messages whose handlers may destroy the window, so the record is
    // looked up again.
    auto rec = mvwin::FindWnd(m_hWnd);
    if (rec && rec->outer && rec->outer->isWindow() && (rec->style & WS_MINIMIZE) &&
        (lpwndpl->flags & WPF_RESTORETOMAXIMIZED))
        rec->outer->setWindowState(rec->outer->windowState() | Qt::WindowMaximized);
    return TRUE;
}

// ---- default handlers ---------------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT)
{
    // These default handlers ignore their arguments and pass the current message on through
    // Default. An override that changes an argument and calls the base therefore does not change
    // what the default procedure sees.
    return static_cast<int>(Default());
}
void CWnd::OnDestroy()
{
    Default();
}
void CWnd::OnNcDestroy()
{
    Default();
}
void CWnd::OnClose()
{
    // The default processing destroys the window. An override that wants to keep it open must not
    // call the base.
    Default();
}
void CWnd::OnPaint()
{
    // The default processing takes the invalid area away. An override that neither uses a CPaintDC
    // nor calls the base leaves it in place, and FindPaintWindow will pick the window again.
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnMove(int, int)
{
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}
void CWnd::OnEnable(BOOL)
{
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}
int CWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    return static_cast<int>(Default());
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*)
{
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint)
{
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    // Unhandled wheel messages are sent on to the parent, so an override that scrolls should not
    // also call the base, or the parent may scroll too.
    return static_cast<BOOL>(Default());
}
void CWnd::OnNcMouseMove(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL)
{
    Default();
}
void CWnd::OnWindowPosChanging(WINDOWPOS*)
{
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*)
{
    Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
    Default();
}
void CWnd::OnSysColorChange()
{
    Default();
}
BOOL CWnd::OnDeviceChange(UINT, DWORD_PTR)
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnCaptureChanged(CWnd*)
{
    Default();
}
void CWnd::OnDropFiles(HDROP)
{
    Default();
}

// The cast is unchecked, so lParam must hold the handle of a scroll bar control or null. Null
// gives null.
CScrollBar* MvScrollBarOf(LPARAM lParam)
{
    return reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam)));
}

// ---- the default window procedure -----------------------------------------------------------------

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// The standard behaviour for messages no handler took. An unknown window answers 0.
LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto rec = mvwin::FindWnd(hWnd);
    if (!rec)
        return 0;
    switch (message) {
    case WM_PAINT: {
        // Nothing draws: the area is erased if asked and counts as painted.
        bool erase = false;
        QRegion area = mvwin::TakeInvalid(*rec, &erase);
        if (erase)
            mvwin::EraseBackground(*rec, area);
        return 0;
    }
    case WM_ERASEBKGND:
        mvwin::EraseForDc(*rec, reinterpret_cast<HDC>(wParam));
        return 1;
    // A nonzero high word means the window is minimised, and it then does not take the focus.
    case WM_ACTIVATE:
        // An activated window takes the focus unless something inside it has it.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && !::IsChild(hWnd, ::GetFocus()))
            ::SetFocus(hWnd);
        return 0;
    case WM_CLOSE:
        ::DestroyWindow(hWnd);
        return 0;
    case WM_SETTEXT: {
        auto* text = reinterpret_cast<LPCTSTR>(lParam);
        rec->text = text ? text : "";
        // Only a top-level window has a title bar to update; other windows just store the text.
        if (rec->outer && rec->outer->isWindow())
            rec->outer->setWindowTitle(QString::fromStdString(rec->text));
        return TRUE;
    }
    case WM_GETTEXT:
        return mvwin::CopyToBuffer(rec->text, reinterpret_cast<LPTSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(rec->text.size());
    case WM_SETCURSOR:
        // The parent is asked first, and it asks its own parent in turn, so the outermost window
        // that sets a cursor wins. The class cursor applies only over the client area.
        if ((rec->style & WS_CHILD) && rec->parent &&
            ::SendMessage(rec->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        if (LOWORD(lParam) == HTCLIENT && rec->classCursor) {
            ::SetCursor(rec->classCursor);
            return TRUE;
        }
        return FALSE;
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
        // Travels up through the parents until one handles it or a non-child window is reached.
        if ((rec->style & WS_CHILD) && rec->parent)
            return ::SendMessage(rec->parent, message, wParam, lParam);
        return 0;
    case WM_MOUSEACTIVATE:
        if ((rec->style & WS_CHILD) && rec->parent) {
            // A nonzero answer from the parent overrides the default of activating.
            LRESULT r = ::SendMessage(rec->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r)
                return r;
        }
        return MA_ACTIVATE;
    case WM_NCHITTEST: {
        if (!rec->outer || !rec->client)
            return HTCLIENT;
        // The position is in screen coordinates, with signed parts for monitors left of or above
        // the primary one. The client area is tested before the outer widget, so only the rest
        // counts as border.
        const QPoint g(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (rec->client->rect().contains(rec->client->mapFromGlobal(g)))
            return HTCLIENT;
        return rec->outer->rect().contains(rec->outer->mapFromGlobal(g)) ? HTBORDER : HTNOWHERE;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        // A press handed on by the program to where a menu bar or a combo box lies opens it.
        mvwin::PressToolkitWidget(*rec, message, lParam);
        return 0;
    case WM_SYSCHAR:
        // Bit 29 says that Alt was held down, so only Alt with a letter opens a menu.
        if (lParam & (static_cast<LPARAM>(1) << 29))
            mvwin::OpenMenuOfLetter(hWnd, static_cast<char>(wParam));
        return 0;
    case WM_QUERYAFXWNDPROC:
        return 1;
    default:
        return 0;
    }
}

// ---- scroll bars ------------------------------------------------------------------------------------

namespace {

// The largest position leaves one full page visible: with range 0 to 99 and page 10 it is 90, so
// 95 becomes 90. A page of 0 allows 99, and a page larger than the range gives nMin.
int ClampScrollPos(const SCROLLINFO& si, int pos)
{
    int maxPos = si.nMax - mv_max(static_cast<int>(si.nPage) - 1, 0);
    return mv_max(si.nMin, mv_min(pos, mv_max(si.nMin, maxPos)));
}

} // namespace

// Takes over the fields named in the mask: range first, then the page that depends on it, then the
// position. bRedraw has no effect.
BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw)
{
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!rec || !lpScrollInfo || (nBar != SB_HORZ && nBar != SB_VERT))
        return FALSE;
    SCROLLINFO& si = rec->si[nBar];
    UINT mask = lpScrollInfo->fMask;
    if (mask & SIF_RANGE) {
        si.nMin = lpScrollInfo->nMin;
        // A maximum below the minimum is raised to it, so the range holds at least one position.
        si.nMax = mv_max(lpScrollInfo->nMin, lpScrollInfo->nMax);
    }
    // The page is limited to the number of positions, 100 for the range 0 to 99.
    if (mask & SIF_PAGE)
        si.nPage = mv_min(lpScrollInfo->nPage, static_cast<UINT>(si.nMax - si.nMin + 1));
    if (mask & SIF_POS)
        si.nPos = lpScrollInfo->nPos;
    // Done even when no position was given, since a smaller range or larger page can leave the old
    // one outside.
    si.nPos = ClampScrollPos(si, si.nPos);
    // The bar is shown while the range is larger than a page (or when asked to stay).
    DWORD styleBit = nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
    bool needed = si.nMax > si.nMin && static_cast<UINT>(si.nMax - si.nMin + 1) > si.nPage;
    // SIF_DISABLENOSCROLL keeps a bar that is already there; it does not bring up one that is not.
    bool show = needed || ((mask & SIF_DISABLENOSCROLL) && (rec->style & styleBit));
    if (mask & (SIF_RANGE | SIF_PAGE)) {
        if (show)
            rec->style |= styleBit;
        else
            rec->style &= ~styleBit;
        // The window is laid out again only when the bar appears or disappears, because that
        // changes the client area. A new position or range alone just updates the bar.
        if (show != rec->barShown[nBar]) {
            rec->barShown[nBar] = show;
            mvwin::SyncScrollBar(*rec, nBar);
            mvwin::LayoutWindow(*rec);
            return TRUE;
        }
    }
    mvwin::SyncScrollBar(*rec, nBar);
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask)
{
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!rec || !lpScrollInfo || (nBar != SB_HORZ && nBar != SB_VERT))
        return FALSE;
    const SCROLLINFO& si = rec->si[nBar];
    // Overwrites the caller's mask with nMask; fields that were not asked for keep their old
    // contents.
    lpScrollInfo->fMask = nMask;
    if (nMask & SIF_RANGE) {
        lpScrollInfo->nMin = si.nMin;
        lpScrollInfo->nMax = si.nMax;
    }
    if (nMask & SIF_PAGE)
        lpScrollInfo->nPage = si.nPage;
    if (nMask & SIF_POS)
        lpScrollInfo->nPos = si.nPos;
    if (nMask & SIF_TRACKPOS)
        lpScrollInfo->nTrackPos = si.nTrackPos;
    return TRUE;
}

int CWnd::GetScrollPos(int nBar) const
{
    auto rec = mvwin::FindWnd(m_hWnd);
    return rec && (nBar == SB_HORZ || nBar == SB_VERT) ? rec->si[nBar].nPos : 0;
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw)
{
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!rec || (nBar != SB_HORZ && nBar != SB_VERT))
        return 0;
    int old = rec->si[nBar].nPos;
    // The mask names the position alone, so the zeros for range and page are ignored.
    // SetScrollInfo limits the position; the value returned is the one before.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, nPos, 0};
    SetScrollInfo(nBar, &si, bRedraw);
    return old;
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
    // The page size stays as it is. The position is limited to the new range, and the bar may
    // appear or vanish as a result.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    SetScrollInfo(nBar, &si, bRedraw);
}

void CWnd::GetScrollRange(int nBar, int* lpMinPos, int* lpMaxPos) const
{
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!rec || (nBar != SB_HORZ && nBar != SB_VERT))
        return;
    if (lpMinPos)
        *lpMinPos = rec->si[nBar].nMin;
    if (lpMaxPos)
        *lpMaxPos = rec->si[nBar].nMax;
}

int CWnd::GetScrollLimit(int nBar)
{
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!rec || (nBar != SB_HORZ && nBar != SB_VERT))
        return 0;
    const SCROLLINFO& si = rec->si[nBar];
    // The same limit that ClampScrollPos applies: 90 for the range 0 to 99 with page 10.
    return mv_max(si.nMin, si.nMax - mv_max(static_cast<int>(si.nPage) - 1, 0));
}

// Shows or hides the bars whatever the range is. The next SetScrollInfo call with a range or page
// decides again from the numbers.
void CWnd::ShowScrollBar(UINT nBar, BOOL bShow)
{
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!rec)
        return;
    for (int which : {SB_HORZ, SB_VERT}) {
        if (!(nBar == SB_BOTH || static_cast<int>(nBar) == which))
            continue;
        DWORD bit = which == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
        if (bShow)
            rec->style |= bit;
        else
            rec->style &= ~bit;
        rec->barShown[which] = bShow != FALSE;
        mvwin::SyncScrollBar(*rec, which);
    }
    // Laid out once after the loop, so SB_BOTH does not resize the client area twice.
    mvwin::LayoutWindow(*rec);
}
