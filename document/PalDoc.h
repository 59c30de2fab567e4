// The one document of the run: its page, page settings and undo records, the file commands
// (File Open opens a picture; Save writes an ".orv" compound file holding the embedded controls)
// and the snapshots of page objects that editing takes.
#pragma once

#include <deque>

#include "document/PageType.h"
#include "document/PalSite.h"
#include "platform/Afx.h"
#include "platform/ole/ClientItem.h"

class CPalPaper;
class CPalObj;

class CPalDoc : public COleDocument, public IPalDocSite {
    DECLARE_DYNCREATE(CPalDoc)
public:
    static constexpr int kUndoLimit = 20;
    static constexpr UINT IDS_UNTITLED_PAGE = 2011;
    static constexpr UINT IDS_SAVE_CHANGES = 24812;

    CPalDoc();
    ~CPalDoc() override;

    // ---- framework overrides ----
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    void DeleteContents() override;
    BOOL SaveModified() override;
    BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE) override;
    // Save: in place only into the ".orv" file this document was saved as; otherwise as Save As.
    BOOL DoFileSave() override;
    void SetModifiedFlag(BOOL bModified = TRUE) override;
    // A save into the document's own storage names that file in its message too.
    void ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving,
                                 UINT nIDPDefault) override;

    // ---- the page site ----
    CSize GetPaperSize() override;
    void UpdatePageViews(IPalViewSite* pSender, LPARAM lHint, CObject* pHint) override;
    void PushUndo(CPalUndoStep& step) override;
    CPalPaper* GetCurrentPaper() override { return m_pCurPaper; }

    CSize GetTableSize() const;
    CSize GetCanvasSize() const;
    void SetCurrentPage(int nIndex);
    CString GetLastFolder(LPCTSTR lpszKind) const;
    // Deep copy of page objects through an in-memory archive (caller owns list and objects).
    CObList* CopyObjectList(CObList* pList);
    // Geometry snapshots: lines whole, other objects as plain base objects.
    CObList* CopyObjects(CObList* pList);
    void SetMenuItemText(UINT nID, LPCTSTR lpszText);
    // The ".orv" file whose storage this document writes into, empty when it has none.
    CString GetSavedFilePath() const;
    int GetUndoCount() const { return static_cast<int>(m_undo.size()); }

    BOOL OnFileSave();
    BOOL OnFileSaveAs();
    void OnFileOpen();

public:
    BOOL m_bCompressPictures;
    int m_nUndoLimit;
    CString m_strUndoLabel;
    CString m_strRedoLabel;
    int m_nUndoPos;
    BOOL m_bDroppingUndo;
    CPageType m_pageType;
    BOOL m_bGeometricRelease;
    int m_nCurPage;
    CPalPaper* m_pCurPaper;
    CObList m_pages;

protected:
    void ResetState();
    void PurgeContents();
    void ClearUndo();
    void DropUndoStep(CPalUndoStep& step);

    void OnCmdFileSave() { OnFileSave(); }
    void OnCmdFileSaveAs() { OnFileSaveAs(); }
    void OnUpdateFileSave(CCmdUI* pCmdUI);

    // Steps recorded by page edits, newest first.
    std::deque<CPalUndoStep> m_undo;

    DECLARE_MESSAGE_MAP()
};
