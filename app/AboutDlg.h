// The about box: two mail links and the maker's web site.
#pragma once

#include "app/LinkButton.h"

class CAboutDlg : public CDialog {
public:
    static constexpr UINT IDD = 17200;
    static constexpr int IDC_MAIL_LINK1 = 26560;
    static constexpr int IDC_MAIL_LINK2 = 26561;
    static constexpr int IDC_WEB_LINK = 26562;
    static constexpr int IDC_LOGO = 17204;
    static constexpr UINT IDS_MAIL_ADDRESS1 = 26535;
    static constexpr UINT IDS_MAIL_ADDRESS2 = 26536;
    static constexpr const char* kWebHost = "www.korven.example";

    explicit CAboutDlg(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    // F1 over a control shows that control's help pop-up.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CLinkButton m_linkWeb;
    CLinkButton m_linkMail2;
    CLinkButton m_linkMail1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnLogo();

    DECLARE_MESSAGE_MAP()
};
