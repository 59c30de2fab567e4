// The mask editor: a picture object's picture in a viewer, the control's selection tools on a
// toolbar and a feather bar; OK returns the selection, feathered, as a new 24-bit mask picture.
#pragma once

#include "dialogs/ViewerPane.h"
#include "frame/ComboToolBar.h"
#include "platform/Afx.h"

class CDib;

// The feather bar: the feather width on scroll bar 204 and the feather mode on check box 344,
// each change sent to the viewer's control at once.
class CSliderDlg : public CDialog {
public:
    static constexpr UINT IDD = 26610;
    static constexpr int IDC_WIDTH = 204;
    static constexpr int IDC_MODE = 344;
    static constexpr int kMaxWidth = 100;
    static constexpr int kStartWidth = 50;
    static constexpr int kPageStep = 10;

    CSliderDlg() = default;
    BOOL Create(CWnd* pParentWnd);

    int m_nPosition = kStartWidth;
    BOOL m_bMode = FALSE;
    CImage* m_pControl = nullptr;

protected:
    // A child of the editor: Enter and Escape belong to the editor.
    void OnOK() override {}
    void OnCancel() override {}
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // One command code to the control (none while it is not set).
    virtual LONG_PTR Send(LONG code, LONG param);
    void OnModeClicked();
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()
};

class CImageEditDlg;

// The viewer of the mask editor: it tells the editor when the control leaves its combine mode.
class CMaskViewerPane : public CViewerPane {
public:
    void OnResetViewStatus();
    void OnOperation() {}

protected:
    DECLARE_EVENTSINK_MAP()
};

class CImageEditDlg : public CDialog {
public:
    static constexpr UINT IDD = 26609;
    static constexpr UINT IDB_TOOLBAR = 24222;
    static constexpr int kTraceMin = 100;
    static constexpr int kTraceMax = 120;
    static constexpr int kTraceStart = 110;

    explicit CImageEditDlg(CWnd* pParent = nullptr);
    ~CImageEditDlg() override;

    // The control fired ResetViewStatus: its combine mode is "new" again.
    void OnResetViewStatus();
    void DoCommand(UINT nID);
    void UpdateCommandUI(CCmdUI* pCmdUI);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CMaskViewerPane m_wndViewer;
    CDialogToolBar m_wndToolBar;
    CSliderDlg m_wndSlider;
    UINT m_nCombine = 32927;
    UINT m_nTool = 32930;
    int m_nTraceSize = kTraceStart;
    CString m_strPicture;
    // The feathered selection after OK (null without one); the caller takes and deletes it.
    CDib* m_pResult = nullptr;
    BOOL m_bFrame = FALSE;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // One command code to the viewer's control (0 without a control window).
    virtual LONG_PTR Send(LONG code);

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
