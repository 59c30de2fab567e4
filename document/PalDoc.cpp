#include "document/PalDoc.h"

#include <unistd.h>

#include <filesystem>

#include "app/Aid.h"
#include "app/PalApp.h"
#include "dibcore/DibFile.h"
#include "dialogs/LayersDlg.h"
#include "document/PalLine.h"
#include "document/PalObj.h"
#include "document/PalOleObj.h"
#include "document/PalPaper.h"
#include "document/PalUndo.h"
#include "frame/MainFrm.h"
#include "frame/Navigator.h"
#include "platform/shell/Volumes.h"
#include "view/PalView.h"

IMPLEMENT_DYNCREATE(CPalDoc, COleDocument)

namespace paldoc_impl {

// The saved pages are offered beside the pictures, and by the default choice. The picture types
// are those the installed image library reads.
struct OpenFilter {
    CString filter;
    int index = 1; // "Pictures and Orvane Files"
};
OpenFilter MakeOpenFilter()
{
    OpenFilter open;
    int types = 0;
    const CString pictures = ThReadablePatterns();
    open.filter = ThReadableFilter(&types) + "All Image Files (*.*)|" + pictures + "|" +
                  "Orvane Files (*.orv)|*.orv|" + "Pictures and Orvane Files|" + pictures + ";*.orv|" +
                  "All Files(*.*)|*.*||";
    open.index = types + 3;
    return open;
}
constexpr const char* kSaveFilter = "Orvane Files (*.orv)|*.orv||";
constexpr const char* kDocExt = "orv";
constexpr const char* kUntitledFile = "untitled";
constexpr const char* kUntitledDoc = "Untitled";

// Asks for a file with the common file dialog; FALSE when cancelled.
BOOL PromptFile(BOOL bOpen, const CString& folder, const CString& name, LPCTSTR defExt, DWORD flags,
                LPCTSTR filter, int filterIndex, CString& chosen)
{
    CFileDialog dlg(bOpen, defExt, name.IsEmpty() ? nullptr : name.GetString(), flags, filter);
    dlg.m_ofn.lpstrInitialDir = folder;
    dlg.m_ofn.nFilterIndex = static_cast<DWORD>(filterIndex);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    chosen = dlg.GetPathName();
    return !chosen.IsEmpty();
}

// The start folder of a file dialog: the remembered folder, or the folder of a remembered file (the
// program's own folder stands for none), else the user's pictures, documents or home folder. The
// picture dialogs keep a folder under the same name as File > Open keeps a file.
CString StartFolder(const CString& last)
{
    return MvFileDialogStartFolder(last, PalGetApp() ? PalGetApp()->m_strExeFolder.GetString() : nullptr);
}

// What Save As offers: the document's own name, in its own folder while that folder is there (its
// file may be gone); a page never saved is "untitled", in the folder of the last document saved.
// Another document's name would only lead to writing over it.
void SaveAsOffer(const CString& own, const CString& last, CString& folder, CString& name)
{
    name = kUntitledFile;
    folder = StartFolder(last);
    if (own.IsEmpty())
        return;
    const std::filesystem::path path(own.GetString());
    name = path.stem().c_str();
    std::error_code ec;
    if (path.has_parent_path() && std::filesystem::is_directory(path.parent_path(), ec))
        folder = path.parent_path().c_str();
}

void WriteLastPath(LPCTSTR entry, const CString& path)
{
    if (CPalApp* app = PalGetApp())
        app->WriteProfileString("LastPaths", entry, path);
}

// Changed, or holding an in-place item that changed.
BOOL HasChanges(CPalDoc& doc)
{
    if (doc.IsModified())
        return TRUE;
    CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    CView* pView = pFrame ? pFrame->GetActiveView() : nullptr;
    COleClientItem* pItem = pView ? doc.GetInPlaceActiveItem(pView) : nullptr;
    return pItem && pItem->IsModified();
}

// Writes with store into memory, then reads it back with load; both archives know the document.
template <class Store, class Load>
void RoundTrip(CDocument* pDoc, Store store, Load load)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = pDoc;
        store(ar);
        ar.Close();
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = pDoc;
    load(ar);
    ar.Close();
}

CString LoadText(UINT nID, LPCTSTR lpszFallback)
{
    CString s;
    if (!s.LoadString(nID))
        s = lpszFallback;
    return s;
}

} // namespace paldoc_impl

BEGIN_MESSAGE_MAP(CPalDoc, COleDocument)
ON_COMMAND(ID_FILE_OPEN, &CPalDoc::OnFileOpen)
ON_COMMAND(ID_FILE_SAVE, &CPalDoc::OnCmdFileSave)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, &CPalDoc::OnUpdateFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, &CPalDoc::OnCmdFileSaveAs)
ON_COMMAND(ID_EDIT_UNDO, &CPalDoc::OnEditUndo)
ON_COMMAND(ID_EDIT_REDO, &CPalDoc::OnEditRedo)
ON_UPDATE_COMMAND_UI(ID_OLE_VERB_FIRST, &CPalDoc::OnUpdateObjectVerbMenu)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, &CPalDoc::OnUpdateEditUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, &CPalDoc::OnUpdateEditRedo)
ON_COMMAND(CPalDoc::ID_PAPER_SHOW, &CPalDoc::OnPaperShow)
ON_UPDATE_COMMAND_UI(CPalDoc::ID_PAPER_SHOW, &CPalDoc::OnUpdatePaperShow)
ON_COMMAND(ID_FILE_PAGE_SETUP, &CPalDoc::OnFilePageSetup)
ON_UPDATE_COMMAND_UI(ID_FILE_PAGE_SETUP, &CPalDoc::OnUpdateFilePageSetup)
ON_COMMAND(CPalDoc::ID_PAPER_COLOR, &CPalDoc::OnPaperColor)
ON_UPDATE_COMMAND_UI(CPalDoc::ID_PAPER_COLOR, &CPalDoc::OnUpdatePaperColor)
ON_COMMAND(CPalDoc::ID_PAPER_PICTURE, &CPalDoc::OnPaperPicture)
ON_UPDATE_COMMAND_UI(CPalDoc::ID_PAPER_PICTURE, &CPalDoc::OnUpdatePaperPicture)
ON_COMMAND(CPalDoc::ID_PAPER_FILL_EFFECT, &CPalDoc::OnPaperFillEffect)
ON_UPDATE_COMMAND_UI(CPalDoc::ID_PAPER_FILL_EFFECT, &CPalDoc::OnUpdatePaperFillEffect)
END_MESSAGE_MAP()

CPalDoc::CPalDoc()
{
    EnableCompoundFile(TRUE);
    m_pCurPaper = nullptr;
    ResetState();
    // Pictures are saved whole: a JPEG at every save would lose a little more of them each time.
    m_bCompressPictures = FALSE;
    m_nUndoPos = -1;
}

CPalDoc::~CPalDoc()
{
    PurgeContents();
}

void CPalDoc::ResetState()
{
    m_nCurPage = 0;
    m_bGeometricRelease = FALSE;
    m_bDroppingUndo = FALSE;
    m_bReplayingUndo = FALSE;
    m_nUndoLimit = kUndoLimit;
    m_strUndoLabel.Empty();
    m_strRedoLabel.Empty();
}

// ---- contents -----------------------------------------------------------------------------------------

void CPalDoc::PushUndo(CPalUndo* pUndo)
{
    if (m_undo.GetCount() >= m_nUndoLimit) {
        auto* pOldest = static_cast<CPalUndo*>(m_undo.RemoveTail());
        delete pOldest;
    }
    m_undo.AddHead(pUndo);
}

void CPalDoc::DropNewestUndo()
{
    if (m_undo.IsEmpty())
        return;
    auto* pUndo = static_cast<CPalUndo*>(m_undo.RemoveHead());
    m_bDroppingUndo = TRUE;
    pUndo->FreeAsUndone();
    delete pUndo;
    m_bDroppingUndo = FALSE;
}

CPalUndo* CPalDoc::GetUndoRecord(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nUndoLimit)
        return nullptr;
    POSITION pos = m_undo.FindIndex(nIndex);
    return pos ? static_cast<CPalUndo*>(m_undo.GetAt(pos)) : nullptr;
}

void CPalDoc::ClearUndo()
{
    for (int i = 0; i < m_nUndoPos; ++i)
        DropNewestUndo();
    while (!m_undo.IsEmpty())
        delete static_cast<CPalUndo*>(m_undo.RemoveHead());
    m_nUndoPos = -1;
}

void CPalDoc::RecordUndo(CPalUndo* pUndo)
{
    DropUndoneRecords();
    PushUndo(pUndo);
    m_nUndoPos = 0;
}

void CPalDoc::DropUndoneRecords()
{
    for (int i = m_nUndoPos - 1; i >= 0; --i)
        DropNewestUndo();
    if (m_nUndoPos > 0)
        m_nUndoPos = 0;
}

void CPalDoc::OnEditUndo()
{
    CPalUndo* pUndo = GetUndoRecord(m_nUndoPos);
    const BOOL replaying = m_bReplayingUndo;
    m_bReplayingUndo = TRUE;
    const BOOL done = pUndo && pUndo->Undo();
    m_bReplayingUndo = replaying;
    if (done)
        ++m_nUndoPos;
}

void CPalDoc::OnEditRedo()
{
    if (m_nUndoPos <= 0)
        return;
    --m_nUndoPos;
    CPalUndo* pUndo = GetUndoRecord(m_nUndoPos);
    const BOOL replaying = m_bReplayingUndo;
    m_bReplayingUndo = TRUE;
    const BOOL done = pUndo && pUndo->Redo();
    m_bReplayingUndo = replaying;
    if (!done)
        ++m_nUndoPos;
}

void CPalDoc::OnUpdateEditUndo(CCmdUI* pCmdUI)
{
    const int count = GetUndoCount();
    CPalUndo* pUndo = m_nUndoPos >= 0 && m_nUndoPos < count ? GetUndoRecord(m_nUndoPos) : nullptr;
    if (!pUndo) {
        m_strUndoLabel = paldoc_impl::LoadText(IDS_NOTHING_TO_UNDO, "Nothing to undo");
        SetMenuItemText(ID_EDIT_UNDO, m_strUndoLabel);
        pCmdUI->Enable(FALSE);
        return;
    }
    m_strUndoLabel.Format("%s %s", paldoc_impl::LoadText(IDS_UNDO, "Undo").GetString(),
                          paldoc_impl::LoadText(static_cast<UINT>(pUndo->m_nName), "").GetString());
    SetMenuItemText(ID_EDIT_UNDO, m_strUndoLabel + "\tCtrl+Z");
    m_strUndoLabel += "(Ctrl+Z)";
    pCmdUI->Enable(TRUE);
}

void CPalDoc::OnUpdateObjectVerbMenu(CCmdUI* pCmdUI)
{
    auto* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    auto* pView = pFrame ? dynamic_cast<CPalView*>(pFrame->GetActiveView()) : nullptr;
    if (!pView) {
        pCmdUI->Enable(FALSE);
        return;
    }
    COleDocument::OnUpdateObjectVerbMenu(pCmdUI);
    // A picture or text being edited takes no verbs from the menu: it is already open, and its
    // editing ends through the view.
    COleClientItem* pItem = GetPrimarySelectedItem(pView);
    CPalObj* pObj = HostOf(pItem);
    if (pItem && pItem->GetItemState() == COleClientItem::activeUIState && pObj &&
        (pObj->GetKind() == CPalObj::kKindText || pObj->GetKind() == CPalObj::kKindImage))
        pCmdUI->Enable(FALSE);
}

CPalObj* CPalDoc::HostOf(COleClientItem* pItem)
{
    auto* pLink = dynamic_cast<CPalItemLink*>(pItem);
    return pLink ? pLink->GetPalObj() : nullptr;
}

BOOL CPalDoc::DoObjectVerb(COleClientItem* pItem, LONG nVerb, CView* pView)
{
    // Opening a hosted control for editing is a step of its own, as from the view.
    auto* pHosted = dynamic_cast<CPalOleObj*>(HostOf(pItem));
    auto* pPalView = dynamic_cast<CPalView*>(pView);
    if (nVerb == OLEIVERB_PRIMARY && pHosted && pPalView)
        return pHosted->ActivateItem(pPalView);
    return COleDocument::DoObjectVerb(pItem, nVerb, pView);
}

void CPalDoc::OnUpdateEditRedo(CCmdUI* pCmdUI)
{
    const int count = GetUndoCount();
    CPalUndo* pUndo = m_nUndoPos >= 1 && m_nUndoPos <= count ? GetUndoRecord(m_nUndoPos - 1) : nullptr;
    if (!pUndo) {
        m_strRedoLabel = paldoc_impl::LoadText(IDS_NOTHING_TO_REDO, "Nothing to redo");
        SetMenuItemText(ID_EDIT_REDO, m_strRedoLabel);
        pCmdUI->Enable(FALSE);
        return;
    }
    m_strRedoLabel.Format("%s %s", paldoc_impl::LoadText(IDS_REDO, "Redo").GetString(),
                          paldoc_impl::LoadText(static_cast<UINT>(pUndo->m_nName), "").GetString());
    SetMenuItemText(ID_EDIT_REDO, m_strRedoLabel + "\tCtrl+Y");
    m_strRedoLabel += "(Ctrl+Y)";
    pCmdUI->Enable(TRUE);
}

void CPalDoc::PurgeContents()
{
    ClearUndo();
    while (!m_pages.IsEmpty())
        delete static_cast<CPalPaper*>(m_pages.RemoveHead());
    m_pCurPaper = nullptr;
}

void CPalDoc::DeleteContents()
{
    PurgeContents();
    COleDocument::DeleteContents();
}

BOOL CPalDoc::OnNewDocument()
{
    if (!COleDocument::OnNewDocument())
        return FALSE;
    while (!m_pages.IsEmpty())
        delete static_cast<CPalPaper*>(m_pages.RemoveHead());
    auto* pPaper = new CPalPaper;
    const CSize paper = GetPaperSize();
    pPaper->m_rectPage = CRect(0, 0, paper.cx, paper.cy);
    pPaper->m_pDocument = this;
    m_pages.AddTail(pPaper);
    m_pCurPaper = pPaper;
    ResetState();
    CString title;
    if (!title.LoadString(IDS_UNTITLED_PAGE))
        title = paldoc_impl::kUntitledDoc;
    SetTitle(title);
    return TRUE;
}

void CPalDoc::SetCurrentPage(int nIndex)
{
    m_nCurPage = nIndex;
    POSITION pos = m_pages.FindIndex(nIndex);
    m_pCurPaper =
        static_cast<CPalPaper*>(pos ? m_pages.GetAt(pos) : (m_pages.IsEmpty() ? nullptr : m_pages.GetTail()));
}

// ---- geometry -----------------------------------------------------------------------------------------

CSize CPalDoc::GetPaperSize()
{
    return CSize(m_pageType.m_nPaperWidth, m_pageType.m_nPaperHeight);
}

CSize CPalDoc::GetTableSize() const
{
    return CSize(m_pageType.m_nDesktopWidth, m_pageType.m_nDesktopHeight);
}

CSize CPalDoc::GetCanvasSize() const
{
    CSize size = GetTableSize();
    if (m_pageType.m_bShowPaper) {
        size.cx = mv_max(size.cx, static_cast<LONG>(m_pageType.m_nPaperWidth));
        size.cy = mv_max(size.cy, static_cast<LONG>(m_pageType.m_nPaperHeight));
    }
    return size;
}

CRect CPalDoc::GetDesktopRect()
{
    const CSize canvas = GetCanvasSize();
    const CSize paper = GetPaperSize();
    const CPoint origin(-(canvas.cx - paper.cx) / 2, -(canvas.cy - paper.cy) / 2);
    return CRect(origin, canvas);
}

void CPalDoc::SetModifiedFlag(BOOL bModified)
{
    // A change that records no step of its own leaves the page where no undone step was made:
    // redoing one there would replay it onto a different page.
    if (bModified && !m_bReplayingUndo && !m_bDroppingUndo)
        DropUndoneRecords();
    COleDocument::SetModifiedFlag(bModified);
    // The view's frame: while the editor starts, the frame is not yet the main window.
    POSITION pos = GetFirstViewPosition();
    CView* pView = pos ? GetNextView(pos) : nullptr;
    auto* pFrame = dynamic_cast<CMainFrame*>(pView ? pView->GetParentFrame() : AfxGetMainWnd());
    if (!pFrame || !pFrame->m_hWnd)
        return;
    if (pFrame->m_dlgNavigator.m_hWnd)
        pFrame->m_dlgNavigator.UpdateMap();
    // The layers pane rebuilds its list at the next redraw of the page.
    if (pFrame->m_dlgLayers.m_hWnd)
        pFrame->m_dlgLayers.m_bDirty = TRUE;
}

// ---- copies -------------------------------------------------------------------------------------------

CObList* CPalDoc::CopyObjectList(CObList* pList)
{
    const BOOL oldCompress = m_bCompressPictures;
    m_bCompressPictures = FALSE;
    auto* pCopy = new CObList;
    try {
        paldoc_impl::RoundTrip(
            this, [&](CArchive& ar) { pList->Serialize(ar); }, [&](CArchive& ar) { pCopy->Serialize(ar); });
    } catch (CException* e) {
        m_bCompressPictures = oldCompress;
        while (!pCopy->IsEmpty())
            delete pCopy->RemoveHead();
        delete pCopy;
        throw;
    }
    m_bCompressPictures = oldCompress;
    return pCopy;
}

CPalObj* CPalDoc::SnapshotOf(CPalObj* pObj)
{
    const bool line = pObj->GetKind() == CPalObj::kKindLine;
    CPalObj* pSnap = line ? new CPalLine : new CPalObj;
    // A group's record would carry its children whole (a hosted child would load a new item):
    // its own fields go through the record with no children, the children follow one by one.
    CObList* pChildren = pObj->m_pChildren;
    CObList none;
    try {
        if (pChildren)
            pObj->m_pChildren = &none;
        paldoc_impl::RoundTrip(
            this,
            [&](CArchive& ar) {
                if (line)
                    pObj->Serialize(ar);
                else
                    pObj->SerializeGeometry(ar);
            },
            [&](CArchive& ar) {
                if (line)
                    pSnap->Serialize(ar);
                else
                    pSnap->SerializeGeometry(ar);
            });
        pObj->m_pChildren = pChildren;
        pSnap->m_rect = pObj->m_rect;
        pSnap->m_rectTrack = pObj->m_rectTrack;
        pSnap->m_rectFrame = pObj->m_rectFrame;
        pSnap->m_dStartAngle = pObj->m_dStartAngle;
        pSnap->m_rectSaved = pObj->m_rectSaved;
        pSnap->m_rectFrameSaved = pObj->m_rectFrameSaved;
        pSnap->m_dAngleSaved = pObj->m_dAngleSaved;
        pSnap->m_effect.CopyFrom(pObj->m_effect);
        if (pChildren) {
            for (POSITION pos = pChildren->GetHeadPosition(); pos;)
                pSnap->m_pChildren->AddTail(SnapshotOf(static_cast<CPalObj*>(pChildren->GetNext(pos))));
        }
    } catch (CException*) {
        pObj->m_pChildren = pChildren;
        delete pSnap;
        throw;
    }
    return pSnap;
}

CObList* CPalDoc::CopyObjects(CObList* pList)
{
    auto* pCopies = new CObList;
    for (POSITION pos = pList->GetHeadPosition(); pos;) {
        auto* pObj = static_cast<CPalObj*>(pList->GetNext(pos));
        try {
            pCopies->AddTail(SnapshotOf(pObj));
        } catch (CException*) {
            while (!pCopies->IsEmpty())
                delete pCopies->RemoveHead();
            delete pCopies;
            throw;
        }
    }
    return pCopies;
}

// ---- menus --------------------------------------------------------------------------------------------

void CPalDoc::SetMenuItemText(UINT nID, LPCTSTR lpszText)
{
    CWnd* pMain = AfxGetMainWnd();
    CMenu* pMenu = pMain && pMain->m_hWnd ? pMain->GetMenu() : nullptr;
    if (!pMenu)
        return;
    const UINT state = pMenu->GetMenuState(nID, MF_BYCOMMAND);
    if (state == static_cast<UINT>(-1))
        return;
    pMenu->ModifyMenu(nID, MF_BYCOMMAND | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), nID,
                      lpszText);
}

void CPalDoc::OnUpdateFileSave(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(paldoc_impl::HasChanges(*this));
}

// ---- files --------------------------------------------------------------------------------------------

CString CPalDoc::GetLastFolder(LPCTSTR lpszKind) const
{
    const CString kind(lpszKind ? lpszKind : "");
    LPCTSTR entry = kind.CompareNoCase("TyxFile") == 0     ? "Orv Path"
                    : kind.CompareNoCase("ImageFile") == 0 ? "Image Path"
                    : kind.CompareNoCase("TextFile") == 0  ? "Text Path"
                                                           : nullptr;
    CPalApp* app = PalGetApp();
    if (!app)
        return CString();
    if (entry) {
        CString value = app->GetProfileString("LastPaths", entry);
        if (!value.IsEmpty())
            return value;
    }
    return app->m_strExeFolder;
}

CString CPalDoc::GetSavedFilePath() const
{
    return m_lpRootStg ? m_lpRootStg->GetFilePath() : CString();
}

BOOL CPalDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    CMainFrame* pFrame = nullptr;
    POSITION pos = GetFirstViewPosition();
    if (CView* pView = pos ? GetNextView(pos) : nullptr)
        pFrame = dynamic_cast<CMainFrame*>(pView->GetParentFrame());
    if (!pFrame)
        pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (IsPageDocument(lpszPathName)) {
        // A document's page takes the place of the marks too.
        if (pFrame && !pFrame->MayDropMarks()) {
            // Declined, not failed: a recent file stays in the list.
            if (CPalApp* app = PalGetApp())
                app->m_bKeepRecentEntry = FALSE;
            return FALSE;
        }
        return OpenPageDocument(lpszPathName);
    }
    // Any other path is a picture for the main window.
    if (!pFrame)
        return FALSE;
    // The framework offered the page for saving before it came here: one question is enough.
    return pFrame->OpenPicture(CString(lpszPathName), TRUE);
}

BOOL CPalDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    BeginWaitCursor();
    const BOOL ok = COleDocument::OnSaveDocument(lpszPathName);
    EndWaitCursor();
    return ok;
}

void CPalDoc::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault)
{
    const CString path = lpszPathName && *lpszPathName ? CString(lpszPathName) : GetSavedFilePath();
    COleDocument::ReportSaveLoadException(path, e, bSaving, nIDPDefault);
}

BOOL CPalDoc::SaveModified()
{
    if (!paldoc_impl::HasChanges(*this))
        return TRUE;
    CString name = m_strPathName.IsEmpty()
                       ? (m_strTitle.IsEmpty() ? CString(paldoc_impl::kUntitledDoc) : m_strTitle)
                       : CAid::GetFileName(m_strPathName);
    CString prompt;
    if (!prompt.LoadString(IDS_SAVE_CHANGES))
        prompt = "Save changes to %1?";
    prompt.Replace("%1", name);
    const int answer = AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    if (answer != IDCANCEL && (answer != IDYES || OnFileSave()))
        return TRUE;
    // The page stays (cancelled, or not saved): a recent file that was to replace it stays listed.
    if (CPalApp* app = PalGetApp())
        app->m_bKeepRecentEntry = FALSE;
    return FALSE;
}

BOOL CPalDoc::DoFileSave()
{
    return OnFileSave();
}

BOOL CPalDoc::OnFileSave()
{
    // After a picture was opened the path name is the picture's: writing "in place" would only
    // reach the in-memory storage and drop the page. Only the ".orv" file this document wrote is
    // saved in place.
    const CString saved = GetSavedFilePath();
    const DWORD attrs = GetFileAttributes(m_strPathName);
    const BOOL replace = m_strPathName.IsEmpty() || saved != m_strPathName ||
                         attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_READONLY) ||
                         ::access(m_strPathName, W_OK) != 0;
    return DoSave(nullptr, replace);
}

BOOL CPalDoc::OnFileSaveAs()
{
    return DoSave(m_strPathName, TRUE);
}

BOOL CPalDoc::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    if (!bReplace) {
        if (!OnSaveDocument(nullptr))
            return FALSE;
        SetModifiedFlag(FALSE);
        return TRUE;
    }
    CString folder, name;
    paldoc_impl::SaveAsOffer(m_strPathName, GetLastFolder("TyxFile"), folder, name);
    CString chosen;
    const DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
    if (!paldoc_impl::PromptFile(FALSE, folder, name, paldoc_impl::kDocExt, flags, paldoc_impl::kSaveFilter,
                                 1, chosen))
        return FALSE;
    if (CPalApp* app = PalGetApp())
        app->PumpPaintMessages();
    paldoc_impl::WriteLastPath("Orv Path", chosen);
    // Into the current storage only when that storage is the chosen file.
    const BOOL intoCurrent = lpszPathName && chosen == lpszPathName && chosen == GetSavedFilePath();
    if (!OnSaveDocument(intoCurrent ? nullptr : chosen.GetString()))
        return FALSE;
    SetModifiedFlag(FALSE);
    SetPathName(chosen);
    return TRUE;
}

void CPalDoc::OnFileOpen()
{
    const CString last = GetLastFolder("ImageFile");
    const paldoc_impl::OpenFilter open = paldoc_impl::MakeOpenFilter();
    CString chosen;
    if (!paldoc_impl::PromptFile(TRUE, paldoc_impl::StartFolder(last), CString(), nullptr,
                                 OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, open.filter, open.index, chosen))
        return;
    if (CPalApp* app = PalGetApp())
        app->PumpPaintMessages();
    paldoc_impl::WriteLastPath("Image Path", chosen);
    if (CWinApp* app = AfxGetApp())
        app->OpenDocumentFile(chosen);
}
