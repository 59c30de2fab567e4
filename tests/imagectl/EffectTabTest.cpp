// The effect tab dialog on the staged resource library: both sets open on their first page, every
// Apply gives the control's picture what the page's own preview call gives a copy of it, the grid
// keys, and OK applies only a choice not applied yet.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dibcore/DibRegion.h"
#include "imagectl/EffectPages.h"
#include "imagectl/EffectTabDlg.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/MaskPages.h"
#include "imagectl/UndoRecord.h"
#include "platform/window/CommonDlg.h"
#include "platform/window/CtrlDefs.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Messages.h"
#include "tests/common/ShownWindow.h"
#include "tests/common/TestSupport.h"
#include "tests/imagectl/ImageTestSupport.h"

namespace effecttabtest {

namespace ic = imagectl;

// Drives the effect dialogs by window messages and compares the control's picture, byte by byte,
// with the same library call made on a copy. The fixtures load one small picture into a control
// without a site; a test opens a dialog on it, picks thumbnails or types values, presses Apply or
// OK, and checks pixels, undo records and the flags for a choice still to be applied. Modal
// dialogs block their caller, so a timer started beforehand answers them. Later tests cover the
// detailed pages, the mask page with a second picture, the feathered selection and what the pages
// draw.
bool SameBytes(const CDib& a, const CDib& b)
{
    // Two empty pictures count as different, so a comparison cannot pass because nothing was
    // rendered.
    if (a.GetImgWidth() != b.GetImgWidth() || a.GetImgHeight() != b.GetImgHeight() ||
        a.GetBitCount() != b.GetBitCount() || a.GetImgWidth() <= 0)
        return false;
    // Counts the pixel bytes alone, 48 * 24 / 8 = 144 for the test picture; padding at the end of
    // a row is left out of the comparison.
    const std::size_t row = static_cast<std::size_t>(a.GetImgWidth()) * a.GetBitCount() / 8;
    for (int y = 0; y < a.GetImgHeight(); ++y)
        if (std::memcmp(a.RowBits(y), b.RowBits(y), row) != 0)
            return false;
    return true;
}

// Gives each test a control with a freshly loaded 48 x 36 picture. The dialogs are created under
// m_top, the window of the base fixture, and the control itself is never activated in a container.
class EffectTab : public imagetest::DialogHost {
protected:
    void SetUp() override
    {
        DialogHost::SetUp();
        // An ASSERT that fails in the base returns from the base alone, so the failure has to be
        // looked for here before going on.
        if (HasFatalFailure())
            return;
        m_dir = mvtest::MakeTempDir("effecttab");
        m_path = m_dir + "/p.bmp";
        // Colour coded by position, so that every effect and every misplaced pixel shows.
        ASSERT_TRUE(imagetest::WritePicture(
            m_path, 48, 36, 24, [](int x, int y) { return RGB(x * 5, y * 7, (x * 3 + y * 4) % 256); }));
        m_ctl.reset(new CImageCtrl);
        ASSERT_TRUE(m_ctl->InitImageOcx(m_path.c_str(), FALSE, FALSE));
    }
    void TearDown() override
    {
        // The control is released while the host's window still exists.
        m_ctl.reset();
        DialogHost::TearDown();
    }
    // Follows the pointers anew on each call, so it gives the current picture after a load or an
    // effect. A reference kept across either may no longer be the control's picture.
    CDib& Picture() { return *m_ctl->m_pDoc->m_pImage; }
    // Sends the press and release straight to the page, at the centre of the frame in the page's
    // client coordinates, without asking which window lies at that point. Both are handled before
    // this returns.
    static void Click(CWnd& page, int frame)
    {
        CRect r;
        page.GetDlgItem(frame)->GetWindowRect(&r);
        page.ScreenToClient(&r);
        const CPoint c = r.CenterPoint();
        page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        page.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
    }
    // Hands the key to the page's PreTranslateMessage directly, without a message queue. The
    // result tells whether the page used the key; FALSE leaves it to the dialog.
    static BOOL Key(CWnd& page, int key)
    {
        MSG msg{page.GetSafeHwnd(), WM_KEYDOWN, static_cast<WPARAM>(key), 0, 0, {0, 0}};
        return page.PreTranslateMessage(&msg);
    }

    // The control is reference counted, so the smart pointer gives up its reference instead of
    // deleting the object.
    struct Release {
        void operator()(CImageCtrl* c) const { c->Release(); }
    };
    std::string m_dir, m_path;
    std::unique_ptr<CImageCtrl, Release> m_ctl;
};

TEST_F(EffectTab, BothSetsOpenOnTheirFirstPageWithTheirTabs)
{
    struct Case {
        int set;
        const char* title;
        std::vector<const char*> tabs;
        int type;
        const char* firstLabel;
    };
    // The tab texts are compared exactly, blanks included. The first label of the deforming set is
    // two blanks and not an empty string.
    const Case cases[] = {
        {1,
         "Filter",
         {"  Adjust  ", "   Tone   ", "   Mask   ", "  Emboss  ", "   Fuzzy   ", "   Filter   "},
         CEffectTabDlg::AdjustPage,
         "Blue"},
        {0,
         "Deforming",
         {"  Waving  ", " Warpping ", "  Whirling  ", "  Rippling  ", " 3D Rotate "},
         CEffectTabDlg::WavingPage,
         "  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        CEffectTabDlg dlg(m_ctl.get());
        dlg.SetEffectSet(c.set);
        ASSERT_TRUE(dlg.Create(CEffectTabDlg::IDD, &m_top));
        CString title;
        dlg.GetWindowText(title);
        EXPECT_STREQ(c.title, title);
        ASSERT_EQ(static_cast<int>(c.tabs.size()), dlg.m_tab.GetItemCount());
        for (int t = 0; t < dlg.m_tab.GetItemCount(); ++t)
            EXPECT_STREQ(c.tabs[t], dlg.m_tab.GetItemText(t));
        EXPECT_EQ(c.type, dlg.m_nPageType);
        ASSERT_NE(nullptr, dlg.m_pPage);
        // A new page starts with its first thumbnail chosen and pending, which is why OK without
        // any click still applies something.
        EXPECT_EQ(0, dlg.m_pPage->m_nSelected);
        EXPECT_TRUE(dlg.m_pPage->m_bPending);
        CString label;
        dlg.m_pPage->GetDlgItemText(CEffectGridPage::kLabels[0], label);
        EXPECT_STREQ(c.firstLabel, label);
        EXPECT_TRUE(dlg.GetDlgItem(CEffectTabDlg::kApply)->IsWindowEnabled());
        // Both first pages have a detailed page behind Advance.
        EXPECT_TRUE(dlg.GetDlgItem(CEffectTabDlg::kAdvance)->IsWindowEnabled());
        // The preview is the picture fitted into 100 x 110 and every thumbnail holds pixels.
        EXPECT_EQ(100, dlg.m_pPreview->GetImgWidth());
        // The picture is 48 x 36 and the width limits the fit: 100 / 48 is about 2.08, less than
        // 110 / 36, and 36 * 100 / 48 = 75.
        EXPECT_EQ(75, dlg.m_pPreview->GetImgHeight());
        for (int q = 0; q < 6; ++q)
            EXPECT_GT(dlg.m_pPage->Thumbnail(q).GetImgWidth(), 0) << q;
        dlg.DestroyWindow();
    }
}

TEST_F(EffectTab, EveryApplyGivesThePictureWhatThePreviewCallGivesACopy)
{
    // A COLORREF holds red in its lowest byte, so this value is pure red.
    constexpr COLORREF kRed = 0x0000FF; // palette cell 13
    using Call = std::function<BOOL(int mode, int q, CDib&)>;
    // Wraps the pages' own preview call for one effect. The mode argument is there to match the
    // adjust page's signature and is ignored.
    auto lens = [](int effect) {
        return Call([effect](int, int q, CDib& d) { return CLens::PreviewCall(effect, q, d); });
    };
    struct Tab {
        int set, tab;
        Call preview;
        int modes;       // the adjust page runs its four modes
        int paletteCell; // clicked first on the mask and fuzzy pages (-1: none)
    };
    // The order has to match modeButtons below: the same index m picks the button to press and the
    // preview to compare with.
    const int modes[] = {CBalanaDlg::Balance, CBalanaDlg::Contrast, CBalanaDlg::Gamma,
                         CBalanaDlg::Brightness};
    // On the mask tab thumbnail q keeps a share of 85 - 15 * q, that is 85, 70, 55, 40, 25 and 10.
    // The mask tab appears twice, once with its starting white and once after red is picked in the
    // palette.
    const Tab tabs[] = {
        {1, 1, lens(CLens::Tone), 1, -1},
        {1, 3, lens(CLens::Emboss), 1, -1},
        {1, 5, lens(CLens::Filter), 1, -1},
        {0, 0, lens(CLens::Twist), 1, -1},
        {0, 1, lens(CLens::Wave), 1, -1},
        {0, 2, lens(CLens::Spiral), 1, -1},
        {0, 3, lens(CLens::Drop), 1, -1},
        {0, 4, lens(CLens::Rotate3D), 1, -1},
        {1, 0, [&](int m, int q, CDib& d) { return CBalanaDlg::PreviewCall(modes[m], q, d); }, 4, -1},
        // The mask page as previewed: colour, share kept, operation.
        {1, 2, [](int, int q, CDib& d) { return d.ColorMask(0xFFFFFF, 85 - 15 * q, 0); }, 1, -1},
        {1, 2, [&](int, int q, CDib& d) { return d.ColorMask(kRed, 85 - 15 * q, 0); }, 1, 13},
        {1, 4, [&](int, int q, CDib& d) { return d.Fuzzy(kRed, 50, q); }, 1, 13},
    };
    const int modeButtons[] = {CBalanaDlg::kBalanceButton, CBalanaDlg::kContrastButton,
                               CBalanaDlg::kGammaButton, CBalanaDlg::kBrightnessButton};
    for (const Tab& t : tabs) {
        CEffectTabDlg dlg(m_ctl.get());
        dlg.SetEffectSet(t.set);
        ASSERT_TRUE(dlg.Create(CEffectTabDlg::IDD, &m_top));
        // SetCurSel moves the tab control's mark without notifying the dialog, so the page itself
        // has to be changed by ShowTab.
        dlg.m_tab.SetCurSel(t.tab);
        dlg.ShowTab(t.tab);
        ASSERT_NE(nullptr, dlg.m_pPage);
        if (t.paletteCell >= 0) {
            // The mask and fuzzy tabs share this page class, which makes the cast valid for the
            // rows that name a palette cell.
            auto& page = static_cast<CFuzzyDlg&>(*dlg.m_pPage);
            CRect grid;
            page.GetDlgItem(CFuzzyDlg::kPalette)->GetWindowRect(&grid);
            page.ScreenToClient(&grid);
            // The palette is treated as five cells by five. Cell 13 is column 13 % 5 = 3 and row
            // 13 / 5 = 2, and half a cell more gives its centre.
            const int cw = grid.Width() / 5, ch = grid.Height() / 5;
            const CPoint c(grid.left + (t.paletteCell % 5) * cw + cw / 2,
                           grid.top + (t.paletteCell / 5) * ch + ch / 2);
            // The press alone picks the colour; no release is sent.
            page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
            ASSERT_EQ(kRed, page.m_crColour);
        }
        for (int m = 0; m < t.modes; ++m) {
            if (t.modes > 1) {
                // The mode buttons change what the same six thumbnails show. Only colour balance
                // uses the sixth label, so it must be empty in the other three modes.
                dlg.m_pPage->SendMessage(WM_COMMAND, MAKEWPARAM(modeButtons[m], BN_CLICKED), 0);
                CString label;
                dlg.m_pPage->GetDlgItemText(CEffectGridPage::kLabels[5], label);
                EXPECT_STREQ(m == 0 ? "Yellow" : "", label);
            }
            for (int q = 0; q < 6; ++q) {
                SCOPED_TRACE(testing::Message()
                             << "set " << t.set << " tab " << t.tab << " mode " << m << " thumb " << q);
                Click(*dlg.m_pPage, CEffectGridPage::kFrames[q]);
                ASSERT_EQ(q, dlg.m_pPage->m_nSelected);
                // Taken from the picture as it stands now, since the applies pile up within a tab:
                // thumbnail 3 works on the result of thumbnail 2. A copy of the original would
                // match the first apply alone.
                CDib expected;
                ASSERT_TRUE(expected.CopyDib(&Picture()));
                ASSERT_TRUE(t.preview(m, q, expected));
                dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CEffectTabDlg::kApply, BN_CLICKED), 0);
                EXPECT_TRUE(SameBytes(expected, Picture()));
                // What was applied is no longer pending for OK.
                EXPECT_FALSE(dlg.m_pPage->m_bPending);
            }
        }
        dlg.DestroyWindow();
        // Back to the original for the next tab: growing effects would otherwise pile up.
        ASSERT_TRUE(m_ctl->InitImageOcx(m_path.c_str(), FALSE, FALSE));
    }
}

TEST_F(EffectTab, ThePaletteWrapsAndTheSameColourChangesNothing)
{
    // Without SetEffectSet the dialog opens the filter set, where tab 2 is the mask page and tab 4
    // the fuzzy page.
    CEffectTabDlg dlg(m_ctl.get());
    ASSERT_TRUE(dlg.Create(CEffectTabDlg::IDD, &m_top));
    dlg.ShowTab(2);
    auto& mask = static_cast<CFuzzyDlg&>(*dlg.m_pPage);
    EXPECT_TRUE(mask.m_bMaskMode);
    EXPECT_EQ(0xFFFFFFu, mask.m_crColour);
    // Mask mode keeps the template's labels; the fuzzy tab names the shapes.
    CString label;
    mask.GetDlgItemText(CEffectGridPage::kLabels[0], label);
    EXPECT_STREQ("85", label);
    struct Case {
        int from, key, to;
        COLORREF colour;
    };
    // The resulting cursor lies in 0 to 19, though it may start at 20. Right from 19 gives 0 and
    // Left from 20 gives 19. Up from 0 gives 19 and Down from 20 gives 1, so the vertical wrap
    // does not keep the column. The colour follows the cursor at once.
    for (const Case& c :
         {Case{20, VK_LEFT, 19, 0xFFFFFF}, Case{19, VK_RIGHT, 0, 0x000000}, Case{0, VK_UP, 19, 0xFFFFFF},
          Case{20, VK_DOWN, 1, 0x000080}, Case{12, VK_RIGHT, 13, 0x0000FF}}) {
        // Written directly, so the colour still belongs to the previous cell until the key moves
        // the cursor.
        mask.m_nCursor = c.from;
        Key(mask, c.key);
        EXPECT_EQ(c.to, mask.m_nCursor) << c.from << " key " << c.key;
        EXPECT_EQ(c.colour, mask.m_crColour) << c.from << " key " << c.key;
    }
    // The colour already chosen: nothing is rendered again, nothing becomes pending.
    mask.m_bPending = FALSE;
    CDib before;
    ASSERT_TRUE(before.CopyDib(&mask.Thumbnail(0)));
    // The loop above ended on cell 13, so this chooses the colour the page already has.
    mask.m_nCursor = 13;
    mask.SelectPaletteCell();
    EXPECT_FALSE(mask.m_bPending);
    EXPECT_TRUE(SameBytes(before, mask.Thumbnail(0)));
    // Another colour: the thumbnails are rendered again and the choice becomes pending.
    mask.m_nCursor = 8;
    mask.SelectPaletteCell();
    EXPECT_TRUE(mask.m_bPending);
    EXPECT_FALSE(SameBytes(before, mask.Thumbnail(0)));
    dlg.ShowTab(4);
    // The page is fetched from the dialog again after the tab change; the earlier reference is not
    // used past this point.
    auto& fuzzy = static_cast<CFuzzyDlg&>(*dlg.m_pPage);
    EXPECT_FALSE(fuzzy.m_bMaskMode);
    EXPECT_EQ(50, fuzzy.m_nStrength);
    fuzzy.GetDlgItemText(CEffectGridPage::kLabels[5], label);
    EXPECT_STREQ("Heart", label);
    dlg.DestroyWindow();
}

TEST_F(EffectTab, GridKeysStayInTheirRowAndTheAdjustGridNeedsTabFirst)
{
    CEffectTabDlg dlg(m_ctl.get());
    dlg.SetEffectSet(0);
    ASSERT_TRUE(dlg.Create(CEffectTabDlg::IDD, &m_top));
    CEffectGridPage& lens = *dlg.m_pPage;
    struct Case {
        int from, key, to;
    };
    // The thumbnails form two rows of three, 0 to 2 above 3 to 5. Left and Right stop at the ends
    // of a row, so 2 does not go on to 3, and Up and Down move by 3, so 4 goes to 1. A key that
    // moves nothing still counts as used.
    for (const Case& c : {Case{5, VK_RIGHT, 5}, Case{3, VK_LEFT, 3}, Case{2, VK_RIGHT, 2},
                          Case{0, VK_LEFT, 0}, Case{4, VK_UP, 1}, Case{1, VK_DOWN, 4}, Case{1, VK_UP, 1},
                          Case{4, VK_DOWN, 4}, Case{3, VK_RIGHT, 4}, Case{1, VK_LEFT, 0}}) {
        lens.m_nSelected = c.from;
        EXPECT_TRUE(Key(lens, c.key));
        EXPECT_EQ(c.to, lens.m_nSelected) << c.from << " key " << c.key;
    }
    // Tone then Emboss: the page stays, the selection goes back to the first thumbnail.
    dlg.ShowTab(2);
    lens.m_nSelected = 4;
    dlg.ShowTab(1);
    // The same object serves both tabs, so what the page remembers has to be reset on a change of
    // tab; the selection 4 set above must not survive.
    EXPECT_EQ(&lens, dlg.m_pPage);
    EXPECT_EQ(0, lens.m_nSelected);
    EXPECT_EQ(CEffectTabDlg::WarpPage, dlg.m_nPageType);
    dlg.DestroyWindow();

    CEffectTabDlg filters(m_ctl.get());
    ASSERT_TRUE(filters.Create(CEffectTabDlg::IDD, &m_top));
    CEffectGridPage& adjust = *filters.m_pPage;
    // Until Tab has entered the grid the adjust page leaves the arrows alone, and the dialog gets
    // them.
    EXPECT_FALSE(Key(adjust, VK_RIGHT));
    EXPECT_EQ(0, adjust.m_nSelected);
    EXPECT_TRUE(Key(adjust, VK_TAB));
    EXPECT_TRUE(Key(adjust, VK_RIGHT));
    EXPECT_EQ(1, adjust.m_nSelected);
    // The second Tab leaves the grid: the arrows are the dialog's again.
    EXPECT_TRUE(Key(adjust, VK_TAB));
    EXPECT_FALSE(Key(adjust, VK_RIGHT));
    EXPECT_EQ(1, adjust.m_nSelected);
    // Gamma keeps the selection: thumbnail 1 is gamma 30.
    adjust.SendMessage(WM_COMMAND, MAKEWPARAM(CBalanaDlg::kGammaButton, BN_CLICKED), 0);
    // The selection is still 1 from the Right key above, and the mode button must not reset it.
    EXPECT_EQ(30, static_cast<CBalanaDlg&>(adjust).GetGamma());
    filters.DestroyWindow();
}

TEST_F(EffectTab, WithASelectionTheFilterSetPreviewsTheSelectedPart)
{
    CDibRegion sel;
    ASSERT_TRUE(sel.InitRegion(48, 36, 255));
    // The left half of the picture, 24 x 36.
    sel.AddSelect(RECT{0, 0, 24, 36}, RGN_SHAPE_RECT);
    m_ctl->m_pDoc->SetSelection(&sel);
    struct Case {
        int set;
        std::vector<int> types;
        int previewWidth; // the deforming set previews the whole picture
    };
    // The filter set fits the selected 24 x 36 part into 100 x 110. Here the height limits, and 24
    // * 110 / 36 is 73.3, cut to 73. The deforming set gives 100, as it does without a selection.
    const Case cases[] = {
        {1,
         {CEffectTabDlg::AdjustPage, CEffectTabDlg::TonePage, CEffectTabDlg::MaskPage,
          CEffectTabDlg::EmbossPage, CEffectTabDlg::FuzzyPage, CEffectTabDlg::FilterPage},
         73},
        {0,
         {CEffectTabDlg::WavingPage, CEffectTabDlg::WarpPage, CEffectTabDlg::WhirlPage,
          CEffectTabDlg::RipplePage, CEffectTabDlg::Rotate3DPage},
         100},
    };
    for (const Case& c : cases) {
        CEffectTabDlg dlg(m_ctl.get());
        dlg.SetEffectSet(c.set);
        ASSERT_TRUE(dlg.Create(CEffectTabDlg::IDD, &m_top));
        EXPECT_EQ(c.types, dlg.m_tabTypes);
        EXPECT_EQ(c.previewWidth, dlg.m_pPreview->GetImgWidth()) << c.set;
        dlg.DestroyWindow();
    }
}

// Drives the modal dialog once it is up: the steps run on it, then OK.
class EffectTabCommand : public EffectTab {
public:
    // Runs as a timer callback inside the dialog's modal loop. It has no fixture object to work
    // on, so its steps are passed through a static.
    static void Answer(HWND, UINT, UINT_PTR id, DWORD)
    {
        // The timer may fire before the dialog is up. Then nothing is done and the timer keeps
        // running, so the next tick tries again; once the dialog is found the timer is killed and
        // the steps run a single time.
        auto* dlg = dynamic_cast<CEffectTabDlg*>(CWnd::GetActiveWindow());
        if (!dlg || !dlg->m_pPage)
            return;
        ::KillTimer(nullptr, id);
        for (int step : s_steps) {
            if (step < 0)
                dlg->SendMessage(WM_COMMAND, MAKEWPARAM(CEffectTabDlg::kApply, BN_CLICKED), 0);
            else
                Click(*dlg->m_pPage, CEffectGridPage::kFrames[step]);
        }
        // Posted and not sent, so the dialog closes after this callback has returned and not while
        // it is still using the dialog.
        dlg->PostMessage(WM_COMMAND, IDOK, 0);
    }
    static std::vector<int> s_steps; // -1 Apply, else a click on that thumbnail
};
std::vector<int> EffectTabCommand::s_steps;

TEST_F(EffectTabCommand, OkAppliesOnlyAChoiceNotAppliedYet)
{
    struct Case {
        int code;
        std::vector<int> steps;
        std::size_t undoSteps;
    };
    // An undo record is counted for each effect applied. In the third row Apply gives one, the
    // click makes the choice pending again, and OK gives the second.
    const Case cases[] = {
        {ic::CMD_DEFORM_DIALOG, {}, 1},          // the first thumbnail without any click
        {ic::CMD_FILTER_DIALOG, {-1}, 1},        // Apply then OK: once
        {ic::CMD_FILTER_DIALOG, {-1, 0}, 2},     // a click after Apply counts, even on the same thumbnail
        {ic::CMD_DEFORM_DIALOG, {2, -1, -1}, 2}, // two Applies, OK adds nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps.size());
        ASSERT_TRUE(m_ctl->InitImageOcx(m_path.c_str(), FALSE, FALSE));
        // Counted after the load, so records left by the previous case do not matter.
        const std::size_t before = m_ctl->m_undo.size();
        CDib expected;
        ASSERT_TRUE(expected.CopyDib(&Picture()));
        // The first thumbnail of the deforming set is this twist. It is worked out for the row
        // without steps, the one whose pixels are compared below.
        if (c.code == ic::CMD_DEFORM_DIALOG && c.steps.empty())
            ASSERT_TRUE(expected.Twist(270, 1, 4, 0, 255));
        s_steps = c.steps;
        ::SetTimer(nullptr, 0, 10, &EffectTabCommand::Answer);
        // Returns once the timer's steps have closed the dialog, so the timer has to be started
        // before this call.
        m_ctl->CallMenuCom(c.code, 0, 0, 0);
        EXPECT_EQ(before + c.undoSteps, m_ctl->m_undo.size());
        if (c.steps.empty())
            EXPECT_TRUE(SameBytes(expected, Picture()));
    }
}

TEST_F(EffectTabCommand, OkRightAfterOpeningTheFilterSetAppliesTheFirstColourBalance)
{
    CDib expected;
    ASSERT_TRUE(expected.CopyDib(&Picture()));
    // The first thumbnail of the first filter page; no step is queued, so OK comes straight after
    // opening.
    ASSERT_TRUE(expected.ColorBalana(-48, -48, 48));
    s_steps = {};
    ::SetTimer(nullptr, 0, 10, &EffectTabCommand::Answer);
    m_ctl->CallMenuCom(ic::CMD_FILTER_DIALOG, 0, 0, 0);
    EXPECT_TRUE(SameBytes(expected, Picture()));
}

// ---- the detailed pages behind Advance, the advanced mask and the feathered selection ------------

void Scroll(CWnd& page, int bar, UINT code, int pos = 0)
{
    // Imitates a scroll bar telling its parent about a move. The bar itself is not moved, and pos
    // travels in the high word, where the thumb codes look for it.
    page.SendMessage(WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(page.GetDlgItem(bar)->m_hWnd));
}

void Spin(CWnd& page, int spin, int delta)
{
    // iPos stays 0, so a page has to step from the value it holds itself and not from the
    // up-down's position.
    NMUPDOWN nm{};
    nm.hdr.hwndFrom = page.GetDlgItem(spin)->m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(spin);
    nm.hdr.code = UDN_DELTAPOS;
    nm.iDelta = delta;
    page.SendMessage(WM_NOTIFY, static_cast<WPARAM>(spin), reinterpret_cast<LPARAM>(&nm));
}

CString Text(CDialog& page, int id)
{
    CString s;
    page.GetDlgItemText(id, s);
    return s;
}

TEST_F(EffectTab, AdvanceStartsTheDetailedPageFromTheChoiceAndItsApplyGivesWhatItsPreviewGives)
{
    using Call = std::function<BOOL(CDib&)>;
    struct Case {
        int set, tab, thumb;
        Call preview;
    };
    // Each preview names the values the chosen thumbnail must hand over. On the waving tab, for
    // example, thumbnail 4 opens the detailed page with an amount of 2 and the fourth argument at
    // 1.
    const Case cases[] = {
        {0, 0, 4, [](CDib& d) { return d.Twist(270, 2, 4, 1, 255); }},
        {0, 1, 1, [](CDib& d) { return d.Wave(90, 4, 10, 0, 255); }},
        {0, 2, 5, [](CDib& d) { return d.Spiral(360, 255); }},
        {0, 3, 3, [](CDib& d) { return d.Drop(0.5, 0.5, 90, 13, 20); }},
        {0, 4, 3, [](CDib& d) { return d.Rotate3D(60, 10, 1, 255); }},
        {1, 0, 2, [](CDib& d) { return d.ColorBalana(-48, 48, 48); }},
        {1, 4, 5, [](CDib& d) { return d.Fuzzy(0xFFFFFF, 50, 5); }},
        {1, 2, 1, [](CDib& d) { return d.ColorMask(0xFFFFFF, 70, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.set << " tab " << c.tab);
        ASSERT_TRUE(m_ctl->InitImageOcx(m_path.c_str(), FALSE, FALSE));
        CEffectTabDlg dlg(m_ctl.get());
        dlg.SetEffectSet(c.set);
        ASSERT_TRUE(dlg.Create(CEffectTabDlg::IDD, &m_top));
        dlg.ShowTab(c.tab);
        ASSERT_TRUE(dlg.GetDlgItem(CEffectTabDlg::kAdvance)->IsWindowEnabled());
        Click(*dlg.m_pPage, CEffectGridPage::kFrames[c.thumb]);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CEffectTabDlg::kAdvance, BN_CLICKED), 0);
        ASSERT_NE(nullptr, dlg.m_pDetail);
        // The dialog has one kind of page at a time: Advance drops the simple page and sets
        // m_pDetail, and Back does the reverse.
        EXPECT_EQ(nullptr, dlg.m_pPage);
        EXPECT_STREQ("<<Back", Text(dlg, CEffectTabDlg::kAdvance));
        // An opened detailed page counts as not yet applied, even before a value changes on it.
        EXPECT_TRUE(dlg.m_bApply);
        // The detailed page previews what the thumbnail did.
        if (auto* page = dynamic_cast<CEffectPage*>(dlg.m_pDetail)) {
            // The page keeps a small copy of the picture as its source. Running the effect on that
            // copy must give its preview exactly; scaling the full-size result would not give the
            // same bytes.
            CDib small;
            ASSERT_TRUE(small.CopyDib(&page->m_source));
            ASSERT_TRUE(c.preview(small));
            EXPECT_TRUE(SameBytes(small, page->m_result));
        }
        CDib expected;
        ASSERT_TRUE(expected.CopyDib(&Picture()));
        ASSERT_TRUE(c.preview(expected));
        // Apply on a detailed page must add exactly one undo record.
        const std::size_t undo = m_ctl->m_undo.size();
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CEffectTabDlg::kApply, BN_CLICKED), 0);
        EXPECT_TRUE(SameBytes(expected, Picture()));
        EXPECT_EQ(undo + 1, m_ctl->m_undo.size());
        // Applied: OK has nothing more to apply until the page changes.
        EXPECT_FALSE(dlg.m_bApply);
        // Back: the simple page again, fresh.
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CEffectTabDlg::kAdvance, BN_CLICKED), 0);
        ASSERT_NE(nullptr, dlg.m_pPage);
        EXPECT_EQ(nullptr, dlg.m_pDetail);
        // Going back does not restore the thumbnail that led to the detailed page.
        EXPECT_EQ(0, dlg.m_pPage->m_nSelected);
        EXPECT_STREQ("Advance>>", Text(dlg, CEffectTabDlg::kAdvance));
        dlg.DestroyWindow();
    }
}

TEST_F(EffectTab, AChangeOnADetailedPageAfterApplyIsAppliedByOk)
{
    CEffectTabDlg dlg(m_ctl.get());
    dlg.SetEffectSet(0);
    ASSERT_TRUE(dlg.Create(CEffectTabDlg::IDD, &m_top));
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CEffectTabDlg::kAdvance, BN_CLICKED), 0);
    // A cast to a reference throws if the dialog opened another page, which fails the test instead
    // of leaving a null pointer.
    auto& twist = dynamic_cast<CTwistDlg&>(*dlg.m_pDetail);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CEffectTabDlg::kApply, BN_CLICKED), 0);
    ASSERT_FALSE(dlg.m_bApply);
    // Setting the text raises the same change notification as typing, and through it the page
    // takes the value and marks itself as changed.
    twist.SetDlgItemText(327, "3");
    EXPECT_EQ(3, twist.m_nAmount);
    EXPECT_TRUE(dlg.m_bApply);
    EXPECT_TRUE(dlg.GetDlgItem(CEffectTabDlg::kApply)->IsWindowEnabled());
    dlg.DestroyWindow();
}

TEST_F(EffectTab, DetailedPagesCorrectTypingAndClampTheirUpDowns)
{
    // The pages run here without the tab dialog around them. Their values are set before Create,
    // so that the edit fields start from them.
    CTwistDlg twist(m_ctl.get());
    twist.SetParams(270, 1, 4, 0);
    ASSERT_TRUE(twist.Create(CTwistDlg::IDD, &m_top));
    CWaveDlg wave(m_ctl.get());
    wave.SetParams(90, 2, 10, 1);
    ASSERT_TRUE(wave.Create(CWaveDlg::IDD, &m_top));
    CRotate3DDlg turn(m_ctl.get());
    turn.SetParams(60, 10, 0);
    ASSERT_TRUE(turn.Create(CRotate3DDlg::IDD, &m_top));
    CDropDlg drop(m_ctl.get());
    drop.SetParams(50, 50, 90, 1, 20);
    ASSERT_TRUE(drop.Create(CDropDlg::IDD, &m_top));
    CSpiralDlg spiral(m_ctl.get());
    spiral.SetAngle(5);
    ASSERT_TRUE(spiral.Create(CSpiralDlg::IDD, &m_top));

    struct Typed {
        CDialog* page;
        int edit;
        const char* text;
        const int* member;
        int value;
        const char* shown;
    };
    // A number that is too large loses its last digit until it fits: 3600 becomes 360, 250 becomes
    // 25 and 55 becomes 5. One below the minimum is raised to it, so 0 and -3 become 1. The field
    // is rewritten to show what was kept.
    const Typed typed[] = {
        {&twist, 327, "1000", &twist.m_nAmount, 10, "10"}, // 1000 -> 100 -> 10
        {&twist, 328, "0", &twist.m_nCount, 1, "1"},
        {&wave, 331, "55", &wave.m_nAmount, 5, "5"},
        {&turn, 334, "3600", &turn.m_nAngle, 360, "360"},
        {&turn, 288, "250", &turn.m_nValue, 25, "25"},
        {&drop, 240, "-3", &drop.m_nFirst, 1, "1"},
        {&spiral, 332, "-2000000000", &spiral.m_nAngle, -2000000000, "-2000000000"}, // no limit
    };
    for (const Typed& t : typed) {
        // The correction happens inside this call, through the change notification, so the member
        // and the text can be checked right after it.
        t.page->SetDlgItemText(t.edit, t.text);
        EXPECT_EQ(t.value, *t.member) << t.text;
        EXPECT_STREQ(t.shown, Text(*t.page, t.edit)) << t.text;
    }
    struct Spun {
        CDialog* page;
        int spin, edit;
        int* member;
        int from, delta, value;
    };
    // A negative delta raises the value: 4 with -1 gives 5. At a limit the value stays, as 360
    // does with -1. The spiral's angle has no limit, and -2000000000 with 7 gives -2000000007,
    // which still fits an int.
    const Spun spun[] = {
        {&twist, 306, 328, &twist.m_nCount, 10, -1, 10},
        {&twist, 306, 328, &twist.m_nCount, 4, -1, 5},
        {&twist, 305, 327, &twist.m_nAmount, 1, 1, 1}, // 0 shown, then raised to 1 by the edit
        {&turn, 336, 334, &turn.m_nAngle, 360, -1, 360},
        {&turn, 335, 288, &turn.m_nValue, 1, 1, 1},
        {&drop, 340, 292, &drop.m_nSecond, 100, -5, 100},
        {&spiral, 333, 332, &spiral.m_nAngle, -2000000000, 7, -2000000007},
    };
    for (const Spun& s : spun) {
        *s.member = s.from;
        Spin(*s.page, s.spin, s.delta);
        EXPECT_EQ(s.value, *s.member) << s.spin << " from " << s.from;
        // Read as a signed number, since the spiral's angle is negative.
        EXPECT_EQ(s.value, static_cast<int>(s.page->GetDlgItemInt(s.edit, nullptr, TRUE))) << s.spin;
    }
    // A 3-D turn changes the result's size; the preview follows each value.
    turn.SetDlgItemText(334, "90");
    CDib sliver;
    ASSERT_TRUE(sliver.CopyDib(&turn.m_source));
    // Takes the second value from the page, because the spins above have left it at 1 and not at
    // the 10 it was given first.
    ASSERT_TRUE(sliver.Rotate3D(90, turn.m_nValue, 0, 255));
    EXPECT_TRUE(SameBytes(sliver, turn.m_result));
    for (CDialog* d : {static_cast<CDialog*>(&twist), static_cast<CDialog*>(&wave), static_cast<CDialog*>(&turn),
                       static_cast<CDialog*>(&drop), static_cast<CDialog*>(&spiral)})
        d->DestroyWindow();
}

TEST_F(EffectTab, TheAdjustPageMapsItsBarsToValuesAndLabels)
{
    CAdjustDlg adjust(m_ctl.get());
    adjust.SetMode(CAdjustDlg::Gamma);
    adjust.SetGamma(50);
    ASSERT_TRUE(adjust.Create(CAdjustDlg::IDD, &m_top));
    // Looks at the control's own style bit. IsWindowVisible would also depend on whether its
    // parents are shown.
    EXPECT_FALSE(adjust.GetDlgItem(CAdjustDlg::kRedBar)->GetStyle() & WS_VISIBLE);
    struct Case {
        int mode, bar, pos;
        const int* value;
        int expected;
        int label;
        const char* text;
    };
    // Bar 217 serves gamma, contrast and brightness in turn. The gamma labels fit 10 to the power
    // (pos - 50) / 50, so 25 reads 0.32 and 100 reads 10.00. Both balance rows fit (pos - 50) * 4
    // with a label of half the value: 38 gives -48, shown as -24. Contrast 52 is shown as 52 - 100
    // = -48, while 300 is shown as 100.
    const Case cases[] = {
        {CAdjustDlg::Gamma, 217, 1, &adjust.m_nGamma, 1, 334, "Gamma:0.10"},
        {CAdjustDlg::Gamma, 217, 25, &adjust.m_nGamma, 25, 334, "Gamma:0.32"},
        {CAdjustDlg::Gamma, 217, 50, &adjust.m_nGamma, 50, 334, "Gamma:1.00"},
        {CAdjustDlg::Gamma, 217, 100, &adjust.m_nGamma, 100, 334, "Gamma:10.00"},
        {CAdjustDlg::Contrast, 217, 25, &adjust.m_nContrast, 52, 334, "Contrast:-48"},
        {CAdjustDlg::Contrast, 217, 100, &adjust.m_nContrast, 300, 334, "Contrast:100"},
        {CAdjustDlg::Brightness, 217, 0, &adjust.m_nBrightness, -150, 334, "Brightness:-100"},
        {CAdjustDlg::Balance, 311, 38, &adjust.m_nRed, -48, 330, "Red:  -24"},
        {CAdjustDlg::Balance, 312, 100, &adjust.m_nBlue, 200, 335, "Blue: 100"},
    };
    for (const Case& c : cases) {
        auto* combo = static_cast<CComboBox*>(adjust.GetDlgItem(CAdjustDlg::kMode));
        // Selecting an entry from code sends no notification, so the change message follows by
        // hand; without it the page would stay in its old mode.
        combo->SetCurSel(c.mode);
        adjust.SendMessage(WM_COMMAND, MAKEWPARAM(CAdjustDlg::kMode, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(combo->m_hWnd));
        Scroll(adjust, c.bar, SB_THUMBTRACK, c.pos);
        EXPECT_EQ(c.expected, *c.value) << c.text;
        EXPECT_STREQ(c.text, Text(adjust, c.label));
        EXPECT_EQ(c.mode == CAdjustDlg::Balance, (adjust.GetDlgItem(CAdjustDlg::kRedBar)->GetStyle() & WS_VISIBLE) != 0);
    }
    // Values back to bars: a thumbnail's contrast 0.5 sits at 24, brightness 60 at 70.
    adjust.SetContrast(0.5);
    adjust.SetMode(CAdjustDlg::Contrast);
    // Writes the current mode's value back to the bar. The bar is shared, so it needs this after a
    // change of mode or value made from code.
    adjust.SetScrollPositions();
    EXPECT_EQ(24, static_cast<CScrollBar*>(adjust.GetDlgItem(217))->GetScrollPos());
    adjust.SetBrightness(60);
    adjust.SetMode(CAdjustDlg::Brightness);
    adjust.SetScrollPositions();
    EXPECT_EQ(70, static_cast<CScrollBar*>(adjust.GetDlgItem(217))->GetScrollPos());
    adjust.DestroyWindow();

    // The fuzzy page opens with its bar in the middle and a shape out of range as the circle.
    CFuzzyEffectDlg fuzzy(m_ctl.get());
    const COLORREF colour = 0x123456;
    // Neither value can be seen on the page that opens: the bar stands at 50 and not at 30, and
    // shape 9 lies outside the list and becomes 0.
    const int strength = 30, shape = 9;
    fuzzy.SetParams(&colour, &strength, &shape);
    ASSERT_TRUE(fuzzy.Create(CFuzzyEffectDlg::IDD, &m_top));
    EXPECT_EQ(50, static_cast<CScrollBar*>(fuzzy.GetDlgItem(CFuzzyEffectDlg::kStrength))->GetScrollPos());
    EXPECT_EQ(0, fuzzy.m_nShape);
    EXPECT_STREQ("Heart", [&] {
        CString s;
        static_cast<CComboBox*>(fuzzy.GetDlgItem(CFuzzyEffectDlg::kShape))->GetLBText(5, s);
        return s;
    }());
    fuzzy.DestroyWindow();
}

// Opens the detailed mask page the way a user would, from the third thumbnail of the mask tab, and
// keeps the dialog around it open for the test.
class MaskPage : public EffectTab {
protected:
    void SetUp() override
    {
        EffectTab::SetUp();
        if (HasFatalFailure())
            return;
        m_dlg = std::make_unique<CEffectTabDlg>(m_ctl.get());
        ASSERT_TRUE(m_dlg->Create(CEffectTabDlg::IDD, &m_top));
        m_dlg->ShowTab(2);
        Click(*m_dlg->m_pPage, CEffectGridPage::kFrames[2]); // share kept 55
        m_dlg->SendMessage(WM_COMMAND, MAKEWPARAM(CEffectTabDlg::kAdvance, BN_CLICKED), 0);
        // Owned by the dialog; this pointer is valid only while the dialog shows its detailed
        // page.
        m_mask = dynamic_cast<CMaskDlg*>(m_dlg->m_pDetail);
        ASSERT_NE(nullptr, m_mask);
    }
    void TearDown() override
    {
        // The dialog goes before the base releases the control it was created with.
        if (m_dlg)
            m_dlg->DestroyWindow();
        m_dlg.reset();
        EffectTab::TearDown();
    }
    // Press, move and release in the page's client coordinates, with a single move in between. The
    // rectangle is changed by the difference between the two points.
    void Drag(CPoint from, CPoint to)
    {
        m_mask->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        m_mask->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        m_mask->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    }
    // Picks an entry and sends the notification that a selection made from code does not raise.
    void Operation(int op)
    {
        auto* combo = static_cast<CComboBox*>(m_mask->GetDlgItem(CMaskDlg::kOperation));
        combo->SetCurSel(op);
        m_mask->SendMessage(WM_COMMAND, MAKEWPARAM(CMaskDlg::kOperation, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(combo->m_hWnd));
    }
    std::unique_ptr<CEffectTabDlg> m_dlg;
    CMaskDlg* m_mask = nullptr;
};

TEST_F(MaskPage, ColourGettersFollowTheSimplePageAndTheHiddenStrengthStillCounts)
{
    COLORREF colour = 0;
    int strength = 0, op = -1;
    m_mask->GetColorMask(&colour, &strength, &op);
    EXPECT_EQ(0xFFFFFFu, colour);
    EXPECT_EQ(55, strength);
    EXPECT_EQ(0, op);
    // The page shows the reverse of the share kept: 100 - 55 = 45.
    EXPECT_EQ(45u, m_mask->GetDlgItemInt(CMaskDlg::kStrengthText));
    // This operation hides the strength bar, yet the getter must go on reporting the 55.
    Operation(2);
    EXPECT_FALSE(m_mask->GetDlgItem(CMaskDlg::kStrength)->GetStyle() & WS_VISIBLE);
    m_mask->GetColorMask(&colour, &strength, &op);
    EXPECT_EQ(55, strength);
    EXPECT_EQ(2, op);
    Operation(5);
    EXPECT_TRUE(m_mask->GetDlgItem(CMaskDlg::kStrength)->GetStyle() & WS_VISIBLE);
    // One page right raises the shown number by 10, from 45 to 55, and so lowers the share kept
    // from 55 to 45.
    Scroll(*m_mask, CMaskDlg::kStrength, SB_PAGERIGHT);
    m_mask->GetColorMask(&colour, &strength, &op);
    EXPECT_EQ(45, strength);
    // What was previewed is what Apply gives the picture.
    CDib expected;
    ASSERT_TRUE(expected.CopyDib(&Picture()));
    ASSERT_TRUE(expected.ColorMask(0xFFFFFF, 45, 5));
    // The page's result is built from the dialog's small preview picture, so the same call on a
    // copy of that must match it byte for byte.
    CDib small;
    ASSERT_TRUE(small.CopyDib(m_dlg->m_pPreview));
    ASSERT_TRUE(small.ColorMask(0xFFFFFF, 45, 5));
    EXPECT_TRUE(SameBytes(small, *m_mask->m_pResult));
    m_dlg->SendMessage(WM_COMMAND, MAKEWPARAM(CEffectTabDlg::kApply, BN_CLICKED), 0);
    EXPECT_TRUE(SameBytes(expected, Picture()));
    EXPECT_FALSE(m_mask->m_bModified);
    EXPECT_FALSE(m_dlg->m_bApply);
}

TEST_F(MaskPage, AnUnreadablePictureIsReportedAndChangesNothing)
{
    const std::string bad = m_dir + "/broken.bmp";
    // The file starts with a bitmap's two-letter mark, but the text after it is no valid header,
    // so the failure comes from reading the content.
    ASSERT_TRUE(mvtest::WriteFile(bad, "BM this is not a picture"));
    // Picture mode without a second picture: nothing to apply.
    m_mask->SendMessage(WM_COMMAND, MAKEWPARAM(CMaskDlg::kPictureMode, BN_CLICKED), 0);
    EXPECT_EQ(1, m_mask->m_nMode);
    EXPECT_STREQ("Other Image", Text(*m_mask, CMaskDlg::kChoose));
    CString path;
    int op = 0, strength = 0;
    CRect target, source;
    // Picture mode has no picture yet, so the getter has to report that there is nothing to apply.
    EXPECT_FALSE(m_mask->GetImageMask(&path, &op, &strength, &target, &source));
    CString message;
    // Stands in for two modal windows in turn: the file dialog, which it answers with the broken
    // file, and then the message box, whose text it keeps.
    MvSetModalHook([&](MvModalQuestion& q) {
        if (q.kind == MV_MODAL_FILEDIALOG) {
            q.fileName = bad.c_str();
            return IDOK;
        }
        message = q.text;
        return IDOK;
    });
    m_mask->SendMessage(WM_COMMAND, MAKEWPARAM(CMaskDlg::kChoose, BN_CLICKED), 0);
    // The hook holds references to local variables of this test and must be gone before they are.
    MvSetModalHook(nullptr);
    EXPECT_STREQ("This is an invalid format file, fail to open it.", message);
    EXPECT_EQ(nullptr, m_mask->m_pOther);
    EXPECT_TRUE(m_mask->m_strPath.IsEmpty());
    const std::size_t undo = m_ctl->m_undo.size();
    m_dlg->SendMessage(WM_COMMAND, MAKEWPARAM(CEffectTabDlg::kApply, BN_CLICKED), 0);
    // No undo record: Apply with nothing to lay over the picture must not count as an edit.
    EXPECT_EQ(undo, m_ctl->m_undo.size());
}

TEST_F(MaskPage, DragsStayInThePictureAndASecondPictureIsLaidWhereTheRectangleSays)
{
    const std::string other = m_dir + "/black.bmp";
    ASSERT_TRUE(imagetest::WriteSolid(other, 40, 40, RGB(0, 0, 0)));
    ASSERT_EQ(1, m_mask->LoadOtherImage(other.c_str()));
    EXPECT_EQ(1, m_mask->m_nMode);
    const CRect fitted = m_mask->FittedRect(m_mask->m_pPicture, CMaskDlg::kPictureFrame);
    EXPECT_EQ(fitted, m_mask->m_rectPicture);
    // The whole picture at first.
    CString path;
    int op = 0, strength = 0;
    CRect target, source;
    // target is in pixels of the control's picture and source in pixels of the second one,
    // whatever size the page shows them at.
    ASSERT_TRUE(m_mask->GetImageMask(&path, &op, &strength, &target, &source));
    EXPECT_EQ(CRect(0, 0, 48, 36), target);
    EXPECT_EQ(CRect(0, 0, 40, 40), source);

    // A press and release in place leaves the preview as it was.
    CDib before;
    ASSERT_TRUE(before.CopyDib(m_mask->m_pResult));
    const CPoint centre = fitted.CenterPoint();
    Drag(centre, centre);
    EXPECT_TRUE(SameBytes(before, *m_mask->m_pResult));

    // Bottom-right corner in by half; then the middle pushed far right stops at the edge.
    const int halfW = fitted.Width() / 2, halfH = fitted.Height() / 2;
    // Grabs the corner one pixel outside it. Both points carry that same offset, so the corner
    // moves by exactly half the width and height.
    Drag(fitted.BottomRight() + CSize(1, 1), fitted.BottomRight() + CSize(1 - halfW, 1 - halfH));
    const CRect small = m_mask->m_rectPicture;
    EXPECT_EQ(fitted.TopLeft(), small.TopLeft());
    EXPECT_NEAR(halfW, small.Width(), 1);
    // A drag from inside moves the rectangle without resizing it. Both sides meet the picture's
    // edge, so the bottom right corners coincide and the size stays.
    Drag(small.CenterPoint(), small.CenterPoint() + CSize(1000, 1000));
    EXPECT_EQ(fitted.BottomRight(), m_mask->m_rectPicture.BottomRight());
    EXPECT_EQ(small.Size(), m_mask->m_rectPicture.Size());
    // A corner pulled beyond the picture is clipped to it.
    const CRect moved = m_mask->m_rectPicture;
    // The rectangle lies against the bottom right edge here, so pulling its top left corner far
    // out and clipping it gives the whole picture again.
    Drag(moved.TopLeft() - CSize(1, 1), moved.TopLeft() - CSize(500, 500));
    EXPECT_EQ(fitted, m_mask->m_rectPicture);
    // Squeezed to no width: back to the whole picture.
    Drag(CPoint(fitted.right + 1, fitted.CenterPoint().y), CPoint(fitted.right + 1 - halfW, fitted.CenterPoint().y));
    const CRect right = m_mask->m_rectPicture;
    // The left side is moved by the rectangle's full width onto the right side. That leaves no
    // width, and such a rectangle is replaced by the whole picture.
    Drag(CPoint(right.left - 1, right.CenterPoint().y), CPoint(right.right - 1, right.CenterPoint().y));
    EXPECT_EQ(fitted, m_mask->m_rectPicture);

    // The mask on the left half only, darkest of both at full strength: black there, the rest kept.
    Drag(CPoint(fitted.right + 1, fitted.CenterPoint().y), CPoint(fitted.right + 1 - halfW, fitted.CenterPoint().y));
    Operation(5);
    // The bar shows the reverse of the share kept, so 100 here means that 0 is kept.
    Scroll(*m_mask, CMaskDlg::kStrength, SB_THUMBTRACK, 100);
    ASSERT_TRUE(m_mask->GetImageMask(&path, &op, &strength, &target, &source));
    EXPECT_EQ(0, strength);
    EXPECT_EQ(5, op);
    CDib original;
    // Copied before Apply, which changes the picture in place.
    ASSERT_TRUE(original.CopyDib(&Picture()));
    m_dlg->SendMessage(WM_COMMAND, MAKEWPARAM(CEffectTabDlg::kApply, BN_CLICKED), 0);
    // Two pixels in from the corners, clear of any rounding between the page's rectangle and the
    // picture's pixels.
    EXPECT_EQ(RGB(0, 0, 0), Picture().GetPointColor(target.left + 2, target.top + 2));
    EXPECT_EQ(RGB(0, 0, 0), Picture().GetPointColor(target.right - 2, target.bottom - 2));
    EXPECT_EQ(original.GetPointColor(47, 20), Picture().GetPointColor(47, 20));
    // Makes sure the pixel compared above was not black to begin with: the picture has RGB(235,
    // 140, 221) there.
    EXPECT_NE(RGB(0, 0, 0), Picture().GetPointColor(47, 20));
}

TEST_F(EffectTab, WithASelectionTheFuzzyTabFeathersItsEdge)
{
    CDibRegion sel;
    ASSERT_TRUE(sel.InitRegion(48, 36, 255));
    // Leaves a border of 8 pixels at the sides and 6 above and below, so there is picture outside
    // the selection to fade.
    sel.AddSelect(RECT{8, 6, 40, 30}, RGN_SHAPE_RECT);
    m_ctl->m_pDoc->SetSelection(&sel);
    CEffectTabDlg dlg(m_ctl.get());
    ASSERT_TRUE(dlg.Create(CEffectTabDlg::IDD, &m_top));
    dlg.ShowTab(4);
    // With a selection the fuzzy tab opens this page at once in the detail slot, without a page of
    // thumbnails before it, and so Advance has nothing to lead to.
    auto* page = dynamic_cast<CFuzzySelect*>(dlg.m_pDetail);
    ASSERT_NE(nullptr, page);
    EXPECT_FALSE(dlg.GetDlgItem(CEffectTabDlg::kAdvance)->IsWindowEnabled());
    EXPECT_EQ(50, page->m_nWidth);
    EXPECT_EQ(0x00FFFFu, page->m_crColour);
    EXPECT_FALSE(page->m_bCheck);
    EXPECT_TRUE(dlg.m_bApply);
    // The fresh page applies (1, 0x00FFFF, 50): the picture fades into yellow outside the selection.
    CDib expected;
    ASSERT_TRUE(expected.CopyDib(&Picture()));
    ASSERT_TRUE(expected.RgnFuzzy(&sel, 0x00FFFF, 50, 1));
    // Kept so that the preview can be seen to change after Apply; the page has to take up the new
    // picture.
    CDib before;
    ASSERT_TRUE(before.CopyDib(&page->m_preview));
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CEffectTabDlg::kApply, BN_CLICKED), 0);
    EXPECT_TRUE(SameBytes(expected, Picture()));
    EXPECT_FALSE(dlg.m_bApply);
    // The next preview starts from the result.
    EXPECT_FALSE(SameBytes(before, page->m_preview));
    // Page right from 95 stops at 100; width 0 reaches the library as 0.
    static_cast<CScrollBar*>(page->GetDlgItem(CFuzzySelect::kWidth))->SetScrollPos(95);
    // The step starts from the bar's own position, set to 95 just above; a page further would pass
    // the end, so it stops at 100.
    Scroll(*page, CFuzzySelect::kWidth, SB_PAGERIGHT);
    EXPECT_EQ(100, page->m_nWidth);
    EXPECT_STREQ("100", Text(*page, CFuzzySelect::kWidthText));
    EXPECT_TRUE(dlg.m_bApply);
    Scroll(*page, CFuzzySelect::kWidth, SB_THUMBTRACK, 0);
    EXPECT_EQ(0, page->m_nWidth);
    CDib hard;
    ASSERT_TRUE(hard.CopyDib(&page->m_preview));
    // Uses the page's own region together with its preview picture; sel has the size of the full
    // picture.
    ASSERT_TRUE(hard.RgnFuzzy(page->m_pRegion, 0x00FFFF, 0, 1));
    EXPECT_TRUE(SameBytes(hard, page->m_result));
    dlg.DestroyWindow();
}

// Answers DoEffect's modal page once it is up: OK or Cancel.
class EffectDialogCommand : public EffectTab {
public:
    static void Answer(HWND, UINT, UINT_PTR id, DWORD)
    {
        // DoEffect shows the page as a modal window of its own, so the page itself is the active
        // window. Until it is, the timer simply tries again.
        auto* page = dynamic_cast<CEffectPage*>(CWnd::GetActiveWindow());
        if (!page)
            return;
        ::KillTimer(nullptr, id);
        // Copied out now, because the page is gone by the time DoEffect returns to the test.
        s_source.CopyDib(&page->m_source);
        s_result.CopyDib(&page->m_result);
        page->PostMessage(WM_COMMAND, s_button, 0);
    }
    static int s_button;
    static CDib s_source, s_result;
};
int EffectDialogCommand::s_button = IDOK;
CDib EffectDialogCommand::s_source;
CDib EffectDialogCommand::s_result;

TEST_F(EffectDialogCommand, DoEffectRunsTheCategorysPageWithItsVariantAndOkApplies)
{
    using Call = std::function<BOOL(CDib&)>;
    struct Case {
        SHORT type, index;
        Call effect;
    };
    // An index of -1 names no variant, and the page then opens with the values listed for it, such
    // as 120 for the spiral.
    const Case cases[] = {
        {ic::EFFECT_CONTRAST, 0, [](CDib& d) { return d.Contrast(0.25, 0.0, 0.0, 0x808080); }},
        {ic::EFFECT_GAMMA, 2, [](CDib& d) { return d.Gramma(35, 0, 0); }},
        {ic::EFFECT_COLOR_BALANCE, 0, [](CDib& d) { return d.ColorBalana(-48, -48, 0); }},
        {ic::EFFECT_BRIGHTNESS, 0, [](CDib& d) { return d.Brightness(-60); }},
        {ic::EFFECT_FUZZY, 2, [](CDib& d) { return d.Fuzzy(0x00FFFF, 50, 2); }},
        {ic::EFFECT_SPIRAL, -1, [](CDib& d) { return d.Spiral(120, 255); }},
        {ic::EFFECT_TWIST, -1, [](CDib& d) { return d.Twist(270, 3, 4, 0, 255); }},
        {ic::EFFECT_WAVE, 4, [](CDib& d) { return d.Wave(90, 4, 10, 1, 255); }},
        {ic::EFFECT_ROTATE_3D, -1, [](CDib& d) { return d.Rotate3D(60, 10, 0, 255); }},
        {ic::EFFECT_DROP, 2, [](CDib& d) { return d.Drop(0.5, 0.5, 90, 9, 20); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " index " << c.index);
        // The picture is loaded anew for both answers. After Cancel it must equal the untouched
        // copy and no undo record may appear.
        for (int button : {IDCANCEL, IDOK}) {
            ASSERT_TRUE(m_ctl->InitImageOcx(m_path.c_str(), FALSE, FALSE));
            const std::size_t undo = m_ctl->m_undo.size();
            CDib expected;
            ASSERT_TRUE(expected.CopyDib(&Picture()));
            if (button == IDOK)
                ASSERT_TRUE(c.effect(expected));
            s_button = button;
            // Emptied so that a preview left over from the previous round cannot pass for this
            // one.
            s_result.Free();
            ::SetTimer(nullptr, 0, 10, &EffectDialogCommand::Answer);
            EXPECT_EQ(button == IDOK ? 1 : 0, m_ctl->DoEffect(c.type, c.index, ic::EFFECT_ACTION_DIALOG));
            EXPECT_EQ(undo + (button == IDOK ? 1 : 0), m_ctl->m_undo.size());
            EXPECT_TRUE(SameBytes(expected, Picture()));
            // The page previewed the same effect on its small copy.
            CDib small;
            ASSERT_TRUE(small.CopyDib(&s_source));
            ASSERT_TRUE(c.effect(small));
            EXPECT_TRUE(SameBytes(small, s_result));
        }
    }
}

// What a page shows, read back from its window, kept under build/screenshots for a person to
// look at; the result frame of a detailed page holds the result picture unscaled and centred.
TEST_F(EffectTab, ShownPagesDrawTheirPreviewsAndAreKeptAsScreenshots)
{
    const std::string other = m_dir + "/other.bmp";
    ASSERT_TRUE(imagetest::WritePicture(other, 30, 20, 24, [](int x, int) { return x < 15 ? RGB(250, 250, 0) : RGB(0, 0, 0); }));
    auto capture = [](CWnd& wnd, const std::string& name) {
        CRect r;
        wnd.GetClientRect(&r);
        CDib shot;
        if (!shot.InitDibData(24, r.Width(), r.Height(), 0))
            return false;
        CClientDC dc(&wnd);
        for (int y = 0; y < r.Height(); ++y) {
            // The picture's rows are stored bottom up, so the window's top line goes into the last
            // row.
            BYTE* row = shot.RowBits(r.Height() - 1 - y);
            for (int x = 0; x < r.Width(); ++x) {
                const COLORREF c = dc.GetPixel(x, y);
                // A 24-bit bitmap stores blue first, then green and red.
                row[3 * x] = GetBValue(c);
                row[3 * x + 1] = GetGValue(c);
                row[3 * x + 2] = GetRValue(c);
            }
        }
        std::filesystem::create_directories(MIROVEL_BUILD_DIR "/screenshots");
        return shot.SaveDibData((std::string(MIROVEL_BUILD_DIR "/screenshots/") + name + ".bmp").c_str()) != FALSE;
    };
    struct Scene {
        const char* name;
        int set, tab;
        bool advance;
    };
    const Scene scenes[] = {
        {"effect-filter-set", 1, 0, false}, {"effect-deform-set", 0, 0, false}, {"effect-mask-tab", 1, 2, false},
        {"effect-mask-advanced", 1, 2, true}, {"effect-twist-page", 0, 0, true}, {"effect-adjust-page", 1, 0, true},
    };
    for (const Scene& sc : scenes) {
        SCOPED_TRACE(sc.name);
        CEffectTabDlg dlg(m_ctl.get());
        dlg.SetEffectSet(sc.set);
        ASSERT_TRUE(dlg.Create(CEffectTabDlg::IDD, &m_top));
        dlg.m_tab.SetCurSel(sc.tab);
        dlg.ShowTab(sc.tab);
        if (sc.advance)
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CEffectTabDlg::kAdvance, BN_CLICKED), 0);
        if (auto* mask = dynamic_cast<CMaskDlg*>(dlg.m_pDetail)) {
            ASSERT_EQ(1, mask->LoadOtherImage(other.c_str()));
            // The rectangle is written directly, here cut to its left half, so the preview has to
            // be rebuilt by hand to show it.
            mask->m_rectPicture.right = mask->m_rectPicture.CenterPoint().x;
            mask->BuildPreview();
        }
        dlg.ShowWindow(SW_SHOW);
        // Paints at once. Without it the paint message would still be waiting when the pixels are
        // read back.
        dlg.UpdateWindow();
        // One of the two pointers is set, depending on whether Advance was pressed.
        CDialog* page = dlg.m_pPage ? static_cast<CDialog*>(dlg.m_pPage) : dlg.m_pDetail;
        page->UpdateWindow();
        if (auto* detail = dynamic_cast<CEffectPage*>(dlg.m_pDetail)) {
            const CRect frame = EffectControlRect(detail, CEffectPage::kResultFrame);
            const CDib& result = detail->m_result;
            // One pixel on each side is left to the frame's border; a result larger than that is
            // compared just as far as it fits.
            const int w = std::min(result.GetImgWidth(), frame.Width() - 2);
            const int h = std::min(result.GetImgHeight(), frame.Height() - 2);
            const int left = frame.left + (frame.Width() - w) / 2, top = frame.top + (frame.Height() - h) / 2;
            CClientDC dc(detail);
            // The middle and two opposite corners, one pixel in. A picture that was scaled or
            // drawn off centre would miss at least the corner colours.
            for (const CPoint p : {CPoint(w / 2, h / 2), CPoint(1, 1), CPoint(w - 2, h - 2)})
                EXPECT_EQ(result.GetPointColor(p.x, p.y), dc.GetPixel(left + p.x, top + p.y)) << p.x << "," << p.y;
        }
        EXPECT_TRUE(capture(*page, sc.name));
        dlg.DestroyWindow();
    }
}

// Every thumbnail tab of both sets, as shown with the page's frames over it: the picture in the
// "Original" frame and each of the six thumbnails drawn, not the dialog's face colour, and a click
// on a thumbnail picks it.
TEST_F(EffectTab, EveryThumbnailTabShowsThePictureAndItsSixPreviews)
{
    struct Case {
        int set, tab;
    };
    // Leaves out the adjust, mask and fuzzy tabs, which are tabs 0, 2 and 4 of the filter set.
    const Case cases[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 1}, {1, 3}, {1, 5}};
    // Converted to the toolkit's colour form, so that it can be compared directly with pixels of
    // the captured image.
    const QRgb face = mvtest::ToQRgb(GetSysColor(COLOR_BTNFACE));
    std::vector<int> frames(std::begin(CEffectGridPage::kFrames), std::end(CEffectGridPage::kFrames));
    frames.push_back(CEffectGridPage::kSourceFrame);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.set << ", tab " << c.tab);
        CEffectTabDlg dlg(m_ctl.get());
        dlg.SetEffectSet(c.set);
        ASSERT_TRUE(dlg.Create(CEffectTabDlg::IDD, &m_top));
        dlg.m_tab.SetCurSel(c.tab);
        dlg.ShowTab(c.tab);
        dlg.ShowWindow(SW_SHOW);
        ASSERT_NE(nullptr, dlg.m_pPage);
        const QImage shot = mvtest::ShownImage(*dlg.m_pPage);
        ASSERT_FALSE(shot.isNull());
        std::filesystem::create_directories(MIROVEL_BUILD_DIR "/screenshots");
        shot.save(QString::asprintf(MIROVEL_BUILD_DIR "/screenshots/effect-shown-%d-%d.png", c.set, c.tab));
        for (int id : frames) {
            // The middle of the frame, where every fitted picture lies.
            CRect r;
            dlg.m_pPage->GetDlgItem(id)->GetWindowRect(&r);
            dlg.m_pPage->ScreenToClient(&r);
            // Takes a quarter off the left and right and a third off the top and bottom. Of an 80
            // x 60 frame the middle 40 x 20 remain.
            r.DeflateRect(r.Width() / 4, r.Height() / 3);
            int drawn = 0, all = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x, ++all)
                    drawn += shot.pixel(x, y) != face;
            // More than three quarters of the pixels must differ from the face colour, in whole
            // numbers to avoid a division. An empty area fails too, since 0 is not greater than 0.
            EXPECT_GT(drawn * 4, all * 3) << "frame " << id << " shows the dialog's face";
        }
        // A click on a thumbnail, where the toolkit delivers it, picks it.
        CRect fifth;
        dlg.m_pPage->GetDlgItem(CEffectGridPage::kFrames[4])->GetWindowRect(&fifth);
        dlg.m_pPage->ScreenToClient(&fifth);
        // Unlike Click, which talks to the page directly, this click goes through the toolkit's
        // delivery, where a frame lying over the thumbnail could swallow it.
        ASSERT_TRUE(mvtest::ToolkitClick(*dlg.m_pPage, fifth.CenterPoint()));
        EXPECT_EQ(4, dlg.m_pPage->m_nSelected);
        dlg.DestroyWindow();
    }
}

} // namespace effecttabtest
