#include "frame/MainFrm.h"

#include <cstring>

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() : m_bPlacementRead(FALSE)
{
    std::memset(&m_placement, 0, sizeof m_placement);
}

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::OpenPicture(LPCTSTR lpszPath)
{
    m_strOpenedPicture = lpszPath ? lpszPath : "";
    return TRUE;
}
