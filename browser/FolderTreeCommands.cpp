// The folder tree's commands on its folders: new, rename, delete, copy and paste, favourites and
// folders dropped on folders.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/Aid.h"
#include "browser/BrowserFileOps.h"
#include "browser/FileItem.h"
#include "browser/FolderTreeCtrl.h"
#include "platform/shell/FileOp.h"
#include "platform/shell/ShellExec.h"
#include "platform/shell/Volumes.h"

namespace folder_tree_commands {

namespace fs = std::filesystem;

CString Load(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// Function keys have consecutive codes, so F2 is VK_F1 + 1.
constexpr UINT kKeyF2 = VK_F1 + 1;
constexpr UINT kKeyF5 = VK_F1 + 4;
constexpr UINT kKeyF10 = VK_F1 + 9;

// Follows links. With an error code given, a failed query does not throw and reads as no folder.
bool IsFolder(const CString& path)
{
    std::error_code ec;
    return fs::is_directory(static_cast<const char*>(path), ec);
}

// Something of that name is there (a link whose target is gone too).
bool Exists(const CString& path)
{
    struct stat st {};
    return ::lstat(path, &st) == 0;
}

} // namespace folder_tree_commands

BOOL CFolderTreeCtrl::IsDriveItem(HTREEITEM item) const
{
    // A volume is known by its entry in m_volumePaths, not by the kind of its item.
    return item && m_volumePaths.count(item) > 0;
}

BOOL CFolderTreeCtrl::IsCommandEnabled(UINT id) const
{
    // The answer is about m_hCurrent, the item the commands act on. It can differ from the tree's
    // selection: a right click sets it and leaves the selection alone.
    const HTREEITEM item = m_hCurrent;
    // Without a current item only the commands that concern the tree as a whole remain.
    if (!item)
        return id == ID_TREE_REFRESH || id == ID_TREE_SCAN_ALL || id == ID_TREE_HIDE_FOLDER;
    int kind, state, high;
    GetItemInfo(item, kind, state, high);
    const BOOL drive = IsDriveItem(item);
    // A volume's item does not count as an own folder, whatever its kind, so a mount point is not
    // renamed or deleted as if it were a plain folder.
    const BOOL ownFolder = (kind == kindFileSystem || kind == kindFavoriteFolder || kind == kindListedFile) && !drive;
    switch (id) {
    case ID_TREE_RENAME:
    case ID_TREE_DELETE: return ownFolder || kind == kindShortcut;
    case ID_TREE_PROPERTIES: return kind != kindComputer;
    case ID_TREE_REFRESH:
    case ID_TREE_SCAN_PICTURES: return kind != kindListedFile;
    case ID_TREE_NEW_FOLDER: return kind != kindComputer && kind != kindListedFile;
    case ID_TREE_CUT: return FALSE;
    case ID_TREE_COPY:
        return !drive && (kind == kindFileSystem || kind == kindShortcut || kind == kindFavoriteFolder ||
                          kind == kindListedFile);
    case ID_TREE_PASTE:
        return kind != kindComputer && kind != kindListedFile && IsClipboardFormatAvailable(CF_HDROP);
    case ID_TREE_ADD_FAVORITE: return kind == kindFileSystem;
    case ID_TREE_HIDE_FOLDER:
    case ID_TREE_SCAN_ALL: return TRUE;
    case ID_TREE_LEAF_ACTION_1:
    case ID_TREE_LEAF_ACTION_2: return kind == kindListedFile;
    case ID_TREE_FOLDER_ACTION: return (kind == kindFileSystem || kind == kindFavoriteFolder) && !drive;
    default: return FALSE;
    }
}

void CFolderTreeCtrl::OnUpdateCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(IsCommandEnabled(pCmdUI->m_nID));
}

CString CFolderTreeCtrl::MakeUniqueFolderName(const CString& folder, const CString& name)
{
    // The plain name is tried first, then numbers from 2: with "New" and "New(2)" there, the
    // result is "New(3)". The name is not reserved; if another program takes it first, mkdir fails
    // and NewFolder reports that.
    CString candidate = name;
    for (int n = 2; _access(BrJoinPath(folder, candidate), 0) == 0; ++n)
        candidate.Format("%s(%d)", name.GetString(), n);
    return candidate;
}

HTREEITEM CFolderTreeCtrl::NewFolder()
{
    using namespace folder_tree_commands;
    if (!IsCommandEnabled(ID_TREE_NEW_FOLDER))
        return nullptr;
    const CString folder = GetItemPath(m_hCurrent, TRUE);
    const CString name = MakeUniqueFolderName(folder, Load(IDS_NEW_FOLDER));
    const CString path = BrJoinPath(folder, name);
    if (::mkdir(path, 0777) != 0) {
        const CString text = Load(IDS_CANNOT_MAKE_FOLDER) + "\r\n\r\n" + std::strerror(errno);
        ::MessageBox(nullptr, text, path, MB_OK | MB_ICONSTOP);
        return nullptr;
    }
    const int kind = path.Find(Load(IDS_FAVORITES)) >= 0 ? kindFavoriteFolder : kindFileSystem;
    const HTREEITEM item = InsertFolderItem(name, path, m_hCurrent, kind, 4);
    UpdateChildrenFlag(m_hCurrent);
    Expand(m_hCurrent, TVE_EXPAND);
    // The commands now act on the new folder, and its label opens for editing. The folder is
    // already on disk under the default name, so cancelling the edit leaves it there.
    m_hCurrent = item;
    EditLabel(item);
    return item;
}

// Renames on disk first and changes the label only after that succeeded, so a refused name leaves
// both as they were. TRUE also stands for a name that did not change.
BOOL CFolderTreeCtrl::RenameItem(HTREEITEM item, const CString& newText)
{
    const CString typed = CBrowserFileOps::TypedName(newText);
    if (!item || typed.IsEmpty())
        return FALSE;
    int kind, state, high;
    GetItemInfo(item, kind, state, high);
    const HTREEITEM saved = m_hCurrent;
    // IsCommandEnabled judges m_hCurrent, so the item takes that place for the question. It is put
    // back before the first return that follows.
    m_hCurrent = item;
    const BOOL allowed = IsCommandEnabled(ID_TREE_RENAME);
    m_hCurrent = saved;
    if (!allowed)
        return FALSE;
    // For a shortcut the path of the link itself is asked for, not that of the folder it leads to:
    // the link is what gets the new name.
    CString source = GetItemPath(item, kind != kindShortcut);
    // These labels are shown without their extension, which is added again here: a shortcut typed
    // as "Trips" becomes "Trips.lnk". Without it the file would lose its type.
    CString name = typed;
    if (kind == kindShortcut)
        name += ".lnk";
    else if (kind == kindListedFile)
        name += ".hhz";
    // For "/pics" the slash is at index 0 and this is empty; the calls below then use "/" instead.
    const CString folder = source.Left(source.ReverseFind('/'));
    if (name == CAid::GetFileName(source))
        return TRUE; // the name as it was: no rename, nothing to say
    if (!folder_tree_commands::Exists(source)) {
        // Renamed, moved or deleted by another program while the name was edited: the tree and
        // the browser show what the disk holds now.
        AfxMessageBox(source + " was not renamed: " + CBrowserFileOps::FolderGoneReason(source) + ".",
                      MB_OK | MB_ICONEXCLAMATION);
        // Parent and selection are read now, because ForgetItem may delete the item and its handle
        // with it.
        const HTREEITEM parent = GetParentItem(item);
        const BOOL selectedHere = item == GetSelectedItem();
        ForgetItem(item);
        if (parent) {
            RefillItem(parent, TRUE);
            if (selectedHere)
                TellBrowser(GetItemPath(parent, TRUE));
        }
        return FALSE;
    }
    CString reason;
    if (!CBrowserFileOps::RenameInFolder(folder.IsEmpty() ? CString("/") : folder, CAid::GetFileName(source), name,
                                         reason)) {
        AfxMessageBox(source + ": " + reason, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetItemText(item, newText);
    // The browser showed the folder under its old name.
    if (kind != kindShortcut && item == GetSelectedItem())
        TellBrowser(BrJoinPath(folder.IsEmpty() ? CString("/") : folder, name));
    return TRUE;
}

void CFolderTreeCtrl::OnRename()
{
    if (IsCommandEnabled(ID_TREE_RENAME))
        EditLabel(m_hCurrent);
}

void CFolderTreeCtrl::OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    const HTREEITEM item = reinterpret_cast<NMTVDISPINFO*>(pNMHDR)->item.hItem;
    // Same exchange of m_hCurrent as in RenameItem: the edit may start on an item that is not the
    // current one.
    const HTREEITEM saved = m_hCurrent;
    m_hCurrent = item;
    *pResult = !item || !IsCommandEnabled(ID_TREE_RENAME); // TRUE refuses the edit
    m_hCurrent = saved;
}

void CFolderTreeCtrl::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* info = reinterpret_cast<NMTVDISPINFO*>(pNMHDR);
    // The text is null when the edit was cancelled; nothing is renamed then.
    if (info->item.pszText)
        RenameItem(info->item.hItem, info->item.pszText);
    *pResult = FALSE; // the label follows the file, set above
}

// Deletes the current item's file or folder and returns TRUE only if it is gone from the disk
// afterwards. With forGood the undo flag is left out.
BOOL CFolderTreeCtrl::DeleteCurrent(BOOL forGood)
{
    if (!IsCommandEnabled(ID_TREE_DELETE))
        return FALSE;
    const HTREEITEM item = m_hCurrent;
    int kind, state, high;
    GetItemInfo(item, kind, state, high);
    // FALSE asks for the item's own path: for a shortcut that is the link, so the folder it leads
    // to is not what gets deleted.
    const CString path = GetItemPath(item, FALSE);
    // A folder removed while it was listed: there is nothing to delete, and it leaves the tree.
    using namespace folder_tree_commands;
    // A shortcut or a listed file only has to exist. Other items must also still be folders, since
    // a file may have taken the name meanwhile.
    if (!Exists(path) || (kind != kindShortcut && kind != kindListedFile && !IsFolder(path))) {
        const CString folder = GetItemPath(item, TRUE);
        AfxMessageBox(folder + " was not deleted: " + CBrowserFileOps::FolderGoneReason(folder) + ".",
                      MB_OK | MB_ICONEXCLAMATION);
        RemoveItem(item);
        return FALSE;
    }
    CAid::ShellFileOp(path, CString(), FO_DELETE, forGood ? 0 : FOF_ALLOWUNDO);
    // The answers given and what could not go decide what is left: the tree and the browser
    // show that, not what was asked for.
    return FollowDisk(item);
}

BOOL CFolderTreeCtrl::FollowDisk(HTREEITEM item)
{
    if (!folder_tree_commands::Exists(GetItemPath(item, FALSE))) {
        // Deleted here: the tree moves the selection on to the folder beside it.
        RemoveItem(item, FALSE);
        return TRUE;
    }
    // Climbs from the selection to the root, so this is TRUE when the item or something below it
    // is selected.
    BOOL within = FALSE;
    for (HTREEITEM s = GetSelectedItem(); s && !within; s = GetParentItem(s))
        within = s == item;
    // Kept as a path because the refill may delete the selected item; a path can be looked up
    // again, a handle cannot.
    const CString selected = GetSelectedPath();
    int kind, state, high;
    GetItemInfo(item, kind, state, high);
    if (kind != kindListedFile) {
        // Listed again, the item loses the items below it for a moment: a selection there waits
        // on the item.
        if (within && GetSelectedItem() != item)
            SelectItem(item);
        RefillItem(item, TRUE);
    }
    if (!within)
        return FALSE;
    // If the selection ended where it was, no change of selection will tell the browser, so it is
    // told directly. Otherwise SelectPath moves the selection, and that change is the report.
    if (GetSelectedPath() == selected)
        TellBrowser(selected);
    else
        SelectPath(selected, FALSE); // back to it when it is still there
    return FALSE;
}

void CFolderTreeCtrl::RemoveItem(HTREEITEM item, BOOL toParent)
{
    const HTREEITEM parent = GetParentItem(item);
    BOOL selected = FALSE;
    // A selection on the item or anywhere below it goes when the item goes.
    for (HTREEITEM s = GetSelectedItem(); s; s = GetParentItem(s))
        selected = selected || s == item;
    // The handle dies with the item, so it must not stay the current one.
    if (m_hCurrent == item)
        m_hCurrent = nullptr;
    // This has to come before DeleteItem, or the control would choose the next selection itself.
    // That choice is wanted when toParent is FALSE.
    if (toParent && selected && parent)
        SelectItem(parent); // the browser follows the selection to the parent
    DeleteItem(item);
    if (parent)
        UpdateChildrenFlag(parent);
}

BOOL CFolderTreeCtrl::CopyCurrent()
{
    if (!IsCommandEnabled(ID_TREE_COPY))
        return FALSE;
    CStringList paths;
    // A copied shortcut puts its link on the clipboard, not the folder it leads to.
    paths.AddTail(GetItemPath(m_hCurrent, FALSE));
    return CBrowserFileOps::PutFilesOnClipboard(this, paths);
}

BOOL CFolderTreeCtrl::DropFileList(const CStringList& paths, HTREEITEM item, BOOL move)
{
    if (!item || paths.IsEmpty())
        return FALSE;
    // TRUE resolves a shortcut, so files dropped on a favourite go into the folder it leads to.
    const CString folder = GetItemPath(item, TRUE);
    CString reason;
    if (!CBrowserFileOps::CopyIntoFolder(paths, folder, move, reason)) {
        AfxMessageBox(CBrowserFileOps::NotIntoFolderText(folder, move, reason), MB_OK | MB_ICONEXCLAMATION);
        ForgetItem(item);
        return FALSE;
    }
    // Only the item's own listing is renewed, without a change of selection, hence the direct word
    // to the browser below.
    RefillItem(item, TRUE);
    // The browser shows the selected folder: it lists what arrived.
    if (item == GetSelectedItem())
        TellBrowser(GetSelectedPath());
    return TRUE;
}

void CFolderTreeCtrl::TellBrowser(const CString& folder)
{
    if (m_onBrowserFolder)
        m_onBrowserFolder(folder);
}

void CFolderTreeCtrl::OnUpdateHideFolder(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(AfxGetApp() && AfxGetApp()->GetProfileInt("Desktop", "Hide Folder", 0) != 0);
}

BOOL CFolderTreeCtrl::DropFiles(COleDataObject* pDataObject, HTREEITEM item, BOOL move)
{
    CStringList paths;
    return CBrowserFileOps::ReadDroppedFiles(pDataObject, paths) && DropFileList(paths, item, move);
}

void CFolderTreeCtrl::OnPaste()
{
    if (!IsCommandEnabled(ID_TREE_PASTE))
        return;
    // Pasting is a drop of the clipboard's files on the current item, and since the last argument
    // is FALSE it copies them.
    COleDataObject data;
    if (data.AttachClipboard())
        DropFiles(&data, m_hCurrent, FALSE);
}

void CFolderTreeCtrl::OnRefresh()
{
    // Drawing is held back while items go and come. Every way through must reach the call that
    // turns it on again, or the tree stays frozen on screen.
    SetRedraw(FALSE);
    // The current item sets the extent: none rebuilds the roots, the computer's item lists its
    // volumes again, another item only its own folder.
    if (!m_hCurrent)
        RebuildRoots(FALSE);
    else if (m_hCurrent == m_hComputer)
        FillComputer(m_hComputer, FALSE);
    else
        RefillItem(m_hCurrent, FALSE);
    if (m_hCurrent)
        SelectItem(m_hCurrent);
    SetRedraw(TRUE);
}

BOOL CFolderTreeCtrl::AddFavorite(HTREEITEM item)
{
    using namespace folder_tree_commands;
    int kind, state, high;
    GetItemInfo(item, kind, state, high);
    if (!item || kind != kindFileSystem)
        return FALSE;
    const CString folder = GetItemPath(item, TRUE);
    CString name = CAid::GetFileName(folder);
    // The root has no last part to name it by, so its favourite is called "root".
    if (name.IsEmpty())
        name = folder == "/" ? CString("root") : folder;
    const CString link = BrJoinPath(m_strFavorites, name + ".lnk");
    struct stat st {};
    // lstat looks at the link itself, so a favourite whose folder is gone also brings up the
    // question instead of being replaced unasked.
    if (::lstat(link, &st) == 0 && ::MessageBox(nullptr, Load(IDS_REPLACE_FAVORITE), name, MB_YESNO) != IDYES)
        return FALSE;
    // A new link under a free name takes the old one's place in one step: a link there is
    // replaced as a link, never written through to the folder it names.
    const CString temp = MvCollisionName(link + ".new", FALSE);
    BOOL ok = ::symlink(folder, temp) == 0;
    // When the exchange fails the temporary link is removed and the old favourite still stands.
    if (ok && ::rename(temp, link) != 0) {
        ::unlink(temp);
        ok = FALSE;
    }
    RefillItem(m_hFavorites, TRUE);
    return ok;
}

// Returns the target if the source may be dropped on it, else null. Without a source only the
// target itself is judged: it must be neither the computer's item nor a listed file, and its
// folder must still be there.
HTREEITEM CFolderTreeCtrl::ValidateDropTarget(HTREEITEM source, HTREEITEM target) const
{
    using namespace folder_tree_commands;
    if (!target)
        return nullptr;
    int kind, state, high;
    GetItemInfo(target, kind, state, high);
    if (kind == kindComputer || kind == kindListedFile)
        return nullptr;
    if (kind != kindShortcut && !IsFolder(GetItemPath(target, FALSE)))
        return nullptr;
    if (!source)
        return target;
    // The source already lies in its parent, so a drop there, or on itself, is refused.
    if (target == source || target == GetParentItem(source))
        return nullptr;
    // A folder cannot go into its own subtree: the source must not be among the target's
    // ancestors.
    for (HTREEITEM h = GetParentItem(target); h; h = GetParentItem(h))
        if (h == source)
            return nullptr;
    // The same folder reached another way (a volume inside a folder, a shortcut) counts too.
    const CString from = GetItemPath(source, TRUE), to = GetItemPath(target, TRUE);
    // The added slash keeps names with a common beginning apart: from "/a/pic" the target
    // "/a/pic/x" is refused, while "/a/pictures" is allowed.
    if (to == from || to.Left(from.GetLength() + 1) == from + "/")
        return nullptr;
    return target;
}

// Takes a vanished folder out of the tree. RemoveItem runs with its default for the selection
// here, and handles to the item are dead afterwards.
void CFolderTreeCtrl::ForgetItem(HTREEITEM item)
{
    int kind, state, high;
    GetItemInfo(item, kind, state, high);
    // Only a folder of the disk goes; the roots and a shortcut's own item stay.
    if (!item || IsDriveItem(item) || (kind != kindFileSystem && kind != kindFavoriteFolder))
        return;
    RemoveItem(item);
}

BOOL CFolderTreeCtrl::ForgetFolder(const CString& path)
{
    // A path that still is a folder is left alone, so this can be called on mere suspicion.
    if (CBrowserFileOps::IsFolder(path))
        return FALSE;
    const HTREEITEM item = FindItemByPath(path, FALSE);
    // The item found is checked against the full path, so that only an exact match leaves the
    // tree.
    if (!item || GetItemPath(item, TRUE) != BrNormalizeFolder(path))
        return FALSE;
    ForgetItem(item);
    return TRUE;
}

BOOL CFolderTreeCtrl::IsGoneFolder(HTREEITEM item) const
{
    if (!item || IsDriveItem(item))
        return FALSE;
    int kind, state, high;
    GetItemInfo(item, kind, state, high);
    if (kind != kindFileSystem && kind != kindFavoriteFolder && kind != kindShortcut)
        return FALSE;
    struct stat st {};
    // Two things can be missing: the item's own entry, or the folder it leads to. A shortcut whose
    // link exists but whose target is gone counts as gone too.
    return ::lstat(GetItemPath(item, FALSE), &st) != 0 || !CBrowserFileOps::IsFolder(GetItemPath(item, TRUE));
}

BOOL CFolderTreeCtrl::DropFolder(HTREEITEM source, HTREEITEM target, BOOL copy, BOOL withUndo)
{
    if (!source || IsDriveItem(source))
        return FALSE;
    // Asked before ValidateDropTarget, which would refuse the missing folder without a word. Here
    // the user is told why, and the item leaves the tree.
    if (IsGoneFolder(target) && target != source) {
        const CString folder = GetItemPath(target, TRUE);
        AfxMessageBox(CBrowserFileOps::NotIntoFolderText(folder, !copy, CBrowserFileOps::FolderGoneReason(folder)),
                      MB_OK | MB_ICONEXCLAMATION);
        ForgetItem(target);
        return FALSE;
    }
    if (!ValidateDropTarget(source, target))
        return FALSE;
    // Taken before the operation: after a move the source item is deleted, and its parent could no
    // longer be asked for.
    const CString targetPath = GetItemPath(target, TRUE);
    const HTREEITEM oldParent = GetParentItem(source);
    const int flags = FOF_NOCONFIRMMKDIR | (withUndo ? FOF_ALLOWUNDO : 0);
    const BOOL ok = CAid::ShellFileOp(GetItemPath(source, FALSE), targetPath, copy ? FO_COPY : FO_MOVE, flags);
    // Only a move that succeeded takes the source out of the tree. The target is listed again in
    // every case, since an operation that stopped half way may have left something there.
    if (ok && !copy) {
        if (m_hCurrent == source)
            m_hCurrent = nullptr;
        DeleteItem(source);
        if (oldParent)
            UpdateChildrenFlag(oldParent);
    }
    // Listed from disk before it is selected, so that it opens on the folder just dropped.
    RefillItem(target, TRUE);
    if (ok)
        SelectPath(targetPath, GetChildItem(target) != nullptr);
    return ok;
}

BOOL CFolderTreeCtrl::ShowProperties()
{
    if (!IsCommandEnabled(ID_TREE_PROPERTIES))
        return FALSE;
    CWnd* main = AfxGetMainWnd();
    // Nothing is said when no file manager offers the window.
    return MvShowItemProperties(main ? main->GetSafeHwnd() : nullptr, GetItemPath(m_hCurrent, TRUE));
}

void CFolderTreeCtrl::ShowContextMenu(CPoint screen)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_TREE_MENU))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    // The folder as it was when the menu opened: a volume can go, or another program rename the
    // folder, while the menu is up.
    const HTREEITEM asked = m_hCurrent;
    const CString path = asked ? GetItemPath(asked, TRUE) : CString();
    // TPM_RETURNCMD makes the call return the chosen command, 0 for none, instead of sending it.
    // That leaves room to check the item before the command runs.
    const UINT command =
        static_cast<UINT>(popup->TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, this));
    if (command == 0 || (asked && !MenuItemStillThere(asked, path)))
        return;
    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
}

// Tells whether the item a menu was opened for is still the same one. If not, it says so, brings
// the tree up to date and returns FALSE.
BOOL CFolderTreeCtrl::MenuItemStillThere(HTREEITEM item, const CString& path)
{
    TVITEM tv{};
    tv.mask = TVIF_HANDLE;
    tv.hItem = item;
    // The order matters: GetItem first confirms that the tree still knows the handle, and only
    // then is its path asked for. Comparing paths also catches a handle now used for another
    // folder.
    BOOL there = m_hCurrent == item && GetItem(&tv) && GetItemPath(item, TRUE) == path;
    // A volume unmounted meanwhile leaves its mount point behind, a folder of another volume.
    const std::vector<MvVolume> volumes = MvListVolumes();
    // Climbs to the root; each volume on the way must still be mounted at its recorded mount
    // point. An item below no volume passes.
    for (HTREEITEM h = item; there && h; h = GetParentItem(h))
        if (auto v = m_volumePaths.find(h); v != m_volumePaths.end())
            there = std::any_of(volumes.begin(), volumes.end(),
                                [&](const MvVolume& m) { return m.mountPoint == v->second; });
    if (there)
        return TRUE;
    AfxMessageBox(path + " is gone (moved, renamed or deleted, or its volume removed): nothing was done.",
                  MB_OK | MB_ICONEXCLAMATION);
    SyncVolumes();
    // SyncVolumes may have removed the item along with its volume, so the handle is confirmed
    // again before it is used.
    if (m_hCurrent == item && GetItem(&tv) && IsGoneFolder(item))
        ForgetItem(item);
    return FALSE;
}

void CFolderTreeCtrl::OnScanAll()
{
    // Scanning everything is the picture scan started on the computer's item, which takes the
    // place of the item that was current.
    m_hCurrent = m_hComputer;
    OnScanPictures();
}

void CFolderTreeCtrl::OnSelectParent()
{
    if (const HTREEITEM parent = m_hCurrent ? GetParentItem(m_hCurrent) : nullptr)
        SelectItem(parent);
}

void CFolderTreeCtrl::OnRClick(NMHDR*, LRESULT* pResult)
{
    const DWORD pos = GetMessagePos();
    // The casts keep the sign: a monitor left of or above the main one has negative coordinates,
    // and 0xFFF6 must be read as -10, not 65526.
    const CPoint screen(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
    CPoint client = screen;
    ScreenToClient(&client);
    m_hCurrent = HitTest(client); // the selection stays
    ShowContextMenu(screen);
    *pResult = 0;
}

void CFolderTreeCtrl::OnContextMenu(CWnd*, CPoint pos)
{
    // (-1, -1): asked from the keyboard.
    if (pos.x == -1 && pos.y == -1) {
        ShowSelectedItemMenu();
        return;
    }
    CPoint client = pos;
    ScreenToClient(&client);
    // Over empty space this is null, and the menu then offers only the commands for the whole
    // tree.
    m_hCurrent = HitTest(client);
    ShowContextMenu(pos);
}

void CFolderTreeCtrl::ShowSelectedItemMenu()
{
    // The menu's commands act on the highlighted item, wherever F2, F5 or a click left the
    // current one.
    m_hCurrent = GetSelectedItem();
    // With nothing selected the rectangle stays empty and the menu opens at the top left corner of
    // the tree.
    CRect r(0, 0, 0, 0);
    if (m_hCurrent)
        GetItemRect(m_hCurrent, &r, TRUE);
    CPoint centre = r.CenterPoint();
    ClientToScreen(&centre);
    ShowContextMenu(centre);
}

void CFolderTreeCtrl::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    // The menu shows the states of the current item.
    if (!bSysMenu)
        MvUpdateMenuItems(this, pPopupMenu, TRUE);
}

// Turns keys into commands before the tree sees them. Each command key first makes the selected
// item the current one, because an earlier right click may have left m_hCurrent elsewhere. TRUE
// ends the handling of the message.
BOOL CFolderTreeCtrl::PreTranslateMessage(MSG* pMsg)
{
    const UINT msg = pMsg->message;
    const auto key = static_cast<UINT>(pMsg->wParam);
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    // Windows delivers F10 as a system key, so both key messages are accepted for Shift+F10.
    if (((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && key == folder_tree_commands::kKeyF10 && shift) ||
        (msg == WM_KEYDOWN && key == VK_APPS) || msg == WM_CONTEXTMENU) {
        ShowSelectedItemMenu();
        return TRUE;
    }
    // Escape is taken only while a drag is running, to cancel it; otherwise it goes on to the base
    // class.
    if (msg == WM_KEYDOWN && key == VK_ESCAPE && IsDragging()) {
        EndDrag(TRUE);
        return TRUE;
    }
    // Alt+Enter: with Alt held, Enter arrives as a system key and does not reach the switch below.
    if (msg == WM_SYSKEYDOWN && key == VK_RETURN) {
        m_hCurrent = GetSelectedItem();
        ShowProperties();
        return TRUE;
    }
    if (msg == WM_KEYDOWN) {
        switch (key) {
        case VK_RETURN: // open: the tree opens nothing with the desktop
            m_hCurrent = GetSelectedItem();
            return TRUE;
        case VK_DELETE:
            m_hCurrent = GetSelectedItem();
            OnDelete();
            return TRUE;
        case VK_BACK:
            m_hCurrent = GetSelectedItem();
            OnSelectParent();
            return TRUE;
        case folder_tree_commands::kKeyF2:
            m_hCurrent = GetSelectedItem();
            OnRename();
            return TRUE;
        case folder_tree_commands::kKeyF5:
            m_hCurrent = GetSelectedItem();
            OnRefresh();
            return TRUE;
        // Other keys, such as the arrows, are left to the tree's own navigation.
        default:
            break;
        }
    }
    return CTreeCtrl::PreTranslateMessage(pMsg);
}
