/*
 * Shows the user's favourites and the computer's folders as a tree that is listed lazily: a folder
 * is read from disk when its item is first expanded, and until then only a quick probe decides
 * whether it gets an expand button. Items hold no path; each carries a kind and a scan state in
 * its item data, and its path is rebuilt from the labels above it, with drives looked up in a map
 * from item to mount point. Picture scans store their results in shared records, which later
 * listings read to choose folder pictures. Item handles kept outside the tree, such as the current
 * item, the removable drive and the map's keys, must be dropped or moved whenever their items are
 * deleted.
 */
#include "browser/FolderTreeCtrl.h"

#include <dirent.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <string>

#include "app/PalApp.h"
#include "browser/FileItem.h"
#include "browser/ProgressCancelDlg.h"
#include "browser/SortStringArray.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Folders.h"
#include "platform/shell/VolumeWatch.h"
#include "platform/shell/Volumes.h"

// The range entries depend on the numeric order of the command ids, so an id added or moved inside
// a range also changes which update handler serves it.
BEGIN_MESSAGE_MAP(CFolderTreeCtrl, CTreeCtrl)
ON_NOTIFY_REFLECT(TVN_ITEMEXPANDING, &CFolderTreeCtrl::OnItemExpanding)
ON_NOTIFY_REFLECT(NM_CLICK, &CFolderTreeCtrl::OnClick)
ON_NOTIFY_REFLECT(TVN_BEGINLABELEDIT, &CFolderTreeCtrl::OnBeginLabelEdit)
ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, &CFolderTreeCtrl::OnEndLabelEdit)
ON_COMMAND(CFolderTreeCtrl::ID_TREE_RENAME, &CFolderTreeCtrl::OnRename)
ON_COMMAND(CFolderTreeCtrl::ID_TREE_DELETE, &CFolderTreeCtrl::OnDelete)
ON_COMMAND(CFolderTreeCtrl::ID_TREE_NEW_FOLDER, &CFolderTreeCtrl::OnNewFolder)
ON_COMMAND(CFolderTreeCtrl::ID_TREE_COPY, &CFolderTreeCtrl::OnCopy)
ON_COMMAND(CFolderTreeCtrl::ID_TREE_PASTE, &CFolderTreeCtrl::OnPaste)
ON_COMMAND(CFolderTreeCtrl::ID_TREE_REFRESH, &CFolderTreeCtrl::OnRefresh)
ON_COMMAND(CFolderTreeCtrl::ID_TREE_ADD_FAVORITE, &CFolderTreeCtrl::OnAddFavorite)
ON_COMMAND(CFolderTreeCtrl::ID_TREE_PROPERTIES, &CFolderTreeCtrl::OnProperties)
ON_COMMAND(CFolderTreeCtrl::ID_TREE_SCAN_PICTURES, &CFolderTreeCtrl::OnScanPicturesCommand)
ON_COMMAND(CFolderTreeCtrl::ID_TREE_SCAN_ALL, &CFolderTreeCtrl::OnScanAll)
ON_NOTIFY_REFLECT(NM_RCLICK, &CFolderTreeCtrl::OnRClick)
ON_WM_CONTEXTMENU()
ON_WM_INITMENUPOPUP()
ON_UPDATE_COMMAND_UI_RANGE(CFolderTreeCtrl::ID_TREE_RENAME, CFolderTreeCtrl::ID_TREE_PROPERTIES,
                           &CFolderTreeCtrl::OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CFolderTreeCtrl::ID_TREE_REFRESH, &CFolderTreeCtrl::OnUpdateCommand)
ON_UPDATE_COMMAND_UI_RANGE(CFolderTreeCtrl::ID_TREE_NEW_FOLDER, CFolderTreeCtrl::ID_TREE_SCAN_PICTURES,
                           &CFolderTreeCtrl::OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CFolderTreeCtrl::ID_TREE_HIDE_FOLDER, &CFolderTreeCtrl::OnUpdateHideFolder)
ON_UPDATE_COMMAND_UI(CFolderTreeCtrl::ID_TREE_SCAN_ALL, &CFolderTreeCtrl::OnUpdateScanAll)
ON_UPDATE_COMMAND_UI_RANGE(CFolderTreeCtrl::ID_TREE_LEAF_ACTION_1, CFolderTreeCtrl::ID_TREE_FOLDER_ACTION,
                           &CFolderTreeCtrl::OnUpdateCommand)
ON_WM_DEVICECHANGE()
ON_WM_DESTROY()
ON_NOTIFY_REFLECT(TVN_BEGINDRAG, &CFolderTreeCtrl::OnBeginDrag)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
END_MESSAGE_MAP()

namespace folder_tree_impl {

CString NameOf(const CString& path)
{
    // Without a slash ReverseFind gives -1, so Mid(0) returns the whole text; a path that ends in
    // a slash gives an empty name.
    return path.Mid(path.ReverseFind('/') + 1);
}

// The desktop item shows the desktop folder's own name, as the user's file manager does.
constexpr const char* kDesktopFallbackLabel = "Desktop";
CString DesktopLabel(const CString& desktop)
{
    const CString name = NameOf(desktop);
    // The name is empty when the desktop path is empty or ends in a slash, and an item without a
    // label could hardly be seen or clicked.
    return name.IsEmpty() ? CString(kDesktopFallbackLabel) : name;
}

// This extension and the listed files' one must both stay four characters long, because labels are
// made by cutting the last four characters off the file name.
constexpr const char* kShortcutExt = ".lnk";
constexpr const char* kListedFileExt = ".hhz";
constexpr const char* kTreeDataName = "treedata";
constexpr COLORREF kTreeBackground = RGB(252, 254, 241);
// Every slot is created up front, since pictures are put in by index with Replace and CopyIcon and
// not appended.
constexpr int kImageCount = 256;
// Shell icon n goes to slot n + 10, for example icon 5 to slot 15, which keeps shell icons off
// slots 0 and 1 that the shortcuts use.
constexpr int kShellIconOffset = 10;
constexpr UINT kIconScan = 502;
constexpr UINT kIconScanSelected = 503;
constexpr UINT kIconListedFile = 15222;

// The favourites and the scan list are the user's own: kept in the user's data folder, never
// beside the program (a shared, often read-only installation); this user's temporary folder
// stands in when there is no data folder.
CString UserDataFolder()
{
    // Callers append a file or folder name directly to the result, so it has to end with a slash.
    const CString data = MvGetDataFolder();
    return data.IsEmpty() ? MvGetTempFolder() : data;
}

// Calls fn with the full path of every entry of a folder but "." and "..".
void ForEachEntry(const CString& folder, const std::function<bool(const CString&)>& fn)
{
    DIR* dir = ::opendir(folder);
    // A folder that is missing or can't be read looks the same as an empty one: fn isn't called
    // and the caller gets no error.
    if (!dir)
        return;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        // A false result from fn ends the walk early, which lets a search stop at its first hit.
        // Entries arrive in directory order, so callers that show them sort first.
        if (!fn(BrJoinPath(folder, e->d_name)))
            break;
    }
    ::closedir(dir);
}

bool IsRealFolder(const CString& path)
{
    struct stat st {};
    return ::lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Uses stat and so follows links: a link to a folder counts as a folder, and a dangling link does
// not.
bool IsFolder(const CString& path)
{
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}


bool EndsWith(const CString& s, const char* tail)
{
    const int n = static_cast<int>(std::strlen(tail));
    // The length test comes first so that the pointer can't start before the text. The comparison
    // is case-sensitive, unlike the one in IsHhzFile.
    return s.GetLength() >= n && std::strcmp(s.GetString() + s.GetLength() - n, tail) == 0;
}

CString LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

} // namespace folder_tree_impl

CFolderTreeCtrl::CFolderTreeCtrl() = default;

CFolderTreeCtrl::~CFolderTreeCtrl()
{
    // After OnDestroy the id is already 0, the value that stands for no watch; this call matters
    // for an object that goes away without that handler having run.
    MvUnwatchVolumes(m_nVolumeWatch);
    delete m_pDragImage;
}

void CFolderTreeCtrl::OnDestroy()
{
    EndDrag(TRUE);
    // The watch was registered with this window's handle, so it is ended while the window still
    // exists.
    MvUnwatchVolumes(m_nVolumeWatch);
    m_nVolumeWatch = 0;
    CTreeCtrl::OnDestroy();
}

void CFolderTreeCtrl::Initialize()
{
    using namespace folder_tree_impl;
    // The image list is built only once. A later call skips this block, attaches the same list
    // again and rebuilds the items.
    if (!m_images.GetSafeHandle()) {
        m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
        m_images.SetBkColor(kTreeBackground);
        m_images.SetImageCount(kImageCount);
        // The scan pictures (normal, selected) and the listed files' picture.
        const std::pair<int, UINT> icons[] = {{kImageScan, kIconScan},
                                              {kImageScanSelected, kIconScanSelected},
                                              {kImageListedFile, kIconListedFile}};
        for (auto [index, id] : icons)
            if (HICON icon = LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(id)))
                m_images.Replace(index, icon);
    }
    SetImageList(&m_images, TVSIL_NORMAL);
    // Needs the window to exist, because m_hWnd is what gets registered; the test keeps a second
    // call from adding another watch.
    if (!m_nVolumeWatch)
        m_nVolumeWatch = MvWatchVolumes(m_hWnd);
    m_hCurrent = nullptr;
    RebuildRoots(TRUE);
}

void CFolderTreeCtrl::RebuildRoots(BOOL redraw)
{
    using namespace folder_tree_impl;
    if (redraw)
        SetRedraw(FALSE);
    DeleteAllItems();
    // The map's keys are handles of the items just deleted. A stale key could match a new item
    // that gets the same handle value and give it the wrong path.
    m_volumePaths.clear();
    m_hCurrent = m_hRemovable = nullptr;
    const CString favoritesName = LoadText(IDS_FAVORITES);
    m_strFavorites = UserDataFolder() + favoritesName;
    if (_access(m_strFavorites, 0) != 0)
        CreateDirectory(m_strFavorites, nullptr); // a failure is not reported; the root still shows
    m_hFavorites = InsertFolderItem(favoritesName, m_strFavorites, TVI_ROOT, kindFavoritesRoot, scanUnknown);
    const CString computer = LoadText(IDS_COMPUTER);
    // The computer item has no folder of its own, so its label is passed as the path too;
    // InsertFolderItem doesn't read the path for this kind.
    m_hComputer = InsertFolderItem(computer, computer, TVI_ROOT, kindComputer, scanUnknown);
    FillComputer(m_hComputer, FALSE);
    if (redraw)
        SetRedraw(TRUE);
}

void CFolderTreeCtrl::FillComputer(HTREEITEM item, BOOL redraw)
{
    using namespace folder_tree_impl;
    if (redraw)
        SetRedraw(FALSE);
    DeleteChildren(item);
    // The remembered drive was among the deleted children, and the loop below sets it again only
    // if a removable or optical volume is present.
    m_hRemovable = nullptr;
    const CString desktop = MvGetDesktopFolder();
    InsertFolderItem(DesktopLabel(desktop), desktop, item, kindDesktop, scanUnknown);
    InsertFolderItem(LoadText(IDS_HOME), MvGetHomeFolder(), item, kindMyDocuments, scanUnknown);
    for (const MvVolume& v : MvListVolumes()) {
        const HTREEITEM drive = InsertFolderItem(v.label, v.mountPoint, item, kindFileSystem, scanUnknown);
        int image, selected;
        DriveImages(v, image, selected);
        // Insertion chose pictures for a plain folder, so they are replaced here by those for the
        // type of drive.
        SetItemImage(drive, image, selected);
        // A drive's label need not be a path, so the mount point is kept here. Being in this map
        // is also what tells a drive from an ordinary folder, as both have kindFileSystem.
        m_volumePaths[drive] = v.mountPoint;
        if (v.removable || v.optical)
            m_hRemovable = drive; // the last one wins
    }
    if (redraw)
        SetRedraw(TRUE);
}

int CFolderTreeCtrl::CopyShellIcon(int sysIndex)
{
    if (sysIndex < 0 || !m_images.GetSafeHandle())
        return -1;
    const int index = sysIndex + folder_tree_impl::kShellIconOffset;
    // Returns the slot in m_images, not the system index, or -1 when nothing was copied; ShellPair
    // relies on that to choose its fallback.
    return CSysImageList::CopyIcon(sysIndex, m_images, index) ? index : -1;
}

void CFolderTreeCtrl::ShellPair(int sysNormal, int sysOpen, int& image, int& selected)
{
    image = CopyShellIcon(sysNormal);
    selected = CopyShellIcon(sysOpen);
    // If either picture is missing both are replaced, so an item doesn't show one folder's closed
    // picture with another's open one.
    if (image < 0 || selected < 0) {
        const CString program = MvGetExecutableFolder();
        image = CopyShellIcon(CSysImageList::GetIconIndex(program));
        selected = CopyShellIcon(CSysImageList::GetIconIndex(program, SHGFI_OPENICON));
    }
}

void CFolderTreeCtrl::FolderImages(const CString& path, int state, int& image, int& selected)
{
    // A scan result takes precedence over the folder's own icon. Pictures in the folder itself
    // give the scan pictures, pictures only further down give the program's icon, and the
    // remaining states fall through to the shell's icons for the path.
    if (state == scanHere || state == scanHereAndBelow) {
        image = kImageScan;
        selected = kImageScanSelected;
    } else if (state == scanBelowOnly) {
        const int own = CSysImageList::GetIconIndex(MvGetExecutablePath());
        ShellPair(own, own, image, selected);
    } else {
        ShellPair(CSysImageList::GetIconIndex(path), CSysImageList::GetIconIndex(path, SHGFI_OPENICON), image,
                  selected);
    }
}

void CFolderTreeCtrl::DriveImages(const MvVolume& volume, int& image, int& selected)
{
    // Optical is tested before removable, so a volume that is both gets the disc picture.
    const char* name = volume.optical ? "media-optical" : volume.removable ? "drive-removable-media" : "drive-harddisk";
    const int icon = CSysImageList::GetNamedIconIndex(name);
    ShellPair(icon, icon, image, selected);
}

HTREEITEM CFolderTreeCtrl::InsertFolderItem(const CString& label, const CString& path, HTREEITEM parent,
                                            int kind, int state, HTREEITEM after)
{
    int image = 0;
    int selected = 1;
    // Picks the pictures by kind. The initial 0 and 1 are left as they are only for shortcuts,
    // whose two slots are filled in their case.
    switch (kind) {
    case kindListedFile:
        image = selected = kImageListedFile;
        break;
    case kindShortcut: {
        // The program folder's pictures with the link arrow, at 0 and 1 for every shortcut.
        const CString program = MvGetExecutableFolder();
        CSysImageList::CopyIcon(CSysImageList::GetIconIndex(program, SHGFI_LINKOVERLAY), m_images, 0);
        CSysImageList::CopyIcon(CSysImageList::GetIconIndex(program, SHGFI_LINKOVERLAY | SHGFI_OPENICON), m_images, 1);
        break;
    }
    case kindDesktop:
    case kindMyDocuments:
    case kindComputer:
    case kindFavoritesRoot: {
        const char* name = kind == kindDesktop      ? "user-desktop"
                           : kind == kindMyDocuments ? "user-home"
                           : kind == kindComputer    ? "computer"
                                                     : "user-bookmarks";
        ShellPair(CSysImageList::GetNamedIconIndex(name), CSysImageList::GetNamedIconIndex(name, SHGFI_OPENICON),
                  image, selected);
        break;
    }
    default:
        FolderImages(path, state, image, selected);
        break;
    }
    TVINSERTSTRUCT tvi{};
    tvi.hParent = parent;
    tvi.hInsertAfter = after;
    tvi.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    tvi.item.pszText = const_cast<LPTSTR>(label.GetString());
    tvi.item.iImage = image;
    tvi.item.iSelectedImage = selected;
    // Kind goes in bits 0 to 7 and state in bits 8 to 15, so kind 3 with state 2 is stored as
    // 0x0203. GetItemInfo takes it apart again, and neither value may exceed 255.
    tvi.item.lParam = static_cast<LPARAM>(kind | state << 8);
    // Sets the expand button without listing the folder. The computer always gets one, a listed
    // file never does, and other kinds are probed on disk, which costs a directory read for each
    // item inserted.
    tvi.item.cChildren = kind == kindComputer ? 1 : (kind == kindListedFile ? 0 : HasSubfolders(path));
    return InsertItem(&tvi);
}

BOOL CFolderTreeCtrl::IsHhzFile(const CString& path)
{
    const int n = path.GetLength();
    // The text must be longer than the extension itself, and letter case doesn't matter, so
    // "a.HHZ" is accepted.
    return n > 4 && ::strcasecmp(path.GetString() + n - 4, folder_tree_impl::kListedFileExt) == 0;
}

// Reads one level only: a link to another link yields that second link. It fails for anything that
// isn't a symbolic link, and then leaves target empty.
BOOL CFolderTreeCtrl::ResolveShortcut(const CString& link, CString& target)
{
    target.Empty();
    char buf[4096];
    const ssize_t n = ::readlink(link, buf, sizeof buf - 1);
    if (n <= 0)
        return FALSE;
    // readlink doesn't terminate the text, which is why one byte of the buffer was held back.
    buf[n] = '\0';
    CString t = buf;
    // A relative target counts from the folder that holds the link, not from the working
    // directory: "../pics" in "/home/u/a.lnk" is joined to "/home/u/".
    if (t[0] != '/')
        t = BrJoinPath(link.Left(link.ReverseFind('/') + 1), t);
    // Trailing slashes would make the last name empty; the length test keeps "/" itself whole.
    while (t.GetLength() > 1 && t[t.GetLength() - 1] == '/')
        t = t.Left(t.GetLength() - 1);
    target = t;
    return TRUE;
}

BOOL CFolderTreeCtrl::IsFolderShortcut(const CString& path)
{
    if (!folder_tree_impl::EndsWith(path, folder_tree_impl::kShortcutExt))
        return FALSE;
    CString target;
    // The name alone isn't enough: a real folder called "x.lnk" fails in readlink and is treated
    // as an ordinary folder.
    return ResolveShortcut(path, target) && folder_tree_impl::IsFolder(target);
}

BOOL CFolderTreeCtrl::IsListedEntry(const CString& path)
{
    using namespace folder_tree_impl;
    if (IsFolderShortcut(path))
        return TRUE;
    return IsFolder(path) || IsHhzFile(path);
}

BOOL CFolderTreeCtrl::HasSubfolders(const CString& path)
{
    BOOL found = FALSE;
    folder_tree_impl::ForEachEntry(path, [&](const CString& entry) {
        found = IsListedEntry(entry);
        // Stops at the first entry that would be listed, so a large folder is usually not read to
        // its end.
        return !found;
    });
    return found;
}

void CFolderTreeCtrl::FillFolder(const CString& path, HTREEITEM item)
{
    using namespace folder_tree_impl;
    SetRedraw(FALSE);
    DeleteChildren(item);
    CSortStringArray folders;
    CSortStringArray files;
    folders.SetCompareFunc(&CSortStringArray::CompareNoCase);
    files.SetCompareFunc(&CSortStringArray::CompareNoCase);
    ForEachEntry(path, [&](const CString& entry) {
        // Real folders and plain links to folders go in the first group; shortcuts join the listed
        // files in the second, so they appear after all folders.
        if (IsListedEntry(entry))
            (IsFolder(entry) && !IsFolderShortcut(entry) ? folders : files).Add(entry);
        return true;
    });
    folders.Sort();
    files.Sort();
    const CString favoritesName = LoadText(IDS_FAVORITES);
    for (INT_PTR i = 0; i < folders.GetSize(); ++i) {
        const CString& f = folders[i];
        // The name is looked for in the whole path, so folders at any depth below the favourites
        // get this kind. An empty name would be found in every path, hence the test before it.
        const int kind = !favoritesName.IsEmpty() && f.Find(favoritesName) >= 0 ? kindFavoriteFolder : kindFileSystem;
        InsertFolderItem(NameOf(f), f, item, kind, GetScanState(f));
    }
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        const CString& f = files[i];
        CString target;
        if (IsFolderShortcut(f) && ResolveShortcut(f, target)) {
            const CString name = NameOf(f);
            // The item gets the target's path for its child probe and scan state, but its label
            // comes from the link, because GetItemPath must find the link again from that label.
            InsertFolderItem(name.Left(name.GetLength() - 4), target, item, kindShortcut, GetScanState(target));
        } else if (IsHhzFile(f)) {
            const CString name = NameOf(f);
            InsertFolderItem(name.Left(name.GetLength() - 4), f, item, kindListedFile, scanUnknown);
        }
    }
    SetRedraw(TRUE);
}

void CFolderTreeCtrl::GetItemInfo(HTREEITEM item, int& kind, int& state, int& high) const
{
    // A null item yields zero for all three values. Zero may also be a valid kind, so callers that
    // can get a null item have to test it themselves.
    const DWORD_PTR data = item ? GetItemData(item) : 0;
    kind = static_cast<int>(data & 0xFF);
    state = static_cast<int>((data >> 8) & 0xFF);
    high = static_cast<int>((data >> 16) & 0xFFFF);
}

// Climbs from the item to the first ancestor with a known location, putting each label in front.
// For "2020" under "Photos" on a drive at "/media/usb" it builds "2020", "Photos/2020" and
// "/media/usb/Photos/2020", then stops. With resolve, a shortcut gives its target; without it, the
// link's own path.
CString CFolderTreeCtrl::GetItemPath(HTREEITEM item, BOOL resolve) const
{
    CString result;
    int startKind = -1;
    for (HTREEITEM h = item; h; h = GetParentItem(h)) {
        int kind, state, high;
        GetItemInfo(h, kind, state, high);
        const bool start = h == item;
        if (start)
            startKind = kind;
        if (kind == kindComputer) {
            if (result.IsEmpty())
                result = GetItemText(h);
            break;
        }
        CString part = GetItemText(h);
        bool last = false;
        if (kind == kindFavoritesRoot) {
            part = m_strFavorites;
            last = true;
        } else if (kind == kindDesktop) {
            part = MvGetDesktopFolder();
            last = true;
        } else if (kind == kindMyDocuments) {
            part = MvGetHomeFolder();
            last = true;
        } else if (auto v = m_volumePaths.find(h); v != m_volumePaths.end()) {
            part = v->second;
            // A mount point is a full path already, so nothing above the drive may be put in front
            // of it.
            last = true;
        } else if (kind == kindShortcut && !start) {
            // For an item below a shortcut the path runs through the link's target. The starting
            // item is left out here, because its link is handled after the loop.
            part = GetItemPath(h, TRUE);
            last = true;
        }
        if (result.IsEmpty())
            result = part;
        else
            result = BrJoinPath(part, result);
        if (last)
            break;
    }
    if (startKind == kindShortcut) {
        // The label was cut when the item was inserted, so the extension goes back on before the
        // link is read. If the link is gone by now, ResolveShortcut leaves the path empty.
        result += folder_tree_impl::kShortcutExt;
        if (resolve) {
            CString target;
            ResolveShortcut(result, target);
            result = target;
        }
    } else if (startKind == kindListedFile) {
        // The label lost the extension's letter case; the file keeps its own.
        const CString folder = result.Left(result.ReverseFind('/') + 1);
        const CString wanted = folder_tree_impl::NameOf(result) + folder_tree_impl::kListedFileExt;
        result += folder_tree_impl::kListedFileExt;
        // The folder is searched only if the lower-case spelling doesn't exist: "Holiday" is tried
        // as "Holiday.hhz" first, and then "Holiday.HHZ" is found by its name without regard to
        // case.
        if (_access(result, 0) != 0)
            folder_tree_impl::ForEachEntry(folder, [&](const CString& entry) {
                if (::strcasecmp(folder_tree_impl::NameOf(entry).GetString(), wanted.GetString()) != 0)
                    return true;
                result = entry;
                return false;
            });
    }
    return result;
}

HTREEITEM CFolderTreeCtrl::FindChildByLabel(HTREEITEM parent, const CString& text) const
{
    // An exact match first: on this file system "A" and "a" may be two folders side by side.
    HTREEITEM loose = nullptr;
    for (HTREEITEM child = GetChildItem(parent); child; child = GetNextSiblingItem(child)) {
        const CString label = GetItemText(child);
        if (label == text)
            return child;
        if (!loose && ::strcasecmp(label.GetString(), text.GetString()) == 0)
            loose = child;
    }
    return loose;
}

// Walks down from a drive one name at a time. With expand, folders on the way are listed as
// needed; without it, only items already in the tree can be found. Relative and empty paths give
// null, as does a path that no listed volume holds.
HTREEITEM CFolderTreeCtrl::FindItemByPath(const CString& path, BOOL expand)
{
    if (path.IsEmpty() || path[0] != '/')
        return nullptr;
    CString p = path;
    while (p.GetLength() > 1 && p[p.GetLength() - 1] == '/')
        p = p.Left(p.GetLength() - 1);
    // The volume with the longest mount point that holds the path.
    std::vector<MvVolume> volumes;
    // Runs parallel to volumes, so the index that MvFindVolume returns also picks the drive's
    // item.
    std::vector<HTREEITEM> items;
    for (const auto& [item, mount] : m_volumePaths) {
        MvVolume v;
        v.mountPoint = mount;
        volumes.push_back(v);
        items.push_back(item);
    }
    const int at = MvFindVolume(volumes, p);
    if (at < 0)
        return nullptr;
    SetRedraw(FALSE);
    HTREEITEM item = items[static_cast<size_t>(at)];
    const CString& mount = volumes[static_cast<size_t>(at)].mountPoint;
    // With "/media/usb/Photos/2020" on the volume "/media/usb" this leaves "/Photos/2020", and the
    // loop below drops the slash. The root's mount point is itself the slash, so one character is
    // skipped there.
    CString rest = p.Mid(mount == "/" ? 1 : mount.GetLength());
    while (!rest.IsEmpty() && rest[0] == '/')
        rest = rest.Mid(1);
    while (item && !rest.IsEmpty()) {
        const int slash = rest.Find('/');
        const CString part = slash < 0 ? rest : rest.Left(slash);
        rest = slash < 0 ? CString() : rest.Mid(slash + 1);
        if (part.IsEmpty())
            continue; // a doubled '/'
        // Expanding sends the notification that OnItemExpanding answers by listing the folder, so
        // the children exist by the time they are searched.
        if (expand && !GetChildItem(item))
            Expand(item, TVE_EXPAND);
        HTREEITEM child = FindChildByLabel(item, part);
        // A folder made since its parent was listed: the parent is read again.
        if (!child && expand && IsListedEntry(BrJoinPath(GetItemPath(item, TRUE), part))) {
            // Refilling deletes everything below this item. If the current item is in there its
            // handle would be left dangling, so it is moved up to the folder being read again.
            for (HTREEITEM up = m_hCurrent ? GetParentItem(m_hCurrent) : nullptr; up; up = GetParentItem(up))
                if (up == item)
                    m_hCurrent = item; // its item goes with the old listing
            RefillItem(item, FALSE);
            child = FindChildByLabel(item, part);
        }
        item = child;
    }
    SetRedraw(TRUE);
    return item;
}

HTREEITEM CFolderTreeCtrl::SelectPath(const CString& path, BOOL expand)
{
    SetRedraw(FALSE);
    // Folders on the way are always opened; the expand argument concerns only the item that is
    // found.
    const HTREEITEM item = FindItemByPath(path, TRUE);
    if (item) {
        SelectItem(item);
        if (expand)
            Expand(item, TVE_EXPAND);
    }
    SetRedraw(TRUE);
    return item;
}

CString CFolderTreeCtrl::GetSelectedPath() const
{
    const HTREEITEM item = GetSelectedItem();
    return item ? GetItemPath(item, TRUE) : CString();
}

void CFolderTreeCtrl::RefillItem(HTREEITEM item, BOOL redraw)
{
    if (redraw)
        SetRedraw(FALSE);
    FillFolder(GetItemPath(item, TRUE), item);
    // The flag set at insertion may no longer be right after a new listing, and a folder that
    // became empty would keep its expand button.
    UpdateChildrenFlag(item);
    if (redraw)
        SetRedraw(TRUE);
}

void CFolderTreeCtrl::UpdateChildrenFlag(HTREEITEM item)
{
    TVITEM tv{};
    tv.mask = TVIF_HANDLE | TVIF_CHILDREN;
    tv.hItem = item;
    tv.cChildren = GetChildItem(item) ? 1 : 0;
    SetItem(&tv);
}

BOOL CFolderTreeCtrl::IsFileItem(HTREEITEM item) const
{
    int kind, state, high;
    GetItemInfo(item, kind, state, high);
    // The null test is needed because GetItemInfo reports kind 0 for no item.
    return item && kind == kindListedFile;
}

void CFolderTreeCtrl::DeleteChildren(HTREEITEM item)
{
    for (HTREEITEM child = GetChildItem(item); child;) {
        // The next sibling is fetched before the deletion, since a deleted handle can't be asked
        // for it.
        const HTREEITEM next = GetNextSiblingItem(child);
        // Drives are direct children of the computer item, so erasing the children's own handles
        // is enough to keep the map in step.
        m_volumePaths.erase(child);
        DeleteItem(child);
        child = next;
    }
}

void CFolderTreeCtrl::SetStateImages(HTREEITEM item, int state)
{
    if (state == scanNone)
        return; // the folder keeps its pictures
    int image, selected;
    // No path is needed for a folder with a scan result, as those pictures depend on the state
    // alone. RefreshItemState returns before this point when the state is unknown.
    FolderImages(CString(), state, image, selected);
    SetItemImage(item, image, selected);
}

// Brings an item up to date that was inserted before its folder had a scan record. Once a state
// has been stored in the item this returns early, so the refill happens only once.
void CFolderTreeCtrl::RefreshItemState(HTREEITEM item)
{
    int kind, inserted, high;
    GetItemInfo(item, kind, inserted, high);
    if (kind == kindComputer || kind == kindListedFile || inserted != scanUnknown)
        return;
    const CString path = GetItemPath(item, TRUE);
    const int now = GetScanState(path);
    if (now == scanUnknown)
        return;
    // The children are inserted again so that each one picks up its own state from the records.
    FillFolder(path, item);
    // Drives and the special folders keep the pictures that show what they are.
    if (kind == kindFileSystem && m_volumePaths.count(item) == 0)
        SetStateImages(item, now);
    // The casts come before the shifts because high can reach 0xFFFF, which doesn't fit a signed
    // 32-bit int once moved up 16 bits.
    SetItemData(item, static_cast<DWORD_PTR>(high) << 16 | static_cast<DWORD_PTR>(now) << 8 |
                          static_cast<DWORD_PTR>(kind));
}

void CFolderTreeCtrl::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* nm = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    *pResult = 0; // the expansion is always allowed
    if (nm->action != TVE_EXPAND)
        return;
    const HTREEITEM item = nm->itemNew.hItem;
    // An item with children isn't read again here. That also keeps the computer item, whose path
    // is only its label, from being listed as a folder.
    if (!GetChildItem(item))
        FillFolder(GetItemPath(item, TRUE), item);
    RefreshItemState(item);
}

void CFolderTreeCtrl::OnClick(NMHDR*, LRESULT* pResult)
{
    const DWORD pos = GetMessagePos();
    // The position is in screen coordinates, which are negative on a monitor left of or above the
    // main one: the word 0xFFF6 has to be read as -10, not 65526.
    CPoint pt(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
    ScreenToClient(&pt);
    // Remembers the item under the mouse, which OnScanPictures later works on; a click on empty
    // space clears it.
    m_hCurrent = HitTest(pt);
    if (m_hCurrent)
        RefreshItemState(m_hCurrent);
    *pResult = 0;
}

CString CFolderTreeCtrl::GetTreeDataPath()
{
    return folder_tree_impl::UserDataFolder() + folder_tree_impl::kTreeDataName;
}

void CFolderTreeCtrl::LoadScanRecords()
{
    m_records.LoadScanRecords(GetTreeDataPath());
}

void CFolderTreeCtrl::SaveScanRecords()
{
    m_records.SaveScanRecords(GetTreeDataPath());
}

BOOL CFolderTreeCtrl::OnDeviceChange(UINT nEventType, DWORD_PTR)
{
    using namespace folder_tree_impl;
    if (nEventType != DBT_DEVICEARRIVAL && nEventType != DBT_DEVICEREMOVECOMPLETE)
        return TRUE;
    // A change the list shows is all there is to it; otherwise the media of the last removable
    // volume came or went while it stayed mounted.
    if (SyncVolumes() || !m_hRemovable)
        return TRUE;
    TVITEM tv{};
    tv.mask = TVIF_HANDLE | TVIF_CHILDREN;
    tv.hItem = m_hRemovable;
    if (nEventType == DBT_DEVICEARRIVAL) {
        // Only the expand button is updated; the new contents are listed when the user expands the
        // drive.
        tv.cChildren = HasSubfolders(GetItemPath(m_hRemovable, TRUE));
    } else {
        DeleteChildren(m_hRemovable);
        tv.cChildren = 0;
    }
    SetItem(&tv);
    return TRUE;
}

// Compares the drive items with the mounted volumes by mount point, removes and inserts only the
// differences, and so leaves the other drives open as they were. Returns whether the list changed.
BOOL CFolderTreeCtrl::SyncVolumes()
{
    if (!m_hComputer)
        return FALSE;
    const std::vector<MvVolume> volumes = MvListVolumes();
    // A separate copy is walked because the loop below erases from m_volumePaths. Handles of
    // removed drives stay in it, but the later lookup uses only mounted paths and can't reach
    // them.
    std::map<CString, HTREEITEM> listed;
    for (const auto& [item, mount] : m_volumePaths)
        listed[mount] = item;
    std::set<CString> mounted;
    for (const MvVolume& v : volumes)
        mounted.insert(v.mountPoint);
    BOOL changed = FALSE;
    CString selectedIn; // the mount point of a volume that went with the selection in it
    for (const auto& [mount, item] : listed) {
        if (mounted.count(mount))
            continue;
        // Climbs from the selected item to see whether it lies in this drive. This must come
        // before DeleteItem, which takes the selection away with the drive.
        for (HTREEITEM s = GetSelectedItem(); s && selectedIn.IsEmpty(); s = GetParentItem(s))
            if (s == item)
                selectedIn = mount;
        if (m_hCurrent == item)
            m_hCurrent = nullptr;
        m_volumePaths.erase(item);
        DeleteItem(item);
        changed = TRUE;
    }
    // New volumes take their places in the list's order, after the user's own folders.
    HTREEITEM after = GetChildItem(m_hComputer);
    // Stops at the last child before the first drive, so the desktop and home items stay on top.
    while (after && GetNextSiblingItem(after) && !IsDriveItem(GetNextSiblingItem(after)))
        after = GetNextSiblingItem(after);
    m_hRemovable = nullptr;
    for (const MvVolume& v : volumes) {
        auto it = listed.find(v.mountPoint);
        HTREEITEM drive = it != listed.end() ? it->second : nullptr;
        if (!drive) {
            drive = InsertFolderItem(v.label, v.mountPoint, m_hComputer, kindFileSystem, scanUnknown,
                                     after ? after : TVI_FIRST);
            int image, selected;
            DriveImages(v, image, selected);
            SetItemImage(drive, image, selected);
            m_volumePaths[drive] = v.mountPoint;
            changed = TRUE;
        }
        if (v.removable || v.optical)
            m_hRemovable = drive;
        // Moves on past old and new drives alike: with "/" and "/b" shown and "/a" arriving
        // between them in the list, "/a" is inserted after "/".
        after = drive;
    }
    // The folder the volume was mounted on is the browser's now.
    if (!selectedIn.IsEmpty() && !SelectPath(selectedIn, FALSE))
        SelectItem(m_hComputer);
    return changed;
}

void CFolderTreeCtrl::SetScanState(const CString& path, int state, HTREEITEM item)
{
    m_records.SetScanState(path, state);
    int kind, inserted, high;
    GetItemInfo(item, kind, inserted, high);
    // The record is written for any path, but only ordinary folder items change their pictures.
    // The state in the item data isn't touched here.
    if (item && kind == kindFileSystem && m_volumePaths.count(item) == 0)
        SetStateImages(item, state);
}

// Lists a folder like FillFolder, but walks the subfolders and shortcut targets for pictures on
// the way. Returns the folder's combined state. A cancelled scan returns scanNone too, so the
// caller must check IsCancelled before storing it.
int CFolderTreeCtrl::ScanAndFill(const CString& path, HTREEITEM item, BOOL ownRedraw, CPictureScan& scan)
{
    using namespace folder_tree_impl;
    if (ownRedraw)
        SetRedraw(FALSE);
    DeleteChildren(item);
    struct stat self {};
    // The device number identifies the mount this folder is on. If it can't be read, no subfolder
    // is known to be on the same mount and all are listed without being walked.
    const bool known = ::stat(path, &self) == 0;
    CSortStringArray folders;
    CSortStringArray files;
    CSortStringArray unscanned; // folders listed but not walked: links, other mounts
    folders.SetCompareFunc(&CSortStringArray::CompareNoCase);
    files.SetCompareFunc(&CSortStringArray::CompareNoCase);
    unscanned.SetCompareFunc(&CSortStringArray::CompareNoCase);
    BOOL here = FALSE;
    ForEachEntry(path, [&](const CString& entry) {
        struct stat st {};
        if (IsFolderShortcut(entry) || IsHhzFile(entry)) {
            // Shortcuts are taken out before the lstat test, as that would send them to the plain
            // links, which aren't scanned.
            files.Add(entry);
        } else if (::lstat(entry, &st) == 0 && S_ISDIR(st.st_mode)) {
            if (known && st.st_dev == self.st_dev) // another mount is not entered
                folders.Add(entry);
            else
                unscanned.Add(entry);
        } else if (IsFolder(entry)) {
            unscanned.Add(entry); // a link to a folder is listed, never followed by the scan
        } else if (!here) {
            here = CPalApp::IsSupportedImageFile(entry);
        }
        // Step reports true when the user cancels, so its inverse ends the walk; calling it for
        // each entry lets even a huge folder be interrupted.
        return !scan.Step(CString());
    });
    BOOL below = FALSE;
    if (!scan.IsCancelled()) {
        folders.Sort();
        files.Sort();
        unscanned.Sort();
    }
    for (INT_PTR i = 0; i < folders.GetSize() && !scan.IsCancelled(); ++i) {
        const CString f = folders[i];
        if (scan.Step(f))
            break;
        // Inserted before its scan with an unknown state; SetScanState below gives it the right
        // pictures once the result is there.
        const HTREEITEM child = InsertFolderItem(NameOf(f), f, item, kindFileSystem, scanUnknown);
        const int result = scan.ScanForPictures(f);
        if (scan.IsCancelled())
            break; // cut short: its earlier record stays
        below = below || result != scanNone;
        SetScanState(f, result, child);
    }
    // These folders show whatever state an earlier scan recorded for them and don't count towards
    // this folder's result.
    for (INT_PTR i = 0; i < unscanned.GetSize() && !scan.IsCancelled(); ++i)
        InsertFolderItem(NameOf(unscanned[i]), unscanned[i], item, kindFileSystem, GetScanState(unscanned[i]));
    for (INT_PTR i = 0; i < files.GetSize() && !scan.IsCancelled(); ++i) {
        const CString f = files[i];
        const CString name = NameOf(f);
        CString target;
        if (IsFolderShortcut(f) && ResolveShortcut(f, target)) {
            InsertFolderItem(name.Left(name.GetLength() - 4), target, item, kindShortcut, GetScanState(target));
            if (scan.Step(target))
                break;
            const int result = scan.ScanForPictures(target);
            if (scan.IsCancelled())
                break;
            // Pictures behind a shortcut count as pictures below this folder, just like those in a
            // real subfolder.
            below = below || result != scanNone;
        } else {
            InsertFolderItem(name.Left(name.GetLength() - 4), f, item, kindListedFile, scanUnknown);
        }
    }
    if (ownRedraw)
        SetRedraw(TRUE);
    // Joins two facts, pictures in the folder itself and pictures further down, into the one state
    // that is recorded.
    return scan.IsCancelled() ? scanNone : CPictureScan::Combine(here, below);
}

void CFolderTreeCtrl::OnScanPictures()
{
    CProgressCancelDlg progress;
    // The callback refers to progress, which therefore has to be declared first so that it
    // outlives the scan.
    CPictureScan scan(m_records, [&](const CString& text) { return progress.Step(text); });
    // Both handles may be null, and without the first test that would pass for the computer being
    // current.
    if (m_hCurrent && m_hCurrent == m_hComputer) {
        SetRedraw(FALSE);
        for (HTREEITEM child = GetChildItem(m_hComputer); child; child = GetNextSiblingItem(child)) {
            const CString path = GetItemPath(child, TRUE);
            // Drawing is held for the whole loop, so the call is told not to switch it back on
            // after each child. It deletes only what is below child, which leaves child valid for
            // the step to its next sibling.
            const int result = ScanAndFill(path, child, FALSE, scan);
            if (!scan.IsCancelled())
                SetScanState(path, result, child);
            if (scan.Step(CString()))
                break;
        }
        SetRedraw(TRUE);
    } else if (m_hCurrent) {
        const CString path = GetItemPath(m_hCurrent, TRUE);
        const int result = ScanAndFill(path, m_hCurrent, TRUE, scan);
        if (!scan.IsCancelled())
            SetScanState(path, result, m_hCurrent);
    }
    // Also after a cancelled scan: what was found so far is kept.
    SaveScanRecords();
}
