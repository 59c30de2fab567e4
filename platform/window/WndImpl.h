// Internal to the window layer (only platform/**/*.cpp include it): the thread queues, the window
// table and the toolkit widgets behind each window.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSize>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

#include "platform/base/String.h"
#include "platform/window/Messages.h"

class QDialog;
class QWidget;
class QScrollBar;
class QMenuBar;
class CWnd;
struct MvModalQuestion;

namespace mvwin {

using Clock = std::chrono::steady_clock;

struct ThreadQueue;

// A message sent from another thread, waiting to run on the window's thread.
struct SentItem {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false; // guarded by the sender's queue mutex
    std::shared_ptr<ThreadQueue> sender;
};

struct TimerRec {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    Clock::time_point due;
};

// MSG::lPrivate: a key message the user typed (not one a program posted).
constexpr DWORD kTypedKey = 1;

// The message queue of one thread.
struct ThreadQueue {
    DWORD tid = 0;
    std::mutex m;
    std::condition_variable cv;
    std::deque<MSG> posted;                         // posted and input messages, in order
    std::deque<MSG> held; // keys of a modal window gone from the screen, for the window behind it
    std::deque<std::shared_ptr<SentItem>> incoming; // sent from other threads
    std::vector<TimerRec> timers;
    bool quit = false;
    int quitCode = 0;
    int handlingSent = 0; // depth of running messages sent by other threads
    MSG last{};           // the last message taken (GetMessageTime, GetMessagePos)
};

std::shared_ptr<ThreadQueue> CurrentQueue();
std::shared_ptr<ThreadQueue> QueueOf(DWORD tid);
DWORD NowMs();
// Wakes the thread of the queue wherever it waits (its condition or the toolkit's loop).
void WakeQueue(ThreadQueue& q);
// Runs the messages other threads sent to the calling thread.
void RunIncomingSent();

// ---- windows --------------------------------------------------------------------------------
struct WndRec {
    HWND hwnd = nullptr;
    DWORD tid = 0;
    CWnd* pWnd = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0;
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::string text;
    std::string className;
    QWidget* outer = nullptr;  // the whole window: border, menu bar, scroll bars, client
    QWidget* client = nullptr; // the client area, showing the backing image
    QScrollBar* bars[2] = {nullptr, nullptr};
    QMenuBar* menuBar = nullptr;
    HMENU menu = nullptr;
    HCURSOR classCursor = nullptr;
    HBRUSH background = nullptr; // null: the window colour; (HBRUSH)-1: none
    bool classDblClks = true;
    bool destroyed = false;
    bool created = false; // WM_CREATE has returned
    HWND activatedFrom = nullptr; // the top-level window that was active before this one
    SCROLLINFO si[2]{};
    bool barShown[2] = {false, false};
    // A frame of the window's own width around the client area (0: the one its styles give),
    // drawn hatched when asked; its mouse input is non-client.
    int ncBorder = 0;
    bool ncHatched = false;
    // The window draws nothing of its own behind its widget, and its mouse input is the parent's:
    // what the parent draws there shows through (a group box over a parent's own picture).
    bool seeThrough = false;
    // A frame drawn round a place the parent draws in (a frame static): inside this many pixels
    // from its edge the window shows what its parent draws there. 0: it shows all of its own.
    int openInside = 0;
    QSize lastClientSize{-1, -1};
    // The backing image of the client area, what is invalid in it and whether its background
    // must be erased; guarded by lock (drawing may happen on any thread). A child window keeps only
    // the part of its client area inside its ancestors' client areas: the image's top-left pixel is
    // client point imageOrigin, and client coordinates stay those of the whole client area.
    std::recursive_mutex lock;
    QImage image;
    QPoint imageOrigin;
    QSize clientSize{0, 0};
    QRegion invalid;
    bool eraseNeeded = false;
    // Drawn on other threads and not yet shown; presentPending while a request to show it waits.
    QRegion presentArea;
    bool presentPending = false;
    // Named pictures drawn into the image (client rectangles), shown from their sources at the
    // screen's scale over what lay under them; drawing over one forgets it.
    struct SharpPicture {
        QRect rect;
        QIcon icon;
        QIcon::Mode mode = QIcon::Normal;
        QImage under;
    };
    std::vector<SharpPicture> sharp;
};

std::shared_ptr<WndRec> FindWnd(HWND h);
// Copies text into a caller's buffer of max bytes, cut to fit and always ended; the bytes copied.
int CopyToBuffer(std::string_view text, LPTSTR buf, int max);
// The whole text of a window or control, asked through its messages.
CString WindowTextOf(HWND h);
// TRUE while the desktop's updates are locked (a tracking loop draws its outline).
bool UpdatesLocked();
// Windows of the thread that need WM_PAINT, matching the filter (NULL = any).
HWND FindPaintWindow(DWORD tid, HWND filter);
// Runs the window's procedure on the calling thread.
LRESULT CallWndProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
// Timers of a window are dropped when it is destroyed.
void DropWindowTimers(HWND h);
// Shows the backing image on screen for the given client area (any thread).
void Present(WndRec& w, const QRegion& area);
// Shows a part of the backing image given in image pixels (what drawing reports), wherever the
// image lies in the client area.
void PresentImagePart(WndRec& w, const QRect& imagePart);
void PresentAll(WndRec& w);
// What a window context's image holds at a device rectangle (null for other contexts).
QImage ImageUnder(HDC hdc, const QRect& deviceRect);
// A named picture drawn by a window context at a device rectangle, over what lay under it there.
void AddSharpPicture(HDC hdc, const QRect& deviceRect, const QIcon& icon, QIcon::Mode mode, const QImage& under);
// Draws the window's named pictures inside a client area at the painter's scale.
void PaintSharpPictures(WndRec& w, QPainter& p, const QRegion& area);
// Creates the toolkit's application object when it does not exist yet.
void EnsureToolkit();
bool IsGuiThread();
// The thread that runs the toolkit (set when the application object is made).
extern std::atomic<DWORD> g_guiTid;

} // namespace mvwin

namespace mvactivity {
// Counts the toolkit's widget paints and timer ticks from now on (Activity.h).
void WatchToolkit();
} // namespace mvactivity

namespace mvwin {

// ---- toolkit side (Widgets.cpp) -------------------------------------------------------------
// Makes the widgets of a new window: its frame widget under the parent's client area (or a
// top-level one) and its client widget.
void CreateWidgets(const std::shared_ptr<WndRec>& w, WndRec* parent, int x, int y, int cx, int cy);
void DestroyWidgets(WndRec& w);
// Places menu bar, scroll bars and client inside the window; keeps the backing image the client's
// size. Sends WM_SIZE when the client size changed.
void LayoutWindow(WndRec& w);
// The client rectangle the backing image holds (client coordinates).
QRect ImageRect(WndRec& w);
// Fits the backing images of the window and its descendants to their visible parts, after a move.
void FitBackingImages(WndRec& w);
void SyncScrollBar(WndRec& w, int bar);
void RebuildMenuBar(WndRec& w);
void ApplyVisibility(WndRec& w, bool visible);
// The window's widgets let the mouse through to the window beneath (its parent), and show their
// parent inside the window's open interior (WndRec::openInside).
void LetThrough(WndRec& w, bool mouse);
// Enables or disables the window's widgets; the windows it owns keep their own state.
void SetOuterEnabled(WndRec& w, bool enabled);
// The innermost window of this thread's modal loops that is on the screen, or null.
HWND InnermostModalWindow();
// A mouse press sent to the window as a message (WM_LBUTTONDOWN, WM_NCLBUTTONDOWN and the right
// button's) where one of the toolkit's own widgets lies (a menu bar, a combo box): that widget
// takes it as the press it stands for. True when such a widget took it.
bool PressToolkitWidget(WndRec& w, UINT message, LPARAM lParam);
// Alt and a letter that reached the window as a message: the toolkit's menu bar takes its letters
// only while it believes its window active, which lags behind the display as a window closes. The
// menu of the top-level window whose title has that access letter opens, as the bar would have
// opened it. True when one opened.
bool OpenMenuOfLetter(HWND h, char letter);
// Runs a toolkit dialog modally as exec() does, while this thread's messages keep being handled
// (paints, timers, posted messages), as under any modal window: the windows behind it stay
// painted. Returns the dialog's result.
int ExecServingMessages(QDialog& dlg);
// Asks the message box question (kind, text, caption, type set) of the hook, else shows it over
// the toolkit window (a dialog of the toolkit's own that has no window handle); the button's ID.
int AskMessageBox(MvModalQuestion& q, QWidget* over);
// Held around a modal window's life: the window that had the keys before it came up gets them back
// once it has gone, as on the system. The toolkit would give them to the first control of the
// window behind that takes keys.
class ModalFocus {
public:
    ModalFocus();
    ~ModalFocus();
    ModalFocus(const ModalFocus&) = delete;
    ModalFocus& operator=(const ModalFocus&) = delete;
    // Whether a modal window is up or closing on this thread.
    static bool Any();
    // Called once the modal window has left the screen, before it goes: what the display sent it
    // until then (keys typed as it closed) is read now, while it still stands to pass them on to
    // the window behind. Once gone, the toolkit would drop them.
    void Closed() const;

private:
    HWND m_hWndFocus;
};
// Geometry of the whole window: relative to the parent's client area (child) or the screen.
RECT WindowRectOf(WndRec& w);
POINT ClientOriginOnScreen(WndRec& w);
void SetWindowGeometry(WndRec& w, int x, int y, int cx, int cy);
// Counts toolkit event handlers running, so that a window destroyed from inside one is deleted
// later, not under its own feet.
extern int g_inWidgetEvent;

// ---- window table (Wnd.cpp) ------------------------------------------------------------------
std::vector<std::shared_ptr<WndRec>> ChildrenOf(HWND parent);
std::vector<std::shared_ptr<WndRec>> OwnedBy(HWND owner);
std::shared_ptr<WndRec> RegisterWindow(CWnd* pWnd);
void UnregisterWindow(HWND h);
bool IsVisibleChain(HWND h);

// ---- painting (Paint.cpp) --------------------------------------------------------------------
void InvalidateRegion(WndRec& w, const QRegion& r, bool erase);
void ValidateRegion(WndRec& w, const QRegion& r);
// Takes the whole invalid area for painting (it is valid afterwards) and whether it must be erased.
QRegion TakeInvalid(WndRec& w, bool* erase);
// Fills the area with the window's background (what WM_ERASEBKGND does by default).
void EraseBackground(WndRec& w, const QRegion& r);
// WM_ERASEBKGND's default: erases what the context may draw on.
void EraseForDc(WndRec& w, HDC hdc);

// ---- input (Input.cpp) -------------------------------------------------------------------------
// The window that takes keys, the mouse capture, the active top-level window.
extern std::atomic<HWND> g_focus;
extern std::atomic<HWND> g_capture;
// The screen's context (GetDC(NULL)); null when there is no window to show it in.
HDC MakeScreenDc();
extern std::atomic<HWND> g_active;
void NoteKey(int vk, bool down);
// A key message from real input carries the modifiers as they were when the key went (reserved
// bits 25-27 of its lParam, bit 28 saying they are there); the key state follows when the program
// takes the message, so GetKeyState answers for that key even when later keys were already read.
constexpr int kKeyModsFirstBit = 25;
constexpr LPARAM kKeyModsPresent = static_cast<LPARAM>(1) << 28;
// Set on a queued key message once the toolkit's own widgets took a newer key: its state holds
// while it is handled, and the newer state comes back with the next message taken.
constexpr LPARAM kKeyStateOlder = static_cast<LPARAM>(1) << 32;
LPARAM KeyModsBits(bool shift, bool control, bool alt);
void NoteTakenKeyMessage(const MSG& m);
// A menu's loop takes the key releases already queued for the thread, as the system's does; the
// toolkit is not pumped meanwhile.
void TakeQueuedKeyReleases();
// The toolkit's own widgets (a menu, a message box, a tree) took a key that came after every key
// message queued for the thread: the state those messages carry is older than the key state now
// (kKeyStateOlder), so it lasts only while each is handled (a Shift press queued before Shift+F10
// opened a menu, in which Shift was let go, no longer reads as held for the menu's command).
void MarkQueuedKeysOlder();
// A newer key noted: the state an older message set for its handling is not given back over it.
void ForgetOlderKeyState();
// The older message has had its turn: the thread looks at its queue again.
void GiveBackNewerKeyState();
// The virtual-key code of a toolkit key (0 for keys without one).
int VirtualKeyOf(int qtKey);
void NoteButtons(unsigned qtButtons);
// Sends WM_SETCURSOR for the window under the mouse and applies the resulting cursor.
void UpdateCursorFor(HWND h, UINT hitTest, UINT mouseMessage);
// Focus moved to h (NULL: to no window of ours): WM_KILLFOCUS and WM_SETFOCUS.
void FocusChanged(HWND h);
// A child window about to be hidden or destroyed while it or a child of it has the keys gives them
// to its parent, and the toolkit is kept from passing them on to the next widget it knows of.
void RevertFocusToParent(HWND h);
// The toolkit (or the program) made h the active top-level window: WM_ACTIVATE both ways.
void NoteActivated(HWND h);
// The active top-level window h is leaving the screen: its owner, or else the window active before
// it, is made active at once, so the keys typed next find a window of ours that takes them.
void PassActivationOn(HWND h);
void ForgetWindowInput(HWND h);
// Keeps the character of a key press for TranslateMessage; returns the key message's lParam.
LPARAM RememberKeyText(const std::string& text, bool repeat, bool up);
UINT KeyFlagsNow();

} // namespace mvwin

namespace mvwin {
// Queues an input message (mouse moves in a row are merged, as the system does).
void PostInput(HWND h, UINT message, WPARAM wParam, LPARAM lParam, const QPoint& screenPos);
// Puts a message at the front of the calling thread's queue (characters made from a key).
void PostFront(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
// A window took the capture: the pointer's moves and button releases still waiting in the queue
// for other windows (or the window's own frame) become its own client input, as the system assigns
// input to the capture when it is taken from the queue. A release that came before a tracking
// loop's capture ends that loop rather than the next click.
void TakeQueuedMouseToCapture(HWND hCapture);
// Keys still queued for windows that are gone (those of a modal window that just closed, typed as
// it closed) go to hWnd, in the order they came, after the held ones.
void GiveQueuedKeysTo(HWND hWnd);
// A key typed as a modal window closed, which reached it after it had left the screen: it waits
// until the window is gone and the keys are back behind it (GiveQueuedKeysTo), so that the modal
// loop's last turns do not hand it to the hidden window.
void HoldKey(UINT message, WPARAM wParam, LPARAM lParam, const QPoint& screenPos);
// The pointer on the screen now (on other threads: where the toolkit's thread last saw it); every
// message gets it when it is posted or made, for GetMessagePos.
POINT PointerNow();
// Input the toolkit hands to its own widgets (controls, menus, dialogs' buttons) never passes our
// queue, yet counts as the last message taken: GetMessagePos and GetMessageTime answer for it.
void NoteToolkitInput(UINT message, const QPoint& screenPos);
// The key state follows a key that went to such a widget (a menu or a dialog took it, say).
void NoteToolkitKey(int qtKey, Qt::KeyboardModifiers mods, bool down);
} // namespace mvwin

namespace mvwin {
// The client size the window would have without scroll bars, and the bars' thickness.
SIZE ClientSizeWithoutBars(WndRec& w, SIZE* barExtent);
} // namespace mvwin
