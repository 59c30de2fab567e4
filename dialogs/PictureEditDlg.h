// The cut-out pane: the opened picture in a viewer, the picture-editing commands turned into the
// image control's command codes, and the cut-out's preparation on a worker thread after each load.
#pragma once

#include <functional>

#include "dialogs/ViewerPane.h"

class CPictureEditDlg : public CDialog {
public:
    static constexpr UINT IDD = 26574;
    explicit CPictureEditDlg(CWnd* pParent = nullptr);
    ~CPictureEditDlg() override;

    BOOL Create(CWnd* pParentWnd);
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;
    // FALSE when the control refused the picture: the viewer keeps the previous one.
    BOOL LoadPicture(LPCTSTR lpszPath);
    // The pane holds no picture afterwards, and nothing of the last one: its memory is given back
    // and the tools are as in a pane that never held one.
    void ClearPicture();
    void DoCommand(UINT nID);
    void UpdateCommandUI(CCmdUI* pCmdUI);
    // The control code a picture-editing command sends, -1 for commands that send none or one
    // that depends on the pane's state.
    static LONG CodeOf(UINT nID);
    // Whether the command does anything in the pane.
    static BOOL Acts(UINT nID);
    // The state of a toolbox button acting on another image control, asked through ask(code).
    static void UpdateFromControl(CCmdUI* pCmdUI, const std::function<LONG_PTR(LONG)>& ask);
    // The picture to compose: the present one cropped to the selection when there is one; empty
    // without a control or when the crop did not take place.
    CString GetResultFile();
    // What the Delete key does: the marks of the kind being painted while marking (one step
    // that marking's undo takes back), the selected area while refining.
    UINT DeleteCommand() const { return m_nEditTarget == 2 ? 32925 : 32960; }
    // The kind of marks painted last (Keep 33050 or Remove 33051), which marking takes up again.
    UINT MarkingCommand() const { return m_nMarkTarget == 1 ? 33051 : 33050; }
    static DWORD PrepareThreadProc(LPVOID pParam);
    void WaitForWorker();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CViewerPane m_wndViewer;
    UINT m_nCombine = 32927;
    int m_nEditTarget = 0;
    int m_nMarkTarget = 0; // 0 Keep, 1 Remove: the edit target while marking last
    UINT m_nTool = 32930;
    UINT m_nBrush = 32943;
    int m_nTraceSize = 110;
    UINT m_nOverlay = 32897;
    BOOL m_bModified = FALSE;
    CString m_strPicture;
    BOOL m_bFrame = FALSE;
    int m_nOKMode = 0;
    HANDLE m_hWorker = nullptr;
    DWORD m_dwWorkerId = 0;
    HANDLE m_hDone = nullptr;
    // Where marking showed the picture when refining raised its zoom; given back on marking again
    // unless the zoom was changed meanwhile.
    CViewerPane::Place m_markPlace;
    BOOL m_bZoomRaised = FALSE;

protected:
    // The pane offers no OK; Enter and Escape would hide it inside its visible pane.
    void OnOK() override {}
    void OnCancel() override {}
    BOOL OnInitDialog() override { return CDialog::OnInitDialog(); }
    // Sends one command code to the control (0 without a control window).
    virtual LONG_PTR Send(LONG code);
    BOOL Ask(LONG code);

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    void OnShowWindow(BOOL bShow, UINT nStatus);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
