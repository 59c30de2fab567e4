// The folder tree of the folders pane: a favourites root beside the installation and a computer
// root with the desktop, the home folder and one item per mounted volume. Folders are listed when
// first expanded; each carries the picture-scan state of its folder, kept in "treedata".
#pragma once

#include <map>

#include "browser/PictureScan.h"
#include "browser/TreeScanRecords.h"
#include "platform/Afx.h"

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
    HTREEITEM InsertFolderItem(const CString& label, const CString& path, HTREEITEM parent, int kind, int state);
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

    // A volume came or went (DBT_DEVICEARRIVAL, DBT_DEVICEREMOVECOMPLETE): the last removable
    // volume's item is listed again or emptied. Always TRUE.
    BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);

    // The picture scan of the current item (the computer root: every child in order), with a
    // progress window; the records are saved at the end.
    void OnScanPictures();
    int ScanAndFill(const CString& path, HTREEITEM item, BOOL ownRedraw, CPictureScan& scan);
    void SetScanState(const CString& path, int state, HTREEITEM item);

    HTREEITEM m_hCurrent = nullptr;
    HTREEITEM m_hComputer = nullptr;
    HTREEITEM m_hRemovable = nullptr; // the last removable or optical volume
    HTREEITEM m_hFavorites = nullptr;
    CString m_strFavorites;

protected:
    void OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
    void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void DeleteChildren(HTREEITEM item);
    void SetStateImages(HTREEITEM item, int state);

    CImageList m_images;
    CTreeScanRecords m_records;
    std::map<HTREEITEM, CString> m_volumePaths; // mount points of the volume items
    UINT_PTR m_nVolumeWatch = 0;                 // the mount table's watch: WM_DEVICECHANGE
};
