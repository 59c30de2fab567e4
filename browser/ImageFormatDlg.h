// The file format of a batch conversion, one of those the installed image library writes.
#pragma once

#include "platform/Afx.h"

class CImageFormatDlg : public CDialog {
public:
    static constexpr UINT IDD = 26588;
    static constexpr int IDC_FIRST_FORMAT = 6250;

    explicit CImageFormatDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}
    // "PNG", "BMP", "DIB", "JPG", "TIFF", "PCX", "TGA", "WEBP" or "JXL"; empty for an index outside
    // them or a type the library does not write.
    CString GetFormatName() const;
    BOOL OnInitDialog() override;

    int m_nFormat = 3;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Radio(pDX, IDC_FIRST_FORMAT, m_nFormat);
    }
};
