// Construction, group membership and the archive record of page objects.
#include "document/PalObj.h"

#include <algorithm>
#include <vector>

#include "document/PalArchive.h"
#include "document/PalDoc.h"
#include "document/PalPaper.h"

// Sets up page objects, keeps a group and its children consistent, and moves an object's state to
// and from an archive. A group holds each child's place as fractions of its own rectangle:
// RecordChildPositions takes them, RelayoutChildren turns them back into page rectangles, and
// BakeGroupIntoChildren writes the group's size and turn into the children so that they can stand
// alone. An object owns its children through m_pChildren, freed by one helper on destruction and
// on reload. Rectangles and angles exist as tracked, committed and saved copies, so construction
// and loading have to bring these into step.
IMPLEMENT_SERIAL(CPalObj, CObject, 0)

namespace PalObjImpl {

constexpr int kListBlockSize = 10;
constexpr int kLockMask = 0xFF;
constexpr int kFlipHBit = 0x100;
constexpr int kFlipVBit = 0x200;

// Deletes a group's children and their list.
void DeleteChildren(CObList*& pChildren)
{
    if (!pChildren)
        return;
    // GetNext moves pos on before the child is deleted. Each child's destructor comes back here
    // for its own list, so a whole tree of nested groups goes. The pointer is passed by reference
    // and ends up null, which also makes the object a leaf again.
    for (POSITION pos = pChildren->GetHeadPosition(); pos != nullptr;)
        delete static_cast<CPalObj*>(pChildren->GetNext(pos));
    delete pChildren;
    pChildren = nullptr;
}
} // namespace PalObjImpl

// ---- construction -------------------------------------------------------------------------------

CPalObj::CPalObj()
{
    InitDefaults();
}

CPalObj::CPalObj(int x, int y, CPalPaper* pPaper)
{
    InitDefaults();
    m_pPaper = pPaper;
    // The new object is a 2 by 2 square at the given point, so its extents are not zero before a
    // drag or SetStartRect gives it a size.
    const CRect r(x, y, x + 2, y + 2);
    m_rectFrame = m_rectTrack = m_rect = m_rectFramePress = m_rectSaved = m_rectFrameSaved = r;
}

// For constructors only: it overwrites m_pChildren and m_pLayerPicture without freeing them, so
// running it on an object in use would leak both.
void CPalObj::InitDefaults()
{
    m_pPaper = nullptr;
    m_bVisible = FALSE;
    m_nLock = 0;
    for (CPoint& p : m_ptCorners)
        p = CPoint(0, 0);
    const CRect small(0, 0, 2, 2);
    m_rectFrame = m_rectFramePress = m_rectTrack = m_rect = m_rectFrameSaved = m_rectSaved = small;
    m_rectBound = CRect(0, 0, 0, 0);
    m_bFrameRight = m_bFrameDown = FALSE;
    m_bOutlining = FALSE;
    m_dAngle = m_dStartAngle = m_dEdgeAngle = m_dAngleSaved = 0.0;
    m_bFlipH = m_bFlipV = FALSE;
    m_pChildren = nullptr;
    m_bSelected = m_bSecondary = m_bByCorners = FALSE;
    m_bUseBoundCache = FALSE;
    m_bFullArchive = TRUE;
    m_dRelLeft = m_dRelTop = m_dRelRight = m_dRelBottom = 0.0;
    m_pLayerPicture = nullptr;
    m_bMirrorH = m_bMirrorV = FALSE;
    m_nSavedDC = 0;
    // Every object starts with a thin black pen.
    m_effect.m_bPen = TRUE;
    m_effect.m_logPen.lopnStyle = PS_INSIDEFRAME;
    m_effect.m_logPen.lopnWidth = POINT{1, 1};
    m_effect.m_logPen.lopnColor = RGB(0, 0, 0);
    m_effect.m_nLineStart = 0;
    m_effect.m_nLineEnd = 0;
}

CPalObj::~CPalObj()
{
    PalObjImpl::DeleteChildren(m_pChildren);
    FreeLayerPicture();
}

void CPalObj::FreeLayerPicture()
{
    delete m_pLayerPicture;
    m_pLayerPicture = nullptr;
}

CPalDoc* CPalObj::GetDocSite() const
{
    return m_pPaper ? m_pPaper->m_pDocument : nullptr;
}

// Expects the children to be in m_pChildren already. The order matters: the rectangles come first
// because RecordChildPositions measures against m_rectTrack, and the mirror flags are cleared
// before RelayoutChildren because GetChildFrame reads them for nested groups.
void CPalObj::InitGroup(int left, int top, int right, int bottom, CPalPaper* pPaper)
{
    const CRect r(left, top, right, bottom);
    m_rectFrame = m_rectTrack = m_rect = r;
    m_bFrameRight = m_bFrameDown = TRUE;
    m_dAngle = m_dStartAngle = 0.0;
    m_pPaper = pPaper;
    m_dRelLeft = m_dRelTop = m_dRelRight = m_dRelBottom = 0.0;
    RecordChildPositions();
    m_bSelected = TRUE;
    m_bSecondary = m_bByCorners = m_bUseBoundCache = FALSE;
    m_effect.m_bPen = FALSE;
    m_effect.m_nFillType = CEffect::kNoFill;
    m_bMirrorH = m_bMirrorV = FALSE;
    RelayoutChildren();
}

// ---- group membership ----------------------------------------------------------------------------

void CPalObj::RecordChildPositions()
{
    if (!m_pChildren)
        return;
    const CRect& g = m_rectTrack;
    const double w = g.Width(), h = g.Height();
    for (POSITION pos = m_pChildren->GetHeadPosition(); pos != nullptr;) {
        CPalObj* c = static_cast<CPalObj*>(m_pChildren->GetNext(pos));
        // A leaf inside a group is drawn from m_ptCorners, which the group's layout computes,
        // rather than from its own rectangle and angle. Nested groups keep laying out their own
        // children instead.
        if (!c->IsGroup())
            c->m_bByCorners = TRUE;
        // The fractions are taken from the child's unturned rectangle. In a group running from 100
        // to 300, a child with left 150 and right 200 gets 0.25 and 0.5.
        const CRect& r = c->m_rectTrack;
        // A group without width or height places its children on its edge along that axis.
        c->m_dRelLeft = w != 0 ? (r.left - g.left) / w : 0.0;
        c->m_dRelRight = w != 0 ? (r.right - g.left) / w : 0.0;
        c->m_dRelTop = h != 0 ? (r.top - g.top) / h : 0.0;
        c->m_dRelBottom = h != 0 ? (r.bottom - g.top) / h : 0.0;
    }
}

// Works from m_rectFrame, m_dAngle and the stored fractions, so these must be set first. The null
// DC means nothing is drawn, and TRUE makes the result the committed layout.
void CPalObj::RelayoutChildren()
{
    TransformGroup(nullptr, CPalMatrix::Identity(), this, TRUE);
}

// Handles direct children only; a nested group receives a new frame and angle and still owns its
// own layout. The saved rectangles and angles are left alone, so RestoreChildrenSaved can bring
// the grouped state back.
void CPalObj::BakeGroupIntoChildren()
{
    if (!m_pChildren)
        return;
    const CPoint gc = CentreOf(m_rect);
    const double theta = m_dAngle;
    for (POSITION pos = m_pChildren->GetHeadPosition(); pos != nullptr;) {
        CPalObj* c = static_cast<CPalObj*>(m_pChildren->GetNext(pos));
        const CPoint cc = RotatePoint(CentreOf(c->m_rect), theta, gc);
        const CRect n = GetLeafRect(c, this);
        // Turning the corner with the group and then back about the child's new centre leaves a
        // pure shift of the rectangle. With a quarter turn about (100, 100), a 20 by 10 child
        // centred on (150, 100) moves to centre (100, 50), and its corner (140, 95) goes through
        // (95, 60) to (90, 45), up to rounding.
        const CPoint tl = RotatePoint(RotatePoint(n.TopLeft(), theta, gc), -theta, cc);
        const CRect r(tl, CSize(n.Width(), n.Height()));
        c->m_rectTrack = c->m_rect = r;
        if (!c->IsGroup()) {
            c->m_bByCorners = FALSE;
        } else {
            const CRect f = GetChildFrame(c, this);
            CRect frame = r;
            // The rectangle r is normalised, so a nested group's mirroring would be lost unless
            // its edges were put back in reversed order.
            if (f.right < f.left)
                std::swap(frame.left, frame.right);
            if (f.bottom < f.top)
                std::swap(frame.top, frame.bottom);
            c->m_rectFrame = frame;
        }
        double a = c->m_dAngle + theta;
        // Two angles below a full turn add up to less than two turns, so one subtraction is
        // enough: 5.0 + 2.0 gives 7.0, stored as about 0.717.
        if (a >= PalGeo::kTurn)
            a -= PalGeo::kTurn;
        c->m_dAngle = c->m_dStartAngle = a;
    }
}

void CPalObj::RestoreChildrenSaved()
{
    if (!m_pChildren)
        return;
    for (POSITION pos = m_pChildren->GetHeadPosition(); pos != nullptr;) {
        CPalObj* c = static_cast<CPalObj*>(m_pChildren->GetNext(pos));
        c->m_rectTrack = c->m_rect = c->m_rectSaved;
        // Corner drawing is switched on again, which relies on m_ptCorners still holding what the
        // group's last layout put there.
        if (!c->IsGroup())
            c->m_bByCorners = TRUE;
        else
            c->m_rectFrame = c->m_rectFrameSaved;
        c->m_dAngle = c->m_dStartAngle = c->m_dAngleSaved;
    }
}

// Appends leaves of every depth in drawing order. An object without a list adds itself, while a
// group whose list is empty adds nothing. The list only borrows the pointers.
void CPalObj::CollectLeaves(CObList& list)
{
    if (!m_pChildren) {
        list.AddTail(this);
        return;
    }
    for (POSITION pos = m_pChildren->GetHeadPosition(); pos != nullptr;)
        static_cast<CPalObj*>(m_pChildren->GetNext(pos))->CollectLeaves(list);
}

void CPalObj::SetPaperDeep(CPalPaper* pPaper)
{
    m_pPaper = pPaper;
    if (!m_pChildren)
        return;
    for (POSITION pos = m_pChildren->GetHeadPosition(); pos != nullptr;)
        static_cast<CPalObj*>(m_pChildren->GetNext(pos))->SetPaperDeep(pPaper);
}

void CPalObj::ApplyEffect(CPalView* /*pView*/, int /*nPage*/)
{
    // The appearance applies nothing of its own here; the page repaints and marks the change.
    if (m_pPaper)
        m_pPaper->UpdateObject(this);
}

// ---- archive ---------------------------------------------------------------------------------

void CPalObj::Serialize(CArchive& ar)
{
    using namespace PalArchive;
    using namespace PalObjImpl;
    if (ar.IsStoring()) {
        // The lock state takes the low eight bits and the flips the two above: lock state 1 with a
        // vertical flip is stored as 0x201. Higher bits of m_nLock are dropped.
        int packed = m_nLock & kLockMask;
        if (m_bFlipH)
            packed |= kFlipHBit;
        if (m_bFlipV)
            packed |= kFlipVBit;
        PutInt(ar, packed);
        ar << m_strName;
        // The marker is 0 for a group and 1 for a leaf. Only a group's record goes on with
        // children and frame, so the loading half must read in exactly this order.
        PutInt(ar, IsGroup() ? 0 : 1);
        if (IsGroup()) {
            ar.WriteCount(static_cast<DWORD_PTR>(m_pChildren->GetCount()));
            for (POSITION pos = m_pChildren->GetHeadPosition(); pos != nullptr;)
                ar << m_pChildren->GetNext(pos);
            PutRect(ar, m_rectFrame);
            PutInt(ar, m_bFrameRight);
            PutInt(ar, m_bFrameDown);
        }
        PutDouble(ar, m_dRelLeft);
        PutDouble(ar, m_dRelTop);
        PutDouble(ar, m_dRelRight);
        PutDouble(ar, m_dRelBottom);
        PutInt(ar, m_bByCorners);
        PutRect(ar, m_rectTrack);
        PutDouble(ar, m_dAngle);
        ar << m_strExtra1;
        ar << m_strExtra2;
        m_effect.Serialize(ar);
        return;
    }

    // The page is not part of the record: a loaded object joins the current page of the archive's
    // document, and keeps the page it had if there is no document.
    if (CPalDoc* pDoc = PalArchive::DocSiteOf(ar))
        m_pPaper = pDoc->GetCurrentPaper();
    const int packed = GetInt(ar);
    m_nLock = packed & kLockMask;
    m_bFlipH = (packed & kFlipHBit) ? TRUE : FALSE;
    m_bFlipV = (packed & kFlipVBit) ? TRUE : FALSE;
    ar >> m_strName;

    // A record read into an object replaces any children it had.
    DeleteChildren(m_pChildren);
    if (GetInt(ar) == 0) {
        m_pChildren = new CObList(kListBlockSize);
        const DWORD_PTR count = ar.ReadCount();
        for (DWORD_PTR i = 0; i < count; ++i) {
            CPalObj* pChild = nullptr;
            ar >> pChild; // only page objects are accepted
            // A child has one owner: a null or a reference back to an object read before (an
            // ancestor, or a member of another list) would make a second one.
            if (pChild == nullptr || !ar.LastObjectWasNew())
                AfxThrowArchiveException(CArchiveException::badIndex);
            // A child joins the list as soon as it is accepted, so if a later read throws, the
            // destructor still frees those already read.
            m_pChildren->AddTail(pChild);
        }
        m_rectFrame = m_rectFrameSaved = GetPageRect(ar);
        // A nested group needs its stored directions, since the enclosing group's GetChildFrame
        // uses them to decide whether the frame runs backwards.
        m_bFrameRight = GetInt(ar);
        m_bFrameDown = GetInt(ar);
    }
    m_dRelLeft = GetBoundedDouble(ar, kMaxFraction);
    m_dRelTop = GetBoundedDouble(ar, kMaxFraction);
    m_dRelRight = GetBoundedDouble(ar, kMaxFraction);
    m_dRelBottom = GetBoundedDouble(ar, kMaxFraction);
    m_bByCorners = GetInt(ar);
    m_rectTrack = m_rect = m_rectSaved = GetPageRect(ar);
    m_dAngle = m_dStartAngle = m_dAngleSaved = GetBoundedDouble(ar, kMaxAngle);
    ar >> m_strExtra1;
    ar >> m_strExtra2;
    m_effect.Serialize(ar);
    m_bSecondary = FALSE;
    m_bUseBoundCache = FALSE;
    // This has to come last, as it uses the frame, the angle and the children's fractions. Nested
    // groups have already laid themselves out while being read, and are laid out again here within
    // the outer frame.
    if (IsGroup())
        RelayoutChildren();
}

void CPalObj::SerializeGeometry(CArchive& ar)
{
    // The destructor raises the flag again even when Serialize throws. Serialize is virtual, so a
    // derived class's version also runs with the flag lowered.
    struct Restore {
        BOOL& flag;
        ~Restore() { flag = TRUE; }
    } restore{m_bFullArchive};
    m_bFullArchive = FALSE;
    Serialize(ar);
}

// Both objects must use the same record layout, because the target reads exactly what the source
// wrote. Children are duplicated, not shared, and replace those of the target.
void CPalObj::CopyThroughArchive(CObject* pSource, CObject* pTarget)
{
    constexpr UINT kGrowBy = 4096;
    constexpr int kBufferSize = 4096;
    CMemFile file(kGrowBy);
    {
        CArchive ar(&file, CArchive::store, kBufferSize);
        pSource->Serialize(ar);
        // Closing flushes the archive's buffer into the memory file, which must happen before the
        // rewind and the read.
        ar.Close();
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load, kBufferSize);
    // Loading looks up the document through the archive to find a page, and a bare memory archive
    // has none until this scope supplies it.
    PalArchive::DocSiteScope scope(ar, GetDocSite());
    pTarget->Serialize(ar);
    ar.Close();
}
