// The desktop size dialog: the drawing area's width and height, each typed in inches or in screen
// pixels at 100 % zoom; the other unit follows through the page view's own mapping.
#pragma once

#include "platform/Afx.h"

class CPalView;

class CPageSizeDlg : public CDialog {
public:
    static constexpr UINT IDD = 26596;
    static constexpr int IDC_WIDTH_INCHES = 6283;
    static constexpr int IDC_WIDTH_PIXELS = 6284;
    static constexpr int IDC_HEIGHT_INCHES = 6286;
    static constexpr int IDC_HEIGHT_PIXELS = 6287;
    static constexpr int IDC_WIDTH_UNIT_INCHES = 6296;
    static constexpr int IDC_WIDTH_UNIT_PIXELS = 6297;
    static constexpr int IDC_HEIGHT_UNIT_INCHES = 6298;
    static constexpr int IDC_HEIGHT_UNIT_PIXELS = 6299;
    static constexpr UINT IDS_TOO_SMALL = 17110;

    // view: the page view whose mapping is used; null takes the main window's active view.
    explicit CPageSizeDlg(CWnd* pParent = nullptr, CPalView* view = nullptr);

    int m_nHeightUnit = -1;
    int m_nWidthUnit = -1;
    int m_nHeightPixels = 0;
    int m_nWidthPixels = 0;
    double m_dHeight = 0;
    double m_dWidth = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDestroy();
    void OnFieldChanged(UINT id);
    void OnUnit(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void UpdateEnables();
    int InchesToPixels(double inches, bool horizontal);
    double PixelsToInches(int pixels, bool horizontal);
    CPalView* m_pView;
    bool m_bSaved = false;
    bool m_bWriting = false;
};
