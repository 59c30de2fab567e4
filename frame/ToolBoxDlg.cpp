// The toolbox dialog: its bars are owned by the main window, which enables, checks and receives
// their commands; the dialog itself draws nothing.
#include "frame/ToolBoxDlg.h"

#include "frame/MainFrm.h"

namespace ToolBoxDlgImpl {

constexpr UINT kBarId = 59392;
constexpr UINT kBarIdLast = 59647;

CMainFrame* MainFrameOf(CWnd* pWnd)
{
    for (CWnd* p = pWnd->GetParent(); p; p = p->GetParent())
        if (auto* pMain = dynamic_cast<CMainFrame*>(p))
            return pMain;
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

} // namespace ToolBoxDlgImpl

IMPLEMENT_DYNAMIC(CToolBoxDlg, CPaneDialog)

const std::array<CToolBoxDlg::Row, CToolBoxDlg::kBars> CToolBoxDlg::kRows = {{
    {kRowStyle, 24211, {32928, 32927, 32929}},
    {kLastRowStyle, 24212, {32930, 32931, 32941}},
    {kRowStyle, 24213, {32900, 32901, 32902}},
    {kRowStyle, 24214, {32903, 32932, 32933}},
    {kLastRowStyle, 24215, {32937, 32939, 32940}},
    {kRowStyle, 24219, {32938, 32925, 32926}},
    {kLastRowStyle, 24220, {32904, 32905, 32906}},
}};

BOOL CToolBoxDlg::HasButton(UINT nID)
{
    for (const Row& row : kRows)
        for (UINT id : row.buttons)
            if (id == nID)
                return TRUE;
    return FALSE;
}

BEGIN_MESSAGE_MAP(CToolBoxDlg, CPaneDialog)
ON_WM_CREATE()
ON_WM_PAINT()
END_MESSAGE_MAP()

int CToolBoxDlg::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    using namespace ToolBoxDlgImpl;
    if (CPaneDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    CMainFrame* pMain = MainFrameOf(this);
    for (size_t i = 0; i < m_bars.size(); ++i) {
        CDialogToolBar& bar = m_bars[i];
        const Row& row = kRows[i];
        if (!bar.CreateEx(this, TBSTYLE_FLAT, row.style, CRect(0, 0, 0, 0), kBarId) ||
            !bar.LoadBitmapId(row.bitmap))
            return -1;
        bar.SetButtons(row.buttons, kButtons);
        if (pMain)
            bar.SetOwnerWnd(pMain);
    }
    // The bars stack from the top in the order they were made, in the size the window is made with.
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        client.SetRect(0, 0, lpCreateStruct->cx, lpCreateStruct->cy);
    RepositionBars(kBarId, kBarIdLast, 0, reposDefault, nullptr, &client);
    return 0;
}

void CToolBoxDlg::OnPaint()
{
    // The bars cover what shows; the dialog draws nothing of its own.
    CPaintDC dc(this);
}

BOOL CToolBoxDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    if (pNMHDR && (pNMHDR->code == TTN_NEEDTEXTA || pNMHDR->code == TTN_NEEDTEXTW))
        if (CMainFrame* pMain = ToolBoxDlgImpl::MainFrameOf(this))
            return pMain->GetToolTipText(pNMHDR, pResult);
    return CPaneDialog::OnNotify(wParam, lParam, pResult);
}
