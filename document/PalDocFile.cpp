// The page part of an ".orv" document and the road that opens a document again: the page
// objects in their stacking order, written as the object list the private clipboard format
// carries, each hosted object naming the storage its control saved into, then the page's extent
// (paper, margins, desktop and whether the paper is shown), applied when the document opens.
#include <optional>
#include <vector>

#include "app/Aid.h"
#include "app/PalApp.h"
#include "document/PalDoc.h"
#include "document/PalItem.h"
#include "document/PalObj.h"
#include "document/PalOleObj.h"
#include "document/PalPaper.h"
#include "frame/MainFrm.h"
#include "platform/ole/StreamFile.h"
#include "view/PalView.h"

namespace paldoc_file {

constexpr const char* kContentsStream = "Contents";

// Every entry of the trees is a page object (the archive already refuses an object named twice).
BOOL IsPageTree(CObList& list)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        auto* pObj = dynamic_cast<CPalObj*>(list.GetNext(pos));
        if (!pObj || (pObj->m_pChildren && !IsPageTree(*pObj->m_pChildren)))
            return FALSE;
    }
    return TRUE;
}

BOOL HasElement(const std::vector<CString>& names, LPCTSTR name)
{
    for (const CString& n : names)
        if (n == name)
            return TRUE;
    return FALSE;
}

} // namespace paldoc_file

BOOL CPalDoc::IsPageDocument(LPCTSTR lpszPath)
{
    if (!lpszPath || !*lpszPath)
        return FALSE;
    if (StgIsStorageFile(lpszPath) == S_OK)
        return TRUE;
    const CPalApp* app = PalGetApp();
    return app && CAid::MatchExtList(lpszPath, app->m_strDocExt);
}

void CPalDoc::SaveDocumentStreams(IStorage* pRoot)
{
    COleStreamFile file;
    CFileException error;
    if (!file.CreateStream(pRoot, kPageStream, STGM_READWRITE | STGM_CREATE, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, kPageStream);
    CArchive ar(&file, CArchive::store);
    ar.m_pDocument = this;
    // Hosted objects name their items' storages rather than carrying the controls' state.
    const BOOL writing = m_bWritingStorage;
    m_bWritingStorage = TRUE;
    try {
        CObList none;
        (m_pCurPaper ? m_pCurPaper->m_objects : none).Serialize(ar);
        // The page's extent follows the objects; a document without it opens on the present page.
        CPageType::WriteExtent(ar, m_pageType.GetExtent());
        ar.Close();
    } catch (...) {
        m_bWritingStorage = writing;
        throw;
    }
    m_bWritingStorage = writing;
}

UINT CPalDoc::ReadPageDocument(LPCTSTR lpszPath, CObList& objects, IStorage*& pRoot,
                                std::optional<CPageType::Extent>& extent)
{
    using namespace paldoc_file;
    pRoot = nullptr;
    extent.reset();
    IStorage* root = nullptr;
    if (FAILED(StgOpenStorage(lpszPath, nullptr, STGM_READWRITE | STGM_TRANSACTED, nullptr, 0, &root)))
        return IDS_DOCUMENT_DAMAGED;
    std::vector<CString> streams, storages;
    root->GetElementNames(&streams, &storages);
    const BOOL hasContents = HasElement(streams, kContentsStream);
    UINT failure = 0;
    if (!HasElement(streams, kPageStream))
        failure = hasContents ? IDS_DOCUMENT_NO_PAGE : IDS_DOCUMENT_FOREIGN;
    else if (!hasContents)
        failure = IDS_DOCUMENT_DAMAGED;
    // The items' list begins with their count.
    COleStreamFile contents;
    UINT count = 0;
    if (!failure && (!contents.OpenStream(root, kContentsStream, STGM_READ) ||
                     contents.Read(&count, sizeof count) != sizeof count))
        failure = IDS_DOCUMENT_DAMAGED;
    if (failure) {
        root->Release();
        return failure;
    }

    // Read into this document, so that each item joins it; all of it goes again on any fault.
    COleStreamFile file;
    BOOL read = file.OpenStream(root, kPageStream, STGM_READ);
    m_lpLoadingStg = root;
    try {
        if (read) {
            CArchive ar(&file, CArchive::load);
            ar.m_pDocument = this;
            objects.Serialize(ar, RUNTIME_CLASS(CPalObj));
            if (ar.GetBytesLeft() > 0) {
                CPageType::Extent e;
                read = CPageType::ReadExtent(ar, e) && ar.GetBytesLeft() == 0;
                if (read)
                    extent = e;
            }
            ar.Close();
        }
    } catch (CException* e) {
        e->Delete();
        read = FALSE;
    }
    m_lpLoadingStg = nullptr;
    if (read && IsPageTree(objects)) {
        pRoot = root;
        return 0;
    }
    extent.reset();
    while (!objects.IsEmpty())
        delete objects.RemoveHead();
    root->Release();
    return IDS_DOCUMENT_DAMAGED;
}

CString CPalDoc::ReadFailureText(UINT nFailure)
{
    CString text;
    if (!text.LoadString(nFailure))
        text = "The document cannot be opened.";
    return text;
}

BOOL CPalDoc::OpenPageDocument(LPCTSTR lpszPath)
{
    const BOOL wasModified = IsModified();
    CObList objects;
    IStorage* root = nullptr;
    std::optional<CPageType::Extent> extent;
    if (const UINT failure = ReadPageDocument(lpszPath, objects, root, extent)) {
        // Reading touched nothing the user sees; items that joined for a moment left again.
        COleDocument::SetModifiedFlag(wasModified);
        AfxMessageBox(CString(lpszPath) + " : " + ReadFailureText(failure), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    ShowReadPage(objects, root, extent);
    return TRUE;
}

void CPalDoc::ShowReadPage(CObList& objects, IStorage* root, const std::optional<CPageType::Extent>& extent)
{
    // The items read leave the document while the old page goes, and come back with their numbers.
    std::vector<COleClientItem*> items;
    for (POSITION pos = objects.GetHeadPosition(); pos;) {
        CObList leaves;
        static_cast<CPalObj*>(objects.GetNext(pos))->CollectLeaves(leaves);
        for (POSITION at = leaves.GetHeadPosition(); at;)
            if (auto* pHosted = dynamic_cast<CPalOleObj*>(leaves.GetNext(at)))
                if (CPalItem* pItem = pHosted->GetItem()) {
                    items.push_back(pItem);
                    RemoveItem(pItem);
                }
    }
    // The new page takes the saved extent, so the objects stand where they stood.
    if (extent && !(m_pageType.GetExtent() == *extent))
        m_pageType.SetExtent(*extent);
    POSITION vpos = GetFirstViewPosition();
    auto* pView = dynamic_cast<CPalView*>(vpos ? GetNextView(vpos) : nullptr);
    if (pView)
        pView->StartNewPage();
    else
        OnNewDocument();
    for (COleClientItem* pItem : items)
        AddItem(pItem);
    // Save writes back into the file it came from.
    if (m_lpRootStg)
        m_lpRootStg->Release();
    m_lpRootStg = root;
    while (!objects.IsEmpty()) {
        auto* pObj = static_cast<CPalObj*>(objects.RemoveHead());
        pObj->SetPaperDeep(m_pCurPaper);
        m_pCurPaper->AddObject(pObj, FALSE);
    }
    ClearUndo();
    SetModifiedFlag(FALSE);
    if (pView) {
        if (auto* pFrame = dynamic_cast<CMainFrame*>(pView->GetParentFrame()))
            pFrame->ShowOpenedPage();
        if (pView->m_hWnd)
            pView->Invalidate();
    }
}
