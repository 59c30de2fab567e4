// Numbers, structures and message-map entries of dialogs and standard controls.
#pragma once

#include "platform/window/CmdTarget.h"
#include "platform/window/Wnd.h"

// ---- messages -------------------------------------------------------------------------------
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
// Numbers from WM_USER up belong to the window class that receives them, so they repeat in this
// header: WM_USER + 1 is DM_SETDEFID to a dialog, TBM_GETRANGEMIN to a slider and PBM_SETRANGE to
// a progress bar. Sent to the wrong kind of window, the same number means something else.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
// Stands in the high word of the DM_GETDEFID reply when the dialog has a default button, whose id
// is then in the low word. A reply of 0 means there is none.
constexpr WORD DC_HASDEFID = 0x534B;

// Shared by controls that nobody looks up by id, so it need not be unique in a dialog. Cut to a
// 16-bit word it reads 0xFFFF.
constexpr int IDC_STATIC = -1;

// Dialog template styles.
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
// For a dialog placed inside another one: the Tab key then walks through its controls as part of
// the outer dialog.
constexpr DWORD DS_CONTROL = 0x400;
constexpr DWORD DS_CENTER = 0x800;

// ---- owner drawing --------------------------------------------------------------------------
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;
// The ODA bits go into itemAction and say why a drawing is wanted; the ODS bits go into itemState
// and say what the item must look like afterwards.
constexpr UINT ODA_DRAWENTIRE = 0x1;
constexpr UINT ODA_SELECT = 0x2;
constexpr UINT ODA_FOCUS = 0x4;
// State bits combine: a selected item with the focus arrives as 0x11, so test single bits instead
// of comparing the whole value.
constexpr UINT ODS_SELECTED = 0x1;
constexpr UINT ODS_GRAYED = 0x2;
constexpr UINT ODS_DISABLED = 0x4;
constexpr UINT ODS_CHECKED = 0x8;
constexpr UINT ODS_FOCUS = 0x10;
constexpr UINT ODS_DEFAULT = 0x20;

// The lParam of WM_DRAWITEM points to one of these. Field order and sizes follow the Win32 layout
// that both sender and handler rely on, so fields must not be moved.
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    // Row index for list boxes and combo boxes; all ones means the control is empty and at most
    // its focus is to be drawn.
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    // Belongs to the sender: a handler selects its own pens and fonts into it and must put the old
    // ones back before it returns.
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

// Travels both ways: the sender fills in the type and ids, and the handler writes the size back
// through the same pointer.
struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

// ---- buttons --------------------------------------------------------------------------------
constexpr DWORD BS_PUSHBUTTON = 0x0;
// The button kinds are numbers in the low four bits, not flags. BS_OWNERDRAW (0xB) contains the
// bit of BS_CHECKBOX (0x2), so testing with & alone takes one kind for another.
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_OWNERDRAW = 0xB;
// Mask first, then compare: a style of 0x1003 gives 0x3, an automatic check box, and the remaining
// 0x1000 is BS_PUSHLIKE.
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD BS_ICON = 0x40;
constexpr DWORD BS_BITMAP = 0x80;
constexpr DWORD BS_PUSHLIKE = 0x1000;
constexpr DWORD BS_FLAT = 0x8000;

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BM_GETIMAGE = 0x00F6;
constexpr UINT BM_SETIMAGE = 0x00F7;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;
// Pushed and focus are bits on top of the check state in a BM_GETSTATE reply: 9 is a checked
// button with the focus.
constexpr int BST_PUSHED = 4;
constexpr int BST_FOCUS = 8;
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;

// Zero is also the high word of the WM_COMMAND that a menu choice sends; there a null lParam tells
// the menu from the button.
constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_DOUBLECLICKED = 5;

// ---- statics --------------------------------------------------------------------------------
constexpr DWORD SS_LEFT = 0x0;
// Static kinds are numbers too. SS_ICON (0x3) is not SS_CENTER and SS_RIGHT together, and has to
// be told apart through SS_TYPEMASK.
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_ICON = 0x3;
constexpr DWORD SS_BLACKRECT = 0x4;
constexpr DWORD SS_GRAYRECT = 0x5;
constexpr DWORD SS_WHITERECT = 0x6;
constexpr DWORD SS_BLACKFRAME = 0x7;
constexpr DWORD SS_GRAYFRAME = 0x8;
constexpr DWORD SS_WHITEFRAME = 0x9;
constexpr DWORD SS_SIMPLE = 0xB;
constexpr DWORD SS_LEFTNOWORDWRAP = 0xC;
constexpr DWORD SS_OWNERDRAW = 0xD;
constexpr DWORD SS_BITMAP = 0xE;
constexpr DWORD SS_ETCHEDHORZ = 0x10;
constexpr DWORD SS_ETCHEDVERT = 0x11;
constexpr DWORD SS_ETCHEDFRAME = 0x12;
// Five bits, one more than for buttons, because the etched kinds start at 0x10. A style of 0x20E
// gives 0xE, a bitmap, with SS_CENTERIMAGE left over.
constexpr DWORD SS_TYPEMASK = 0x1F;
// Without this bit a static control sends no STN_CLICKED, and an ON_STN_CLICKED entry for it stays
// silent.
constexpr DWORD SS_NOTIFY = 0x100;
constexpr DWORD SS_CENTERIMAGE = 0x200;
constexpr DWORD SS_SUNKEN = 0x1000;
constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;
constexpr UINT STN_CLICKED = 0;
constexpr UINT STN_DBLCLK = 1;

// ---- edits ----------------------------------------------------------------------------------
constexpr DWORD ES_LEFT = 0x0;
// ES_LEFT is zero and cannot be tested for; left alignment is what remains when neither this bit
// nor ES_RIGHT is set.
constexpr DWORD ES_CENTER = 0x1;
constexpr DWORD ES_RIGHT = 0x2;
constexpr DWORD ES_MULTILINE = 0x4;
constexpr DWORD ES_UPPERCASE = 0x8;
constexpr DWORD ES_LOWERCASE = 0x10;
constexpr DWORD ES_PASSWORD = 0x20;
constexpr DWORD ES_AUTOVSCROLL = 0x40;
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD ES_NOHIDESEL = 0x100;
constexpr DWORD ES_READONLY = 0x800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
// Sent before EN_CHANGE for the same edit.
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT EN_MAXTEXT = 0x0501;

// ---- list boxes -----------------------------------------------------------------------------
constexpr DWORD LBS_NOTIFY = 0x1;
constexpr DWORD LBS_SORT = 0x2;
constexpr DWORD LBS_EXTENDEDSEL = 0x800;
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
// An item's data may hold the same value, so a reply of -1 to LB_GETITEMDATA does not prove a bad
// index.
constexpr int LB_ERR = -1;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;

// ---- combo boxes ----------------------------------------------------------------------------
constexpr DWORD CBS_SIMPLE = 0x1;
// The three combo kinds share a two-bit field. CBS_DROPDOWNLIST (3) includes the bits of both
// others, so compare style & 0x3 with a kind instead of testing one bit.
constexpr DWORD CBS_DROPDOWN = 0x2;
constexpr DWORD CBS_DROPDOWNLIST = 0x3;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x10;
constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x20;
constexpr DWORD CBS_AUTOHSCROLL = 0x40;
constexpr DWORD CBS_SORT = 0x100;
constexpr DWORD CBS_HASSTRINGS = 0x200;
constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_SETEDITSEL = 0x0142;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr int CB_ERR = -1;
// Combo boxes number their notifications differently from edits: a change in the field is 5 here
// but 0x0300 from an edit control.
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_DBLCLK = 2;
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_EDITUPDATE = 6;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;
constexpr UINT CBN_SELENDOK = 9;
constexpr UINT CBN_SELENDCANCEL = 10;

// ---- scroll bars, sliders, spins, progress bars, tabs ----------------------------------------
constexpr DWORD SBS_HORZ = 0x0;
constexpr DWORD SBS_VERT = 0x1;
constexpr UINT SBM_SETPOS = 0x00E0;
constexpr UINT SBM_GETPOS = 0x00E1;
constexpr UINT SBM_SETRANGE = 0x00E2;
constexpr UINT SBM_GETRANGE = 0x00E3;

constexpr DWORD TBS_AUTOTICKS = 0x1;
constexpr DWORD TBS_VERT = 0x2;
constexpr DWORD TBS_HORZ = 0x0;
constexpr DWORD TBS_NOTICKS = 0x10;
constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_SETPOS = WM_USER + 5;
constexpr UINT TBM_SETRANGE = WM_USER + 6;
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
// The TB_ codes come in the low word of wParam with WM_HSCROLL or WM_VSCROLL, not as messages of
// their own.
constexpr UINT TB_LINEUP = 0;
constexpr UINT TB_LINEDOWN = 1;
constexpr UINT TB_PAGEUP = 2;
constexpr UINT TB_PAGEDOWN = 3;
// For this code and TB_THUMBTRACK the high word of wParam carries the position; for the others ask
// with TBM_GETPOS.
constexpr UINT TB_THUMBPOSITION = 4;
constexpr UINT TB_THUMBTRACK = 5;
constexpr UINT TB_TOP = 6;
constexpr UINT TB_BOTTOM = 7;
constexpr UINT TB_ENDTRACK = 8;

constexpr DWORD UDS_WRAP = 0x1;
constexpr DWORD UDS_SETBUDDYINT = 0x2;
constexpr DWORD UDS_ALIGNRIGHT = 0x4;
constexpr DWORD UDS_ALIGNLEFT = 0x8;
constexpr DWORD UDS_AUTOBUDDY = 0x10;
constexpr DWORD UDS_ARROWKEYS = 0x20;
constexpr DWORD UDS_HORZ = 0x40;
constexpr DWORD UDS_NOTHOUSANDS = 0x80;
// Both limits are packed into the two 16-bit halves of lParam, with the upper limit in the low
// word. Ranges beyond 16 bits need UDM_SETRANGE32, which takes one limit in each parameter.
constexpr UINT UDM_SETRANGE = WM_USER + 101;
constexpr UINT UDM_GETRANGE = WM_USER + 102;
constexpr UINT UDM_SETPOS = WM_USER + 103;
constexpr UINT UDM_GETPOS = WM_USER + 104;
constexpr UINT UDM_SETBUDDY = WM_USER + 105;
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
constexpr UINT UDM_SETPOS32 = WM_USER + 113;
constexpr UINT UDM_GETPOS32 = WM_USER + 114;
// Notification codes of the common controls count down from zero. The unsigned subtraction wraps
// in a defined way: 0U - 722U is 0xFFFFFD2E.
constexpr UINT UDN_DELTAPOS = static_cast<UINT>(0U - 722U);
// The header has to stay the first field: WM_NOTIFY hands over a pointer to NMHDR, and a handler
// casts it to this type once it knows the code.
struct NMUPDOWN {
    NMHDR hdr;
    int iPos;
    // The change about to be made, on top of iPos. A handler may alter it, or return nonzero to
    // prevent the step.
    int iDelta;
};
using LPNMUPDOWN = NMUPDOWN*;

constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETRANGE = WM_USER + 7;
constexpr UINT PBM_GETPOS = WM_USER + 8;

constexpr UINT TCN_SELCHANGE = static_cast<UINT>(0U - 551U);
// Comes before the page changes, and a nonzero answer keeps the old page; TCN_SELCHANGE follows
// once the new one is selected.
constexpr UINT TCN_SELCHANGING = static_cast<UINT>(0U - 552U);

// Common notification codes (WM_NOTIFY).
constexpr UINT NM_CLICK = static_cast<UINT>(0U - 2U);
constexpr UINT NM_DBLCLK = static_cast<UINT>(0U - 3U);
constexpr UINT NM_RETURN = static_cast<UINT>(0U - 4U);
constexpr UINT NM_RCLICK = static_cast<UINT>(0U - 5U);
constexpr UINT NM_RDBLCLK = static_cast<UINT>(0U - 6U);
constexpr UINT NM_SETFOCUS = static_cast<UINT>(0U - 7U);
constexpr UINT NM_KILLFOCUS = static_cast<UINT>(0U - 8U);
constexpr UINT NM_CUSTOMDRAW = static_cast<UINT>(0U - 12U);
constexpr UINT NM_RELEASEDCAPTURE = static_cast<UINT>(0U - 16U);

// ---- message-map entries for control notifications -------------------------------------------
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
// STN_CLICKED and BN_CLICKED are both 0, so for one id this entry and ON_BN_CLICKED match the same
// notification.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
// Takes no arguments, since the handler's name is fixed as OnDrawItem. It gets the control id from
// wParam and the structure from lParam, and the TRUE result tells the sender that the item was
// drawn.
#define ON_WM_DRAWITEM()                                                                                     \
    MV_ON_WM(WM_DRAWITEM,                                                                                    \
             self->OnDrawItem(static_cast<int>(c.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam));     \
             c.result = TRUE)
// The handler's answer is what it writes into the structure; the TRUE result just says that the
// message was processed.
#define ON_WM_MEASUREITEM()                                                                                  \
    MV_ON_WM(WM_MEASUREITEM, self->OnMeasureItem(static_cast<int>(c.wParam),                                 \
                                                 reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam));           \
             c.result = TRUE)
