/*
 * Shows a page in a scrolling window and keeps the mapping between page units, which are
 * hundredths of an inch, and client pixels. The mapping is built from m_fZoom and m_ptPageOrigin,
 * where m_ptPageOrigin is m_ptPageOrigin0, the origin of the unscrolled page, less the scroll
 * position. Zoom requests end in SetZoom, directly or through ZoomToFit, which lays the page out,
 * sets the scroll range and redraws. While m_fZoom equals m_fFitZoom the view counts as fitted,
 * has no scroll range and is fitted again on a resize. Document changes arrive as hints in
 * OnUpdate, and OnScrollBy moves the origin after a scroll.
 */
#include "view/PalView.h"

#include <cmath>
#include <numeric>

#include "app/PalApp.h"
#include "dialogs/LayersDlg.h"
#include "document/PalDoc.h"
#include "document/PalObj.h"
#include "document/PalOleObj.h"
#include "document/PalPaper.h"
#include "document/PalUndo.h"
#include "frame/ColorPopup.h"
#include "frame/MainFrm.h"
#include "frame/ZoomCombo.h"
#include "view/RulerBar.h"

IMPLEMENT_DYNCREATE(CPalView, CScrollView)

namespace PalViewImpl {

// With 96 pixels per inch and a zoom of 100 percent the viewport extent is 9600 against this
// 10000, so 100 page units cover 96 pixels.
constexpr int kWindowExtent = 10000; // page units per inch times 100 percent
constexpr int kMaxExtent = 0x7FFF;   // extents stay within 16 bits
constexpr int kListBlockSize = 10;
constexpr float kPresetBase = 50.0f; // ID_ZOOM_50 .. ID_ZOOM_400 double from here
constexpr int kUnitsPerInch = 100;

// The page object an in-place item shows, when the item is one of the page's.
CPalObj* PalObjOfItem(COleClientItem* pItem)
{
    // The cast yields null both for a null item and for an item that is not linked to a page
    // object, so callers have one null result to test.
    auto* pLink = dynamic_cast<CPalItemLink*>(pItem);
    return pLink ? pLink->GetPalObj() : nullptr;
}

} // namespace PalViewImpl

// A range entry takes every id between its two ends, so the numeric order of the ids matters:
// ID_COLOR_POPUP_9 must not be numbered above ID_COLOR_POPUP_8, and an id placed inside a range
// joins its handler. Command and update ranges need not match: spacing and abutting share
// OnArrangeRow, but spacing is enabled by OnUpdateThreeOrMore and abutting by OnUpdateTwoOrMore.
BEGIN_MESSAGE_MAP(CPalView, CScrollView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_SYSKEYDOWN()
ON_WM_SYSKEYUP()
ON_MESSAGE(WM_OBJECTDLG_NOTIFY, &CPalView::OnObjectDlgNotify)
ON_MESSAGE(WM_MAPRECT, &CPalView::OnMapRect)
ON_MESSAGE(WM_SETZOOM, &CPalView::OnSetZoomMessage)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_SETCURSOR()
ON_WM_MOUSEWHEEL()
ON_COMMAND(ID_TOOL_POINTER, &CPalView::OnToolPointer)
ON_COMMAND(ID_TOOL_HAND, &CPalView::OnToolHand)
ON_COMMAND(ID_TOOL_ZOOM, &CPalView::OnToolZoom)
ON_COMMAND(ID_TOOL_RECTANGLE, &CPalView::OnToolRectangle)
ON_COMMAND(ID_TOOL_LINE, &CPalView::OnToolLine)
ON_COMMAND(ID_TOOL_ELLIPSE, &CPalView::OnToolEllipse)
ON_UPDATE_COMMAND_UI(ID_TOOL_POINTER, &CPalView::OnUpdateToolPointer)
ON_UPDATE_COMMAND_UI(ID_TOOL_HAND, &CPalView::OnUpdateToolHand)
ON_UPDATE_COMMAND_UI(ID_TOOL_ZOOM, &CPalView::OnUpdateToolZoom)
ON_UPDATE_COMMAND_UI(ID_TOOL_RECTANGLE, &CPalView::OnUpdateToolRectangle)
ON_UPDATE_COMMAND_UI(ID_TOOL_LINE, &CPalView::OnUpdateToolLine)
ON_UPDATE_COMMAND_UI(ID_TOOL_ELLIPSE, &CPalView::OnUpdateToolEllipse)
ON_COMMAND_RANGE(ID_ZOOM_FIT, ID_ZOOM_400, &CPalView::OnZoomCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_ZOOM_FIT, ID_ZOOM_400, &CPalView::OnUpdateAlwaysEnabled)
ON_COMMAND_RANGE(ID_ZOOM_IN, ID_ZOOM_OUT, &CPalView::OnZoomStep)
ON_UPDATE_COMMAND_UI_RANGE(ID_ZOOM_IN, ID_ZOOM_OUT, &CPalView::OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(ID_ZOOM_COMBO, &CPalView::OnUpdateAlwaysEnabled)
ON_COMMAND(ID_VIEW_RULERS, &CPalView::OnViewRulers)
ON_UPDATE_COMMAND_UI(ID_VIEW_RULERS, &CPalView::OnUpdateViewRulers)
ON_COMMAND(ID_RULER_UNITS_A, &CPalView::OnRulerUnitsInches)
ON_COMMAND(ID_RULER_UNITS_B, &CPalView::OnRulerUnitsCentimetres)
ON_UPDATE_COMMAND_UI(ID_RULER_UNITS_A, &CPalView::OnUpdateRulerUnitsInches)
ON_UPDATE_COMMAND_UI(ID_RULER_UNITS_B, &CPalView::OnUpdateRulerUnitsCentimetres)
ON_COMMAND(ID_VIEW_MEASURE, &CPalView::OnViewMeasure)
ON_UPDATE_COMMAND_UI(ID_VIEW_MEASURE, &CPalView::OnUpdateViewMeasure)
ON_COMMAND(ID_VIEW_OVERLAY_TOOL, &CPalView::OnViewOverlayTool)
ON_UPDATE_COMMAND_UI(ID_VIEW_OVERLAY_TOOL, &CPalView::OnUpdateViewOverlayTool)
ON_COMMAND(ID_OVERLAY_RESET, &CPalView::OnOverlayReset)
ON_UPDATE_COMMAND_UI(ID_OVERLAY_RESET, &CPalView::OnUpdateOverlayReset)
ON_COMMAND(ID_FILE_NEW, &CPalView::OnFileNew)
ON_COMMAND(ID_FILE_SEND_MAIL, &CPalView::OnFileSendMail)
ON_COMMAND(ID_RESERVED_10104, &CPalView::OnReserved10104)
ON_UPDATE_COMMAND_UI(ID_RESERVED_10104, &CPalView::OnUpdateReserved10104)
ON_UPDATE_COMMAND_UI(ID_APP_EXIT, &CPalView::OnUpdateAlwaysEnabled)
ON_COMMAND(ID_EDIT_SELECT_ALL, &CPalView::OnEditSelectAll)
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, &CPalView::OnUpdateEditSelectAll)
ON_COMMAND(ID_EDIT_CLEAR, &CPalView::OnEditClear)
ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, &CPalView::OnUpdateEditClear)
ON_COMMAND_RANGE(ID_OBJECT_BRING_TO_FRONT, ID_OBJECT_SEND_BACKWARD, &CPalView::OnZOrder)
ON_UPDATE_COMMAND_UI_RANGE(ID_OBJECT_BRING_TO_FRONT, ID_OBJECT_SEND_BACKWARD, &CPalView::OnUpdateZOrder)
ON_COMMAND(ID_OBJECT_GROUP, &CPalView::OnObjectGroup)
ON_UPDATE_COMMAND_UI(ID_OBJECT_GROUP, &CPalView::OnUpdateObjectGroup)
ON_COMMAND(ID_OBJECT_UNGROUP, &CPalView::OnObjectUngroup)
ON_UPDATE_COMMAND_UI(ID_OBJECT_UNGROUP, &CPalView::OnUpdateObjectUngroup)
ON_COMMAND(ID_OBJECT_PROPERTIES, &CPalView::OnObjectProperties)
ON_UPDATE_COMMAND_UI(ID_OBJECT_PROPERTIES, &CPalView::OnUpdateSingleNonGroup)
ON_COMMAND_RANGE(ID_COLOR_POPUP_9, ID_COLOR_POPUP_8, &CPalView::OnObjectDialog)
ON_COMMAND_RANGE(ID_COLOR_POPUP_10, ID_COLOR_POPUP_10, &CPalView::OnObjectDialog)
ON_UPDATE_COMMAND_UI(ID_COLOR_POPUP_8, &CPalView::OnUpdateObjectDialog)
ON_UPDATE_COMMAND_UI(ID_COLOR_POPUP_9, &CPalView::OnUpdateObjectDialog)
ON_UPDATE_COMMAND_UI(ID_COLOR_POPUP_10, &CPalView::OnUpdateObjectDialog)
ON_COMMAND(ID_LINE_PROPERTIES, &CPalView::OnLineProperties)
ON_UPDATE_COMMAND_UI(ID_LINE_PROPERTIES, &CPalView::OnUpdateLineProperties)
ON_COMMAND(ID_VIEW_GRID_ALIGN, &CPalView::OnGridAlign)
ON_UPDATE_COMMAND_UI(ID_VIEW_GRID_ALIGN, &CPalView::OnUpdateGridAlign)
ON_COMMAND(ID_TOOL_FREE_ROTATE, &CPalView::OnFreeRotate)
ON_UPDATE_COMMAND_UI(ID_TOOL_FREE_ROTATE, &CPalView::OnUpdateSingleUnlocked)
ON_COMMAND_RANGE(ID_OBJECT_ROTATE_LEFT, ID_OBJECT_ROTATE_RIGHT, &CPalView::OnRotateStep)
ON_COMMAND_RANGE(ID_ROTATE_PLUS_1, ID_ROTATE_MINUS_1, &CPalView::OnRotateStep)
ON_COMMAND(ID_OBJECT_ROTATE_ANGLE, &CPalView::OnRotateAngle)
ON_UPDATE_COMMAND_UI(ID_OBJECT_ROTATE_ANGLE, &CPalView::OnUpdateSingleUnlocked)
ON_COMMAND_RANGE(ID_OBJECT_FLIP_HORZ, ID_OBJECT_FLIP_VERT, &CPalView::OnFlip)
ON_UPDATE_COMMAND_UI_RANGE(ID_OBJECT_ROTATE_LEFT, ID_OBJECT_FLIP_VERT, &CPalView::OnUpdateSingleUnlocked)
ON_UPDATE_COMMAND_UI_RANGE(ID_ROTATE_PLUS_1, ID_NUDGE_DOWN, &CPalView::OnUpdateSingleUnlocked)
ON_COMMAND_RANGE(ID_DRAG_MOVE_HERE, ID_DRAG_CANCEL, &CPalView::OnDragEnd)
ON_UPDATE_COMMAND_UI_RANGE(ID_DRAG_MOVE_HERE, ID_DRAG_CANCEL, &CPalView::OnUpdateAlwaysEnabled)
ON_COMMAND_RANGE(ID_ALIGN_LEFT, ID_ALIGN_BOTTOM, &CPalView::OnAlign)
ON_UPDATE_COMMAND_UI_RANGE(ID_ALIGN_LEFT, ID_ALIGN_BOTTOM, &CPalView::OnUpdateTwoOrMore)
ON_COMMAND_RANGE(ID_SPACE_HORZ, ID_ABUT_VERT, &CPalView::OnArrangeRow)
ON_UPDATE_COMMAND_UI_RANGE(ID_SPACE_HORZ, ID_SPACE_VERT, &CPalView::OnUpdateThreeOrMore)
ON_UPDATE_COMMAND_UI_RANGE(ID_ABUT_HORZ, ID_SAME_SIZE, &CPalView::OnUpdateTwoOrMore)
ON_COMMAND_RANGE(ID_SAME_WIDTH, ID_SAME_SIZE, &CPalView::OnSameSize)
ON_COMMAND_RANGE(ID_OBJECT_SHRINK, ID_OBJECT_GROW, &CPalView::OnShrinkGrow)
ON_COMMAND_RANGE(ID_NUDGE_LEFT, ID_NUDGE_DOWN, &CPalView::OnNudge)
ON_COMMAND(ID_INSERT_PICTURE, &CPalView::OnInsertPicture)
ON_UPDATE_COMMAND_UI(ID_INSERT_PICTURE, &CPalView::OnUpdateInsert)
ON_COMMAND(ID_INSERT_TEXT, &CPalView::OnInsertText)
ON_UPDATE_COMMAND_UI(ID_INSERT_TEXT, &CPalView::OnUpdateInsert)
ON_COMMAND(ID_EXPORT_PAGE, &CPalView::OnExportPage)
ON_COMMAND(ID_EDIT_COPY, &CPalView::OnEditCopy)
ON_COMMAND(ID_EDIT_CUT, &CPalView::OnEditCut)
ON_COMMAND(ID_EDIT_PASTE, &CPalView::OnEditPaste)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, &CPalView::OnUpdateEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, &CPalView::OnUpdateEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, &CPalView::OnUpdateEditPaste)
ON_COMMAND(ID_BACKGROUND_TRANSPARENT, &CPalView::OnBackgroundTransparent)
ON_UPDATE_COMMAND_UI(ID_BACKGROUND_TRANSPARENT, &CPalView::OnUpdateBackgroundTransparent)
ON_COMMAND(ID_BACKGROUND_COLOR, &CPalView::OnBackgroundColor)
ON_UPDATE_COMMAND_UI(ID_BACKGROUND_COLOR, &CPalView::OnUpdateBackgroundColor)
ON_COMMAND(ID_BACKGROUND_PICTURE, &CPalView::OnBackgroundPicture)
ON_UPDATE_COMMAND_UI(ID_BACKGROUND_PICTURE, &CPalView::OnUpdateBackgroundPicture)
ON_COMMAND(ID_RESERVED_32975, &CPalView::OnReserved32975)
ON_UPDATE_COMMAND_UI(ID_RESERVED_32975, &CPalView::OnUpdateReserved32975)
ON_COMMAND(ID_PAGE_SIZE, &CPalView::OnPageSize)
ON_UPDATE_COMMAND_UI(ID_PAGE_SIZE, &CPalView::OnUpdateAlwaysEnabled)
ON_COMMAND(ID_PAGE_FRAME, &CPalView::OnPageFrame)
ON_UPDATE_COMMAND_UI(ID_PAGE_FRAME, &CPalView::OnUpdateAlwaysEnabled)
ON_COMMAND(ID_PAGE_FRAME_TOGGLE, &CPalView::OnPageFrameToggle)
ON_UPDATE_COMMAND_UI(ID_PAGE_FRAME_TOGGLE, &CPalView::OnUpdatePageFrameToggle)
ON_COMMAND(ID_PICTURE_FRAME_MERGE, &CPalView::OnPictureFrameMerge)
ON_UPDATE_COMMAND_UI(ID_PICTURE_FRAME_MERGE, &CPalView::OnUpdatePictureFrameMerge)
ON_COMMAND(ID_PICTURE_BLEND, &CPalView::OnPictureBlend)
ON_UPDATE_COMMAND_UI(ID_PICTURE_BLEND, &CPalView::OnUpdatePictureRule)
ON_COMMAND(ID_PICTURE_ALPHA_CLEAR, &CPalView::OnPictureAlphaClear)
ON_UPDATE_COMMAND_UI(ID_PICTURE_ALPHA_CLEAR, &CPalView::OnUpdatePictureRule)
ON_COMMAND(ID_PICTURE_ALPHA_EDIT, &CPalView::OnPictureAlphaEdit)
ON_UPDATE_COMMAND_UI(ID_PICTURE_ALPHA_EDIT, &CPalView::OnUpdatePictureRule)
ON_COMMAND(ID_TEXT_SHADOW, &CPalView::OnTextShadow)
ON_UPDATE_COMMAND_UI(ID_TEXT_SHADOW, &CPalView::OnUpdateTextRule)
ON_COMMAND(ID_TEXT_GRADIENT_FILL, &CPalView::OnTextGradientFill)
ON_UPDATE_COMMAND_UI(ID_TEXT_GRADIENT_FILL, &CPalView::OnUpdateTextRule)
ON_COMMAND(ID_TEXT_NO_FILL, &CPalView::OnTextNoFill)
ON_UPDATE_COMMAND_UI(ID_TEXT_NO_FILL, &CPalView::OnUpdateTextNoFill)
ON_COMMAND(ID_TEXT_COLOR_FILL, &CPalView::OnTextColorFill)
ON_UPDATE_COMMAND_UI(ID_TEXT_COLOR_FILL, &CPalView::OnUpdateTextColorFill)
ON_COMMAND(ID_TEXT_TO_PICTURE, &CPalView::OnTextToPicture)
ON_UPDATE_COMMAND_UI(ID_TEXT_TO_PICTURE, &CPalView::OnUpdateTextRule)
ON_COMMAND_RANGE(ID_IMAGE_DEFORM_DIALOG, ID_IMAGE_GRAY, &CPalView::OnImageCode)
ON_UPDATE_COMMAND_UI_RANGE(ID_IMAGE_DEFORM_DIALOG, ID_IMAGE_GRAY, &CPalView::OnUpdateImageCode)
ON_COMMAND_RANGE(ID_TEXT_CODE_2, ID_TEXT_CHOICE_2, &CPalView::OnTextCode)
ON_UPDATE_COMMAND_UI_RANGE(ID_TEXT_CODE_2, ID_TEXT_CHOICE_2, &CPalView::OnUpdateTextCode)
ON_COMMAND(ID_EXPORT_SHEET, &CPalView::OnExportSheet)
ON_COMMAND(ID_EXPORT_SELECTION, &CPalView::OnExportSelection)
ON_UPDATE_COMMAND_UI(ID_EXPORT_PAGE, &CPalView::OnUpdateExportPage)
ON_UPDATE_COMMAND_UI(ID_EXPORT_SHEET, &CPalView::OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(ID_EXPORT_SELECTION, &CPalView::OnUpdateExportSelection)
ON_COMMAND(ID_FILE_PRINT, &CPalView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, &CPalView::OnFilePrintDirect)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CPalView::OnFilePrintPreview)
ON_COMMAND(ID_PRINT_SHEET, &CPalView::OnPrintSheet)
ON_COMMAND(ID_AREA_DIALOG, &CPalView::OnAreaDialog)
ON_COMMAND(ID_AREA_DIALOG_2, &CPalView::OnAreaDialog)
ON_UPDATE_COMMAND_UI(ID_AREA_DIALOG, &CPalView::OnUpdateAreaDialog)
ON_UPDATE_COMMAND_UI(ID_AREA_DIALOG_2, &CPalView::OnUpdateAreaDialog)
ON_COMMAND(ID_PRINT_SELECTION, &CPalView::OnPrintSelection)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, &CPalView::OnUpdateFilePrint)
// The preview shows what Print prints and its Print button prints: it is offered when Print is.
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, &CPalView::OnUpdateFilePrint)
// Quick Print prints what Print does, only without the dialog.
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_DIRECT, &CPalView::OnUpdateFilePrint)
ON_UPDATE_COMMAND_UI(ID_PRINT_SHEET, &CPalView::OnUpdatePrintSheet)
ON_UPDATE_COMMAND_UI(ID_PRINT_SELECTION, &CPalView::OnUpdatePrintSelection)
ON_COMMAND(ID_WALLPAPER_CENTER, &CPalView::OnWallpaperCenter)
ON_COMMAND(ID_WALLPAPER_TILE, &CPalView::OnWallpaperTile)
ON_COMMAND(ID_WALLPAPER_RESTORE, &CPalView::OnWallpaperRestore)
ON_UPDATE_COMMAND_UI(ID_WALLPAPER_CENTER, &CPalView::OnUpdateWallpaper)
ON_UPDATE_COMMAND_UI(ID_WALLPAPER_TILE, &CPalView::OnUpdateWallpaper)
ON_UPDATE_COMMAND_UI(ID_WALLPAPER_RESTORE, &CPalView::OnUpdateWallpaperRestore)
END_MESSAGE_MAP()

CPalView::CPalView()
    : m_bLButtonDown(FALSE), m_nMouseFlags(0), m_crPicked(RGB(128, 128, 128)), m_nDragTextFormat(0),
      m_nDragPictureFormat(0), m_ptPageOrigin0(0, 0), m_fFitZoom(0), m_rectFitted(0, 0, 0, 0), m_ptPageOrigin(0, 0), m_sizePaperPx(0, 0),
      m_sizeCanvasPx(0, 0), m_fZoom(0), m_sizeLine(0, 0), m_bPanning(FALSE), m_bZoomMarquee(FALSE),
      m_ptZoomCentre(0, 0), m_selection(PalViewImpl::kListBlockSize),
      m_selectionOrder(PalViewImpl::kListBlockSize), m_bFreeRotate(FALSE), m_bGrid(FALSE),
      m_bAutoScrolling(FALSE), m_rectPrint(-1, -1, -1, -1), m_sizeSelPx(0, 0), m_ptSelPx(0, 0), m_nRulerUnits(1),
      m_bShowRulers(FALSE), m_bShowOverlay(FALSE), m_bMeasure(FALSE), m_bHasSelection(FALSE),
      m_hScreenDC(nullptr), m_nTool(TOOL_POINTER), m_bOverObject(FALSE), m_bOverObjectCtrl(FALSE),
      m_bStandardCursor(FALSE), m_bOverRotateHandle(FALSE), m_lpszHoverCursor(nullptr), m_ptRButtonUp(0, 0),
      m_ptRButtonDown(0, 0), m_nPasteCount(0), m_bHitObject(FALSE), m_ptLast(0, 0), m_nObjectDlgMode(0),
      m_bDraggingOut(FALSE), m_nScrollFlags(0), m_bWallpaperUnchanged(TRUE), m_ptDown(0, 0),
      m_bAutoScrollTimer(FALSE)
{
    // The view owns this popup for its whole life. OnDestroy takes down its window, and the
    // destructor deletes the object.
    m_pObjectDlg = new CColorPopup(this);
}

// Releases what the view still holds. The popup's window, if there still is one, goes before its
// object, and the two selection lists only drop their pointers, since nothing here deletes the
// page objects they name.
CPalView::~CPalView()
{
    if (m_pObjectDlg && m_pObjectDlg->GetSafeHwnd())
        m_pObjectDlg->DestroyWindow();
    delete m_pObjectDlg;
    m_selection.RemoveAll();
    m_selectionOrder.RemoveAll();
    if (m_hScreenDC)
        ::ReleaseDC(nullptr, m_hScreenDC);
    // The file made for a drag out of the view is kept until now, so a receiver can still read it
    // after the drag has ended.
    if (!m_strDragFile.IsEmpty())
        ::DeleteFile(m_strDragFile);
}

// Null when no document is attached or the attached one is of another class, which is why the
// callers test the result before using it.
CPalDoc* CPalView::GetDocument() const
{
    return dynamic_cast<CPalDoc*>(m_pDocument);
}

// The document's current page, or null when there is no document or it has no current page.
CPalPaper* CPalView::GetPaper() const
{
    CPalDoc* pDoc = GetDocument();
    return pDoc ? pDoc->m_pCurPaper : nullptr;
}

// ---- mapping ----------------------------------------------------------------------------------------

void CPalView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    // Print output gets one unit per device pixel from the corner of the sheet, so neither the
    // zoom nor the scroll position of the window reaches it.
    if (pDC->IsPrinting()) {
        pDC->SetWindowOrg(0, 0);
        pDC->SetMapMode(MM_TEXT);
        pDC->SetViewportOrg(0, 0);
        return;
    }
    // The base class's mapping is not used: the scroll position is already contained in
    // m_ptPageOrigin, and applying it a second time would shift the drawing.
    PrepareMapping(pDC, m_fZoom, m_ptPageOrigin);
}

// Maps page units to pixels as the ratio of two extents, zoom times pixels per inch over 10000.
// The mode is set first because Windows ignores extents set in a fixed mode such as MM_TEXT.
void CPalView::PrepareMapping(CDC* pDC, float fZoom, CPoint ptOrigin)
{
    using namespace PalViewImpl;
    pDC->SetMapMode(MM_ANISOTROPIC);
    int wx = kWindowExtent, wy = kWindowExtent;
    // The vertical resolution serves both axes, so a square on the page stays square on the
    // screen.
    const int logPixels = pDC->GetDeviceCaps(LOGPIXELSY);
    int vx = static_cast<int>(static_cast<float>(logPixels) * fZoom);
    // The ratio in its lowest terms first: then few zooms need the rounding below.
    if (const int g = std::gcd(vx, wx); g > 1) {
        // At 96 pixels per inch and 100 percent, 9600 over 10000 has the common divisor 400 and
        // becomes 24 over 25. At 400 percent, 38400 over 10000 becomes 96 over 25, well inside 16
        // bits.
        vx /= g;
        wx /= g;
        wy = wx;
    }
    int vy = vx;
    pDC->SetViewportOrg(ptOrigin.x, ptOrigin.y);
    // Past 16 bits all four extents shrink together, which keeps the ratio.
    const int m = mv_max(vx, vy);
    // This is reached when the ratio hardly reduces. A viewport extent of 38111 shares no divisor
    // with 10000, so both are divided by about 1.163 and give roughly 32767 over 8597, with a
    // small rounding error in the scale.
    if (m > kMaxExtent) {
        const float f = static_cast<float>(m) / static_cast<float>(kMaxExtent);
        vx = static_cast<int>(static_cast<float>(vx) / f);
        vy = static_cast<int>(static_cast<float>(vy) / f);
        wx = static_cast<int>(static_cast<float>(wx) / f);
        wy = static_cast<int>(static_cast<float>(wy) / f);
    }
    pDC->SetWindowOrg(0, 0);
    pDC->SetViewportExt(vx, vy);
    pDC->SetWindowExt(wx, wy);
}

// The window's context with the page mapping applied, or null before the window exists. A context
// obtained here must go back through ReleasePreparedDC, which accepts null.
CDC* CPalView::GetPreparedDC()
{
    CDC* pDC = m_hWnd ? GetDC() : nullptr;
    if (pDC)
        OnPrepareDC(pDC);
    return pDC;
}

void CPalView::ReleasePreparedDC(CDC* pDC)
{
    if (pDC)
        ReleaseDC(pDC);
}

namespace PalViewImpl {

// A memory context mapped as the view's client context is: the conversions need no window.
template <class F>
void WithMapping(CPalView* pView, F f)
{
    // The context lives only for this call, so each conversion uses the zoom and origin of that
    // moment. Code that changes m_fZoom or m_ptPageOrigin must do so before it converts.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    pView->OnPrepareDC(&dc);
    f(dc);
}

} // namespace PalViewImpl

void CPalView::ClientToPage(CPoint& pt)
{
    PalViewImpl::WithMapping(this, [&](CDC& dc) { dc.DPtoLP(&pt); });
}

// A size is converted by the scale alone. The page origin takes no part, unlike for a point or a
// rectangle.
void CPalView::ClientToPage(CSize& size)
{
    PalViewImpl::WithMapping(this, [&](CDC& dc) { dc.DPtoLP(&size); });
}

void CPalView::ClientToPage(CRect& rect)
{
    PalViewImpl::WithMapping(this, [&](CDC& dc) { dc.DPtoLP(&rect); });
}

void CPalView::PageToClient(CPoint& pt)
{
    PalViewImpl::WithMapping(this, [&](CDC& dc) { dc.LPtoDP(&pt); });
}

void CPalView::PageToClient(CSize& size)
{
    PalViewImpl::WithMapping(this, [&](CDC& dc) { dc.LPtoDP(&size); });
}

void CPalView::PageToClient(CRect& rect)
{
    PalViewImpl::WithMapping(this, [&](CDC& dc) { dc.LPtoDP(&rect); });
    // The corners are put in order so that callers can inflate or invalidate the result directly.
    rect.NormalizeRect();
}

// Converts a size to pixels at 100 percent, whatever the current zoom is, which gives the fit
// calculations their base. At 96 pixels per inch 850 units become 816 pixels.
void CPalView::HundredthsToPixels(CSize& size)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    const int logPixels = dc.GetDeviceCaps(LOGPIXELSY);
    size.cx = MulDiv(size.cx, logPixels, PalViewImpl::kUnitsPerInch);
    size.cy = MulDiv(size.cy, logPixels, PalViewImpl::kUnitsPerInch);
}

// How far the paper's corner lies from the desktop's corner, in page units. Page coordinates start
// at the paper, so a desktop beginning at (-300, -200) gives an offset of (300, 200).
CSize CPalView::PaperOffset() const
{
    CPalDoc* pDoc = GetDocument();
    if (!pDoc)
        return CSize(0, 0);
    const CPoint origin = pDoc->GetDesktopRect().TopLeft();
    return CSize(-origin.x, -origin.y);
}

// ---- zoom -------------------------------------------------------------------------------------------

void CPalView::SetZoom(float fZoom, BOOL bRecentre, CRect rect)
{
    // Lays the page out at the given zoom. With bRecentre the view scrolls to m_ptZoomCentre or to
    // the selection; without it the scroll position is kept as far as the new range allows.
    CPalDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    pDoc->m_pageType.FreeCache();

    // The sizes are fetched afresh in page units on each call because the conversions below
    // overwrite them with pixels. Converting the old members again would scale them twice.
    m_sizeCanvasPx = pDoc->GetCanvasSize();
    m_sizePaperPx = pDoc->GetPaperSize();
    CSize off = PaperOffset();
    m_fZoom = fZoom;
    PageToClient(m_sizeCanvasPx);
    PageToClient(m_sizePaperPx);
    PageToClient(off);

    // The rectangle of four -1 values means the view's own window. With another rectangle only the
    // zoom, the pixel sizes and the origins are computed for it, and the window is neither
    // scrolled nor redrawn.
    const BOOL bApply = rect == CRect(-1, -1, -1, -1);
    if (bApply)
        GetClientRect(&rect);

    // A desktop smaller than the window centres the paper; a larger one starts at the scroll origin.
    if (m_sizeCanvasPx.cx < rect.Width())
        m_ptPageOrigin.x = m_ptPageOrigin0.x = (rect.Width() - m_sizePaperPx.cx) / 2;
    else
        m_ptPageOrigin.x = m_ptPageOrigin0.x = off.cx;
    // The axes are decided separately, so a wide, low desktop can scroll sideways while the paper
    // stays centred vertically. With a client height of 1000 and a paper of 800 pixels the origin
    // is 100.
    if (m_sizeCanvasPx.cy < rect.Height())
        m_ptPageOrigin.y = m_ptPageOrigin0.y = (rect.Height() - m_sizePaperPx.cy) / 2;
    else
        m_ptPageOrigin.y = m_ptPageOrigin0.y = off.cy;

    if (!bApply)
        return;

    // Exact comparison works here because ZoomToFit copies m_fFitZoom into m_fZoom. Another zoom
    // that happens to equal the last fit is laid out as fitted too, around the region stored in
    // m_rectFitted.
    if (m_fZoom == m_fFitZoom) {
        // Fitted, the region lies whole in the window and centred: nothing to scroll, no bars
        // taking room from it.
        SetScrollSizes(MM_TEXT, CSize(0, 0), rect.Size(), sizeDefault);
        // Read again because removing the scroll bars can have enlarged the client area.
        GetClientRect(&rect);
        int mode;
        SIZE total, page, line;
        GetDeviceScrollSizes(mode, total, page, line);
        m_sizeLine = line;
        // The centre is converted as a size, so the old origin stays out of it. A region centre at
        // (300, 350) pixels in a window centred at (500, 400) gives the origin (200, 50).
        const CPoint centre = m_rectFitted.CenterPoint();
        CSize px(centre.x, centre.y);
        PageToClient(px);
        m_ptPageOrigin = m_ptPageOrigin0 = rect.CenterPoint() - CPoint(px.cx, px.cy);
        m_ptZoomCentre = centre;
        ShowZoomInFrame();
        Invalidate(TRUE);
        return;
    }

    // The scroll range covers the whole desktop in pixels, not just the paper, so objects beside
    // the paper can be reached.
    SetScrollSizes(MM_TEXT, m_sizeCanvasPx, rect.Size(), sizeDefault);
    int mode;
    SIZE total, page, line;
    GetDeviceScrollSizes(mode, total, page, line);
    m_sizeLine = line;

    if (bRecentre)
        ScrollToCentre(m_ptZoomCentre.x, m_ptZoomCentre.y);
    // Comes after any recentring, since ScrollToCentre moves the scroll bars without touching the
    // origin. Until this line the mapping does not match the scroll position.
    m_ptPageOrigin = m_ptPageOrigin0 - GetDeviceScrollPosition();
    ShowZoomInFrame();
    Invalidate(TRUE);
}

// Null unless the main frame has this toolbar control and its window has been created, so callers
// can run early in start-up or late in shutdown.
CZoomCombo* CPalView::GetFramePicker() const
{
    auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CZoomCombo* pPicker = pFrame ? &pFrame->m_wndObjectToolBar.m_wndZoom : nullptr;
    return pPicker && pPicker->GetSafeHwnd() ? pPicker : nullptr;
}

void CPalView::UpdateNavigatorRect()
{
    if (auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        pFrame->m_dlgNavigator.UpdateViewRect();
}

void CPalView::ShowZoomInFrame()
{
    CZoomCombo* pPicker = GetFramePicker();
    if (!pPicker)
        return;
    pPicker->SetZoom(m_fZoom, m_fFitZoom, TRUE);
    UpdateNavigatorRect();
}

// Computes the fit zoom for what the page holds and makes it the current zoom, which leads SetZoom
// into its fitted branch. An empty client area, such as that of a minimised window, leaves the
// zoom as it was.
void CPalView::ZoomToFit()
{
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CPalDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    // The fit is measured on the whole client: a fitted view shows no scroll bars.
    SetScrollSizes(MM_TEXT, CSize(0, 0), client.Size(), sizeDefault);
    GetClientRect(&client);
    // Kept so that SetZoom can centre the region and FollowFit can notice later that the region
    // has changed.
    m_rectFitted = FitRegion();
    const CSize paper = pDoc->GetPaperSize();
    CPalPaper* pPaper = GetPaper();
    // CalcCanvasFitZoom writes the fitted size back into its argument, so it gets this copy and
    // the client rectangle stays intact.
    CSize size = client.Size();
    // The paper alone keeps its own fit, which never goes below the smallest zoom; a bare desktop
    // fills the window edge to edge, as the navigator's overview does.
    if (pDoc->m_pageType.m_bShowPaper && m_rectFitted == CRect(0, 0, paper.cx, paper.cy))
        m_fFitZoom = CalcPageFitZoom(client);
    else if (!pDoc->m_pageType.m_bShowPaper && (!pPaper || pPaper->m_objects.IsEmpty()))
        m_fFitZoom = CalcCanvasFitZoom(size);
    else
        m_fFitZoom = CalcRegionFitZoom(m_rectFitted.Size(), client);
    // A damaged profile can leave no size to fit: the smallest zoom is shown then.
    if (m_fFitZoom <= 0)
        m_fFitZoom = kMinZoom;
    // The equality with m_fFitZoom is what marks the view as fitted, so both must hold the same
    // value before SetZoom runs.
    m_fZoom = m_fFitZoom;
    SetZoom(m_fZoom, TRUE, CRect(-1, -1, -1, -1));
}

// The page area a fit has to show: the bounds of the objects, joined with the paper when the paper
// is shown. Without an area of some width and height the desktop takes its place.
CRect CPalView::FitRegion()
{
    CPalDoc* pDoc = GetDocument();
    if (!pDoc)
        return CRect(0, 0, 0, 0);
    CRect region(0, 0, 0, 0);
    if (CPalPaper* pPaper = GetPaper(); pPaper && !pPaper->m_objects.IsEmpty()) {
        pPaper->GetListBounds(region, pPaper->m_objects);
        region.NormalizeRect();
    }
    const CSize paper = pDoc->GetPaperSize();
    if (pDoc->m_pageType.m_bShowPaper)
        region = region.IsRectNull() ? CRect(0, 0, paper.cx, paper.cy) : region | CRect(0, 0, paper.cx, paper.cy);
    if (region.IsRectNull() || region.Width() <= 0 || region.Height() <= 0) {
        // Nothing to show whole but the desktop, centred on the paper.
        const CSize canvas = pDoc->GetCanvasSize();
        // In page coordinates a desktop of 2000 by 1500 with the offset (300, 200) reaches from
        // (-300, -200) to (1700, 1300).
        const CSize off = PaperOffset();
        const CRect desk(-off.cx, -off.cy, canvas.cx - off.cx, canvas.cy - off.cy);
        region = region.IsRectNull() ? desk : region | desk;
    }
    return region;
}

// The largest zoom at which the region fits in both directions. A region of 960 by 480 pixels at
// 100 percent, with 480 by 480 left inside the border, gives 50 and 100, and the smaller one wins.
// The result may be below kMinZoom, unlike that of CalcPageFitZoom.
float CPalView::CalcRegionFitZoom(CSize size, CRect rect)
{
    HundredthsToPixels(size);
    // The client must be larger than this limit before the border is taken off, and the divisors
    // below must not be zero.
    if (rect.Width() <= kFitMinClient || rect.Height() <= kFitMinClient || size.cx <= 0 || size.cy <= 0)
        return kMinZoom;
    const float zx = static_cast<float>((rect.Width() - kFitBorder) * 100) / static_cast<float>(size.cx);
    const float zy = static_cast<float>((rect.Height() - kFitBorder) * 100) / static_cast<float>(size.cy);
    return zx < zy ? zx : zy;
}

// Ends the fitted state when the region to show has changed, for example after an object moved
// beyond the paper. While the view holds the mouse capture nothing happens, so the page is not
// laid out anew in the middle of a drag.
void CPalView::FollowFit()
{
    if (!m_hWnd || !IsFitted() || CWnd::GetCapture() == this)
        return;
    if (FitRegion() == m_rectFitted)
        return;
    // Not the fit any more; what is shown stays where it is until the next zoom or fit, now in a
    // page laid out to scroll, so that the next resize or scroll starts from what is on the screen.
    m_fFitZoom = 0;
    CRect client;
    GetClientRect(&client);
    SetZoomKeeping(m_fZoom, client.CenterPoint());
}

// Fits the paper by height first and by width only if the result is too wide. With 800 by 1000
// pixels at 100 percent and 400 by 1000 available, the height gives 100, the width would need 800,
// and the zoom becomes 50. The rectangle of four -1 values stands for the view's own client area.
float CPalView::CalcPageFitZoom(CRect rect)
{
    CPalDoc* pDoc = GetDocument();
    CSize p = pDoc ? pDoc->GetPaperSize() : CSize(0, 0);
    HundredthsToPixels(p);
    if (rect == CRect(-1, -1, -1, -1))
        GetClientRect(&rect);
    if (rect.Width() <= kFitMinClient || rect.Height() <= kFitMinClient)
        return kMinZoom;
    // A paper of no extent has nothing to fit.
    if (p.cx <= 0 || p.cy <= 0)
        return kMinZoom;
    float z = static_cast<float>((rect.Height() - kFitBorder) * 100) / static_cast<float>(p.cy);
    if (static_cast<float>(rect.Width() - kFitBorder) < static_cast<float>(static_cast<int>(p.cx * z / 100)))
        z = static_cast<float>((rect.Width() - kFitBorder) * 100) / static_cast<float>(p.cx);
    return z < kMinZoom ? kMinZoom : z;
}

// The zoom at which the page's objects fill another window, with nMargin pixels left free on each
// side. The view's own zoom is not changed, and 0 means that there is nothing to measure or no
// window.
float CPalView::CalcObjectsFitZoom(CWnd* pWnd, int nMargin)
{
    CPalPaper* pPaper = GetPaper();
    if (!pPaper || !pWnd)
        return 0;
    CRect bounds;
    pPaper->GetListBounds(bounds, pPaper->m_objects);
    if (bounds.Width() == 0 || bounds.Height() == 0)
        return 0;
    CSize s(std::abs(bounds.Width()), std::abs(bounds.Height()));
    HundredthsToPixels(s);
    if (s.cx <= 0 || s.cy <= 0)
        return 0;
    CRect r;
    pWnd->GetClientRect(&r);
    r.right -= 2 * nMargin;
    r.bottom -= 2 * nMargin;
    float z = static_cast<float>(r.Height() * 100) / static_cast<float>(s.cy);
    if (static_cast<float>(r.Width()) < static_cast<float>(static_cast<int>(s.cx * z / 100)))
        z = static_cast<float>(r.Width() * 100) / static_cast<float>(s.cx);
    return z;
}

// Fits the whole desktop into the given size without a border and writes the size it takes back
// into the argument. For a desktop of 2000 by 1000 pixels at 100 percent and a size of 100 by 100,
// the height gives 10 percent and a width of 200, so the width decides: 5 percent, 100 by 50.
float CPalView::CalcCanvasFitZoom(CSize& size)
{
    CPalDoc* pDoc = GetDocument();
    CSize c = pDoc ? pDoc->GetCanvasSize() : CSize(0, 0);
    HundredthsToPixels(c);
    // ZoomToFit turns this 0 into the smallest zoom.
    if (size.cx == 0 || size.cy == 0)
        return 0;
    // A drawing area of no extent has nothing to fit.
    if (c.cx <= 0 || c.cy <= 0)
        return kMinZoom;
    int h = size.cy;
    float z = static_cast<float>(h * 100) / static_cast<float>(c.cy);
    int w = static_cast<int>(c.cx * z / 100);
    if (size.cx < w) {
        w = size.cx;
        z = static_cast<float>(w * 100) / static_cast<float>(c.cx);
        h = static_cast<int>(c.cy * z / 100);
    }
    // One row is added to the height, so the example above returns 100 by 51.
    size = CSize(w, h + 1);
    return z;
}

void CPalView::ScrollToCentre(int x, int y)
{
    CPoint target(x, y);
    // A selection takes precedence over the requested point, so zooming in keeps the selected
    // objects in sight. The zoom tool is excepted, because there the point is the one to be
    // centred.
    if (m_nTool != TOOL_ZOOM && !m_selection.IsEmpty() && m_fZoom != m_fFitZoom) {
        CRect bounds;
        if (CPalPaper* pPaper = GetPaper())
            pPaper->GetListBounds(bounds, m_selection);
        bounds.NormalizeRect();
        target = bounds.CenterPoint();
    }
    // Page coordinates start at the paper and scroll positions at the desktop's corner, so the
    // offset is added before scaling.
    const CSize off = PaperOffset();
    CSize px(target.x + off.cx, target.y + off.cy);
    PageToClient(px);
    CRect client;
    GetClientRect(&client);
    const CSize delta(px.cx - client.Width() / 2, px.cy - client.Height() / 2);
    // Scrolling is relative, so with both positions set to zero the distance below acts as an
    // absolute position.
    SetScrollPos(SB_HORZ, 0);
    SetScrollPos(SB_VERT, 0);
    // The base version is called by name to skip this class's override, which would move the
    // origin and repaint in the middle of a layout. SetZoom does both afterwards.
    CScrollView::OnScrollBy(delta, TRUE);
}

// Puts the geometry on a stack, so saves can be nested. Each RestoreViewGeometry takes back the
// most recent one and does nothing when the stack is empty.
void CPalView::SaveViewGeometry()
{
    m_savedGeometry.push_back({m_ptPageOrigin, m_ptPageOrigin0, m_fZoom, m_fFitZoom, m_sizePaperPx,
                               m_sizeCanvasPx, m_sizeLine, m_ptZoomCentre});
}

void CPalView::RestoreViewGeometry()
{
    if (m_savedGeometry.empty())
        return;
    const SavedGeometry g = m_savedGeometry.back();
    m_savedGeometry.pop_back();
    // The scroll sizes first: a resize they cause must not lay out the geometry being restored.
    m_fZoom = g.fZoom;
    m_fFitZoom = g.fFitZoom;
    // Needed before the scroll sizes are set, because an unfitted view uses it as its scroll
    // range.
    m_sizeCanvasPx = g.sizeCanvasPx;
    CRect client;
    GetClientRect(&client);
    SetScrollSizes(MM_TEXT, IsFitted() ? CSize(0, 0) : m_sizeCanvasPx, client.Size(), sizeDefault);
    m_ptPageOrigin = g.ptPageOrigin;
    m_ptPageOrigin0 = g.ptPageOrigin0;
    m_sizePaperPx = g.sizePaperPx;
    m_sizeLine = g.sizeLine;
    m_ptZoomCentre = g.ptZoomCentre;
    // The scroll position is recovered from the two origins: an origin of -50 against an
    // unscrolled origin of 200 means a position of 250.
    SetScrollPos(SB_HORZ, m_ptPageOrigin0.x - m_ptPageOrigin.x, TRUE);
    SetScrollPos(SB_VERT, m_ptPageOrigin0.y - m_ptPageOrigin.y, TRUE);
    ShowZoomInFrame();
    if (CPalDoc* pDoc = GetDocument())
        pDoc->m_pageType.FreeCache();
    Invalidate(TRUE);
}

// Does nothing when the zoom is already current, which spares a layout and a full redraw.
void CPalView::ChangeZoomTo(float z)
{
    if (z != m_fZoom)
        SetZoom(z, TRUE, CRect(-1, -1, -1, -1));
}

void CPalView::OnZoomCommand(UINT nID)
{
    if (nID == ID_ZOOM_FIT) {
        // Fitted again also when the zoom is the last fit: the window may have changed since.
        ZoomToFit();
        return;
    }
    // The id's distance from ID_ZOOM_50 is the power of two: distance 0 gives 50, 1 gives 100, 2
    // gives 200 and 3 gives 400. The preset ids must therefore stay consecutive and in this order.
    ChangeZoomTo(PalViewImpl::kPresetBase * static_cast<float>(1 << (nID - ID_ZOOM_50)));
}

void CPalView::OnZoomStep(UINT nID)
{
    ZoomStep(nID == ID_ZOOM_IN, nullptr);
}

// Moves one step up or down the picker's zooms. With an anchor the page point under it stays in
// place, as for the mouse wheel; without one the view is centred again.
void CPalView::ZoomStep(BOOL bIn, const CPoint* pAnchor)
{
    const float z = CZoomCombo::StepZoom(m_fZoom, bIn);
    if (z == m_fZoom)
        return;
    if (!pAnchor) {
        ChangeZoomTo(z);
        return;
    }
    SetZoomKeeping(z, *pAnchor);
}

// Zooms around a client point. If the point lands at (600, 450) after the layout and belongs at
// (400, 300), the view scrolls by (200, 150). Where the scroll range ends earlier, the point
// cannot be kept exactly in place.
void CPalView::SetZoomKeeping(float fZoom, CPoint at)
{
    // The page point under the client point is found again after the layout and scrolled back under it.
    CPoint page = at;
    // Must happen before SetZoom, while the old zoom and origin still describe what is on the
    // screen.
    ClientToPage(page);
    SetZoom(fZoom, FALSE, CRect(-1, -1, -1, -1));
    CPoint moved = page;
    PageToClient(moved);
    ScrollByDelta(moved.x - at.x, moved.y - at.y);
}

BOOL CPalView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    // Only the wheel with Ctrl held zooms; otherwise the base class scrolls.
    if (!(nFlags & MK_CONTROL))
        return CScrollView::OnMouseWheel(nFlags, zDelta, pt);
    if (zDelta == 0)
        return FALSE;
    // The wheel message carries screen coordinates, while the anchor has to be a client point.
    ScreenToClient(&pt);
    ZoomStep(zDelta > 0, &pt);
    return TRUE;
}

void CPalView::OnUpdateAlwaysEnabled(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

LRESULT CPalView::OnSetZoomMessage(WPARAM wParam, LPARAM)
{
    // The message carries a whole percentage, and 0 asks for the fit.
    if (wParam == 0) {
        ZoomToFit();
    } else {
        // The parameter is unsigned, so a negative number sent by mistake arrives as a huge one
        // and ends at kMaxZoom.
        const WPARAM z = mv_max(static_cast<WPARAM>(kMinZoom), mv_min(wParam, static_cast<WPARAM>(kMaxZoom)));
        ChangeZoomTo(static_cast<float>(z));
    }
    if (CWnd::GetActiveWindow() != this)
        SetActiveWindow();
    return 0;
}

// Converts the sender's rectangle in place, from page to client when wParam is not zero and the
// other way when it is. The pointer is used directly, so the message has to be sent from within
// the same process.
LRESULT CPalView::OnMapRect(WPARAM wParam, LPARAM lParam)
{
    auto* pRect = reinterpret_cast<RECT*>(lParam);
    if (!pRect)
        return 0;
    CRect r(*pRect);
    if (wParam)
        PageToClient(r);
    else
        ClientToPage(r);
    *pRect = r;
    return 0;
}


// ---- scrolling --------------------------------------------------------------------------------------

BOOL CPalView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
    // The base class answers FALSE when the position cannot move, for instance at the end of the
    // range, and then the origin and the screen stay as they are.
    if (!CScrollView::OnScrollBy(sizeScroll, bDoScroll))
        return FALSE;
    if (bDoScroll) {
        // The origin must follow the new position first, since the in-place window, the repaint
        // and the replayed drag below depend on the mapping.
        m_ptPageOrigin = m_ptPageOrigin0 - GetDeviceScrollPosition();
        UpdateItemRects();
        Invalidate(TRUE);
        UpdateWindow();
        if (m_bAutoScrolling) {
            // The drag goes on at the point the scroll moved under the cursor.
            CPoint pt = m_ptLast;
            CPalPaper* pPaper = GetPaper();
            if (pPaper && pPaper->m_nDragMode != CPalPaper::kDragRubberBand)
                pt += sizeScroll;
            ClientToPage(pt);
            // The mouse has not moved, so no message would carry the drag on. The last position is
            // replayed instead, and clearing the flag afterwards limits this to one replay per
            // automatic scroll.
            ReplayDragMove(pt);
            m_bAutoScrolling = FALSE;
        }
    }
    UpdateNavigatorRect();
    CRect client;
    GetClientRect(&client);
    // The page point now in the middle of the window becomes the centre for the next zoom, so
    // zooming after a scroll stays on what is being looked at.
    m_ptZoomCentre = client.CenterPoint();
    ClientToPage(m_ptZoomCentre);
    return TRUE;
}

void CPalView::ScrollByDelta(int dx, int dy)
{
    // The whole position is carried: a 16-bit thumb position wraps past 65535 pixels.
    if (dx != 0 || dy != 0)
        OnScrollBy(CSize(dx, dy), TRUE);
}

// ---- updates ----------------------------------------------------------------------------------------

void CPalView::OnUpdate(CView* /*pSender*/, LPARAM lHint, CObject* pHint)
{
    // Each hint asks for the smallest refresh that covers its change, from a full layout down to
    // the handles of selected objects. A hint not listed here changes nothing in the view.
    switch (lHint) {
    case HINT_PAGE_LAYOUT:
        // A fitted view is fitted again, since a new paper size or object changes the fit;
        // otherwise the chosen zoom is kept.
        if (m_fZoom == m_fFitZoom)
            ZoomToFit();
        else
            SetZoom(m_fZoom, TRUE, CRect(-1, -1, -1, -1));
        break;
    case HINT_OBJECT_CHANGED:
        if (auto* pObj = dynamic_cast<CPalObj*>(pHint))
            InvalidatePalObj(pObj, TRUE, FALSE);
        break;
    case HINT_SELECTION_HANDLES: {
        // Without a list the view's own selection is meant. A hint object that is not a list is
        // ignored.
        CObList* pList = pHint ? dynamic_cast<CObList*>(pHint) : &m_selection;
        if (!pList)
            break;
        for (POSITION pos = pList->GetHeadPosition(); pos;)
            InvalidatePalObj(static_cast<CPalObj*>(pList->GetNext(pos)), FALSE, TRUE);
        break;
    }
    case HINT_OBJECTS_REMOVED: {
        auto* pList = dynamic_cast<CObList*>(pHint);
        // RemoveFromSelection is called while the list is being walked, so the view's own
        // selection is not accepted as that list.
        if (!pList || pList == &m_selection)
            break;
        for (POSITION pos = pList->GetHeadPosition(); pos;) {
            auto* pObj = static_cast<CPalObj*>(pList->GetNext(pos));
            // Comes before the deselection because handles are invalidated only while the object
            // is still marked as selected.
            InvalidatePalObj(pObj, TRUE, FALSE);
            RemoveFromSelection(pObj);
        }
        break;
    }
    case HINT_OLE_OBJECTS:
        if (CPalPaper* pPaper = GetPaper()) {
            for (POSITION pos = pPaper->m_objects.GetHeadPosition(); pos;) {
                auto* pObj = static_cast<CPalObj*>(pPaper->m_objects.GetNext(pos));
                if (pObj->GetKind() == CPalObj::kKindText || pObj->GetKind() == CPalObj::kKindImage ||
                    pObj->GetKind() == CPalObj::kKindEmbedded)
                    InvalidatePalObj(pObj, TRUE, FALSE);
            }
        }
        break;
    default:
        break;
    }
}

// Marks an object's area for repainting, and its handles as well if it is selected. With
// bHandlesOnly an unselected object causes no repaint at all.
void CPalView::InvalidatePalObj(CPalObj* pObj, BOOL bErase, BOOL bHandlesOnly)
{
    if (!pObj || !m_hWnd)
        return;
    if (!bHandlesOnly) {
        CRect r;
        pObj->GetBoundRect(r, TRUE);
        PageToClient(r);
        // The margin is added after the conversion, so it is the same number of pixels at every
        // zoom.
        r.InflateRect(kInvalidateMargin, kInvalidateMargin);
        InvalidateRect(&r, bErase);
    }
    if (pObj->m_bSelected) {
        CRgn rgn;
        pObj->GetHandlesRgn(this, rgn);
        CRect box;
        if (rgn.GetSafeHandle() && rgn.GetRgnBox(&box) != NULLREGION)
            InvalidateRgn(&rgn, bErase);
    }
}

// Accepts either a page object or the in-place item linked to one, and compares by pointer with
// the entries of the selection list.
BOOL CPalView::IsSelected(const CObject* pDocItem) const
{
    const CObject* pObj = pDocItem;
    if (auto* pLink = dynamic_cast<const CPalItemLink*>(pDocItem))
        pObj = pLink->GetPalObj();
    return pObj && m_selection.Find(const_cast<CObject*>(pObj)) != nullptr;
}

// ---- life cycle -------------------------------------------------------------------------------------

int CPalView::OnCreate(LPCREATESTRUCT lpcs)
{
    m_overlayRuler.SetView(this);
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    // Set before registering, because the target's handlers reach the page through this pointer as
    // soon as a drag arrives.
    m_dropTarget.m_pView = this;
    m_dropTarget.Register(this);
    return 0;
}

void CPalView::OnInitialUpdate()
{
    if (m_bShowRulers)
        if (auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            pFrame->ShowRulers(TRUE);
    m_bAutoScrolling = FALSE;
    m_bLButtonDown = FALSE;
}

void CPalView::OnDestroy()
{
    // The cleanup runs while the window still exists, because the in-place item is looked up and
    // deactivated through this view. The base class comes last.
    StopAutoScroll();
    if (m_pObjectDlg && m_pObjectDlg->GetSafeHwnd())
        m_pObjectDlg->DestroyWindow();
    if (CPalDoc* pDoc = GetDocument())
        if (COleClientItem* pItem = pDoc->GetInPlaceActiveItem(this))
            pItem->Deactivate();
    ForgetPreviousWallpaper();
    CView::OnDestroy();
}

void CPalView::OnSize(UINT nType, int cx, int cy)
{
    CScrollView::OnSize(nType, cx, cy);
    // Sizes can arrive during creation and shutdown, when there is no page or main window to lay
    // out.
    if (!GetPaper() || !AfxGetMainWnd())
        return;
    // The frame lays its panes out on its own resize; laying them out here as well would run inside
    // its layout and measure bars it is still placing.
    auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    // Both zooms start at 0 and are therefore equal, so the first usable size goes through
    // ZoomToFit and gives the view its first real zoom.
    if (m_fZoom != m_fFitZoom)
        SetZoom(m_fZoom, FALSE, CRect(-1, -1, -1, -1));
    else
        ZoomToFit();
    // The object toolbar's picker shows this view's zoom and asks it for new ones.
    if (CZoomCombo* pPicker = GetFramePicker()) {
        pPicker->SetZoom(m_fZoom, m_fFitZoom, TRUE);
        pPicker->SetTargetWnd(this);
    }
    if (pFrame)
        pFrame->ShowRulers(m_bShowRulers);
    UpdateRulers();
    m_overlayRuler.KeepInView();
    UpdateNavigatorRect();
    // Last, because the in-place window takes its place from the final zoom and origin.
    UpdateItemRects();
}

void CPalView::OnSetFocus(CWnd* /*pOldWnd*/)
{
    if (CPalDoc* pDoc = GetDocument()) {
        COleClientItem* pItem = pDoc->GetInPlaceActiveItem(this);
        // The UI-active control takes the keys.
        if (pItem && pItem->GetItemState() == COleClientItem::activeUIState) {
            if (CWnd* pWnd = pItem->GetInPlaceWindow()) {
                pWnd->SetFocus();
                return;
            }
        }
    }
    if (CZoomCombo* pPicker = GetFramePicker())
        pPicker->SetZoom(m_fZoom, m_fFitZoom, TRUE);
    // Hands the message to its default processing, which is skipped above when the focus has gone
    // to the in-place window.
    Default();
}

BOOL CPalView::OnEraseBkgnd(CDC* /*pDC*/)
{
    // The paint covers the whole client area.
    return TRUE;
}

void CPalView::OnSysKeyDown(UINT, UINT, UINT)
{
    // Passes the message on unchanged, with its original parameters, so system keys such as those
    // for the menu keep their usual effect.
    Default();
}

void CPalView::OnSysKeyUp(UINT, UINT, UINT)
{
    Default();
}

// Moves the window of a UI-active item to where its object now lies. The page is drawn at the new
// origin after a scroll or zoom, but that separate window does not follow by itself.
void CPalView::UpdateItemRects()
{
    CPalDoc* pDoc = GetDocument();
    COleClientItem* pItem = pDoc ? pDoc->GetInPlaceActiveItem(this) : nullptr;
    if (pItem && pItem->GetItemState() == COleClientItem::activeUIState)
        pItem->SetItemRects();
}

// TRUE while a text object is being edited in place. The const_cast is there only because the
// lookup takes a non-const view.
BOOL CPalView::IsTextControlActive() const
{
    CPalDoc* pDoc = GetDocument();
    COleClientItem* pItem = pDoc ? pDoc->GetInPlaceActiveItem(const_cast<CPalView*>(this)) : nullptr;
    CPalObj* pObj = pItem ? PalViewImpl::PalObjOfItem(pItem) : nullptr;
    return pObj && pObj->GetKind() == CPalObj::kKindText;
}

// Closes the item being edited in place and reports whether there was one. With bUndo an undo step
// is recorded for pictures and text, but not for other embedded objects.
BOOL CPalView::DeactivateInPlaceItem(BOOL bUndo)
{
    CPalDoc* pDoc = GetDocument();
    COleClientItem* pItem = pDoc ? pDoc->GetInPlaceActiveItem(this) : nullptr;
    if (!pItem)
        return FALSE;
    // The object and its kind are taken from the item before it is closed, because the item is not
    // used after Close.
    CPalObj* pObj = PalViewImpl::PalObjOfItem(pItem);
    const int k = pObj ? pObj->GetKind() : 0;
    const BOOL bPictureOrText = k == CPalObj::kKindImage || k == CPalObj::kKindText;
    // Editing that changed nothing since the last save leaves the document as saved.
    const BOOL bAsSaved = !pDoc->IsModified() && !pItem->IsModified();
    // Pictures and text close without saving the item, while another object is saved if it has
    // changed.
    pItem->Close(bPictureOrText ? OLECLOSE_NOSAVE : OLECLOSE_SAVEIFDIRTY);
    if (pObj) {
        // The thumbnail may show the state before editing. It is dropped here, and the pointer is
        // cleared so that the old picture is not used again.
        delete pObj->m_pLayerPicture;
        pObj->m_pLayerPicture = nullptr;
    }
    // The layers pane's next refresh builds the missing thumbnail.
    if (auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()); pFrame && pFrame->m_dlgLayers.m_hWnd)
        pFrame->m_dlgLayers.m_bDirty = TRUE;
    if (bUndo && bPictureOrText && pObj) {
        auto* pUndo = new CPalUndo(k == CPalObj::kKindImage ? UNDO_CLOSE_IMAGE : UNDO_CLOSE_TEXT);
        pUndo->SetPageOf(pDoc);
        pUndo->m_pObject = pObj;
        pDoc->RecordUndo(pUndo);
    }
    // Comes after closing and recording the undo step, so that a modified mark set by either is
    // taken back when nothing was edited.
    if (bAsSaved && pDoc->IsModified())
        pDoc->SetModifiedFlag(FALSE);
    if (CPalApp* pApp = PalGetApp())
        pApp->PumpPaintMessages();
    return TRUE;
}

// Starts in-place editing of a hosted object and answers FALSE for a group or another kind of
// object. With bAlone a multiple selection is first reduced to this object, and the layers pane is
// brought into line.
BOOL CPalView::OpenHostedObject(CPalObj* pObj, BOOL bAlone)
{
    auto* hosted = dynamic_cast<CPalOleObj*>(pObj);
    if (!hosted || pObj->IsGroup())
        return FALSE;
    if (bAlone && m_selection.GetCount() > 1) {
        DeselectAllBut(pObj, FALSE);
        SyncLayersPane();
    }
    hosted->ActivateItem(this);
    return TRUE;
}

void CPalView::OnFileNew()
{
    // The new page leaves the picture cut out before: the mode buttons would put it in its place.
    auto* pMain = dynamic_cast<CMainFrame*>(GetParentFrame());
    // The order of the questions matters: the frame is asked about its marks first, and only then
    // does OfferNewPage offer to save and replace the page. A refusal at either point leaves the
    // page as it is.
    if ((pMain && !pMain->MayDropMarks()) || !OfferNewPage())
        return;
    if (auto* pFrame = dynamic_cast<CMainFrame*>(GetParentFrame()))
        pFrame->ShowNewPage();
}

BOOL CPalView::OfferNewPage()
{
    CPalDoc* pDoc = GetDocument();
    // SaveModified answers FALSE when the user cancels or saving fails, and nothing has been
    // cleared by then.
    if (!pDoc || !pDoc->SaveModified())
        return FALSE;
    StartNewPage(TRUE);
    return TRUE;
}

void CPalView::StartNewPage(BOOL bChosenSizes)
{
    CPalDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    // Loaded before OnNewDocument, so the new page is set up with the chosen sizes.
    if (bChosenSizes)
        pDoc->m_pageType.LoadSizesProfile();
    // The lists hold plain pointers to objects of the old page, so they are emptied before the
    // document replaces that page.
    m_selection.RemoveAll();
    m_selectionOrder.RemoveAll();
    BeginWaitCursor();
    pDoc->OnNewDocument();
    EndWaitCursor();
    // The new paper may differ in size from the old one, so the old fit no longer applies.
    ZoomToFit();
    // The layers pane and the status bar no longer show the old page's objects, even while the
    // view is hidden and draws nothing.
    if (auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()); pFrame && pFrame->m_dlgLayers.m_hWnd) {
        pFrame->m_dlgLayers.m_bDirty = TRUE;
        pFrame->m_dlgLayers.Refresh();
    }
    if (m_hWnd) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        // The cursor position comes in screen coordinates and is converted, because the status
        // display is given a client point.
        ScreenToClient(&cursor);
        UpdateStatusInfo(cursor, FALSE);
    }
}
