#include "DocTestSupport.h"

#include "document/PalRect.h"

namespace doctest {

// ---- document ------------------------------------------------------------------------------------

TestDoc::TestDoc() : m_pPaper(std::make_unique<CPalPaper>())
{
    m_pPaper->m_pDocument = this;
}

TestDoc::~TestDoc()
{
    m_pPaper.reset();
    for (CPalObj* g : m_ownedGroups) {
        // The children of a dissolved group live in the page, which deleted them.
        g->m_pChildren->RemoveAll();
        delete g;
    }
}

void TestDoc::UpdatePageViews(IPalViewSite* /*pSender*/, LPARAM lHint, CObject* /*pHint*/)
{
    m_hints.push_back(lHint);
}

void TestDoc::PushUndo(CPalUndoStep& step)
{
    if (step.nKind == UNDO_UNGROUP && step.pObject)
        m_ownedGroups.push_back(step.pObject);
    m_undo.push_back(step);
}

// ---- canvas --------------------------------------------------------------------------------------

MemCanvas::MemCanvas(int width, int height) : m_width(width), m_height(height)
{
    m_dc.CreateCompatibleDC(nullptr);
    m_bitmap.CreateCompatibleBitmap(&m_dc, width, height);
    m_pOld = m_dc.SelectObject(&m_bitmap);
    m_dc.PatBlt(0, 0, width, height, WHITENESS);
}

MemCanvas::~MemCanvas()
{
    if (m_pOld)
        m_dc.SelectObject(m_pOld);
}

std::vector<COLORREF> MemCanvas::Pixels()
{
    // Read in device pixels whatever mapping is in place.
    const int saved = m_dc.SaveDC();
    m_dc.SetMapMode(MM_TEXT);
    m_dc.SetViewportOrg(0, 0);
    m_dc.SetWindowOrg(0, 0);
    std::vector<COLORREF> px;
    px.reserve(static_cast<size_t>(m_width) * m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            px.push_back(m_dc.GetPixel(x, y));
    m_dc.RestoreDC(saved);
    return px;
}

// ---- view ----------------------------------------------------------------------------------------

constexpr int kPixelsPerInch = 96;
constexpr int kWindowExtent = 10000; // page units per inch times the zoom's percent

TestView::TestView(int width, int height, int zoom, CPoint origin)
    : m_canvas(width, height), m_zoom(zoom), m_origin(origin)
{
    Prepare(m_canvas.DC());
    m_mapDC.CreateCompatibleDC(nullptr);
    Prepare(m_mapDC);
}

TestView::~TestView()
{
    m_selection.RemoveAll();
}

void TestView::Prepare(CDC& dc)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 0);
    dc.SetWindowExt(kWindowExtent, kWindowExtent);
    dc.SetViewportExt(kPixelsPerInch * m_zoom, kPixelsPerInch * m_zoom);
    dc.SetViewportOrg(m_origin.x, m_origin.y);
}

void TestView::PageToClient(CPoint& pt)
{
    m_mapDC.LPtoDP(&pt);
}

void TestView::PageToClient(CRect& rect)
{
    m_mapDC.LPtoDP(&rect);
    rect.NormalizeRect();
}

void TestView::ClientToPage(CPoint& pt)
{
    m_mapDC.DPtoLP(&pt);
}

void TestView::ClientToPage(CRect& rect)
{
    m_mapDC.DPtoLP(&rect);
}

CDC* TestView::GetPreparedDC()
{
    ++m_nPrepared;
    return &m_canvas.DC();
}

void TestView::ReleasePreparedDC(CDC* /*pDC*/)
{
    --m_nPrepared;
}

void TestView::InvalidatePalObj(CPalObj* pObj, BOOL /*bErase*/, BOOL /*bHandlesOnly*/)
{
    m_invalidated.push_back(pObj);
}

void TestView::SelectPalObj(CPalObj* pObj, BOOL bAdd, BOOL /*bFullRedraw*/)
{
    if (!bAdd) {
        for (POSITION pos = m_selection.GetHeadPosition(); pos != nullptr;)
            static_cast<CPalObj*>(m_selection.GetNext(pos))->m_bSelected = FALSE;
        m_selection.RemoveAll();
    }
    if (m_selection.Find(pObj))
        return;
    pObj->m_bSelected = TRUE;
    // Page order, bottom first.
    if (m_pPaper) {
        const int index = m_pPaper->IndexOf(pObj);
        for (POSITION pos = m_selection.GetHeadPosition(); pos != nullptr;) {
            POSITION at = pos;
            CPalObj* p = static_cast<CPalObj*>(m_selection.GetNext(pos));
            if (m_pPaper->IndexOf(p) > index) {
                m_selection.InsertBefore(at, pObj);
                return;
            }
        }
    }
    m_selection.AddTail(pObj);
}

void TestView::DeselectPalObj(CPalObj* pObj, BOOL /*bFullRedraw*/)
{
    if (POSITION pos = m_selection.Find(pObj))
        m_selection.RemoveAt(pos);
    pObj->m_bSelected = FALSE;
}

// ---- objects -------------------------------------------------------------------------------------

StandInPicture::StandInPicture(int l, int t, int r, int b, BOOL bOpaque) : m_bOpaque(bOpaque)
{
    SetRect(l, t, r, b);
}

void StandInPicture::DrawShape(CDC* /*pDC*/, const CRect& /*rect*/)
{
    ++m_nDraws;
}

CPalObj* MakeRect(CPalPaper* pPaper, int l, int t, int r, int b)
{
    CPalObj* p = new CPalRect(l, t, pPaper);
    p->SetRect(l, t, r, b);
    return p;
}

} // namespace doctest
