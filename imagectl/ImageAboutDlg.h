// The control's about box: its name and its build.
#pragma once

#include "platform/Afx.h"

class CImageAboutDlg : public CDialog {
public:
    static constexpr UINT IDD = 1;
    static constexpr int kText = 345;
    explicit CImageAboutDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}
    BOOL OnInitDialog() override;
    // What the box shows: the name, whose last blank parts it from the build.
    static CString Text();
};
