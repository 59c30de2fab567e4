// Control bars: toolbars, status bars and dialog bars that dock along the sides of a frame, float
// in small frames of their own and are moved or sized in a mouse-tracking loop.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/window/CtrlToolTip.h"
#include "platform/window/Dialog.h"
#include "platform/window/DocView.h"
#include "platform/window/ImageList.h"

// ---- bar styles (kept by the bar, not in the window style) ---------------------------------------
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
constexpr DWORD CBRS_BORDER_TOP = 0x0200;
constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_BORDER_ANY = 0x0F00;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_FLOAT_MULTI = 0x0040;
constexpr DWORD CBRS_BORDER_3D = 0x0080;
constexpr DWORD CBRS_HIDE_INPLACE = 0x0008;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0004;
constexpr DWORD CBRS_SIZE_FIXED = 0x0002;
constexpr DWORD CBRS_FLOATING = 0x0001;
constexpr DWORD CBRS_GRIPPER = 0x00400000;
constexpr DWORD CBRS_ORIENT_HORZ = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
constexpr DWORD CBRS_ORIENT_VERT = CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT;
constexpr DWORD CBRS_ORIENT_ANY = CBRS_ORIENT_HORZ | CBRS_ORIENT_VERT;
constexpr DWORD CBRS_ALL = 0x0040FFFF;
constexpr DWORD CBRS_NOALIGN = 0;
constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;

// CalcDynamicLayout modes.
constexpr DWORD LM_STRETCH = 0x01;
constexpr DWORD LM_HORZ = 0x02;
constexpr DWORD LM_MRUWIDTH = 0x04;
constexpr DWORD LM_HORZDOCK = 0x08;
constexpr DWORD LM_VERTDOCK = 0x10;
constexpr DWORD LM_LENGTHY = 0x20;
constexpr DWORD LM_COMMIT = 0x40;

// Sizing-border hit codes.
constexpr int HTLEFT = 10;
constexpr int HTRIGHT = 11;
constexpr int HTTOP = 12;
constexpr int HTBOTTOM = 15;
constexpr int HTCLOSE = 20;

// Bar commands of the frame: show or hide a bar by its ID.
constexpr UINT ID_VIEW_REBAR = 0xE804;
constexpr UINT ID_VIEW_AUTOARRANGE = 0xE805;
constexpr UINT ID_SEPARATOR = 0;
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;

// The frame's status line: wParam a command ID (its prompt) or lParam a text.
constexpr UINT WM_SETMESSAGESTRING = 0x0362;
constexpr UINT WM_POPMESSAGESTRING = 0x0375;

// ---- toolbar controls -----------------------------------------------------------------------------
constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr BYTE TBSTYLE_CHECK = 0x02;
constexpr BYTE TBSTYLE_GROUP = 0x04;
constexpr BYTE TBSTYLE_DROPDOWN = 0x08;
constexpr BYTE BTNS_WHOLEDROPDOWN = 0x80;
constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
constexpr DWORD TBSTYLE_FLAT = 0x0800;
constexpr DWORD TBSTYLE_LIST = 0x1000;
constexpr DWORD TBSTYLE_TRANSPARENT = 0x8000;
constexpr DWORD TBSTYLE_EX_DRAWDDARROWS = 0x00000001;
constexpr BYTE TBSTATE_CHECKED = 0x01;
constexpr BYTE TBSTATE_PRESSED = 0x02;
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTATE_HIDDEN = 0x08;
// Button styles as CToolBar reports them (style in the low word, state in the high word).
constexpr UINT TBBS_BUTTON = TBSTYLE_BUTTON;
constexpr UINT TBBS_SEPARATOR = TBSTYLE_SEP;
constexpr UINT TBBS_CHECKBOX = TBSTYLE_CHECK;
constexpr UINT TBBS_CHECKED = TBSTATE_CHECKED << 16;
constexpr UINT TBBS_PRESSED = TBSTATE_PRESSED << 16;
constexpr UINT TBBS_DISABLED = 0x0400u << 16;
constexpr UINT TBBS_HIDDEN = TBSTATE_HIDDEN << 16;

constexpr UINT TB_GETITEMRECT = WM_USER + 29;
constexpr UINT TB_SETIMAGELIST = WM_USER + 48;
constexpr UINT TB_GETIMAGELIST = WM_USER + 49;
constexpr UINT TB_GETRECT = WM_USER + 51;
constexpr UINT TB_SETHOTIMAGELIST = WM_USER + 52;
constexpr UINT TB_GETHOTIMAGELIST = WM_USER + 53;
constexpr UINT TB_SETEXTENDEDSTYLE = WM_USER + 84;
constexpr UINT TB_GETEXTENDEDSTYLE = WM_USER + 85;

constexpr UINT TBN_FIRST = 0U - 700U;
constexpr UINT TBN_DROPDOWN = TBN_FIRST - 10;
constexpr LRESULT TBDDRET_DEFAULT = 0;

struct TBBUTTON {
    int iBitmap;
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    DWORD_PTR dwData;
    INT_PTR iString;
};

struct NMTOOLBAR {
    NMHDR hdr;
    int iItem;
    TBBUTTON tbButton;
    int cchText;
    LPTSTR pszText;
    RECT rcButton;
};
using LPNMTOOLBAR = NMTOOLBAR*;

// ---- status bar panes ----------------------------------------------------------------------------
constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_OWNERDRAW = 0x1000;
constexpr UINT SBPS_DISABLED = 0x04000000;
constexpr UINT SBPS_STRETCH = 0x08000000;

class CDockBar;
class CDockContext;
class CMiniDockFrameWnd;

// ---- the bar ---------------------------------------------------------------------------------------
class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar() = default;
    ~CControlBar() override;

    // The size the bar needs: docked in a row (bHorz) or a column; bStretch fills the whole side.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    // The size for a length along the mode's axis (LM_ flags); fixed bars answer their fixed size.
    virtual CSize CalcDynamicLayout(int nLength, DWORD nMode);
    // Paints the bar's own surface (buttons, panes) after its background and borders.
    virtual void DoPaint(CDC* pDC);
    // Brings the bar's items up to date with the target's command handlers.
    virtual void OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) = 0;

    DWORD GetBarStyle() const { return m_dwStyle; }
    virtual void SetBarStyle(DWORD dwStyle);
    // Lets the bar dock on the frame's sides given by CBRS_ALIGN_ bits; 0 keeps it where it is.
    void EnableDocking(DWORD dwDockStyle);
    BOOL IsFloating() const;
    BOOL IsVisible() const;
    BOOL IsDockBar() const { return m_bDockBar; }
    CFrameWnd* GetDockingFrame() const;
    // The width of the borders drawn by CBRS_BORDER_ bits.
    void CalcInsideRect(CRect& rect, BOOL bHorz) const;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void PostNcDestroy() override;
    // Notifications of the bar's controls that the bar does not handle go on to its owner.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    BOOL m_bAutoDelete = FALSE;
    CFrameWnd* m_pDockSite = nullptr;
    CDockBar* m_pDockBar = nullptr;
    CDockContext* m_pDockContext = nullptr;
    int m_cxLeftBorder = 6, m_cxRightBorder = 6, m_cyTopBorder = 2, m_cyBottomBorder = 2;

protected:
    BOOL m_bDockBar = FALSE;
    // Creates the bar window with the window part of the style; the CBRS_ part is kept.
    BOOL CreateBar(LPCTSTR lpszClass, LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParent,
                   UINT nID);

    LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()
    friend class CDockBar;
    friend class CFrameWnd;
};

// ---- toolbar -----------------------------------------------------------------------------------------
class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    ~CToolBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT nID = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                  UINT nID = AFX_IDW_TOOLBAR);
    void SetSizes(SIZE sizeButton, SIZE sizeImage);
    void SetHeight(int cyHeight);
    // The normal image list from a bitmap of the resource module (16-px-wide pictures by default).
    BOOL LoadBitmap(LPCTSTR lpszResourceName);
    BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
    // Buttons by command ID (ID_SEPARATOR for a gap); images are numbered in order.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    virtual void GetItemRect(int nIndex, LPRECT lpRect) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
    // For a separator, iImage is its width.
    void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
    BOOL SetButtonText(int nIndex, LPCTSTR lpszText);
    CString GetButtonText(int nIndex) const;
    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    DWORD GetToolBarStyle() const { return m_dwCtrlStyle; }
    void SetToolBarStyle(DWORD dwStyle) { m_dwCtrlStyle = dwStyle; }
    CImageList* GetImageList() const { return m_pImages; }
    CImageList* GetHotImageList() const { return m_pHotImages; }
    // The button under a client point, -1 for none.
    int HitTest(CPoint point) const;
    // The button the mouse is over (-1 none) and the button held down.
    int MvHotItem() const { return m_nHot; }
    // The tips of the buttons (with CBRS_TOOLTIPS): their text is asked of the owner.
    CToolTipCtrl* GetToolTips() const { return m_pToolTip.get(); }

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
    void DoPaint(CDC* pDC) override;
    void OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    struct Button {
        UINT id = 0;
        BYTE style = TBSTYLE_BUTTON;
        BYTE state = TBSTATE_ENABLED;
        int image = 0; // a separator's width
        CString text;
    };
    std::vector<Button> m_buttons;
    std::vector<CRect> m_rects; // client rectangles from the last layout
    CSize m_sizeButton{23, 22};
    CSize m_sizeImage{16, 15};
    DWORD m_dwCtrlStyle = TBSTYLE_FLAT;
    DWORD m_dwExStyle = 0;
    CImageList* m_pImages = nullptr;
    CImageList* m_pHotImages = nullptr;
    CImageList m_ownImages;
    int m_nHot = -1;
    int m_nPressed = -1;
    BOOL m_bHorzLayout = TRUE;
    std::unique_ptr<CToolTipCtrl> m_pToolTip;
    std::vector<std::pair<UINT_PTR, CRect>> m_tips; // the tools the tips were last given

    // One tip per button, and one per child window laid over a separator.
    void SyncToolTips();
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // Places the buttons in a row (or a column) from the client's top-left; the size they take.
    CSize Layout(BOOL bHorz);
    CSize ButtonSize() const;
    int TextHeight() const;
    void SendDropDown(int nIndex);

    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnCaptureChanged(CWnd* pWnd);
    void OnSize(UINT nType, int cx, int cy);
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()
};

// ---- status bar ----------------------------------------------------------------------------------------
class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar() = default;
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR);
    // Panes by string ID: each indicator is as wide as its string; ID_SEPARATOR makes an empty pane.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);
    CString GetPaneText(int nIndex) const;
    BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
    int GetCount() const { return static_cast<int>(m_panes.size()); }

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void DoPaint(CDC* pDC) override;
    void OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    struct Pane {
        UINT id = 0;
        UINT style = SBPS_NORMAL;
        int cx = 0;
        CString text;
    };
    std::vector<Pane> m_panes;
    std::vector<CRect> PaneRects() const;
    void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

// ---- dialog bar ------------------------------------------------------------------------------------------
class CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)
public:
    CDialogBar() = default;
    ~CDialogBar() override;
    // The bar's window is made from the dialog template, with its controls; the template's size
    // is the bar's fixed size.
    virtual BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) override;

    CSize m_sizeDefault;

protected:
    BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};

// ---- rebar: bands in rows, each holding one child window (usually a toolbar) ----------------------------
constexpr UINT AFX_IDW_REBAR = 0xE804;
constexpr DWORD RBS_BANDBORDERS = 0x0400;
constexpr DWORD RBBS_BREAK = 0x0001;
constexpr DWORD RBBS_FIXEDSIZE = 0x0002;
constexpr DWORD RBBS_CHILDEDGE = 0x0004;
constexpr DWORD RBBS_HIDDEN = 0x0008;
constexpr DWORD RBBS_NOVERT = 0x0010;
constexpr DWORD RBBS_FIXEDBMP = 0x0020;
constexpr DWORD RBBS_VARIABLEHEIGHT = 0x0040;
constexpr DWORD RBBS_GRIPPERALWAYS = 0x0080;

class CReBar : public CControlBar {
    DECLARE_DYNAMIC(CReBar)
public:
    static constexpr int kGripper = 8;  // the gripper's strip at a band's left
    static constexpr int kBandGap = 2;  // a band's border with RBS_BANDBORDERS
    static constexpr int kChildEdge = 2; // above and below a child with RBBS_CHILDEDGE

    CReBar() = default;
    // The window part of dwStyle makes the window; its CBRS_ part is the bar style.
    BOOL Create(CWnd* pParentWnd, DWORD dwCtrlStyle = RBS_BANDBORDERS,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                UINT nID = AFX_IDW_REBAR);
    // pBar becomes the child of a new band at the end; it keeps its old parent as its owner, so
    // its commands and notifications go where they went before. FALSE without a window.
    BOOL AddBar(CWnd* pBar, LPCTSTR pszText = nullptr, CBitmap* pbmp = nullptr,
                DWORD dwStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
    int GetBandCount() const { return static_cast<int>(m_bands.size()); }
    DWORD GetBandStyle(int nBand) const;
    CWnd* GetBandChild(int nBand) const;
    // The band's rectangle in the rebar's client area (empty for a hidden or unknown band).
    CRect GetBandRect(int nBand) const;
    DWORD GetReBarStyle() const { return m_dwCtrlStyle; }

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void DoPaint(CDC* pDC) override;
    // The bands that are control bars follow the target's command handlers.
    void OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    struct Band {
        HWND hwnd = nullptr;
        DWORD style = 0;
        CString text;
    };
    std::vector<Band> m_bands;
    DWORD m_dwCtrlStyle = RBS_BANDBORDERS;

    CSize ChildSize(const Band& band) const;
    int HeaderWidth(const Band& band) const;
    // The bands' rectangles for a client width; the height they take.
    int LayoutBands(int width, std::vector<CRect>* pRects) const;
    void PlaceBands();
    void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

// ---- dock bar: one side of a frame (or the inside of a floating frame) holding bars in rows --------
class CDockBar : public CControlBar {
    DECLARE_DYNAMIC(CDockBar)
public:
    explicit CDockBar(BOOL bFloating = FALSE);
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);

    // Docks the bar in this dock bar: at the rectangle (screen) when given, else at the end. With
    // nNewRow >= 0 the bar starts a row of its own before row nNewRow (at the end when there are
    // fewer), the rectangle giving only its place along the row.
    void DockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr, int nNewRow = -1);
    BOOL RemoveControlBar(CControlBar* pBar, int nPosExclude = -1, int nAddPlaceHolder = 0);
    int GetDockedCount() const;
    int GetDockedVisibleCount() const;
    BOOL HasBar(const CControlBar* pBar) const;
    // The row (a column on a left or right side) holding the bar, -1 when it is not here.
    int GetBarRow(const CControlBar* pBar) const;
    const std::vector<CControlBar*>& Bars() const { return m_arrBars; }

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CCmdTarget*, BOOL) override {}
    void DoPaint(CDC* pDC) override;

    BOOL m_bFloating;

protected:
    // Bars in rows (columns for a side dock bar); nullptr ends a row.
    std::vector<CControlBar*> m_arrBars;
    // Where each bar asked to be along its row (client coordinates), kept across layouts.
    std::vector<int> m_pos;
    // Lays out the rows inside the client rectangle; returns the size they need.
    CSize LayoutRows(BOOL bApply, int nLength);
    BOOL IsHorz() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || m_bFloating; }
    LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
    friend class CFrameWnd;
    friend class CMiniDockFrameWnd;
};

// ---- mini frame: a tool window with a caption and sizing borders drawn by the layer ---------------------
class CMiniFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMiniFrameWnd)
public:
    static constexpr int kCaption = 16; // caption height
    static constexpr int kBorder = 4;   // sizing border

    CMiniFrameWnd() = default;
    // Grows a bar's rectangle to the floating frame around it: borders and caption.
    static void CalcBorders(LPRECT lpClientRect);
    BOOL Create(LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd = nullptr, UINT nID = 0);
    // The part of the window inside caption and borders (client coordinates).
    CRect InsideRect() const;
    // Where a client point lies: HTCAPTION, HTCLOSE, a sizing code, HTCLIENT or HTNOWHERE.
    virtual int HitTestFrame(CPoint point) const;
    // The caption's close box (empty without WS_SYSMENU).
    CRect CloseBoxRect() const;
    void RecalcLayout(BOOL bNotify = TRUE) override;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSize(UINT nType, int cx, int cy);
    void DrawCaption(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};

// The floating frame of docked bars: its dock bar holds the bar; caption and borders drive the bar's
// docking context.
class CMiniDockFrameWnd : public CMiniFrameWnd {
    DECLARE_DYNCREATE(CMiniDockFrameWnd)
public:
    CMiniDockFrameWnd();
    BOOL Create(CWnd* pParent, DWORD dwBarStyle);
    void RecalcLayout(BOOL bNotify = TRUE) override;
    // Keys in a floating bar reach its dock site's accelerators, as they do while it is docked.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    CControlBar* FirstBar() const;

    CDockBar m_wndDockBar;

protected:
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnClose();
    DECLARE_MESSAGE_MAP()
};

// ---- docking context: moving and sizing a bar with the mouse ----------------------------------------------
class CDockContext {
public:
    explicit CDockContext(CControlBar* pBar);
    virtual ~CDockContext();
    CDockContext(const CDockContext&) = delete;
    CDockContext& operator=(const CDockContext&) = delete;

    virtual void StartDrag(CPoint pt);
    virtual void StartResize(int nHitTest, CPoint pt);
    virtual void ToggleDocking();

    // Drag state.
    CPoint m_ptLast;
    CRect m_rectLast;
    CSize m_sizeLast;
    BOOL m_bDitherLast = FALSE;
    CRect m_rectDragHorz;
    CRect m_rectDragVert;
    CRect m_rectFrameDragHorz;
    CRect m_rectFrameDragVert;

    CControlBar* m_pBar;
    CFrameWnd* m_pDockSite;
    DWORD m_dwDockStyle = 0;
    DWORD m_dwOverDockStyle = 0;
    DWORD m_dwStyle = 0;
    BOOL m_bFlip = FALSE;
    BOOL m_bForceFrame = FALSE;
    CDC* m_pDC = nullptr;
    BOOL m_bDragging = FALSE;
    int m_nHitTest = 0;

    UINT m_uMRUDockID = 0;
    CRect m_rectMRUDockPos;
    DWORD m_dwMRUFloatStyle = 0;
    CPoint m_ptMRUFloatPos{-1, -1};

    // Pieces of the loop, each overridable.
    virtual void Move(CPoint pt);
    virtual void EndDrag();
    virtual void Stretch(CPoint pt);
    // The smallest length a stretch step asks of the bar, and what follows each step.
    virtual int MinStretchLength() const;
    virtual void OnStretched();
    virtual void EndResize();
    virtual void OnKey(int nChar, BOOL bDown);
    virtual void DrawFocusRect(BOOL bRemoveRect = FALSE);
    virtual void UpdateState(BOOL* pFlag, BOOL bNewValue);
    virtual DWORD CanDock();
    virtual CDockBar* GetDockBar(DWORD dwOverDockStyle);
    virtual void InitLoop();
    virtual void CancelLoop();
    // Runs the loop while the bar holds the capture: TRUE when it ended with the left button's release.
    virtual BOOL Track();
};

// ---- the desktop
// --------------------------------------------------------------------------------------------- Stops or
// allows again the painting of every window of the program, so that inverted outlines drawn over them stay
// exact until drawn again. Locking fails while a lock is held.
BOOL MvLockDesktopUpdate(BOOL bLock);
namespace mvwin {
bool UpdatesLocked();
}
// A drawing context covering the screen: what it draws by inversion shows over the program's windows
// (in their backing images) and is taken away by drawing it again.
class CMvDesktopDC : public CDC {
public:
    CMvDesktopDC();
    ~CMvDesktopDC() override;
};
// Screen and work-area size (the desktop window's client rectangle).
void MvGetDesktopRect(LPRECT lpRect);
// Moves a rectangle that lies on no screen onto the nearest one, keeping its size (as far as the
// screen allows); TRUE when it moved.
BOOL MvMoveOntoScreen(LPRECT lpRect);
