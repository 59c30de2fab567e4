/*
 * Runs two pages that preview an effect before the tab dialog applies it: a colour or second
 * picture laid over the picture, and a softened selection edge. On the mask page the handlers
 * store operation, strength, colour and rectangles in members, BuildPreview works the result out
 * from them, and OnPaint shows it. Its rectangles stay in displayed page pixels and are converted
 * only for a preview or for GetImageMask. On the other page Prepare must have filled the preview
 * and region before DrawResult can combine them. Both pages start each result from a fresh copy of
 * the picture, so changes never pile up.
 */
#include "imagectl/MaskPages.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "dibcore/DibFile.h"
#include "dibcore/DibRegion.h"
#include "imagectl/EffectPages.h"
#include "imagectl/EffectTabDlg.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/base/FileSystem.h"
#include "platform/gdi/GdiDefs.h"
#include "platform/window/CommonDlg.h"
#include "platform/window/CtrlDefs.h"
#include "platform/window/Messages.h"
#include "platform/window/WindowDC.h"

namespace imagectl_maskpages {

constexpr UINT kLoadFailed = 25143;
constexpr UINT kOtherColour = 25118, kOtherImage = 25119;
constexpr UINT kOperationNames = 25127;

// The file dialog opens on the type chosen last.
DWORD s_filterIndex = 1;

// A string that cannot be loaded comes back empty, so callers pass the result straight to a
// control or list.
CString Loaded(UINT id)
{
    CString s;
    if (!s.LoadString(id))
        s.Empty();
    return s;
}

// Opposite handles share a cursor because they stretch along the same line: 0 and 2 are top left
// and bottom right, 4 and 6 are top and bottom. Every other value, such as 8 for the middle, keeps
// 30988.
HCURSOR HandleCursor(int handle)
{
    UINT id = 30988;
    if (handle == 0 || handle == 2)
        id = 30983;
    else if (handle == 1 || handle == 3)
        id = 30984;
    else if (handle == 4 || handle == 6)
        id = 30985;
    else if (handle == 5 || handle == 7)
        id = 30986;
    // Without a resource module the load is skipped, because a null module would mean the system's
    // own cursors. The arrow stands in when there is no cursor to show.
    HCURSOR cursor = AfxGetResourceHandle() ? LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(id)) : nullptr;
    return cursor ? cursor : LoadCursor(nullptr, IDC_ARROW);
}

// A rectangle from displayed pixels into a picture's own: relative to the displayed rectangle,
// scaled by whole numbers (multiplied first).
CRect ToPixels(const CRect& r, const CRect& shown, int width, int height)
{
    // At least 1, so an empty displayed rectangle cannot cause a division by zero. The wide type
    // also keeps the products below from overflowing.
    const long long sw = std::max(1, shown.Width()), sh = std::max(1, shown.Height());
    // With shown.left 10, a displayed width of 100 and a picture 400 wide, 35 becomes (35 - 10) *
    // 400 / 100 = 100. Dividing first would give 25 / 100 = 0.
    auto x = [&](long long v) { return static_cast<LONG>((v - shown.left) * width / sw); };
    auto y = [&](long long v) { return static_cast<LONG>((v - shown.top) * height / sh); };
    return CRect(x(r.left), y(r.top), x(r.right), y(r.bottom));
}

} // namespace imagectl_maskpages

// ---- the advanced mask page ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMaskDlg, CDialog)
ON_WM_PAINT()
ON_WM_HSCROLL()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CMaskDlg::CMaskDlg(CEffectTabDlg* pTab)
    : CDialog(IDD, pTab), m_pPicture(pTab ? pTab->m_pPreview : nullptr), m_pResult(new CDib), m_pTab(pTab)
{
    // Without an owner or document the full size stays 0 by 0, and GetImageMask then reports an
    // empty picture rectangle.
    if (pTab && pTab->m_pOwner && pTab->m_pOwner->m_pDoc) {
        const CSize full = pTab->m_pOwner->m_pDoc->GetImageSize();
        m_nFullWidth = full.cx;
        m_nFullHeight = full.cy;
    }
}

CMaskDlg::~CMaskDlg()
{
    // The result and the second picture belong to the page. m_pPicture is borrowed from the tab
    // dialog and must not be deleted here.
    delete m_pResult;
    delete m_pOther;
}

// Keeps the page's flag and the tab dialog's Apply state in step, so change the flag through here
// and not directly.
void CMaskDlg::SetModified(BOOL bModified)
{
    m_bModified = bModified;
    if (m_pTab)
        m_pTab->SetApplyEnabled(bModified);
}

// Keeps the picture's proportions: one side fills the frame and the other is centred. Without a
// valid picture the whole frame is returned, so callers always have a rectangle to work with.
CRect CMaskDlg::FittedRect(const CDib* pDib, int nFrame) const
{
    const CRect frame = EffectControlRect(this, nFrame);
    if (!pDib || !pDib->IsValid())
        return frame;
    const long long iw = pDib->GetImgWidth(), ih = pDib->GetImgHeight();
    const long long fw = frame.Width(), fh = frame.Height();
    CRect r = frame;
    // Compares the proportions by cross-multiplying, without fractions. A 400 by 100 picture in a
    // 200 by 200 frame gives 20000 < 80000, so it takes the full width and half is 100 * 200 / 400
    // / 2 = 25, a strip 50 high around the middle.
    if (ih * fw < iw * fh) {
        const LONG half = static_cast<LONG>(ih * fw / iw / 2);
        r.top = frame.top + frame.Height() / 2 - half;
        r.bottom = frame.top + frame.Height() / 2 + half;
    } else {
        const LONG half = static_cast<LONG>(iw * fh / ih / 2);
        r.left = frame.left + frame.Width() / 2 - half;
        r.right = frame.left + frame.Width() / 2 + half;
    }
    return r;
}

// The strength is handed out reversed, as BuildPreview uses it: 30 on the scroll bar becomes 70.
// Both must reverse it alike, or the applied mask would differ from the preview.
void CMaskDlg::GetColorMask(COLORREF* colour, int* strength, int* operation) const
{
    *colour = m_crMask;
    *strength = 100 - m_nStrength;
    *operation = m_nOperation;
}

BOOL CMaskDlg::GetImageMask(CString* path, int* operation, int* strength, CRect* picture, CRect* source) const
{
    using imagectl_maskpages::ToPixels;
    // The outputs are left untouched on this return. Otherwise the displayed rectangles are scaled
    // to the document's size and the file's own size, while BuildPreview scales the same
    // rectangles to the bitmaps held here.
    if (!m_pOther)
        return FALSE;
    *path = m_strPath;
    *operation = m_nOperation;
    *strength = 100 - m_nStrength;
    *picture = ToPixels(m_rectPicture, FittedRect(m_pPicture, kPictureFrame), m_nFullWidth, m_nFullHeight);
    *source = ToPixels(m_rectSource, FittedRect(m_pOther, kMaskFrame), m_nOtherWidth, m_nOtherHeight);
    return TRUE;
}

// Each return after the copy leaves a plain picture as the result, for instance in picture mode
// before a second picture is chosen.
void CMaskDlg::BuildPreview()
{
    using imagectl_maskpages::ToPixels;
    m_pResult->CopyDib(m_pPicture);
    if (!m_pResult->IsValid())
        return;
    if (m_nMode == 0) {
        m_pResult->ColorMask(m_crMask, 100 - m_nStrength, m_nOperation);
        return;
    }
    if (!m_pOther)
        return;
    const CRect target = ToPixels(m_rectPicture, FittedRect(m_pPicture, kPictureFrame), m_pPicture->GetImgWidth(),
                                  m_pPicture->GetImgHeight());
    const CRect part = ToPixels(m_rectSource, FittedRect(m_pOther, kMaskFrame), m_pOther->GetImgWidth(),
                                m_pOther->GetImgHeight());
    // Works on a copy because Crop and Scale change the bitmap, and m_pOther must stay whole for
    // the next rectangle. The chosen part is cropped first and then stretched to the target's
    // size, so Mask can lay it down pixel for pixel from the target's top left corner. An empty
    // target is turned away before any of this.
    CDib piece;
    if (target.Width() <= 0 || target.Height() <= 0 || !piece.CopyDib(m_pOther) || !piece.Crop(part, 0, nullptr) ||
        !piece.Scale(target.Width(), target.Height(), 0))
        return;
    m_pResult->Mask(&piece, m_nOperation, 100 - m_nStrength, target.TopLeft(),
                    CRect(0, 0, target.Width(), target.Height()));
}

BOOL CMaskDlg::OnInitDialog()
{
    using namespace imagectl_maskpages;
    CDialog::OnInitDialog();
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(kOperation))) {
        combo->ResetContent();
        // The six names have consecutive ids, and a name's place in the list is the operation
        // number that ChooseOperation stores. Their order therefore has to match the numbers the
        // mask functions take.
        for (UINT id = kOperationNames; id < kOperationNames + 6; ++id)
            combo->AddString(Loaded(id));
        combo->SetCurSel(0);
    }
    if (auto* bar = static_cast<CScrollBar*>(GetDlgItem(kStrength))) {
        bar->SetScrollRange(0, 100, TRUE);
        bar->SetScrollPos(m_nStrength, TRUE);
    }
    SetDlgItemInt(kStrengthText, static_cast<UINT>(m_nStrength), TRUE);
    // Set here and not in the constructor because it is measured from a frame control. It starts
    // as the whole displayed picture; m_rectSource waits for LoadOtherImage.
    m_rectPicture = FittedRect(m_pPicture, kPictureFrame);
    // The first two ids bound the range that is cleared and the third is the button checked.
    // Colour agrees with the initial m_nMode of 0.
    CheckRadioButton(kPictureMode, kColourMode, kColourMode);
    SetDlgItemText(kChoose, Loaded(kOtherColour));
    BuildPreview();
    m_nOperation = 0;
    return TRUE;
}

void CMaskDlg::Refresh()
{
    BuildPreview();
    SetModified(FALSE);
    // The preview can be rebuilt without a window, but only an existing window can be repainted.
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

// Tab on the strength bar moves to the OK button, which belongs to the tab dialog and so lies
// outside this page's own tab order. TRUE swallows the key, so the base class does not move the
// focus again.
BOOL CMaskDlg::PreTranslateMessage(MSG* pMsg)
{
    CWnd* bar = GetDlgItem(kStrength);
    if (pMsg->message == WM_KEYDOWN && static_cast<int>(pMsg->wParam) == VK_TAB && bar &&
        CWnd::GetFocus() && CWnd::GetFocus()->GetSafeHwnd() == bar->GetSafeHwnd() && m_pTab &&
        m_pTab->GetDlgItem(IDOK)) {
        m_pTab->GetDlgItem(IDOK)->SetFocus();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// Cancelling the page closes the whole tab dialog. The base handler would end only this page.
void CMaskDlg::OnCancel()
{
    if (m_pTab)
        m_pTab->EndDialog(IDCANCEL);
}

BOOL CMaskDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // Closing the list counts as well as changing the selection, so one pick can run
    // ChooseOperation twice. It reads the selection anew each time and ends in the same state.
    if (id == kOperation && (code == CBN_SELCHANGE || code == CBN_CLOSEUP)) {
        ChooseOperation();
        return TRUE;
    }
    if (id == kColourMode && code == BN_CLICKED) {
        ChooseMode(0);
        return TRUE;
    }
    if (id == kPictureMode && code == BN_CLICKED) {
        ChooseMode(1);
        return TRUE;
    }
    if (id == kChoose && code == BN_CLICKED) {
        OnChoose();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CMaskDlg::ChooseOperation()
{
    const int sel = static_cast<int>(static_cast<CComboBox*>(GetDlgItem(kOperation))->GetCurSel());
    // With nothing selected the index is -1, and the previous operation stays.
    if (sel >= 0)
        m_nOperation = sel;
    // Subtract, multiply and difference take no strength.
    const bool strength = m_nOperation == 0 || m_nOperation == 4 || m_nOperation == 5;
    // Hiding the controls does not reset m_nStrength: BuildPreview still passes it on, and it is
    // there again when the controls return.
    for (int control : kStrengthControls)
        if (CWnd* w = GetDlgItem(control))
            w->ShowWindow(strength ? SW_SHOW : SW_HIDE);
    GetDlgItem(kStrength)->ShowWindow(strength ? SW_SHOW : SW_HIDE);
    BuildPreview();
    SetModified(TRUE);
    // The operation changes neither the source pictures nor the rectangles, so only the result
    // frame is repainted.
    const CRect r = EffectControlRect(this, kResultFrame);
    InvalidateRect(&r, FALSE);
}

// Picture mode can be entered before there is a second picture. Until one is loaded the result is
// a plain copy, the mask frame shows the colour, and the mouse handlers start no drag.
void CMaskDlg::ChooseMode(int nMode)
{
    m_nMode = nMode;
    SetDlgItemText(kChoose, imagectl_maskpages::Loaded(nMode ? imagectl_maskpages::kOtherImage
                                                             : imagectl_maskpages::kOtherColour));
    BuildPreview();
    SetModified(TRUE);
    Invalidate(FALSE);
}

void CMaskDlg::OnChoose()
{
    using namespace imagectl_maskpages;
    // One button serves both modes: it opens the colour dialog in mode 0 and the file dialog
    // otherwise.
    if (m_nMode == 0) {
        CColorDialog dlg(m_crMask, CC_FULLOPEN, this);
        if (dlg.DoModal() == IDOK) {
            SetModified(TRUE);
            m_crMask = dlg.GetColor();
            BuildPreview();
            Invalidate(FALSE);
        }
        return;
    }
    CFileDialog dlg(TRUE, "bmp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "Bmp Files (*.bmp)|*.bmp|Jpg Files (*.jpg)|*.jpg||", this);
    // The filter index counts from 1, so 1 is bmp and 2 is jpg. It is read back only after OK, so
    // a cancelled dialog does not change it.
    dlg.m_ofn.nFilterIndex = s_filterIndex;
    if (dlg.DoModal() != IDOK)
        return;
    s_filterIndex = dlg.m_ofn.nFilterIndex;
    const CString path = dlg.GetPathName();
    // A picture that cannot be read is reported as such; the page keeps what it had.
    if (LoadOtherImage(path) < 0 && m_pTab && m_pTab->m_pOwner)
        m_pTab->m_pOwner->ShowMessage(kLoadFailed, MB_OK);
    const int slash = path.ReverseFind('/');
    // A slash at position 0 would leave an empty directory name, so the current directory then
    // stays as it is.
    if (slash > 0)
        SetCurrentDirectory(path.Left(slash));
}

int CMaskDlg::LoadOtherImage(LPCTSTR pszPath)
{
    if (!pszPath || !*pszPath)
        return -1;
    // Each buffer has room for a 40-byte bitmap header and 256 colours of 4 bytes: 40 + 1024 =
    // 1064.
    std::vector<BYTE> fitted(1064), file(1064);
    auto* info = reinterpret_cast<BITMAPINFO*>(fitted.data());
    auto* fileInfo = reinterpret_cast<BITMAPINFO*>(file.data());
    BYTE* bits = nullptr;
    const CRect frame = EffectControlRect(this, kMaskFrame);
    // One call fills two headers: info describes the bitmap fitted to the mask frame, while
    // fileInfo supplies the file's own size, which GetImageMask needs.
    if (!ThLoadFittedDib(info, &bits, fileInfo, pszPath, SIZE{frame.Width(), frame.Height()},
                         RECT{-1, -1, -1, -1}, 0, 0xFF00FF))
        return -1;
    // Built apart from m_pOther, which is replaced only once nothing can fail any more. The loaded
    // bits are freed before the result is checked, so both outcomes release them.
    auto* other = new CDib;
    const BOOL built = other->InitDibData(info, bits);
    ThFreeDibBits(bits);
    if (!built) {
        delete other;
        return -1;
    }
    m_nOtherWidth = fileInfo->bmiHeader.biWidth;
    // A bitmap stored from the top down has a negative height, so -600 is kept as 600.
    m_nOtherHeight = std::abs(fileInfo->bmiHeader.biHeight);
    m_strPath = pszPath;
    delete m_pOther;
    m_pOther = other;
    // The old source rectangle was measured on the old picture, so the new one starts with all of
    // it chosen. The target rectangle in the picture is kept.
    m_rectSource = FittedRect(m_pOther, kMaskFrame);
    // Set here so that loading a file switches to picture mode whoever calls it. The radio button
    // and the label follow if the window exists.
    m_nMode = 1;
    if (GetSafeHwnd()) {
        CheckRadioButton(kPictureMode, kColourMode, kPictureMode);
        SetDlgItemText(kChoose, imagectl_maskpages::Loaded(imagectl_maskpages::kOtherImage));
    }
    BuildPreview();
    SetModified(TRUE);
    if (GetSafeHwnd())
        Invalidate(TRUE);
    return 1;
}

void CMaskDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar)
{
    // Scroll messages from any other bar, or from none, are ignored.
    if (!pBar || reinterpret_cast<CWnd*>(pBar)->GetDlgCtrlID() != kStrength)
        return;
    const int pos = ScrollBarStep(reinterpret_cast<CWnd*>(pBar), nSBCode, nPos);
    SetDlgItemInt(kStrengthText, static_cast<UINT>(pos), TRUE);
    SetModified(TRUE);
    // Must be stored before BuildPreview, which reads the strength from the member and not from
    // the bar.
    m_nStrength = pos;
    BuildPreview();
    const CRect r = EffectControlRect(this, kResultFrame);
    InvalidateRect(&r, FALSE);
}

// Picks the rectangle under the point and the handle within it. The picture's rectangle is tried
// first and wins if both contain the point. On a miss *pTarget keeps the caller's value.
int CMaskDlg::HitTest(CPoint point, int* pTarget) const
{
    const CRect* rects[2] = {&m_rectPicture, &m_rectSource};
    const int targets[2] = {PictureRect, SourceRect};
    for (int i = 0; i < 2; ++i) {
        CRect grown = *rects[i];
        // The handles are 4 pixels wide and centred on the outline, so they stick out by 2.
        // Without the margin their outer halves could not be grabbed.
        grown.InflateRect(2, 2);
        if (!grown.PtInRect(point))
            continue;
        // A temporary tracker is used only for its hit test: 0 to 3 are corners, 4 to 7 sides, 8
        // the middle and -1 no part. That -1 still starts a move in OnMouseMove, unlike the -2
        // below.
        CRectTracker tracker(rects[i], CRectTracker::resizeInside | CRectTracker::resizeOutside);
        *pTarget = targets[i];
        return tracker.HitTest(point);
    }
    return -2;
}

void CMaskDlg::SetTrackCursor(int nHandle)
{
    ::SetCursor(imagectl_maskpages::HandleCursor(nHandle));
}

// TRUE ends the handling of the message, so Windows does not put the class cursor back at every
// move.
BOOL CMaskDlg::OnSetCursor(CWnd*, UINT, UINT)
{
    // The mouse handlers set the cursor.
    return TRUE;
}

void CMaskDlg::OnLButtonDown(UINT, CPoint point)
{
    if (m_nMode != 1 || !m_pOther)
        return;
    // OnMouseMove works from these copies and the whole distance since the press, not from step to
    // step. A rectangle clipped at the border therefore regains its size when the mouse comes
    // back.
    m_savedPicture = m_rectPicture;
    m_savedSource = m_rectSource;
    m_ptStart = m_ptLast = point;
    int target = PictureRect;
    const int handle = HitTest(point, &target);
    if (handle == -2)
        return;
    m_nTarget = target;
    m_nHandle = handle;
    SetTrackCursor(handle);
    m_bDragging = TRUE;
    // With the capture, moves and the button release still arrive when the pointer leaves the
    // page; without it a drag could stay open.
    SetCapture();
}

void CMaskDlg::OnMouseMove(UINT, CPoint point)
{
    if (m_bDragging) {
        SetTrackCursor(m_nHandle);
    } else if (m_nMode == 1 && m_pOther) {
        int target = PictureRect;
        const int handle = HitTest(point, &target);
        if (handle == -2)
            ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
        else
            SetTrackCursor(handle);
    } else {
        ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
    }
    if (!m_bDragging)
        return;
    SetModified(TRUE);
    int dx = point.x - m_ptStart.x, dy = point.y - m_ptStart.y;
    CRect& rect = m_nTarget == PictureRect ? m_rectPicture : m_rectSource;
    const CRect saved = m_nTarget == PictureRect ? m_savedPicture : m_savedSource;
    CClientDC dc(this);
    // R2_NOT inverts the screen, so drawing the same outline twice restores it. The first
    // DrawTracker wipes the old outline and the one at the end draws the new, which works only if
    // rect still holds what is on the screen.
    dc.SetROP2(R2_NOT);
    DrawTracker(dc, rect);
    const CRect fitted = m_nTarget == PictureRect ? FittedRect(m_pPicture, kPictureFrame) : FittedRect(m_pOther, kMaskFrame);
    if (m_nHandle == 8 || m_nHandle == -1) {
        // A moved rectangle keeps its size inside the picture.
        dx = std::clamp<int>(dx, fitted.left - saved.left, std::max<int>(fitted.left - saved.left, fitted.right - saved.right));
        dy = std::clamp<int>(dy, fitted.top - saved.top, std::max<int>(fitted.top - saved.top, fitted.bottom - saved.bottom));
    }
    CRect next = saved;
    // Corners are numbered clockwise from the top left and sides clockwise from the top. Each case
    // moves only the edges its handle touches; the default moves the whole rectangle.
    switch (m_nHandle) {
    case 0:
        next.left += dx, next.top += dy;
        break;
    case 1:
        next.right += dx, next.top += dy;
        break;
    case 2:
        next.right += dx, next.bottom += dy;
        break;
    case 3:
        next.left += dx, next.bottom += dy;
        break;
    case 4:
        next.top += dy;
        break;
    case 5:
        next.right += dx;
        break;
    case 6:
        next.bottom += dy;
        break;
    case 7:
        next.left += dx;
        break;
    default:
        next.OffsetRect(dx, dy);
        break;
    }
    // An edge pulled past its opposite leaves the sides swapped. Pulling the left edge of 30 to 60
    // by 50 gives 80 to 60, turned here into 60 to 80, as the intersection needs ordered sides.
    next.NormalizeRect();
    CRect clipped;
    // Without any overlap an empty rectangle is kept at the corner, and OnLButtonUp replaces it
    // when the button is released.
    if (!clipped.IntersectRect(&next, &fitted))
        clipped.SetRect(next.left, next.top, next.left, next.top);
    rect = clipped;
    DrawTracker(dc, rect);
    m_ptLast = point;
}

void CMaskDlg::OnLButtonUp(UINT, CPoint point)
{
    if (!m_bDragging)
        return;
    ReleaseCapture();
    m_bDragging = FALSE;
    // A press and release on the same point changes nothing worth a new preview.
    if (point == m_ptStart)
        return;
    BuildPreview();
    const CRect r = EffectControlRect(this, kResultFrame);
    InvalidateRect(&r, FALSE);
    CRect& rect = m_nTarget == PictureRect ? m_rectPicture : m_rectSource;
    // An empty rectangle would leave nothing to mask or to grab, so it goes back to the whole
    // fitted picture. The preview above was built with the empty one and has to be made again.
    if (rect.Width() == 0 || rect.Height() == 0) {
        rect = m_nTarget == PictureRect ? FittedRect(m_pPicture, kPictureFrame) : FittedRect(m_pOther, kMaskFrame);
        BuildPreview();
        Invalidate(TRUE);
    }
}

// The caller sets the drawing mode. The null brush matters: with a filled one, Rectangle would
// also draw over the picture inside.
void CMaskDlg::DrawTracker(CDC& dc, const CRect& r) const
{
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(&r);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1)
                continue;
            // Steps through left, middle and right. A rectangle starting at 10 and 100 wide gets
            // handles at 8, 58 and 108, each 4 wide and centred on its point.
            const int x = r.left + (r.Width() / 2) * col - 2, y = r.top + (r.Height() / 2) * row - 2;
            const CRect handle(x, y, x + 4, y + 4);
            dc.Rectangle(&handle);
        }
}

void CMaskDlg::OnPaint()
{
    CPaintDC dc(this);
    if (m_pOther) {
        const CRect frame = EffectControlRect(this, kMaskFrame);
        // A fitted picture need not fill its frame, so what an earlier picture left beside it is
        // cleared first. The 5 extra pixels take in handles that stick out of the mask frame.
        dc.FillSolidRect(CRect(0, 0, frame.right + 5, frame.bottom + 5), GetSysColor(COLOR_BTNFACE));
    }
    auto paint = [&dc](CDib* pDib, const CRect& r) {
        if (pDib && pDib->IsValid())
            pDib->Paint(&dc, &r, nullptr);
    };
    paint(m_pPicture, FittedRect(m_pPicture, kPictureFrame));
    paint(m_pResult, FittedRect(m_pResult, kResultFrame));
    if (m_nMode == 1 && m_pOther)
        paint(m_pOther, FittedRect(m_pOther, kMaskFrame));
    SetDlgItemText(kOriginal, imagectl_maskpages::Loaded(25090));
    if (m_nMode == 0 || !m_pOther) {
        dc.FillSolidRect(EffectControlRect(this, kMaskFrame), m_crMask);
    } else {
        // The outlines come last, inverted over the finished pictures, because OnMouseMove removes
        // them by inverting once more.
        dc.SetROP2(R2_NOT);
        DrawTracker(dc, m_rectPicture);
        DrawTracker(dc, m_rectSource);
    }
}

// ---- the feathered selection page ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFuzzySelect, CDialog)
ON_WM_PAINT()
ON_WM_HSCROLL()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CFuzzySelect::CFuzzySelect(CImageCtrl* pCtrl) : CDialog(IDD, pCtrl), m_pCtrl(pCtrl) {}

CFuzzySelect::~CFuzzySelect()
{
    // The region is the page's own scaled copy; the control is only borrowed.
    delete m_pRegion;
}

CEffectTabDlg* CFuzzySelect::Tab() const
{
    // Null when the parent is not a tab dialog, so callers test the result before using it.
    return dynamic_cast<CEffectTabDlg*>(GetParent());
}

BOOL CFuzzySelect::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* bar = static_cast<CScrollBar*>(GetDlgItem(kWidth))) {
        bar->SetScrollRange(0, 100, TRUE);
        // The same value as the initial m_nWidth, so bar, number and preview agree from the start.
        // Change the two together.
        bar->SetScrollPos(50, FALSE);
    }
    CheckDlgButton(kCheck, m_bCheck ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(kWidthText, static_cast<UINT>(m_nWidth), TRUE);
    Prepare();
    m_bModified = FALSE;
    return TRUE;
}

void CFuzzySelect::Prepare()
{
    if (!m_pCtrl || !m_pCtrl->m_pDoc || !m_pCtrl->m_pDoc->m_pImage || !m_pCtrl->m_pDoc->m_pImage->IsValid())
        return;
    // The box is passed by address to MakePreviewDib and then used to scale the region, so that
    // region and preview cover the same pixels.
    CSize box(165, 143);
    if (!m_pCtrl->MakePreviewDib(&m_preview, &box, TRUE))
        return;
    auto* region = new CDibRegion;
    const CDibRegion* selection = m_pCtrl->m_pDoc->GetSelection();
    // No selection, or a failed copy or scaling, ends with a null region, and DrawResult then
    // shows the preview unchanged.
    if (!selection || !region->CopyRegion(selection) || !region->Scale(box.cx, box.cy)) {
        delete region;
        region = nullptr;
    }
    delete m_pRegion;
    m_pRegion = region;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

// Draws straight to the page without waiting for a paint message, so the scroll bar and the check
// box show their effect at once.
void CFuzzySelect::DrawResult()
{
    m_result.CopyDib(&m_preview);
    if (m_result.IsValid() && m_pRegion)
        m_result.RgnFuzzy(m_pRegion, m_crColour, m_nWidth, !m_bCheck);
    BlitPreview(this, kAfter, &m_result);
}

void CFuzzySelect::OnPaint()
{
    {
        // The paint DC serves only to mark the page as painted; otherwise Windows would keep
        // sending WM_PAINT. Its block closes it before BlitPreview, which is given the window and
        // not this DC.
        CPaintDC dc(this);
    }
    BlitPreview(this, kBefore, &m_preview);
    DrawResult();
}

void CFuzzySelect::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar)
{
    if (pBar && reinterpret_cast<CWnd*>(pBar)->GetDlgCtrlID() == kWidth) {
        const int pos = ScrollBarStep(reinterpret_cast<CWnd*>(pBar), nSBCode, nPos);
        SetDlgItemInt(kWidthText, static_cast<UINT>(pos), TRUE);
        m_bModified = TRUE;
        if (CEffectTabDlg* tab = Tab())
            tab->SetApplyEnabled(TRUE);
        // Stored before DrawResult, which takes the width from the member.
        m_nWidth = pos;
        DrawResult();
    }
    CDialog::OnHScroll(nSBCode, nPos, pBar);
}

BOOL CFuzzySelect::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kColour && code == BN_CLICKED) {
        CColorDialog dlg(m_crColour, CC_FULLOPEN, this);
        if (dlg.DoModal() == IDOK) {
            m_crColour = dlg.GetColor();
            m_bModified = TRUE;
            if (CEffectTabDlg* tab = Tab())
                tab->SetApplyEnabled(TRUE);
        }
        // Repaints after Cancel too, with the colour unchanged.
        Invalidate(FALSE);
        return TRUE;
    }
    if (id == kCheck && code == BN_CLICKED) {
        // Flips the member without asking the box, so the two must start out equal; OnInitDialog
        // sets the box from the member.
        m_bCheck = !m_bCheck;
        // Another edge than the one applied: OK has it to apply.
        if (CEffectTabDlg* tab = Tab())
            tab->SetApplyEnabled(TRUE);
        DrawResult();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Tab on the check box goes on to the tab dialog's OK button, which this page's own tab order does
// not reach.
BOOL CFuzzySelect::PreTranslateMessage(MSG* pMsg)
{
    CWnd* check = GetDlgItem(kCheck);
    CEffectTabDlg* tab = Tab();
    if (pMsg->message == WM_KEYDOWN && static_cast<int>(pMsg->wParam) == VK_TAB && check && tab &&
        CWnd::GetFocus() && CWnd::GetFocus()->GetSafeHwnd() == check->GetSafeHwnd() && tab->GetDlgItem(IDOK)) {
        tab->GetDlgItem(IDOK)->SetFocus();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// OK on the page acts as OK of the whole tab dialog. The base handler is not called, as it would
// end only the page.
void CFuzzySelect::OnOK()
{
    if (CEffectTabDlg* tab = Tab())
        tab->OnOK();
}

void CFuzzySelect::OnCancel()
{
    if (CEffectTabDlg* tab = Tab())
        tab->EndDialog(IDCANCEL);
}

void CFuzzySelect::OnLButtonDown(UINT nFlags, CPoint point)
{
    SetFocus();
    CDialog::OnLButtonDown(nFlags, point);
}
