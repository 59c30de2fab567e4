// Command targets and message maps: each class lists the messages and commands it handles; a
// message not in a class's map is looked up in its base class's map.
#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/window/Messages.h"

// Describes which messages and commands a class handles as static tables of entries, and supplies
// the macros that write those tables. An entry holds a message, a code, an ID range and a thunk;
// the thunk casts the target back to the class that owns the table, unpacks an MvMsgCall into the
// handler's own parameters and stores a result where the message has one. Tables are chained
// through a function that returns the base class's map, so a lookup can go from the most derived
// class towards CCmdTarget. Commands, control notifications and menu updates share the WM_COMMAND
// kind and are told apart by their code. For an update request the handler receives a CCmdUI,
// through which it sets the state of the menu item or button.
class CCmdTarget;
class CCmdUI;
class CWnd;
class CDC;
class CMenu;
class CScrollBar;
struct NMHDR;
struct WINDOWPOS;
struct MINMAXINFO;
struct CREATESTRUCT;
using LPCREATESTRUCT = CREATESTRUCT*;

// What a handler entry is called with.
struct MvMsgCall {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    UINT nID = 0;           // commands and notifications
    void* pExtra = nullptr; // CCmdUI* for update handlers, AFX_NOTIFY* for notifications
    // Written by thunks whose macro assigns c.result, such as ON_MESSAGE and ON_WM_CREATE. The
    // others leave it alone, so it stays 0 unless the caller put something else there.
    LRESULT result = 0;
};
// Runs the handler; FALSE when it declined (ON_COMMAND_EX handlers returning FALSE).
using MvMsgThunk = BOOL (*)(CCmdTarget*, MvMsgCall&);

// One row of a map. The entry macros fill the members by position, so a change in their order or
// number has to be made in each of those macros and in the closing row of END_MESSAGE_MAP.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // 0 ends the map
    // Codes are signed in the Win32 headers and are cast on the way in, so a negative one is kept
    // as its 32-bit pattern: CN_UPDATE_COMMAND_UI, -1, is stored as 0xFFFFFFFF.
    UINT nCode;    // notification or command code
    // First ID of an inclusive range that ends at nLastID. A macro for a single ID stores it in
    // both members, and entries that do not depend on an ID hold 0 in both.
    UINT nID;
    UINT nLastID;
    const UINT* pnMessage; // registered messages: where their number is kept
    // A plain function pointer: the thunks are lambdas without captures, which is what lets them
    // convert to it and sit in a static table.
    MvMsgThunk pfn;
};

struct AFX_MSGMAP {
    // The base map is reached through a function and not through a pointer to the map itself,
    // because that map is a local static that comes into being inside the base class's
    // GetThisMessageMap.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

struct AFX_NOTIFY {
    // Where the handler leaves its answer to a WM_NOTIFY. The notification thunks hand this
    // pointer on and do not touch MvMsgCall::result, so a sender that wants the answer must read
    // it here.
    LRESULT* pResult;
    // The common header of the notification. For many codes it is the first part of a larger
    // structure, to which the handler casts according to the code.
    NMHDR* pNMHDR;
};

// Command codes for OnCmdMsg.
constexpr int CN_COMMAND = 0;
// Kept apart from CN_COMMAND so that one ID can have both kinds of entry: ON_COMMAND(100, ...)
// stores WM_COMMAND, code 0, ID 100, while ON_UPDATE_COMMAND_UI(100, ...) stores the same message
// and ID with code 0xFFFFFFFF.
constexpr int CN_UPDATE_COMMAND_UI = -1;
constexpr UINT MV_MSG_REGISTERED = 0xC000; // entry whose number is in pnMessage

// Tells OnCmdMsg to report whether a handler exists instead of running it.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
};

// Root of the classes that can own a message map. The thunks downcast from CCmdTarget* with
// static_cast, so a class with a map must derive from it without virtual inheritance.
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Routes a command (nCode CN_COMMAND, or a control notification), an update request
    // (CN_UPDATE_COMMAND_UI with the CCmdUI in pExtra) or a notification
    // (MAKELONG(code, WM_NOTIFY) with an AFX_NOTIFY in pExtra). TRUE when handled.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // Finds the entry of the map chain for a message (and, for commands, code and ID).
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id);

protected:
    // The static form names the map of exactly one class and is what a derived map stores as its
    // link to the base. The virtual GetMessageMap gives the map of the object's actual class,
    // where a lookup begins.
    static const AFX_MSGMAP* GetThisMessageMap();
    // Declared by hand because the virtual is introduced here, while DECLARE_MESSAGE_MAP marks its
    // version as override. That macro also leaves the class in a protected section, so members
    // written after it need their own access label.
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

// ---- message map macros ---------------------------------------------------------------------
#define DECLARE_MESSAGE_MAP()                                                                                \
protected:                                                                                                   \
    static const AFX_MSGMAP* GetThisMessageMap();                                                            \
    const AFX_MSGMAP* GetMessageMap() const override;

// Opens GetThisMessageMap and leaves its entry array unfinished; the entry macros that follow add
// rows, and END_MESSAGE_MAP closes both array and function. ThisClass and TheBaseClass exist only
// inside that function, so entry macros work nowhere else. Because the thunks are written inside a
// member function, they may call protected and private handlers of the class.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                                        \
    {                                                                                                        \
        return GetThisMessageMap();                                                                          \
    }                                                                                                        \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                          \
    {                                                                                                        \
        using ThisClass [[maybe_unused]] = theClass; /* an empty map names neither */                        \
        using TheBaseClass [[maybe_unused]] = baseClass;                                                     \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Adds the row whose nMessage is 0, which ends a walk over the entries, and links the map to its
// base. The entry macros end in their own comma, so none is written between rows. If the named
// base class has no map of its own, the name resolves to the function it inherits, and the chain
// goes on from that ancestor.
#define END_MESSAGE_MAP()                                                                                    \
    {                                                                                                        \
        0, 0, 0, 0, nullptr, nullptr                                                                         \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};            \
    return &messageMap;                                                                                      \
    }

// Wraps a handler call for entries that count as handled once the handler has run: it returns TRUE
// whatever the handler did. The body can use self and c but no local variables, since the lambda
// captures nothing. A comma in the body must stand inside parentheses, or the preprocessor takes
// it for a second argument.
#define MV_THUNK(body)                                                                                       \
    [](CCmdTarget* mvTarget, MvMsgCall& c) -> BOOL {                                                         \
        [[maybe_unused]] auto* self = static_cast<ThisClass*>(mvTarget);                                     \
        body;                                                                                                \
        return TRUE;                                                                                         \
    }

// Commands and their update handlers. Handlers are given as &Class::Member.
#define ON_COMMAND(id, memberFxn)                                                                            \
    {WM_COMMAND, static_cast<UINT>(CN_COMMAND),   static_cast<UINT>(id), static_cast<UINT>(id),              \
     nullptr,    MV_THUNK((self->*(memberFxn))())},
// Written without MV_THUNK because the handler's own answer becomes the thunk's: FALSE means it
// declined the command. The handler receives the ID, so one function can serve several entries.
#define ON_COMMAND_EX(id, memberFxn)                                                                         \
    {WM_COMMAND,                                                                                             \
     static_cast<UINT>(CN_COMMAND),                                                                          \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(id),                                                                                  \
     nullptr,                                                                                                \
     [](CCmdTarget* mvTarget, MvMsgCall& c) -> BOOL {                                                        \
         return (static_cast<ThisClass*>(mvTarget)->*(memberFxn))(c.nID) ? TRUE : FALSE;                     \
     }},
// Both ends belong to the range: with 100 and 104 the entry covers five IDs, and the handler
// learns from c.nID which of them was chosen.
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                              \
    {WM_COMMAND, static_cast<UINT>(CN_COMMAND),        static_cast<UINT>(id), static_cast<UINT>(idLast),     \
     nullptr,    MV_THUNK((self->*(memberFxn))(c.nID))},
// Joins the range of ON_COMMAND_RANGE to the right to decline of ON_COMMAND_EX, so a handler can
// take some IDs of the range and return FALSE for the others.
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn)                                                           \
    {WM_COMMAND,                                                                                             \
     static_cast<UINT>(CN_COMMAND),                                                                          \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(idLast),                                                                              \
     nullptr,                                                                                                \
     [](CCmdTarget* mvTarget, MvMsgCall& c) -> BOOL {                                                        \
         return (static_cast<ThisClass*>(mvTarget)->*(memberFxn))(c.nID) ? TRUE : FALSE;                     \
     }},
// The thunk returns TRUE even when the handler leaves the item as it was. A handler that wants
// routing to go on says so through CCmdUI::ContinueRouting, not through a return value. The caller
// must pass a CCmdUI in pExtra, as the cast is unchecked.
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                  \
    {WM_COMMAND,                                                                                             \
     static_cast<UINT>(CN_UPDATE_COMMAND_UI),                                                                \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(id),                                                                                  \
     nullptr,                                                                                                \
     MV_THUNK((self->*(memberFxn))(static_cast<CCmdUI*>(c.pExtra)))},
// The handler gets no separate ID argument; for a range it reads m_nID of the CCmdUI to see which
// item is being updated.
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                                    \
    {WM_COMMAND,                                                                                             \
     static_cast<UINT>(CN_UPDATE_COMMAND_UI),                                                                \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(idLast),                                                                              \
     nullptr,                                                                                                \
     MV_THUNK((self->*(memberFxn))(static_cast<CCmdUI*>(c.pExtra)))},
// Control notifications through WM_COMMAND.
#define ON_CONTROL(code, id, memberFxn)                                                                      \
    {WM_COMMAND, static_cast<UINT>(code),         static_cast<UINT>(id), static_cast<UINT>(id),              \
     nullptr,    MV_THUNK((self->*(memberFxn))())},
// Like ON_CONTROL for a run of controls with neighbouring IDs; the ID is passed because the
// handler could not otherwise tell which control spoke.
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn)                                                        \
    {WM_COMMAND,                                                                                             \
     static_cast<UINT>(code),                                                                                \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(idLast),                                                                              \
     nullptr,                                                                                                \
     MV_THUNK((self->*(memberFxn))(c.nID))},
// Notifications through WM_NOTIFY.
#define ON_NOTIFY(code, id, memberFxn)                                                                       \
    {                                                                                                        \
        WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), nullptr,           \
            MV_THUNK(auto* n = static_cast<AFX_NOTIFY*>(c.pExtra);                                           \
                     (self->*(memberFxn))(n->pNMHDR, n->pResult))                                            \
    }                                                                                                        \
    ,
// Differs from ON_NOTIFY by handing over the sender's ID first. In both, pExtra must point to an
// AFX_NOTIFY: the thunk dereferences it without a test.
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                                         \
    {                                                                                                        \
        WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(idLast), nullptr,       \
            MV_THUNK(auto* n = static_cast<AFX_NOTIFY*>(c.pExtra);                                           \
                     (self->*(memberFxn))(c.nID, n->pNMHDR, n->pResult))                                     \
    }                                                                                                        \
    ,
// Notifications a parent hands back to the control that sent them.
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                                   \
    {                                                                                                        \
        WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code), 0, 0, nullptr,                                 \
            MV_THUNK(auto* n = static_cast<AFX_NOTIFY*>(c.pExtra);                                           \
                     (self->*(memberFxn))(n->pNMHDR, n->pResult))                                            \
    }                                                                                                        \
    ,
// The reflected number is WM_COMMAND moved up by WM_REFLECT_BASE, so a control's entry for its own
// notification cannot be mistaken for one from a child of that control. The ID is 0 because the
// entry belongs to the control itself.
#define ON_CONTROL_REFLECT(code, memberFxn)                                                                  \
    {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(code), 0, 0, nullptr, MV_THUNK((self->*(memberFxn))())},
// Any message, by number.
#define ON_MESSAGE(message, memberFxn)                                                                       \
    {static_cast<UINT>(message),                                                                             \
     0,                                                                                                      \
     0,                                                                                                      \
     0,                                                                                                      \
     nullptr,                                                                                                \
     MV_THUNK(c.result = (self->*(memberFxn))(c.wParam, c.lParam))},
// A registered message gets its number at run time, so the entry keeps the address of the variable
// and not its value. The variable must be a UINT that lives as long as the map, which is static.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                                   \
    {MV_MSG_REGISTERED,                                                                                      \
     0,                                                                                                      \
     0,                                                                                                      \
     0,                                                                                                      \
     &(nMessageVariable),                                                                                    \
     MV_THUNK(c.result = (self->*(memberFxn))(c.wParam, c.lParam))},
// Drops whatever the handler returns: a thread message is posted, so no sender is waiting for a
// result.
#define ON_THREAD_MESSAGE(message, memberFxn)                                                                \
    {static_cast<UINT>(message), 0, 0, 0, nullptr, MV_THUNK((self->*(memberFxn))(c.wParam, c.lParam))},

// Window messages with their usual handler names and parameters.
#define MV_ON_WM(msg, body) {msg, 0, 0, 0, nullptr, MV_THUNK(body)},
// Takes the halves of lParam as signed 16-bit numbers, because a point can lie left of or above
// the origin. A low word of 0xFFF6 becomes x = -10, where LOWORD would give 65526.
#define MV_PT(lp) CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp))
// By the Win32 contract an OnCreate result of -1 makes the creation fail, which is why the
// handler's value is passed on through c.result.
#define ON_WM_CREATE()                                                                                       \
    MV_ON_WM(WM_CREATE, c.result = self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(c.lParam)))
#define ON_WM_DESTROY() MV_ON_WM(WM_DESTROY, self->OnDestroy())
#define ON_WM_NCDESTROY() MV_ON_WM(WM_NCDESTROY, self->OnNcDestroy())
#define ON_WM_CLOSE() MV_ON_WM(WM_CLOSE, self->OnClose())
#define ON_WM_PAINT() MV_ON_WM(WM_PAINT, self->OnPaint())
// The result tells the sender whether the background was erased, so a handler that leaves the
// erasing to painting returns FALSE.
#define ON_WM_ERASEBKGND()                                                                                   \
    MV_ON_WM(WM_ERASEBKGND, c.result = self->OnEraseBkgnd(MvDcFromHandle(reinterpret_cast<HDC>(c.wParam))))
// Width and height are never negative, so the halves are taken unsigned: lParam 0x01E00280 arrives
// as 640 by 480. ON_WM_MOVE takes them signed, since a position can be negative.
#define ON_WM_SIZE()                                                                                         \
    MV_ON_WM(WM_SIZE, self->OnSize(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)))
#define ON_WM_MOVE() MV_ON_WM(WM_MOVE, self->OnMove(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)))
#define ON_WM_SHOWWINDOW()                                                                                   \
    MV_ON_WM(WM_SHOWWINDOW, self->OnShowWindow(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam)))
#define ON_WM_ENABLE() MV_ON_WM(WM_ENABLE, self->OnEnable(static_cast<BOOL>(c.wParam)))
// The low word of wParam is the kind of activation and the high word is nonzero for a minimized
// window. Macros that call CWnd::FromHandle need the full definition of CWnd where the map is
// written, as this header only declares the class.
#define ON_WM_ACTIVATE()                                                                                     \
    MV_ON_WM(WM_ACTIVATE,                                                                                    \
             self->OnActivate(LOWORD(c.wParam), CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)),          \
                              HIWORD(c.wParam) != 0))
#define ON_WM_MOUSEACTIVATE()                                                                                \
    MV_ON_WM(WM_MOUSEACTIVATE,                                                                               \
             c.result = self->OnMouseActivate(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)),            \
                                              LOWORD(c.lParam), HIWORD(c.lParam)))
#define ON_WM_SETFOCUS()                                                                                     \
    MV_ON_WM(WM_SETFOCUS, self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))))
#define ON_WM_KILLFOCUS()                                                                                    \
    MV_ON_WM(WM_KILLFOCUS, self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))))
// By the Win32 contract a TRUE result says that the cursor has been set and ends further
// processing. The two words of lParam are the hit-test code and the mouse message that caused the
// request.
#define ON_WM_SETCURSOR()                                                                                    \
    MV_ON_WM(WM_SETCURSOR, c.result = self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)),  \
                                                        LOWORD(c.lParam), HIWORD(c.lParam)))
#define ON_WM_TIMER() MV_ON_WM(WM_TIMER, self->OnTimer(static_cast<UINT_PTR>(c.wParam)))
// The position has just 16 bits in the message, so 70000 would arrive as 4464. Win32 gives it a
// meaning only for the thumb requests SB_THUMBPOSITION and SB_THUMBTRACK.
#define ON_WM_HSCROLL()                                                                                      \
    MV_ON_WM(WM_HSCROLL, self->OnHScroll(LOWORD(c.wParam), static_cast<UINT>(HIWORD(c.wParam)),             \
                                         MvScrollBarOf(c.lParam)))
#define ON_WM_VSCROLL()                                                                                      \
    MV_ON_WM(WM_VSCROLL, self->OnVScroll(LOWORD(c.wParam), static_cast<UINT>(HIWORD(c.wParam)),             \
                                         MvScrollBarOf(c.lParam)))
// The handler is named by its bare name and called through self, so the usual lookup applies: a
// class that does not declare it gets the inherited one. wParam holds the MK_ flags of the buttons
// and modifier keys that are down.
#define MV_ON_MOUSE(msg, fn) MV_ON_WM(msg, self->fn(static_cast<UINT>(c.wParam), MV_PT(c.lParam)))
#define ON_WM_MOUSEMOVE() MV_ON_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() MV_ON_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() MV_ON_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() MV_ON_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() MV_ON_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() MV_ON_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() MV_ON_MOUSE(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() MV_ON_MOUSE(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() MV_ON_MOUSE(WM_MBUTTONUP, OnMButtonUp)
// The wheel's movement is signed and must go through short: a high word of 0xFF88 is -120, one
// notch towards the user, and would otherwise read as 65416. Unlike the button messages, this one
// carries its point in screen coordinates.
#define ON_WM_MOUSEWHEEL()                                                                                   \
    MV_ON_WM(WM_MOUSEWHEEL, c.result = self->OnMouseWheel(                                                   \
                                LOWORD(c.wParam), static_cast<short>(HIWORD(c.wParam)), MV_PT(c.lParam)))
// Expands like MV_ON_MOUSE, but the values mean something else: for non-client messages wParam is
// the hit-test code, and the point is in screen coordinates.
#define MV_ON_NCMOUSE(msg, fn) MV_ON_WM(msg, self->fn(static_cast<UINT>(c.wParam), MV_PT(c.lParam)))
#define ON_WM_NCMOUSEMOVE() MV_ON_NCMOUSE(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN() MV_ON_NCMOUSE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() MV_ON_NCMOUSE(WM_NCLBUTTONUP, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() MV_ON_NCMOUSE(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() MV_ON_NCMOUSE(WM_NCRBUTTONDOWN, OnNcRButtonDown)
// Splits lParam into repeat count and flags. Releasing the A key usually gives 0xC01E0001: count 1
// and flags 0xC01E, which hold scan code 0x1E and the two top bits for a key that was down and is
// going up.
#define MV_ON_KEY(msg, fn)                                                                                   \
    MV_ON_WM(msg, self->fn(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)))
#define ON_WM_KEYDOWN() MV_ON_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() MV_ON_KEY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() MV_ON_KEY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() MV_ON_KEY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() MV_ON_KEY(WM_SYSKEYUP, OnSysKeyUp)
// A menu asked for from the keyboard has an lParam of -1, which the signed split turns into the
// point (-1, -1); the handler has to choose a place itself in that case.
#define ON_WM_CONTEXTMENU()                                                                                  \
    MV_ON_WM(WM_CONTEXTMENU,                                                                                 \
             self->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), MV_PT(c.lParam)))
// The low word is the position of the popup in its parent menu; a nonzero high word marks the
// window menu. Needs the full definition of CMenu where the map is written.
#define ON_WM_INITMENUPOPUP()                                                                                \
    MV_ON_WM(WM_INITMENUPOPUP, self->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam)),   \
                                                     LOWORD(c.lParam), HIWORD(c.lParam) != 0))
// The handler gets the sender's own structure, not a copy, so what it writes there alters the move
// or resize that is about to happen. In ON_WM_WINDOWPOSCHANGED the change has already been made.
#define ON_WM_WINDOWPOSCHANGING()                                                                            \
    MV_ON_WM(WM_WINDOWPOSCHANGING, self->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(c.lParam)))
#define ON_WM_WINDOWPOSCHANGED()                                                                             \
    MV_ON_WM(WM_WINDOWPOSCHANGED, self->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(c.lParam)))
// The answer is given by editing the structure behind lParam; there is no result to return.
#define ON_WM_GETMINMAXINFO()                                                                                \
    MV_ON_WM(WM_GETMINMAXINFO, self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(c.lParam)))
#define ON_WM_SYSCOLORCHANGE() MV_ON_WM(WM_SYSCOLORCHANGE, self->OnSysColorChange())
// The data stays as wide as a pointer, because for some events lParam is the address of a
// structure. The result matters for requests that the receiver may refuse.
#define ON_WM_DEVICECHANGE()                                                                                 \
    MV_ON_WM(WM_DEVICECHANGE,                                                                                \
             c.result = self->OnDeviceChange(static_cast<UINT>(c.wParam), static_cast<DWORD_PTR>(c.lParam)))
// lParam names the window that gains the capture, not the one that is losing it.
#define ON_WM_CAPTURECHANGED()                                                                               \
    MV_ON_WM(WM_CAPTURECHANGED, self->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam))))
#define ON_WM_DROPFILES() MV_ON_WM(WM_DROPFILES, self->OnDropFiles(reinterpret_cast<HDROP>(c.wParam)))

// The device context behind a handle passed in a message (WM_ERASEBKGND).
CDC* MvDcFromHandle(HDC hdc);
// The scroll bar control of a scroll message; NULL for a window's own scroll bars.
CScrollBar* MvScrollBarOf(LPARAM lParam);

// ---- command user interface -----------------------------------------------------------------
// One command's menu item (or bar button) while its update handler decides its state.
class CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr;    // the menu that holds the item
    CMenu* m_pSubMenu = nullptr; // the submenu when the item opens one
    CWnd* m_pOther = nullptr;    // a bar or control that shows the command
    UINT m_nIndexMax = 0;
    CMenu* m_pParentMenu = nullptr;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    CCmdUI() = default;
    virtual ~CCmdUI() = default;
    // Virtual, like the three setters below, because update handlers hold only a CCmdUI*: a
    // derived class can show the state in its own way without any change to the handlers.
    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1); // 0 clear, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR text);
    // An update handler's way to ask for more routing, needed because its thunk reports TRUE in
    // any case.
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    // Asks the target's update handlers; without one, the item is disabled when asked to
    // (bDisableIfNoHandler) and no command handler exists either.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler);
};

// Runs the update handlers of a popup menu's items against the target, as a frame does when its
// menu opens: an item that opens a submenu follows the submenu's first command; asked to
// (bDisableIfNoHandler), an item that no handler takes is disabled, system commands excepted.
void MvUpdateMenuItems(CCmdTarget* pTarget, CMenu* pPopupMenu, BOOL bDisableIfNoHandler);
