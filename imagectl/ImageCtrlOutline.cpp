// The outline thread of a UI-active control: every 75 ms it redraws the moving border of the
// selection and the markers' borders on the control window, under the region lock, and only once
// the picture under them has been painted since the regions last changed. With no border to draw
// it sleeps until the control is painted again (every change of the regions repaints it), so an
// idle control costs nothing. It reads the window's size from the layer's records and never waits
// for the user-interface thread.
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/base/Thread.h"
#include "platform/window/WindowDC.h"

namespace imagectl_outline {

constexpr DWORD kPeriodMs = 75;
constexpr DWORD kStopPollMs = 10;

struct ThreadBlock {
    CImageCtrl* control;
};

UINT OutlineThreadProc(LPVOID param)
{
    auto* block = static_cast<ThreadBlock*>(param);
    CImageCtrl* control = block->control;
    while (control->m_nOutlineStop != 1) {
        const BOOL drawn = control->DrawOutline();
        control->m_evOutlineWake.Lock(drawn ? kPeriodMs : INFINITE);
    }
    delete block;
    control->m_nOutlineStopped = 1;
    return 0;
}

} // namespace imagectl_outline

void CImageCtrl::StartOutlineThread()
{
    StopOutlineThread();
    m_nOutlineStop = 0;
    m_nOutlineStopped = 0;
    auto* block = new imagectl_outline::ThreadBlock{this};
    if (!AfxBeginThread(imagectl_outline::OutlineThreadProc, block)) {
        // No thread: the control goes without animation, and a later stop has nothing to wait for.
        delete block;
        m_nOutlineStop = 1;
        m_nOutlineStopped = 1;
    }
}

void CImageCtrl::StopOutlineThread()
{
    m_nOutlineStop = 1;
    WakeOutlineThread();
    while (m_nOutlineStopped == 0)
        Sleep(imagectl_outline::kStopPollMs);
}

BOOL CImageCtrl::DrawOutline()
{
    // A hidden control (the cut-out pane while the page is composed) shows no border: drawing one
    // would only take time from the windows the user sees.
    if (!m_bCtrlUIActive || !m_bOutlineOn || !IsWindowVisible())
        return FALSE;
    CSingleLock lock(&m_regionLock, TRUE);
    // The document is replaced only under the lock, so it stays while this redraw uses it.
    if (!m_pDoc || m_rectLastDrawn.IsRectEmpty() || !m_nOutlineValid || !m_hWnd)
        return FALSE;
    if (!m_pDoc->HasSelection() && !m_pDoc->HasForeground() && !m_pDoc->HasBackground())
        return FALSE;
    CClientDC dc(this);
    CRect clip;
    dc.GetClipBox(&clip);
    // Only the size counts; the client area is the frame the container gives the control.
    CRect border;
    GetClientRect(&border);
    if (border.IsRectEmpty())
        border = m_rectLastDrawn;
    border.SetRect(0, 0, border.Width(), border.Height());
    const BOOL rescale = clip != m_rectLastOutlineClip ? TRUE : FALSE;
    if (rescale)
        m_rectLastOutlineClip = clip;
    m_pDoc->PaintBorders(&dc, border, rescale);
    return TRUE;
}
