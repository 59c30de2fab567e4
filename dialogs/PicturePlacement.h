// What the frame and blend dialogs share: the preview laid out beside the library browser, a
// rectangle placed over the picture with eight handles and dragged with inverted outlines, the
// preview's size buttons, and mirroring and turning a picture the way the buttons ask.
#pragma once

#include "browser/ImageBrowserDlg.h"
#include "dibcore/Dib.h"
#include "frame/ComboToolBar.h"
#include "platform/Afx.h"

class CPicturePlacement {
public:
    static constexpr UINT IDB_TOOLBAR = 24208;
    static constexpr UINT ID_SHRINK = 24750;
    static constexpr UINT ID_ENLARGE = 24751;
    static constexpr UINT ID_FLIP_H = 24752;
    static constexpr UINT ID_FLIP_V = 24753;
    static constexpr UINT ID_ROTATE_LEFT = 24754;
    static constexpr UINT ID_ROTATE_RIGHT = 24755;
    static constexpr UINT ID_ROTATE_ANGLE = 24756;
    static constexpr int IDC_PREVIEW_TOPLEFT = 6209;
    static constexpr int IDC_PREVIEW_BOTTOMRIGHT = 6210;
    static constexpr int IDC_BROWSER_BOTTOM = 6211;
    static constexpr int kInset = 15; // the picture keeps this far inside the preview area
    static constexpr int kHandle = 4;

    // Hit codes: 1 top-left, 2 top, 3 top-right, 4 right, 5 bottom-right, 6 bottom, 7 bottom-left,
    // 8 left, 9 inside, 0 nothing.
    int HitTest(CPoint pt) const;
    static LPCTSTR CursorFor(int code);
    // Keeps the preview picture rectangle at least kInset inside the area.
    void KeepInside();
    // 24750 and 24751 on the preview picture rectangle.
    void Shrink();
    void Enlarge();
    // The placed rectangle in picture pixels (w x h) from the preview (integer arithmetic).
    CRect ToPicture(int w, int h) const;
    // A rectangle in picture pixels (w x h) placed on the preview.
    CRect FromPicture(const CRect& r, int w, int h) const;

    // Mouse: TRUE when the placement changed and the preview must be rebuilt.
    BOOL ButtonDown(CWnd* wnd, CPoint pt);
    void MouseMove(CWnd* wnd, CPoint pt);
    BOOL ButtonUp(CWnd* wnd);
    void DrawHandles(CDC* pDC) const;

    // The flip button as seen after turning: with n the angle brought into -179..180 taken
    // absolute, horizontal flips the picture's horizontal flag when n < 45 or n > 135.
    static bool FlipsHorizontalFlag(int angle, bool horizontalButton);
    static int NormalAngle(int angle);
    // Mirrors (horizontal: Mirror(0), vertical: Mirror(1)) and turns a picture and its alpha.
    static BOOL Transform(CDib& pic, CDib* alpha, BOOL flipH, BOOL flipV, int angle, bool greyBackground);
    // 24756: the free-angle rotation dialog over dlg, its preview the file's picture mirrored by
    // the flips and made a 100 x 100 thumbnail (none when the file does not load), its angle the
    // current one brought into -179..180. TRUE, with angle the dialog's, when it ended with OK.
    static BOOL AskAngle(CWnd* dlg, const CString& file, BOOL flipH, BOOL flipV, int& angle);
    // Turns a picture by whole quarters clockwise, pixel for pixel (8, 24 and 32 bits).
    static BOOL QuarterTurn(CDib& pic, int quarters);

    // The dialog's side: its toolbar of five buttons, the browser under the combo and browse
    // button, the preview frame and the area inside it, and the bevelled drawing around them.
    static BOOL CreateToolbar(CWnd* dlg, CDialogToolBar& toolbar);
    static void LayoutBrowser(CWnd* dlg, CImageBrowserDlg& browser, CRect& browserRect);
    // FALSE while the dialog lacks the preview controls.
    BOOL LayoutArea(CWnd* dlg, CDialogToolBar& toolbar, CRect& previewFrame);
    void DrawSurroundings(CDC* pDC, const CRect& browserRect, const CRect& previewFrame) const;
    static CRect ControlRect(CWnd* dlg, int id);

    CRect m_rectArea;    // where the picture and the rectangle may lie
    CRect m_rectPicture; // where the picture is shown
    CRect m_rectPlaced;  // the frame or blend rectangle
    BOOL m_bDragging = FALSE;
    int m_nDragCode = 0;
    CPoint m_ptDrag;

private:
    void DrawOutline(CWnd* wnd, const CRect& r) const;
};
