#include "view/PalView.h"

#include "document/PalDoc.h"
#include "document/PalPaper.h"

IMPLEMENT_DYNCREATE(CPalView, CScrollView)

BEGIN_MESSAGE_MAP(CPalView, CScrollView)
END_MESSAGE_MAP()

CPalView::CPalView() = default;

CPalView::~CPalView() = default;

CPalDoc* CPalView::GetDocument() const
{
    return dynamic_cast<CPalDoc*>(m_pDocument);
}

void CPalView::OnInitialUpdate()
{
    // One pixel per page unit until the view's zoom arrives.
    CPalDoc* pDoc = GetDocument();
    SetScrollSizes(MM_TEXT, pDoc ? pDoc->GetCanvasSize() : CSize(1, 1));
    CScrollView::OnInitialUpdate();
}

void CPalView::OnDraw(CDC* pDC)
{
    CPalDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    // The page's objects in z-order; the desktop and paper backgrounds come with page rendering.
    if (CPalPaper* pPaper = pDoc->m_pCurPaper)
        pPaper->Draw(pDC, nullptr, nullptr, CRect());
}
