// The text shadow dialog: offset and colour of a text object's shadow, previewed on the object's
// picture and alpha mask, which the dialog owns once the caller hands them over.
#pragma once

#include <memory>

#include "dibcore/Dib.h"
#include "platform/Afx.h"

// Holds the values of a text shadow while the user edits them and previews each change. The public
// members are both input and result: the caller fills them before DoModal and reads the offsets
// and colour afterwards. Both axes run through the same two private methods, OnSpin and
// OnEditChanged, told apart by the offset and edit box they are given.
class CShadowDlg : public CDialog {
public:
    static constexpr UINT IDD = 26600;
    static constexpr int IDC_SPIN_X = 6311;
    static constexpr int IDC_SPIN_Y = 6312;
    static constexpr int IDC_EDIT_X = 6313;
    static constexpr int IDC_EDIT_Y = 6314;
    static constexpr int IDC_SWATCH = 6315;
    static constexpr int IDC_PREVIEW_TOPLEFT = 6209;
    static constexpr int IDC_PREVIEW_BOTTOMRIGHT = 6210;

    explicit CShadowDlg(CWnd* pParent = nullptr);

    void DrawPreview(CDC* pDC);

    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    CRect m_rectPreview;
    CRect m_rectSwatch;
    CStatic m_swatch;
    COLORREF m_colour = RGB(128, 128, 128);
    // Freed in OnDestroy, so neither bitmap can be read after the dialog closes.
    std::unique_ptr<CDib> m_pPicture;
    std::unique_ptr<CDib> m_pAlpha;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnSpinX(NMHDR* pNMHDR, LRESULT* pResult) { OnSpin(pNMHDR, pResult, m_nOffsetX, IDC_EDIT_X); }
    void OnSpinY(NMHDR* pNMHDR, LRESULT* pResult) { OnSpin(pNMHDR, pResult, m_nOffsetY, IDC_EDIT_Y); }
    void OnEditX() { OnEditChanged(IDC_EDIT_X, m_nOffsetX); }
    void OnEditY() { OnEditChanged(IDC_EDIT_Y, m_nOffsetY); }
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnPaint();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void OnSpin(NMHDR* pNMHDR, LRESULT* pResult, int& offset, int editId);
    void OnEditChanged(int editId, int& offset);
    void ChooseColour();
    void Redraw();
    // True once the boxes are filled; before that their change messages are ignored.
    bool m_bReady = false;
};
