/*
 * Turns picture-editing command ids into codes for the image control inside the viewer and records
 * the current tool, combine mode, edit target and overlay, which UpdateCommandUI reads to set the
 * buttons. A command runs through DoCommand, CodeOf and Send to the control. LoadPicture puts the
 * tools in their starting state and starts a worker that has the same control prepare the cut-out.
 * Whatever replaces, clears or destroys the picture, or runs the cut-out, has to call
 * WaitForWorker first. GetResultFile crops for the caller and takes the crop back.
 */
#include "dialogs/PictureEditDlg.h"

#include <algorithm>
#include <functional>

#include "app/EditorMessages.h"
#include "imagectl/ImageCommands.h"

namespace pictureedit {
namespace {
// Brush commands map to codes by subtraction: 32943 - 32904 = 39 up to 32950 - 32904 = 46, just
// below the overlay codes.
constexpr UINT kMinBrush = 32943;
constexpr UINT kBrushToCode = 32904;
// A trace size is itself the code sent to the control, so these limits also keep the sent code
// within 100 to 120.
constexpr int kTraceMin = 100, kTraceMax = 120, kTraceStart = 110;
constexpr LONG kOverlayFirstCode = 47; // red .. cyan: 47 .. 52
constexpr float kRefineZoom = 100.0f;  // refining shows the picture at least this large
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
    // Auto-reset and unsignalled at first. The worker signals it at its end, while WaitForWorker
    // waits on the thread handle instead.
    m_hDone = CreateEvent(nullptr, FALSE, FALSE, nullptr);
}

CPictureEditDlg::~CPictureEditDlg()
{
    // The worker works on the viewer's control: it ends before the control goes.
    WaitForWorker();
    // The window goes here, while the viewer member still exists. OnDestroy then calls
    // WaitForWorker again, which returns at once because the handle is already cleared.
    if (m_hWnd)
        DestroyWindow();
    // Closed last, since a running worker still resets and sets this event.
    if (m_hDone) {
        CloseHandle(m_hDone);
        m_hDone = nullptr;
    }
}

BOOL CPictureEditDlg::Create(CWnd* pParentWnd)
{
    return CDialog::Create(IDD, pParentWnd);
}

// Only the parent is used: class, title, style, rectangle and id come from the dialog template, so
// both overloads make the same window.
BOOL CPictureEditDlg::Create(LPCTSTR, LPCTSTR, DWORD, const RECT&, CWnd* pParentWnd, UINT, CCreateContext*)
{
    return CDialog::Create(IDD, pParentWnd);
}

int CPictureEditDlg::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The viewer is made while the dialog itself is being created, so OnSize, OnShowWindow and
    // LoadPicture test its window before using it.
    m_wndViewer.Create(this);
    return 0;
}

// A result of 0 can be the control's own answer or mean that there is no control window; Ask reads
// both as FALSE.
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
    // The previous picture's worker must be out of the control before a new picture enters it, and
    // its handle must be closed before m_hWorker is overwritten.
    WaitForWorker();
    const CString path = lpszPath ? lpszPath : "";
    // A refused picture leaves the pane as it was: its picture, its tools and its zoom.
    if (!m_wndViewer.LoadPicture(path, m_bFrame))
        return FALSE;
    m_strPicture = path;
    // The remembered place belongs to the previous picture and must not be applied to this one.
    m_bZoomRaised = FALSE;
    // Going through DoCommand sets the control and the pane's fields together: combining adds, the
    // tool is the stroke, and the target is Keep (0).
    DoCommand(32927);
    DoCommand(32898);
    DoCommand(33050);
    if (m_wndViewer.m_hWnd) {
        m_wndViewer.SendMessage(WM_SETZOOM, 0, 0);
        m_wndViewer.UpdateLayout();
    }
    // The handle is stored before the worker may run: it is what the next wait waits for.
    if (!m_wndViewer.m_wndImage.m_hWnd)
        return TRUE;
    HANDLE worker = CreateThread(nullptr, 0, PrepareThreadProc, this, CREATE_SUSPENDED, &m_dwWorkerId);
    // A thread that could not be created does not fail the load: the cut-out stays unprepared and
    // WaitForWorker finds nothing to wait for.
    if (worker) {
        m_hWorker = worker;
        ResumeThread(worker);
    }
    return TRUE;
}

void CPictureEditDlg::ClearPicture()
{
    // The worker reads the control that goes.
    WaitForWorker();
    m_wndViewer.ClearPicture();
    m_strPicture.Empty();
    m_bModified = FALSE;
    // These fields are set directly, so no code goes to the control here; the next LoadPicture
    // sends its own starting commands.
    m_nCombine = 32927;
    m_nEditTarget = m_nMarkTarget = 0;
    m_nTool = 32930;
    m_nTraceSize = pictureedit::kTraceStart;
    m_nOverlay = 32897;
}

DWORD CPictureEditDlg::PrepareThreadProc(LPVOID pParam)
{
    auto* self = static_cast<CPictureEditDlg*>(pParam);
    // Clears the signal an earlier worker may have left, which would otherwise stand while this
    // one is still running.
    ResetEvent(self->m_hDone);
    CImageWnd& ctl = self->m_wndViewer.m_wndImage;
    // Nothing may leave the thread: a failed call only leaves the cut-out unprepared.
    try {
        if (ctl.m_hWnd)
            ctl.CallMenuCom(imagectl::CMD_PREPARE_CUTOUT, 0, 0, 0);
    } catch (CException* e) {
        // MFC exceptions are thrown as pointers, so the catcher has to release them.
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
    // Clearing the handle lets callers wait repeatedly: a second call returns at once instead of
    // closing the handle twice.
    m_hWorker = nullptr;
}

LONG CPictureEditDlg::CodeOf(UINT nID)
{
    using namespace imagectl;
    switch (nID) {
    case 32897:
        return CMD_OUTLINE_ON;
    case 32898:
        return CMD_TOOL_STROKE;
    case 32925:
        return CMD_CLEAR;
    case 32926:
        return CMD_CROP;
    case 32927:
        return CMD_COMBINE_ADD;
    case 32929:
        return CMD_COMBINE_SUBTRACT;
    case 32930:
    case 32931:
    case 32932:
        // The three ids and their codes run in step, so 32931 gives CMD_TOOL_RECT + 1. Renumbering
        // either side breaks this.
        return CMD_TOOL_RECT + static_cast<LONG>(nID - 32930);
    case 32933:
        return CMD_TOOL_TRACE;
    case 32934:
        return CMD_TOOL_OUTLINE_DRAW;
    case 32935:
        return CMD_UNDO;
    case 32936:
        return CMD_REDO;
    case 32937:
        return CMD_SELECT_INVERT;
    case 32941:
        return CMD_TOOL_CIRCLE;
    case 32959:
        return CMD_OUTLINE_OFF;
    case 32960:
        return CMD_DELETE;
    case 33050:
        return CMD_EDIT_FOREGROUND;
    case 33051:
        return CMD_EDIT_BACKGROUND;
    case 33052:
        return CMD_RUN_CUTOUT;
    case 33053:
        return CMD_CLEAR_MARKERS;
    case 34100:
        return CMD_UNUSED_71;
    case 34101:
        return CMD_EDIT_SELECTION;
    default:
        if (nID >= pictureedit::kMinBrush && nID <= 32950)
            return static_cast<LONG>(nID - pictureedit::kBrushToCode);
        if (nID >= 32952 && nID <= 32957)
            return pictureedit::kOverlayFirstCode + static_cast<LONG>(nID - 32952);
        return -1;
    }
}

BOOL CPictureEditDlg::Acts(UINT nID)
{
    switch (nID) {
    // CodeOf gives -1 for these although they act: 32899 and 32924 change the view without a code,
    // and the others send one worked out from m_nBrush or m_nTraceSize.
    case 32899:
    case 32924:
    case 32942:
    case 32951:
    case 32958:
        return TRUE;
    default:
        return CodeOf(nID) >= 0;
    }
}

void CPictureEditDlg::UpdateFromControl(CCmdUI* pCmdUI, const std::function<LONG_PTR(LONG)>& ask)
{
    using namespace imagectl;
    const UINT id = pCmdUI->m_nID;
    const LONG code = CodeOf(id);
    switch (id) {
    case 32927:
    case 32929:
        pCmdUI->Enable(TRUE);
        // The control reports its mode counted from CMD_COMBINE_NEW, so the command's code is
        // brought to the same base before comparing.
        pCmdUI->SetCheck(ask(CMD_GET_COMBINE_MODE) == code - CMD_COMBINE_NEW);
        break;
    case 32930:
    case 32931:
    case 32932:
    case 32933:
    case 32941:
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(ask(CMD_GET_TOOL_TYPE) == ToolTypeOf(code));
        break;
    case 32925:
    case 32926:
    case 32937:
        pCmdUI->Enable(ask(CMD_HAS_SELECTION) != 0);
        break;
    default:
        // The rest of the toolbox does nothing on a page picture.
        pCmdUI->Enable(FALSE);
        pCmdUI->SetCheck(FALSE);
        break;
    }
}

void CPictureEditDlg::DoCommand(UINT nID)
{
    using namespace pictureedit;
    const LONG code = CodeOf(nID);
    switch (nID) {
    case 32897:
    case 32959:
        Send(code);
        m_nOverlay = nID;
        break;
    case 32898:
    case 32930:
    case 32931:
    case 32932:
    case 32934:
    case 32941:
        Send(code);
        m_nTool = nID;
        break;
    case 32899:
        if (m_wndViewer.m_wndImage.m_hWnd)
            m_wndViewer.m_wndImage.SetViewStatus(1);
        // Pan mode is not switched off by the other tools' cases. UpdateCommandUI does that once
        // it sees that m_nTool is no longer 32899.
        m_wndViewer.m_bPanMode = TRUE;
        m_nTool = nID;
        break;
    case 32924:
        m_wndViewer.m_bShowOverview = !m_wndViewer.m_bShowOverview;
        m_wndViewer.ShowOverview();
        break;
    case 32925:
        Send(code);
        m_bModified = TRUE;
        m_wndViewer.UpdateOverview();
        break;
    case 32926:
        Send(code);
        m_wndViewer.UpdateLayout();
        m_bModified = TRUE;
        m_wndViewer.UpdateOverview();
        break;
    case 32927:
    case 32929:
        Send(code);
        m_nCombine = nID;
        break;
    case 32933:
        Send(code);
        // Tested before m_nTool is overwritten: taking up the tool starts at 110, while choosing
        // it again keeps a size such as 113.
        if (m_nTool != 32933)
            m_nTraceSize = kTraceStart;
        m_nTool = nID;
        break;
    case 32935:
    case 32936:
        Send(code);
        // The step taken back or repeated may be a crop, so the layout is renewed as it is after
        // one.
        m_wndViewer.UpdateLayout();
        m_wndViewer.UpdateOverview();
        break;
    case 32937:
    case 32960:
        Send(code);
        break;
    case 34100:
        Send(code);
        // The old place returns only if the zoom is still exactly 100; after a change to 150, say,
        // the view stays. The flag is dropped either way, so an old place cannot come back later.
        if (m_bZoomRaised && m_wndViewer.m_fZoom == kRefineZoom)
            m_wndViewer.SetPlace(m_markPlace);
        m_bZoomRaised = FALSE;
        break;
    case 32942:
        // The brush tool has no code of its own; it sends that of the remembered size, for
        // instance 39 for 32943.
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
    case 33050:
    case 33051:
        Send(code);
        // Refining (34101) changes m_nEditTarget alone, so m_nMarkTarget still tells
        // MarkingCommand which kind of marks to return to.
        m_nEditTarget = m_nMarkTarget = nID == 33050 ? 0 : 1;
        break;
    case 33052:
        // The cut-out uses the control the worker is preparing, so it starts only after the
        // preparation has ended.
        WaitForWorker();
        Send(code);
        break;
    case 33053:
        Send(code);
        DoCommand(32927);
        DoCommand(32898);
        break;
    case 34101:
        Send(code);
        m_nEditTarget = 2;
        // The stroke tool is offered only for targets 0 and 1, so refining moves to 32932 rather
        // than keep a tool whose button is disabled.
        if (m_nTool == 32898) {
            m_nTool = 32932;
            Send(CodeOf(32932));
        }
        // The place is saved before the zoom changes. A view at 40 is remembered and raised to
        // 100; one at 150 is left alone and nothing is saved.
        if (m_wndViewer.m_fZoom < kRefineZoom) {
            m_markPlace = m_wndViewer.GetPlace();
            m_bZoomRaised = TRUE;
            m_wndViewer.OnSetZoom(static_cast<WPARAM>(kRefineZoom), 0);
        }
        break;
    default:
        if (nID >= kMinBrush && nID <= 32950) {
            m_nBrush = nID;
            Send(code);
        } else if (nID >= 32952 && nID <= 32957) {
            Send(code);
            // Shares one field with 32897 and 32959, so choosing a colour unchecks those two.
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
    // A lambda, so that the control is asked only in the cases that need the answer.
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
        } else if (!Acts(id)) {
            // A button or item that would do nothing here is not offered.
            pCmdUI->Enable(FALSE);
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
    // Whether the crop took place is judged by the control's file name, which has to differ from
    // the one read before.
    const CString cropped = ctl.GetImageFile();
    // A refused crop (short of swap space) leaves the present file: undoing would take back the
    // user's own last step, and composing would place the uncropped picture.
    if (cropped == before)
        return CString();
    Send(imagectl::CMD_UNDO);
    // Without this, Redo would offer the user a crop they never made.
    Send(imagectl::CMD_CLEAR_REDO);
    return cropped;
}

BOOL CPictureEditDlg::PreTranslateMessage(MSG* pMsg)
{
    // Caught before the focused child gets the key, and TRUE keeps it from going further.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_DELETE) {
        DoCommand(DeleteCommand());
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
    // The offsets also come off the size, keeping the right and bottom edges flush: a 400 by 300
    // client gives 397 by 298 at (3, 2).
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
    // WM_DESTROY reaches a parent before its children, so the worker ends while the control's
    // window still exists.
    WaitForWorker();
}
