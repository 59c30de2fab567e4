/*
 * Carries out one undo record in both directions. Undo and Redo hand the direction to Run, which
 * finds a view, makes the record's page current for most kinds and passes the work to a helper for
 * the kind of step. Steps that change objects in place swap state between the live object and the
 * record, so the same code undoes and redoes, and the two calls have to alternate. Steps that add
 * or remove objects move pointers between the page and the record. m_bUndone tells which side owns
 * them when the record is destroyed.
 */
#include "document/PalUndo.h"

#include <algorithm>
#include <utility>

#include "document/PalDoc.h"
#include "document/PalLine.h"
#include "document/PalObj.h"
#include "document/PalPaper.h"
#include "view/PalView.h"

IMPLEMENT_DYNAMIC(CPalUndo, CObject)

namespace PalUndoImpl {

struct KindName {
    int nKind;
    int nName;
};

// The lookup goes by kind, so the order of the rows is free. A kind without a row gets the name 0.
constexpr KindName kNames[] = {
    {UNDO_ADD, 24201},        {UNDO_DELETE, 24202},         {UNDO_PASTE, 24203},
    {UNDO_MOVE, 24207},       {UNDO_ROTATE, 24208},         {UNDO_RESIZE, 24209},
    {UNDO_GROUP, 24210},      {UNDO_UNGROUP, 24211},        {UNDO_EDIT_IMAGE, 24217},
    {UNDO_CLOSE_IMAGE, 24218}, {UNDO_EDIT_TEXT, 24219},     {UNDO_CLOSE_TEXT, 24220},
    {UNDO_STYLE, 24222},      {UNDO_TEXT_TO_PICTURE, 24223}, {UNDO_TO_FRONT, 24230},
    {UNDO_TO_BACK, 24231},    {UNDO_FORWARD, 24232},        {UNDO_BACKWARD, 24233},
    {UNDO_ARRANGE, 24234},    {UNDO_FLIP, 24240},           {UNDO_IMAGE_OPERATION, 24239},
    {UNDO_PROPERTIES, 24241},
};

// Kinds whose records hold geometry snapshots of objects that stay on the page.
bool IsGeometricKind(int nKind)
{
    switch (nKind) {
    case UNDO_MOVE:
    case UNDO_ROTATE:
    case UNDO_RESIZE:
    case UNDO_GROUP:
    case UNDO_UNGROUP:
    case UNDO_STYLE:
    case UNDO_ARRANGE:
    case UNDO_FLIP:
    case UNDO_PROPERTIES:
        return true;
    default:
        return false;
    }
}

CPalObj* At(CObList& list, POSITION& pos)
{
    return static_cast<CPalObj*>(list.GetNext(pos));
}

// Exchanges what a line keeps beyond the base object's rectangle. The fields describe one shape
// together, so a position field added to CPalLine and left out here would stay behind when a move
// or resize is undone.
void SwapLinePoints(CPalLine& a, CPalLine& b)
{
    std::swap(a.m_ptFirst, b.m_ptFirst);
    std::swap(a.m_rectSeg, b.m_rectSeg);
    std::swap(a.m_ptGroupFirst, b.m_ptGroupFirst);
    std::swap(a.m_ptFirstSaved, b.m_ptFirstSaved);
    std::swap(a.m_bFalling, b.m_bFalling);
    std::swap(a.m_rectSegRef, b.m_rectSegRef);
    std::swap(a.m_ptGroupEnds, b.m_ptGroupEnds);
    std::swap(a.m_bSwapEnds, b.m_bSwapEnds);
    std::swap(a.m_rectSegSaved, b.m_rectSegSaved);
    std::swap(a.m_ptBand, b.m_ptBand);
    std::swap(a.m_ptAnchor, b.m_ptAnchor);
    // The line ends.
    std::swap(a.m_effect.m_nLineStart, b.m_effect.m_nLineStart);
    std::swap(a.m_effect.m_nLineEnd, b.m_effect.m_nLineEnd);
    std::swap(a.m_effect.m_sizeLineEnd, b.m_effect.m_sizeLineEnd);
}

} // namespace PalUndoImpl

// A new record counts as done and has no page: m_nPage stays -1 and m_pPaper null until SetPageOf
// gets a document.
CPalUndo::CPalUndo(int nKind)
    : m_nName(NameOfKind(nKind)), m_pDocument(nullptr), m_nKind(nKind), m_nPage(-1), m_pObject(nullptr),
      m_pPaper(nullptr), m_pSnapshots(nullptr), m_bUndone(FALSE)
{
}

// Frees what the record still owns. For geometric kinds the document's m_bGeometricRelease is
// raised while the snapshots and a dissolved group are deleted, then put back to its earlier value
// rather than to FALSE, so a caller that had already raised it keeps it.
CPalUndo::~CPalUndo()
{
    const bool geometric = PalUndoImpl::IsGeometricKind(m_nKind);
    CPalDoc* pDoc = m_pDocument;
    const BOOL kept = pDoc ? pDoc->m_bGeometricRelease : FALSE;
    if (geometric && pDoc)
        pDoc->m_bGeometricRelease = TRUE;
    // Once undone, deleted objects are back on the page and an ungrouped group is whole again, so
    // neither may be freed here. Objects of an undone add, paste or group are released by
    // FreeAsUndone, which has to run before the record is deleted.
    if (!m_bUndone) {
        // A done record owns what its step took off the page.
        if (m_nKind == UNDO_DELETE)
            DeleteObjects(m_objects);
        else if (m_nKind == UNDO_UNGROUP)
            FreeGroupShell(m_pObject);
    }
    // The snapshots go whichever way the record stands. For a text-to-picture step this list holds
    // the objects that are off the page at the time, since TextToPicture exchanges the two lists
    // on every run.
    if (m_pSnapshots) {
        DeleteObjects(*m_pSnapshots);
        delete m_pSnapshots;
        m_pSnapshots = nullptr;
    }
    if (geometric && pDoc)
        pDoc->m_bGeometricRelease = kept;
}

int CPalUndo::NameOfKind(int nKind)
{
    for (const auto& k : PalUndoImpl::kNames) {
        if (k.nKind == nKind)
            return k.nName;
    }
    // No row matched. The constructor stores this 0 in m_nName.
    return 0;
}

// Ties the record to the page that is current at the time of the call, so it has to be called
// before the user can turn to another page. A null document leaves the page and paper as they
// were.
void CPalUndo::SetPageOf(CPalDoc* pDoc)
{
    m_pDocument = pDoc;
    if (pDoc) {
        m_pPaper = pDoc->m_pCurPaper;
        m_nPage = pDoc->m_nCurPage;
    }
}

// Takes each pointer off the list before deleting the object, so the list never holds a dangling
// entry and ends up empty. CObList itself does not delete its elements.
void CPalUndo::DeleteObjects(CObList& list)
{
    while (!list.IsEmpty())
        delete static_cast<CPalObj*>(list.RemoveHead());
}

// Deletes a group without its children, which stand on the page as objects of their own after the
// group was dissolved. Emptying and detaching the child list first keeps the group's destructor
// from reaching them.
void CPalUndo::FreeGroupShell(CPalObj* pGroup)
{
    if (!pGroup)
        return;
    if (pGroup->m_pChildren) {
        pGroup->m_pChildren->RemoveAll();
        delete pGroup->m_pChildren;
        pGroup->m_pChildren = nullptr;
    }
    delete pGroup;
}

// Releases what an undone step took off the page, for a record that will not be redone. Setting
// m_bUndone also makes the destructor skip its branch for done records. An undone delete or
// ungroup needs nothing here, because its objects are on the page again.
void CPalUndo::FreeAsUndone()
{
    m_bUndone = TRUE;
    switch (m_nKind) {
    case UNDO_ADD:
        delete m_pObject;
        m_pObject = nullptr;
        break;
    case UNDO_PASTE:
        DeleteObjects(m_objects);
        break;
    // An undone grouping has its children loose on the page, so only the shell is left to free.
    case UNDO_GROUP:
        FreeGroupShell(m_pObject);
        m_pObject = nullptr;
        break;
    case UNDO_EDIT_IMAGE:
    case UNDO_IMAGE_OPERATION:
        // The control's own redo history goes with the record.
        if (CPalHostedControl* pHosted = Hosted())
            pHosted->CallMenuCom(kControlEmptyRedo);
        break;
    default:
        break;
    }
}

// Null when the record has no object or the object is not a hosted control. Callers test for it
// before using the control.
CPalHostedControl* CPalUndo::Hosted() const
{
    return dynamic_cast<CPalHostedControl*>(m_pObject);
}

// Prefers the active view of the main frame and falls back to the first CPalView of the document.
// Null is an ordinary result: the helpers then change the page without selecting or repainting.
CPalView* CPalUndo::ActiveView() const
{
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) {
        if (auto* pView = dynamic_cast<CPalView*>(pFrame->GetActiveView()))
            return pView;
    }
    // Without a main window the document's own view answers.
    if (m_pDocument) {
        POSITION pos = m_pDocument->GetFirstViewPosition();
        while (pos) {
            if (auto* pView = dynamic_cast<CPalView*>(m_pDocument->GetNextView(pos)))
                return pView;
        }
    }
    return nullptr;
}

// Does nothing for a record that was never tied to a page, where m_nPage is still -1.
void CPalUndo::SelectPage()
{
    if (m_pDocument && m_nPage >= 0)
        m_pDocument->SetCurrentPage(m_nPage);
}

// The flag changes only after Run, and from then on ownership is reversed: added or pasted objects
// belong to the record, deleted ones to the page. The document counts as modified after an undo as
// well.
BOOL CPalUndo::Undo()
{
    const BOOL ok = Run(TRUE);
    m_bUndone = TRUE;
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(TRUE);
    return ok;
}

BOOL CPalUndo::Redo()
{
    const BOOL ok = Run(FALSE);
    m_bUndone = FALSE;
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(TRUE);
    return ok;
}

namespace PalUndoImpl {

// Lets the helpers ask for a repaint without testing for a view each time.
void Invalidate(CPalView* pView, CPalObj* pObj)
{
    if (pView)
        pView->InvalidatePalObj(pObj, TRUE, FALSE);
}

void InvalidateList(CPalView* pView, CObList& list)
{
    if (pView)
        pView->InvalidateObjList(&list);
}

} // namespace PalUndoImpl

// Every path returns TRUE, including an unknown kind, so the result does not tell whether anything
// changed. Helpers return quietly when an object, snapshot or page they need is absent.
BOOL CPalUndo::Run(BOOL bUndo)
{
    CPalView* pView = ActiveView();
    switch (m_nKind) {
    case UNDO_ADD:
        SelectPage();
        // The object is deselected and its area invalidated while it is still on the page, and a
        // control active in place is closed before the removal. The object itself is kept for a
        // redo.
        if (bUndo) {
            if (pView) {
                pView->DeselectPalObj(m_pObject, TRUE);
                pView->InvalidatePalObj(m_pObject, TRUE, FALSE);
            }
            if (CPalHostedControl* pHosted = Hosted(); pHosted && pHosted->IsItemInPlaceActive(pView))
                pHosted->CloseWithoutSaving();
            if (m_pPaper)
                m_pPaper->RemoveObject(m_pObject);
        } else {
            if (m_pPaper)
                m_pPaper->InsertAt(m_indexes.empty() ? -1 : m_indexes.front(), m_pObject);
            if (pView)
                pView->SelectPalObj(m_pObject, FALSE, TRUE);
        }
        return TRUE;
    case UNDO_DELETE:
    case UNDO_PASTE:
        SelectPage();
        // Undoing a delete and redoing a paste both put objects on the page; the other two cases
        // take them off. For example, undoing a paste compares false with true and goes to
        // TakeObjectsOff. The test against FALSE turns any nonzero BOOL into a plain true.
        if ((m_nKind == UNDO_DELETE) == (bUndo != FALSE))
            InsertObjects(pView);
        else
            TakeObjectsOff(pView);
        return TRUE;
    case UNDO_MOVE:
    case UNDO_RESIZE:
    case UNDO_ARRANGE:
        SelectPage();
        SwapGeometry(pView);
        return TRUE;
    case UNDO_ROTATE:
        SelectPage();
        SwapAngles(pView);
        return TRUE;
    case UNDO_FLIP:
        SelectPage();
        SwapFlips(pView);
        return TRUE;
    case UNDO_STYLE:
        SelectPage();
        SwapAppearance(pView);
        return TRUE;
    case UNDO_PROPERTIES:
        SelectPage();
        SwapProperties(pView);
        return TRUE;
    case UNDO_GROUP:
    case UNDO_UNGROUP:
        SelectPage();
        // Undoing a group and redoing an ungroup both dissolve; undoing an ungroup and redoing a
        // group both rebuild. The 1 skips m_indexes[0], which is the group's own place, so the
        // children's places start at the second entry.
        if ((m_nKind == UNDO_GROUP) == (bUndo != FALSE))
            DissolveGroup(pView, 1);
        else
            RebuildGroup(pView);
        return TRUE;
    case UNDO_EDIT_IMAGE:
    case UNDO_EDIT_TEXT:
        // The text is exchanged while the control is closed: an undo closes it before the swap,
        // and a redo swaps before opening it.
        if (bUndo) {
            CloseControl(pView, m_nKind == UNDO_EDIT_IMAGE);
            if (m_nKind == UNDO_EDIT_TEXT)
                SwapEditedText(pView);
        } else {
            if (m_nKind == UNDO_EDIT_TEXT)
                SwapEditedText(pView);
            OpenControl(pView, m_nKind == UNDO_EDIT_IMAGE);
        }
        return TRUE;
    case UNDO_CLOSE_IMAGE:
    case UNDO_CLOSE_TEXT:
        SelectPage();
        // The mirror of the edit kinds: undoing a close opens the control again, and redoing it
        // closes it.
        if (bUndo)
            OpenControl(pView, m_nKind == UNDO_CLOSE_IMAGE);
        else
            CloseControl(pView, m_nKind == UNDO_CLOSE_IMAGE);
        return TRUE;
    case UNDO_IMAGE_OPERATION:
        ControlStep(pView, bUndo ? kControlUndo : kControlRedo);
        return TRUE;
    case UNDO_TEXT_TO_PICTURE:
        SelectPage();
        TextToPicture(pView, bUndo);
        return TRUE;
    case UNDO_TO_FRONT:
    case UNDO_TO_BACK:
    case UNDO_FORWARD:
    case UNDO_BACKWARD:
        SelectPage();
        if (bUndo)
            RestoreZOrder(pView);
        else
            RepeatZOrder(pView);
        return TRUE;
    default:
        return TRUE;
    }
}

// Suppose A and B left a page A, B, C with index 0 recorded for each as it went. Going backwards,
// B goes in at 0, giving B, C, then A at 0, giving A, B, C. An object without a recorded index is
// passed -1.
void CPalUndo::InsertObjects(CPalView* pView)
{
    // Last first, so that each recorded index means what it meant when the object left.
    int i = static_cast<int>(m_objects.GetCount()) - 1;
    for (POSITION pos = m_objects.GetTailPosition(); pos; --i) {
        auto* pObj = static_cast<CPalObj*>(m_objects.GetPrev(pos));
        if (m_pPaper)
            m_pPaper->InsertAt(i < static_cast<int>(m_indexes.size()) ? m_indexes[static_cast<size_t>(i)] : -1,
                               pObj);
        if (pView)
            pView->SelectPalObj(pObj, TRUE, TRUE);
    }
}

// Removes the objects from page and selection but keeps them in m_objects, so the record can
// insert them again. The area is invalidated first, while the object is still in place, and the
// selection flags are cleared so that it does not come back marked as selected.
void CPalUndo::TakeObjectsOff(CPalView* pView)
{
    for (POSITION pos = m_objects.GetHeadPosition(); pos;) {
        CPalObj* pObj = PalUndoImpl::At(m_objects, pos);
        PalUndoImpl::Invalidate(pView, pObj);
        if (pView)
            pView->RemoveFromSelection(pObj);
        pObj->m_bSelected = pObj->m_bSecondary = FALSE;
        if (m_pPaper)
            m_pPaper->RemoveObject(pObj);
    }
}

// Walks the objects and their snapshots in step and lets swap exchange each pair. The two lists
// must have the same order; the walk stops at the end of the shorter one. After a run the
// snapshots hold the state just replaced, ready for the opposite direction.
template <class Swap>
void CPalUndo::SwapWithSnapshots(CPalView* pView, BOOL bSelect, Swap swap)
{
    if (!m_pSnapshots)
        return;
    // Invalidated before the swap for the area the objects leave, and again afterwards for the
    // area they take up.
    PalUndoImpl::InvalidateList(pView, m_objects);
    POSITION s = m_pSnapshots->GetHeadPosition();
    for (POSITION pos = m_objects.GetHeadPosition(); pos && s;) {
        CPalObj* pObj = PalUndoImpl::At(m_objects, pos);
        swap(*pObj, *PalUndoImpl::At(*m_pSnapshots, s));
        if (pView && bSelect)
            pView->SelectPalObj(pObj, TRUE, TRUE);
    }
    // InvalidateObjList lays groups out again at their restored frames.
    PalUndoImpl::InvalidateList(pView, m_objects);
    // Without a view nothing has laid the groups out at their new frames, so it is done here
    // directly.
    if (!pView) {
        for (POSITION pos = m_objects.GetHeadPosition(); pos;) {
            CPalObj* pObj = PalUndoImpl::At(m_objects, pos);
            if (pObj->IsGroup())
                pObj->RelayoutChildren();
        }
    }
}

namespace PalUndoImpl {

// Exchanges position and size. The tracking rectangles are set to match on both sides, and the
// live object's bounds cache is switched off because it was computed for the old place.
void SwapPlace(CPalObj& obj, CPalObj& snap)
{
    if (obj.IsGroup())
        std::swap(obj.m_rectFrame, snap.m_rectFrame);
    if (obj.GetKind() == CPalObj::kKindLine && snap.GetKind() == CPalObj::kKindLine)
        SwapLinePoints(static_cast<CPalLine&>(obj), static_cast<CPalLine&>(snap));
    std::swap(obj.m_rect, snap.m_rect);
    obj.m_rectTrack = obj.m_rect;
    snap.m_rectTrack = snap.m_rect;
    obj.m_bUseBoundCache = FALSE;
}

// The live object takes its angle through SetAngle, while the snapshot only stores a number. The
// old angle is read first because SetAngle replaces it.
void SwapAngle(CPalObj& obj, CPalObj& snap)
{
    const double angle = obj.m_dAngle;
    obj.SetAngle(snap.m_dAngle);
    snap.m_dAngle = angle;
}

} // namespace PalUndoImpl

void CPalUndo::SwapGeometry(CPalView* pView)
{
    SwapWithSnapshots(pView, TRUE, &PalUndoImpl::SwapPlace);
}

void CPalUndo::SwapProperties(CPalView* pView)
{
    SwapWithSnapshots(pView, TRUE, [](CPalObj& obj, CPalObj& snap) {
        PalUndoImpl::SwapPlace(obj, snap);
        PalUndoImpl::SwapAngle(obj, snap);
        obj.m_effect.Swap(snap.m_effect);
        // The cached rendering shows the old look, so it must go once the effect has changed.
        obj.DropRendering();
    });
}

void CPalUndo::SwapAngles(CPalView* pView)
{
    SwapWithSnapshots(pView, TRUE, &PalUndoImpl::SwapAngle);
}

void CPalUndo::SwapFlips(CPalView* pView)
{
    SwapWithSnapshots(pView, TRUE, [](CPalObj& obj, CPalObj& snap) {
        std::swap(obj.m_bFlipH, snap.m_bFlipH);
        std::swap(obj.m_bFlipV, snap.m_bFlipV);
    });
}

// Passes FALSE for selecting, so undoing a style change leaves the selection as it is, unlike the
// other swaps.
void CPalUndo::SwapAppearance(CPalView* pView)
{
    SwapWithSnapshots(pView, FALSE, [](CPalObj& obj, CPalObj& snap) {
        obj.m_effect.Swap(snap.m_effect);
        obj.DropRendering();
    });
}

// Puts the children back on the page as objects of their own and takes the group off. The group
// keeps its child list, which RebuildGroup needs for the opposite step. With m_indexes {4, 1, 3},
// the children go to 1 and 3, and 4 is kept for the group.
void CPalUndo::DissolveGroup(CPalView* pView, int nFirstChildIndex)
{
    CPalObj* pGroup = m_pObject;
    if (!pGroup || !pGroup->m_pChildren)
        return;
    if (pView) {
        pView->InvalidatePalObj(pGroup, TRUE, FALSE);
        pView->DeselectPalObj(pGroup, TRUE);
    }
    // Has to come before the children are inserted and selected, so that they carry the group's
    // changes themselves when they stand alone.
    pGroup->BakeGroupIntoChildren();
    size_t i = static_cast<size_t>(nFirstChildIndex);
    for (POSITION pos = pGroup->m_pChildren->GetHeadPosition(); pos; ++i) {
        CPalObj* pChild = PalUndoImpl::At(*pGroup->m_pChildren, pos);
        if (m_pPaper)
            m_pPaper->InsertAt(i < m_indexes.size() ? m_indexes[i] : -1, pChild);
        if (pView)
            pView->SelectPalObj(pChild, TRUE, TRUE);
    }
    if (m_pPaper)
        m_pPaper->RemoveObject(pGroup);
}

// Takes the loose children off the page and puts the group back at the first recorded index. The
// group must still have its child list, or nothing happens.
void CPalUndo::RebuildGroup(CPalView* pView)
{
    CPalObj* pGroup = m_pObject;
    if (!pGroup || !pGroup->m_pChildren)
        return;
    // The snapshot is the group itself; its children match the group's children in order.
    CPalObj* pSnapGroup = m_pSnapshots && !m_pSnapshots->IsEmpty()
                              ? static_cast<CPalObj*>(m_pSnapshots->GetHead())
                              : nullptr;
    POSITION s = pSnapGroup && pSnapGroup->m_pChildren ? pSnapGroup->m_pChildren->GetHeadPosition() : nullptr;
    for (POSITION pos = pGroup->m_pChildren->GetHeadPosition(); pos;) {
        CPalObj* pChild = PalUndoImpl::At(*pGroup->m_pChildren, pos);
        PalUndoImpl::Invalidate(pView, pChild);
        if (pView)
            pView->RemoveFromSelection(pChild);
        pChild->m_bSelected = pChild->m_bSecondary = FALSE;
        if (m_pPaper)
            m_pPaper->RemoveObject(pChild);
        // Gives the child the saved rectangles, angle and relative edges it had in the snapshot.
        // This has to be finished for all children before RestoreChildrenSaved and
        // RelayoutChildren run below. Without a snapshot, or past its last child, the child's own
        // values stay.
        if (s) {
            CPalObj* pSnap = PalUndoImpl::At(*pSnapGroup->m_pChildren, s);
            pChild->m_rectSaved = pSnap->m_rectSaved;
            pChild->m_rectFrameSaved = pSnap->m_rectFrameSaved;
            pChild->m_dAngleSaved = pSnap->m_dAngleSaved;
            pChild->m_dRelLeft = pSnap->m_dRelLeft;
            pChild->m_dRelTop = pSnap->m_dRelTop;
            pChild->m_dRelRight = pSnap->m_dRelRight;
            pChild->m_dRelBottom = pSnap->m_dRelBottom;
            pChild->m_bByCorners = pSnap->m_bByCorners;
        }
    }
    pGroup->RestoreChildrenSaved();
    if (m_pPaper)
        m_pPaper->InsertAt(m_indexes.empty() ? -1 : m_indexes.front(), pGroup);
    if (pView)
        pView->SelectPalObj(pGroup, FALSE, TRUE);
    pGroup->RelayoutChildren();
    PalUndoImpl::Invalidate(pView, pGroup);
}

// Brings each object back to its recorded index; m_indexes runs in step with m_objects, in
// selection order.
void CPalUndo::RestoreZOrder(CPalView* pView)
{
    if (pView) {
        for (POSITION pos = m_objects.GetHeadPosition(); pos;)
            pView->SelectPalObj(PalUndoImpl::At(m_objects, pos), TRUE, TRUE);
    }
    if (!m_pPaper)
        return;
    // All leave the page first and come back lowest index first: putting them back one by one
    // would shift the places of those still to come.
    std::vector<std::pair<int, CPalObj*>> back;
    size_t i = 0;
    for (POSITION pos = m_objects.GetHeadPosition(); pos; ++i) {
        CPalObj* pObj = PalUndoImpl::At(m_objects, pos);
        if (POSITION at = m_pPaper->m_objects.Find(pObj))
            m_pPaper->m_objects.RemoveAt(at);
        back.emplace_back(i < m_indexes.size() ? m_indexes[i] : -1, pObj);
    }
    // Take A, B, C, D with A and C brought to the front and indexes 0 and 2 recorded. With both
    // removed, B, D remain; A at 0 and then C at 2 restore A, B, C, D. Putting C in first would
    // end in A, B, D, C. The stable sort keeps selection order among equal indexes.
    std::stable_sort(back.begin(), back.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, pObj] : back) {
        m_pPaper->InsertAt(index, pObj);
        PalUndoImpl::Invalidate(pView, pObj);
    }
}

// Runs the page's own command again instead of storing the resulting order. The objects are
// selected first so that the command finds them in the view's selection.
void CPalUndo::RepeatZOrder(CPalView* pView)
{
    if (!m_pPaper)
        return;
    if (pView) {
        for (POSITION pos = m_objects.GetHeadPosition(); pos;)
            pView->SelectPalObj(PalUndoImpl::At(m_objects, pos), TRUE, TRUE);
    }
    switch (m_nKind) {
    case UNDO_TO_FRONT:
        m_pPaper->BringToFront(pView, FALSE);
        break;
    case UNDO_TO_BACK:
        m_pPaper->SendToBack(pView, FALSE);
        break;
    case UNDO_FORWARD:
        m_pPaper->BringForward(pView, FALSE);
        break;
    default:
        m_pPaper->SendBackward(pView, FALSE);
        break;
    }
}

// Exchanges the original objects with the picture that replaced them. m_objects always ends up
// with what is on the page and m_pSnapshots with what is off it, so each direction finds its
// material in the same place and the destructor frees the right side.
void CPalUndo::TextToPicture(CPalView* pView, BOOL bUndo)
{
    if (!m_pPaper)
        return;
    if (!m_pSnapshots)
        m_pSnapshots = new CObList;
    PalUndoImpl::InvalidateList(pView, m_objects);
    if (bUndo) {
        // The picture leaves; the kept objects come back at their indexes.
        CObList picture;
        // AddTail with a list copies the pointers, so the picture stays reachable after m_objects
        // is emptied and refilled below.
        picture.AddTail(&m_objects);
        TakeObjectsOff(pView);
        // Inserts from the last object to the first, as InsertObjects does, with i following the
        // matching index.
        int i = static_cast<int>(m_pSnapshots->GetCount()) - 1;
        for (POSITION pos = m_pSnapshots->GetTailPosition(); pos; --i) {
            auto* pObj = static_cast<CPalObj*>(m_pSnapshots->GetPrev(pos));
            m_pPaper->InsertAt(i >= 0 && i < static_cast<int>(m_indexes.size()) ? m_indexes[static_cast<size_t>(i)]
                                                                                : -1,
                               pObj);
            if (pView)
                pView->SelectPalObj(pObj, TRUE, TRUE);
        }
        m_objects.RemoveAll();
        m_objects.AddTail(m_pSnapshots);
        m_pSnapshots->RemoveAll();
        m_pSnapshots->AddTail(&picture);
    } else {
        CObList kept;
        kept.AddTail(&m_objects);
        TakeObjectsOff(pView);
        CObList picture;
        picture.AddTail(m_pSnapshots);
        for (POSITION pos = picture.GetHeadPosition(); pos;) {
            CPalObj* pObj = PalUndoImpl::At(picture, pos);
            // The picture goes in at the last recorded index, while the undo above reads the
            // indexes from the front, one for each original object.
            m_pPaper->InsertAt(m_indexes.empty() ? -1 : m_indexes.back(), pObj);
            if (pView)
                pView->SelectPalObj(pObj, FALSE, TRUE);
        }
        m_objects.RemoveAll();
        m_objects.AddTail(&picture);
        m_pSnapshots->RemoveAll();
        m_pSnapshots->AddTail(&kept);
    }
    PalUndoImpl::InvalidateList(pView, m_objects);
}

// Selects the object and starts its control with the primary verb. With bBringIntoView it first
// scrolls, but only when no part of the object is visible.
void CPalUndo::OpenControl(CPalView* pView, BOOL bBringIntoView)
{
    CPalHostedControl* pHosted = Hosted();
    if (!pHosted || !m_pObject)
        return;
    if (pView && bBringIntoView) {
        // Scroll the object's nearer edges to the client edges when it lies outside.
        CRect r = m_pObject->m_rect;
        pView->PageToClient(r);
        CRect client;
        pView->GetClientRect(&client);
        CRect meet;
        // With a client area from 0 to 800, an object at 900 to 1000 gives dx = 1000 - 800 = 200,
        // and one at -300 to -100 gives dx = -300. A direction in which the object already
        // overlaps the client area keeps 0.
        if (!meet.IntersectRect(&r, &client)) {
            int dx = 0, dy = 0;
            if (r.right <= client.left)
                dx = r.left - client.left;
            else if (r.left >= client.right)
                dx = r.right - client.right;
            if (r.bottom <= client.top)
                dy = r.top - client.top;
            else if (r.top >= client.bottom)
                dy = r.bottom - client.bottom;
            pView->ScrollByDelta(dx, dy);
        }
    }
    if (pView)
        pView->SelectPalObj(m_pObject, FALSE, TRUE);
    pHosted->DoPrimaryVerb(pView);
}

void CPalUndo::CloseControl(CPalView* pView, BOOL bInvalidate)
{
    if (CPalHostedControl* pHosted = Hosted())
        pHosted->CloseWithoutSaving();
    if (bInvalidate && pView)
        pView->Invalidate(FALSE);
}

// Exchanges the control's present state with the one in the record. The present state is saved
// first, and m_stateOther is replaced only if the restore succeeds, so a failed restore leaves the
// record as it was. An empty recorded state means there is nothing to swap.
void CPalUndo::SwapEditedText(CPalView* pView)
{
    CPalHostedControl* pHosted = Hosted();
    CPalControlState now;
    if (!pHosted || m_pObject == nullptr || m_stateOther.bytes.empty() || !pHosted->SaveState(now))
        return;
    PalUndoImpl::Invalidate(pView, m_pObject);
    if (pHosted->RestoreState(m_stateOther))
        m_stateOther = std::move(now);
    PalUndoImpl::Invalidate(pView, m_pObject);
}

// Sends the control its own undo or redo command. A control that is not active is opened for the
// command and closed again afterwards; one the user is already working in stays open.
void CPalUndo::ControlStep(CPalView* pView, int nCode)
{
    CPalHostedControl* pHosted = Hosted();
    if (!pHosted)
        return;
    const BOOL bOpened = !pHosted->IsItemInPlaceActive(pView);
    if (bOpened)
        pHosted->DoPrimaryVerb(pView);
    pHosted->CallMenuCom(nCode);
    if (bOpened)
        pHosted->CloseWithoutSaving();
    // The image has changed inside the control, so the cached picture has to be dropped before the
    // view repaints.
    pHosted->DropCachedRendering();
    if (pView)
        pView->Invalidate(TRUE);
}
