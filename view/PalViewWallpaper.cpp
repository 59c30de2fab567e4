// The wallpaper commands: the selected picture as the desktop's wallpaper, and the wallpaper from
// before the first change put back. The previous setting is kept beside the desktop's own values
// until the view goes.
#include <vector>

#include "app/Aid.h"
#include "app/PalApp.h"
#include "document/PalItem.h"
#include "document/PalObj.h"
#include "document/PalOleObj.h"
#include "platform/base/Folders.h"
#include "platform/base/Registry.h"
#include "platform/shell/Wallpaper.h"
#include "view/PalView.h"

namespace PalViewWallpaperImpl {

constexpr const char* kFileTitle = "Tyx wallpaper.bmp";
constexpr const char* kFileExt = "bmp";
constexpr const char* kControlPanel = "Control Panel";
constexpr const char* kDesktop = "desktop";
constexpr const char* kWallpaper = "Wallpaper";
constexpr const char* kTileWallpaper = "TileWallpaper";
constexpr const char* kPreWallpaper = "PreWallpaper";
constexpr const char* kPreTileWallpaper = "PreTileWallpaper";
// KEY_SET_VALUE also covers deleting values, which ForgetPreviousWallpaper does.
constexpr REGSAM kRights = KEY_QUERY_VALUE | KEY_SET_VALUE;
constexpr UINT kApplyFlags = SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE;

// The current user's desktop settings key, closed when it goes.
struct DesktopKey {
    // Stays null when either key cannot be opened. Read and Write do not test it, so a user of the
    // struct has to do so first.
    HKEY hKey = nullptr;
    DesktopKey()
    {
        HKEY hPanel = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, kControlPanel, 0, kRights, &hPanel) != ERROR_SUCCESS)
            return;
        if (RegOpenKeyEx(hPanel, kDesktop, 0, kRights, &hKey) != ERROR_SUCCESS)
            hKey = nullptr;
        RegCloseKey(hPanel);
    }
    ~DesktopKey()
    {
        if (hKey)
            RegCloseKey(hKey);
    }
    // A copy would close the same handle a second time.
    DesktopKey(const DesktopKey&) = delete;
    DesktopKey& operator=(const DesktopKey&) = delete;

    // A value of any length; a missing one reads as empty.
    BOOL Read(LPCTSTR name, CString& value) const
    {
        for (;;) {
            DWORD type = 0;
            DWORD cb = 0;
            LONG rc = RegQueryValueEx(hKey, name, nullptr, &type, nullptr, &cb);
            if (rc == ERROR_FILE_NOT_FOUND) {
                value.Empty();
                return TRUE;
            }
            if (rc != ERROR_SUCCESS)
                return FALSE;
            // One spare zero byte, as registry strings need not end in one: an unterminated "1"
            // has size 1 and gets 2 bytes. The read is still told cb, so the last byte stays zero.
            std::vector<BYTE> buf(cb + 1, 0);
            DWORD got = cb;
            rc = RegQueryValueEx(hKey, name, nullptr, &type, buf.data(), &got);
            if (rc == ERROR_MORE_DATA)
                continue; // the value grew in between
            if (rc != ERROR_SUCCESS)
                return FALSE;
            value = CString(reinterpret_cast<const char*>(buf.data()));
            return TRUE;
        }
    }
    BOOL Write(LPCTSTR name, const CString& value) const
    {
        // The stored size has to include the closing zero, so "1" is written as 2 bytes.
        return RegSetValueEx(hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                             static_cast<DWORD>(value.GetLength()) + 1) == ERROR_SUCCESS;
    }
};

} // namespace PalViewWallpaperImpl

// Writes the settings only; the caller has to apply them with SystemParametersInfo.
BOOL CPalView::SetDesktopWallpaper(CString strPath, BOOL bTile)
{
    using namespace PalViewWallpaperImpl;
    const DesktopKey key;
    if (!key.hKey)
        return FALSE;
    // Only the first change made through this view saves the old setting; a second one would
    // otherwise store the view's own picture as the previous wallpaper. If saving fails, the
    // desktop's own values are not touched.
    if (m_bWallpaperUnchanged) {
        CString previous, previousTile;
        if (!key.Read(kWallpaper, previous) || !key.Read(kTileWallpaper, previousTile) ||
            !key.Write(kPreWallpaper, previous) || !key.Write(kPreTileWallpaper, previousTile))
            return FALSE;
        // Cleared only after both copies are written, so a failed attempt saves again next time.
        m_bWallpaperUnchanged = FALSE;
    }
    return key.Write(kWallpaper, strPath) && key.Write(kTileWallpaper, bTile ? "1" : "0");
}

BOOL CPalView::RestoreDesktopWallpaper(CString& strPath)
{
    using namespace PalViewWallpaperImpl;
    const DesktopKey key;
    if (!key.hKey)
        return FALSE;
    CString path, tile;
    // Both saved values are read before either is put back, and they are kept, so restoring can be
    // repeated. A value that was missing at the first change comes back as an empty one.
    if (!key.Read(kPreWallpaper, path) || !key.Read(kPreTileWallpaper, tile) || !key.Write(kWallpaper, path) ||
        !key.Write(kTileWallpaper, tile))
        return FALSE;
    strPath = path;
    return TRUE;
}

void CPalView::ForgetPreviousWallpaper()
{
    using namespace PalViewWallpaperImpl;
    // While the flag is set this view has saved nothing, so there is nothing of its own to delete.
    if (m_bWallpaperUnchanged)
        return;
    const DesktopKey key;
    if (!key.hKey)
        return;
    RegDeleteValue(key.hKey, kPreTileWallpaper);
    RegDeleteValue(key.hKey, kPreWallpaper);
}

void CPalView::SetWallpaperFromSelection(BOOL bTile)
{
    using namespace PalViewWallpaperImpl;
    if (m_selection.IsEmpty())
        return;
    auto* pObj = dynamic_cast<CPalOleObj*>(static_cast<CObject*>(m_selection.GetHead()));
    if (!pObj || !pObj->GetItem())
        return;
    const CString folder = MvGetWindowsFolder();
    const CString path = CAid::MakeFilePath(folder, kFileTitle, kFileExt);
    // A picture that did not reach the file must not become the wallpaper.
    if (folder.IsEmpty() || !pObj->GetItem()->ExploreFile(path)) {
        if (auto* pApp = dynamic_cast<CPalApp*>(AfxGetApp()))
            pApp->ShowFileError(path, CPalApp::kFileUnreadable);
        return;
    }
    // The registry comes first because the system takes the tiling from there when it sets the
    // wallpaper.
    if (SetDesktopWallpaper(path, bTile))
        SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path.GetString()), kApplyFlags);
}

void CPalView::OnWallpaperCenter()
{
    SetWallpaperFromSelection(FALSE);
}

void CPalView::OnWallpaperTile()
{
    SetWallpaperFromSelection(TRUE);
}

void CPalView::OnWallpaperRestore()
{
    CString path;
    if (RestoreDesktopWallpaper(path))
        SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path.GetString()),
                             PalViewWallpaperImpl::kApplyFlags);
}

void CPalView::OnUpdateWallpaper(CCmdUI* pCmdUI)
{
    // The count is tested first because GetHead must not be called on an empty list.
    const CPalObj* pObj =
        m_selection.GetCount() == 1 ? static_cast<const CPalObj*>(static_cast<CObject*>(m_selection.GetHead())) : nullptr;
    pCmdUI->Enable(pObj && pObj->GetKind() == CPalObj::kKindImage);
}

void CPalView::OnUpdateWallpaperRestore(CCmdUI* pCmdUI)
{
    // Restoring is offered once this view has saved a previous setting.
    pCmdUI->Enable(!m_bWallpaperUnchanged);
}
