// What the page view tells its ruler bars: the page's place and size, the selection's margins, the
// zoom and the unit; the commands that show the rulers and switch their unit.
#include "document/PalDoc.h"
#include "frame/MainFrm.h"
#include "view/PalView.h"
#include "view/RulerBar.h"

// Works out the page's place, its size and the selection's margins in client pixels for the ruler
// bars, and carries out the commands for the rulers, the overlay and the measure tool.
// UpdateRulers hands the view itself to both bars. GetPageOrigin and GetPageExtent test the same
// paper flag, so together they describe one rectangle, the paper or the canvas. The unit is held
// in m_nRulerUnits, and ToggleRulerUnits passes a change on to the bars and the view's tools.
void CPalView::GetPageOrigin(CPoint& pt)
{
    pt = m_ptPageOrigin;
    CPalDoc* pDoc = GetDocument();
    if (!pDoc || pDoc->m_pageType.m_bShowPaper)
        return;
    // The drawing area starts half the desktop's margin before the paper.
    CSize off = PaperOffset();
    PageToClient(off);
    pt.x -= off.cx;
    pt.y -= off.cy;
}

void CPalView::GetPageExtent(CSize& size)
{
    CPalDoc* pDoc = GetDocument();
    size = (!pDoc || pDoc->m_pageType.m_bShowPaper) ? m_sizePaperPx : m_sizeCanvasPx;
}

// The result is four distances in pixels, not a rectangle's corners. A side stays 0 where the
// selection reaches or passes that edge. With the page at x 100 and 400 wide, a selection at 150
// and 100 wide gives left 50 and right 250.
void CPalView::GetSelectionMargins(CRect& rect)
{
    rect.SetRect(0, 0, 0, 0);
    if (!m_bHasSelection)
        return;
    CPoint o;
    CSize e;
    GetPageOrigin(o);
    GetPageExtent(e);
    const CPoint s = m_ptSelPx;
    const CSize z = m_sizeSelPx;
    if (o.x < s.x)
        rect.left = std::min(s.x - o.x, e.cx);
    if (o.y < s.y)
        rect.top = std::min(s.y - o.y, e.cy);
    // A selection at x 0 and 50 wide, left of that same page, lies 450 from the right edge; the
    // cap makes it 400.
    if (s.x + z.cx < o.x + e.cx)
        rect.right = std::min((o.x + e.cx) - (s.x + z.cx), e.cx);
    if (s.y + z.cy < o.y + e.cy)
        rect.bottom = std::min((o.y + e.cy) - (s.y + z.cy), e.cy);
}

// Reaches only the view's own tools; the frame's two bars get their unit in ToggleRulerUnits.
void CPalView::SetRulerUnits(int nUnits)
{
    m_nRulerUnits = nUnits;
    m_measureTool.SetUnits(nUnits);
    m_overlayRuler.SetUnits(nUnits);
}

void CPalView::OnViewOverlayTool()
{
    m_bShowOverlay = !m_bShowOverlay;
    // Shown for the first time it has no area yet to repaint: laid out first, it shows at once.
    if (m_bShowOverlay)
        m_overlayRuler.LayOut();
    m_overlayRuler.Invalidate();
}

void CPalView::OnUpdateViewOverlayTool(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_bShowOverlay ? 1 : 0);
}

void CPalView::OnOverlayReset()
{
    m_overlayRuler.Reset(m_bShowOverlay);
}

void CPalView::OnUpdateOverlayReset(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_bShowOverlay);
}

void CPalView::ShowRulerMenu(int x, int y)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_RULER_MENU))
        return;
    // The popup belongs to menu, which outlives it here because TrackPopupMenu returns only once
    // the popup has closed. The menu is loaded afresh each time, so marks need setting but not
    // clearing.
    CMenu* pPopup = menu.GetSubMenu(0);
    if (!pPopup)
        return;
    if (m_bShowOverlay)
        pPopup->CheckMenuItem(ID_VIEW_OVERLAY_TOOL, MF_BYCOMMAND | MF_CHECKED);
    else
        pPopup->EnableMenuItem(ID_OVERLAY_RESET, MF_BYCOMMAND | MF_GRAYED);
    if (m_bShowRulers)
        pPopup->CheckMenuItem(ID_VIEW_RULERS, MF_BYCOMMAND | MF_CHECKED);
    if (m_bMeasure)
        pPopup->CheckMenuItem(ID_VIEW_MEASURE, MF_BYCOMMAND | MF_CHECKED);
    pPopup->CheckMenuItem(m_nRulerUnits == RULER_INCHES ? ID_RULER_UNITS_A : ID_RULER_UNITS_B,
                          MF_BYCOMMAND | MF_CHECKED);
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, this);
}

void CPalView::OnViewMeasure()
{
    m_bMeasure = !m_bMeasure;
}

void CPalView::OnUpdateViewMeasure(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_bMeasure ? 1 : 0);
}

void CPalView::ToggleRulerUnits()
{
    // Stored first, because the bars and the tools below are all given this field. Without a main
    // frame the tools still change.
    m_nRulerUnits = m_nRulerUnits == RULER_INCHES ? RULER_CENTIMETRES : RULER_INCHES;
    if (auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
        if (CVertRulerBar* pLeft = pFrame->GetVertRuler(); pLeft && pLeft->GetSafeHwnd())
            pLeft->SetUnitsAndTip(m_nRulerUnits);
        if (CRulerBar* pTop = pFrame->GetHorzRuler(); pTop && pTop->GetSafeHwnd())
            pTop->SetUnits(m_nRulerUnits);
    }
    SetRulerUnits(m_nRulerUnits);
}

void CPalView::UpdateRulers()
{
    auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!pFrame)
        return;
    if (CRulerBar* pTop = pFrame->GetHorzRuler(); pTop && pTop->GetSafeHwnd())
        pTop->Update(this);
    if (CRulerBar* pLeft = pFrame->GetVertRuler(); pLeft && pLeft->GetSafeHwnd())
        pLeft->Update(this);
}

void CPalView::OnViewRulers()
{
    m_bShowRulers = !m_bShowRulers;
    if (auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        pFrame->ShowRulers(m_bShowRulers);
}

void CPalView::OnUpdateViewRulers(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_bShowRulers ? 1 : 0);
}

void CPalView::OnRulerUnitsInches()
{
    // Toggling only from the other unit keeps a repeated choice from switching away.
    if (m_nRulerUnits == RULER_CENTIMETRES)
        ToggleRulerUnits();
}

void CPalView::OnRulerUnitsCentimetres()
{
    if (m_nRulerUnits == RULER_INCHES)
        ToggleRulerUnits();
}

void CPalView::OnUpdateRulerUnitsInches(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_nRulerUnits == RULER_INCHES ? 1 : 0);
}

void CPalView::OnUpdateRulerUnitsCentimetres(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_nRulerUnits == RULER_CENTIMETRES ? 1 : 0);
}
