// The free-angle rotation dialog: an angle in whole degrees, dragged on a dial or typed, with a
// small copy of the picture drawn turned by it in the middle of the dial.
#pragma once

#include "platform/Afx.h"

class CDib;
class CImageCtrl;

class CRotateAngleDlg : public CDialog {
public:
    static constexpr UINT IDD = 20300;
    static constexpr int kAngleEdit = 20301;
    static constexpr int kAngleLabel = 20302;
    static constexpr UINT kDialBitmap = 20303;
    static constexpr UINT kDialCursor = 20304;
    static constexpr int kDialFrame = 20305;
    static constexpr int kCentre = 130;
    static constexpr int kRadius = 100;

    // The control gives the preview its picture; without one (always so in the editor) the caller
    // sets m_pPreview, which the dialog then owns.
    explicit CRotateAngleDlg(CWnd* pParent = nullptr, CImageCtrl* pCtrl = nullptr);
    ~CRotateAngleDlg() override;

    BOOL OnInitDialog() override;
    // Whether a point of the client area lies on the dial (its circle included).
    static bool OnDial(CPoint pt);
    // The angle a point gives: 0 straight up, clockwise, -180..180 (0 for the centre itself).
    static int AngleOf(CPoint pt);

    int m_nAngle = 0;
    CImageCtrl* m_pCtrl;
    CDib* m_pPreview = nullptr;
    CRect m_rectKnob{125, 31, 135, 41};
    BOOL m_bDragging = FALSE;
    BOOL m_bOverDial = FALSE;

    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnAngleChange();
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void Press(CPoint point);
    void Release(CPoint point);
    void SetAngleFrom(CPoint point);
    void DrawDial(CDC* pDC);

    DECLARE_MESSAGE_MAP()
};
