// The colour effect dialog on its real template: the nine pattern files against the library's
// gradient, choosing a pattern, a style change, the swatches, the preview with and without a
// picture, and the folder that exists only while the dialog is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "dialogs/ColorEffectDlg.h"
#include "dialogs/PreviewFolders.h"
#include "dibcore/Dib.h"
#include "platform/window/CommonDlg.h"
#include "tests/picdialogs/PicDialogFixture.h"

namespace coloreffecttest {

using namespace picdlgtest;
using ColorEffect = Scripted<CColorEffectDlg>;

// The two colours lie far apart in red and blue, so a swapped or unchanged colour fails even the
// loosest tolerance used below, which is 24.
const COLORREF kBegin = RGB(220, 30, 40);
const COLORREF kEnd = RGB(20, 60, 230);

// The pattern the library draws for a mode, orientation and style.
bool Pattern(CDib& out, const _FillEffect& base, int mode, int orientation, int style)
{
    // The copy carries the two colours over from the base record; mode, orientation and style are
    // then replaced. A pattern therefore follows the dialog's current colours without their being
    // passed separately.
    _FillEffect f = base;
    f.nFillMode = mode;
    f.nFillOrientation = orientation;
    f.nFillStyle = style;
    Canvas canvas(4, 4);
    // The small canvas just lends a device context. The result is false when either the 98 x 98
    // bitmap or the gradient cannot be made, so callers assert on it.
    return out.InitDibData(24, SIZE{98, 98}, 0) && out.FillGradient(canvas.DC(), &f, CRect(0, 0, 0, 0));
}

// Compares size and depth first, then the rows byte for byte. A row is taken as three bytes a
// pixel, which leaves out any padding at its end and means both pictures must be 24 bits deep.
bool SamePixels(const CDib& a, const CDib& b)
{
    if (a.GetImgWidth() != b.GetImgWidth() || a.GetImgHeight() != b.GetImgHeight() ||
        a.GetBitCount() != b.GetBitCount())
        return false;
    for (int y = 0; y < a.GetImgHeight(); ++y)
        if (std::memcmp(a.RowBits(y), b.RowBits(y), static_cast<size_t>(a.GetImgWidth()) * 3) != 0)
            return false;
    return true;
}

// Reads what is on the window, in client coordinates, so the dialog must have been shown and
// painted before; the tests call Paint first.
COLORREF WindowPixel(CWnd& w, int x, int y)
{
    CClientDC dc(&w);
    return dc.GetPixel(x, y);
}

// Steps shared by the tests that need the dialog painted or its pattern files compared. Both take
// the running dialog, so they are called from inside a script.
class ColorEffectDialog : public PicDialogFixture {
protected:
    void Paint(ColorEffect& d)
    {
        // UpdateWindow paints at once instead of leaving the message in the queue. Without it a
        // pixel read right afterwards could still show the window's earlier content.
        d.ShowWindow(SW_SHOW);
        d.Invalidate();
        d.UpdateWindow();
    }
    // The style is a parameter because the style selected in the list may differ from the one
    // stored in the record. The colours do come from the record, so after a colour change the
    // expected patterns change too.
    void ExpectPatternsInStyle(ColorEffect& d, int style)
    {
        for (int i = 0; i < CColorEffectDlg::kPatterns; ++i) {
            CDib want, got;
            const auto& t = CColorEffectDlg::kPatternTable[i];
            ASSERT_TRUE(Pattern(want, d.m_fillEffect, t.mode, t.orientation, style));
            ASSERT_EQ(1, got.InitDibData(d.PatternFile(i))) << i;
            EXPECT_TRUE(SamePixels(want, got)) << "pattern " << i + 1 << " style " << style;
        }
    }
};

TEST_F(ColorEffectDialog, TheNinePatternsAreTheLibrarysGradientsInTheGivenStyle)
{
    // Declared outside the script because it is needed again after the dialog has closed, when the
    // folder must no longer exist.
    CString folder;
    ColorEffect dlg([&](ColorEffect& d) {
        Paint(d);
        folder = d.m_strFolder;
        // Find returns 0 when the folder's path starts with the root, which is stricter than the
        // root occurring somewhere in it.
        EXPECT_EQ(0, folder.Find(MvPreviewFolderRoot()));
        EXPECT_EQ(2, d.m_comboStyle.GetCurSel());
        EXPECT_EQ(CColorEffectDlg::kStyles, d.m_comboStyle.GetCount());
        for (int i = 0; i < 9; ++i) {
            CString name;
            // File names count from 1 while the index counts from 0: pattern 0 is 1.bmp and
            // pattern 8 is 9.bmp.
            name.Format("/%d.bmp", i + 1);
            EXPECT_EQ(folder + name, d.PatternFile(i));
        }
        ExpectPatternsInStyle(d, 2);
        // The panel lists the nine.
        EXPECT_EQ(9, d.m_wndBrowser.m_files.GetCount());
    });
    // The last argument is the style, here 2, which is what the list must have selected when the
    // script runs.
    dlg.SetFillEffect(kBegin, kEnd, 3, 1, 2);
    int result = 0;
    dlg.Open(result);
    ASSERT_FALSE(folder.IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(folder.GetString())) << "the folder goes with the dialog";
}

TEST_F(ColorEffectDialog, ChoosingAPatternStoresItsModeAndOrientationWithTheCurrentStyle)
{
    struct Case {
        int index, mode, orientation;
    };
    // The pairs are written out here and not read from kPatternTable, because
    // ExpectPatternsInStyle takes its modes from that table and would agree with a wrong entry.
    // Modes 0 and 1 have two orientations, mode 2 has one and mode 3 has four, nine in all.
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 1, 1}, {4, 2, 0},
                          {5, 3, 0}, {6, 3, 1}, {7, 3, 2}, {8, 3, 3}};
    ColorEffect dlg([&](ColorEffect& d) {
        Paint(d);
        for (const Case& c : cases) {
            d.SelectPreview(c.index);
            _FillEffect f{};
            d.GetFillEffect(&f);
            EXPECT_EQ(c.mode, f.nFillMode) << c.index;
            EXPECT_EQ(c.orientation, f.nFillOrientation) << c.index;
            EXPECT_EQ(5, f.nFillStyle);
        }
        // A style change alone renders anew but stores nothing; a pick then takes the new style.
        d.SelectPreview(4);
        // SetCurSel sends no notification to the parent, so the test sends CBN_SELCHANGE itself;
        // otherwise the dialog would not learn of the new style.
        d.m_comboStyle.SetCurSel(0);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CColorEffectDlg::IDC_STYLE, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(d.m_comboStyle.m_hWnd));
        _FillEffect f{};
        d.GetFillEffect(&f);
        // Record and files differ here on purpose: the record still holds style 5 and mode 2 from
        // the earlier pick, while the nine files are already drawn in style 0.
        EXPECT_EQ(5, f.nFillStyle);
        EXPECT_EQ(2, f.nFillMode);
        ExpectPatternsInStyle(d, 0);
        d.SelectPreview(1);
        d.GetFillEffect(&f);
        EXPECT_EQ(0, f.nFillStyle);
        EXPECT_EQ(0, f.nFillMode);
        EXPECT_EQ(1, f.nFillOrientation);
        // Out of range: nothing.
        d.SelectPreview(9);
        // Valid indices run from 0 to 8, so 9 and -1 are the nearest values outside on either
        // side. The whole record is compared afterwards.
        d.SelectPreview(-1);
        _FillEffect g{};
        d.GetFillEffect(&g);
        EXPECT_EQ(0, std::memcmp(&f, &g, sizeof f));
        d.Press(IDOK);
    });
    dlg.SetFillEffect(kBegin, kEnd, 1, 1, 5);
    int result = 0;
    dlg.Open(result);
    EXPECT_EQ(IDOK, result);
}

TEST_F(ColorEffectDialog, ClosingWithoutAPickKeepsTheGivenRecord)
{
    ColorEffect dlg([&](ColorEffect& d) {
        Paint(d);
        // The list moves to style 7 but no pattern is picked before OK, so the style 1 given below
        // must survive.
        d.m_comboStyle.SetCurSel(7);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CColorEffectDlg::IDC_STYLE, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(d.m_comboStyle.m_hWnd));
        d.Press(IDOK);
    });
    dlg.SetFillEffect(kBegin, kEnd, 3, 2, 1);
    int result = 0;
    dlg.Open(result);
    _FillEffect f{};
    dlg.GetFillEffect(&f);
    const _FillEffect given{kBegin, kEnd, 3, 2, 1};
    EXPECT_EQ(0, std::memcmp(&given, &f, sizeof f));
}

TEST_F(ColorEffectDialog, TheSwatchesFollowTheStyleAndAClickChoosesAColour)
{
    const COLORREF picked = RGB(250, 200, 10);
    // Answers the colour dialog as a user would. The dialog must come up preset with the swatch's
    // present colour, kEnd, and anything else that asks is cancelled.
    Answer([&](MvModalQuestion& q) {
        if (MvCommonDialogQuestion* c = MvAsCommonDialog(q); c && q.kind == MV_MODAL_COLORDIALOG) {
            EXPECT_EQ(kEnd, c->color);
            c->color = picked;
            return IDOK;
        }
        return IDCANCEL;
    });
    ColorEffect dlg([&](ColorEffect& d) {
        Paint(d);
        const CPoint first = d.m_rectFirstSwatch.CenterPoint(), second = d.m_rectSecondSwatch.CenterPoint();
        EXPECT_TRUE(Near(kBegin, WindowPixel(d, first.x, first.y), 0));
        EXPECT_TRUE(Near(kEnd, WindowPixel(d, second.x, second.y), 0));
        // The second swatch of style 0 chooses the end colour, and the patterns follow.
        d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.x, second.y));
        // The click is sent, not posted, so the colour dialog has been answered and the record
        // updated by the time it is read.
        _FillEffect f{};
        d.GetFillEffect(&f);
        EXPECT_EQ(picked, f.crEnd);
        EXPECT_EQ(kBegin, f.crBegin);
        ExpectPatternsInStyle(d, 0);
        // Style 3 shows no colours and takes no clicks.
        d.m_comboStyle.SetCurSel(3);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CColorEffectDlg::IDC_STYLE, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(d.m_comboStyle.m_hWnd));
        EXPECT_TRUE(Near(GetSysColor(COLOR_BTNFACE), WindowPixel(d, first.x, first.y), 0));
        EXPECT_TRUE(Near(GetSysColor(COLOR_BTNFACE), WindowPixel(d, second.x, second.y), 0));
        // If this click did open the colour dialog, the answer above would put the picked colour
        // into the record and the count after the dialog would be two.
        d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.x, first.y));
        d.GetFillEffect(&f);
        EXPECT_EQ(kBegin, f.crBegin);
    });
    dlg.SetFillEffect(kBegin, kEnd, 0, 0, 0);
    int result = 0;
    dlg.Open(result);
    EXPECT_EQ(1u, std::count(m_kinds.begin(), m_kinds.end(), MV_MODAL_COLORDIALOG));
}

TEST_F(ColorEffectDialog, WithoutAPictureThePreviewIsTheFillItself)
{
    ColorEffect dlg([&](ColorEffect& d) {
        Paint(d);
        const CRect r = d.m_rectPicture;
        ASSERT_FALSE(r.IsRectEmpty());
        EXPECT_FALSE(d.GetDlgItem(CColorEffectDlg::IDC_UNCHANGED)->IsWindowVisible());
        // The fill drawn by the library into the same rectangle, read at the four corners.
        Canvas canvas(r.right + 1, r.bottom + 1);
        // The canvas uses the window's own coordinates, so one point can be read from both. Right
        // and bottom of a rectangle lie just outside it, hence the - 1 at the corners.
        DrawFillEffect(canvas.DC(), r, r, &d.m_fillEffect);
        for (CPoint p : {r.TopLeft(), CPoint(r.right - 1, r.top), CPoint(r.left, r.bottom - 1),
                         CPoint(r.right - 1, r.bottom - 1)})
            EXPECT_EQ(canvas.Pixel(p.x, p.y), WindowPixel(d, p.x, p.y)) << p.x << "," << p.y;
        // A horizontal two-colour fill runs from the begin colour to the end colour.
        EXPECT_TRUE(Near(kBegin, WindowPixel(d, r.left, r.top + r.Height() / 2), 24));
        EXPECT_TRUE(Near(kEnd, WindowPixel(d, r.right - 1, r.top + r.Height() / 2), 24));
        // Three frames around it.
        EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), WindowPixel(d, r.left - 3, r.top - 3));
        EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), WindowPixel(d, r.left - 2, r.top - 2));
        EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), WindowPixel(d, r.left - 1, r.top - 1));
    });
    dlg.SetFillEffect(kBegin, kEnd, 0, 0, 0);
    int result = 0;
    dlg.Open(result);
}

TEST_F(ColorEffectDialog, APictureIsFittedCroppedAndShownFilledOrUnchanged)
{
    const COLORREF grey = RGB(128, 128, 128);
    ColorEffect dlg([&](ColorEffect& d) {
        Paint(d);
        const CRect area = d.m_rectPreview;
        const CRect r = d.m_rectPicture;
        // 400 x 100 is wider than the area: full width, centred vertically.
        EXPECT_EQ(area.left, r.left);
        EXPECT_EQ(area.right, r.right);
        // The picture is four times as wide as high, so the shown height is a quarter of the
        // area's width. Rounding to whole pixels accounts for the tolerance of 1.
        EXPECT_NEAR(area.Width() / 4.0, r.Height(), 1.0);
        EXPECT_NEAR(area.top + (area.Height() - r.Height()) / 2.0, r.top, 1.0);
        // The dialog holds a copy cut down to the shown size but not enlarged: in an area wider
        // than 400 the picture stays 400 x 100.
        EXPECT_EQ(std::min<int>(r.Width(), 400), d.m_pPicture->GetImgWidth());
        EXPECT_EQ(std::min<int>(r.Height(), 100), d.m_pPicture->GetImgHeight());
        CWnd* check = d.GetDlgItem(CColorEffectDlg::IDC_UNCHANGED);
        ASSERT_TRUE(check->IsWindowVisible());
        const CPoint inside(r.left + 5, r.top + 5);
        EXPECT_FALSE(Near(grey, WindowPixel(d, inside.x, inside.y), 10)) << "filled";
        // BM_SETCHECK changes the tick without a BN_CLICKED, so the command that makes the dialog
        // read the box follows by hand.
        check->SendMessage(BM_SETCHECK, BST_CHECKED, 0);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CColorEffectDlg::IDC_UNCHANGED, BN_CLICKED),
                      reinterpret_cast<LPARAM>(check->m_hWnd));
        EXPECT_TRUE(d.m_bUnchanged);
        EXPECT_TRUE(Near(grey, WindowPixel(d, inside.x, inside.y), 2)) << "unchanged";
        d.Press(IDOK);
    });
    dlg.SetFillEffect(kBegin, kEnd, 0, 0, 0);
    // The dialog takes ownership of this picture: it deletes it with its window and sets the
    // pointer to null, so the test must not delete it.
    dlg.m_pPicture = new CDib;
    dlg.m_pPicture->InitDibData(24, 400, 100, 128);
    dlg.m_pMask = new CDib;
    dlg.m_pMask->InitDibData(8, 400, 100, 255);
    // This is the picture's own rectangle going in. Once the window is up the same member holds
    // the fitted rectangle in the window.
    dlg.m_rectPicture = CRect(0, 0, 400, 100);
    int result = 0;
    dlg.Open(result);
    EXPECT_EQ(IDOK, result);
    EXPECT_TRUE(dlg.m_bUnchanged);
    EXPECT_EQ(nullptr, dlg.m_pPicture) << "deleted with the window";
}

TEST_F(ColorEffectDialog, FittingKeepsTheAspectAndCentres)
{
    float scale = 0;
    // 50 x 100 already fills the height, so the scale is 1 and the 50 spare columns are split, 25
    // on either side.
    EXPECT_EQ(CRect(25, 0, 75, 100),
              CColorEffectDlg::FitRect(CRect(0, 0, 100, 100), CRect(0, 0, 50, 100), &scale));
    EXPECT_FLOAT_EQ(1.0f, scale);
    // 400 x 200 needs a scale of 0.25 to fit a width of 100. It becomes 100 x 50, and half of the
    // 50 spare rows added to the top of 10 gives 35.
    EXPECT_EQ(CRect(10, 35, 110, 85),
              CColorEffectDlg::FitRect(CRect(10, 10, 110, 110), CRect(0, 0, 400, 200), &scale));
    EXPECT_FLOAT_EQ(0.25f, scale);
    // An empty source has no aspect to keep, and the target comes back whole.
    EXPECT_EQ(CRect(0, 0, 80, 60), CColorEffectDlg::FitRect(CRect(0, 0, 80, 60), CRect(), &scale));
}

} // namespace coloreffecttest
