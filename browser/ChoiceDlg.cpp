/*
 * Asks a question with three answers. DoModal returns IDOK with m_nChoice at 0, 1 or 2, or
 * IDCANCEL, either from a hook that answers in place of the window or from the buttons, which all
 * end through Choose.
 */
#include "browser/ChoiceDlg.h"

BEGIN_MESSAGE_MAP(CChoiceDlg, CDialog)
ON_BN_CLICKED(CChoiceDlg::IDC_THIS, &CChoiceDlg::OnThis)
ON_BN_CLICKED(CChoiceDlg::IDC_ALL, &CChoiceDlg::OnAll)
ON_BN_CLICKED(CChoiceDlg::IDC_SKIP, &CChoiceDlg::OnSkip)
END_MESSAGE_MAP()

CChoiceDlg::CChoiceDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

void CChoiceDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MESSAGE, m_strMessage);
}

INT_PTR CChoiceDlg::DoModal()
{
    MvModalQuestion question;
    question.kind = MV_MODAL_CHOICEDIALOG;
    question.text = m_strMessage;
    int answer = 0;
    if (MvAskModalHook(question, &answer)) {
        switch (answer) {
        case IDC_THIS: m_nChoice = 0; return IDOK;
        case IDC_ALL: m_nChoice = 1; return IDOK;
        case IDC_SKIP: m_nChoice = 2; return IDOK;
        // Any other answer counts as closing the dialog; m_nChoice keeps its earlier value, so
        // test the return value first.
        default: return IDCANCEL;
        }
    }
    return CDialog::DoModal();
}

void CChoiceDlg::Choose(int choice)
{
    m_nChoice = choice;
    EndDialog(IDOK);
}
