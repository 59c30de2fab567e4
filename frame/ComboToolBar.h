// The program's toolbars: masked 16 x 16 button images in a normal and a hot list, a zoom picker or
// an edit field laid over a button, and a floating frame that can lose its close box.
#pragma once

#include "frame/BarEditDlg.h"
#include "frame/ZoomCombo.h"

class CComboToolBar : public CToolBar {
    DECLARE_DYNAMIC(CComboToolBar)
public:
    static constexpr UINT ID_ZOOM_COMBO = 2101;
    static constexpr UINT ID_BAR_EDIT = 32978;
    static constexpr int kImageSize = 16;
    static constexpr int kImageGrow = 16;
    static constexpr int kComboWidth = 85;
    static constexpr int kComboListHeight = 220;
    static constexpr int kEditWidth = 180;
    static constexpr int kChildGap = 2; // the separator is this much wider than its child

    CComboToolBar() = default;
    ~CComboToolBar() override;

    // Hot and normal image lists from two bitmaps of the resource library; FALSE when one is missing.
    BOOL LoadImages(UINT hotBitmapId, UINT bitmapId, UINT colourFlags);
    BOOL LoadBitmapId(UINT bitmapId);
    // Lays the zoom picker (list kind 0 full, 1 short) over the button at the index.
    BOOL AddComboBox(int buttonIndex, int listKind);
    // Lays the edit dialog over the button at the index.
    BOOL AddEditDialog(int buttonIndex);
    void SetNoSysMenu(BOOL bNoSysMenu) { m_bNoSysMenu = bNoSysMenu; }
    // The buttons' states, and the zoom picker's where it follows its command's update rule.
    void OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) override;

    CZoomCombo m_wndZoom;
    CBarEditDlg m_dlgEdit;
    COLORREF m_crMask = RGB(192, 192, 192);
    BOOL m_bSysMenuRemoved = FALSE;
    BOOL m_bNoSysMenu = FALSE;
    // The picker zooms a window that may be hidden: it is greyed then, as the command's rule says.
    BOOL m_bZoomFollowsCommand = FALSE;

protected:
    // The lists handed to the toolbar control, which keeps them for its lifetime.
    CImageList m_imgHot;
    CImageList m_imgNormal;

    BOOL LoadImageList(CImageList& list, UINT bitmapId, UINT colourFlags);
    void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    DECLARE_MESSAGE_MAP()
};

// A toolbar inside a dialog or pane: its buttons follow the command handlers of a window that is not a
// frame.
class CDialogToolBar : public CComboToolBar {
    DECLARE_DYNAMIC(CDialogToolBar)
public:
    CDialogToolBar() = default;
    void SetOwnerWnd(CWnd* pOwnerWnd);

    CWnd* m_pOwnerWnd = nullptr;

protected:
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// The toolbox's dialog bar: the framework's dialog bar.
class CNoCloseDialogBar : public CDialogBar {
    DECLARE_DYNAMIC(CNoCloseDialogBar)
public:
    CNoCloseDialogBar() = default;
};
