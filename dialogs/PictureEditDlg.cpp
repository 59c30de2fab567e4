#include "dialogs/PictureEditDlg.h"

#include <algorithm>

#include "app/EditorMessages.h"
#include "imagectl/ImageCommands.h"

namespace pictureedit {
namespace {
constexpr UINT kMinBrush = 32943;
constexpr UINT kBrushToCode = 32904;
constexpr int kTraceMin = 100, kTraceMax = 120, kTraceStart = 110;
constexpr LONG kOverlayFirstCode = 47; // red .. cyan: 47 .. 52
} // namespace
} // namespace pictureedit

BEGIN_MESSAGE_MAP(CPictureEditDlg, CDialog)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPictureEditDlg::CPictureEditDlg(CWnd*)
{
    m_hDone = CreateEvent(nullptr, FALSE, FALSE, nullptr);
}

CPictureEditDlg::~CPictureEditDlg()
{
    // The worker works on the viewer's control: it ends before the control goes.
    WaitForWorker();
    if (m_hWnd)
        DestroyWindow();
    if (m_hDone) {
        CloseHandle(m_hDone);
        m_hDone = nullptr;
    }
}

BOOL CPictureEditDlg::Create(CWnd* pParentWnd)
{
    return CDialog::Create(IDD, pParentWnd);
}

BOOL CPictureEditDlg::Create(LPCTSTR, LPCTSTR, DWORD, const RECT&, CWnd* pParentWnd, UINT, CCreateContext*)
{
    return CDialog::Create(IDD, pParentWnd);
}

int CPictureEditDlg::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_wndViewer.Create(this);
    return 0;
}

LONG_PTR CPictureEditDlg::Send(LONG code)
{
    CImageWnd& ctl = m_wndViewer.m_wndImage;
    return ctl.m_hWnd ? ctl.CallMenuCom(code, 0, 0, 0) : 0;
}

BOOL CPictureEditDlg::Ask(LONG code)
{
    return Send(code) != 0;
}

BOOL CPictureEditDlg::LoadPicture(LPCTSTR lpszPath)
{
    WaitForWorker();
    m_strPicture = lpszPath ? lpszPath : "";
    const BOOL loaded = m_wndViewer.LoadPicture(m_strPicture, m_bFrame);
    DoCommand(32927);
    DoCommand(32898);
    DoCommand(33050);
    // A refused picture leaves the viewer as it was.
    if (loaded && m_wndViewer.m_hWnd) {
        m_wndViewer.SendMessage(WM_SETZOOM, 0, 0);
        m_wndViewer.UpdateLayout();
    }
    // The handle is stored before the worker may run: it is what the next wait waits for.
    if (!m_wndViewer.m_wndImage.m_hWnd)
        return loaded;
    HANDLE worker = CreateThread(nullptr, 0, PrepareThreadProc, this, CREATE_SUSPENDED, &m_dwWorkerId);
    if (worker) {
        m_hWorker = worker;
        ResumeThread(worker);
    }
    return loaded;
}

DWORD CPictureEditDlg::PrepareThreadProc(LPVOID pParam)
{
    auto* self = static_cast<CPictureEditDlg*>(pParam);
    ResetEvent(self->m_hDone);
    CImageWnd& ctl = self->m_wndViewer.m_wndImage;
    // Nothing may leave the thread: a failed call only leaves the cut-out unprepared.
    try {
        if (ctl.m_hWnd)
            ctl.CallMenuCom(imagectl::CMD_PREPARE_CUTOUT, 0, 0, 0);
    } catch (CException* e) {
        e->Delete();
    }
    SetEvent(self->m_hDone);
    return 0;
}

void CPictureEditDlg::WaitForWorker()
{
    // Waits for this picture's worker itself (its handle is signalled when it has ended), so a
    // previous worker's signal cannot end the wait early.
    HANDLE worker = m_hWorker;
    if (!worker)
        return;
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    m_hWorker = nullptr;
}

void CPictureEditDlg::DoCommand(UINT nID)
{
    using namespace pictureedit;
    switch (nID) {
    case 32897:
        Send(54);
        m_nOverlay = nID;
        break;
    case 32898:
        Send(64);
        m_nTool = nID;
        break;
    case 32899:
        if (m_wndViewer.m_wndImage.m_hWnd)
            m_wndViewer.m_wndImage.SetViewStatus(1);
        m_wndViewer.m_bPanMode = TRUE;
        m_nTool = nID;
        break;
    case 32924:
        m_wndViewer.m_bShowOverview = !m_wndViewer.m_bShowOverview;
        m_wndViewer.ShowOverview();
        break;
    case 32925:
        Send(imagectl::CMD_CLEAR);
        m_bModified = TRUE;
        m_wndViewer.UpdateOverview();
        break;
    case 32926:
        Send(imagectl::CMD_CROP);
        m_wndViewer.UpdateLayout();
        m_bModified = TRUE;
        m_wndViewer.UpdateOverview();
        break;
    case 32927:
        Send(7);
        m_nCombine = nID;
        break;
    case 32929:
        Send(8);
        m_nCombine = nID;
        break;
    case 32930:
    case 32931:
    case 32932:
        Send(static_cast<LONG>(nID - 32930));
        m_nTool = nID;
        break;
    case 32933:
        Send(3);
        if (m_nTool != 32933)
            m_nTraceSize = kTraceStart;
        m_nTool = nID;
        break;
    case 32934:
        Send(84);
        m_nTool = nID;
        break;
    case 32935:
    case 32936:
        Send(nID == 32935 ? imagectl::CMD_UNDO : imagectl::CMD_REDO);
        m_wndViewer.UpdateLayout();
        m_wndViewer.UpdateOverview();
        break;
    case 32937:
        Send(5);
        break;
    case 32941:
        Send(56);
        m_nTool = nID;
        break;
    case 32942:
        Send(static_cast<LONG>(m_nBrush - kBrushToCode));
        m_nTool = nID;
        break;
    case 32951:
        m_nTraceSize = std::min(m_nTraceSize + 1, kTraceMax);
        Send(m_nTraceSize);
        break;
    case 32958:
        m_nTraceSize = std::max(m_nTraceSize - 1, kTraceMin);
        Send(m_nTraceSize);
        break;
    case 32959:
        Send(53);
        m_nOverlay = nID;
        break;
    case 32960:
        Send(21);
        break;
    case 33050:
        Send(68);
        m_nEditTarget = 0;
        break;
    case 33051:
        Send(69);
        m_nEditTarget = 1;
        break;
    case 33052:
        WaitForWorker();
        Send(imagectl::CMD_RUN_CUTOUT);
        break;
    case 33053:
        Send(74);
        DoCommand(32927);
        DoCommand(32898);
        break;
    case 34100:
        Send(71);
        break;
    case 34101:
        Send(70);
        m_nEditTarget = 2;
        if (m_nTool == 32898) {
            m_nTool = 32932;
            Send(2);
        }
        if (m_wndViewer.m_fZoom < 100.0f)
            m_wndViewer.OnSetZoom(100, 0);
        break;
    default:
        if (nID >= kMinBrush && nID <= 32950) {
            m_nBrush = nID;
            Send(static_cast<LONG>(nID - kBrushToCode));
        } else if (nID >= 32952 && nID <= 32957) {
            Send(kOverlayFirstCode + static_cast<LONG>(nID - 32952));
            m_nOverlay = nID;
        }
        break;
    }
}

void CPictureEditDlg::UpdateCommandUI(CCmdUI* pCmdUI)
{
    CImageWnd& ctl = m_wndViewer.m_wndImage;
    if (!ctl.m_hWnd || ctl.GetDibPointer() == 0) {
        pCmdUI->Enable(FALSE);
        return;
    }
    const UINT id = pCmdUI->m_nID;
    auto selection = [this] { return Ask(imagectl::CMD_HAS_SELECTION); };
    switch (id) {
    case 32897:
        pCmdUI->Enable(selection());
        pCmdUI->SetCheck(m_nOverlay == id);
        break;
    case 32898:
        pCmdUI->Enable(m_nEditTarget == 0 || m_nEditTarget == 1);
        pCmdUI->SetCheck(m_nTool == id);
        break;
    case 32899:
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(m_nTool == id);
        // Choosing any other tool ends panning.
        if (m_nTool != 32899) {
            ctl.SetViewStatus(0);
            m_wndViewer.m_bPanMode = FALSE;
        }
        break;
    case 32924:
        pCmdUI->SetCheck(m_wndViewer.m_bShowOverview);
        break;
    case 32925:
    case 32926:
    case 32937:
        pCmdUI->Enable(m_nEditTarget == 2 && selection());
        break;
    case 32927:
    case 32929:
        pCmdUI->Enable(m_nTool != 32934);
        pCmdUI->SetCheck(m_nCombine == id);
        break;
    case 32930:
    case 32931:
    case 32932:
    case 32933:
    case 32941:
    case 32942:
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(m_nTool == id);
        break;
    case 32934:
        pCmdUI->Enable(m_nEditTarget == 2);
        pCmdUI->SetCheck(m_nTool == id);
        break;
    case 32935:
        pCmdUI->Enable(Ask(imagectl::CMD_CAN_UNDO));
        break;
    case 32936:
        pCmdUI->Enable(Ask(imagectl::CMD_CAN_REDO));
        break;
    case 32951:
    case 32958:
        pCmdUI->Enable(m_nTool == 32933);
        break;
    case 32959:
        pCmdUI->Enable(selection());
        pCmdUI->SetCheck(m_nOverlay == id);
        break;
    case 32960:
        pCmdUI->Enable(selection() || Ask(imagectl::CMD_HAS_MARKER));
        break;
    case 33050:
        pCmdUI->SetCheck(m_nEditTarget == 0);
        break;
    case 33051:
        pCmdUI->SetCheck(m_nEditTarget == 1);
        break;
    case 33052:
        pCmdUI->Enable(Ask(imagectl::CMD_HAS_BOTH_MARKERS));
        break;
    case 33053:
        pCmdUI->Enable(Ask(imagectl::CMD_HAS_MARKER));
        break;
    default:
        if (id >= 32943 && id <= 32950) {
            pCmdUI->Enable(m_nTool == 32942);
            pCmdUI->SetCheck(m_nBrush == id);
        } else if (id >= 32952 && id <= 32957) {
            pCmdUI->Enable(selection());
            pCmdUI->SetCheck(m_nOverlay == id);
        }
        break;
    }
}

CString CPictureEditDlg::GetResultFile()
{
    CImageWnd& ctl = m_wndViewer.m_wndImage;
    if (!ctl.m_hWnd)
        return CString();
    if (!Ask(imagectl::CMD_HAS_SELECTION))
        return ctl.GetImageFile();
    const CString before = ctl.GetImageFile();
    Send(imagectl::CMD_CROP);
    const CString cropped = ctl.GetImageFile();
    // A refused crop (short of swap space) leaves the present file: undoing would take back the
    // user's own last step, and composing would place the uncropped picture.
    if (cropped == before)
        return CString();
    Send(imagectl::CMD_UNDO);
    Send(imagectl::CMD_CLEAR_REDO);
    return cropped;
}

BOOL CPictureEditDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_DELETE) {
        DoCommand(32925);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CPictureEditDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    if (!m_wndViewer.m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    m_wndViewer.MoveWindow(client.left + 3, client.top + 2, client.Width() - 3, client.Height() - 2);
    Invalidate();
}

void CPictureEditDlg::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    if (!m_wndViewer.m_hWnd)
        return;
    if (bShow) {
        m_wndViewer.ShowWindow(SW_SHOW);
        m_wndViewer.SendMessage(WM_SETZOOM, 0, 0);
        m_wndViewer.UpdateLayout();
    } else {
        m_wndViewer.ShowWindow(SW_HIDE);
    }
}

void CPictureEditDlg::OnDestroy()
{
    CDialog::OnDestroy();
    WaitForWorker();
}
