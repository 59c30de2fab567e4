// Documents, views, scrolling views, frames, document templates, recent files and the command line.
#include "platform/window/DocView.h"
#include "platform/window/ControlBar.h"

#include "platform/base/FileSystem.h"
#include "platform/base/ReplaceFile.h"

#include <QFileDialog>
#include <QGuiApplication>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "platform/base/Archive.h"
#include "platform/base/Exceptions.h"
#include "platform/base/File.h"
#include "platform/window/MessageBox.h"
#include "platform/window/WndImpl.h"

namespace {

// Implements documents with their files and views, scrolling, frame layout and command routing,
// and the application's recent files and command line. Opening goes from the application to its
// first template, which makes a document and a frame; the frame makes the view while its own
// window is created, and the view joins the document given in the creation context. Commands pass
// from the frame to the active view, its document and template, then the frame itself and the
// application. Views and frames delete themselves after their windows go, so the order of
// destruction matters.
POSITION IndexToPos(size_t i)
{
    // Index 0 becomes position 1, because a null POSITION marks the end of a walk.
    return reinterpret_cast<POSITION>(static_cast<ULONG_PTR>(i + 1));
}
size_t PosToIndex(POSITION p)
{
    // The position must not be null: 0 would wrap around to the largest size_t.
    return static_cast<size_t>(reinterpret_cast<ULONG_PTR>(p)) - 1;
}

// Takes what follows the last '/': "/home/plans/a.txt" gives "a.txt", and a name without a slash
// comes back whole.
CString FileTitleOf(const CString& path)
{
    std::string s(path.GetString());
    size_t slash = s.find_last_of('/');
    return CString(slash == std::string::npos ? s : s.substr(slash + 1));
}

constexpr const char* kUntitled = "Untitled";

} // namespace

// ---- CWnd parts that know about frames ---------------------------------------------------------------

CFrameWnd* CWnd::GetParentFrame() const
{
    // The walk starts at the parent, so a frame does not find itself; GetTopLevelFrame relies on
    // that to climb.
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (w->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(w);
    return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const
{
    // A frame counts as its own starting point; another window starts at its nearest frame, which
    // may be null.
    CFrameWnd* frame = IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(const_cast<CWnd*>(this))
                                                          : GetParentFrame();
    while (frame) {
        CFrameWnd* up = frame->GetParentFrame();
        if (!up)
            break;
        frame = up;
    }
    return frame;
}

// Sends WM_SIZEPARENT to the children in the ID range with one shared layout record. The bars cut
// their places out of layout.rect as the message reaches them, so the order of the children
// decides who gets which edge. What remains goes to the child nIDLeftOver.
void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch)
{
    AFX_SIZEPARENTPARAMS layout{};
    if (lpRectClient)
        layout.rect = *lpRectClient;
    else
        GetClientRect(&layout.rect);
    layout.bStretch = bStretch;
    HWND leftOver = nullptr;
    for (auto& c : mvwin::ChildrenOf(m_hWnd)) {
        // The left-over window is tested first because the range may include its ID, as with the 0
        // to 0xFFFF that RecalcLayout passes; it must get the remainder and not be asked as a bar.
        if (c->id == nIDLeftOver)
            leftOver = c->hwnd;
        else if (c->id >= nIDFirst && c->id <= nIDLast && (nFlag & reposQuery) == 0)
            ::SendMessage(c->hwnd, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
        else if (c->id >= nIDFirst && c->id <= nIDLast)
            ::SendMessage(c->hwnd, WM_SIZEPARENT, reposQuery, reinterpret_cast<LPARAM>(&layout));
    }
    // A query hands back the remaining rectangle and leaves the left-over window where it is.
    if (nFlag & reposQuery) {
        if (lpRectParam)
            *lpRectParam = layout.rect;
        return;
    }
    // With reposExtra the parameter holds four border widths, not a rectangle: a left of 5 moves
    // the left edge 5 pixels inwards, and a right of 5 does the same from the other side.
    if (nFlag & reposExtra && lpRectParam) {
        layout.rect.left += lpRectParam->left;
        layout.rect.top += lpRectParam->top;
        layout.rect.right -= lpRectParam->right;
        layout.rect.bottom -= lpRectParam->bottom;
    }
    // Bars can take more than the client area has, so width and height are held at 0 or above.
    if (CWnd* view = CWnd::FromHandle(leftOver)) {
        RECT& r = layout.rect;
        view->MoveWindow(r.left, r.top, mv_max(0, static_cast<int>(r.right - r.left)),
                         mv_max(0, static_cast<int>(r.bottom - r.top)), TRUE);
    }
}

// ---- CDocument ------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_CLOSE, &CDocument::OnFileClose)
ON_COMMAND(ID_FILE_SAVE, &CDocument::OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

// The template lets go of the document first, then the views lose their pointers directly.
// RemoveView is not used here, as it would call OnChangedViewList on a document already being
// destroyed.
CDocument::~CDocument()
{
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
    // Views still pointing here must not reach a deleted document.
    for (POSITION p = m_viewList.GetHeadPosition(); p;)
        static_cast<CView*>(m_viewList.GetNext(p))->m_pDocument = nullptr;
}

void CDocument::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle ? lpszTitle : "";
    // The title is shown by the frames, so the frame of each view is told to rebuild its caption.
    for (POSITION p = GetFirstViewPosition(); p;)
        if (CFrameWnd* f = GetNextView(p)->GetParentFrame())
            f->OnUpdateFrameTitle(TRUE);
}

// Sets the path and takes the title from its last part. A null or empty path clears both and is
// not put in the recent files.
void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    m_strPathName = lpszPathName ? lpszPathName : "";
    SetTitle(FileTitleOf(m_strPathName));
    if (bAddToMRU && !m_strPathName.IsEmpty())
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* pView)
{
    // A view already in the list is ignored, so it is not entered or updated twice.
    if (!pView || m_viewList.Find(pView))
        return;
    m_viewList.AddTail(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

// Detaches a view; one that is not in the list changes nothing. OnChangedViewList must stay the
// last step, because with m_bAutoDelete set it can close and delete this document when the list
// has become empty.
void CDocument::RemoveView(CView* pView)
{
    POSITION p = m_viewList.Find(pView);
    if (!p)
        return;
    m_viewList.RemoveAt(p);
    pView->m_pDocument = nullptr;
    OnChangedViewList();
}

POSITION CDocument::GetFirstViewPosition() const
{
    return m_viewList.GetHeadPosition();
}

CView* CDocument::GetNextView(POSITION& rPosition) const
{
    return static_cast<CView*>(m_viewList.GetNext(rPosition));
}

// Tells the views about a change. The sender is left out, as it is expected to have shown its own
// change; a null sender reaches every view in the list.
void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    for (POSITION p = GetFirstViewPosition(); p;) {
        CView* v = GetNextView(p);
        if (v != pSender)
            v->OnUpdate(pSender, lHint, pHint);
    }
}

void CDocument::OnChangedViewList()
{
    // A document whose last view went away closes.
    if (m_viewList.IsEmpty() && m_bAutoDelete)
        OnCloseDocument();
}

void CDocument::DeleteContents() {}

BOOL CDocument::OnNewDocument()
{
    // The old contents go first, then the path, so that the next save asks for a name instead of
    // writing over the earlier file.
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The text comes from the exception when there is one, else from a general sentence chosen by
// bSaving.
void CDocument::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT)
{
    const CString path = lpszPathName ? lpszPathName : "";
    CString text = e ? e->GetMessageText()
                     : CString(bSaving ? "The file could not be written." : "The file could not be read.");
    // A file error names its file itself: the path is said once.
    if (!path.IsEmpty() && text.Find(path) != 0)
        text = path + " : " + text;
    AfxMessageBox(text, MB_ICONEXCLAMATION);
}

// Loads a file in place of the present contents. The file is opened before anything is deleted, so
// a missing or locked file leaves the document as it was; a failure while reading leaves it empty
// and without a path.
BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    CFile file;
    CFileException fe;
    if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
        ReportSaveLoadException(lpszPathName, &fe, FALSE, 0);
        return FALSE;
    }
    DeleteContents();
    // The flag stands while the contents are incomplete and is cleared only after the archive has
    // closed without an exception.
    SetModifiedFlag(TRUE);
    try {
        // With bNoFlushOnDelete the archive's destructor does no flushing of its own when an
        // exception unwinds; the normal path closes it explicitly.
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = this;
        Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        file.Abort();
        DeleteContents();
        // The contents are gone: a later save must not put the emptied document over its old file.
        m_strPathName.Empty();
        ReportSaveLoadException(lpszPathName, e, FALSE, 0);
        // Exceptions are caught by pointer here, so the handler has to release the object after
        // its last use, the report.
        e->Delete();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Serializes into a replacement file that takes the target's name only at Commit. Contents, path
// and modified flag of the document stay as they were when a step fails.
BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    CReplaceFile file;
    CFileException fe;
    if (!file.OpenReplacement(lpszPathName ? lpszPathName : "", &fe)) {
        ReportSaveLoadException(lpszPathName, &fe, TRUE, 0);
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = this;
        Serialize(ar);
        // The archive must be closed before Commit, or data still in its buffer would be missing
        // from the file that takes the name.
        ar.Close();
        // The earlier file is replaced in one step, keeping its permissions, or left whole.
        if (!file.Commit())
            AfxThrowFileException(CFileException::OsErrorToException(errno), errno, file.GetTargetPath());
    } catch (CException* e) {
        file.Abort();
        ReportSaveLoadException(lpszPathName, e, TRUE, 0);
        e->Delete();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::PreCloseFrame(CFrameWnd*) {}

// Destroys the windows of the document's views, empties the contents and, with m_bAutoDelete set,
// deletes the document. Callers must not touch the document afterwards.
void CDocument::OnCloseDocument()
{
    BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE; // the views going away must not close it again
    // The list is read anew from its head on each turn, since destroying one frame can take
    // several views with it.
    while (!m_viewList.IsEmpty()) {
        CView* view = static_cast<CView*>(m_viewList.GetHead());
        CFrameWnd* frame = view->GetParentFrame();
        if (frame) {
            PreCloseFrame(frame);
            frame->DestroyWindow();
        } else {
            view->DestroyWindow();
        }
        // If the view is still at the head, its window's destruction did not detach it; taking it
        // out here lets the loop come to an end.
        if (!m_viewList.IsEmpty() && m_viewList.GetHead() == view)
            RemoveView(view);
    }
    // The flag gets its earlier value back before it decides about the deletion: it was only put
    // aside for the loop.
    m_bAutoDelete = autoDelete;
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

// The default consent for closing a frame is the question about unsaved changes; FALSE keeps the
// frame open.
BOOL CDocument::CanCloseFrame(CFrameWnd*)
{
    return SaveModified();
}

// TRUE means that the caller may go on and drop the contents. That holds for an unmodified
// document, for the answer No, and for Yes with a successful save; Cancel or a failed save gives
// FALSE.
BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    // The question names the file if there is a path, else the title, else "Untitled".
    CString name = m_strPathName.IsEmpty() ? (m_strTitle.IsEmpty() ? CString(kUntitled) : m_strTitle)
                                           : FileTitleOf(m_strPathName);
    CString prompt = "Save changes to " + name + "?";
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    default:
        return TRUE;
    }
}

BOOL CDocument::DoFileSave()
{
    // access also fails for a file that has since been moved or deleted, so that case asks for a
    // name too.
    if (m_strPathName.IsEmpty() || ::access(m_strPathName.GetString(), W_OK) != 0) {
        // Never saved, or the file cannot be written: ask for a name.
        return DoSave(nullptr);
    }
    return DoSave(m_strPathName);
}

// Saves under the given path, or asks for one when it is null or empty. FALSE covers a cancelled
// prompt as well as a failed write. With bReplace FALSE the file is written as a copy and the
// document keeps its former path.
BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    CString newName = lpszPathName ? lpszPathName : "";
    if (newName.IsEmpty()) {
        // The prompt starts from the current path, else from the title, else from "Untitled".
        newName = m_strPathName;
        if (newName.IsEmpty())
            newName = m_strTitle.IsEmpty() ? CString(kUntitled) : m_strTitle;
        CWinApp* app = AfxGetApp();
        if (!app || !app->DoPromptFileName(newName, 0, 0, FALSE, m_pDocTemplate))
            return FALSE;
    }
    // A failed save leaves whatever file had that name untouched (OnSaveDocument writes beside it).
    if (!OnSaveDocument(newName))
        return FALSE;
    // The new name is adopted after the write succeeded, so a failed Save As leaves the path and
    // title alone.
    if (bReplace)
        SetPathName(newName);
    return TRUE;
}

void CDocument::OnFileClose()
{
    if (!SaveModified())
        return;
    OnCloseDocument();
}

void CDocument::OnFileSave()
{
    DoFileSave();
}
void CDocument::OnFileSaveAs()
{
    DoSave(nullptr);
}

// The document's own message map comes first; its template gets what the map did not handle.
BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- CView ------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_INITIALUPDATE, &CView::OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView()
{
    // A view deleted without its window's help still leaves the document's list, which would
    // otherwise hold a dangling pointer.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    // A class is registered only if the caller named none. The redraw styles repaint the whole
    // view when its size changes, and a system colour is passed as a brush by its index plus 1.
    if (!cs.lpszClass)
        cs.lpszClass =
            AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                                reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1)));
    cs.style |= WS_CLIPSIBLINGS;
    return TRUE;
}

// The view deletes itself once its window is gone, so views must be made with new and not used
// after DestroyWindow.
void CView::PostNcDestroy()
{
    delete this;
}

// Joins the view to its document while the window is being created. The creation parameter must be
// null or a CCreateContext; it is cast without a check.
int CView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    auto* ctx = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    if (ctx && ctx->m_pCurrentDoc)
        ctx->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    // The frame drops its pointer here, while the view still exists; otherwise it would route
    // commands and focus to a deleted view.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr);
    CWnd::OnDestroy();
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    // OnPrepareDC must run before OnDraw: a scrolling view sets its mapping mode and origin there.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    // If the base class refuses activation, the active view and the focus stay as they are.
    int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
        return result;
    if (CFrameWnd* frame = GetParentFrame()) {
        // A click on the active view gives it the keys unless they are already in it or in a
        // window of its own (a control edited in place).
        const HWND focus = ::GetFocus();
        // SetActiveView returns at once for the view that is already active, so the second branch
        // calls OnActivateView directly to bring the focus back.
        if (frame->GetActiveView() != this)
            frame->SetActiveView(this);
        else if (focus != m_hWnd && !::IsChild(m_hWnd, focus))
            OnActivateView(TRUE, this, this);
    }
    return result;
}

// Turns the message that InitialUpdateFrame sends down the frame's windows into the virtual call.
LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

void CView::OnPrepareDC(CDC*, CPrintInfo*) {}
void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}
// Without an override any change repaints the whole view; the hints serve derived classes that can
// redraw less.
void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    Invalidate(TRUE);
}

// Takes the focus only when this view is the one being activated, so the deactivation call for the
// old view does not steal it.
void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*)
{
    if (bActivate && pActivateView == this)
        SetFocus();
}

void CView::OnActivateFrame(UINT, CFrameWnd*) {}
BOOL CView::IsSelected(const CObject*) const
{
    return FALSE;
}
BOOL CView::OnScrollBy(CSize, BOOL)
{
    return FALSE;
}

// Passes on to the document what neither the view nor its base class handled.
BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- CScrollView ------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

namespace {

// Logical sizes of a mapping mode in pixels (always positive).
CSize LogicalToDevice(int mapMode, SIZE s)
{
    // In MM_TEXT a logical unit is a pixel, so no device context is needed.
    if (mapMode == MM_TEXT)
        return CSize(s);
    CDC dc;
    // A memory context converts the size for the other modes. Modes whose Y axis points up give a
    // negative height, hence the absolute values.
    dc.CreateCompatibleDC(nullptr);
    dc.SetMapMode(mapMode);
    SIZE d = s;
    dc.LPtoDP(&d);
    return CSize(std::abs(d.cx), std::abs(d.cy));
}

} // namespace

// Stores the size of the contents in pixels with the page and line steps. A step of 0 gets a
// default: a total width of 1000 gives a page of 100 and a line of 10. Before the window exists
// the values are just kept; OnSize sets the bars later.
void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    m_nMapMode = nMapMode;
    m_totalLog = sizeTotal;
    m_totalDev = LogicalToDevice(nMapMode, sizeTotal);
    m_pageDev = LogicalToDevice(nMapMode, sizePage);
    m_lineDev = LogicalToDevice(nMapMode, sizeLine);
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    if (m_hWnd)
        UpdateBars();
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const
{
    nMapMode = m_nMapMode;
    sizeTotal = m_totalDev;
    sizePage = m_pageDev;
    sizeLine = m_lineDev;
}

// The scroll bars themselves hold the position, in pixels; the class keeps no second copy that
// could differ.
CPoint CScrollView::GetDeviceScrollPosition() const
{
    return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
}

// The position in logical units. Mode 0, like MM_TEXT, is taken as pixels; in modes with an upward
// Y axis the result is negative once the view is scrolled down.
CPoint CScrollView::GetScrollPosition() const
{
    CPoint pt = GetDeviceScrollPosition();
    if (m_nMapMode != MM_TEXT && m_nMapMode != 0) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        dc.SetMapMode(m_nMapMode);
        dc.DPtoLP(&pt);
    }
    return pt;
}

void CScrollView::ScrollToDevicePosition(POINT ptDev)
{
    // The bars are read back after setting, and the window moves by the real difference. With a
    // limit of 700, going from 100 to 5000 stops at 700 and shifts the picture by -600, not by
    // -4900.
    CPoint old = GetDeviceScrollPosition();
    SetScrollPos(SB_HORZ, ptDev.x);
    SetScrollPos(SB_VERT, ptDev.y);
    CPoint now = GetDeviceScrollPosition();
    ScrollWindow(old.x - now.x, old.y - now.y);
}

void CScrollView::ScrollToPosition(POINT pt)
{
    CPoint dev(pt);
    if (m_nMapMode != MM_TEXT && m_nMapMode != 0) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        dc.SetMapMode(m_nMapMode);
        dc.LPtoDP(&dev);
        // Upward modes may be given a Y of either sign; both mean a distance down from the top.
        dev.y = std::abs(dev.y);
    }
    // Within the scroll range (SetScrollPos clamps).
    ScrollToDevicePosition(dev);
}

// Decides which bars are needed, sets their ranges and brings the position back into range when
// the window has grown or the contents have shrunk.
void CScrollView::UpdateBars()
{
    // Changing a bar can resize the client area and lead back here through OnSize; the flag ends
    // that recursion.
    if (m_bInsideUpdate || !m_hWnd)
        return;
    m_bInsideUpdate = true;
    auto rec = mvwin::FindWnd(m_hWnd);
    SIZE bar{0, 0};
    // The room is measured as if no bar were shown, so the decision does not depend on the bars
    // there now.
    SIZE room = rec ? mvwin::ClientSizeWithoutBars(*rec, &bar) : SIZE{0, 0};
    // Each bar takes room from the other direction; decide both together.
    bool needH = m_totalDev.cx > room.cx;
    // Take contents of 800 by 590, room of 700 by 600 and bars 16 thick. The width needs a
    // horizontal bar; that leaves a height of 584, less than 590, so the vertical bar is needed as
    // well. The remaining area is 684 by 584.
    bool needV = m_totalDev.cy > room.cy;
    if (needH && !needV)
        needV = m_totalDev.cy > room.cy - bar.cy;
    if (needV && !needH)
        needH = m_totalDev.cx > room.cx - bar.cx;
    CSize avail(room.cx - (needV ? bar.cx : 0), room.cy - (needH ? bar.cy : 0));
    CPoint pos = GetDeviceScrollPosition();
    // The largest position shows the end of the contents at the window's edge; a direction without
    // a bar goes back to 0.
    CPoint target(
        needH ? mv_max(0, mv_min(static_cast<int>(pos.x), static_cast<int>(m_totalDev.cx - avail.cx))) : 0,
        needV ? mv_max(0, mv_min(static_cast<int>(pos.y), static_cast<int>(m_totalDev.cy - avail.cy))) : 0);
    // The maximum is the last pixel, and the page is the visible part. For 1000 pixels with 300
    // visible, that is 999 and 300, so the bar stops at 999 - 300 + 1 = 700, the same limit as
    // target uses. A range of 0 to 0 takes the bar away.
    SCROLLINFO h{sizeof(SCROLLINFO),
                 SIF_RANGE | SIF_PAGE,
                 0,
                 needH ? static_cast<int>(m_totalDev.cx) - 1 : 0,
                 needH ? static_cast<UINT>(avail.cx) : 0,
                 0,
                 0};
    SCROLLINFO v{sizeof(SCROLLINFO),
                 SIF_RANGE | SIF_PAGE,
                 0,
                 needV ? static_cast<int>(m_totalDev.cy) - 1 : 0,
                 needV ? static_cast<UINT>(avail.cy) : 0,
                 0,
                 0};
    SetScrollInfo(SB_HORZ, &h, TRUE);
    SetScrollInfo(SB_VERT, &v, TRUE);
    // A changed position has to move the picture too; an unchanged one is only set again under the
    // new range.
    if (target != pos)
        ScrollToDevicePosition(target);
    else {
        SetScrollPos(SB_HORZ, target.x);
        SetScrollPos(SB_VERT, target.y);
    }
    m_bInsideUpdate = false;
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    if (m_nMapMode)
        pDC->SetMapMode(m_nMapMode);
    // The origin moves up and left by the scroll position, so drawing code can use the same
    // coordinates wherever the view stands. Printing starts at 0, 0, as the screen's position has
    // no meaning on paper.
    CPoint org(0, 0);
    if (!pDC->IsPrinting())
        org = -GetDeviceScrollPosition();
    pDC->SetViewportOrg(org);
    CView::OnPrepareDC(pDC, pInfo);
}

// One code carries both directions, horizontal in the low byte and vertical in the high byte. The
// 0xFF that OnHScroll and OnVScroll put in the other byte matches no case and leaves that
// direction alone. The horizontal scroll codes share the values of the vertical ones, so one
// lambda serves both.
BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll)
{
    CPoint orig = GetDeviceScrollPosition();
    int x = orig.x, y = orig.y;
    auto step = [&](UINT code, int& v, int page, int line, int bar) {
        switch (code) {
        case SB_TOP:
            v = 0;
            break;
        case SB_BOTTOM:
            // OnScrollBy cuts this down to the limit. The difference from the old position, added
            // back there, gives INT_MAX again and does not overflow.
            v = INT_MAX;
            break;
        case SB_LINEUP:
            v -= line;
            break;
        case SB_LINEDOWN:
            v += line;
            break;
        case SB_PAGEUP:
            v -= page;
            break;
        case SB_PAGEDOWN:
            v += page;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The 16-bit position of the message is not enough for large views.
            SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
            GetScrollInfo(bar, &si, SIF_TRACKPOS);
            // While tracking, the bar's full track position is used. At the end of the drag it is
            // preferred too, and nPos counts when the track position is 0.
            v = code == SB_THUMBTRACK ? si.nTrackPos : static_cast<int>(nPos);
            if (code == SB_THUMBPOSITION && si.nTrackPos)
                v = si.nTrackPos;
            break;
        }
        default:
            break;
        }
    };
    step(LOBYTE(nScrollCode), x, m_pageDev.cx, m_lineDev.cx, SB_HORZ);
    step(HIBYTE(nScrollCode), y, m_pageDev.cy, m_lineDev.cy, SB_VERT);
    return OnScrollBy(CSize(x - orig.x, y - orig.y), bDoScroll);
}

// Moves by a distance in pixels, held between 0 and the limit of each bar. TRUE means that the
// position would change; with bDoScroll FALSE that is the whole effect, so a caller can ask
// without scrolling.
BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
    CPoint orig = GetDeviceScrollPosition();
    DWORD style = GetStyle();
    int x = orig.x, y = orig.y;
    // A direction without its bar keeps its position whatever distance was asked for.
    if (style & WS_HSCROLL)
        x = mv_max(0, mv_min(static_cast<int>(orig.x + sizeScroll.cx), GetScrollLimit(SB_HORZ)));
    if (style & WS_VSCROLL)
        y = mv_max(0, mv_min(static_cast<int>(orig.y + sizeScroll.cy), GetScrollLimit(SB_VERT)));
    if (x == orig.x && y == orig.y)
        return FALSE;
    if (bDoScroll) {
        SetScrollPos(SB_HORZ, x);
        SetScrollPos(SB_VERT, y);
        // The picture moves against the position: going from 100 to 130 shifts the contents by
        // -30.
        ScrollWindow(orig.x - x, orig.y - y);
    }
    return TRUE;
}

void CScrollView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    UpdateBars();
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    OnScroll(MAKEWORD(static_cast<BYTE>(nSBCode), 0xFF), nPos);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    OnScroll(MAKEWORD(0xFF, static_cast<BYTE>(nSBCode)), nPos);
}

BOOL CScrollView::OnMouseWheel(UINT nFlags, short zDelta, CPoint)
{
    constexpr int kLinesPerNotch = 3;
    // One notch away from the user is +120 and gives -3 lines, which is towards the start of the
    // contents.
    int lines = -zDelta * kLinesPerNotch / WHEEL_DELTA;
    // Shift turns the wheel across.
    if ((nFlags & MK_SHIFT) && (GetStyle() & WS_HSCROLL))
        return OnScrollBy(CSize(lines * mv_max(1, static_cast<int>(m_lineDev.cx)), 0), TRUE);
    // The vertical bar has precedence; without it the wheel moves the horizontal one. A line step
    // of 0, possible for very small contents, counts as 1 pixel.
    if (GetStyle() & WS_VSCROLL)
        return OnScrollBy(CSize(0, lines * mv_max(1, static_cast<int>(m_lineDev.cy))), TRUE);
    if (GetStyle() & WS_HSCROLL)
        return OnScrollBy(CSize(lines * mv_max(1, static_cast<int>(m_lineDev.cx)), 0), TRUE);
    return FALSE;
}

// ---- CFrameWnd --------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_INITMENUPOPUP()
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_SETMESSAGESTRING, &CFrameWnd::OnSetMessageString)
ON_MESSAGE(WM_POPMESSAGESTRING, &CFrameWnd::OnPopMessageString)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CFrameWnd::OnIdleUpdateCmdUI)
ON_MESSAGE(WM_MENUSELECT, &CFrameWnd::OnMenuSelectMessage)
ON_COMMAND_EX_RANGE(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_FIRST + 26, &CFrameWnd::OnBarCheck)
ON_UPDATE_COMMAND_UI_RANGE(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_FIRST + 26,
                           &CFrameWnd::OnUpdateControlBarMenu)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

// Keyboard messages go through the accelerator table before the usual translation, so a shortcut
// is used up and does not reach the focused control as a key.
BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable &&
        ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg))
        return TRUE;
    return CWnd::PreTranslateMessage(pMsg);
}

namespace mvframe {
// The frame destroyed last on this thread: a frame whose creation failed may already have deleted
// itself by the time its creator looks at it.
thread_local const CFrameWnd* t_lastDeleted = nullptr;
} // namespace mvframe

// The address is recorded for comparison alone: CreateNewFrame uses it to learn whether a failed
// frame has already been deleted.
CFrameWnd::~CFrameWnd()
{
    mvframe::t_lastDeleted = this;
    if (m_hAccelTable)
        ::DestroyAcceleratorTable(m_hAccelTable);
    // Destroying a window also destroys the menu attached to it, so the handle may be stale by now
    // and is checked first.
    if (m_hMenuDefault && ::IsMenu(m_hMenuDefault))
        ::DestroyMenu(m_hMenuDefault);
    // The application must not keep a main window that no longer exists.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass =
            AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_BTNFACE + 1)));
    return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR, DWORD dwExStyle, CCreateContext* pContext)
{
    m_strTitle = lpszWindowName ? lpszWindowName : "";
    int cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
    // With CW_USEDEFAULT as left edge the rectangle holds no real size, and right minus left would
    // overflow; width and height then stay at their defaults.
    if (rect.left != CW_USEDEFAULT) {
        cx = rect.right - rect.left;
        cy = rect.bottom - rect.top;
    }
    // The FWS_ bits belong to the frame class and are taken out before the style reaches the
    // window; LoadFrame has already read the one it needs.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle & ~FWS_ADDTOTITLE & ~FWS_PREFIXTITLE,
                    rect.left, rect.top, cx, cy, pParentWnd ? pParentWnd->m_hWnd : nullptr, m_hMenuDefault,
                    pContext);
}

// Loads title, menu and shortcuts under one resource number and then creates the window. The
// loading must come first because Create passes m_hMenuDefault on. A title, menu or table set
// beforehand is kept.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    CWinApp* app = AfxGetApp();
    // The title is the first part of the resource string; the menu and keys share its number.
    CString strings;
    if (m_strTitle.IsEmpty() && strings.LoadString(nIDResource)) {
        std::string all(strings.GetString());
        // Cut at the first line break: "Editor\nPlan\nPlan Files" gives "Editor". Without a break
        // the whole string is used.
        m_strTitle = CString(all.substr(0, all.find('\n')));
    }
    if (m_strTitle.IsEmpty())
        m_strTitle = app && app->m_pszAppName ? app->m_pszAppName : "";
    m_bAddToTitle = (dwDefaultStyle & FWS_ADDTOTITLE) != 0;
    if (!m_hMenuDefault)
        m_hMenuDefault = ::LoadMenu(nullptr, MAKEINTRESOURCE(nIDResource));
    if (!m_hAccelTable)
        m_hAccelTable = ::LoadAccelerators(nullptr, MAKEINTRESOURCE(nIDResource));
    // After a failure no member is touched, because the frame may have deleted itself during the
    // failed creation.
    if (!Create(nullptr, m_strTitle, dwDefaultStyle, rectDefault, pParentWnd, nullptr, 0, pContext))
        return FALSE;
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    auto* ctx = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    // The client windows are made before the first layout, so that the view takes part in it. A
    // result of -1 makes the window's creation fail.
    if (!OnCreateClient(lpcs, ctx))
        return -1;
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

// Makes a view from the class in the context. An object that is not a window is deleted, and so is
// a view that got no window; null then makes OnCreateClient fail.
CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    CObject* obj = pContext->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(obj);
    if (!view) {
        delete obj;
        return nullptr;
    }
    // The size of 0 is provisional: RecalcLayout gives the view its place, finding it by the ID
    // nID.
    if (!view->CreateEx(WS_EX_CLIENTEDGE, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this,
                        nID, pContext)) {
        // A view whose window never came into being does not delete itself.
        if (!view->m_hWnd)
            delete view;
        return nullptr;
    }
    return view;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* old = m_pViewActive;
    if (old == pViewNew)
        return;
    // The pointer changes before the two calls, so a handler that asks for the active view already
    // gets the new one. The old view is told first, then the new one.
    m_pViewActive = pViewNew;
    if (bNotify && old)
        old->OnActivateView(FALSE, pViewNew, old);
    if (bNotify && pViewNew)
        pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* v = GetActiveView();
    return v ? v->GetDocument() : nullptr;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    // Moving bars and view can cause further layout requests; they are dropped while one is
    // running.
    if (m_bInRecalcLayout || !m_hWnd)
        return;
    m_bInRecalcLayout = TRUE;
    m_bDelayLayout = FALSE;
    // Every child answers: bars with IDs outside the frame's own range (rulers, panes) take their
    // place as well; windows that are no bars ignore the message.
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
    m_bInRecalcLayout = FALSE;
}

// Finishes a newly made or reused frame: chooses a view, sends the initial update, shows the
// window and activates the view.
void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    CView* view = GetActiveView();
    if (!view) {
        // Without an active view the first pane is taken if it is a view. It is set without
        // notice, since its activation follows below, after the first update.
        CWnd* pane = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
        if (pane && pane->IsKindOf(RUNTIME_CLASS(CView))) {
            view = static_cast<CView*>(pane);
            SetActiveView(view, FALSE);
        }
    }
    if (bMakeVisible) {
        // The update comes before showing, so views can set up their contents and scroll sizes
        // before they are seen.
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
        ActivateFrame();
        if (view)
            view->OnActivateView(TRUE, view, view);
    }
    OnUpdateFrameTitle(TRUE);
}

// A command of -1 means that the frame chooses by itself: an already visible window is shown as it
// is, a hidden one in its normal state.
void CFrameWnd::ActivateFrame(int nCmdShow)
{
    if (nCmdShow == -1) {
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd == this && app->m_nCmdShow != -1) {
            // The main window's first show follows the program's show state.
            nCmdShow = app->m_nCmdShow;
            // The program's show state is used up with the first show; later calls go by the
            // window's own state.
            app->m_nCmdShow = -1;
        } else {
            nCmdShow = IsWindowVisible() ? SW_SHOW : SW_SHOWNORMAL;
        }
    }
    ShowWindow(nCmdShow);
    if (nCmdShow != SW_HIDE)
        BringWindowToTop();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!m_hWnd)
        return;
    CDocument* doc = GetActiveDocument();
    CString title = m_strTitle;
    if (bAddToTitle && m_bAddToTitle && doc) {
        CString docTitle = doc->GetTitle().IsEmpty() ? CString(kUntitled) : doc->GetTitle();
        // Gives for example "a.txt - Editor", or the document's title alone when the frame has
        // none.
        title = m_strTitle.IsEmpty() ? docTitle : docTitle + " - " + m_strTitle;
    }
    SetWindowText(title);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The active view (and through it its document) first, then the frame, then the application.
    if (CView* view = GetActiveView(); view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Asks the active document for consent; a refusal leaves the window open.
void CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this))
        return;
    MvCloseAfterConsent();
}

void CFrameWnd::MvCloseAfterConsent()
{
    CDocument* doc = GetActiveDocument();
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // Without an active document OnClose has asked nobody, so the application's documents are
        // asked here.
        if (!doc && !app->SaveAllModified())
            return;
        // The handle is copied because this object may be gone after the next call, and its
        // members could not be read then.
        HWND self = m_hWnd;
        app->CloseAllDocuments(FALSE);
        // Closing the documents destroys their frames, this one among them (and deletes it).
        if (!::IsWindow(self))
            return;
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    CWnd::OnDestroy();
}

// Ends the message loop when the main window goes, then deletes the frame. Frames must therefore
// be made with new.
void CFrameWnd::PostNcDestroy()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    delete this;
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    // A minimized frame has no useful client area, so its layout is kept until it is restored.
    CWnd::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    // The frame hands the focus on to its active view, so keys go there when the window is
    // activated.
    if (CView* view = GetActiveView(); view && view->m_hWnd)
        view->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC)
{
    // The view covers the client area; only what bars and view leave is erased.
    return CWnd::OnEraseBkgnd(pDC);
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    // The system menu is left out, as its items are not commands of the program.
    if (!bSysMenu)
        MvUpdateMenuItems(this, pPopupMenu, m_bAutoMenuEnable);
}

// ---- document templates -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
    m_strDocStrings.LoadString(nIDResource);
}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    if (pDoc->m_pDocTemplate == this)
        pDoc->m_pDocTemplate = nullptr;
}

// Makes a document from the runtime class and ties it to this template. Null means that there is
// no class or that its object is no CDocument.
CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_pDocClass)
        return nullptr;
    CObject* obj = m_pDocClass->CreateObject();
    auto* doc = dynamic_cast<CDocument*>(obj);
    if (!doc) {
        delete obj;
        return nullptr;
    }
    AddDocument(doc);
    return doc;
}

// Makes a frame with its view for a document. The context lives on the stack and is valid just
// while LoadFrame runs, so windows must take what they need from it during creation.
CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    if (!m_pFrameClass)
        return nullptr;
    CCreateContext ctx;
    ctx.m_pCurrentFrame = pOther;
    ctx.m_pCurrentDoc = pDoc;
    ctx.m_pNewViewClass = m_pViewClass;
    ctx.m_pNewDocTemplate = this;
    CObject* obj = m_pFrameClass->CreateObject();
    auto* frame = dynamic_cast<CFrameWnd*>(obj);
    if (!frame) {
        delete obj;
        return nullptr;
    }
    // Cleared first, because a new frame can get the address of one deleted earlier and would
    // otherwise look deleted already.
    mvframe::t_lastDeleted = nullptr;
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx)) {
        // A frame whose window came to be deletes itself when destroyed, also when creation failed.
        if (mvframe::t_lastDeleted != frame && !frame->m_hWnd)
            delete frame;
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

// Stops at the first refusal. Documents saved before it stay saved.
BOOL CDocTemplate::SaveAllModified()
{
    for (POSITION p = GetFirstDocPosition(); p;)
        if (!GetNextDoc(p)->SaveModified())
            return FALSE;
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    // Starts from the first position each time because closing may delete the document. The loop
    // relies on the closed document leaving the template, as its destructor does through
    // RemoveDocument.
    while (POSITION p = GetFirstDocPosition())
        GetNextDoc(p)->OnCloseDocument();
}

// The strings are parts of one text divided by line breaks. For "Editor\nPlan\nPlan Files", index
// 0 gives "Editor" and index 2 "Plan Files". A part that is absent or empty gives FALSE and an
// empty string.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    std::string all(m_strDocStrings.GetString());
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        size_t nl = all.find('\n', start);
        if (nl == std::string::npos) {
            rString.Empty();
            return FALSE;
        }
        start = nl + 1;
    }
    size_t end = all.find('\n', start);
    rString = CString(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    return !rString.IsEmpty();
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // The document may outlive the template; without this its destructor would call a deleted
    // object.
    if (m_pOnlyDoc)
        m_pOnlyDoc->m_pDocTemplate = nullptr;
}

// With at most one document, a fixed marker is enough as position.
POSITION CSingleDocTemplate::GetFirstDocPosition() const
{
    return m_pOnlyDoc ? BEFORE_START_POSITION : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const
{
    CDocument* doc = rPos == BEFORE_START_POSITION ? m_pOnlyDoc : nullptr;
    // The walk ends after one step, whether or not there was a document.
    rPos = nullptr;
    return doc;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    if (m_pOnlyDoc == pDoc)
        m_pOnlyDoc = nullptr;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString name;
    if (!GetDocString(name, docName) || name.IsEmpty())
        name = kUntitled;
    pDocument->SetTitle(name);
}

// Opens a path, or starts an empty document when the path is null. An existing document and its
// frame are used again, after the user had a chance to save; otherwise both are made here. Null
// means refused or failed.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* doc = m_pOnlyDoc;
    CFrameWnd* frame = nullptr;
    bool created = false;
    if (doc) {
        if (!doc->SaveModified())
            return nullptr;
        POSITION p = doc->GetFirstViewPosition();
        if (p)
            frame = doc->GetNextView(p)->GetParentFrame();
    } else {
        doc = CreateNewDocument();
        if (!doc)
            return nullptr;
        created = true;
    }
    if (!frame) {
        // When creation fails, the half-made view leaves the document and could close it. The
        // document is then deleted below if it was made here, and must not be deleted twice.
        BOOL autoDelete = doc->m_bAutoDelete;
        doc->m_bAutoDelete = FALSE; // a frame that fails must not take the document with it
        frame = CreateNewFrame(doc, nullptr);
        doc->m_bAutoDelete = autoDelete;
        if (!frame) {
            if (created)
                delete doc;
            return nullptr;
        }
    }
    if (!lpszPathName) {
        SetDefaultTitle(doc);
        // A frame made here is destroyed again on failure, and its view goes with it; a frame that
        // was there before stays open.
        if (!doc->OnNewDocument()) {
            if (created)
                frame->DestroyWindow();
            return nullptr;
        }
    } else {
        doc->BeginWaitCursor();
        BOOL ok = doc->OnOpenDocument(lpszPathName);
        doc->EndWaitCursor();
        if (!ok) {
            if (created)
                frame->DestroyWindow();
            return nullptr;
        }
        // The path is set after a successful load, so a file that could not be read does not give
        // its name to the document.
        doc->SetPathName(lpszPathName);
    }
    CWinApp* app = AfxGetApp();
    // This must precede InitialUpdateFrame: ActivateFrame applies the program's show state only to
    // the main window.
    if (app && created && !app->m_pMainWnd)
        app->m_pMainWnd = frame;
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}

// ---- recent files --------------------------------------------------------------------------------------

CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize, int)
    : m_nStart(nStart), m_strSectionName(lpszSection ? lpszSection : ""),
      m_strEntryFormat(lpszEntryFormat ? lpszEntryFormat : ""), m_nSize(mv_max(0, mv_min(nSize, 16)))
{
}

// An index outside the list gives an empty string, which callers take as no entry.
CString CRecentFileList::operator[](int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_names[static_cast<size_t>(nIndex)] : CString();
}

// Puts the path at the front. With a, b, c in the list, adding c gives c, a, b; adding d to a full
// list of three drops the last one.
void CRecentFileList::Add(LPCTSTR lpszPathName)
{
    if (!lpszPathName || !*lpszPathName || m_nSize == 0)
        return;
    CString path(lpszPathName);
    m_names.erase(std::remove(m_names.begin(), m_names.end(), path), m_names.end());
    m_names.insert(m_names.begin(), path);
    if (GetCount() > m_nSize)
        m_names.resize(static_cast<size_t>(m_nSize));
    // Kept in the settings at once, so the list survives a run that does not end normally.
    WriteList();
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex >= 0 && nIndex < GetCount())
        m_names.erase(m_names.begin() + nIndex);
    WriteList();
}

namespace {

// Builds the settings key from a printf format that takes one int: "File%d" with 1 gives "File1".
// Longer names are cut at 63 characters.
CString MruEntryName(const CString& format, int n)
{
    char entry[64];
    std::snprintf(entry, sizeof entry, format.IsEmpty() ? "File%d" : format.GetString(), n);
    return CString(entry);
}

} // namespace

void CRecentFileList::ReadList()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    m_names.clear();
    for (int i = 0; i < m_nSize; ++i) {
        CString path = app->GetProfileString(m_strSectionName, MruEntryName(m_strEntryFormat, i + 1), "");
        // Empty slots and repeated paths are passed over, so gaps in the settings close up in the
        // list.
        if (!path.IsEmpty() && std::find(m_names.begin(), m_names.end(), path) == m_names.end())
            m_names.push_back(path);
    }
}

void CRecentFileList::WriteList()
{
    CWinApp* app = AfxGetApp();
    if (!app || m_nSize == 0)
        return;
    // All slots are written, also those past the end of the list. A null value is the settings
    // call's way of removing an entry, so old names do not return after the list has become
    // shorter.
    for (int i = 0; i < m_nSize; ++i)
        app->WriteProfileString(m_strSectionName, MruEntryName(m_strEntryFormat, i + 1),
                                i < GetCount() ? m_names[static_cast<size_t>(i)].GetString() : nullptr);
}

// Replaces the recent-file items in the menu, starting at the position of the item being updated.
void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI)
{
    CMenu* menu = pCmdUI->m_pMenu;
    if (!menu)
        return;
    // The placeholder's text is read once, before its item is deleted, so it can be shown again
    // when the list is empty.
    if (m_strOriginal.IsEmpty())
        menu->GetMenuString(pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);
    // Take out the entries shown before, then show the list (or the placeholder).
    UINT at = pCmdUI->m_nIndex;
    for (int i = 0; i < m_nSize; ++i)
        menu->DeleteMenu(pCmdUI->m_nID + static_cast<UINT>(i), MF_BYCOMMAND);
    if (m_names.empty()) {
        menu->InsertMenu(at, MF_BYPOSITION | MF_STRING | MF_GRAYED, pCmdUI->m_nID, m_strOriginal);
        pCmdUI->m_bEnableChanged = TRUE;
        return;
    }
    for (int i = 0; i < GetCount(); ++i) {
        char label[16];
        // The shortcut digit is the last digit of the number: entry 1 has "&1", entry 10 has "&0",
        // and entry 11 has "&1" again.
        std::snprintf(label, sizeof label, "&%d ", (i + 1) % 10);
        // The name as it is: an '&' in it is no key of the item.
        CString name = FileTitleOf(m_names[static_cast<size_t>(i)]);
        name.Replace("&", "&&");
        CString text = CString(label) + name;
        menu->InsertMenu(at + static_cast<UINT>(i), MF_BYPOSITION | MF_STRING,
                         pCmdUI->m_nID + static_cast<UINT>(i), text);
    }
    // Moves the index to the last inserted item, so the menu walk goes on behind the list: three
    // files from index 5 leave it at 7. The item count is refreshed because it has changed too.
    pCmdUI->m_nIndex += static_cast<UINT>(GetCount()) - 1;
    pCmdUI->m_nIndexMax = menu->GetMenuItemCount();
    pCmdUI->m_bEnableChanged = TRUE;
}

// ---- command line ----------------------------------------------------------------------------------

void CCommandLineInfo::ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL)
{
    // Flags choose the command, ignoring case, and unknown ones change nothing. With "pt" the
    // plain parameters that follow are counted as file, printer, driver and port.
    CString p(pszParam ? pszParam : "");
    if (bFlag) {
        if (p.CompareNoCase("pt") == 0) {
            m_nShellCommand = FilePrintTo;
            m_nPrintToArgs = 0;
        } else if (p.CompareNoCase("p") == 0) {
            m_nShellCommand = FilePrint;
        } else if (p.CompareNoCase("dde") == 0) {
            m_nShellCommand = FileDDE;
        } else if (p.CompareNoCase("Embedding") == 0) {
            m_bRunEmbedded = TRUE;
            m_bShowSplash = FALSE;
        } else if (p.CompareNoCase("Automation") == 0) {
            m_bRunAutomated = TRUE;
            m_bShowSplash = FALSE;
        } else if (p.CompareNoCase("Register") == 0 || p.CompareNoCase("Regserver") == 0) {
            m_nShellCommand = AppRegister;
        } else if (p.CompareNoCase("Unregister") == 0 || p.CompareNoCase("Unregserver") == 0) {
            m_nShellCommand = AppUnregister;
        }
        return;
    }
    // The first plain parameter is the file. It turns the default command into opening, but leaves
    // a print command chosen by an earlier flag.
    if (m_strFileName.IsEmpty()) {
        m_strFileName = p;
        if (m_nShellCommand == FileNew)
            m_nShellCommand = FileOpen;
        return;
    }
    if (m_nShellCommand == FileOpen) {
        m_moreFileNames.push_back(p);
        return;
    }
    if (m_nShellCommand == FilePrintTo) {
        // After the file: printer, driver and port.
        if (m_nPrintToArgs == 0)
            m_strPrinterName = p;
        else if (m_nPrintToArgs == 1)
            m_strDriverName = p;
        else if (m_nPrintToArgs == 2)
            m_strPortName = p;
        // The count goes on past the port, so further parameters are ignored.
        ++m_nPrintToArgs;
    }
}

// ---- the application's document work ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, &CWinApp::OnUpdateRecentFileMenu)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, &CWinApp::OnOpenRecentFile)
END_MESSAGE_MAP()

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    if (pTemplate)
        m_templates.push_back(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    return m_templates.empty() ? nullptr : IndexToPos(0);
}

// Returns the template at pos and moves pos on, to null after the last one. It must be given a
// non-null position.
CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    size_t i = PosToIndex(pos);
    CDocTemplate* t = i < m_templates.size() ? m_templates[i] : nullptr;
    pos = i + 1 < m_templates.size() ? IndexToPos(i + 1) : nullptr;
    return t;
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    // The first registered template opens the file; without one nothing can be opened.
    if (m_templates.empty())
        return nullptr;
    return m_templates.front()->OpenDocumentFile(lpszFileName);
}

// Replaces the recent-file list with one read from the settings. A maximum of 0 leaves the program
// without a list, which the other methods test for.
void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (nMaxMRU == 0)
        return;
    m_pRecentFileList = new CRecentFileList(0, "Recent File List", "File%d", static_cast<int>(nMaxMRU));
    m_pRecentFileList->ReadList();
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(lpszPathName);
}

// Asks template by template and stops at the first refusal, so closing can still be called off.
BOOL CWinApp::SaveAllModified()
{
    for (CDocTemplate* t : m_templates)
        if (!t->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    for (CDocTemplate* t : m_templates)
        t->CloseAllDocuments(bEndSession);
}

void CWinApp::OnFileNew()
{
    // A null path asks the template for an empty document.
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    CString name;
    if (DoPromptFileName(name, 0, 0, TRUE, nullptr))
        OpenDocumentFile(name);
}

BOOL CWinApp::OnOpenRecentFile(UINT nID)
{
    if (!m_pRecentFileList)
        return FALSE;
    // The command IDs run in step with the list: ID_FILE_MRU_FILE1 + 2 is index 2. An index past
    // the end gives an empty path, and FALSE then leaves the command unhandled.
    int index = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    CString path = (*m_pRecentFileList)[index];
    if (path.IsEmpty())
        return FALSE;
    if (!OpenDocumentFile(path))
        m_pRecentFileList->Remove(index);
    return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    if (m_pRecentFileList)
        m_pRecentFileList->UpdateMenu(pCmdUI);
    else
        pCmdUI->Enable(FALSE);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    // Argument 0 is the program itself. "-pt" reaches ParseParam as the flag "pt", while a single
    // "-" is passed on as a plain parameter.
    for (int i = 1; i < __argc; ++i) {
        const char* arg = __argv[i];
        BOOL flag = (arg[0] == '-' || arg[0] == '/') && arg[1] != '\0' && arg[0] != '\0';
        // A leading '/' is a flag only when the rest is a known word; a path may start with '/'.
        if (arg[0] == '/' && std::string(arg).find('/', 1) != std::string::npos)
            flag = FALSE;
        rCmdInfo.ParseParam(flag ? arg + 1 : arg, flag, i == __argc - 1);
    }
}

// Carries out what ParseCommandLine found. By the framework's custom, FALSE tells the program not
// to enter its message loop.
BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // Through the command map, so that the program's own File New runs.
        if (!m_pMainWnd || !m_pMainWnd->OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr))
            OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr) || (OnFileNew(), true);
        // The command's handler gives no result of its own, so success is read from whether a main
        // window exists.
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        // Printing itself is done by the view's print command.
        if (!OpenDocumentFile(rCmdInfo.m_strFileName))
            return FALSE;
        if (m_pMainWnd)
            m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
        // FALSE although the file was opened: a run started for printing is finished after it.
        return FALSE;
    case CCommandLineInfo::AppRegister:
    case CCommandLineInfo::AppUnregister:
        return FALSE;
    default:
        return TRUE;
    }
}

// Asks for a file name; fileName proposes one and is changed only when the user chose. A hook can
// answer in place of the dialog, and it is asked before the platform check so that it also works
// without a screen.
BOOL CWinApp::DoPromptFileName(CString& fileName, UINT, DWORD, BOOL bOpenFileDialog, CDocTemplate* pTemplate)
{
    MvModalQuestion q;
    q.kind = MV_MODAL_FILEDIALOG;
    q.openFile = bOpenFileDialog;
    q.fileName = fileName;
    // A template adds its file type: filter "Plans" with extension ".pln" gives "Plans|*.pln||".
    if (pTemplate) {
        CString filter, ext;
        pTemplate->GetDocString(filter, CDocTemplate::filterName);
        pTemplate->GetDocString(ext, CDocTemplate::filterExt);
        if (!filter.IsEmpty())
            q.filter = filter + "|*" + ext + "||";
    }
    int answer = IDCANCEL;
    if (MvAskModalHook(q, &answer)) {
        if (answer != IDOK)
            return FALSE;
        fileName = q.fileName;
        return TRUE;
    }
    if (QGuiApplication::platformName() == "offscreen")
        return FALSE; // nobody can choose
    QString chosen =
        bOpenFileDialog
            ? QFileDialog::getOpenFileName(nullptr, QString(), QString::fromUtf8(fileName.GetString()))
            : QFileDialog::getSaveFileName(nullptr, QString(), QString::fromUtf8(fileName.GetString()));
    // An empty result is a cancelled dialog.
    if (chosen.isEmpty())
        return FALSE;
    fileName = CString(chosen.toStdString());
    return TRUE;
}
