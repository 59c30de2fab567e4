// List and tree controls.
#pragma once

#include "platform/base/Collections.h"
#include "platform/window/Ctrl.h"
#include "platform/window/ImageList.h"

// ---- list control ---------------------------------------------------------------------------
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
// The four view modes are the numbers 0 to 3 held in the two low bits, not separate flags, so mask
// the style with this and compare the whole result. LVS_LIST (3) contains the bits of both
// LVS_REPORT (1) and LVS_SMALLICON (2), and LVS_ICON is 0, which no bit test can find.
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_EDITLABELS = 0x0200;
constexpr DWORD LVS_OWNERDATA = 0x1000;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;

// Bits for LVITEM::mask. A field whose bit is not set is ignored when an item is written and not
// filled when it is read.
constexpr UINT LVIF_TEXT = 0x1;
constexpr UINT LVIF_IMAGE = 0x2;
constexpr UINT LVIF_PARAM = 0x4;
constexpr UINT LVIF_STATE = 0x8;
constexpr UINT LVIS_FOCUSED = 0x1;
constexpr UINT LVIS_SELECTED = 0x2;
constexpr UINT LVIS_DROPHILITED = 0x8;
// Zero adds no condition to a GetNextItem search, while the two values after it restrict the
// search to items in that state.
constexpr UINT LVNI_ALL = 0x0;
constexpr UINT LVNI_FOCUSED = 0x1;
constexpr UINT LVNI_SELECTED = 0x2;
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_ICON = 1;
constexpr int LVIR_LABEL = 2;
constexpr UINT LVHT_NOWHERE = 0x1;
constexpr UINT LVHT_ONITEMICON = 0x2;
constexpr UINT LVHT_ONITEMLABEL = 0x4;
// Covers the icon (0x2), the label (0x4) and one further bit (0x8), so test it with & and not with
// ==.
constexpr UINT LVHT_ONITEM = 0xE;
// The alignments are plain numbers and not bits. Left is 0, so it has to be compared for equality.
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
constexpr UINT LVCF_FMT = 0x1;
constexpr UINT LVCF_WIDTH = 0x2;
constexpr UINT LVCF_TEXT = 0x4;
constexpr UINT LVCF_SUBITEM = 0x8;
constexpr UINT LVCF_IMAGE = 0x10;
constexpr UINT LVSICF_NOINVALIDATEALL = 0x1;

constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_GETITEM = LVM_FIRST + 5;
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
constexpr UINT LVM_REDRAWITEMS = LVM_FIRST + 21;
constexpr UINT LVM_EDITLABEL = LVM_FIRST + 23;
constexpr UINT LVM_SETCOLUMN = LVM_FIRST + 26;
constexpr UINT LVM_GETITEMTEXT = LVM_FIRST + 45;

// Notification codes are negative numbers carried in an unsigned type. 0U - 101U wraps to
// 4294967195 (0xFFFFFF9B), the same bits as -101, so compare them with NMHDR codes as UINT.
constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(0U - 101U);
constexpr UINT LVN_BEGINLABELEDIT = static_cast<UINT>(0U - 105U);
constexpr UINT LVN_ENDLABELEDIT = static_cast<UINT>(0U - 106U);
constexpr UINT LVN_COLUMNCLICK = static_cast<UINT>(0U - 108U);
constexpr UINT LVN_BEGINDRAG = static_cast<UINT>(0U - 109U);
constexpr UINT LVN_BEGINRDRAG = static_cast<UINT>(0U - 111U);
constexpr UINT LVN_ODCACHEHINT = static_cast<UINT>(0U - 113U);
constexpr UINT LVN_GETDISPINFO = static_cast<UINT>(0U - 150U);

// One struct serves for writing and reading an item. The caller sets mask and iItem first, as
// these decide which item and which of the other fields take part.
struct LVITEM {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    // Names the bits of state that count. With LVIS_SELECTED here and 0 in state the item is
    // deselected, and its focus bit stays as it was.
    UINT stateMask;
    LPTSTR pszText;
    // The size of the buffer at pszText in characters, terminator included. It matters when text
    // is read into the buffer, not when text is set.
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
using LV_ITEM = LVITEM;

// Works like LVITEM, but its mask takes the LVCF_ bits.
struct LVCOLUMN {
    UINT mask;
    int fmt;
    int cx;
    LPTSTR pszText;
    int cchTextMax;
    int iSubItem;
    int iImage; // the header image, -1 none
};

// The caller fills pt, in client coordinates, and the hit test fills the rest.
struct LVHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
};

// The header has to stay the first field here and in the other notification structs, because a
// handler receives an NMHDR pointer and casts it to the full type.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    // Compare this with uOldState to see what changed: an item has just become selected when
    // LVIS_SELECTED is set here and clear in the old state.
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
using NM_LISTVIEW = NMLISTVIEW;

// Begins with the same fields in the same order as NMLISTVIEW and adds the key flags at the end.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};

struct NMLVDISPINFO {
    NMHDR hdr;
    // For LVN_GETDISPINFO, item.mask names the fields wanted and iItem and iSubItem say for which
    // cell. The handler writes its answers back into this struct.
    LVITEM item;
};
using LV_DISPINFO = NMLVDISPINFO;

struct NMLVCACHEHINT {
    NMHDR hdr;
    // Both ends belong to the range: 10 and 19 stand for ten rows.
    int iFrom;
    int iTo;
};

// Custom drawing (NM_CUSTOMDRAW): the parent may draw items itself.
constexpr DWORD CDDS_PREPAINT = 0x1;
constexpr DWORD CDDS_POSTPAINT = 0x2;
constexpr DWORD CDDS_ITEM = 0x10000;
// Item stages contain the plain stage bit as well (0x10001 here), so compare dwDrawStage for
// equality. Testing for CDDS_PREPAINT with & would match this stage too.
constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
constexpr LRESULT CDRF_DODEFAULT = 0x0;
constexpr LRESULT CDRF_SKIPDEFAULT = 0x4;
// The answer to CDDS_PREPAINT that asks for the item stages. A parent that returns CDRF_DODEFAULT
// there is not called for the single items.
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;
constexpr UINT CDIS_SELECTED = 0x1;
constexpr UINT CDIS_FOCUS = 0x10;

struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;
    DWORD_PTR dwItemSpec;
    UINT uItemState;
    LPARAM lItemlParam;
};

// The general struct comes first, so one pointer can be read as NMHDR, NMCUSTOMDRAW or this type.
// A handler changes an item's colours by writing clrText and clrTextBk during CDDS_ITEMPREPAINT.
struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    int iSubItem;
};

using PFNLVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);

// A list names its items by index. Inserting, deleting or sorting moves the items behind an index,
// so anything that must stay with an item belongs in its item data and not in a table kept by
// index.
class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    CListCtrl() = default;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    BOOL DeleteColumn(int nCol);
    BOOL SetColumnWidth(int nCol, int cx);
    int GetColumnWidth(int nCol) const;
    BOOL SetColumn(int nCol, const LVCOLUMN* pColumn);
    BOOL GetColumn(int nCol, LVCOLUMN* pColumn) const;
    // The pictures the column headers show (a column's LVCF_IMAGE picks one); the old list.
    CImageList* SetHeaderImageList(CImageList* pImageList);

    int InsertItem(int nItem, LPCTSTR lpszItem, int nImage = -1);
    int InsertItem(const LVITEM* pItem);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    // Owner data: the list has this many rows and asks for what it shows (LVN_GETDISPINFO).
    void SetItemCount(int nItems);
    // The default flag changes the row count without invalidating the whole view, which avoids
    // flicker when rows are merely appended.
    BOOL SetItemCountEx(int iCount, DWORD dwFlags = LVSICF_NOINVALIDATEALL);

    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
    CString GetItemText(int nItem, int nSubItem) const;
    // nLen is the size of the caller's buffer in characters and has to leave room for the
    // terminator.
    int GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL GetItem(LVITEM* pItem) const;
    BOOL SetItem(const LVITEM* pItem);
    // Bits outside nMask keep their value. SetItemState(3, LVIS_FOCUSED, LVIS_FOCUSED |
    // LVIS_SELECTED) gives item 3 the focus and deselects it in the same call.
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetItemState(int nItem, UINT nMask) const;
    // The search starts after nItem, so pass -1 to include item 0 and then pass each result back
    // in to continue. It ends with -1.
    int GetNextItem(int nItem, int nFlags) const;
    UINT GetSelectedCount() const;
    // Starts a walk over the selection and gives null when nothing is selected. With items 2 and 5
    // selected, GetNextSelectedItem returns 2, then 5, and leaves pos null after the second call,
    // which ends the loop.
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;

    // The type picks which list is replaced, LVSIL_NORMAL or LVSIL_SMALL, and the result is the
    // list that was set there before.
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    CImageList* GetImageList(int nImageListType) const;
    BOOL SetBkColor(COLORREF cr);
    BOOL SetTextBkColor(COLORREF cr);
    BOOL SetTextColor(COLORREF cr);
    CSize SetIconSpacing(int cx, int cy);

    int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    int HitTest(LVHITTESTINFO* pHitTestInfo) const;
    // nCode is one of the LVIR_ values and picks the whole item, its icon or its label.
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    // The item as drawn, for dragging it, with its top-left corner in client pixels at lpPoint; the
    // caller deletes the list. Null when the item is not shown.
    CImageList* CreateDragImage(int nItem, LPPOINT lpPoint);
    // With bPartialOK set, an item that is already partly in view does not cause scrolling.
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    BOOL RedrawItems(int nFirst, int nLast);
    // The callback receives the item data of two items and then dwData, not their indexes, so give
    // the items distinct data before sorting. A negative result puts the first item before the
    // second.
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);
    // Starts editing the item's label (LVN_BEGINLABELEDIT may refuse); the editor is the
    // toolkit's, so no edit object is returned.
    void EditLabel(int nItem);
};

// ---- tree control ---------------------------------------------------------------------------
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000));
// These three are positions for hInsertAfter, while TVI_ROOT stands for a parent. They are marker
// values and not items, so they must not be read through. They are inline const because a
// constexpr cannot hold a reinterpret_cast.
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFE));
inline const HTREEITEM TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFD));

constexpr DWORD TVS_HASBUTTONS = 0x1;
constexpr DWORD TVS_HASLINES = 0x2;
constexpr DWORD TVS_LINESATROOT = 0x4;
constexpr DWORD TVS_EDITLABELS = 0x8;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x10;
constexpr DWORD TVS_SHOWSELALWAYS = 0x20;

constexpr UINT TVIF_TEXT = 0x1;
constexpr UINT TVIF_IMAGE = 0x2;
constexpr UINT TVIF_PARAM = 0x4;
constexpr UINT TVIF_STATE = 0x8;
constexpr UINT TVIF_HANDLE = 0x10;
constexpr UINT TVIF_SELECTEDIMAGE = 0x20;
constexpr UINT TVIF_CHILDREN = 0x40;
constexpr UINT TVIS_SELECTED = 0x2;
constexpr UINT TVIS_DROPHILITED = 0x8;
constexpr UINT TVIS_BOLD = 0x10;
constexpr UINT TVIS_EXPANDED = 0x20;
constexpr UINT TVIS_EXPANDEDONCE = 0x40;
// Put in TVITEM::cChildren, this leaves the parent window to say whether the item has children.
constexpr int I_CHILDRENCALLBACK = -1;
constexpr UINT TVE_COLLAPSE = 0x1;
constexpr UINT TVE_EXPAND = 0x2;
// Equals TVE_COLLAPSE and TVE_EXPAND together, so compare a code as a whole: TVE_TOGGLE &
// TVE_EXPAND is not zero either.
constexpr UINT TVE_TOGGLE = 0x3;
constexpr UINT TVGN_ROOT = 0x0;
constexpr UINT TVGN_NEXT = 0x1;
constexpr UINT TVGN_PREVIOUS = 0x2;
constexpr UINT TVGN_PARENT = 0x3;
constexpr UINT TVGN_CHILD = 0x4;
constexpr UINT TVGN_FIRSTVISIBLE = 0x5;
constexpr UINT TVGN_NEXTVISIBLE = 0x6;
constexpr UINT TVGN_DROPHILITE = 0x8;
constexpr UINT TVGN_CARET = 0x9;
constexpr int TVSIL_NORMAL = 0;
constexpr UINT TVHT_NOWHERE = 0x1;
constexpr UINT TVHT_ONITEMICON = 0x2;
constexpr UINT TVHT_ONITEMLABEL = 0x4;
// Made of the icon (0x2), the label (0x4) and one further bit (0x40). The expand button (0x10) is
// not part of it, so a hit on the button does not count as a hit on the item.
constexpr UINT TVHT_ONITEM = 0x46;
constexpr UINT TVHT_ONITEMBUTTON = 0x10;
constexpr UINT TVC_UNKNOWN = 0x0;
constexpr UINT TVC_BYMOUSE = 0x1;
constexpr UINT TVC_BYKEYBOARD = 0x2;

// Sent before the selection moves, and a nonzero answer keeps the old one. TVN_SELCHANGED comes
// after the move.
constexpr UINT TVN_SELCHANGING = static_cast<UINT>(0U - 401U);
constexpr UINT TVN_SELCHANGED = static_cast<UINT>(0U - 402U);
constexpr UINT TVN_ITEMEXPANDING = static_cast<UINT>(0U - 405U);
constexpr UINT TVN_ITEMEXPANDED = static_cast<UINT>(0U - 406U);
constexpr UINT TVN_BEGINDRAG = static_cast<UINT>(0U - 407U);
constexpr UINT TVN_BEGINRDRAG = static_cast<UINT>(0U - 408U);
constexpr UINT TVN_DELETEITEM = static_cast<UINT>(0U - 409U);
constexpr UINT TVN_BEGINLABELEDIT = static_cast<UINT>(0U - 410U);
constexpr UINT TVN_ENDLABELEDIT = static_cast<UINT>(0U - 411U);

// As with LVITEM, mask decides which fields count. hItem names the item to read or write.
struct TVITEM {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPTSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};
using TV_ITEM = TVITEM;

// hInsertAfter is a sibling below hParent or one of TVI_FIRST, TVI_LAST and TVI_SORT.
struct TVINSERTSTRUCT {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    TVITEM item;
};
using TV_INSERTSTRUCT = TVINSERTSTRUCT;

struct NMTREEVIEW {
    NMHDR hdr;
    UINT action;
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
};
using NM_TREEVIEW = NMTREEVIEW;

struct NMTVDISPINFO {
    NMHDR hdr;
    TVITEM item;
};
using TV_DISPINFO = NMTVDISPINFO;

// Unlike the list, the tree names its items by handle, so inserting or deleting other items does
// not change what a handle means. The navigation helpers go through GetNextItem and the two
// selection helpers through Select.
class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    CTreeCtrl() = default;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    HTREEITEM InsertItem(const TVINSERTSTRUCT* lpInsertStruct);
    HTREEITEM InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST);
    HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
    BOOL DeleteItem(HTREEITEM hItem);
    BOOL DeleteAllItems();
    UINT GetCount() const;

    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem);
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
    BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
    BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
    BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);
    // Set hItem and mask before the call, and for text also pszText and cchTextMax.
    BOOL GetItem(TVITEM* pItem) const;
    BOOL SetItem(TVITEM* pItem);
    BOOL ItemHasChildren(HTREEITEM hItem) const;

    // nCode is a relation to hItem (next, parent, child) or a special item of the whole tree
    // (root, caret, drop highlight, first visible). For the special ones the helpers below pass a
    // null item.
    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }

    // TVGN_CARET moves the real selection, whereas TVGN_DROPHILITE marks an item as a drop target
    // and leaves the selection alone.
    BOOL Select(HTREEITEM hItem, UINT nCode);
    BOOL SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
    BOOL SelectDropTarget(HTREEITEM hItem) { return Select(hItem, TVGN_DROPHILITE); }
    BOOL Expand(HTREEITEM hItem, UINT nCode);
    BOOL EnsureVisible(HTREEITEM hItem);
    BOOL SortChildren(HTREEITEM hItem);
    HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;
    // The rows that fit in the client area, the last one whole.
    UINT GetVisibleCount() const;
    // The item's icon and label as drawn, for dragging it, with its top-left corner in client
    // pixels at lpPoint; the caller deletes the list. Null when the item is not shown.
    CImageList* CreateDragImage(HTREEITEM hItem, LPPOINT lpPoint = nullptr);
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    CImageList* GetImageList(int nImageListType) const;
    COLORREF SetBkColor(COLORREF clr);
    // Starts editing the item's label (TVN_BEGINLABELEDIT may refuse).
    void EditLabel(HTREEITEM hItem);
};
