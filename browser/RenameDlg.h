// The batch-rename question: a name prefix, a start number and a digit count, with the first and
// last new name shown as they are typed.
#pragma once

#include "platform/Afx.h"

class CRenameDlg : public CDialog {
public:
    static constexpr UINT IDD = 518;
    static constexpr int IDC_START = 6243;
    static constexpr int IDC_DIGITS = 6242;
    static constexpr int IDC_PREFIX = 6247;
    static constexpr int IDC_FIRST = 6250;
    static constexpr int IDC_LAST = 6251;
    static constexpr int IDC_COUNT = 6249;
    static constexpr int IDC_START_SPIN = 6246;
    static constexpr int IDC_DIGITS_SPIN = 6248;
    static constexpr int kMaxStart = 10000000;

    explicit CRenameDlg(CWnd* pParent = nullptr);

    // The fewest digits that number the whole batch: those of start + count.
    static int LeastDigits(int start, int count);

    int m_nStart = 0;
    int m_nDigits = 0;
    CString m_strPrefix = "aaa";
    CString m_strFirst;
    CString m_strLast;
    int m_nCount = 0;
    CString m_strFirstPath;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnStartSpin(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDigitsSpin(NMHDR* pNMHDR, LRESULT* pResult);
    void OnPrefixChange();
    void OnStartChange();
    void OnDigitsChange();
    DECLARE_MESSAGE_MAP()

private:
    void ShowPreviews();
    BOOL m_bReady = FALSE; // the fields hold their first values; their changes count from then
};
