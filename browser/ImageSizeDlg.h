// The new size of pictures: width and height, and whether the picture's proportions couple them.
#pragma once

#include "platform/Afx.h"

class CImageSizeDlg : public CDialog {
public:
    static constexpr UINT IDD = 26589;
    static constexpr int IDC_KEEP_RATIO = 6252;
    static constexpr int IDC_HEIGHT = 6251;
    static constexpr int IDC_WIDTH = 6253;

    explicit CImageSizeDlg(CWnd* pParent = nullptr);
    void SetCaption(const CString& caption) { m_strCaption = caption; }

    int m_bKeepRatio = 1;
    int m_nHeight = 100;
    int m_nWidth = 100;
    CString m_strCaption;
    int m_nSourceWidth = -1; // -1 (or 0): not given, the fields are not coupled
    int m_nSourceHeight = -1;
    BOOL m_bLinked = TRUE;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnKeepRatio();
    void OnHeightChange();
    void OnWidthChange();
    DECLARE_MESSAGE_MAP()

private:
    BOOL IsCoupled() const;
    void CoupleHeight();
};
