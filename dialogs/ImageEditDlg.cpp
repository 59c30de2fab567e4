/*
 * Runs the mask editor: it lays out toolbar, feather bar and viewer, turns toolbar commands into
 * numeric codes for the viewer's control, and fetches the feathered selection on OK. OnCmdMsg
 * catches the commands of kCodes and the two brush commands and hands them to DoCommand or
 * UpdateCommandUI. The dialog keeps the current tool, combine mode and brush counter itself, and
 * the check marks are drawn from these. OnCreate makes the child windows, so OnInitDialog can
 * place them, load the picture and then link the feather bar and the viewer's events to the
 * editor.
 */
#include "dialogs/ImageEditDlg.h"

#include <algorithm>
#include <iterator>

#include "dibcore/Dib.h"
#include "frame/MainFrm.h"
#include "imagectl/ImageCommands.h"

namespace imageedit {
namespace {
// The toolbar's buttons in their four groups.
constexpr UINT kButtons[] = {32935, 32936,        ID_SEPARATOR, 32928, 32927, 32929, ID_SEPARATOR,
                             32930, 32931,        32941,        32900, 32901, 32902, 32903,
                             32932, 32933,        ID_SEPARATOR, 32937, 32939, 32940};
// Commands that only send their code, and the ones that also pick the tool.
struct CodeEntry {
    UINT command;
    LONG code;
};
// A command has to be listed here to be handled, as OnCmdMsg and DoCommand both look it up. The
// two brush commands are left out because they send a changing counter, not a fixed code.
constexpr CodeEntry kCodes[] = {
    {32927, imagectl::CMD_COMBINE_ADD}, {32928, imagectl::CMD_COMBINE_NEW}, {32929, imagectl::CMD_COMBINE_SUBTRACT},
    {32930, 0},  {32931, 1},  {32932, 2},  {32933, 3},  {32941, imagectl::CMD_TOOL_CIRCLE},
    {32900, 60}, {32901, 61}, {32902, 62}, {32903, 63}, {32935, imagectl::CMD_UNDO},
    {32936, imagectl::CMD_REDO}, {32937, imagectl::CMD_SELECT_INVERT}, {32939, imagectl::CMD_REGION_SHRINK},
    {32940, imagectl::CMD_REGION_GROW},
};
constexpr UINT kBrushUp = 32951, kBrushDown = 32958;
constexpr int kGap = 4;
constexpr int kBottomMargin = 25;

const CodeEntry* FindCode(UINT nID)
{
    for (const CodeEntry& e : kCodes)
        if (e.command == nID)
            return &e;
    return nullptr;
}
bool IsCombine(UINT nID)
{
    return nID >= 32927 && nID <= 32929;
}
// The tool ids are not contiguous: 32941 stands apart, and 32935 and 32936 between them are undo
// and redo, so one wide range would take those for tools.
bool IsTool(UINT nID)
{
    return (nID >= 32930 && nID <= 32933) || nID == 32941 || (nID >= 32900 && nID <= 32903);
}
} // namespace
} // namespace imageedit

// ---- feather bar ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSliderDlg, CDialog)
ON_BN_CLICKED(CSliderDlg::IDC_MODE, &CSliderDlg::OnModeClicked)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

BOOL CSliderDlg::Create(CWnd* pParentWnd)
{
    return CDialog::Create(IDD, pParentWnd);
}

BOOL CSliderDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}

void CSliderDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Scroll(pDX, IDC_WIDTH, m_nPosition);
    DDX_Check(pDX, IDC_MODE, m_bMode);
    // The range is set after DDX_Scroll has run, and the start position is then set again within
    // it.
    if (auto* bar = static_cast<CScrollBar*>(GetDlgItem(IDC_WIDTH))) {
        bar->SetScrollRange(0, kMaxWidth, TRUE);
        bar->SetScrollPos(kStartWidth, FALSE);
    }
}

LONG_PTR CSliderDlg::Send(LONG code, LONG param)
{
    return m_pControl && m_pControl->m_hWnd ? m_pControl->CallMenuCom(code, param, 0, 0) : 0;
}

void CSliderDlg::OnModeClicked()
{
    // The mode is flipped in the member, not read from the box; DDX_Check has given both the same
    // start.
    m_bMode = !m_bMode;
    if (m_pControl)
        Send(imagectl::CMD_SET_FEATHER_MODE, m_bMode);
}

void CSliderDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // The bar is the only one of the dialog.
    if (auto* bar = static_cast<CScrollBar*>(GetDlgItem(IDC_WIDTH))) {
        // Steps count from the bar's own position, so line and page moves continue from wherever
        // the last drag left it.
        int pos = bar->GetScrollPos();
        switch (nSBCode) {
        case SB_LINELEFT:
            --pos;
            break;
        case SB_LINERIGHT:
            ++pos;
            break;
        case SB_PAGELEFT:
            pos -= kPageStep;
            break;
        case SB_PAGERIGHT:
            pos += kPageStep;
            break;
        // Only tracking takes its position from nPos. The codes that fall to the default keep the
        // position and send the same width again.
        case SB_THUMBTRACK:
            pos = static_cast<int>(nPos);
            break;
        default:
            break;
        }
        int low = 0, high = kMaxWidth;
        bar->GetScrollRange(&low, &high);
        // A step past an end stops there: from 95 a page to the right gives 105, which becomes
        // 100.
        pos = std::clamp(pos, 0, high);
        bar->SetScrollPos(pos, TRUE);
        m_nPosition = pos;
    }
    if (m_pControl)
        Send(imagectl::CMD_SET_FEATHER_WIDTH, m_nPosition);
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

// ---- viewer ---------------------------------------------------------------------------------------------

BEGIN_EVENTSINK_MAP(CMaskViewerPane, CViewerPane)
ON_EVENT(CMaskViewerPane, CViewerPane::kControlId, imagectl::DISPID_ResetViewStatus, OnResetViewStatus, VTS_NONE)
ON_EVENT(CMaskViewerPane, CViewerPane::kControlId, imagectl::DISPID_Operation, OnOperation, VTS_NONE)
END_EVENTSINK_MAP()

void CMaskViewerPane::OnResetViewStatus()
{
    // OnInitDialog sets the owner as its last step; an event that finds no editor there is
    // ignored.
    if (auto* pEditor = dynamic_cast<CImageEditDlg*>(m_pOwnerMaskEditor))
        pEditor->OnResetViewStatus();
}

// ---- mask editor ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CImageEditDlg, CDialog)
ON_WM_CREATE()
ON_MESSAGE(WM_KICKIDLE, &CImageEditDlg::OnKickIdle)
END_MESSAGE_MAP()

CImageEditDlg::CImageEditDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CImageEditDlg::~CImageEditDlg() = default;

int CImageEditDlg::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    using namespace imageedit;
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Returning -1 makes the creation of the whole dialog fail. The viewer and feather bar below
    // are not checked here; OnInitDialog tests their window handles instead.
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY, CRect(0, 0, 0, 0),
                               AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.LoadBitmapId(IDB_TOOLBAR))
        return -1;
    m_wndToolBar.SetButtons(kButtons, static_cast<int>(std::size(kButtons)));
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    // The mask editor has no overview window.
    m_wndViewer.m_bShowOverview = FALSE;
    m_wndViewer.Create(this);
    m_wndSlider.Create(this);
    return 0;
}

BOOL CImageEditDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_wndViewer.m_hWnd)
        return TRUE;
    CRect client;
    GetClientRect(&client);
    CRect bar, slider, ok;
    m_wndToolBar.GetWindowRect(&bar);
    if (m_wndSlider.m_hWnd)
        m_wndSlider.GetWindowRect(&slider);
    if (CWnd* pOK = GetDlgItem(IDOK))
        pOK->GetWindowRect(&ok);
    // The bar gets its own height for its buttons: it had no room when it was made.
    const int t = std::max(static_cast<int>(bar.Height()), static_cast<int>(m_wndToolBar.CalcFixedLayout(FALSE, TRUE).cy));
    m_wndToolBar.MoveWindow(client.left, client.top, client.Width(), t);
    const int s = slider.Height(), k = ok.Height();
    if (m_wndSlider.m_hWnd) {
        m_wndSlider.MoveWindow(client.left, client.top + t + imageedit::kGap, client.Width(), s);
        m_wndSlider.ShowWindow(SW_SHOW);
    }
    // The viewer takes what the others leave. With a client height of 400, a toolbar of 30, a
    // feather bar of 40 and an OK button of 23, it starts at 74 and is 282 high, ending at 356.
    // The 44 below hold the button and 21 of spare room.
    m_wndViewer.MoveWindow(client.left, client.top + t + s + imageedit::kGap, client.Width(),
                           client.Height() - t - s - k - imageedit::kBottomMargin);
    m_wndViewer.ShowWindow(SW_SHOW);
    if (m_wndViewer.m_wndImage.m_hWnd) {
        m_wndViewer.LoadPicture(m_strPicture, m_bFrame);
        // This matches the initial m_nCombine of 32927, so the checked button and the control
        // agree from the start.
        Send(imagectl::CMD_COMBINE_ADD);
        Send(imagectl::CMD_FEATHER_VIEW);
        // Until this is set the feather bar sends nothing, so its changes cannot reach the control
        // before the picture is loaded.
        m_wndSlider.m_pControl = &m_wndViewer.m_wndImage;
        m_wndViewer.m_pOwnerMaskEditor = this;
    }
    return TRUE;
}

LONG_PTR CImageEditDlg::Send(LONG code)
{
    CImageWnd& ctl = m_wndViewer.m_wndImage;
    return ctl.m_hWnd ? ctl.CallMenuCom(code, 0, 0, 0) : 0;
}

void CImageEditDlg::OnResetViewStatus()
{
    // Only the stored mode changes: the control has already switched, so no code is sent back. The
    // toolbar shows it at the next idle update.
    m_nCombine = 32928;
}

void CImageEditDlg::DoCommand(UINT nID)
{
    using namespace imageedit;
    // Tested before the table lookup, which does not know these ids. The counter stops at its
    // limits: at 120 another step up sends 120 again.
    if (nID == kBrushUp || nID == kBrushDown) {
        // The control acts on no code above 91: these change the counter only.
        m_nTraceSize = nID == kBrushUp ? std::min(m_nTraceSize + 1, kTraceMax) : std::max(m_nTraceSize - 1, kTraceMin);
        Send(m_nTraceSize);
        return;
    }
    const CodeEntry* e = FindCode(nID);
    if (!e)
        return;
    // The code goes out first, and the state below is recorded whatever the control returns.
    Send(e->code);
    if (IsCombine(nID)) {
        m_nCombine = nID;
    } else if (IsTool(nID)) {
        // The counter goes back to 110 only on a change to this tool; choosing it again while it
        // is active keeps the size reached.
        if (nID == 32933 && m_nTool != 32933)
            m_nTraceSize = kTraceStart;
        m_nTool = nID;
    } else if (nID == 32935 || nID == 32936) {
        // The control has already undone or redone the step, so layout and overview are refreshed
        // from its new state.
        m_wndViewer.UpdateLayout();
        m_wndViewer.UpdateOverview();
    }
}

void CImageEditDlg::UpdateCommandUI(CCmdUI* pCmdUI)
{
    using namespace imageedit;
    const UINT id = pCmdUI->m_nID;
    if (IsCombine(id)) {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(m_nCombine == id);
    } else if (id >= 32900 && id <= 32903) {
        // This branch must stay ahead of the IsTool one, which matches these ids too. It sets the
        // check mark and leaves the enabled state alone.
        pCmdUI->SetCheck(m_nTool == id);
    } else if (IsTool(id)) {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(m_nTool == id);
    } else if (id == 32935 || id == 32936) {
        const LONG ask = id == 32935 ? imagectl::CMD_CAN_UNDO : imagectl::CMD_CAN_REDO;
        // The handle test keeps both buttons grey without a control window; otherwise the control
        // is asked on each update.
        pCmdUI->Enable(m_wndViewer.m_wndImage.m_hWnd && Send(ask) != 0);
    } else if (id == kBrushUp || id == kBrushDown) {
        pCmdUI->Enable(m_nTool == 32933);
    }
    // 32937, 32939 and 32940 keep the state they have.
}

BOOL CImageEditDlg::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    using namespace imageedit;
    // These ids are answered here, ahead of the message map; everything else, such as OK and
    // Cancel, takes the usual way through CDialog.
    if (FindCode(nID) || nID == kBrushUp || nID == kBrushDown) {
        if (nCode == CN_UPDATE_COMMAND_UI) {
            UpdateCommandUI(static_cast<CCmdUI*>(pExtra));
            return TRUE;
        }
        if (nCode == CN_COMMAND) {
            // MFC passes a handler info when it only asks whether a command has a handler, as it
            // does before greying a button. The answer is TRUE, but the command must not run.
            if (!pHandlerInfo)
                DoCommand(nID);
            return TRUE;
        }
    }
    return CDialog::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CImageEditDlg::OnKickIdle(WPARAM, LPARAM)
{
    // A modal dialog gets WM_KICKIDLE from its own message loop, and the toolbar has to be told to
    // update from here. Returning 0 ends the idle calls until further messages arrive.
    if (m_wndToolBar.m_hWnd)
        m_wndToolBar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    return 0;
}

BOOL CImageEditDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    // Tooltip requests come in an ANSI and a Unicode form, and the main frame supplies the text
    // for both. With no main frame of that class they go to CDialog.
    if (nm && (nm->code == TTN_NEEDTEXTA || nm->code == TTN_NEEDTEXTW))
        if (auto* pMain = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            return pMain->GetToolTipText(nm, pResult);
    return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CImageEditDlg::PreTranslateMessage(MSG* pMsg)
{
    // The Delete key does nothing here: it neither clears the selection nor reaches a button.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_DELETE)
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

void CImageEditDlg::OnOK()
{
    // The selection is fetched before CDialog::OnOK ends the dialog, while the control's window
    // still exists. The control returns the picture's pointer as a number, and 0 becomes a null
    // result.
    if (m_wndViewer.m_wndImage.m_hWnd)
        m_pResult = reinterpret_cast<CDib*>(Send(imagectl::CMD_GET_FEATHERED_SELECTION));
    CDialog::OnOK();
}
