// Keyboard state, characters from keys, focus, capture and cursors.
#include <QApplication>
#include <QByteArray>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QVariant>
#include <QGuiApplication>
#include <QWidget>

#include <array>
#include <map>

#include "platform/base/Resource.h"
#include "platform/window/Wnd.h"
#include "platform/window/WndImpl.h"

namespace mvwin {

// Keeps the program's own record of key states, focus, capture, activation and cursor, and answers
// the system-style calls from it. Toolkit events and key messages taken from the queue write one
// key table, which the key queries and mouse flags read. Focus, capture and activation share a
// pattern: the global handle is exchanged first, the old and new windows are told by messages, and
// the toolkit widget is brought into line afterwards. Because the handle changes first, handlers
// that ask back see the new state, and a repeated report of the same focus or activation ends at
// once.
std::atomic<HWND> g_focus{nullptr};
std::atomic<HWND> g_capture{nullptr};
std::atomic<HWND> g_active{nullptr};

namespace {

// One byte for each virtual key, holding the down and toggle bits below; atomic so that threads
// other than the user-interface one can read it.
std::array<std::atomic<BYTE>, 256> g_keys{};
constexpr BYTE kKeyDown = 0x80;
constexpr BYTE kKeyToggled = 0x01;

// The text of recent key presses, by the slot number carried in the key message's scan-code byte.
std::mutex g_keyTextMutex;
// Slots are reused in a ring, so a text stays readable only until 255 further texts have been
// remembered.
std::array<std::string, 256> g_keyText;
unsigned g_nextKeySlot = 0;

struct CursorRec {
    QCursor cursor;
};
std::mutex g_cursorMutex;
// Guarded by g_cursorMutex. The map is allocated once and not destroyed, so no QCursor destructor
// runs at program exit, when the toolkit may already be gone.
std::map<HCURSOR, CursorRec>& Cursors()
{
    static auto* cursors = new std::map<HCURSOR, CursorRec>;
    return *cursors;
}
HCURSOR g_currentCursor = nullptr;
HWND g_cursorWindow = nullptr;
// The cursor shows while this is zero or more, so a single ShowCursor(FALSE) from the start value
// hides it.
int g_cursorShowCount = 0;

// Puts the current cursor on the client widget of the window that governs it. Does nothing off the
// user-interface thread or when that window has no client widget; the stored cursor then waits for
// the next call.
void ApplyCursor()
{
    if (!IsGuiThread())
        return;
    // A capturing window decides the cursor even while the pointer is over another window.
    HWND h = g_capture.load() ? g_capture.load() : g_cursorWindow;
    auto rec = FindWnd(h);
    if (!rec || !rec->client)
        return;
    // Blank is the result for a null cursor or a negative show count; a handle that is not in the
    // map falls back to the arrow.
    QCursor cursor(Qt::BlankCursor);
    if (g_currentCursor && g_cursorShowCount >= 0) {
        std::lock_guard<std::mutex> g(g_cursorMutex);
        auto it = Cursors().find(g_currentCursor);
        cursor = it != Cursors().end() ? it->second.cursor : QCursor(Qt::ArrowCursor);
    }
    rec->client->setCursor(cursor);
}

} // namespace

// Records a press or release. The toggle bit flips only when an up key goes down, so auto-repeat
// leaves it alone: from 0x00 a press gives 0x81, a repeat keeps 0x81, the release gives 0x01 and
// the next press 0x80. Codes outside 1 to 255 are ignored.
void NoteKey(int vk, bool down)
{
    if (vk <= 0 || vk > 255)
        return;
    BYTE v = g_keys[static_cast<size_t>(vk)].load();
    if (down && !(v & kKeyDown))
        v ^= kKeyToggled;
    v = static_cast<BYTE>(down ? (v | kKeyDown) : (v & ~kKeyDown));
    g_keys[static_cast<size_t>(vk)] = v;
}

// Brings the table up to date from a live toolkit event: the three modifiers on every event, then
// the key itself if it has a virtual code and is not one of them.
void NoteToolkitKey(int qtKey, Qt::KeyboardModifiers mods, bool down)
{
    MarkQueuedKeysOlder();
    // Drops the saved snapshot, because this event is newer; restoring the snapshot later would
    // overwrite what is recorded below.
    ForgetOlderKeyState();
    const int vk = VirtualKeyOf(qtKey);
    // A modifier key's own event may not count it among the modifiers yet (or still): its press
    // or release says it.
    NoteKey(VK_SHIFT, vk == VK_SHIFT ? down : (mods & Qt::ShiftModifier) != 0);
    NoteKey(VK_CONTROL, vk == VK_CONTROL ? down : (mods & Qt::ControlModifier) != 0);
    NoteKey(VK_MENU, vk == VK_MENU ? down : (mods & Qt::AltModifier) != 0);
    if (vk && vk != VK_SHIFT && vk != VK_CONTROL && vk != VK_MENU)
        NoteKey(vk, down);
}

namespace {
std::atomic<uint64_t> g_pointer{0}; // x in the high half, y in the low one
} // namespace

// The user-interface thread asks the toolkit and stores the answer; other threads get the position
// stored last, which is 0,0 until the first such call.
POINT PointerNow()
{
    if (IsGuiThread()) {
        const QPoint p = QCursor::pos();
        // Both coordinates go into one atomic value so that a reader cannot pair an old x with a
        // new y. The cast to 32 unsigned bits keeps a negative y from spreading its sign into x:
        // -5,10 is stored as 0xFFFFFFFB0000000A.
        g_pointer = (static_cast<uint64_t>(static_cast<uint32_t>(p.x())) << 32) | static_cast<uint32_t>(p.y());
        return POINT{p.x(), p.y()};
    }
    const uint64_t v = g_pointer.load();
    return POINT{static_cast<int32_t>(static_cast<uint32_t>(v >> 32)), static_cast<int32_t>(static_cast<uint32_t>(v))};
}

// Packs the modifiers for a key message's lParam; shift with alt gives 1 | 4 = 5 before the shift.
// The presence bit lets NoteTakenKeyMessage tell "no modifier held" from "nothing recorded".
LPARAM KeyModsBits(bool shift, bool control, bool alt)
{
    const LPARAM bits = (shift ? 1 : 0) | (control ? 2 : 0) | (alt ? 4 : 0);
    return kKeyModsPresent | (bits << kKeyModsFirstBit);
}

namespace {

// The newer state of the keys that an older key message set for its own handling.
struct NewerKeys {
    bool held = false;
    std::array<std::pair<int, BYTE>, 4> keys{};
};
std::mutex g_newerMutex;
NewerKeys g_newer;

} // namespace

void ForgetOlderKeyState()
{
    std::lock_guard<std::mutex> g(g_newerMutex);
    g_newer.held = false;
}

// Ends the temporary older state by writing the saved bytes back whole, toggle bits included.
// Without a held snapshot it changes nothing, so calling it repeatedly does no harm.
void GiveBackNewerKeyState()
{
    if (!IsGuiThread()) // key messages are the user-interface thread's
        return;
    std::lock_guard<std::mutex> g(g_newerMutex);
    if (g_newer.held)
        for (const auto& [vk, v] : g_newer.keys)
            g_keys[static_cast<size_t>(vk)] = v;
    g_newer.held = false;
}

// Makes the key table match the moment a queued key message was made, so that its handler sees the
// modifiers of that moment. For a message marked older, the present state is saved first and
// returns when the next message is taken.
void NoteTakenKeyMessage(const MSG& m)
{
    // Must come before the lock below: it takes the same mutex, which is not recursive. It also
    // runs for messages that are not about keys, so an older state does not outlast its message.
    GiveBackNewerKeyState();
    {
        std::lock_guard<std::mutex> g(g_newerMutex);
        if (m.message < WM_KEYDOWN || m.message > WM_SYSKEYUP || !(m.lParam & kKeyModsPresent))
            return;
        // The snapshot has to be taken before the NoteKey calls below overwrite these entries.
        if ((m.lParam & kKeyStateOlder) && m.wParam > 0 && m.wParam <= 255) {
            g_newer.held = true;
            const int own = static_cast<int>(m.wParam);
            g_newer.keys = {std::pair<int, BYTE>{VK_SHIFT, g_keys[VK_SHIFT].load()},
                            {VK_CONTROL, g_keys[VK_CONTROL].load()},
                            {VK_MENU, g_keys[VK_MENU].load()},
                            {own, g_keys[static_cast<size_t>(own)].load()}};
        }
    }
    const LPARAM bits = m.lParam >> kKeyModsFirstBit;
    NoteKey(VK_SHIFT, (bits & 1) != 0);
    NoteKey(VK_CONTROL, (bits & 2) != 0);
    NoteKey(VK_MENU, (bits & 4) != 0);
    NoteKey(static_cast<int>(m.wParam), m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN);
}

// Takes the full set of held buttons, so a button missing from it is recorded as released. The
// toggle bit is left as it was.
void NoteButtons(unsigned qtButtons)
{
    auto set = [](int vk, bool down) {
        BYTE v = g_keys[static_cast<size_t>(vk)].load();
        g_keys[static_cast<size_t>(vk)] = static_cast<BYTE>(down ? (v | kKeyDown) : (v & ~kKeyDown));
    };
    set(VK_LBUTTON, qtButtons & Qt::LeftButton);
    set(VK_RBUTTON, qtButtons & Qt::RightButton);
    set(VK_MBUTTON, qtButtons & Qt::MiddleButton);
}

// Stores the text a key press produced and builds the lParam that leads TranslateMessage back to
// it. Bits 16 to 23 carry the slot, bit 30 says the key was already down and bit 31 that it is
// going up. A repeat in slot 7 gives 0x40070001; a release without text gives 0xC0000001.
LPARAM RememberKeyText(const std::string& text, bool repeat, bool up)
{
    unsigned slot = 0;
    if (!text.empty()) {
        std::lock_guard<std::mutex> g(g_keyTextMutex);
        // Cycles through 1 to 255: 0 becomes 1, 254 becomes 255, and 255 becomes 1 again.
        g_nextKeySlot = g_nextKeySlot % 255 + 1; // slot 0 means "no text"
        slot = g_nextKeySlot;
        g_keyText[slot] = text;
    }
    LPARAM lp = 1 | (static_cast<LPARAM>(slot) << 16);
    if (repeat || up)
        lp |= static_cast<LPARAM>(1) << 30;
    if (up)
        lp |= static_cast<LPARAM>(1) << 31;
    return lp;
}

// Builds the MK_ flags from the table GetKeyState reads, so while an older key message is handled
// they agree with that message rather than with the keyboard now.
UINT KeyFlagsNow()
{
    UINT f = 0;
    if (g_keys[VK_LBUTTON] & kKeyDown)
        f |= MK_LBUTTON;
    if (g_keys[VK_RBUTTON] & kKeyDown)
        f |= MK_RBUTTON;
    if (g_keys[VK_MBUTTON] & kKeyDown)
        f |= MK_MBUTTON;
    if (g_keys[VK_SHIFT] & kKeyDown)
        f |= MK_SHIFT;
    if (g_keys[VK_CONTROL] & kKeyDown)
        f |= MK_CONTROL;
    return f;
}

void UpdateCursorFor(HWND h, UINT hitTest, UINT mouseMessage)
{
    // Set before the message goes out, because a handler that calls SetCursor reaches ApplyCursor,
    // which must already know this window.
    g_cursorWindow = h;
    // A nonzero answer means the window chose its cursor itself; otherwise the current one is
    // applied.
    if (!::SendMessage(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h),
                       MAKELPARAM(static_cast<WORD>(hitTest), static_cast<WORD>(mouseMessage))))
        ApplyCursor();
}

// Moves the recorded focus and tells both windows. It does not touch the toolkit's focus; SetFocus
// does that afterwards.
void FocusChanged(HWND h)
{
    HWND old = g_focus.exchange(h);
    if (old == h)
        return;
    if (old && IsWindow(old))
        ::SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere; then this window must not be
    // told that it has it.
    if (h && IsWindow(h) && g_focus.load() == h)
        ::SendMessage(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

// Takes the keys away from a child window and everything inside it. Top-level windows are left
// alone, and the parent gets the focus only if the recorded focus was inside h.
void RevertFocusToParent(HWND h)
{
    auto rec = FindWnd(h);
    if (!rec || !(rec->style & WS_CHILD) || !IsGuiThread())
        return;
    const HWND focus = g_focus.load();
    // Worked out before clearFocus, whose focus-out event could change the recorded focus.
    const bool layerInside = focus && (focus == h || ::IsChild(h, focus));
    QWidget* qtFocus = QApplication::focusWidget();
    // Left to itself the toolkit hands the keys to the next widget in its chain (a toolbar's box).
    if (qtFocus && rec->outer && (qtFocus == rec->outer || rec->outer->isAncestorOf(qtFocus)))
        qtFocus->clearFocus();
    if (layerInside) {
        const HWND parent = ::GetParent(h);
        ::SetFocus(parent && ::IsWindow(parent) ? parent : nullptr);
    }
}

// Removes a window from all the input state without sending it any message. Each handle is cleared
// only if it still names h, so another window's focus or capture survives.
void ForgetWindowInput(HWND h)
{
    HWND expected = h;
    g_focus.compare_exchange_strong(expected, nullptr);
    // A failed compare_exchange_strong writes the value it found into expected, so it is reset
    // before each use.
    expected = h;
    if (g_capture.compare_exchange_strong(expected, nullptr))
        if (auto rec = FindWnd(h); rec && rec->client)
            rec->client->releaseMouse();
    expected = h;
    g_active.compare_exchange_strong(expected, nullptr);
    if (g_cursorWindow == h)
        g_cursorWindow = nullptr;
}

} // namespace mvwin

// The high bit makes the result negative for a held key, which is what callers test; a held and
// toggled key gives 0x8001.
SHORT GetKeyState(int nVirtKey)
{
    if (nVirtKey <= 0 || nVirtKey > 255)
        return 0;
    // Left and right modifiers share one entry, since the key events here are recorded under the
    // common codes.
    int vk = nVirtKey;
    if (vk == VK_LSHIFT || vk == VK_RSHIFT)
        vk = VK_SHIFT;
    else if (vk == VK_LCONTROL || vk == VK_RCONTROL)
        vk = VK_CONTROL;
    else if (vk == VK_LMENU || vk == VK_RMENU)
        vk = VK_MENU;
    BYTE v = mvwin::g_keys[static_cast<size_t>(vk)].load();
    return static_cast<SHORT>(((v & mvwin::kKeyDown) ? 0x8000 : 0) | (v & mvwin::kKeyToggled));
}

// On the user-interface thread the modifiers are live, even while GetKeyState shows an older
// message's state. Other keys, and all keys on other threads, come from the table. The toggle bit
// is dropped.
SHORT GetAsyncKeyState(int vKey)
{
    if (mvwin::IsGuiThread()) {
        // The modifier keys can be asked of the system directly.
        Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
        if (vKey == VK_SHIFT || vKey == VK_LSHIFT || vKey == VK_RSHIFT)
            return (m & Qt::ShiftModifier) ? static_cast<SHORT>(0x8000) : 0;
        if (vKey == VK_CONTROL || vKey == VK_LCONTROL || vKey == VK_RCONTROL)
            return (m & Qt::ControlModifier) ? static_cast<SHORT>(0x8000) : 0;
        if (vKey == VK_MENU || vKey == VK_LMENU || vKey == VK_RMENU)
            return (m & Qt::AltModifier) ? static_cast<SHORT>(0x8000) : 0;
    }
    return static_cast<SHORT>(GetKeyState(vKey) & 0x8000);
}

// Turns a key press into character messages, one for each byte of its remembered text; returns
// FALSE for a press that has none. As each post goes to the front, the bytes are posted backwards:
// for a text AB, B is posted, then A, and the queue yields A, B.
BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    unsigned slot = static_cast<unsigned>((msg->lParam >> 16) & 0xFF);
    std::string text;
    if (slot) {
        // The text is copied out so that the lock is not held while messages are posted.
        std::lock_guard<std::mutex> g(mvwin::g_keyTextMutex);
        text = mvwin::g_keyText[slot];
    }
    if (text.empty())
        return FALSE;
    UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // Bytes of the text, first byte first, ahead of anything queued meanwhile.
    for (auto it = text.rbegin(); it != text.rend(); ++it)
        mvwin::PostFront(msg->hwnd, charMsg, static_cast<BYTE>(*it), msg->lParam);
    return TRUE;
}

HWND GetFocus()
{
    return mvwin::g_focus.load();
}

// Returns the window that had the focus, or null without changing anything when the target is no
// window or is disabled. A null target clears the recorded focus.
HWND SetFocus(HWND hWnd)
{
    HWND old = mvwin::g_focus.load();
    if (hWnd && (!IsWindow(hWnd) || !IsWindowEnabled(hWnd)))
        return nullptr;
    mvwin::FocusChanged(hWnd);
    // A WM_SETFOCUS handler that passed the focus on (to a control in place) keeps it there.
    if (mvwin::g_focus.load() != hWnd)
        return old;
    if (auto rec = mvwin::FindWnd(hWnd); rec && rec->client && mvwin::IsGuiThread())
        rec->client->setFocus(Qt::OtherFocusReason);
    return old;
}

CWnd* CWnd::SetFocus()
{
    return CWnd::FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetFocus()
{
    return CWnd::FromHandle(::GetFocus());
}

HWND GetCapture()
{
    return mvwin::g_capture.load();
}

// Capturing again for the same window sends no message but grabs the mouse anew.
HWND SetCapture(HWND hWnd)
{
    auto rec = mvwin::FindWnd(hWnd);
    if (!rec)
        return nullptr;
    HWND old = mvwin::g_capture.exchange(hWnd);
    if (old != hWnd) {
        if (auto o = mvwin::FindWnd(old); o && o->client)
            o->client->releaseMouse();
        if (old)
            ::SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    }
    // The toolkit lets only visible widgets grab the mouse; for a hidden one just the record is
    // kept.
    if (rec->client && rec->client->isVisible() && mvwin::IsGuiThread())
        rec->client->grabMouse();
    mvwin::TakeQueuedMouseToCapture(hWnd);
    return old;
}

BOOL ReleaseCapture()
{
    // Cleared before the message is sent, so a handler that calls ReleaseCapture again finds
    // nothing to release.
    HWND old = mvwin::g_capture.exchange(nullptr);
    if (!old)
        return TRUE;
    if (auto o = mvwin::FindWnd(old); o && o->client && mvwin::IsGuiThread())
        o->client->releaseMouse();
    ::SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

CWnd* CWnd::SetCapture()
{
    return CWnd::FromHandle(::SetCapture(m_hWnd));
}
CWnd* CWnd::GetCapture()
{
    return CWnd::FromHandle(::GetCapture());
}

HWND GetActiveWindow()
{
    return mvwin::g_active.load();
}
CWnd* CWnd::GetActiveWindow()
{
    return CWnd::FromHandle(::GetActiveWindow());
}
CWnd* CWnd::GetForegroundWindow()
{
    return GetActiveWindow();
}
BOOL CWnd::SetForegroundWindow()
{
    // SetActiveWindow returns the previously active window, which is null when there was none, so
    // success is also judged by who is active now.
    return SetActiveWindow() != nullptr || ::GetActiveWindow() == m_hWnd;
}

// Records the active top-level window and sends both sides WM_ACTIVATE. The window left behind is
// kept in activatedFrom, where PassActivationOn looks for a successor.
void mvwin::NoteActivated(HWND h)
{
    HWND old = g_active.exchange(h);
    if (old == h)
        return;
    if (old && ::IsWindow(old))
        ::SendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(h));
    if (h && ::IsWindow(h)) {
        if (auto rec = FindWnd(h))
            rec->activatedFrom = old;
        ::SendMessage(h, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    }
}

// Hands activation from a top-level window to its owner or, failing that, to the window it was
// activated from. A candidate is raised to its top-level parent, which must be visible, enabled
// and other than h; if neither fits, nothing changes.
void mvwin::PassActivationOn(HWND h)
{
    auto rec = FindWnd(h);
    if (!rec || (rec->style & WS_CHILD) || !IsGuiThread())
        return;
    const bool active = g_active.load() == h || (rec->outer && QApplication::activeWindow() == rec->outer);
    if (!active)
        return;
    for (HWND next : {rec->owner, rec->activatedFrom}) {
        CWnd* wnd = next && next != h && ::IsWindow(next) ? CWnd::FromHandle(next)->GetTopLevelParent() : nullptr;
        if (wnd && wnd->GetSafeHwnd() != h && wnd->IsWindowVisible() && wnd->IsWindowEnabled()) {
            // While another program has the keys, ours only take note: no window of ours is raised.
            if (QApplication::activeWindow())
                wnd->SetActiveWindow();
            else
                NoteActivated(wnd->GetSafeHwnd());
            return;
        }
    }
}

CWnd* CWnd::SetActiveWindow()
{
    CWnd* top = GetTopLevelParent();
    if (!top)
        return nullptr;
    HWND h = top->m_hWnd;
    HWND old = mvwin::g_active.load();
    mvwin::NoteActivated(h);
    auto rec = mvwin::FindWnd(h);
    // The toolkit is asked only when it does not agree yet; its answer comes back as an event.
    if (rec && rec->outer && rec->outer->isVisible() && mvwin::IsGuiThread() &&
        QApplication::activeWindow() != rec->outer)
        rec->outer->activateWindow();
    return CWnd::FromHandle(old);
}

HWND WindowFromPoint(POINT point)
{
    if (!mvwin::IsGuiThread())
        return nullptr;
    // The widget hit may be an inner part without a handle of its own, so the walk goes up the
    // parents until one carries a live window handle.
    QWidget* w = QApplication::widgetAt(QPoint(point.x, point.y));
    // The deepest window of ours whose client widget holds the point.
    while (w) {
        HWND found = nullptr;
        QVariant v = w->property("mvHwnd");
        if (v.isValid())
            found = reinterpret_cast<HWND>(v.value<qulonglong>());
        if (found && IsWindow(found))
            return found;
        w = w->parentWidget();
    }
    return nullptr;
}

CWnd* CWnd::WindowFromPoint(POINT point)
{
    return CWnd::FromHandle(::WindowFromPoint(point));
}

// Takes the first visible child that holds the point, disabled ones included, and this window
// itself when there is none.
CWnd* CWnd::ChildWindowFromPoint(POINT point) const
{
    for (auto& c : mvwin::ChildrenOf(m_hWnd)) {
        if (!(c->style & WS_VISIBLE))
            continue;
        RECT r = mvwin::WindowRectOf(*c);
        if (::PtInRect(&r, point))
            return CWnd::FromHandle(c->hwnd);
    }
    return const_cast<CWnd*>(this);
}

BOOL GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint)
        return FALSE;
    QPoint p = QGuiApplication::instance() ? QCursor::pos() : QPoint();
    *lpPoint = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    if (!QGuiApplication::instance())
        return FALSE;
    QCursor::setPos(x, y);
    return TRUE;
}

namespace mvwin {
namespace {

// A cursor file: the image of its first entry and that entry's hot spot.
HCURSOR CursorFromFile(const BYTE* data, size_t size)
{
    constexpr size_t kDirSize = 6, kEntrySize = 16;
    // Guarantees the 22 bytes of header and first entry, which the hot spot reads at offsets 10
    // and 12 rely on.
    if (!data || size < kDirSize + kEntrySize)
        return nullptr;
    auto le16 = [&](size_t at) { return static_cast<int>(data[at] | (data[at + 1] << 8)); };
    int hotX = le16(kDirSize + 4), hotY = le16(kDirSize + 6);
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The icon reader takes cursor files once they are marked as icons.
    bytes[2] = 1;
    QImage img = QImage::fromData(bytes, "ICO");
    if (img.isNull())
        return nullptr;
    // Only the address matters: it serves as a unique handle, and the integer behind it is not
    // read.
    auto* token = new int(0);
    auto h = reinterpret_cast<HCURSOR>(token);
    std::lock_guard<std::mutex> g(g_cursorMutex);
    Cursors()[h] = CursorRec{QCursor(QPixmap::fromImage(img), hotX, hotY)};
    return h;
}

std::map<std::pair<HINSTANCE, UINT>, HCURSOR>& ModuleCursors()
{
    static auto* cursors = new std::map<std::pair<HINSTANCE, UINT>, HCURSOR>;
    return *cursors;
}

} // namespace
} // namespace mvwin

// With a module, loads that module's cursor resource; without one, maps a system cursor number to
// a toolkit shape. Both kinds are kept, so asking again returns the same handle. Names given as
// text and unknown numbers yield null.
HCURSOR LoadCursor(HINSTANCE hInstance, LPCTSTR lpCursorName)
{
    if (!IS_INTRESOURCE(lpCursorName))
        return nullptr;
    if (hInstance) {
        UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpCursorName));
        {
            // The lock ends with this block because CursorFromFile takes the same mutex. A failed
            // load is not remembered and is tried again next time.
            std::lock_guard<std::mutex> g(mvwin::g_cursorMutex);
            auto it = mvwin::ModuleCursors().find({hInstance, id});
            if (it != mvwin::ModuleCursors().end())
                return it->second;
        }
        MvDataResource res;
        if (!MvFindCursor(hInstance, id, &res))
            return nullptr;
        mvwin::EnsureToolkit();
        HCURSOR h = mvwin::CursorFromFile(res.data, res.size);
        if (h) {
            std::lock_guard<std::mutex> g(mvwin::g_cursorMutex);
            mvwin::ModuleCursors()[{hInstance, id}] = h;
        }
        return h;
    }
    static const std::pair<int, Qt::CursorShape> shapes[] = {
        {32512, Qt::ArrowCursor},     {32513, Qt::IBeamCursor},     {32514, Qt::WaitCursor},
        {32515, Qt::CrossCursor},     {32516, Qt::UpArrowCursor},   {32642, Qt::SizeFDiagCursor},
        {32643, Qt::SizeBDiagCursor}, {32644, Qt::SizeHorCursor},   {32645, Qt::SizeVerCursor},
        {32646, Qt::SizeAllCursor},   {32648, Qt::ForbiddenCursor}, {32649, Qt::PointingHandCursor},
        {32650, Qt::BusyCursor},      {32651, Qt::WhatsThisCursor},
    };
    int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(lpCursorName));
    for (auto& [num, shape] : shapes) {
        if (num != id)
            continue;
        // A cursor is a picture of the toolkit's: asked for before any window, it needs the toolkit.
        mvwin::EnsureToolkit();
        // One handle per system cursor, kept for the whole run.
        static std::map<int, HCURSOR> handles;
        std::lock_guard<std::mutex> g(mvwin::g_cursorMutex);
        auto it = handles.find(id);
        if (it != handles.end())
            return it->second;
        auto* token = new int(id);
        auto h = reinterpret_cast<HCURSOR>(token);
        handles[id] = h;
        mvwin::Cursors()[h] = mvwin::CursorRec{QCursor(shape)};
        return h;
    }
    return nullptr;
}

// Null hides the cursor. Off the user-interface thread the choice is only recorded.
HCURSOR SetCursor(HCURSOR hCursor)
{
    HCURSOR old = mvwin::g_currentCursor;
    mvwin::g_currentCursor = hCursor;
    mvwin::ApplyCursor();
    return old;
}

HCURSOR GetCursor()
{
    return mvwin::g_currentCursor;
}

int ShowCursor(BOOL bShow)
{
    mvwin::g_cursorShowCount += bShow ? 1 : -1;
    mvwin::ApplyCursor();
    return mvwin::g_cursorShowCount;
}
