// What the file-information command shows: the count, folder and total size of several files,
// or one picture's size, depth, resolution and file details.
#pragma once

#include <vector>

#include "platform/Afx.h"

class CFileInfoDlg : public CDialog {
public:
    static constexpr UINT IDD = 26011;
    explicit CFileInfoDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

    // "1,234,567 bytes": the sizes of the files summed in 64 bits.
    static CString TotalSizeText(const std::vector<CString>& paths);

    int m_nFileCount = 0;
    CString m_strFolder;
    CString m_strTotal;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CFilePropertiesDlg : public CDialog {
public:
    static constexpr UINT IDD = 26590;
    static constexpr UINT IDS_PIXELS = 25144;
    static constexpr UINT IDS_BYTES = 25145;
    explicit CFilePropertiesDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

    // Fills the fields from the picture's header and the file; a file whose picture cannot be
    // read (damaged, empty) gets its name, size and date and empty picture fields. FALSE, nothing
    // to show, when there is no such file.
    BOOL Fill(const CString& path);
    // A number with "," between groups of three digits.
    static CString Thousands(ULONGLONG value);

    CString m_strDate;
    CString m_strPath;
    CString m_strFileSize;
    CString m_strHeight;
    CString m_strWidth;
    long m_nResolutionX = 0;
    long m_nResolutionY = 0;
    CString m_strImageSize;
    int m_nBitDepth = 0;
    BOOL m_bPicture = FALSE; // the picture's header was read

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void FillPicture(const BITMAPINFOHEADER& h);
};
