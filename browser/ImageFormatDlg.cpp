#include "browser/ImageFormatDlg.h"

CString CImageFormatDlg::GetFormatName() const
{
    static const char* const kNames[] = {"PNG", "BMP", "DIB", "JPG", "TIFF", "PCX", "TGA"};
    return m_nFormat >= 0 && m_nFormat < 7 ? CString(kNames[m_nFormat]) : CString();
}
