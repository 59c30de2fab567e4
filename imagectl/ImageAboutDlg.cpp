/*
 * Fills the about box's text item, as the dialog opens, with a fixed name joined to the
 * compilation date.
 */
#include "imagectl/ImageAboutDlg.h"

namespace imagectl_about {

constexpr const char* kName = "Image Control ";
constexpr const char* kBuild = "Build " __DATE__;

} // namespace imagectl_about

CString CImageAboutDlg::Text()
{
    return CString(imagectl_about::kName) + imagectl_about::kBuild;
}

BOOL CImageAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kText, Text());
    return TRUE;
}
