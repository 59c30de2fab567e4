// Dialog bars: a bar whose window is made from a dialog template.
#include "platform/window/ControlBar.h"

// Gives a frame window a bar whose controls come from a dialog template. Create makes the window
// and records the template's size, CalcFixedLayout answers layout requests from that size, and
// OnUpdateCmdUI lets command handlers set the state of the controls.
IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

BEGIN_MESSAGE_MAP(CDialogBar, CControlBar)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CDialogBar::~CDialogBar() = default;

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
{
    m_dwStyle = nStyle & CBRS_ALL;
    m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
    SIZE size{0, 0};
    if (!MvCreateDialogWindow(this, nIDTemplate, pParentWnd, (nStyle & ~CBRS_ALL) | WS_CHILD, nID, &size))
        return FALSE;
    m_sizeDefault = size;
    if (pParentWnd && pParentWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        m_pDockSite = static_cast<CFrameWnd*>(pParentWnd);
        m_pDockSite->AddControlBar(this);
    }
    return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    if (!bStretch)
        return m_sizeDefault;
    // 32767 stands for as long as possible in the stretched direction; the other direction keeps
    // the template's size.
    return bHorz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
}

void CDialogBar::OnUpdateCmdUI(CCmdTarget* pTarget, BOOL)
{
    // The bar's controls follow the commands of the same ID.
    CCmdUI state;
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        // Controls with ID 0 or 0xFFFF are passed over, as they name no command.
        UINT id = static_cast<UINT>(child->GetDlgCtrlID());
        if (id == 0 || id == 0xFFFF)
            continue;
        state.m_nID = id;
        state.m_pOther = child;
        state.DoUpdate(pTarget, FALSE);
    }
}

BOOL CDialogBar::OnEraseBkgnd(CDC* pDC)
{
    return CControlBar::OnEraseBkgnd(pDC);
}
