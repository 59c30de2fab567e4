// The page setup dialog: paper size (eleven sizes or a custom one), orientation and margins, with
// a small picture of the page. Lengths in the boxes and double members are inches; the tables and
// the results are thousandths of an inch.
#pragma once

#include "platform/Afx.h"

class CPaperSetupDlg : public CDialog {
public:
    static constexpr UINT IDD = 103;
    static constexpr int IDC_PAPER = 24516;
    static constexpr int IDC_PORTRAIT = 24510;
    static constexpr int IDC_LANDSCAPE = 24511;
    static constexpr int IDC_RIGHT = 24512;
    static constexpr int IDC_TOP = 24513;
    static constexpr int IDC_LEFT = 24514;
    static constexpr int IDC_BOTTOM = 24515;
    static constexpr int IDC_HEIGHT = 6251;
    static constexpr int IDC_WIDTH = 6253;
    static constexpr int IDC_PREVIEW = 6167;
    static constexpr UINT IDS_NO_ROOM = 24901;
    static constexpr UINT IDS_SMALL_MARGINS = 24902;
    static constexpr int kPapers = 11;
    static constexpr int kCustom = 10;
    static constexpr int kScreenShow = 9;

    explicit CPaperSetupDlg(CWnd* pParent = nullptr);

    // The paper the dialog opens on for a page's code, size (thousandths of an inch) and
    // orientation (0 portrait, 1 landscape): its entry and code, its portrait sides and the
    // orientation shown.
    struct Shown {
        int entry = 0;
        short code = 0;
        CSize portrait;
        int orientation = 0;
    };
    static Shown PaperShown(short nCode, CSize sizeGiven, int nOrientation);

    CSize GetPaperSize() const;
    void GetMargins(RECT* margins) const;
    // The selected entry's code; the page's own while it shows the page's own size untouched.
    short GetPaperCode() const { return m_bOwnSize ? m_nGivenCode : m_nCodes[m_nSelected]; }
    // Whether the paper, its orientation or a margin differs from what the dialog opened on.
    BOOL IsChanged() const;
    void InvalidatePreview(BOOL erase);
    void DrawPreview(CDC* pDC, const CRect& client);

    CComboBox m_comboPaper;
    int m_nOrientation = 0;
    double m_dBottom = 0, m_dLeft = 0, m_dRight = 0, m_dTop = 0; // -1.0: refused
    double m_dHeight = 0, m_dWidth = 0; // the page as shown
    short m_nCodes[kPapers] = {};
    short m_nGivenCode = 0;
    CSize m_sizeGiven;
    CSize m_sizes[kPapers]; // portrait sides
    int m_nSelected = 0;
    CString m_strSample;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnPaint();
    void OnPaperChanged();
    void OnPortrait() { SetOrientation(0); }
    void OnLandscape() { SetOrientation(1); }
    void OnWidthChanged() { OnSizeTyped(IDC_WIDTH); }
    void OnHeightChanged() { OnSizeTyped(IDC_HEIGHT); }
    void OnMarginChanged(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void SetOrientation(int orientation);
    void ShowEntrySize();
    void WriteSizeBoxes();
    void OnSizeTyped(int id);
    double BoxValue(int id);
    bool m_bReady = false; // the boxes are filled: changes from now on are the user's
    bool m_bOwnSize = false; // Custom holds the page's own size, not of its code's paper, unchanged
    struct Choice {
        CSize size;
        RECT margins{};
        short code = 0;
        int orientation = 0;
        bool operator==(const Choice& o) const;
    };
    Choice Current() const;
    Choice m_opened; // what the dialog showed when it opened
};
