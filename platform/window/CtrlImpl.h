// Internal to the window layer: the state of control windows and the toolkit widgets behind them.
#pragma once

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QTabBar>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/window/Ctrl.h"
#include "platform/window/WndImpl.h"

namespace mvctl {

enum class Kind {
    None,
    Button,
    Static,
    Edit,
    ListBox,
    ComboBox,
    ScrollBar,
    Slider,
    Spin,
    Progress,
    Tab,
    List,
    Tree
};

Kind KindOfClass(const char* className);
const char* ClassOfKind(Kind kind);

struct Ctrl {
    HWND hwnd = nullptr;
    Kind kind = Kind::None;
    QPointer<QWidget> widget; // null for controls drawn into the window's own image
    QFont font;
    bool hasFont = false;
    HFONT hfont = nullptr;
    // Programmatic changes under way: toolkit signals they cause are not user actions.
    int quiet = 0;
    // buttons
    int check = BST_UNCHECKED;
    bool pressed = false;
    bool tracking = false;
    HBITMAP bitmap = nullptr;
    HICON icon = nullptr;
    // ranges (spin, progress, scroll bar)
    int lo = 0, hi = 100, pos = 0, step = 10;
    HWND buddy = nullptr;
    // edits
    UINT limit = 0;
};

std::shared_ptr<Ctrl> Find(HWND h);
std::shared_ptr<Ctrl> FindKind(HWND h, Kind kind);
// Makes the state and the toolkit widget of a freshly created control window.
std::shared_ptr<Ctrl> Attach(HWND h, Kind kind);
// Attach for a new control window, with the window set up for a widget.
void AttachWidget(HWND h, Kind kind);
void Forget(HWND h);

DWORD StyleOf(HWND h);
UINT IdOf(HWND h);
HWND ParentOf(HWND h);
// Puts the widget inside the window's client area, filling it, and lets it take the focus for it.
void Embed(Ctrl& c, QWidget* widget);
// Runs the program's pre-translation for a message of the window, as the message loop would.
bool PreTranslate(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
// WM_COMMAND to the parent with the control's ID and the code.
void NotifyCommand(HWND h, UINT code);
// WM_NOTIFY to the parent; nm's header is filled in. Returns the parent's result.
LRESULT NotifyParent(HWND h, UINT code, NMHDR* nm);
// The control's font (its own, else the parent's dialog font, else the toolkit's).
QFont FontOf(HWND h);
// A colour the program gives a widget's background (QPalette::Base) or text (QPalette::Text): kept
// on the widget and shown as the toolkit's palette lets it read (MvLegibleBackground, MvLegibleText);
// CLR_NONE leaves the role alone. The colour asked before, or the role's colour now.
COLORREF SetAskedColour(QWidget* w, int role, COLORREF cr);
// Every widget with colours of its own takes them again under the toolkit's palette of now.
void FollowPaletteColours();
QString ToQ(LPCTSTR s);
CString FromQ(const QString& s);

// Toolkit signals that send messages count as toolkit events, so that a window destroyed by the
// handler is deleted later, not under the widget's feet.
struct InEvent {
    InEvent() { ++mvwin::g_inWidgetEvent; }
    ~InEvent() { --mvwin::g_inWidgetEvent; }
};

// The font of a dialog made from a template (Dialog.cpp); FALSE for other windows.
bool DialogFontOf(HWND dialog, QFont* font);

struct Quiet {
    explicit Quiet(Ctrl& c) : ctrl(c) { ++ctrl.quiet; }
    ~Quiet() { --ctrl.quiet; }
    Ctrl& ctrl;
};

// Per-kind parts (each file makes its own widgets and answers its messages).
QWidget* MakeButton(Ctrl& c, const std::string& text);
QWidget* MakeEdit(Ctrl& c, const std::string& text);
QWidget* MakeListBox(Ctrl& c);
QWidget* MakeComboBox(Ctrl& c);
QWidget* MakeRange(Ctrl& c); // scroll bar, slider, spin, progress
QWidget* MakeTab(Ctrl& c);
QTabBar* TabBarOf(HWND h);
QWidget* MakeList(Ctrl& c);
QWidget* MakeTree(Ctrl& c);
void ForgetList(HWND h);
void ForgetTree(HWND h);
BOOL ButtonProc(Ctrl& c, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
BOOL StaticProc(Ctrl& c, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
BOOL EditProc(Ctrl& c, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
BOOL ComboProc(Ctrl& c, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
BOOL ListBoxProc(Ctrl& c, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
BOOL RangeProc(Ctrl& c, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Runs the owner drawing of a window drawn into its own image: WM_DRAWITEM to the parent, or the
// object's DrawItem when the parent does not draw it.
void OwnerDraw(HWND h, UINT ctlType, UINT state);
// Radio buttons of the same group as h (from the previous WS_GROUP to the next).
std::vector<HWND> RadioGroupOf(HWND h);

} // namespace mvctl
