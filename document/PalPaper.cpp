/*
 * Keeps a page's objects in one list whose order is the stacking order: the head lies at the
 * bottom, the tail on top. Hit-testing walks it from the tail, painting from the head, and the
 * z-order and group commands rearrange it. Those commands hand the document an undo record holding
 * list positions, so the point at which a position is read, before or after the list changes,
 * matters. Draw works in two passes that communicate through m_bVisible and m_rgnVisible on the
 * objects: the first culls from the top down, the second paints from the bottom up.
 */
#include "document/PalPaper.h"

#include <algorithm>
#include <vector>

#include "document/PalDoc.h"
#include "document/PalLine.h"
#include "document/PalUndo.h"
#include "view/PalView.h"

IMPLEMENT_SERIAL(CPalPaper, CObject, 0)

namespace PalPaperImpl {

// Number of list nodes CObList allocates at a time; it does not limit how many objects fit.
constexpr int kListBlockSize = 10;
constexpr int kClipMargin = 3; // an opaque picture is clipped to its visible box plus this

// Copies the pointers, with index 0 at the bottom of the stack. The list itself stays as it was
// until FromVector writes the new order back.
std::vector<CPalObj*> ToVector(CObList& list)
{
    std::vector<CPalObj*> v;
    v.reserve(static_cast<size_t>(list.GetCount()));
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
        v.push_back(static_cast<CPalObj*>(list.GetNext(pos)));
    return v;
}

// RemoveAll drops the nodes and not the objects, so v has to hold every pointer that was in the
// list, or an object would vanish from the page without being deleted.
void FromVector(CObList& list, const std::vector<CPalObj*>& v)
{
    list.RemoveAll();
    for (CPalObj* p : v)
        list.AddTail(p);
}

} // namespace PalPaperImpl

CPalPaper::CPalPaper()
    : m_nDragMode(0), m_pDocument(nullptr), m_bRotateMode(FALSE), m_bShiftDown(FALSE), m_bCtrlDown(FALSE),
      m_rectPage(0, 0, 0, 0), m_objects(PalPaperImpl::kListBlockSize), m_nPressFlags(0), m_nDragHandle(0),
      m_pDragObject(nullptr), m_nGapLeft(0), m_nGapRight(0), m_nGapTop(0), m_nGapBottom(0),
      m_bNewObject(FALSE), m_bDeselectOnRelease(FALSE)
{
}

// Deletes just what is in the list at this moment. An object taken off the page earlier is no
// longer the page's to delete.
CPalPaper::~CPalPaper()
{
    for (POSITION pos = m_objects.GetHeadPosition(); pos != nullptr;)
        delete static_cast<CPalObj*>(m_objects.GetNext(pos));
    m_objects.RemoveAll();
}

void CPalPaper::SetModified()
{
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(TRUE);
}

// ---- object list ---------------------------------------------------------------------------------

void CPalPaper::AddObject(CPalObj* pObj, BOOL bUndo)
{
    m_objects.AddTail(pObj);
    // Without undo the modified flag is left alone too, so such a caller has to set it if the
    // change counts.
    if (!bUndo)
        return;
    if (m_pDocument) {
        CPalUndo* pUndo = NewRecord(UNDO_ADD);
        pUndo->m_pObject = pObj;
        // The object was appended already, so its index is the count less one: added to a page of
        // three, it gets 3.
        pUndo->m_indexes.push_back(static_cast<int>(m_objects.GetCount()) - 1);
        m_pDocument->RecordUndo(pUndo);
    }
    SetModified();
}

// Gives -1 without a document. A page that is not in the document's list gets the current page's
// number instead.
int CPalPaper::PageIndex() const
{
    if (!m_pDocument)
        return -1;
    int i = 0;
    for (POSITION pos = m_pDocument->m_pages.GetHeadPosition(); pos != nullptr; ++i) {
        if (m_pDocument->m_pages.GetNext(pos) == this)
            return i;
    }
    return m_pDocument->m_nCurPage;
}

// Fills in what the records made here share. The caller adds the objects and indexes of its kind
// and then passes the record to RecordUndo.
CPalUndo* CPalPaper::NewRecord(int nKind)
{
    auto* pUndo = new CPalUndo(nKind);
    pUndo->m_pDocument = m_pDocument;
    pUndo->m_pPaper = this;
    pUndo->m_nPage = PageIndex();
    return pUndo;
}

// Takes the object off the page without deleting it, so the caller must still hold the pointer.
// The document is marked modified even if the object was not found.
void CPalPaper::RemoveObject(CPalObj* pObj)
{
    if (POSITION pos = m_objects.Find(pObj))
        m_objects.RemoveAt(pos);
    SetModified();
}

void CPalPaper::InsertAt(int nIndex, CPalObj* pObj)
{
    const int count = static_cast<int>(m_objects.GetCount());
    // The count is the one before insertion. With three objects, 3 and -1 both append, while 1
    // places the object directly after the node at 0.
    if (nIndex < 0 || nIndex >= count) {
        m_objects.AddTail(pObj);
        return;
    }
    if (nIndex == 0) {
        m_objects.AddHead(pObj);
        return;
    }
    m_objects.InsertAfter(m_objects.FindIndex(nIndex - 1), pObj);
}

// Returns the count for an object that is not in the list, not -1. InsertAt takes that value as an
// append.
int CPalPaper::IndexOf(const CPalObj* pObj) const
{
    int i = 0;
    for (POSITION pos = m_objects.GetHeadPosition(); pos != nullptr; ++i) {
        if (m_objects.GetNext(pos) == pObj)
            return i;
    }
    return i;
}

// Keeps the stacking position. The old object is not deleted here, and nothing happens if it is
// not on the page.
void CPalPaper::ReplaceObject(CPalObj* pOld, CPalObj* pNew)
{
    if (POSITION pos = m_objects.Find(pOld))
        m_objects.SetAt(pos, pNew);
}

void CPalPaper::UpdateObject(CPalObj* pObj)
{
    if (!m_pDocument)
        return;
    m_pDocument->UpdateAllViews(nullptr, HINT_OBJECT_CHANGED, pObj);
    // The views are told in either case, but an object being edited in place does not mark the
    // document modified through this call.
    if (!pObj->IsInPlaceActive())
        m_pDocument->SetModifiedFlag(TRUE);
}

// ---- geometry ------------------------------------------------------------------------------------

void CPalPaper::GetListBounds(CRect& rect, CObList& list)
{
    // Records whether a box was joined yet, so the initial zero rectangle need not count as one.
    // An empty list leaves the result at 0, 0, 0, 0.
    bool any = false;
    rect = CRect(0, 0, 0, 0);
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        CPalObj* p = static_cast<CPalObj*>(list.GetNext(pos));
        CRect b;
        p->GetBoundRect(b, TRUE);
        // A line's zero-height box still counts.
        PalGeo::JoinBounds(rect, any, PalGeo::Normalised(b));
    }
}

CPalObj* CPalPaper::ObjectAt(CPoint pt)
{
    // Starts at the tail so that, where objects overlap, the topmost one hit is returned.
    for (POSITION pos = m_objects.GetTailPosition(); pos != nullptr;) {
        CPalObj* p = static_cast<CPalObj*>(m_objects.GetPrev(pos));
        if (p->HitTest(pt.x, pt.y, nullptr, FALSE))
            return p;
    }
    return nullptr;
}

CPoint CPalPaper::ScalePoint(CPoint pt, CSize oldSize, CSize newSize) const
{
    return PalGeo::ScalePoint(pt, oldSize, newSize);
}

void CPalPaper::ScaleObjects(int nNewWidth, int nNewHeight)
{
    if (!m_pDocument)
        return;
    // The old size is read from the document, so this must run before the document takes on the
    // new size.
    const CSize oldSize = m_pDocument->GetPaperSize();
    // A page of no extent has nothing to scale from: the objects keep their geometry.
    if (oldSize.cx == 0 || oldSize.cy == 0)
        return;
    const CSize newSize(nNewWidth, nNewHeight);
    for (POSITION pos = m_objects.GetHeadPosition(); pos != nullptr;) {
        CPalObj* p = static_cast<CPalObj*>(m_objects.GetNext(pos));
        if (p->IsGroup()) {
            const CRect f = p->GetGroupRect();
            const CPoint a = ScalePoint(f.TopLeft(), oldSize, newSize);
            const CPoint b = ScalePoint(f.BottomRight(), oldSize, newSize);
            p->SetGroupRect(a.x, a.y, b.x, b.y);
            // Lay the children out at once, so that hit-tests and bounds follow before a repaint.
            p->RelayoutChildren();
            p->m_rectTrack = p->m_rect;
            continue;
        }
        const CPoint a = ScalePoint(p->m_rect.TopLeft(), oldSize, newSize);
        const CPoint b = ScalePoint(p->m_rect.BottomRight(), oldSize, newSize);
        p->SetRect(a.x, a.y, b.x, b.y);
        // A line's first point moves with its rectangle, or its end decorations could swap.
        if (p->GetKind() == CPalObj::kKindLine)
            static_cast<CPalLine*>(p)->ScalePoints(oldSize, newSize);
    }
}

// ---- z-order -------------------------------------------------------------------------------------

void CPalPaper::MarkMoved(CPalView* pView, CPalObj* pObj)
{
    // The document is marked modified even without a view; the view is needed just for the
    // repaint.
    SetModified();
    if (pView)
        pView->InvalidatePalObj(pObj, TRUE, FALSE);
}

// Must run before the list is rearranged, because it stores the positions the undo has to return
// to. Indexes and objects are added in pairs, in the order of the selection, which need not be the
// stacking order.
void CPalPaper::ZOrderStep(CPalView* pView, BOOL bUndo, int nKind)
{
    if (!bUndo || !pView || !m_pDocument)
        return;
    CPalUndo* pUndo = NewRecord(nKind);
    CObList& sel = pView->m_selection;
    for (POSITION pos = sel.GetHeadPosition(); pos != nullptr;) {
        CPalObj* p = static_cast<CPalObj*>(sel.GetNext(pos));
        pUndo->m_indexes.push_back(IndexOf(p));
        pUndo->m_objects.AddTail(p);
    }
    m_pDocument->RecordUndo(pUndo);
}

void CPalPaper::SendBackward(CPalView* pView, BOOL bUndo)
{
    ZOrderStep(pView, bUndo, UNDO_BACKWARD);
    std::vector<CPalObj*> v = PalPaperImpl::ToVector(m_objects);
    // Going upwards lets a run of selected objects move as a block: A, B*, C* becomes B*, A, C*
    // and then B*, C*, A. A selected object at the bottom stays, and so does one directly above
    // it, because two selected objects are not swapped.
    for (size_t i = 1; i < v.size(); ++i) {
        if (v[i]->m_bSelected && !v[i - 1]->m_bSelected) {
            std::swap(v[i], v[i - 1]);
            MarkMoved(pView, v[i - 1]);
            MarkMoved(pView, v[i]);
        }
    }
    PalPaperImpl::FromVector(m_objects, v);
}

void CPalPaper::BringForward(CPalView* pView, BOOL bUndo)
{
    ZOrderStep(pView, bUndo, UNDO_FORWARD);
    std::vector<CPalObj*> v = PalPaperImpl::ToVector(m_objects);
    // Runs downwards for the same reason: A*, B*, C becomes A*, C, B* and then C, A*, B*. The test
    // against 1 before the decrement also ends the loop at once for an empty page or a single
    // object.
    for (size_t i = v.size(); i-- > 1;) {
        const size_t k = i - 1;
        if (v[k]->m_bSelected && !v[k + 1]->m_bSelected) {
            std::swap(v[k], v[k + 1]);
            MarkMoved(pView, v[k + 1]);
            MarkMoved(pView, v[k]);
        }
    }
    PalPaperImpl::FromVector(m_objects, v);
}

void CPalPaper::SendToBack(CPalView* pView, BOOL bUndo)
{
    ZOrderStep(pView, bUndo, UNDO_TO_BACK);
    std::vector<CPalObj*> v = PalPaperImpl::ToVector(m_objects);
    // The slots below ins hold the selected objects gathered so far, in their old relative order.
    size_t ins = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i]->m_bSelected)
            continue;
        // The object below can be selected only while everything down to the bottom is, since a
        // move leaves an unselected object at i. Such an object is already in place, and the next
        // one goes above it.
        if (i == 0 || v[i - 1]->m_bSelected) {
            ins = i + 1;
            continue;
        }
        CPalObj* p = v[i];
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
        // The insertion point is never above i, so the objects still to be visited keep their
        // indexes.
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(ins), p);
        ++ins;
        MarkMoved(pView, p);
    }
    PalPaperImpl::FromVector(m_objects, v);
}

void CPalPaper::BringToFront(CPalView* pView, BOOL bUndo)
{
    ZOrderStep(pView, bUndo, UNDO_TO_FRONT);
    std::vector<CPalObj*> v = PalPaperImpl::ToVector(m_objects);
    const size_t n = v.size();
    // Positions counted from the top: t = 0 is the top object.
    size_t ins = 0;
    for (size_t t = 0; t < n; ++t) {
        const size_t i = n - 1 - t;
        if (!v[i]->m_bSelected)
            continue;
        if (t == 0 || v[i + 1]->m_bSelected) {
            ins = t + 1;
            continue;
        }
        CPalObj* p = v[i];
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
        // After the erase n - 1 objects remain, so this index leaves ins objects above. For A, B*,
        // C, D* the top D* stays and ins is 1; B* is then inserted at 4 - 1 - 1 = 2, giving A, C,
        // B*, D*.
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(n - 1 - ins), p);
        ++ins;
        MarkMoved(pView, p);
    }
    PalPaperImpl::FromVector(m_objects, v);
}

// ---- groups --------------------------------------------------------------------------------------

void CPalPaper::Group(CPalView* pView)
{
    std::vector<CPalObj*> v = PalPaperImpl::ToVector(m_objects);
    // The insertion point: the first unselected object below the run of selected objects that
    // starts at the topmost selected one.
    CPalObj* pInsertAbove = nullptr;
    {
        int i = static_cast<int>(v.size()) - 1;
        while (i >= 0 && !v[i]->m_bSelected)
            --i;
        if (i < 0)
            return; // nothing selected
        while (i >= 0 && v[i]->m_bSelected)
            --i;
        if (i >= 0)
            pInsertAbove = v[i];
    }

    CPalObj* pGroup = new CPalObj;
    pGroup->m_pChildren = new CObList(PalPaperImpl::kListBlockSize);
    std::vector<int> indexes;
    // Goes down the copy v, whose indexes stay valid while the list shrinks. Adding at the head,
    // and inserting at the front of indexes, keeps both in stacking order.
    for (int i = static_cast<int>(v.size()) - 1; i >= 0; --i) {
        if (!v[i]->m_bSelected)
            continue;
        indexes.insert(indexes.begin(), i);
        pGroup->m_pChildren->AddHead(v[i]);
        if (POSITION pos = m_objects.Find(v[i]))
            m_objects.RemoveAt(pos);
    }

    CRect r;
    GetListBounds(r, *pGroup->m_pChildren);
    pGroup->InitGroup(r.left, r.top, r.right, r.bottom, this);

    // Looked up after the removal, as the position has shifted. For A, B*, C, D* the list is now
    // A, C; the group goes above C at 2. Without an unselected object below the run it goes to the
    // bottom.
    const int index = pInsertAbove ? IndexOf(pInsertAbove) + 1 : 0;
    InsertAt(index, pGroup);
    // The record's first index is the group's own position; the children's positions before
    // grouping follow, from the bottom up. The example above gives 2, 1, 3.
    indexes.insert(indexes.begin(), IndexOf(pGroup));

    if (pView)
        pView->SelectPalObj(pGroup, FALSE, TRUE);
    if (m_pDocument) {
        CPalUndo* pUndo = NewRecord(UNDO_GROUP);
        pUndo->m_pObject = pGroup;
        pUndo->m_indexes = indexes;
        CObList sel;
        sel.AddTail(pGroup);
        pUndo->m_pSnapshots = m_pDocument->CopyObjects(&sel);
        m_pDocument->RecordUndo(pUndo);
    }
}

void CPalPaper::Ungroup(CPalView* pView)
{
    if (!pView)
        return;
    CObList& sel = pView->m_selection;
    // Works on exactly one selected object, which must be a group; otherwise nothing changes and
    // no record is made.
    if (sel.GetCount() != 1)
        return;
    CPalObj* pGroup = static_cast<CPalObj*>(sel.GetHead());
    if (!pGroup->IsGroup())
        return;

    CPalUndo* pUndo = m_pDocument ? NewRecord(UNDO_UNGROUP) : nullptr;
    std::vector<int> indexes;
    if (pUndo) {
        // The group as it was, children and all, for the undo.
        CObList before;
        before.AddTail(pGroup);
        // Has to be copied before BakeGroupIntoChildren changes the children.
        pUndo->m_pSnapshots = m_pDocument->CopyObjects(&before);
        pUndo->m_pObject = pGroup;
    }
    int i = IndexOf(pGroup);
    indexes.push_back(i);

    pView->DeselectPalObj(pGroup, FALSE);
    pGroup->BakeGroupIntoChildren();
    for (POSITION pos = pGroup->m_pChildren->GetHeadPosition(); pos != nullptr;) {
        CPalObj* c = static_cast<CPalObj*>(pGroup->m_pChildren->GetNext(pos));
        // Each child takes slot i and pushes the group up by one. With A, G, B and children X, Y
        // the list becomes A, X, Y, G, B, and removing G leaves the children in its place. The
        // recorded indexes are 1 for the group, then 1 and 2.
        InsertAt(i, c);
        indexes.push_back(i);
        ++i;
        pView->SelectPalObj(c, TRUE, TRUE);
    }
    // The group now belongs to the undo record; its children belong to the page.
    if (POSITION pos = m_objects.Find(pGroup))
        m_objects.RemoveAt(pos);
    if (m_pDocument) {
        m_pDocument->UpdateAllViews(pView, HINT_SELECTION_HANDLES, nullptr);
        pUndo->m_indexes = indexes;
        m_pDocument->RecordUndo(pUndo);
    }
}

// ---- painting ------------------------------------------------------------------------------------

BOOL CPalPaper::IsOpaque(CPalObj* pObj, BOOL bDragScroll) const
{
    // Decides whether a picture may hide others. A turned one does not fill its bounding box, and
    // a shadow is not solid, so either would hide objects that still show. During a drag scroll
    // nothing counts as opaque.
    return !bDragScroll && pObj->GetKind() == CPalObj::kKindImage && pObj->m_dAngle == 0.0 &&
           pObj->IsOpaqueContent() && !(pObj->GetEffectFlags() & CEffect::kFlagShadow);
}

void CPalPaper::DrawObject(CDC* pDC, CPalObj* pObj)
{
    pObj->Draw(pDC);
}

void CPalPaper::Draw(CDC* pDC, CPalView* pView, CPalObj* pStop, CRect rectClip)
{
    using namespace PalPaperImpl;
    // A null pStop paints the whole page; otherwise painting ends just below that object. A
    // rectClip that is not null must be in device pixels, as it is compared with boxes converted
    // to them.
    if (m_pDocument) {
        const CSize paper = m_pDocument->GetPaperSize();
        m_rectPage = CRect(0, 0, paper.cx, paper.cy);
    }
    const BOOL bDragScroll = pView ? pView->IsDragScrolling() : FALSE;

    CRgn savedClip;
    savedClip.CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 only if a clip region is set. The copy is needed later, because each
    // opaque picture replaces the clip.
    const BOOL hasClip = ::GetClipRgn(pDC->GetSafeHdc(), savedClip) == 1;
    CRect clip = rectClip;
    if (clip.IsRectNull() && hasClip) {
        // The clip in device pixels as it stands: taken in page units and turned back, an edge
        // row of a band drawn at a large scale could be lost and the paper show through there.
        savedClip.GetRgnBox(&clip);
    } else if (clip.IsRectNull()) {
        pDC->GetClipBox(&clip);
        pDC->LPtoDP(&clip);
        clip = PalGeo::Normalised(clip);
    }

    std::vector<CPalObj*> v = ToVector(m_objects);
    size_t end = v.size();
    if (pStop) {
        const auto it = std::find(v.begin(), v.end(), pStop);
        end = static_cast<size_t>(it - v.begin());
    }

    // Culling, from the top down: opaque pictures hide what lies fully under them.
    CRgn covered;
    covered.CreateRectRgn(0, 0, 0, 0);
    std::vector<bool> opaque(end, false);
    for (size_t k = end; k-- > 0;) {
        CPalObj* p = v[k];
        // Lines skip the box test: a level or upright line can have a box without area, which
        // IntersectRect would report as no overlap.
        if (p->GetKind() == CPalObj::kKindLine) {
            p->m_bVisible = TRUE;
            continue;
        }
        p->m_bVisible = FALSE;
        CRect b;
        if (p->IsGroup() && p->m_bSelected && bDragScroll) {
            const BOOL kept = p->m_bUseBoundCache;
            p->m_bUseBoundCache = TRUE;
            p->GetBoundRect(b, TRUE);
            p->m_bUseBoundCache = kept;
        } else {
            p->GetBoundRect(b, FALSE);
        }
        b = PalGeo::Normalised(b);
        pDC->LPtoDP(&b);
        // The conversion can swap edges if an axis runs the other way, so the box is put in order
        // again.
        b = PalGeo::Normalised(b);
        CRect inClip;
        if (!inClip.IntersectRect(&b, &clip))
            continue;
        // Anything not opaque is painted once its box meets the clip, even if pictures above cover
        // it completely.
        if (!IsOpaque(p, bDragScroll)) {
            p->m_bVisible = TRUE;
            continue;
        }
        opaque[k] = true;
        CRgn rect, both;
        rect.CreateRectRgnIndirect(&inClip);
        both.CreateRectRgn(0, 0, 0, 0);
        both.CombineRgn(&covered, &rect, RGN_OR);
        // If adding the box does not enlarge the covered area, none of it shows. With 0 to 100
        // covered both ways, a picture from 20 to 50 is skipped, while one from 80 to 120 is kept.
        if (both.EqualRgn(&covered))
            continue; // completely hidden
        p->m_rgnVisible.DeleteObject();
        p->m_rgnVisible.CreateRectRgn(0, 0, 0, 0);
        // Must be taken before covered grows by this picture, or the difference would be empty.
        p->m_rgnVisible.CombineRgn(&rect, &covered, RGN_DIFF);
        covered.CopyRgn(&both);
        p->m_bVisible = TRUE;
    }

    // Painting, from the bottom up.
    for (size_t k = 0; k < end; ++k) {
        CPalObj* p = v[k];
        if (p->IsGroup() && p->m_bSelected && bDragScroll) {
            // A group being dragged is drawn where it was committed.
            const CRect frame = p->GetGroupRect();
            const CRect saved = p->GetSavedFrame();
            // The frame is changed just for this drawing and put back afterwards. This branch
            // comes before the visibility test, so such a group is drawn whatever the culling
            // found.
            p->SetGroupRect(saved.left, saved.top, saved.right, saved.bottom);
            p->Draw(pDC);
            p->SetGroupRect(frame.left, frame.top, frame.right, frame.bottom);
            continue;
        }
        if (!p->m_bVisible)
            continue;
        if (!opaque[k]) {
            DrawObject(pDC, p);
            continue;
        }
        CRect box;
        p->m_rgnVisible.GetRgnBox(&box);
        // The clip is the box around the visible region, not the region itself: visible from 20 to
        // 50 gives a clip from 17 to 53. What is painted too much is covered again, as the objects
        // above are drawn later.
        box.InflateRect(kClipMargin, kClipMargin);
        CRgn clipRgn;
        clipRgn.CreateRectRgnIndirect(&box);
        pDC->SelectClipRgn(&clipRgn);
        DrawObject(pDC, p);
        // Restores the caller's clip, or removes clipping if there was none, so that the next
        // object is not cut to this picture.
        pDC->SelectClipRgn(hasClip ? &savedClip : nullptr);
        p->m_rgnVisible.DeleteObject();
    }

    // Drag feedback, so that the inverted outlines of a drag under way survive a repaint.
    if (!pView)
        return;
    // Put in order because the pointer may have moved up or left from where it was pressed.
    const CRect band = PalGeo::Normalised(CRect(m_ptPress, m_ptLast));
    if (bDragScroll && (m_nDragMode == kDragMove || m_nDragMode == kDragResize)) {
        // While a drawing tool is in use the outline belongs to the object being drawn, not to the
        // selection.
        if (pView->IsDrawingTool()) {
            if (m_pDragObject)
                m_pDragObject->DrawDragOutline(pDC);
        } else {
            CObList& sel = pView->m_selection;
            for (POSITION pos = sel.GetHeadPosition(); pos != nullptr;)
                static_cast<CPalObj*>(sel.GetNext(pos))->DrawDragOutline(pDC);
        }
    } else if (bDragScroll) {
        CRect dev = band;
        pDC->LPtoDP(&dev);
        dev = PalGeo::Normalised(dev);
        dev.InflateRect(1, 1); // a band of no width still meets the clip box
        CRect meet;
        if (meet.IntersectRect(&dev, &clip))
            DrawRubberBand(pDC, band);
    } else if (m_nDragMode == kDragRubberBand) {
        DrawRubberBand(pDC, band);
    }
}

// Draws by XOR, so a second call with the same rectangle restores the pixels. Black XORed in
// changes nothing; what shows are the gaps between the dots, which GDI fills with the background
// colour when the background mode is opaque.
void CPalPaper::DrawRubberBand(CDC* pDC, const CRect& rect)
{
    CPen pen;
    if (!pen.CreatePen(PS_DOT, 1, RGB(0, 0, 0)))
        return;
    CRect dev = rect;
    pDC->LPtoDP(&dev);
    const CPoint org = pDC->GetViewportOrg();
    // MM_TEXT keeps the viewport origin, which would otherwise be added twice. With an origin of
    // 40 and a window origin of 0, device x 140 becomes 100 and is drawn at 140 again.
    dev.OffsetRect(-org.x, -org.y);
    const int saved = pDC->SaveDC();
    pDC->SetMapMode(MM_TEXT);
    pDC->SetROP2(R2_XORPEN);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CGdiObject* pOldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
    pDC->Rectangle(&dev);
    // The old objects go back in first, since a pen still selected into a device context cannot be
    // deleted when it goes out of scope.
    if (pOldBrush)
        pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
    pDC->RestoreDC(saved);
}
