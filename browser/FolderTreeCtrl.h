// The folder tree of the folders pane: a favourites root beside the installation and a computer
// root with the desktop, the home folder and one item per mounted volume. Folders are listed when
// first expanded; each carries the picture-scan state of its folder, kept in "treedata".
#pragma once

#include <functional>
#include <map>

#include "browser/PictureScan.h"
#include "browser/TreeScanRecords.h"
#include "platform/shell/Volumes.h"
#include "platform/Afx.h"
#include "platform/ole/DataObject.h"
#include "platform/shell/SysImageList.h"

enum TreeItemKind {
    kindFileSystem = 0,
    kindDesktop = 1,
    kindMyDocuments = 2,
    kindComputer = 3,
    kindShortcut = 4,       // a link named "....lnk" to a folder
    kindFavoritesRoot = 5,
    kindFavoriteFolder = 6,
    kindListedFile = 7,     // a ".hhz" file
};

class CFolderTreeCtrl : public CTreeCtrl {
public:
    static constexpr UINT IDS_COMPUTER = 16067;
    static constexpr UINT IDS_HOME = 16071;
    static constexpr UINT IDS_FAVORITES = 16072;
    static constexpr int kImageScan = 2;
    static constexpr int kImageScanSelected = 3;
    static constexpr int kImageListedFile = 4;

    CFolderTreeCtrl();
    ~CFolderTreeCtrl() override;

    // Image list and roots; the tree window must exist.
    void Initialize();
    void RebuildRoots(BOOL redraw);
    void FillComputer(HTREEITEM item, BOOL redraw);
    HTREEITEM InsertFolderItem(const CString& label, const CString& path, HTREEITEM parent, int kind,
                               int state, HTREEITEM after = TVI_LAST);
    void FillFolder(const CString& path, HTREEITEM item);
    CString GetItemPath(HTREEITEM item, BOOL resolve) const;
    void GetItemInfo(HTREEITEM item, int& kind, int& state, int& high) const;
    // The item of a path, starting at the volume with the longest mount point that holds it;
    // expand fills the folders on the way. Null when a component is not in the tree.
    HTREEITEM FindItemByPath(const CString& path, BOOL expand);
    HTREEITEM SelectPath(const CString& path, BOOL expand);
    CString GetSelectedPath() const;
    void RefillItem(HTREEITEM item, BOOL redraw);
    void UpdateChildrenFlag(HTREEITEM item);
    void RefreshItemState(HTREEITEM item);
    HTREEITEM FindChildByLabel(HTREEITEM parent, const CString& text) const;
    BOOL IsFileItem(HTREEITEM item) const;

    // What a folder listing shows of an entry: folders (hidden ones too, links to folders as
    // folders), folder shortcuts and ".hhz" files.
    static BOOL IsListedEntry(const CString& path);
    static BOOL HasSubfolders(const CString& path);
    // A symbolic link whose name ends in ".lnk" (exactly) and whose target is a folder.
    static BOOL IsFolderShortcut(const CString& path);
    // The link's target as an absolute path; FALSE (target empty) when it is no link.
    static BOOL ResolveShortcut(const CString& link, CString& target);
    static BOOL IsHhzFile(const CString& path);

    TreeScanRecord* FindScanRecord(const CString& folder) { return m_records.FindScanRecord(folder); }
    int GetScanState(const CString& folder) { return m_records.GetScanState(folder); }
    CTreeScanRecords& GetScanRecords() { return m_records; }
    // "treedata" in the program's folder; errors are ignored.
    void LoadScanRecords();
    void SaveScanRecords();
    static CString GetTreeDataPath();

    // A volume came or went (DBT_DEVICEARRIVAL, DBT_DEVICEREMOVECOMPLETE): the computer root lists
    // the volumes mounted now; when the list stays as it was, the last removable volume's item is
    // listed again or emptied. Always TRUE.
    BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);
    // The computer root's volume items follow the mount table: a new volume gets its item in the
    // table's order, an unmounted one's item goes (a selection in it moves to the folder it was
    // mounted on), the others stay as they are. TRUE when an item came or went.
    BOOL SyncVolumes();

    // The picture scan of the current item (the computer root: every child in order), with a
    // progress window; the records are saved at the end.
    void OnScanPictures();
    int ScanAndFill(const CString& path, HTREEITEM item, BOOL ownRedraw, CPictureScan& scan);
    void SetScanState(const CString& path, int state, HTREEITEM item);

    // Commands of the context menu and keys; each acts on the current item.
    static constexpr UINT ID_TREE_RENAME = 32771;
    static constexpr UINT ID_TREE_DELETE = 32772;
    static constexpr UINT ID_TREE_PROPERTIES = 32773;
    static constexpr UINT ID_TREE_REFRESH = 32863;
    static constexpr UINT ID_TREE_NEW_FOLDER = 33003;
    static constexpr UINT ID_TREE_CUT = 33004;
    static constexpr UINT ID_TREE_COPY = 33005;
    static constexpr UINT ID_TREE_PASTE = 33006;
    static constexpr UINT ID_TREE_ADD_FAVORITE = 33007;
    static constexpr UINT ID_TREE_SCAN_PICTURES = 33009;
    static constexpr UINT ID_TREE_HIDE_FOLDER = 33066;
    static constexpr UINT ID_TREE_SCAN_ALL = 33067;
    static constexpr UINT ID_TREE_LEAF_ACTION_1 = 33068;
    static constexpr UINT ID_TREE_LEAF_ACTION_2 = 33069;
    static constexpr UINT ID_TREE_FOLDER_ACTION = 33070;
    static constexpr UINT IDS_NEW_FOLDER = 26347;
    static constexpr UINT IDS_CANNOT_MAKE_FOLDER = 26341;
    static constexpr UINT IDS_REPLACE_FAVORITE = 16073;
    static constexpr UINT IDR_TREE_MENU = 114;

    // Whether a command applies to the current item; without one only Refresh, Scan all and
    // Hide folder do.
    BOOL IsCommandEnabled(UINT id) const;
    BOOL IsDriveItem(HTREEITEM item) const;
    // "name", else "name(2)", "name(3)", ...: the first that nothing in folder holds.
    static CString MakeUniqueFolderName(const CString& folder, const CString& name);
    // Makes a new folder under the current item and starts editing its name; null on failure
    // (the system's reason shown).
    HTREEITEM NewFolder();
    // Renames an item's folder, shortcut (".lnk" kept) or listed file (".hhz" kept), never onto
    // an existing name; FALSE, the label as it was, on failure.
    BOOL RenameItem(HTREEITEM item, const CString& newText);
    // Deletes the current item's folder (to the trash, or for good); TRUE when it is gone. What an
    // answer or a failure left stays in the tree, listed from disk, and the browser lists its
    // folder anew. A folder already gone is said to be gone and leaves the tree.
    BOOL DeleteCurrent(BOOL forGood);
    // The current item's path to the clipboard as a file list.
    BOOL CopyCurrent();
    // Files into an item's folder (a shortcut's target), copied or moved; the item listed again.
    BOOL DropFileList(const CStringList& paths, HTREEITEM item, BOOL move);
    BOOL DropFiles(COleDataObject* pDataObject, HTREEITEM item, BOOL move);
    // A folder shortcut "name.lnk" in the favourites; an existing one is replaced as a link.
    BOOL AddFavorite(HTREEITEM item);
    // The item a folder may be dropped on, or null: never onto itself, its parent, its own
    // subfolders, a listed file, the computer root or what is no folder. Without a source (files
    // dragged in from elsewhere) any folder item.
    HTREEITEM ValidateDropTarget(HTREEITEM source, HTREEITEM target) const;
    // An item whose folder (or a shortcut's target) is no longer on disk.
    BOOL IsGoneFolder(HTREEITEM item) const;
    // Takes a gone folder's item out of the tree; a selection in it moves to the parent.
    void ForgetItem(HTREEITEM item);
    // Whether the item a menu was opened on still stands for path: still in the tree, still naming
    // that folder, its volume still mounted. Otherwise says the folder is gone, naming it, shows the
    // disk and gives FALSE: the menu's command is then not carried out, on that path or any other.
    BOOL MenuItemStillThere(HTREEITEM item, const CString& path);
    // The item of a folder that is no longer on disk, taken out; FALSE when there is none.
    BOOL ForgetFolder(const CString& path);
    // A folder dragged onto another: moved, or copied with copy; FALSE when refused or failed. The
    // target is listed again and, after a drop, selected.
    BOOL DropFolder(HTREEITEM source, HTREEITEM target, BOOL copy, BOOL withUndo = TRUE);

    // The tree's own drag of a folder, from TVN_BEGINDRAG to the button's release (a drop unless
    // the pointer left the tree) or Escape: the folder's picture follows the pointer, the item under
    // it is highlighted, and near the edges the tree scrolls every 300 ms.
    static constexpr UINT IDC_DRAG_COPY = 486;      // Ctrl held over a folder that takes the drop
    static constexpr UINT IDC_DRAG_COPY_NONE = 487; // Ctrl held where nothing takes it
    static constexpr UINT IDC_DRAG_NONE = 488;      // no Ctrl, nothing takes it
    static constexpr UINT_PTR TIMER_AUTOSCROLL = 1;
    static constexpr UINT kAutoScrollMs = 300;
    BOOL IsDragging() const { return m_pDragImage != nullptr; }
    // Ends the drag: the folder is moved onto the highlighted item (copied with Ctrl, without the
    // trash's undo with Shift) unless cancel or nothing takes it.
    void EndDrag(BOOL cancel);
    // A drag from elsewhere over a client point: the item there is highlighted; the one that
    // takes the drop, or null.
    HTREEITEM DragOverPoint(CPoint point);
    void StartAutoScroll();
    // The autoscroll stopped and the highlight taken off (a drag from elsewhere left or dropped).
    void StopAutoScroll();
    // One autoscroll step at the pointer's screen position (the timer's work).
    void AutoScrollStep(CPoint screen);

    HTREEITEM m_hDragSource = nullptr;
    HTREEITEM m_hDropTarget = nullptr;
    CImageList* m_pDragImage = nullptr;
    UINT_PTR m_nScrollTimer = 0;
    CPoint m_ptLastDrag{0, 0};
    UINT m_nDragKeys = 0;  // MK_ flags of the drag's last mouse message
    BOOL m_bDragEnabled = TRUE;
    // Told the folder the browser must show when the selected folder changed on disk (renamed, or
    // files dropped or pasted into it).
    std::function<void(const CString& folder)> m_onBrowserFolder;

    // Keys: F2, Delete, F5, Backspace (to the parent), Enter (nothing: no shell open), Alt+Enter
    // (properties), Shift+F10 and the menu key (the context menu); each makes the selected item
    // the current one.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The desktop file manager's properties of the current item's folder.
    BOOL ShowProperties();
    // The context menu (menu 114's first submenu) at a screen point.
    void ShowContextMenu(CPoint screen);
    // The menu of the keyboard (Shift+F10, the menu key): for the selected item, at its label.
    void ShowSelectedItemMenu();

    HTREEITEM m_hCurrent = nullptr;
    HTREEITEM m_hComputer = nullptr;
    HTREEITEM m_hRemovable = nullptr; // the last removable or optical volume
    HTREEITEM m_hFavorites = nullptr;
    CString m_strFavorites;

protected:
    void OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
    void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDestroy();
    void OnRename();
    void OnDelete() { DeleteCurrent(GetKeyState(VK_SHIFT) < 0); }
    void OnNewFolder() { NewFolder(); }
    void OnCopy() { CopyCurrent(); }
    void OnPaste();
    void OnRefresh();
    void OnAddFavorite() { AddFavorite(m_hCurrent); }
    void OnProperties() { ShowProperties(); }
    void OnScanPicturesCommand() { OnScanPictures(); }
    void OnScanAll();
    void OnSelectParent();
    void OnRClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnContextMenu(CWnd* pWnd, CPoint pos);
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    void OnUpdateScanAll(CCmdUI*) {}
    void OnUpdateCommand(CCmdUI* pCmdUI);
    void OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    void OnUpdateHideFolder(CCmdUI* pCmdUI);
    void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnTimer(UINT_PTR nIDEvent);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()

private:
    // The drop highlight moved to an item, the drag image hidden meanwhile.
    void HighlightDropTarget(HTREEITEM item);
    // The item a drag over a client point highlights; the horizontal autoscroll zone follows the
    // point while the highlight stays.
    void TrackDragPoint(CPoint point);
    void TellBrowser(const CString& folder);
    // After a file command on an item's folder: an item whose folder is gone leaves the tree (TRUE),
    // one still there is listed again from disk; a browser showing a folder in it lists it anew.
    BOOL FollowDisk(HTREEITEM item);
    // Takes an item out of the tree. A selection in it moves to the parent (toParent: a folder gone
    // elsewhere) or, as for any item deleted here, on to the item beside it.
    void RemoveItem(HTREEITEM item, BOOL toParent = TRUE);
    HCURSOR m_hDragCursors[4] = {}; // copy, copy refused, move (the arrow), move refused
    void DeleteChildren(HTREEITEM item);
    void SetStateImages(HTREEITEM item, int state);
    // A shared-list icon copied into the tree's list at its index + 10; -1 for -1.
    int CopyShellIcon(int sysIndex);
    // The pair of a shared-list lookup (normal, open) in the tree's list; the program folder's
    // pair when either lookup fails.
    void ShellPair(int sysNormal, int sysOpen, int& image, int& selected);
    void FolderImages(const CString& path, int state, int& image, int& selected);
    void DriveImages(const MvVolume& volume, int& image, int& selected);

    CSysImageList m_sysIcons; // held for the tree's lifetime

    CImageList m_images;
    CTreeScanRecords m_records;
    std::map<HTREEITEM, CString> m_volumePaths; // mount points of the volume items
    UINT_PTR m_nVolumeWatch = 0;                 // the mount table's watch: WM_DEVICECHANGE
};
