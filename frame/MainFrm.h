// The main window: for now the frame of the single document with its menu; the bars, panes and
// work modes join it later.
#pragma once

#include "platform/Afx.h"

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    // The picture-opening road: takes the path of a picture to open. The cut-out pane that
    // loads it is not there yet, so the road records the path and ends.
    BOOL OpenPicture(LPCTSTR lpszPath);

    // A placement read from "Settings"/"WindowPos" (none is read yet: the window starts maximised).
    BOOL m_bPlacementRead;
    WINDOWPLACEMENT m_placement;
    CString m_strOpenedPicture;

protected:
    DECLARE_MESSAGE_MAP()
};
