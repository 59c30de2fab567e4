// The one document of the run: its page, page settings and undo records, the file commands
// (File Open opens a picture or a saved page; Save writes an ".orv" compound file holding the
// embedded controls and the page objects) and the snapshots of page objects that editing takes.
#pragma once

#include <optional>

#include "document/PageType.h"
#include "document/PalUndo.h"
#include "platform/Afx.h"
#include "platform/ole/ClientItem.h"

class CPalPaper;
class CPalObj;

class CPalDoc : public COleDocument {
    DECLARE_DYNCREATE(CPalDoc)
public:
    static constexpr int kUndoLimit = 20;
    static constexpr UINT IDS_UNTITLED_PAGE = 2011;
    static constexpr UINT IDS_SAVE_CHANGES = 24812;
    static constexpr UINT IDS_DOCUMENT_DAMAGED = 24813;
    static constexpr UINT IDS_DOCUMENT_FOREIGN = 24814;
    static constexpr UINT IDS_DOCUMENT_NO_PAGE = 24815;
    // The stream beside "Contents" that holds the page objects and the page's extent.
    static constexpr const char* kPageStream = "Page";

    CPalDoc();
    ~CPalDoc() override;

    // ---- framework overrides ----
    BOOL OnNewDocument() override;
    // A saved page opens as that page in composing mode; any other file is a picture for the
    // main window. FALSE, the page, its title and modified flag as they were, when it fails.
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    // The page objects in their stacking order, as the object list of the private clipboard
    // format (hosted objects name their items' storages), then the page's extent.
    void SaveDocumentStreams(IStorage* pRoot) override;
    void DeleteContents() override;
    BOOL SaveModified() override;
    BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE) override;
    // Save: in place only into the ".orv" file this document was saved as; otherwise as Save As.
    BOOL DoFileSave() override;
    void SetModifiedFlag(BOOL bModified = TRUE) override;
    // A save into the document's own storage names that file in its message too.
    void ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving,
                                 UINT nIDPDefault) override;

    // ---- the page's questions ----
    CSize GetPaperSize();
    CPalPaper* GetCurrentPaper() { return m_pCurPaper; }

    // ---- undo records ----
    static constexpr UINT IDS_UNDO = 24332;
    static constexpr UINT IDS_REDO = 24333;
    static constexpr UINT IDS_NOTHING_TO_UNDO = 24334;
    static constexpr UINT IDS_NOTHING_TO_REDO = 24335;
    // At the limit the oldest record goes first; then the record becomes the newest.
    void PushUndo(CPalUndo* pUndo);
    // Deletes the newest record as an undone one.
    void DropNewestUndo();
    CPalUndo* GetUndoRecord(int nIndex);
    void ClearUndo();
    // A new step: the undone records are dropped, the record pushed and the position set to 0.
    void RecordUndo(CPalUndo* pUndo);
    // The undone records dropped, newest first; the position 0 when there were any.
    void DropUndoneRecords();
    void OnEditUndo();
    void OnEditRedo();
    void OnUpdateEditUndo(CCmdUI* pCmdUI);
    void OnUpdateEditRedo(CCmdUI* pCmdUI);
    // The object-verb command: off for a selected picture or text being edited.
    void OnUpdateObjectVerbMenu(CCmdUI* pCmdUI);
    // The primary verb of a hosted control opens it as the view does, with its undo step.
    BOOL DoObjectVerb(COleClientItem* pItem, LONG nVerb, CView* pView) override;
    // The page object whose control an item hosts, or null.
    static CPalObj* HostOf(COleClientItem* pItem);

    CSize GetTableSize() const;
    CSize GetCanvasSize() const;
    // The drawing area (the desktop the page lies on) in page units, whose origin is the paper's
    // top-left corner.
    CRect GetDesktopRect();
    void SetCurrentPage(int nIndex);
    CString GetLastFolder(LPCTSTR lpszKind) const;
    // Deep copy of page objects through an in-memory archive (caller owns list and objects).
    CObList* CopyObjectList(CObList* pList);
    // Geometry snapshots at every depth: lines whole, other objects as plain base objects.
    CObList* CopyObjects(CObList* pList);
    CPalObj* SnapshotOf(CPalObj* pObj);
    static void SetMenuItemText(UINT nID, LPCTSTR lpszText);
    // The ".orv" file whose storage this document writes into, empty when it has none.
    CString GetSavedFilePath() const;
    int GetUndoCount() const { return static_cast<int>(m_undo.GetCount()); }

    BOOL OnFileSave();
    BOOL OnFileSaveAs();
    void OnFileOpen();
    // A compound file, or a file named as a document: the document road, not the picture's.
    static BOOL IsPageDocument(LPCTSTR lpszPath);
    // Reads the page of a document file into objects (their items join this document) and gives
    // its storage and the page's extent (none in a document written before it was kept); 0, or
    // the message number of what is wrong, with nothing left behind.
    UINT ReadPageDocument(LPCTSTR lpszPath, CObList& objects, IStorage*& pRoot,
                          std::optional<CPageType::Extent>& extent);
    // What a failure of ReadPageDocument tells the user.
    static CString ReadFailureText(UINT nFailure);
    // Opens the page of a document file in place of the present one, or says why it cannot.
    BOOL OpenPageDocument(LPCTSTR lpszPath);
    // Puts what ReadPageDocument read in place of the present page; the document keeps the storage.
    void ShowReadPage(CObList& objects, IStorage* pRoot, const std::optional<CPageType::Extent>& extent);

    // ---- page settings commands ----
    static constexpr UINT ID_PAPER_SHOW = 33080;
    static constexpr UINT ID_PAPER_COLOR = 33079;
    static constexpr UINT ID_PAPER_PICTURE = 26190;
    static constexpr UINT ID_PAPER_FILL_EFFECT = 33089;
    static constexpr int kPaperColour = 0;
    static constexpr int kPaperPicture = 1;
    static constexpr int kPaperEffect = 2;
    // Room kept around the paper on the desktop while it is shown, page units per axis.
    static constexpr int kTableMargin = 200;
    static constexpr const char* kPaperCopyName = "paperbk.bmp";
    // The desktop grows to hold the paper and its margin on each axis.
    void GrowTableToPaper();
    // The settings written, the active view redrawn, the navigator's map redrawn, modified.
    void ApplyPageSettings();
    // A chosen background picture copied as a BMP into the temporary folder under lpszName, in
    // one replacing write. FALSE, with the file error shown and strCopy untouched, when the
    // picture does not load or the copy could not be written.
    static BOOL CopyBackgroundPicture(LPCTSTR lpszPath, LPCTSTR lpszName, CString& strCopy);
    // (0, 0, w, h): a page-unit size in the active view's pixels at 100 %.
    static CRect PreviewRectAt100(CSize size);
    void OnPaperShow();
    void OnUpdatePaperShow(CCmdUI* pCmdUI);
    void OnFilePageSetup();
    void OnUpdateFilePageSetup(CCmdUI*) {}
    void OnPaperColor();
    void OnUpdatePaperColor(CCmdUI* pCmdUI);
    void OnPaperPicture();
    void OnUpdatePaperPicture(CCmdUI* pCmdUI);
    void OnPaperFillEffect();
    void OnUpdatePaperFillEffect(CCmdUI* pCmdUI);

public:
    // Picture objects' controls store a JPEG of their picture when TRUE; off, they store it whole.
    BOOL m_bCompressPictures;
    int m_nUndoLimit;
    CString m_strUndoLabel;
    CString m_strRedoLabel;
    int m_nUndoPos;
    BOOL m_bDroppingUndo;
    // TRUE while a record is undone or redone: the changes it makes are its own.
    BOOL m_bReplayingUndo;
    CPageType m_pageType;
    BOOL m_bGeometricRelease;
    // The kind of the hosted-control object whose record is being read; its item reads it.
    int m_nLastLoadedKind = 0;
    int m_nCurPage;
    CPalPaper* m_pCurPaper;
    CObList m_pages;

protected:
    void ResetState();
    void PurgeContents();

    void OnCmdFileSave() { OnFileSave(); }
    void OnCmdFileSaveAs() { OnFileSaveAs(); }
    void OnUpdateFileSave(CCmdUI* pCmdUI);

    // Records of the editing steps, newest first (owned).
    CObList m_undo;

    DECLARE_MESSAGE_MAP()
};
