// The page view: the document's current page as a paper lying on a larger desktop, at a zoom in
// percent, scrolled; the selection, the tools and the mouse and key input; its off-screen paint.
// Page units are 1/100 inch, origin at the paper's top-left corner.
#pragma once

#include <vector>

#include "app/EditorMessages.h"
#include "platform/Afx.h"
#include "view/MeasureTool.h"

class CPalDoc;
class CPalObj;
class CPalPaper;
class CDib;

// Update hints of the document (the lHint of UpdateAllViews).
constexpr LPARAM HINT_PAGE_LAYOUT = 0;
constexpr LPARAM HINT_OBJECT_CHANGED = 1;
constexpr LPARAM HINT_SELECTION_HANDLES = 2;
constexpr LPARAM HINT_OBJECTS_REMOVED = 3;
constexpr LPARAM HINT_OLE_OBJECTS = 4;

// Messages of the view.
constexpr UINT WM_OBJECTDLG_NOTIFY = WM_USER + 2;
constexpr UINT WM_MAPRECT = WM_APP + 0x46;

// Tools (PalTool) and their commands.
enum PalTool { TOOL_POINTER = 0, TOOL_HAND = 1, TOOL_RECTANGLE = 3, TOOL_ELLIPSE = 4, TOOL_LINE = 5, TOOL_ZOOM = 10 };
constexpr UINT ID_TOOL_HAND = 32769;
constexpr UINT ID_TOOL_POINTER = 32770;
constexpr UINT ID_TOOL_LINE = 32771;
constexpr UINT ID_TOOL_RECTANGLE = 32772;
constexpr UINT ID_TOOL_ZOOM = 32773;
constexpr UINT ID_TOOL_ELLIPSE = 32774;
constexpr UINT ID_ZOOM_FIT = 32812;
constexpr UINT ID_ZOOM_50 = 32813;
constexpr UINT ID_ZOOM_100 = 32814;
constexpr UINT ID_ZOOM_200 = 32815;
constexpr UINT ID_ZOOM_400 = 32816;
constexpr UINT ID_ZOOM_COMBO = 2101;
constexpr UINT ID_RESERVED_10104 = 10104;

// Cursors of the resource library.
constexpr UINT IDC_PAL_HAND = 204;
constexpr UINT IDC_PAL_MEASURE = 441;
constexpr UINT IDC_PAL_ZOOM = 458;
constexpr UINT IDC_PAL_MOVE = 2157;
constexpr UINT IDC_PAL_FREE_ROTATE = 2172;
constexpr UINT IDC_PAL_ROTATE = 2244;
constexpr UINT IDC_PAL_COPY = 24154;
constexpr UINT IDC_PAL_OPEN_HAND = 24155;

class CPalView : public CScrollView {
    DECLARE_DYNCREATE(CPalView)
public:
    static constexpr float kMinZoom = 10.0f;
    static constexpr float kMaxZoom = 400.0f;
    static constexpr int kFitBorder = 35;      // pixels left free around a fitted paper
    static constexpr int kFitMinClient = 45;   // a client this small fits at the minimum zoom
    static constexpr int kInvalidateMargin = 3;
    static constexpr int kAutoScrollMargin = 6;
    static constexpr UINT kAutoScrollTimer = 8;
    static constexpr UINT kAutoScrollMs = 50;

    CPalView();
    ~CPalView() override;

    CPalDoc* GetDocument() const;
    CPalPaper* GetPaper() const;

    // ---- framework overrides ----
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL IsSelected(const CObject* pDocItem) const override;
    BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;

    // ---- mapping ----
    void ClientToPage(CPoint& pt);
    void ClientToPage(CSize& size);
    void ClientToPage(CRect& rect); // not normalised
    void PageToClient(CPoint& pt);
    void PageToClient(CSize& size);
    void PageToClient(CRect& rect); // normalised afterwards
    static void HundredthsToPixels(CSize& size);
    // A client device context prepared for page units, given back with ReleasePreparedDC.
    CDC* GetPreparedDC();
    void ReleasePreparedDC(CDC* pDC);

    // ---- zoom and scrolling ----
    void SetZoom(float fZoom, BOOL bRecentre, CRect rect);
    void ZoomToFit();
    float CalcPageFitZoom(CRect rect);
    float CalcObjectsFitZoom(CWnd* pWnd, int nMargin);
    float CalcCanvasFitZoom(CSize& size);
    void ScrollToCentre(int x, int y);
    void SaveViewGeometry();
    void RestoreViewGeometry();
    void SetZoomValue(float fZoom) { m_fZoom = fZoom; }
    void ScrollByDelta(int dx, int dy);
    BOOL IsFitted() const { return m_fZoom == m_fFitZoom; }

    // ---- objects and selection ----
    void InvalidatePalObj(CPalObj* pObj, BOOL bErase, BOOL bHandlesOnly);
    void InvalidateObjList(CObList* pList);
    void SelectPalObj(CPalObj* pObj, BOOL bAdd, BOOL bFullRedraw);
    void DeselectPalObj(CPalObj* pObj, BOOL bFullRedraw);
    void DeselectAllBut(CPalObj* pKeep, BOOL bFullRedraw);
    void RemoveFromSelection(CObject* pObj);
    void SelectionChanged(int /*nHow*/) {}
    void SetPointerTool();
    void SetHoverCursor(int nKind, BOOL bStandardCursor, BOOL bRotateHandle, LPCTSTR lpszCursor);
    BOOL IsDragScrolling() const { return m_bAutoScrolling; }
    BOOL IsDrawingTool() const
    {
        return m_nTool == TOOL_RECTANGLE || m_nTool == TOOL_ELLIPSE || m_nTool == TOOL_LINE;
    }

    // ---- in-place items ----
    BOOL DeactivateInPlaceItem(BOOL bUndo);
    // A text control is being edited in place: its own keys and undo come first.
    BOOL IsTextControlActive() const;
    void UpdateItemRects();
    void OnFileNew();

    // ---- painting ----
    void DrawPageToWnd(CDC* pDC, CWnd* pWnd);
    void DrawBackground(CDC* pDC, CWnd* pWnd, CRect rectClip);
    void DrawDesktop(CDC* pDC, CWnd* pWnd, CRect rectClip);
    void DrawPaper(CDC* pDC, CWnd* pWnd, CRect rectClip);
    void DrawPageFrame(CDC* pDC, CWnd* pWnd, CRect rectClip);
    void DrawSelectionHandles(CDC* pDC);
    void RefreshRulerSelection(BOOL bHasSelection);

    // ---- rulers ----
    // The top-left corner of the page the rulers show (the paper, or the whole drawing area when
    // the paper is hidden), client pixels, and its size.
    void GetPageOrigin(CPoint& pt);
    void GetPageExtent(CSize& size);
    float GetZoom() const { return m_fZoom; }
    BOOL HasSelection() const { return m_bHasSelection; }
    // Pixels from the page's edges to the selection's, clipped to the page; all 0 without one.
    void GetSelectionMargins(CRect& rect);
    void SetRulerUnits(int nUnits);
    void ToggleRulerUnits();
    // Both ruler bars of the main window take this view's state.
    void UpdateRulers();

    // ---- input ----
    void UpdateStatusInfo(CPoint point, BOOL bPickColour);
    BOOL HandleShortcutKeys(MSG* pMsg);
    void DrawMarquee(CRect rectOld, CRect rectNew);
    BOOL AutoScrollZone(int x, int y, CRect* pZone);
    BOOL AutoScroll(int x, int y, CRect zone);

    // The cursor OnSetCursor would show now: a system IDC_ number or a resource cursor number.
    UINT GetWantedCursor() const;

public:
    BOOL m_bLButtonDown;
    UINT m_nMouseFlags;
    COLORREF m_crPicked;
    CString m_strDragFile;
    int m_nDragTextFormat, m_nDragPictureFormat;
    CPoint m_ptPageOrigin0;
    float m_fFitZoom;
    CPoint m_ptPageOrigin;
    CSize m_sizePaperPx;
    CSize m_sizeCanvasPx;
    float m_fZoom;
    CSize m_sizeLine;
    BOOL m_bPanning;
    BOOL m_bZoomMarquee;
    CPoint m_ptZoomCentre;
    CObList m_selection;
    CObList m_selectionOrder;
    BOOL m_bFreeRotate;
    BOOL m_bGrid;
    BOOL m_bAutoScrolling;
    CRect m_rectPrint;
    CSize m_sizeSelPx;
    CPoint m_ptSelPx;
    int m_nRulerUnits;
    BOOL m_bShowRulers;
    BOOL m_bShowOverlay;
    BOOL m_bMeasure;
    BOOL m_bHasSelection;
    HDC m_hScreenDC;
    int m_nTool;
    // Hover-cursor state, set by the page.
    BOOL m_bOverObject;
    BOOL m_bOverObjectCtrl;
    BOOL m_bStandardCursor;
    BOOL m_bOverRotateHandle;
    LPCTSTR m_lpszHoverCursor;
    CPoint m_ptRButtonUp;
    CPoint m_ptRButtonDown;
    int m_nPasteCount;
    BOOL m_bHitObject;
    CPoint m_ptLast;
    int m_nObjectDlgMode;
    BOOL m_bDraggingOut;
    UINT m_nScrollFlags;
    BOOL m_bWallpaperUnchanged;
    CPoint m_ptDown;

    // What the status bar's panes show: the single selected object's place and angle (whole
    // degrees), the cursor's page point, or that it is outside, and the picked colour.
    struct StatusInfo {
        CRect rectObject{0, 0, 0, 0};
        int nAngle = 0;
        BOOL bSingleObject = FALSE;
        CPoint ptCursor{0, 0};
        BOOL bOutside = TRUE;
        COLORREF crPicked = RGB(128, 128, 128);
    };
    StatusInfo m_status;
    CMeasureTool m_measureTool;

    // The zoom and scroll state kept around print, export and the area pane; saves nest.
    struct SavedGeometry {
        CPoint ptPageOrigin, ptPageOrigin0;
        float fZoom, fFitZoom;
        CSize sizePaperPx, sizeCanvasPx, sizeLine;
        CPoint ptZoomCentre;
    };
    std::vector<SavedGeometry> m_savedGeometry;

protected:
    // The desktop offset of the paper: ((canvas - paper) / 2), page units.
    CSize PaperOffset() const;
    // Which caches a window draws with: the navigator's own or the page settings'.
    struct DibCache {
        CDib** ppPaper;
        CDib** ppFrame;
        CDib** ppFrameAlpha;
        CDib** ppDesktop;
    };
    DibCache CacheFor(CWnd* pWnd);
    // Paints the page into an off-screen picture of the window's client size and copies it to pDC;
    // bView adds the clip and the selection handles of the view's own paint. FALSE with no page.
    BOOL PaintOffscreen(CDC* pDC, CWnd* pWnd, BOOL bView);
    // The paper inside its margins, client pixels.
    CRect InnerRect();
    // Erases the zoom marquee and gives back the screen context.
    void EndMarquee();
    void InsertInZOrder(CPalObj* pObj);
    void SetToolCommand(int nTool);
    void OnZoomCommand(UINT nID);
    void StopAutoScroll();
    // Gives the page the drag's move at a point, with the key flags automatic scrolling keeps.
    void ReplayDragMove(CPoint ptPage);
    void ChangeZoomTo(float z);

    // ---- message handlers ----
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnSetFocus(CWnd* pOldWnd);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnTimer(UINT_PTR nIDEvent);
    void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    LRESULT OnObjectDlgNotify(WPARAM, LPARAM);
    LRESULT OnMapRect(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetZoomMessage(WPARAM wParam, LPARAM lParam);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnToolPointer();
    void OnToolHand();
    void OnToolZoom();
    void OnToolRectangle() { SetToolCommand(TOOL_RECTANGLE); }
    void OnToolLine() { SetToolCommand(TOOL_LINE); }
    void OnToolEllipse() { SetToolCommand(TOOL_ELLIPSE); }
    void OnUpdateToolPointer(CCmdUI* pCmdUI);
    void OnUpdateToolHand(CCmdUI* pCmdUI);
    void OnUpdateToolZoom(CCmdUI* pCmdUI);
    void OnUpdateToolRectangle(CCmdUI* pCmdUI);
    void OnUpdateToolLine(CCmdUI* pCmdUI);
    void OnUpdateToolEllipse(CCmdUI* pCmdUI);
    void OnUpdateAlwaysEnabled(CCmdUI* pCmdUI);
    void OnViewRulers();
    void OnUpdateViewRulers(CCmdUI* pCmdUI);
    void OnRulerUnitsInches();
    void OnRulerUnitsCentimetres();
    void OnUpdateRulerUnitsInches(CCmdUI* pCmdUI);
    void OnUpdateRulerUnitsCentimetres(CCmdUI* pCmdUI);
    void OnViewMeasure();
    void OnUpdateViewMeasure(CCmdUI* pCmdUI);
    void OnFileSendMail() {}
    void OnReserved10104() {}
    void OnUpdateReserved10104(CCmdUI*) {}

    BOOL m_bAutoScrollTimer;

    DECLARE_MESSAGE_MAP()
};
