// The low-disk warning: free and needed space in KB, and a box to stop the warnings for this run.
#pragma once

#include "platform/Afx.h"

class CDiskSpaceDlg : public CDialog {
public:
    static constexpr UINT IDD = 397;
    static constexpr int IDC_DO_NOT_SHOW = 28000;
    static constexpr int IDC_FREE_KB = 28001;
    static constexpr int IDC_LIMIT_KB = 28002;

    explicit CDiskSpaceDlg(CWnd* pParent = nullptr);

    BOOL m_bDoNotShow;
    int m_nFreeKB;
    int m_nLimitKB;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
