// The toolbox: seven short toolbars of the image control's selection and region tools, stacked in a
// child dialog of the main window's toolbox bar. Its buttons are commands of the main window.
#pragma once

#include <array>

#include "frame/ComboToolBar.h"
#include "frame/PaneDialogs.h"

class CToolBoxDlg : public CPaneDialog {
    DECLARE_DYNAMIC(CToolBoxDlg)
public:
    static constexpr UINT IDD = 26602;
    static constexpr int kBars = 7;
    static constexpr int kButtons = 3;
    static constexpr DWORD kRowStyle = 0x50002030;
    static constexpr DWORD kLastRowStyle = 0x50002830; // a line under the row ends a group
    struct Row {
        DWORD style;
        UINT bitmap;
        UINT buttons[kButtons];
    };
    static const std::array<Row, kBars> kRows;
    static BOOL HasButton(UINT nID);

    CToolBoxDlg() : CPaneDialog(IDD) {}

    std::array<CDialogToolBar, kBars> m_bars;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnPaint();
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    DECLARE_MESSAGE_MAP()
};
