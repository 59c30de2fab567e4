// The image browser panel: the picture files of one folder as thumbnails (an owner-data icon
// list filled by the thumbnail worker, the items in view first) or as a plain file list (an
// owner-data report list), sorted by name, size, type or date. A child dialog that other windows
// embed.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "browser/BrowserOwner.h"
#include "browser/FileDropTarget.h"
#include "browser/FileItem.h"
#include "browser/ThumbWorker.h"
#include "platform/Afx.h"
#include "platform/ole/DataObject.h"
#include "platform/shell/SysImageList.h"

// The panel's lists: every key released is also told to the panel (the layers pane follows the
// arrow keys) before the list handles it.
class CRotateAngleDlg;

class CThumbListCtrl : public CListCtrl {
protected:
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()
};

class CImageBrowserDlg : public CDialog {
public:
    static constexpr UINT IDD = 470;
    static constexpr int IDC_REPORT_LIST = 6238;
    static constexpr int IDC_THUMB_LIST = 6194;
    static constexpr UINT IDB_THUMB_FRAME = 471;
    static constexpr UINT IDI_SORT_ASCENDING = 517;
    static constexpr UINT IDI_SORT_DESCENDING = 532;
    static constexpr UINT ID_BROWSER_VIEW_SMALLICONS = 33010;
    static constexpr UINT ID_BROWSER_VIEW_LIST = 33011;
    static constexpr UINT ID_BROWSER_VIEW_DETAILS = 33012;
    static constexpr UINT ID_BROWSER_VIEW_THUMBNAILS = 33013;
    static constexpr UINT ID_BROWSER_SORT_NAME = 34000;
    static constexpr UINT ID_BROWSER_SORT_TYPE = 34001;
    static constexpr UINT ID_BROWSER_SORT_SIZE = 34002;
    static constexpr UINT ID_BROWSER_SORT_DATE = 34003;
    static constexpr UINT IDR_BROWSER_MENU = 26240;
    static constexpr UINT ID_BROWSER_REFRESH_THUMBNAIL = 33017;
    static constexpr UINT ID_BROWSER_SELECT_ALL = 33039;
    static constexpr UINT ID_BROWSER_REBUILD_THUMBNAILS = 33041;
    static constexpr UINT ID_BROWSER_REFRESH = 33014;
    static constexpr UINT ID_BROWSER_PASTE = 33015;
    static constexpr UINT ID_BROWSER_COPY = 33018;
    static constexpr UINT ID_BROWSER_DELETE = 33019;
    static constexpr UINT ID_BROWSER_RENAME = 33020;
    static constexpr UINT ID_BROWSER_MIRROR_HORZ = 33025;
    static constexpr UINT ID_BROWSER_MIRROR_VERT = 33026;
    static constexpr UINT ID_BROWSER_ROTATE_90 = 33027;
    static constexpr UINT ID_BROWSER_ROTATE_MINUS_90 = 33028;
    static constexpr UINT ID_BROWSER_ROTATE_ANGLE = 33029;
    static constexpr UINT ID_BROWSER_BATCH_RESIZE = 33031;
    static constexpr UINT ID_BROWSER_BATCH_RENAME = 33032;
    static constexpr UINT ID_BROWSER_BATCH_CONVERT = 33036;
    static constexpr UINT ID_BROWSER_RESIZE = 33040;
    static constexpr UINT ID_BROWSER_FILE_INFO = 33021;
    // Passed on: the effect gallery and the picture editing to the main window, the frame to the
    // page view; each takes the selected file in the browser.
    static constexpr UINT ID_BROWSER_EFFECT_GALLERY = 33022;
    static constexpr UINT ID_BROWSER_EDIT_PICTURE = 33023;
    static constexpr UINT ID_BROWSER_ADD_FRAME = 33024;
    static constexpr UINT ID_EFFECT_GALLERY = 32963;
    static constexpr UINT ID_EDIT_PICTURE_OBJECT = 32962;
    static constexpr UINT ID_PICTURE_FRAME_MERGE = 32965;
    static constexpr UINT ID_BROWSER_FOLDER_PROPERTIES = 33016;
    static constexpr UINT IDS_RESIZE_PICTURE = 20108;
    static constexpr UINT ID_BROWSER_BATCH_GRAY = 33034;
    static constexpr UINT ID_BROWSER_BATCH_BW = 33035;
    static constexpr UINT ID_BROWSER_GRAY = 33037;
    static constexpr UINT ID_BROWSER_BW = 33038;
    static constexpr UINT IDS_BATCH_GRAY = 20104;
    static constexpr UINT IDS_BATCH_BW = 20105;
    static constexpr UINT IDS_BATCH_CONVERT = 20106;
    static constexpr UINT IDS_BATCH_RESIZE = 20107;
    static constexpr UINT IDS_CANNOT_WRITE_TARGET = 16075;
    static constexpr UINT_PTR TIMER_SLIDESHOW = 26271;
    static constexpr UINT kSlideShowMs = 3000;
    // Posted by the worker when finished cells wait to be placed.
    static constexpr UINT WM_THUMBS_READY = WM_APP + 0x131;
    // Posted after a key moved the selection in browse mode: the preview follows it.
    static constexpr UINT WM_PREVIEW_SELECTION = WM_APP + 0x132;

    explicit CImageBrowserDlg(CWnd* pParent = nullptr);
    ~CImageBrowserDlg() override;

    BOOL Create(CWnd* pParent);
    // Shows a folder; does nothing and returns 0 while the panel lacks WS_VISIBLE.
    BOOL SetFolder(const char* folder);
    CString GetFolder() const { return m_strFolder; }
    CString GetSelectedPath() const;
    CListCtrl* GetActiveList() const { return m_pCurList; }
    void SelectItem(int index, BOOL select, BOOL ensureVisible);
    void SortFiles(int column);
    void StartSlideShow();
    void StopSlideShow();
    void ShowNext();
    void ShowPrevious();
    void ShowSelected();
    void RebuildThumbnails();
    // TRUE while thumbnails are being made (a pass runs or is requested).
    BOOL IsMakingThumbnails() const { return m_worker.IsBusy(); }
    // Shows a folder and makes all its thumbnails at once on this thread, records made anew: the
    // layers pane's panel, which starts no worker.
    void RebuildFolderNow(const CString& folder);
    // Makes the item's thumbnail again and reads its size and time from its file; the item is
    // then the one selected (the preview shows it).
    void RefreshThumbnail(int index);
    // The item alone selected, focused and current; in browse mode the preview shows it.
    void SelectOnly(int index);
    // The item's size and time as its file now has them, the list sorted again when that moves
    // it; returns the item's index afterwards.
    int ReadItemFromDisk(int index);
    // Sorts the list again when the item (changed by a command) no longer stands in order; the
    // selection and the current item follow their files. Returns the item's index afterwards.
    int KeepInOrder(int index);
    // Appends one file of the folder with its thumbnail (the placeholder when none can be made).
    void AddFile(const CString& path);
    // Deletes the records of the selected items: their thumbnails are made again next time.
    void DeleteSelectedCache();
    // Transforms the current item's picture (modes of BrowserFileOps.h) into the folder, or into
    // the batch output folder when one is set. 0 when the user cancelled or the file could not be
    // transformed (a batch stops; the message names the file and why), 1 when done or skipped.
    int TransformFile(int mode, int angle, int width, int height, BOOL keepRatio, BOOL batch);
    // The transform on every selected item, then the selection's thumbnails made again.
    void BatchTransform(int mode, int width, int height, BOOL keepRatio);
    // The selected pictures converted to format ("PNG", "BMP", "DIB", "JPG", "TIFF", "PCX", "TGA").
    void BatchConvert(const CString& format);
    // The selected pictures renamed prefix + number + their own extension, numbers from start.
    void BatchRename(const CString& prefix, int start, int digits);
    // Renames an item in place; FALSE (with a message) when the name is taken or refused.
    BOOL RenameItem(int index, const CString& typedName);
    void SetItemName(int index, const CString& name);
    // The selected files to the trash, or for good while Shift is held.
    BOOL DeleteSelected();
    BOOL DeleteSelectedFiles(BOOL forGood);
    // Files into the folder: moved, or copied when move is FALSE; names taken get collision names.
    BOOL DropFileList(const CStringList& paths, BOOL move);
    // Told the panel's folder when a file operation found it gone from disk.
    std::function<void(const CString& folder)> m_onFolderGone;
    // The files a data object carries (a dropped-file block) into the folder; FALSE without one.
    BOOL DropFiles(COleDataObject* pDataObject, BOOL move);
    // Drags the selected files out as a dropped-file list (LVN_BEGINDRAG of either list); a move
    // reloads the folder.
    void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    // The selected files to the clipboard, in the desktop's copied-files form too; cut marks them
    // to be moved by the paste.
    BOOL CopySelected(BOOL cut = FALSE);
    // The clipboard's files copied into the folder, or moved when they were cut.
    BOOL PasteFiles();
    // The progress window of a batch (tests give their own).
    virtual CProgressDlg* NewBatchProgress();
    // Rotates the current file by the angle chosen in dlg (shown here with the file's preview);
    // FALSE when it was cancelled or the file could not be transformed.
    BOOL RotateByChosenAngle(CRotateAngleDlg& dlg);
    // The full paths of the selected items, in list order.
    CStringList* GetSelectedPaths(CStringList& paths) const;

    // Keys: edit keys go to the layers pane or are swallowed under the picture dialogs; Enter is
    // swallowed; Ctrl+A selects every item; Ctrl+C, Ctrl+X and Ctrl+V copy, cut and paste files.
    // In browse mode Right, Page Down and Space show the next picture, Left and Page Up the
    // previous one, the other moves of the selection show the picture they select, and Escape
    // ends the slide show.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL IsSlideShowRunning() const { return m_nSlideTimer != 0; }
    // Browse mode's keys (see PreTranslateMessage), also for the preview pane; TRUE when taken.
    BOOL BrowseModeKey(MSG* pMsg);

    // The embedding windows, null when not set; set before Create.
    CBrowserOwner* m_pOwners[kBrowserOwnerSlots] = {};
    int m_nCurrentItem = -1;
    UINT_PTR m_nSlideTimer = 0;
    // The thumbnail worker's cache root; the program's own by default (tests set their own).
    CString m_strCacheRoot;
    CSize m_sizeCell{103, 103};
    CSize m_sizeThumbBox{98, 98};
    CSize m_sizeIconSpacing{119, 138};
    UINT m_nFrameBitmapId = IDB_THUMB_FRAME;

    CFileDropTarget m_dropTarget;
    // Only the panels that browse files drag and take drops: not those of the picture dialogs.
    BOOL BrowsesFiles() const;

    CThumbListCtrl m_listReport;
    CThumbListCtrl m_listThumb;
    CImageList m_imlThumbs;
    CImageList m_imlHeader; // the sort arrows
    CBrowserFiles m_files;
    int m_nViewMode = 3;
    int m_nSortColumn = 0;
    BOOL m_bAscending = TRUE;
    int m_nPreviewIndex = -1;
    // Set during a batch only: write every later unwritable target without asking; the folder
    // the results go to when the browsed one cannot be written.
    BOOL m_bYesToAll = FALSE;
    CString m_strBatchFolder;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnOK() override {}     // Enter never closes the embedding window through the panel
    void OnCancel() override {}
    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();
    void OnGetDispInfoThumb(NMHDR* pNMHDR, LRESULT* pResult);
    void OnGetDispInfoReport(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCacheHintThumb(NMHDR* pNMHDR, LRESULT* pResult);
    // Draws a thumbnail item itself: the cell, a two-pixel ring (the selection colour, or the
    // list's) and the name (blue, grey when focused, the selection's text colour when selected).
    void OnCustomDrawThumb(NMHDR* pNMHDR, LRESULT* pResult);
    void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnThumbsReady(WPARAM, LPARAM);
    LRESULT OnPreviewSelection(WPARAM, LPARAM);
    void OnItemClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    // The context menu: none under the picture dialogs; else submenu 0 (no item hit, or the
    // picker page), 1 (one item selected) or 2 (several).
    void OnItemRClick(NMHDR* pNMHDR, LRESULT* pResult);
    // What a double-click on the item does (Return too).
    void OpenItem(int i);
    // The item menu at a point of the list's client area (a right click's, or a selected item's).
    void ShowItemMenu(CPoint point);
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    void OnTimer(UINT_PTR nIDEvent);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSelectAll();
    void OnRebuildThumbnails() { RebuildThumbnails(); }
    void OnRefreshThumbnail() { RefreshThumbnail(m_nCurrentItem); }
    void OnViewMode(UINT nID);
    void OnRefresh();
    void OnDelete() { DeleteSelected(); }
    void OnCopy() { CopySelected(); }
    void OnPaste() { PasteFiles(); }
    void OnUpdatePaste(CCmdUI* pCmdUI);
    void OnRename();
    void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    void OnTransform(UINT nID);
    void OnBatchTransform(UINT nID);
    void OnBatchResize();
    void OnBatchRename();
    void OnBatchConvert();
    void OnResize();
    void OnRotateAngle();
    void OnFileInfo();
    void OnFolderProperties();
    void OnForwardedCommand(UINT nID);
    // Edit picture: the item right-clicked (else the first selected) opened for cutting out.
    void EditChosenPicture();
    void OnSortCommand(UINT nID);
    // The current view mode and sort column carry the radio mark.
    void OnUpdateViewMode(CCmdUI* pCmdUI);
    void OnUpdateSortCommand(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void ReloadFolder();
    void ResetThumbList();
    void ResetReportList();
    void ApplyViewMode();
    void ChooseSortColumn(int column);
    // The sort column's header shows the arrow of the direction, the others none.
    void UpdateSortArrows();
    void ShowPreviewItem();
    // The next (+1) or previous (-1) item in the preview; the slide show passes over the files
    // that cannot be shown, saying so on the status line.
    void StepPreview(int direction, BOOL passUnreadable);
    void DeleteCacheRecords(const CString& folder);
    int FirstSelected() const;
    // The first item of the current list whose icon shows at least in part; 0 when none does.
    int FirstVisibleItem() const;
    void RequestPass();
    void PlaceCell(int index, const ThumbCell& cell);
    void PutPlaceholder(int index);
    void EndCommand();
    // Runs step on every selected item under a progress window titled with string titleId; a
    // step's FALSE or Cancel stops it.
    void RunBatch(UINT titleId, const std::function<BOOL(int)>& step);
    BOOL ChooseBatchFolder();
    void ReportFailure(const CString& path, const CString& reason);

    CSysImageList m_sysIcons; // the report list shows the shared file icons
    CThumbWorker m_worker;
    std::shared_ptr<const CThumbMaker> m_maker;
    CListCtrl* m_pCurList = nullptr;
    CString m_strFolder;
    std::vector<BYTE> m_frameRows; // the empty cell, 24-bit bottom-up
    CBitmap m_bmpPlaceholder;
};
