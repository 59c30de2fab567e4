// The smallest program of the window layer: one empty frame window, shown and painted.
#include "platform/Afx.h"

namespace {

class CEmptyFrameApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        auto* pFrame = new CFrameWnd;
        if (!pFrame->Create(nullptr, "Empty", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 700))) {
            delete pFrame;
            return FALSE;
        }
        m_pMainWnd = pFrame;
        pFrame->ShowWindow(SW_SHOW);
        pFrame->UpdateWindow();
        return TRUE;
    }
};

CEmptyFrameApp theApp;

} // namespace
