/*
 * Builds the document, view, canvas and objects that page tests work on. Each TestDoc registers
 * itself as the latest, and a TestView passes that document to its page view, so the document has
 * to be made first. The view gets its zoom and origin before the canvas is created, because the
 * canvas takes over the view's mapping only once. Reading pixels sets that mapping aside and then
 * restores it.
 */
#include "DocTestSupport.h"

#include "document/PalRect.h"

namespace doctest {

// ---- document ------------------------------------------------------------------------------------

TestDoc* TestDoc::s_pLatest = nullptr;

TestDoc::TestDoc()
{
    // Keeps the framework from deleting the document when its last view closes; its lifetime
    // belongs to the test.
    m_bAutoDelete = FALSE;
    OnNewDocument();
    SetPaperSize(CSize(850, 1100));
    // Setting up may already have counted changes, so tests start from zero.
    m_nModified = 0;
    s_pLatest = this;
}

TestDoc::~TestDoc()
{
    // A newer document may have taken the place, and its entry must stay.
    if (s_pLatest == this)
        s_pLatest = nullptr;
    DeleteContents();
}

void TestDoc::SetPaperSize(CSize size)
{
    m_pageType.m_nPaperWidth = size.cx;
    m_pageType.m_nPaperHeight = size.cy;
    if (m_pCurPaper)
        m_pCurPaper->m_rectPage = CRect(0, 0, size.cx, size.cy);
}

std::vector<CPalObj*> TestDoc::UndoObjects(int i)
{
    std::vector<CPalObj*> v;
    CObList& list = UndoAt(i).m_objects;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        v.push_back(static_cast<CPalObj*>(list.GetNext(pos)));
    return v;
}

// ---- canvas --------------------------------------------------------------------------------------

MemCanvas::MemCanvas(CPalView* pView, int width, int height) : m_width(width), m_height(height), m_dc(pView)
{
    // Whitened before the mapping is set, while width and height still mean device pixels.
    m_dc.PatBlt(0, 0, width, height, WHITENESS);
    pView->OnPrepareDC(&m_dc);
}

MemCanvas::~MemCanvas() = default;

COLORREF MemCanvas::Pixel(int x, int y)
{
    const int saved = m_dc.SaveDC();
    m_dc.SetMapMode(MM_TEXT);
    m_dc.SetViewportOrg(0, 0);
    m_dc.SetWindowOrg(0, 0);
    const COLORREF c = m_dc.GetPixel(x, y);
    m_dc.RestoreDC(saved);
    return c;
}

std::vector<COLORREF> MemCanvas::Pixels()
{
    // Read in device pixels whatever mapping is in place.
    const int saved = m_dc.SaveDC();
    m_dc.SetMapMode(MM_TEXT);
    m_dc.SetViewportOrg(0, 0);
    m_dc.SetWindowOrg(0, 0);
    std::vector<COLORREF> px;
    // The cast comes before the multiplication, so the product is not formed in int.
    px.reserve(static_cast<size_t>(m_width) * m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            px.push_back(m_dc.GetPixel(x, y));
    m_dc.RestoreDC(saved);
    return px;
}

// ---- view ----------------------------------------------------------------------------------------

TestView::TestView(int width, int height, int zoom, CPoint origin)
{
    constexpr UINT kViewId = 1; // not the frame's pane, so the frame's layout leaves its size alone
    m_pFrame = new CFrameWnd;
    m_pFrame->Create(nullptr, "page", WS_OVERLAPPEDWINDOW, CRect(0, 0, width + 100, height + 100));
    CCreateContext ctx;
    ctx.m_pCurrentDoc = TestDoc::s_pLatest;
    m_pView = new CPalView;
    m_pView->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), m_pFrame, kViewId, &ctx);
    m_pView->m_fZoom = static_cast<float>(zoom);
    m_pView->m_ptPageOrigin = m_pView->m_ptPageOrigin0 = origin;
    m_pCanvas = std::make_unique<MemCanvas>(m_pView, width, height);
}

TestView::~TestView()
{
    // The canvas holds a device context of the view's window, so it goes before that window does.
    m_pCanvas.reset();
    m_pView->m_selection.RemoveAll();
    m_pView->m_selectionOrder.RemoveAll();
    // Destroying the frame takes the view with it, and both objects delete themselves, so neither
    // is deleted here.
    m_pFrame->DestroyWindow();
}

// ---- objects -------------------------------------------------------------------------------------

StandInPicture::StandInPicture(int l, int t, int r, int b, BOOL bOpaque) : m_bOpaque(bOpaque)
{
    SetRect(l, t, r, b);
}

void StandInPicture::DrawShape(CDC* /*pDC*/, const CRect& /*rect*/)
{
    // Paints nothing; a test learns from the count whether the page drew or skipped the object.
    ++m_nDraws;
}

CPalObj* MakeRect(CPalPaper* pPaper, int l, int t, int r, int b)
{
    CPalObj* p = new CPalRect(l, t, pPaper);
    p->SetRect(l, t, r, b);
    return p;
}

} // namespace doctest
