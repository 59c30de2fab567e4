// The background picture dialog: a picture from the background library (or a folder of the
// user's own) and its placement on the paper or the desktop, previewed on a small page.
#pragma once

#include <memory>

#include "browser/ImageBrowserDlg.h"
#include "dialogs/PictureLibrary.h"
#include "dibcore/Dib.h"
#include "platform/Afx.h"

enum StretchMode { stretchTile = 0, stretchStretch = 1, stretchCentre = 2, stretchFit = 3 };

class CBackgroundDlg : public CDialog, public CBrowserOwner {
public:
    static constexpr UINT IDD = 26581;
    static constexpr UINT IDS_PAPER_CAPTION = 26348;
    static constexpr int IDC_TILE = 6291;
    static constexpr int IDC_STRETCH = 6292;
    static constexpr int IDC_CENTRE = 6293;
    static constexpr int IDC_FIT = 6295;
    static constexpr int IDC_PANEL_BOTTOM = 6211;
    static constexpr int IDC_PREVIEW_TOPLEFT = 6209;
    static constexpr int IDC_PREVIEW_BOTTOMRIGHT = 6210;

    explicit CBackgroundDlg(CWnd* pParent = nullptr);
    ~CBackgroundDlg() override;

    // The rectangle of w x h (at least 1 x 1) fitted into area keeping its proportions and
    // centred; scale gets the factor used. Values truncated.
    static CRect FitInto(const CRect& area, float w, float h, float& scale);
    // The size the picture is prepared at for a mode: stretch and fit take the page inside its
    // frame, tile and centre the picture scaled like the page; never below 1 x 1.
    static CSize PreparedSize(int mode, int picW, int picH, float scale, const CRect& page);

    void RefreshPreview() override;
    void SetPickedPath(const CString& path) override { m_strPicture = path; }
    void CloseWithOK() override { OnOK(); }
    void DrawPreview(CDC* pDC);
    const CDib* GetPrepared() const { return m_pPrepared.get(); }

    CComboBox m_comboCategory;
    int m_nStretchMode = stretchTile;
    CPictureLibrary m_library{"Background", "Back Path"};
    CString m_strPicture;
    CImageBrowserDlg m_browser;
    CRect m_rectPanel;
    CRect m_rectPreview;
    CRect m_rectPage; // set by the caller to the page size in screen pixels
    float m_fScale = 1.0f;
    CString m_strCaption;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnPaint();
    void OnCategoryChanged();
    void OnBrowse();
    void OnPlacement();
    DECLARE_MESSAGE_MAP()

private:
    void Layout();
    void Prepare();
    std::unique_ptr<CDib> m_pPrepared;
};
