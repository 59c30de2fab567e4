// The page view: the document's current page as a paper lying on a larger desktop, at a zoom in
// percent, scrolled; the selection, the tools and the mouse and key input; its off-screen paint.
// Page units are 1/100 inch, origin at the paper's top-left corner.
#pragma once

#include <vector>

#include "app/EditorMessages.h"
#include "platform/Afx.h"
#include "view/MeasureTool.h"
#include "view/OverlayRuler.h"
#include "view/PalDropTarget.h"

class CPalDoc;
class CPalObj;
class CPalUndo;
class CPalPaper;
class CDib;
class CProgressDlg;
class CColorPopup;
class CRotateAngleDlg;
class CPalOleObj;
class COleDataObject;
class CFrameDlg;
class CPalItem;
class CDibRegion;
class CZoomCombo;

// The clipboard format of the page's objects ("Mirovel").
extern const CLIPFORMAT cfPalObjects;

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
constexpr UINT ID_ZOOM_IN = 32817;
constexpr UINT ID_ZOOM_OUT = 32818;
constexpr UINT ID_ZOOM_COMBO = 2101;
constexpr UINT ID_RESERVED_10104 = 10104;
constexpr UINT ID_INSERT_PICTURE = 33042;
constexpr UINT ID_INSERT_TEXT = 33043;
// A control that could not be created.
constexpr UINT IDP_FAILED_TO_CREATE = 2052;
constexpr UINT ID_EXPORT_PAGE = 33077;
constexpr UINT ID_EXPORT_SHEET = 33081;
constexpr UINT ID_EXPORT_SELECTION = 33084;
constexpr UINT ID_AREA_DIALOG = 33085;
constexpr UINT ID_PRINT_SHEET = 33086;
constexpr UINT ID_PRINT_SELECTION = 33087;
constexpr UINT ID_AREA_DIALOG_2 = 33088;
constexpr UINT IDP_NO_DEFAULT_PRINTER = 26393;
constexpr UINT IDS_PRINT_PROGRESS = 26394;
constexpr UINT IDP_PRINT_NOT_DRAWN = 26395;
constexpr UINT IDP_PRINT_NO_PAGE_IN_RANGE = 26396;
constexpr UINT IDP_PRINT_NO_MEMORY = 26398;
constexpr UINT IDP_PREVIEW_NO_MEMORY = 26399;
constexpr UINT ID_WALLPAPER_CENTER = 26210;
constexpr UINT ID_WALLPAPER_TILE = 32823;
constexpr UINT ID_WALLPAPER_RESTORE = 32824;
// The export's questions and messages.
constexpr UINT IDP_EXPORT_ONLY_PNG_CLEAR = 16078;
constexpr UINT IDS_EXPORT_PROGRESS = 20112;
constexpr UINT IDP_EXPORT_ZOOM_RANGE = 20113;
constexpr UINT IDP_EXPORT_VERY_LARGE = 20114;
constexpr UINT IDP_EXPORT_SIZE = 20115;
constexpr UINT IDP_EXPORT_FAILED = 20116;
constexpr UINT IDP_EXPORT_REPLACE = 20137;

// Selection and object commands.
constexpr UINT ID_COLOR_POPUP_9 = 32775;
constexpr UINT ID_COLOR_POPUP_8 = 32776;
constexpr UINT ID_OBJECT_BRING_TO_FRONT = 32777;
constexpr UINT ID_OBJECT_SEND_TO_BACK = 32778;
constexpr UINT ID_OBJECT_BRING_FORWARD = 32779;
constexpr UINT ID_OBJECT_SEND_BACKWARD = 32780;
constexpr UINT ID_OBJECT_PROPERTIES = 32785;
constexpr UINT ID_VIEW_GRID_ALIGN = 32804;
constexpr UINT ID_OBJECT_GROUP = 32809;
constexpr UINT ID_OBJECT_UNGROUP = 32810;
constexpr UINT ID_LINE_PROPERTIES = 32834;
constexpr UINT ID_COLOR_POPUP_10 = 32837;
constexpr UINT ID_TOOL_FREE_ROTATE = 10000;
constexpr UINT ID_OBJECT_ROTATE_LEFT = 33990;
constexpr UINT ID_OBJECT_ROTATE_RIGHT = 33991;
constexpr UINT ID_OBJECT_FLIP_HORZ = 33992;
constexpr UINT ID_OBJECT_FLIP_VERT = 33993;
constexpr UINT ID_OBJECT_ROTATE_ANGLE = 33994;
constexpr UINT ID_DRAG_MOVE_HERE = 24000;
constexpr UINT ID_DRAG_COPY_HERE = 24001;
constexpr UINT ID_DRAG_CANCEL = 24002;
constexpr UINT ID_ALIGN_LEFT = 24720;
constexpr UINT ID_ALIGN_RIGHT = 24721;
constexpr UINT ID_ALIGN_TOP = 24722;
constexpr UINT ID_ALIGN_BOTTOM = 24723;
constexpr UINT ID_SPACE_HORZ = 24724;
constexpr UINT ID_SPACE_VERT = 24725;
constexpr UINT ID_ABUT_HORZ = 24726;
constexpr UINT ID_ABUT_VERT = 24727;
constexpr UINT ID_SAME_WIDTH = 24728;
constexpr UINT ID_SAME_HEIGHT = 24729;
constexpr UINT ID_SAME_SIZE = 24730;
constexpr UINT ID_ROTATE_PLUS_1 = 24731;
constexpr UINT ID_ROTATE_MINUS_1 = 24732;
constexpr UINT ID_OBJECT_SHRINK = 24733;
constexpr UINT ID_OBJECT_GROW = 24734;
constexpr UINT ID_NUDGE_LEFT = 24735;
constexpr UINT ID_NUDGE_RIGHT = 24736;
constexpr UINT ID_NUDGE_UP = 24737;
constexpr UINT ID_NUDGE_DOWN = 24738;
// The control's own select-all command.
constexpr LONG CMD_SELECT_ALL = 4;

// Desktop, page and picture commands.
constexpr UINT ID_BACKGROUND_TRANSPARENT = 33102;
constexpr UINT ID_BACKGROUND_COLOR = 32976;
constexpr UINT ID_BACKGROUND_PICTURE = 35774;
constexpr UINT ID_RESERVED_32975 = 32975;
constexpr UINT ID_PAGE_SIZE = 33047;
constexpr UINT ID_PAGE_FRAME = 33082;
constexpr UINT ID_PAGE_FRAME_TOGGLE = 33083;
constexpr UINT ID_PICTURE_FRAME_MERGE = 32965;
constexpr UINT ID_PICTURE_BLEND = 33095;
constexpr UINT ID_PICTURE_ALPHA_EDIT = 33096;
constexpr UINT ID_PICTURE_ALPHA_CLEAR = 33097;
constexpr UINT IDS_PAGE_FRAME_TITLE = 10146;
// The hidden picture window that writes a framed browser file.
constexpr UINT IDC_MERGE_IMAGE_WND = 1002;

// Text effects and the commands passed to the control in place.
constexpr UINT ID_TEXT_TO_PICTURE = 10001;
constexpr UINT ID_TEXT_SHADOW = 33090;
constexpr UINT ID_TEXT_GRADIENT_FILL = 33092;
constexpr UINT ID_TEXT_NO_FILL = 33093;
constexpr UINT ID_TEXT_COLOR_FILL = 33094;
constexpr UINT ID_IMAGE_DEFORM_DIALOG = 32905;
constexpr UINT ID_IMAGE_GRAY = 32906;
constexpr UINT ID_TEXT_CODE_2 = 33103;
constexpr UINT ID_TEXT_CODE_4 = 33104;
constexpr UINT ID_TEXT_CODE_6 = 33105;
constexpr UINT ID_TEXT_CODE_7 = 33106;
constexpr UINT ID_TEXT_CODE_8 = 33107;
constexpr UINT ID_TEXT_CHOICE_0 = 33108;
constexpr UINT ID_TEXT_CHOICE_2 = 33110;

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
    // Sets the zoom and lays the page out again with the page point under the client point `at`
    // kept there, as far as the scroll range allows.
    void SetZoomKeeping(float fZoom, CPoint at);
    BOOL IsFitted() const { return m_fZoom == m_fFitZoom; }
    // What a fit shows whole, page units: every object and, when shown, the paper; the desktop
    // when there is neither.
    CRect FitRegion();
    // Zoom at which a page-unit size fits into rect with the fit's border free around it.
    float CalcRegionFitZoom(CSize size, CRect rect);
    // A fitted view whose objects were added, moved or edited since no longer shows the fit: the
    // zoom box says its zoom as a number, and Fit fits again.
    void FollowFit();
    // The main window's object-toolbar picker shows the zoom and the navigator the visible part.
    void ShowZoomInFrame();
    // The navigator's outline follows what the view shows now.
    void UpdateNavigatorRect();

    // ---- objects and selection ----
    void InvalidatePalObj(CPalObj* pObj, BOOL bErase, BOOL bHandlesOnly);
    void InvalidateObjList(CObList* pList);
    void SelectPalObj(CPalObj* pObj, BOOL bAdd, BOOL bFullRedraw);
    void DeselectPalObj(CPalObj* pObj, BOOL bFullRedraw);
    void DeselectAllBut(CPalObj* pKeep, BOOL bFullRedraw);
    void RemoveFromSelection(CObject* pObj);
    void SelectionChanged(int /*nHow*/) {}
    // The main window's layers pane shows the selection and the stacking order as they are now.
    void SyncLayersPane();
    void SetPointerTool();
    void SetHoverCursor(int nKind, BOOL bStandardCursor, BOOL bRotateHandle, LPCTSTR lpszCursor);
    BOOL IsDragScrolling() const { return m_bAutoScrolling; }
    BOOL IsDrawingTool() const
    {
        return m_nTool == TOOL_RECTANGLE || m_nTool == TOOL_ELLIPSE || m_nTool == TOOL_LINE;
    }
    // The overlay ruler is shown and the tool leaves it its presses (not the hand or zoom tool).
    BOOL OverlayTakesMouse() const { return m_bShowOverlay && m_nTool != TOOL_HAND && m_nTool != TOOL_ZOOM; }

    // ---- in-place items ----
    BOOL DeactivateInPlaceItem(BOOL bUndo);
    // A control-hosting object (not a group) opened for editing in place, with its undo step, and
    // with bAlone the only one selected; FALSE (nothing changed) for any other object.
    BOOL OpenHostedObject(CPalObj* pObj, BOOL bAlone = FALSE);
    // A text control is being edited in place: its own keys and undo come first.
    BOOL IsTextControlActive() const;
    void UpdateItemRects();
    void OnFileNew();
    // The page offered for saving and replaced by a new one; FALSE (the page kept) when the user
    // cancels the question or the save.
    BOOL OfferNewPage();
    // The page replaced by a new, empty one without offering it for saving; bChosenSizes: with the
    // sizes the user chose (a new page), not those in force (a document's own, about to be opened).
    void StartNewPage(BOOL bChosenSizes = FALSE);

    // ---- inserting ----
    // An empty picture control of the default size with its corner at (x, y), page units, selected
    // alone; FALSE (message shown, nothing left behind) when the control could not be created.
    BOOL InsertImageControl(int x, int y, BOOL bUndo);
    BOOL InsertTextControl(int left, int top, int right, int bottom, BOOL bActivate);
    // (x, y) = (-1, -1) stands for the drawing area's corner. TRUE when the picture stays on the page.
    BOOL InsertImageFile(LPCTSTR lpszPath, BOOL bDelInside, BOOL bFrame, int x, int y, BOOL bUndo,
                         BOOL bGrowPage);
    // A quarter of the paper each way, at (0, 0), page units.
    void GetDefaultObjectRect(CRect* pRect);
    // After a picture is placed: a fitted view fits again; otherwise the zoom stays, a grown desktop
    // keeps the picture at its client point `at`, and a picture wholly outside is scrolled into view.
    void ShowPlacedObject(CPalObj* pObj, BOOL bFitted, BOOL bGrown, CPoint at);

    // A file of that name in the user's temporary folder.
    static CString TempFilePath(LPCTSTR lpszName);

    // ---- clipboard ----
    // Both TRUE when objects were added to the page (and selected alone); a damaged block of the
    // program's format throws the archive error with the page as it was.
    BOOL PasteObjects(COleDataObject* pData);
    BOOL PasteBitmap();
    // The clipboard holds something a paste can take: the program's own format, else a picture.
    static BOOL ClipboardOffersPaste();
    // A hosted object made from the embedded object the data offers, its corner at a client
    // point; message 2052, and the page as it was, when no item can come from the data.
    void CreateFromDataObject(COleDataObject* pData, CPoint point);

    // ---- drag and drop ----
    // Drags the one selected picture or text object out of the view as a file once the move
    // leaves the view (or reaches a floating browser or folders pane); TRUE when a drag ran.
    BOOL BeginDragOut(UINT nFlags, CPoint point, CPoint ptPage);
    // Writes the dragged object's file at the drop: a picture as its control writes it, a text
    // as plain text. FALSE (the drop is cancelled) when nothing could be written.
    BOOL OnDragOutRender(CPalObj* pObj, const CString& strPath, int nFormat);
    // The drag-out formats: a picture file, and a text object's plain or rich text.
    static constexpr int kDragPicture = 0;
    static constexpr int kDragPlainText = 1;
    static constexpr int kDragRichText = 2;

    // ---- export to picture files ----
    // The export strip under the save dialog: its template and controls.
    static constexpr UINT IDD_EXPORT_STRIP = 26010;
    static constexpr int IDC_EXPORT_ZOOM = 6325;
    static constexpr int IDC_EXPORT_WIDTH = 6253;
    static constexpr int IDC_EXPORT_HEIGHT = 6251;
    // Asks for a file and a zoom, then exports the rectangle (page units).
    void ExportWithDialog(CRect rect, CWnd* pParent);
    static UINT_PTR ExportDlgHook(HWND hdlg, UINT message, WPARAM wParam, LPARAM lParam);
    // The zoom the export dialog last took.
    static UINT GetExportZoom();
    // Where the rectangle (page units) lands in the export's pixels at the zoom: the picture's
    // size, for the dialog and the file alike.
    static CRect ExportPixelRect(CRect rect, float fZoom);
    // The view's mapping of page units at a zoom with the page's origin at a client point.
    static void PrepareMapping(CDC* pDC, float fZoom, CPoint ptOrigin);
    // Renders the rectangle at the zoom into the file, band by band; pObj: only what lies under
    // it. TRUE when the file was written whole; otherwise a message named it and an earlier file
    // of that name is as it was.
    BOOL ExportPageToFile(CString strPath, float fZoom, CRect rect, CPalObj* pObj);
    // A band of the page in export pixels, its corner at (0, 0): a new 24-bit picture, or null.
    CDib* RenderPageToDib(CRect band, CPalObj* pObj);
    // Set while the page is drawn into a picture: what marks the screen alone (the frame of a
    // control open for editing) stays out of it.
    BOOL m_bRenderingPicture = FALSE;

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
    // The status bar's object panes follow the selection's geometry whatever changed it (a menu
    // command, a key, undo), the pointer's panes staying as they were; run when idle.
    void FollowSelectionStatus();
    // The string of the status bar's prompt while a shape tool is armed; 0 with no shape tool.
    UINT ToolPrompt() const;
    // The status bar's idle text follows the armed tool (told once per change).
    void FollowToolPrompt();
    // The armed shape at the size a click gives, in the middle of the view, selected, as one step.
    BOOL InsertToolShape();
    BOOL HandleShortcutKeys(MSG* pMsg);
    // The command of an edit key, sent as its menu item sends it.
    void KeyCommand(UINT nID);
    void DrawMarquee(CRect rectOld, CRect rectNew);
    BOOL AutoScrollZone(int x, int y, CRect* pZone);
    BOOL AutoScroll(int x, int y, CRect zone);

    // ---- selection and object commands ----
    // The page object of the in-place active control, null without one.
    CPalObj* GetActiveItemObject() const;
    // Drops the undone records and pushes a record that already holds its copies.
    void PushArrangeUndo(CPalUndo* pUndo);
    // An object's angle in whole degrees as the rotation dialog shows it: -179..180.
    static int DialogDegrees(double dAngle);
    // Turns the first selected object to the angle chosen in dlg (shown here, given the object's
    // preview); FALSE when it was cancelled or nothing is selected.
    BOOL RotateToChosenAngle(CRotateAngleDlg& dlg);
    // A shape (not a group) drawn unturned, fitted into the rotation dialog's preview box.
    CDib* RenderUnturnedShape(CPalObj* pObj);
    // Moves an object so that its centre lands on pt (a group by its bound rectangle's centre),
    // repainted where it was and where it lands.
    void MoveCentreTo(CPalObj* pObj, CPoint pt);
    // After a right-button drag that moved something: the menu at the release point; a command
    // of it or, with no choice, the drag's cancel.
    void FinishRightDrag(CPoint ptClient);

    // ---- printing ----
    // What a print needs of the rectangle to print and the sheet: bands of at most 4 MiB of 24-bit
    // pixels, and the fitted, centred destination on a sheet of W x H.
    struct PrintLayout {
        int nBands;
        CRect rectDest;
    };
    static PrintLayout LayOutPrint(CSize sizeRectPx, int nSheetWidth, int nSheetHeight);
    // A print rectangle without width or height grows to one page unit on that axis.
    static CRect PrintableRect(CRect rect);
    // Page units (1/100 inch) to tenths of a millimetre, truncated.
    static short PageUnitsToTenthsMm(int n);
    // The printer set-up of a print: the device mode's orientation, paper, quality and colour
    // from m_rectPrint or the page settings.
    void SetUpPrinterDevMode(DEVMODE* pDevMode);
    // The settings of the printer a print starts on: the one last printed on while the system has
    // it (this run's, else the last run's), otherwise the default printer; FALSE without any.
    static BOOL GetPrinterDefaults(CPrintDialog& defaults);
    // The print command flow: set-up, the output file, the document and its page loop; pParent
    // (the main window when null) is disabled while printing. m_rectPrint is reset on every exit.
    // A preview prints on pictures of the printer's pages and shows them.
    void DoFilePrint(CWnd* pParent = nullptr, BOOL bDirect = FALSE, BOOL bPreview = FALSE);
    BOOL OnPreparePrinting(CPrintInfo* pInfo);
    // Renders the print rectangle in bands stretched onto the sheet; FALSE when it was cancelled
    // or a band failed (the document is aborted then).
    BOOL OnPrint(CDC* pDC, CPrintInfo* pInfo);
    // Makes the print's progress window (a plain one when null); tests put one here that cancels.
    static CProgressDlg* (*s_pfnNewPrintProgress)();
    // A document title cut to 31 bytes, never inside a character.
    static CString CutPrintTitle(const CString& title);
    void OnFilePrint();
    void OnFilePrintDirect();
    // Hides the rulers, then previews the print.
    void OnFilePrintPreview();
    void OnPrintSheet();
    void OnAreaDialog();
    void OnUpdateAreaDialog(CCmdUI* pCmdUI);
    void OnPrintSelection();
    void OnUpdateFilePrint(CCmdUI* pCmdUI);
    void OnUpdatePrintSheet(CCmdUI* pCmdUI);
    void OnUpdatePrintSelection(CCmdUI* pCmdUI);
    BOOL ShowsPage() const;

    // ---- wallpaper ----
    // Writes the desktop's wallpaper setting, the previous one saved first once a view; TRUE
    // when every value was written.
    BOOL SetDesktopWallpaper(CString strPath, BOOL bTile);
    // Puts the saved previous setting back and hands its path out; FALSE changes nothing further.
    BOOL RestoreDesktopWallpaper(CString& strPath);
    // The saved previous setting goes with the view.
    void ForgetPreviousWallpaper();
    // The selected picture as the wallpaper, tiled or centred.
    void SetWallpaperFromSelection(BOOL bTile);
    void OnWallpaperCenter();
    void OnWallpaperTile();
    void OnWallpaperRestore();
    void OnUpdateWallpaper(CCmdUI* pCmdUI);
    void OnUpdateWallpaperRestore(CCmdUI* pCmdUI);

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
    // The region the last fit showed whole; a fitted view has nothing to scroll.
    CRect m_rectFitted;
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
    // The object dialog, made on first use.
    CColorPopup* m_pObjectDlg = nullptr;
    UINT m_nToolPromptShown = 0;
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
    // The object panes' part of the status: the single selected object, or none.
    void SelectionStatus(StatusInfo& info) const;
    void WriteStatus(const StatusInfo& info);
    CMeasureTool m_measureTool;
    COverlayRuler m_overlayRuler;
    CPalDropTarget m_dropTarget;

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
    // The main window's object-toolbar zoom picker, when it has a window.
    CZoomCombo* GetFramePicker() const;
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
    // Paints the background, the page's objects (only those under pStop, when given) and, without
    // pStop, the page frame into a memory context whose (0, 0) is the area's first pixel; bClip
    // clips the objects to the area. FALSE with no page.
    BOOL PaintPageInto(CDC* pMem, CWnd* pWnd, const CRect& area, CPalObj* pStop, BOOL bClip);
    // The paper inside its margins, client pixels.
    CRect InnerRect();
    // Erases the zoom marquee and gives back the screen context.
    void EndMarquee();
    void InsertInZOrder(CPalObj* pObj);
    void SetToolCommand(int nTool);
    // The view status that sends a picture control's mouse to the view (hand and zoom tools).
    static constexpr LONG kViewStatusToView = 1;
    // Tells the picture control active in place, if any, which tool the view has.
    void SetActivePictureViewStatus(LONG nStatus);
    void OnZoomCommand(UINT nID);
    // One step of the zoom ladder in or out; with a client point that point keeps its place on the page.
    void OnZoomStep(UINT nID);
    void ZoomStep(BOOL bIn, const CPoint* pAnchor);
    // Ctrl+wheel zooms about the pointer; other wheel turns scroll.
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    // Escape: a drag under way is dropped and the page left as before it; else a tool goes back to the pointer.
    BOOL LeaveDragOrTool();
    void StopAutoScroll();
    // Gives the page the drag's move at a point, with the key flags automatic scrolling keeps.
    void ReplayDragMove(CPoint ptPage);
    void ChangeZoomTo(float z);
    // A hosted-control object of a class added on top of the page; on failure the object and its
    // item are gone (and out of the selection), message 2052 was shown, and the result is null.
    // Takes an object whose control could not be made off the selection and the page, frees it
    // with its item and shows message 2052.
    void DiscardControlObject(CPalOleObj* pObj);
    CPalOleObj* CreateControlObject(const CRect& rect, int nKind, LPCTSTR lpszProgID, BOOL bSelectFirst,
                                    BOOL bUndo);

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
    // selection commands
    void OnEditSelectAll();
    void OnUpdateEditSelectAll(CCmdUI* pCmdUI);
    void OnEditClear();
    void OnUpdateEditClear(CCmdUI* pCmdUI);
    void OnZOrder(UINT nID);
    void OnUpdateZOrder(CCmdUI* pCmdUI);
    void OnObjectGroup();
    void OnUpdateObjectGroup(CCmdUI* pCmdUI);
    void OnObjectUngroup();
    void OnUpdateObjectUngroup(CCmdUI* pCmdUI);
    void OnObjectProperties();
    void OnUpdateSingleNonGroup(CCmdUI* pCmdUI);
    void OnObjectDialog(UINT nID);
    void OnUpdateObjectDialog(CCmdUI* pCmdUI);
    // Exactly one object selected, not a line, not a group, turned by a right angle.
    BOOL IsRightAngleSelection() const;
    // object commands
    void OnLineProperties();
    void OnUpdateLineProperties(CCmdUI* pCmdUI);
    void OnGridAlign();
    void OnUpdateGridAlign(CCmdUI* pCmdUI);
    void OnFreeRotate();
    void OnUpdateSingleUnlocked(CCmdUI* pCmdUI);
    void OnRotateStep(UINT nID);
    void OnRotateAngle();
    void OnFlip(UINT nID);
    void OnDragEnd(UINT nID);
    void OnAlign(UINT nID);
    void OnArrangeRow(UINT nID);
    void OnSameSize(UINT nID);
    void OnShrinkGrow(UINT nID);
    void OnNudge(UINT nID);
    void OnUpdateTwoOrMore(CCmdUI* pCmdUI);
    void OnUpdateThreeOrMore(CCmdUI* pCmdUI);
    // A record of the kind holding copies of the selection and the selected objects.
    CPalUndo* NewSelectionRecord(int nKind);
    void RotateFirstBy(double dStep);

    void OnInsertPicture();
    void OnInsertText();
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnUpdateEditCopy(CCmdUI* pCmdUI);
    void OnUpdateEditPaste(CCmdUI* pCmdUI);
    // Puts the selection on the clipboard in the program's format.
    void CopySelection();
    void OnExportPage();
    void OnExportSheet();
    void OnExportSelection();
    void OnUpdateExportPage(CCmdUI* pCmdUI);
    void OnUpdateExportSelection(CCmdUI* pCmdUI);
    static CString LoadText(UINT nID);
    void OnUpdateInsert(CCmdUI* pCmdUI);
    void OnViewRulers();
    void OnUpdateViewRulers(CCmdUI* pCmdUI);
    void OnRulerUnitsInches();
    void OnRulerUnitsCentimetres();
    void OnUpdateRulerUnitsInches(CCmdUI* pCmdUI);
    void OnUpdateRulerUnitsCentimetres(CCmdUI* pCmdUI);
    void OnViewMeasure();
    void OnUpdateViewMeasure(CCmdUI* pCmdUI);
    void OnViewOverlayTool();
    void OnUpdateViewOverlayTool(CCmdUI* pCmdUI);
    void OnOverlayReset();
    void OnUpdateOverlayReset(CCmdUI* pCmdUI);

public:
    // The ruler menu at a screen point, its items marked after the view's state.
    void ShowRulerMenu(int x, int y);

    // ---- desktop, page and picture commands ----
    static constexpr int kDesktopColour = 0;
    static constexpr int kDesktopPicture = 1;
    static constexpr int kDesktopTransparent = 3;
    // The one selected object when it is a picture (kind 7) and browse mode is off; else null.
    CPalOleObj* GetSelectedPicture() const;
    // The one selected object when it is a text (kind 6) and no control is in place; else null.
    CPalOleObj* GetSelectedText() const;
    // The frame command works on the browser's file: its list has the focus or browse mode is on.
    static BOOL IsBrowserTarget();
    // The rendered text and mask cut to the inked part plus 10 pixels, with the text's fill when
    // bFill.
    BOOL RenderTextPreview(CPalOleObj* pObj, CDib*& pPicture, CDib*& pMask, BOOL bFill = TRUE);
    // The text object turned into a picture object with its fill and shadow, one undo step;
    // FALSE with the page as it was.
    BOOL ConvertTextToPicture(CPalOleObj* pObj);
    // The control in place, null without one.
    CPalItem* GetInPlaceItem() const;

protected:
    void OnBackgroundTransparent();
    void OnBackgroundColor();
    void OnBackgroundPicture();
    void OnUpdateBackgroundTransparent(CCmdUI* pCmdUI);
    void OnUpdateBackgroundColor(CCmdUI* pCmdUI);
    void OnUpdateBackgroundPicture(CCmdUI* pCmdUI);
    void OnReserved32975() {}
    void OnUpdateReserved32975(CCmdUI* pCmdUI);
    void OnPageSize();
    void OnPageFrame();
    void OnPageFrameToggle();
    void OnUpdatePageFrameToggle(CCmdUI* pCmdUI);
    void OnPictureFrameMerge();
    void OnUpdatePictureFrameMerge(CCmdUI* pCmdUI);
    void OnPictureBlend();
    void OnPictureAlphaEdit();
    void OnPictureAlphaClear();
    void OnUpdatePictureRule(CCmdUI* pCmdUI);
    // The framed picture written as "merge.bmp" (and its region companion); FALSE when the frame
    // did not load or the file could not be written.
    BOOL WriteFramedPicture(CFrameDlg& dlg, const CDib* pPicture, const CDibRegion* pRegion, CString& strMerged);
    // The desktop settings written, the view and the navigator redrawn.
    void ApplyDesktopSettings();

    void OnTextShadow();
    void OnTextGradientFill();
    void OnTextNoFill();
    void OnTextColorFill();
    void OnTextToPicture();
    void OnUpdateTextRule(CCmdUI* pCmdUI);
    void OnUpdateTextNoFill(CCmdUI* pCmdUI);
    void OnUpdateTextColorFill(CCmdUI* pCmdUI);
    void OnImageCode(UINT nID);
    void OnUpdateImageCode(CCmdUI* pCmdUI);
    void OnTextCode(UINT nID);
    void OnUpdateTextCode(CCmdUI* pCmdUI);
    // Sends a code to the control in place; a control of the other kind refuses it, and nothing
    // happens then.
    LONG_PTR ForwardToInPlace(BOOL bText, LONG code, LONG_PTR param);

    void OnFileSendMail() {}
    void OnReserved10104() {}
    void OnUpdateReserved10104(CCmdUI*) {}

    BOOL m_bAutoScrollTimer;

    DECLARE_MESSAGE_MAP()
};
