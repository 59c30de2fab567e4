// The properties of one page object: its place and size in the ruler's units (with the aspect
// ratio kept on request), its angle, and for shapes and text boxes the outline's colour and width
// and the fill colour. The dialog only edits its members; the page view applies them.
#pragma once

#include "platform/Afx.h"

class CObjectPropertiesDlg : public CDialog {
public:
    static constexpr UINT IDD = 26630;
    static constexpr int IDC_LEFT = 6400;
    static constexpr int IDC_TOP = 6401;
    static constexpr int IDC_WIDTH = 6402;
    static constexpr int IDC_HEIGHT = 6403;
    static constexpr int IDC_KEEP_ASPECT = 6404;
    static constexpr int IDC_ANGLE = 6405;
    static constexpr int IDC_LINE_WIDTH = 6406;
    static constexpr int IDC_LINE_COLOUR = 6407;
    static constexpr int IDC_LINE_COLOUR_TEXT = 6408;
    static constexpr int IDC_FILL = 6409;
    static constexpr int IDC_FILL_COLOUR = 6410;
    static constexpr int IDC_FILL_COLOUR_TEXT = 6411;
    static constexpr int IDC_PLACE_GROUP = 6412;
    static constexpr int IDC_APPEARANCE_GROUP = 6413;
    static constexpr UINT IDS_PLACE_INCHES = 24245;
    static constexpr UINT IDS_PLACE_CENTIMETRES = 24246;
    static constexpr double kMaxSide = 1000;   // in the dialog's unit
    static constexpr int kMaxLineWidth = 100;  // page units

    explicit CObjectPropertiesDlg(CWnd* pParent = nullptr);

    // In: what the object is; out: what OK leaves.
    BOOL m_bCentimetres = FALSE;
    double m_dLeft = 0;
    double m_dTop = 0;
    double m_dWidth = 1;
    double m_dHeight = 1;
    int m_bKeepAspect = FALSE;
    int m_nAngle = 0;
    // FALSE: the object has no appearance of its own here (a picture); bFill FALSE: no fill (a line).
    BOOL m_bHasAppearance = TRUE;
    BOOL m_bCanFill = TRUE;
    int m_nLineWidth = 1;
    COLORREF m_crLine = 0;
    int m_bFill = FALSE;
    COLORREF m_crFill = RGB(255, 255, 255);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnSideChanged(UINT id);
    void OnLineColour();
    void OnFillColour();
    void OnFillClicked();
    void OnKeepAspect();
    DECLARE_MESSAGE_MAP()

private:
    void ShowColours();
    void UpdateEnables();
    double m_dRatio = 1; // height / width as the dialog opened
    bool m_bWriting = false;
};
