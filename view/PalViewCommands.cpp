// The page view's commands on the selection as a whole: select all, delete, stacking order, groups,
// properties, and the object commands: turns, flips, alignment, spacing, abutting, equal sizes,
// shrinking and growing, nudging, grid alignment, free rotation and the end of a right-button drag.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "document/PalDoc.h"
#include "document/PalItem.h"
#include "document/PalLine.h"
#include "document/PalObj.h"
#include "document/PalOleObj.h"
#include "document/PalPaper.h"
#include "document/PalUndo.h"
#include "dialogs/ObjectPropertiesDlg.h"
#include "dibcore/Dib.h"
#include "frame/ColorPopup.h"
#include "imagectl/RotateAngleDlg.h"
#include "view/PalView.h"
#include "view/RulerBar.h"

namespace PalViewCommandsImpl {

// Multiplying a stored angle by this turns it into degrees, so a quarter turn comes out as 90. The
// sign still has to be reversed before the user sees it; DialogDegrees does both.
constexpr double kDegreesPerRadian = 180.0 / PalGeo::kHalfTurn;
constexpr double kHundredthsPerInch = 100.0;
constexpr double kCmPerInch = 2.54;
constexpr UINT IDS_DRAG_MOVE_HERE = 24000;
constexpr UINT IDS_DRAG_COPY_HERE = 24001;
constexpr UINT IDS_DRAG_CANCEL = 24002;
// Title of the popup in mode 8. The titles for modes 9 and 10 must follow directly, because
// OnObjectDialog adds the mode's distance from 8: mode 10 loads 16022.
constexpr UINT IDS_OBJECT_DLG_8 = 16020;
// The popup's modes, which are also the values ObjectDialogMode returns. Mode 8 sets line and fill
// together, 9 the fill alone and 10 the outline alone.
constexpr int kModeColours = 8;
constexpr int kModeFill = 9;
constexpr int kModeOutline = 10;
// The colour popup's notices.
constexpr WPARAM kPopupSwatch = 0;
constexpr WPARAM kPopupMoreColours = 4;
constexpr WPARAM kPopupNoColour = 5;
constexpr int kPreviewSide = 100;          // the rotation dialog's preview box
constexpr float kRenderZoom = 100;         // shapes are drawn for the preview at 100 % at most
// It is taken off on both sides, so an outline has 100 - 2 * 4 = 92 pixels of the preview box to
// fill.
constexpr int kPreviewPenRoom = 4;         // pixels around a shape's outline for its pen

// The palette's distance from the pointer, and from the screen's edges.
constexpr int kPopupOffset = 16;

// The palette beside the pointer (which rests on the command that opened it), below and to the
// right, or on the other side where the screen ends; always wholly on the screen.
void PlaceBesidePointer(CWnd* pPopup)
{
    CPoint pt;
    if (!::GetCursorPos(&pt))
        return;
    CRect r;
    pPopup->GetWindowRect(&r);
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // On a screen 1920 wide, a popup 200 wide with the pointer at 1800 would end at 2016, so it
    // goes to the left instead: 1800 - 16 - 200 = 1584.
    int x = pt.x + kPopupOffset, y = pt.y + kPopupOffset;
    if (x + r.Width() > sw)
        x = pt.x - kPopupOffset - r.Width();
    if (y + r.Height() > sh)
        y = pt.y - kPopupOffset - r.Height();
    // The window manager's title bar sits above the window: keep room for it.
    x = mv_max(0, mv_min(x, sw - r.Width()));
    // The lower limit is applied last and therefore wins: a popup taller than the screen keeps its
    // title bar in reach and runs off the bottom. The horizontal clamp above works the same way
    // with 0.
    y = mv_max(GetSystemMetrics(SM_CYCAPTION), mv_min(y, sh - r.Height()));
    pPopup->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Shapes and text boxes have a line and a fill colour for the popup to set; a picture has neither.
bool TakesPopupColour(const CPalObj* pObj)
{
    const int kind = pObj->GetKind();
    return kind == CPalObj::kKindRect || kind == CPalObj::kKindEllipse || kind == CPalObj::kKindLine ||
           kind == CPalObj::kKindText;
}

// The popup's commands need one selected object that takes a colour.
bool OneColourableSelected(const CObList& selection)
{
    return selection.GetCount() == 1 && TakesPopupColour(static_cast<CPalObj*>(selection.GetHead()));
}

// An id other than the first two gives mode 10, so just the three popup commands may be routed
// here.
int ObjectDialogMode(UINT nID)
{
    return nID == ID_COLOR_POPUP_8 ? 8 : (nID == ID_COLOR_POPUP_9 ? 9 : 10);
}

// Copies the pointers in list order, so a loop over the result is not upset when a call inside it
// changes the list. The objects are not copied and stay with their owner. The cast is unchecked:
// the list must hold nothing but CPalObj pointers.
std::vector<CPalObj*> ToVector(const CObList& list)
{
    std::vector<CPalObj*> v;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        v.push_back(static_cast<CPalObj*>(list.GetNext(pos)));
    return v;
}

CRect BoundOf(CPalObj* pObj)
{
    CRect r;
    pObj->GetBoundRect(r, TRUE);
    return r;
}

// Sorted by the bound rectangles' centres on one axis; equal centres keep selection order.
std::vector<CPalObj*> SortedByCentre(const CObList& selectionOrder, BOOL bVert)
{
    std::vector<CPalObj*> sorted;
    for (CPalObj* p : ToVector(selectionOrder)) {
        const CPoint c = CPalObj::CentreOf(BoundOf(p));
        // Insertion before the first object whose centre lies strictly further on. The strict
        // comparison is what keeps ties in order: centres 50, 20, 50 give 20, then the first 50,
        // then the second. With >= the two would swap.
        auto it = std::find_if(sorted.begin(), sorted.end(), [&](CPalObj* q) {
            const CPoint cq = CPalObj::CentreOf(BoundOf(q));
            return bVert ? cq.y > c.y : cq.x > c.x;
        });
        sorted.insert(it, p);
    }
    return sorted;
}

} // namespace PalViewCommandsImpl

// ---- shared pieces ------------------------------------------------------------------------------------

CPalObj* CPalView::GetActiveItemObject() const
{
    // Null means that nothing is being edited in place in this view, which also covers a view
    // without a document and an active item that is not a CPalItemLink. Callers use it to keep
    // page commands away from an object being edited.
    CPalDoc* pDoc = GetDocument();
    COleClientItem* pItem = pDoc ? pDoc->GetInPlaceActiveItem(const_cast<CPalView*>(this)) : nullptr;
    auto* pLink = dynamic_cast<CPalItemLink*>(pItem);
    return pLink ? pLink->GetPalObj() : nullptr;
}

// Takes over the record: without a document to hand it to, it is deleted here. A caller must
// therefore be finished with the pointer, and with the lists inside it, before the call.
void CPalView::PushArrangeUndo(CPalUndo* pUndo)
{
    if (CPalDoc* pDoc = GetDocument())
        pDoc->RecordUndo(pUndo);
    else
        delete pUndo;
}

// Pairs copies of the selected objects with pointers to the objects themselves. Call it before
// changing anything, since the copies are what undo has to go back to; RotateFirstBy calls it
// afterwards and has to repair the angles. The document is used unchecked, so callers test for it
// first. The record belongs to the caller until it is pushed.
CPalUndo* CPalView::NewSelectionRecord(int nKind)
{
    CPalDoc* pDoc = GetDocument();
    auto* pUndo = new CPalUndo(nKind);
    pUndo->SetPageOf(pDoc);
    pUndo->m_pSnapshots = pDoc->CopyObjects(&m_selection);
    pUndo->m_objects.AddTail(&m_selection);
    return pUndo;
}

// Converts a stored angle, counter-clockwise in radians, to the clockwise degrees the user reads,
// in the range -179 to 180. A stored quarter turn gives -90, and three quarters give -270, which
// becomes 90.
int CPalView::DialogDegrees(double dAngle)
{
    // Rounded, not truncated: an angle reached through radians lands a hair off the whole degree.
    auto degrees = static_cast<int>(std::lround(-(dAngle * PalViewCommandsImpl::kDegreesPerRadian)));
    // The test includes -180 itself, so a half turn reads 180 whichever way the object was turned.
    while (degrees <= -180)
        degrees += 360;
    while (degrees > 180)
        degrees -= 360;
    return degrees;
}

// Moves an object without resizing or turning it: the offset from its present centre to pt is
// added to its rectangles. It is invalidated before and after, so that both the place it leaves
// and the one it reaches are repainted.
void CPalView::MoveCentreTo(CPalObj* pObj, CPoint pt)
{
    InvalidatePalObj(pObj, TRUE, FALSE);
    if (pObj->IsGroup()) {
        // A group is measured by its bound rectangle, other objects below by their tracking
        // rectangle. The offset is worked out once, before either rectangle changes, so that frame
        // and track move by the same amount.
        const CPoint d = pt - CPalObj::CentreOf(PalViewCommandsImpl::BoundOf(pObj));
        const CRect frame = pObj->GetGroupRect() + d;
        const CRect track = pObj->m_rectTrack + d;
        pObj->SetGroupRect(frame.left, frame.top, frame.right, frame.bottom);
        pObj->SetRect(track.left, track.top, track.right, track.bottom);
        pObj->m_bUseBoundCache = FALSE;
        // The children get their places from the group's rectangles, so this has to come after
        // both are set and before the repaint of the new place.
        pObj->RelayoutChildren();
        InvalidatePalObj(pObj, TRUE, FALSE);
        return;
    }
    const CPoint d = pt - CPalObj::CentreOf(pObj->m_rectTrack);
    const CRect track = pObj->m_rectTrack + d;
    pObj->SetRect(track.left, track.top, track.right, track.bottom);
    pObj->m_bUseBoundCache = FALSE;
    if (pObj->GetKind() == CPalObj::kKindLine) {
        // A line also keeps its first point and segment rectangle, with a saved copy of both. They
        // must take the same offset as the track, or the line would come apart from its rectangle.
        auto* pLine = static_cast<CPalLine*>(pObj);
        pLine->m_ptFirst += d;
        pLine->m_ptFirstSaved += d;
        pLine->m_rectSeg += d;
        pLine->m_rectSegSaved += d;
    }
    InvalidatePalObj(pObj, TRUE, FALSE);
}

// ---- selection commands -------------------------------------------------------------------------------

void CPalView::OnEditSelectAll()
{
    // While an object is edited in place the command is meant for its contents, so the page's
    // selection stays as it is. A picture's item is told to select everything in it.
    if (CPalObj* pActive = GetActiveItemObject()) {
        if (pActive->GetKind() == CPalObj::kKindImage)
            if (auto* pOle = dynamic_cast<CPalOleObj*>(pActive); pOle && pOle->GetItem())
                pOle->GetItem()->CallMenuCom(CMD_SELECT_ALL, 0, 0, 0);
        return;
    }
    CPalPaper* pPaper = GetPaper();
    if (!pPaper)
        return;
    SelectionChanged(0);
    DeselectAllBut(nullptr, TRUE);
    // Objects with lock state 1 are passed over, so the commands that follow do not reach them
    // through this selection.
    for (CPalObj* p : PalViewCommandsImpl::ToVector(pPaper->m_objects))
        if (p->GetLockState() != 1)
            SelectPalObj(p, TRUE, FALSE);
    SyncLayersPane();
}

void CPalView::OnUpdateEditSelectAll(CCmdUI* pCmdUI)
{
    if (CPalObj* pActive = GetActiveItemObject()) {
        const int k = pActive->GetKind();
        pCmdUI->Enable(k == CPalObj::kKindImage || k == CPalObj::kKindText);
        return;
    }
    CPalPaper* pPaper = GetPaper();
    pCmdUI->Enable(pPaper && !pPaper->m_objects.IsEmpty());
}

void CPalView::OnEditClear()
{
    CPalDoc* pDoc = GetDocument();
    CPalPaper* pPaper = GetPaper();
    if (!pDoc || !pPaper || m_selection.IsEmpty() || GetActiveItemObject())
        return;
    // The pointer's place on the page and the object under it are noted before anything is
    // removed; the end of the method needs them to tell whether the cursor shape is out of date.
    CPoint p;
    ::GetCursorPos(&p);
    ScreenToClient(&p);
    ClientToPage(p);
    CPalObj* pUnder = pPaper->ObjectAt(p);

    auto* pUndo = new CPalUndo(UNDO_DELETE);
    pUndo->SetPageOf(pDoc);
    BOOL bUnderGone = FALSE;
    for (CPalObj* pObj : PalViewCommandsImpl::ToVector(m_selection)) {
        // Each index is taken just before its object leaves, so undo puts them back last first.
        pUndo->m_indexes.push_back(pPaper->IndexOf(pObj));
        // With the objects at 0 and 1 deleted in that order, the recorded indexes are 0 and 0, as
        // the second has moved down by then. Put back last first, the second returns to 0 and the
        // first then goes in before it. The removed objects are not destroyed: the undo record
        // keeps them.
        pPaper->RemoveObject(pObj);
        pUndo->m_objects.AddTail(pObj);
        bUnderGone = bUnderGone || pObj == pUnder;
    }
    // The hint points at the list inside the record, so the views must be told before RecordUndo
    // is given the record.
    pDoc->UpdateAllViews(nullptr, HINT_OBJECTS_REMOVED, &pUndo->m_objects);
    for (POSITION pos = pUndo->m_objects.GetHeadPosition(); pos;) {
        auto* pObj = static_cast<CPalObj*>(pUndo->m_objects.GetNext(pos));
        pObj->m_bSelected = pObj->m_bSecondary = FALSE;
    }
    SelectionChanged(1);
    pDoc->RecordUndo(pUndo);
    pDoc->SetModifiedFlag(TRUE);
    // If the deleted object was under the pointer and nothing else lies there, the cursor would
    // keep its old shape until the mouse moved. The message makes the window choose it again at
    // once.
    if (bUnderGone && !pPaper->ObjectAt(p)) {
        m_bOverObject = FALSE;
        SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    }
}

void CPalView::OnUpdateEditClear(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_selection.IsEmpty() && !GetActiveItemObject());
}

void CPalView::OnZOrder(UINT nID)
{
    CPalPaper* pPaper = GetPaper();
    if (!pPaper)
        return;
    switch (nID) {
    case ID_OBJECT_BRING_TO_FRONT:
        pPaper->BringToFront(this, TRUE);
        break;
    case ID_OBJECT_SEND_TO_BACK:
        pPaper->SendToBack(this, TRUE);
        break;
    case ID_OBJECT_BRING_FORWARD:
        pPaper->BringForward(this, TRUE);
        break;
    // An id other than the three above sends the selection one step back, so the message map must
    // route just the four stacking commands here.
    default:
        pPaper->SendBackward(this, TRUE);
        break;
    }
    SyncLayersPane();
}

void CPalView::OnUpdateZOrder(CCmdUI* pCmdUI)
{
    CPalPaper* pPaper = GetPaper();
    const INT_PTR n = m_selection.GetCount();
    if (!pPaper || n == 0 || pPaper->m_objects.IsEmpty()) {
        pCmdUI->Enable(FALSE);
        return;
    }
    if (n >= 2) {
        pCmdUI->Enable(TRUE);
        return;
    }
    // The page's list runs from the bottom object at its head to the top one at its tail. A single
    // object already at the end it would move towards has its command switched off; with two or
    // more selected no such check is made.
    CObject* pOnly = m_selection.GetHead();
    const BOOL bDown = pCmdUI->m_nID == ID_OBJECT_SEND_BACKWARD || pCmdUI->m_nID == ID_OBJECT_SEND_TO_BACK;
    pCmdUI->Enable(bDown ? pPaper->m_objects.GetHead() != pOnly : pPaper->m_objects.GetTail() != pOnly);
}

void CPalView::OnObjectGroup()
{
    CPalPaper* pPaper = GetPaper();
    if (!pPaper || m_selection.GetCount() < 2)
        return;
    pPaper->Group(this);
    GetDocument()->SetModifiedFlag(TRUE);
}

void CPalView::OnUpdateObjectGroup(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_selection.GetCount() >= 2);
}

void CPalView::OnObjectUngroup()
{
    CPalPaper* pPaper = GetPaper();
    if (!pPaper || m_selection.GetCount() != 1)
        return;
    pPaper->Ungroup(this);
    GetDocument()->SetModifiedFlag(TRUE);
}

void CPalView::OnUpdateObjectUngroup(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_selection.GetCount() == 1 && static_cast<CPalObj*>(m_selection.GetHead())->IsGroup());
}

// Fills the dialog from the one selected object, remembers what was shown, and after OK applies
// just what differs as a single undo step. Groups are left out.
void CPalView::OnObjectProperties()
{
    using namespace PalViewCommandsImpl;
    CPalDoc* pDoc = GetDocument();
    if (!pDoc || m_selection.GetCount() != 1)
        return;
    auto* pObj = static_cast<CPalObj*>(m_selection.GetHead());
    if (pObj->IsGroup())
        return;
    // Page units are hundredths of an inch; the dialog shows the ruler's unit.
    const BOOL bCm = m_nRulerUnits == RULER_CENTIMETRES;
    // Page units per displayed unit: 100 for inches and about 39.37 for centimetres. A width of
    // 250 units shows as 2.5 inches or 6.35 cm.
    const double perUnit = bCm ? kHundredthsPerInch / kCmPerInch : kHundredthsPerInch;
    const int kind = pObj->GetKind();
    const CRect r = PalGeo::Normalised(pObj->m_rect);
    CObjectPropertiesDlg dlg(this);
    dlg.m_bCentimetres = bCm;
    dlg.m_dLeft = r.left / perUnit;
    dlg.m_dTop = r.top / perUnit;
    // At least one unit, so a perfectly vertical line is not shown with a width of 0; the height
    // is treated alike.
    dlg.m_dWidth = mv_max(r.Width(), 1) / perUnit;
    dlg.m_dHeight = mv_max(r.Height(), 1) / perUnit;
    dlg.m_nAngle = DialogDegrees(pObj->m_dAngle);
    const CEffect& effect = pObj->m_effect;
    dlg.m_bHasAppearance = kind == CPalObj::kKindRect || kind == CPalObj::kKindEllipse ||
                           kind == CPalObj::kKindLine || kind == CPalObj::kKindText;
    dlg.m_bCanFill = kind != CPalObj::kKindLine;
    dlg.m_nLineWidth = mv_max(1, static_cast<int>(effect.m_logPen.lopnWidth.x));
    dlg.m_crLine = effect.m_logPen.lopnColor;
    dlg.m_bFill = effect.m_nFillType == CEffect::kFillColour && (effect.m_nFlags & CEffect::kFlagFill);
    if (dlg.m_bFill)
        dlg.m_crFill = effect.m_crFill;
    // The comparison after OK is made against values rounded to two decimals. A left edge at 333
    // units is 8.4582 cm; if the dialog hands back 8.46, that equals the rounded value and the
    // field counts as untouched.
    const double shownLeft = std::round(dlg.m_dLeft * 100) / 100, shownTop = std::round(dlg.m_dTop * 100) / 100;
    const double shownWidth = std::round(dlg.m_dWidth * 100) / 100;
    const double shownHeight = std::round(dlg.m_dHeight * 100) / 100;
    const int shownAngle = dlg.m_nAngle, shownLineWidth = dlg.m_nLineWidth, shownFill = dlg.m_bFill;
    const COLORREF shownLine = dlg.m_crLine, shownFillColour = dlg.m_crFill;
    if (dlg.DoModal() != IDOK)
        return;
    // A field left as it was shown keeps the object's exact value.
    CRect nr = r;
    if (dlg.m_dLeft != shownLeft || dlg.m_dTop != shownTop)
        nr.OffsetRect(static_cast<int>(std::lround(dlg.m_dLeft * perUnit)) - r.left,
                      static_cast<int>(std::lround(dlg.m_dTop * perUnit)) - r.top);
    // The right edge is built from the new left edge, so a move and a resize in one go combine
    // correctly. A typed width of 0 becomes one unit.
    if (dlg.m_dWidth != shownWidth)
        nr.right = nr.left + mv_max(1, static_cast<int>(std::lround(dlg.m_dWidth * perUnit)));
    else
        nr.right = nr.left + r.Width();
    if (dlg.m_dHeight != shownHeight)
        nr.bottom = nr.top + mv_max(1, static_cast<int>(std::lround(dlg.m_dHeight * perUnit)));
    else
        nr.bottom = nr.top + r.Height();
    const BOOL bPlace = nr != r;
    const BOOL bAngle = dlg.m_nAngle != shownAngle;
    const BOOL bLook = dlg.m_bHasAppearance && (dlg.m_nLineWidth != shownLineWidth || dlg.m_crLine != shownLine ||
                                                dlg.m_bFill != shownFill || (dlg.m_bFill && dlg.m_crFill != shownFillColour));
    // OK without a real change leaves no empty step in the undo list and does not mark the
    // document as modified.
    if (!bPlace && !bAngle && !bLook)
        return;
    // Taken before the first change below, so the copy holds the old place, angle and look.
    CPalUndo* pUndo = NewSelectionRecord(UNDO_PROPERTIES);
    InvalidatePalObj(pObj, TRUE, FALSE);
    if (bPlace) {
        if (kind == CPalObj::kKindLine) {
            auto* pLine = static_cast<CPalLine*>(pObj);
            pLine->ScalePoints(r.Size(), nr.Size());
            // Scaling the points also carries the corner along. If the left edge is at 100 and the
            // width doubles, 100 becomes 200, and a shift of -100 brings the line back to the left
            // edge that was asked for.
            const CPoint shift = nr.TopLeft() - PalGeo::ScalePoint(r.TopLeft(), r.Size(), nr.Size());
            pLine->m_ptFirst += shift;
            pLine->m_ptFirstSaved += shift;
            pLine->m_rectSeg += shift;
            pLine->m_rectSegSaved += shift;
            pLine->m_rectSegRef += shift;
        }
        pObj->m_rectTrack = nr;
    }
    // RotateBy takes a turn, not a final angle, hence the subtraction of the start angle. A typed
    // 90 is a stored angle of minus a quarter turn; coming from 30 degrees, the turn is 60 degrees
    // clockwise.
    if (bAngle)
        pObj->RotateBy(-dlg.m_nAngle * PalGeo::kHalfTurn / 180 - pObj->m_dStartAngle);
    if (bLook) {
        CEffect& e = pObj->m_effect;
        e.m_logPen.lopnWidth.x = dlg.m_nLineWidth;
        // GDI ignores the y part of a LOGPEN's width. Here it follows x, except for a line, whose
        // y is left as it was.
        if (kind != CPalObj::kKindLine)
            e.m_logPen.lopnWidth.y = dlg.m_nLineWidth;
        e.m_logPen.lopnColor = dlg.m_crLine;
        e.m_bPen = TRUE;
        // The dialog shows a fill of another type as no fill. Removing the fill just when it was a
        // plain colour lets such a fill survive when the user changed nothing but the line.
        if (dlg.m_bCanFill) {
            if (dlg.m_bFill) {
                e.m_nFlags |= CEffect::kFlagFill;
                e.m_nFillType = CEffect::kFillColour;
                e.m_crFill = dlg.m_crFill;
            } else if (e.m_nFillType == CEffect::kFillColour) {
                e.m_nFlags &= ~CEffect::kFlagFill;
                e.m_nFillType = CEffect::kNoFill;
            }
        }
    }
    pObj->DropRendering();
    pObj->InvalidateChange(this);
    InvalidatePalObj(pObj, TRUE, FALSE);
    PushArrangeUndo(pUndo);
    pDoc->SetModifiedFlag(TRUE);
    FollowSelectionStatus();
}

void CPalView::OnUpdateSingleNonGroup(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_selection.GetCount() == 1 && !static_cast<CPalObj*>(m_selection.GetHead())->IsGroup());
}

// True for a single object standing at a multiple of a quarter turn; GetRightAngle gives -1 for
// other angles. Lines and groups do not qualify at whatever angle.
BOOL CPalView::IsRightAngleSelection() const
{
    if (m_selection.GetCount() != 1)
        return FALSE;
    auto* pObj = static_cast<CPalObj*>(m_selection.GetHead());
    return pObj->GetKind() != CPalObj::kKindLine && !pObj->IsGroup() && CPalObj::GetRightAngle(pObj->m_dAngle) != -1;
}

// One popup window serves the three commands. It is created on first use and then kept; the mode
// stored here decides what a later click in it changes.
void CPalView::OnObjectDialog(UINT nID)
{
    using namespace PalViewCommandsImpl;
    // Off for a picture, however the command came.
    if (!OneColourableSelected(m_selection))
        return;
    if (!m_pObjectDlg->GetSafeHwnd() && !m_pObjectDlg->Create())
        return;
    const int mode = ObjectDialogMode(nID);
    CString title;
    if (title.LoadString(IDS_OBJECT_DLG_8 + static_cast<UINT>(mode - kModeColours)))
        m_pObjectDlg->SetWindowText(title);
    // Repeating the command for a popup that is already showing in this mode leaves the window
    // where it is, without the hide and show that would make it flicker.
    if (m_nObjectDlgMode != mode || !m_pObjectDlg->IsWindowVisible()) {
        // Where the user moved it while it was shown, it stays.
        if (!m_pObjectDlg->IsWindowVisible())
            PlaceBesidePointer(m_pObjectDlg);
        m_nObjectDlgMode = mode;
        // Hidden and shown again so that it comes to the front.
        m_pObjectDlg->ShowWindow(SW_HIDE);
        m_pObjectDlg->ShowWindow(SW_SHOW);
    }
}

// A click in the colour popup: a swatch (0), "No Colour" (5) or "More Colours..." (4). The colour
// goes where the popup's title says, on every selected shape and text, as one step.
LRESULT CPalView::OnObjectDlgNotify(WPARAM wParam, LPARAM)
{
    using namespace PalViewCommandsImpl;
    CPalDoc* pDoc = GetDocument();
    if (!pDoc || !m_pObjectDlg)
        return 0;
    // FALSE stands for taking the colour away, in which case cr is not used.
    BOOL bColour = TRUE;
    COLORREF cr = m_pObjectDlg->m_crCurrent;
    if (wParam == kPopupNoColour) {
        bColour = FALSE;
    } else if (wParam == kPopupMoreColours) {
        COLORREF start = m_pObjectDlg->m_crSelected;
        if (!m_selection.IsEmpty()) {
            const CEffect& e = static_cast<CPalObj*>(m_selection.GetHead())->m_effect;
            // The colour dialog opens on the first selected object's own colour. The || binds
            // before the ?:, so the line colour is the start in outline mode and also where there
            // is no plain colour fill; otherwise it is the fill colour.
            start = m_nObjectDlgMode == kModeOutline || e.m_nFillType != CEffect::kFillColour ? e.m_logPen.lopnColor
                                                                                             : e.m_crFill;
        }
        CColorDialog dlg(start, 0, m_pObjectDlg);
        if (dlg.DoModal() != IDOK)
            return 0;
        cr = dlg.GetColor();
    } else if (wParam != kPopupSwatch) {
        return 0;
    }
    // Fill mode is the one mode that leaves the pen alone, as outline mode is the one that leaves
    // the fill alone. Mode 8 therefore passes both tests.
    const BOOL bPen = m_nObjectDlgMode != kModeFill;
    auto* pUndo = new CPalUndo(UNDO_STYLE);
    pUndo->SetPageOf(pDoc);
    // The record is built by hand because pictures in the selection are skipped. Copy and object
    // are added together in the loop, so the two lists keep matching entry for entry.
    pUndo->m_pSnapshots = new CObList;
    for (CPalObj* pObj : ToVector(m_selection)) {
        const BOOL bFill = m_nObjectDlgMode != kModeOutline && pObj->GetKind() != CPalObj::kKindLine;
        if (!TakesPopupColour(pObj))
            continue;
        pUndo->m_pSnapshots->AddTail(pDoc->SnapshotOf(pObj));
        pUndo->m_objects.AddTail(pObj);
        CEffect& e = pObj->m_effect;
        // No Colour merely switches the pen off; its last colour stays stored in the effect.
        if (bPen) {
            e.m_bPen = bColour;
            if (bColour)
                e.m_logPen.lopnColor = cr;
        }
        if (bFill) {
            if (bColour) {
                e.m_nFlags |= CEffect::kFlagFill;
                e.m_nFillType = CEffect::kFillColour;
                e.m_crFill = cr;
            } else {
                e.m_nFlags &= ~CEffect::kFlagFill;
                e.m_nFillType = CEffect::kNoFill;
            }
        }
        pObj->DropRendering();
        InvalidatePalObj(pObj, TRUE, FALSE);
    }
    // Nothing selected takes a colour, so the record is still owned here and is thrown away
    // instead of becoming an empty undo step.
    if (pUndo->m_objects.IsEmpty()) {
        delete pUndo;
        return 0;
    }
    pDoc->RecordUndo(pUndo);
    pDoc->SetModifiedFlag(TRUE);
    return 0;
}

// Besides enabling the commands, this closes the popup when the selection no longer suits it, so
// it acts whenever the command states are refreshed.
void CPalView::OnUpdateObjectDialog(CCmdUI* pCmdUI)
{
    using namespace PalViewCommandsImpl;
    BOOL bEnable = FALSE;
    BOOL bHide = FALSE;
    // A picture alone has no colour for the popup to set: its commands are off rather than taking
    // clicks that change nothing.
    const BOOL bColours = OneColourableSelected(m_selection);
    if (pCmdUI->m_nID == ID_COLOR_POPUP_8) {
        bEnable = bColours && !static_cast<CPalObj*>(m_selection.GetHead())->IsGroup();
        bHide = !bEnable;
    } else {
        // Fill alone and outline alone also need a right angle. A rectangle turned by 30 degrees
        // can thus be coloured through mode 8 but not through 9 or 10, and a line through mode 8
        // alone.
        bEnable = bColours && IsRightAngleSelection();
        // The fill command's update may close the popup, but not while it is in mode 8, which
        // works at other angles too. The outline command's update leaves the window alone.
        bHide = pCmdUI->m_nID == ID_COLOR_POPUP_9 && !bEnable && m_nObjectDlgMode != kModeColours;
    }
    if (bHide && m_pObjectDlg->GetSafeHwnd())
        m_pObjectDlg->ShowWindow(SW_HIDE);
    pCmdUI->Enable(bEnable);
}

// ---- object commands ----------------------------------------------------------------------------------

void CPalView::OnLineProperties()
{
    OnObjectProperties();
}

void CPalView::OnUpdateLineProperties(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_selection.GetCount() == 1 &&
                   static_cast<CPalObj*>(m_selection.GetHead())->GetKind() == CPalObj::kKindLine);
}

// Just flips the setting; objects already on the page are not moved to the grid here.
void CPalView::OnGridAlign()
{
    m_bGrid = !m_bGrid;
}

void CPalView::OnUpdateGridAlign(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_bGrid ? 1 : 0);
}

void CPalView::OnFreeRotate()
{
    // Free rotation works with the pointer, so another tool is put away first, also when the
    // command switches the mode off.
    m_nTool = TOOL_POINTER;
    m_bFreeRotate = !m_bFreeRotate;
}

void CPalView::OnUpdateSingleUnlocked(CCmdUI* pCmdUI)
{
    const BOOL bEnable = !GetActiveItemObject() && m_selection.GetCount() == 1 &&
                         static_cast<CPalObj*>(m_selection.GetHead())->GetLockState() != 1;
    // The mode ends here as a side effect of the update: when an object is edited in place, when
    // the selection is not one unlocked object, or when the hand or zoom tool is taken up.
    if (!bEnable || m_nTool == TOOL_HAND || m_nTool == TOOL_ZOOM)
        m_bFreeRotate = FALSE;
    pCmdUI->Enable(bEnable);
    // Several commands may share this handler, so the check mark is set for free rotation alone.
    if (pCmdUI->m_nID == ID_TOOL_FREE_ROTATE)
        pCmdUI->SetCheck(m_bFreeRotate ? 1 : 0);
}

// Turns the first selected object by a signed step in radians, counter-clockwise when positive,
// and records the step for undo. Others in the selection do not turn, though the record covers
// them too.
void CPalView::RotateFirstBy(double dStep)
{
    if (m_selection.IsEmpty() || !GetDocument())
        return;
    auto* pObj = static_cast<CPalObj*>(m_selection.GetHead());
    InvalidatePalObj(pObj, TRUE, FALSE);
    pObj->RotateBy(dStep);
    if (pObj->IsGroup())
        pObj->RelayoutChildren();
    InvalidatePalObj(pObj, TRUE, FALSE);
    CPalUndo* pUndo = NewSelectionRecord(UNDO_ROTATE);
    // The copies hold the angles from before this turn.
    POSITION s = pUndo->m_pSnapshots->GetHeadPosition();
    // Walks copies and selection side by side, which relies on both having the same order.
    // m_dStartAngle must still hold the angle from before the turn at this point; otherwise undo
    // would bring back the wrong one.
    for (POSITION pos = m_selection.GetHeadPosition(); pos && s;) {
        auto* pSel = static_cast<CPalObj*>(m_selection.GetNext(pos));
        static_cast<CPalObj*>(pUndo->m_pSnapshots->GetNext(s))->m_dAngle = pSel->m_dStartAngle;
    }
    PushArrangeUndo(pUndo);
    pObj->InvalidateChange(this);
}

void CPalView::OnRotateStep(UINT nID)
{
    // Angles count counter-clockwise on the screen: left is a positive quarter, right a negative one.
    // The degrees the user reads (status bar, angle dialog) count clockwise, so +1 degree turns
    // clockwise like a larger typed angle.
    switch (nID) {
    case ID_OBJECT_ROTATE_LEFT:
        RotateFirstBy(PalGeo::kQuarterTurn);
        break;
    case ID_OBJECT_ROTATE_RIGHT:
        RotateFirstBy(-PalGeo::kQuarterTurn);
        break;
    case ID_ROTATE_PLUS_1:
        RotateFirstBy(-PalGeo::kDegree);
        break;
    // Another id turns one degree counter-clockwise, so the degrees the user reads go down: 30
    // becomes 29.
    default:
        RotateFirstBy(PalGeo::kDegree);
        break;
    }
}

void CPalView::OnRotateAngle()
{
    CRotateAngleDlg dlg(this);
    RotateToChosenAngle(dlg);
}

// Returns FALSE when there is nothing to turn or the dialog is cancelled, and TRUE after OK, even
// if the angle was left as it was. The preview must be in place before the dialog runs.
BOOL CPalView::RotateToChosenAngle(CRotateAngleDlg& dlg)
{
    if (m_selection.IsEmpty() || !GetDocument())
        return FALSE;
    auto* pObj = static_cast<CPalObj*>(m_selection.GetHead());
    dlg.m_nAngle = DialogDegrees(pObj->m_dAngle);
    // Pictures and texts give their rendered picture; shapes are drawn unturned, as the dialog
    // turns the preview by the angle itself.
    std::unique_ptr<CDib> rendered;
    if (auto* pOle = dynamic_cast<CPalOleObj*>(pObj)) {
        CDib* pPicture = nullptr;
        pOle->RenderToDib(pPicture);
        rendered.reset(pPicture);
    } else {
        rendered.reset(RenderUnturnedShape(pObj));
    }
    // On success the dialog is handed the picture. If there is none, or it cannot be shrunk, the
    // dialog opens without a preview and the unique_ptr frees what was drawn.
    if (rendered && rendered->CreateThumbail(SIZE{PalViewCommandsImpl::kPreviewSide, PalViewCommandsImpl::kPreviewSide}))
        dlg.m_pPreview = rendered.release();
    if (dlg.DoModal() != IDOK)
        return FALSE;
    // The typed degrees are clockwise, hence the minus; 90 becomes minus a quarter turn.
    // RotateFirstBy is then given the difference from the present angle.
    const double dTarget = -dlg.m_nAngle * PalGeo::kHalfTurn / 180;
    RotateFirstBy(dTarget - pObj->m_dAngle);
    return TRUE;
}

// Draws a shape into a new 24-bit picture with its angle left out. The caller owns the result,
// which is null for a group or when a drawing resource cannot be had.
CDib* CPalView::RenderUnturnedShape(CPalObj* pObj)
{
    using namespace PalViewCommandsImpl;
    // A group's children would have to be laid out anew for it; it gets no preview.
    if (!GetDocument() || !m_hWnd || pObj->IsGroup())
        return nullptr;
    // Drawn at the zoom that fits it into the preview box, with room for the pen around the
    // outline: a thin outline shrunk afterwards would fade away.
    const CRect bounds = PalGeo::Normalised(pObj->m_rect);
    const CRect full = ExportPixelRect(bounds, kRenderZoom);
    const int side = mv_max(full.Width(), full.Height());
    const int room = kPreviewSide - 2 * kPreviewPenRoom;
    // A shape 400 pixels long at 100 % is drawn at 100 * 92 / 400 = 23 %. One of 60 pixels stays
    // at 100 %, as small shapes are not enlarged.
    const float zoom = side > room ? kRenderZoom * static_cast<float>(room) / static_cast<float>(side) : kRenderZoom;
    CRect px = ExportPixelRect(bounds, zoom);
    px.InflateRect(kPreviewPenRoom, kPreviewPenRoom);
    const int w = px.Width(), h = px.Height();
    if (w < 1 || h < 1)
        return nullptr;
    CClientDC screen(this);
    CBitmap bitmap;
    CDC mem;
    if (!bitmap.CreateCompatibleBitmap(&screen, w, h) || !mem.CreateCompatibleDC(&screen))
        return nullptr;
    CBitmap* pOld = mem.SelectObject(&bitmap);
    // A new bitmap's contents are undefined, so the background is painted first.
    mem.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    // The negative corner moves the shape's pixel rectangle, pen room included, to the bitmap's
    // origin.
    PrepareMapping(&mem, zoom, CPoint(-px.left, -px.top));
    // The object itself, its angle set aside while it draws: the dialog turns the preview.
    const double angle = pObj->m_dAngle;
    pObj->m_dAngle = 0;
    pObj->Draw(&mem);
    pObj->m_dAngle = angle;
    // A shape keeps the outline its last drawing built: built again at its own angle.
    std::vector<CPoint> outline;
    pObj->GetShapePoints(outline, TRUE);
    mem.SetMapMode(MM_TEXT);
    mem.SetViewportOrg(0, 0);
    // GetDIBits requires that the bitmap is not selected into a device context, so it is taken out
    // before its pixels are read.
    mem.SelectObject(pOld);
    auto pDib = std::make_unique<CDib>();
    // GetDIBits returns 0 when it copies no rows; the unique_ptr then frees the half-made picture.
    if (!pDib->InitDibData(24, w, h, 0) ||
        ::GetDIBits(mem.GetSafeHdc(), bitmap, 0, static_cast<UINT>(h), pDib->m_pBits, pDib->m_pBMI, DIB_RGB_COLORS) == 0)
        return nullptr;
    return pDib.release();
}

void CPalView::OnFlip(UINT nID)
{
    if (m_selection.IsEmpty() || !GetDocument())
        return;
    auto* pObj = static_cast<CPalObj*>(m_selection.GetHead());
    const int a = std::abs(DialogDegrees(pObj->m_dAngle));
    // The flip the user sees: a quarter-turned object flips on its other axis.
    const BOOL bNearUpright = a < 45 || a > 135;
    // On an upright object the horizontal command flips horizontally. At 90 degrees the object's
    // own vertical axis lies across the screen, so the same command flips vertically. Exactly 45
    // and 135 count as quarter-turned.
    const BOOL bFlipVert = nID == ID_OBJECT_FLIP_HORZ ? !bNearUpright : bNearUpright;
    if (pObj->GetKind() == CPalObj::kKindImage) {
        // A hosted picture is flipped by its own control: it is opened, given command 12 for
        // vertical or 11 for horizontal, and closed. Its cached rendering is dropped last, so the
        // next drawing cannot use the old one.
        if (auto* pHosted = dynamic_cast<CPalHostedControl*>(pObj)) {
            pHosted->DoPrimaryVerb(this);
            pHosted->CallMenuCom(bFlipVert ? 12 : 11);
            pHosted->CloseWithoutSaving();
            pHosted->DropCachedRendering();
        }
        return;
    }
    CPalUndo* pUndo = NewSelectionRecord(UNDO_FLIP);
    InvalidatePalObj(pObj, TRUE, FALSE);
    pObj->Flip(bFlipVert ? FALSE : TRUE, bFlipVert);
    if (pObj->IsGroup())
        pObj->RelayoutChildren();
    InvalidatePalObj(pObj, TRUE, FALSE);
    PushArrangeUndo(pUndo);
    pObj->InvalidateChange(this);
}

// Ends a right-button drag by moving, copying or, for another id, cancelling.
void CPalView::OnDragEnd(UINT nID)
{
    CPalPaper* pPaper = GetPaper();
    if (!pPaper)
        return;
    if (nID == ID_DRAG_MOVE_HERE) {
        pPaper->OnDragEndMove(this);
    } else if (nID == ID_DRAG_COPY_HERE) {
        pPaper->MoveSelectionToPage(this, nullptr, -1, TRUE, -1);
        if (CPalDoc* pDoc = GetDocument())
            pDoc->SetModifiedFlag(TRUE);
    } else {
        pPaper->OnDragEndCancel(this);
    }
}

void CPalView::FinishRightDrag(CPoint ptClient)
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    CString text;
    const UINT items[] = {ID_DRAG_MOVE_HERE, ID_DRAG_COPY_HERE, ID_DRAG_CANCEL};
    const UINT names[] = {PalViewCommandsImpl::IDS_DRAG_MOVE_HERE, PalViewCommandsImpl::IDS_DRAG_COPY_HERE,
                          PalViewCommandsImpl::IDS_DRAG_CANCEL};
    for (size_t i = 0; i < 3; ++i) {
        if (i == 2)
            menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
        if (!text.LoadString(names[i]))
            text.Empty();
        menu.AppendMenu(MF_STRING, items[i], text);
    }
    CPoint pt = ptClient;
    // TrackPopupMenu expects screen coordinates.
    ClientToScreen(&pt);
    // TPM_RETURNCMD makes the call return the chosen id; it is 0 when the menu is dismissed
    // without a choice.
    const UINT nCmd = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x,
                                                            pt.y, this));
    // A dismissed menu counts as Cancel, so the drag does not stay open once the menu has been
    // shown.
    OnDragEnd(nCmd == ID_DRAG_MOVE_HERE || nCmd == ID_DRAG_COPY_HERE ? nCmd : ID_DRAG_CANCEL);
}

void CPalView::OnAlign(UINT nID)
{
    if (m_selection.GetCount() < 2 || !GetDocument())
        return;
    CPalUndo* pUndo = NewSelectionRecord(UNDO_ARRANGE);
    // The object selected last is the one the others line up with. Its own offset comes out as
    // zero, so the loop leaves it in place.
    const CRect k = PalViewCommandsImpl::BoundOf(static_cast<CPalObj*>(m_selectionOrder.GetTail()));
    for (CPalObj* pObj : PalViewCommandsImpl::ToVector(m_selection)) {
        CRect r = PalViewCommandsImpl::BoundOf(pObj);
        CPoint d(0, 0);
        switch (nID) {
        case ID_ALIGN_LEFT:
            d.x = k.left - r.left;
            break;
        case ID_ALIGN_RIGHT:
            d.x = k.right - r.right;
            break;
        case ID_ALIGN_TOP:
            d.y = k.top - r.top;
            break;
        default:
            d.y = k.bottom - r.bottom;
            break;
        }
        if (d == CPoint(0, 0))
            continue;
        // MoveCentreTo wants a target centre, not an offset, so the bound is shifted first. With
        // the key's left edge at 100 and this one's at 130, it moves 30 to the left.
        r += d;
        MoveCentreTo(pObj, CPalObj::CentreOf(r));
    }
    PushArrangeUndo(pUndo);
    GetDocument()->SetModifiedFlag(TRUE);
}

// Spacing and abutting: each object after the fixed ones follows the previous one's far edge (plus
// the gap of the first two when spacing), keeping its size, moved by its centre so that a turned
// object or a line keeps its shape.
void CPalView::OnArrangeRow(UINT nID)
{
    const BOOL bSpace = nID == ID_SPACE_HORZ || nID == ID_SPACE_VERT;
    const BOOL bVert = nID == ID_SPACE_VERT || nID == ID_ABUT_VERT;
    if (m_selection.GetCount() < (bSpace ? 3 : 2) || !GetDocument())
        return;
    CPalUndo* pUndo = NewSelectionRecord(UNDO_ARRANGE);
    // The row follows the objects' places on the page, not the order of selecting. The indexing
    // below relies on m_selectionOrder holding the same objects as m_selection, whose count was
    // checked.
    const std::vector<CPalObj*> sorted = PalViewCommandsImpl::SortedByCentre(m_selectionOrder, bVert);
    int gap = 0;
    size_t fixed = 1;
    if (bSpace) {
        const CRect a = PalViewCommandsImpl::BoundOf(sorted[0]);
        const CRect b = PalViewCommandsImpl::BoundOf(sorted[1]);
        // With the first object at 0 to 50 and the second at 70 to 120, the gap is 20, and a third
        // one 40 wide goes to 140 to 180. Overlapping objects give a negative gap, and the rest
        // then overlap by as much.
        gap = bVert ? b.top - a.bottom : b.left - a.right;
        fixed = 2;
    }
    CRect prev = PalViewCommandsImpl::BoundOf(sorted[fixed - 1]);
    for (size_t i = fixed; i < sorted.size(); ++i) {
        CPalObj* pObj = sorted[i];
        CRect r = PalViewCommandsImpl::BoundOf(pObj);
        if (bVert)
            r.OffsetRect(0, prev.bottom + gap - r.top);
        else
            r.OffsetRect(prev.right + gap - r.left, 0);
        MoveCentreTo(pObj, CPalObj::CentreOf(r));
        // The bound is read again instead of reusing r, so the next object follows the place this
        // one really reached and rounding does not add up along the row.
        prev = PalViewCommandsImpl::BoundOf(pObj);
    }
    PushArrangeUndo(pUndo);
    GetDocument()->SetModifiedFlag(TRUE);
}

void CPalView::OnSameSize(UINT nID)
{
    if (m_selection.GetCount() < 2 || !GetDocument())
        return;
    CPalUndo* pUndo = NewSelectionRecord(UNDO_ARRANGE);
    const CRect key = static_cast<CPalObj*>(m_selectionOrder.GetTail())->m_rectTrack;
    // The two tests overlap on purpose: the command for both sizes is neither of the named ids and
    // so sets both flags.
    const BOOL bWidth = nID != ID_SAME_HEIGHT;
    const BOOL bHeight = nID != ID_SAME_WIDTH;
    for (CPalObj* pObj : PalViewCommandsImpl::ToVector(m_selectionOrder)) {
        CRect r = pObj->m_rectTrack;
        // This skips the key object itself and others that already match. The rest keep their top
        // left corner: with a key of 80 by 40, same width turns 100 by 30 into 80 by 30.
        if (r.Width() == key.Width() && r.Height() == key.Height())
            continue;
        if (bWidth)
            r.right = r.left + key.Width();
        if (bHeight)
            r.bottom = r.top + key.Height();
        InvalidatePalObj(pObj, TRUE, FALSE);
        // A group's frame has to change along with its rectangle, before the children are laid out
        // again from them.
        if (pObj->IsGroup())
            pObj->SetGroupRect(r.left, r.top, r.right, r.bottom);
        pObj->SetRect(r.left, r.top, r.right, r.bottom);
        pObj->m_bUseBoundCache = FALSE;
        if (pObj->IsGroup())
            pObj->RelayoutChildren();
        InvalidatePalObj(pObj, TRUE, FALSE);
    }
    PushArrangeUndo(pUndo);
    GetDocument()->SetModifiedFlag(TRUE);
}

void CPalView::OnShrinkGrow(UINT nID)
{
    if (m_selection.IsEmpty() || !GetDocument())
        return;
    CPalUndo* pUndo = NewSelectionRecord(UNDO_MOVE);
    auto* pObj = static_cast<CPalObj*>(m_selection.GetHead());
    const int step = nID == ID_OBJECT_SHRINK ? -1 : 1;
    // Starts from the object's actual rectangle, so a leftover tracking rectangle has no effect.
    // One unit on each side changes 100 wide to 102, or to 98 when shrinking.
    pObj->m_rectTrack = pObj->m_rect;
    pObj->m_rectTrack.InflateRect(step, step);
    pObj->InvalidateChange(this);
    PushArrangeUndo(pUndo);
}

void CPalView::OnNudge(UINT nID)
{
    CPalPaper* pPaper = GetPaper();
    if (!pPaper)
        return;
    static constexpr int kOffsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    // The table is indexed by the distance from ID_NUDGE_LEFT, so the ids must be consecutive in
    // the order left, right, up, down; another id would read outside it.
    const auto* d = kOffsets[nID - ID_NUDGE_LEFT];
    pPaper->MoveSelectionBy(this, d[0], d[1]);
    if (CPalDoc* pDoc = GetDocument())
        pDoc->SetModifiedFlag(TRUE);
}

void CPalView::OnUpdateTwoOrMore(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_selection.GetCount() >= 2);
}

// Spacing takes its gap from the first two objects and needs a third one to move.
void CPalView::OnUpdateThreeOrMore(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_selection.GetCount() >= 3);
}
