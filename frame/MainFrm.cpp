#include "frame/MainFrm.h"

#include <cstring>

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

namespace mainfrm_impl {

constexpr int kInitialWidth = 1024;
constexpr int kInitialHeight = 768;

void AppendItems(HMENU hMenu, const std::vector<MvMenuItem>& items)
{
    for (const MvMenuItem& item : items) {
        if (item.IsSeparator()) {
            ::AppendMenu(hMenu, MF_SEPARATOR, 0, nullptr);
        } else if (item.IsPopup()) {
            HMENU hPopup = ::CreatePopupMenu();
            AppendItems(hPopup, item.items);
            ::AppendMenu(hMenu, MF_POPUP | (item.flags & ~mvres::kMenuPopup), reinterpret_cast<UINT_PTR>(hPopup),
                         item.text);
        } else {
            ::AppendMenu(hMenu, MF_STRING | item.flags, item.id, item.text);
        }
    }
}

// The menu bar of a menu resource of the current resource module; null when it has none.
HMENU LoadMenuResource(UINT nID)
{
    const MvMenuResource* res = MvFindMenu(AfxGetResourceHandle(), nID);
    if (!res)
        return nullptr;
    HMENU hMenu = ::CreateMenu();
    AppendItems(hMenu, res->items);
    return hMenu;
}

} // namespace mainfrm_impl

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() : m_bPlacementRead(FALSE)
{
    std::memset(&m_placement, 0, sizeof m_placement);
}

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    m_hMenuDefault = mainfrm_impl::LoadMenuResource(nIDResource);
    CWinApp* app = AfxGetApp();
    if (m_strTitle.IsEmpty())
        m_strTitle = app && app->m_pszAppName ? app->m_pszAppName : "";
    m_bAddToTitle = (dwDefaultStyle & FWS_ADDTOTITLE) != 0;
    // A size of its own: the window is maximised or placed once it exists.
    const CRect rect(0, 0, mainfrm_impl::kInitialWidth, mainfrm_impl::kInitialHeight);
    return Create(nullptr, m_strTitle, dwDefaultStyle, rect, pParentWnd, nullptr, 0, pContext);
}

BOOL CMainFrame::OpenPicture(LPCTSTR lpszPath)
{
    m_strOpenedPicture = lpszPath ? lpszPath : "";
    return TRUE;
}
