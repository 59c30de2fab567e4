#include "browser/ImageFormatDlg.h"

#include "dibcore/DibFile.h"

namespace image_format_dlg {

struct Format {
    const char* name;
    int type;
};
// In the order of the dialog's buttons.
constexpr Format kFormats[] = {
    {"PNG", DIB_TYPE_PNG},  {"BMP", DIB_TYPE_BMP}, {"DIB", DIB_TYPE_BMP},   {"JPG", DIB_TYPE_JPEG},
    {"TIFF", DIB_TYPE_TIFF}, {"PCX", DIB_TYPE_PCX}, {"TGA", DIB_TYPE_TGA},   {"WEBP", DIB_TYPE_WEBP},
    {"JXL", DIB_TYPE_JXL},
};
constexpr int kFormatCount = static_cast<int>(sizeof(kFormats) / sizeof(kFormats[0]));
// The buttons after the first, by number.
constexpr int kSecondButton = 6261;

} // namespace image_format_dlg

CString CImageFormatDlg::GetFormatName() const
{
    using namespace image_format_dlg;
    if (m_nFormat < 0 || m_nFormat >= kFormatCount || !ThCanWriteType(kFormats[m_nFormat].type))
        return CString();
    return kFormats[m_nFormat].name;
}

BOOL CImageFormatDlg::OnInitDialog()
{
    using namespace image_format_dlg;
    const BOOL result = CDialog::OnInitDialog();
    // A type the installed library only reads is not offered.
    for (int i = 0; i < kFormatCount; ++i)
        if (!ThCanWriteType(kFormats[i].type))
            if (CWnd* button = GetDlgItem(i == 0 ? IDC_FIRST_FORMAT : kSecondButton + i - 1))
                button->EnableWindow(FALSE);
    return result;
}
