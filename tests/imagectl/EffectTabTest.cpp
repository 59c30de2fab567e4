// The effect tab dialog on the staged resource library: both sets open on their first page, every
// Apply gives the control's picture what the page's own preview call gives a copy of it, the grid
// keys, and OK applies only a choice not applied yet.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dibcore/DibRegion.h"
#include "imagectl/EffectTabDlg.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/UndoRecord.h"
#include "platform/window/Messages.h"
#include "tests/common/TestSupport.h"
#include "tests/imagectl/ImageTestSupport.h"

namespace effecttabtest {

namespace ic = imagectl;

bool SameBytes(const CDib& a, const CDib& b)
{
    if (a.GetImgWidth() != b.GetImgWidth() || a.GetImgHeight() != b.GetImgHeight() ||
        a.GetBitCount() != b.GetBitCount() || a.GetImgWidth() <= 0)
        return false;
    const std::size_t row = static_cast<std::size_t>(a.GetImgWidth()) * a.GetBitCount() / 8;
    for (int y = 0; y < a.GetImgHeight(); ++y)
        if (std::memcmp(a.RowBits(y), b.RowBits(y), row) != 0)
            return false;
    return true;
}

class EffectTab : public imagetest::DialogHost {
protected:
    void SetUp() override
    {
        DialogHost::SetUp();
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
        m_ctl.reset();
        DialogHost::TearDown();
    }
    CDib& Picture() { return *m_ctl->m_pDoc->m_pImage; }
    static void Click(CWnd& page, int frame)
    {
        CRect r;
        page.GetDlgItem(frame)->GetWindowRect(&r);
        page.ScreenToClient(&r);
        const CPoint c = r.CenterPoint();
        page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        page.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
    }
    static BOOL Key(CWnd& page, int key)
    {
        MSG msg{page.GetSafeHwnd(), WM_KEYDOWN, static_cast<WPARAM>(key), 0, 0, {0, 0}};
        return page.PreTranslateMessage(&msg);
    }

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
        EXPECT_EQ(0, dlg.m_pPage->m_nSelected);
        EXPECT_TRUE(dlg.m_pPage->m_bPending);
        CString label;
        dlg.m_pPage->GetDlgItemText(CEffectGridPage::kLabels[0], label);
        EXPECT_STREQ(c.firstLabel, label);
        EXPECT_TRUE(dlg.GetDlgItem(CEffectTabDlg::kApply)->IsWindowEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(CEffectTabDlg::kAdvance)->IsWindowEnabled());
        // The preview is the picture fitted into 100 x 110 and every thumbnail holds pixels.
        EXPECT_EQ(100, dlg.m_pPreview->GetImgWidth());
        EXPECT_EQ(75, dlg.m_pPreview->GetImgHeight());
        for (int q = 0; q < 6; ++q)
            EXPECT_GT(dlg.m_pPage->Thumbnail(q).GetImgWidth(), 0) << q;
        dlg.DestroyWindow();
    }
}

TEST_F(EffectTab, EveryApplyGivesThePictureWhatThePreviewCallGivesACopy)
{
    constexpr COLORREF kRed = 0x0000FF; // palette cell 13
    using Call = std::function<BOOL(int mode, int q, CDib&)>;
    auto lens = [](int effect) {
        return Call([effect](int, int q, CDib& d) { return CLens::PreviewCall(effect, q, d); });
    };
    struct Tab {
        int set, tab;
        Call preview;
        int modes;       // the adjust page runs its four modes
        int paletteCell; // clicked first on the mask and fuzzy pages (-1: none)
    };
    const int modes[] = {CBalanaDlg::Balance, CBalanaDlg::Contrast, CBalanaDlg::Gamma,
                         CBalanaDlg::Brightness};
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
        dlg.m_tab.SetCurSel(t.tab);
        dlg.ShowTab(t.tab);
        ASSERT_NE(nullptr, dlg.m_pPage);
        if (t.paletteCell >= 0) {
            auto& page = static_cast<CFuzzyDlg&>(*dlg.m_pPage);
            CRect grid;
            page.GetDlgItem(CFuzzyDlg::kPalette)->GetWindowRect(&grid);
            page.ScreenToClient(&grid);
            const int cw = grid.Width() / 5, ch = grid.Height() / 5;
            const CPoint c(grid.left + (t.paletteCell % 5) * cw + cw / 2,
                           grid.top + (t.paletteCell / 5) * ch + ch / 2);
            page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
            ASSERT_EQ(kRed, page.m_crColour);
        }
        for (int m = 0; m < t.modes; ++m) {
            if (t.modes > 1) {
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
    for (const Case& c :
         {Case{20, VK_LEFT, 19, 0xFFFFFF}, Case{19, VK_RIGHT, 0, 0x000000}, Case{0, VK_UP, 19, 0xFFFFFF},
          Case{20, VK_DOWN, 1, 0x000080}, Case{12, VK_RIGHT, 13, 0x0000FF}}) {
        mask.m_nCursor = c.from;
        Key(mask, c.key);
        EXPECT_EQ(c.to, mask.m_nCursor) << c.from << " key " << c.key;
        EXPECT_EQ(c.colour, mask.m_crColour) << c.from << " key " << c.key;
    }
    // The colour already chosen: nothing is rendered again, nothing becomes pending.
    mask.m_bPending = FALSE;
    CDib before;
    ASSERT_TRUE(before.CopyDib(&mask.Thumbnail(0)));
    mask.m_nCursor = 13;
    mask.SelectPaletteCell();
    EXPECT_FALSE(mask.m_bPending);
    EXPECT_TRUE(SameBytes(before, mask.Thumbnail(0)));
    mask.m_nCursor = 8;
    mask.SelectPaletteCell();
    EXPECT_TRUE(mask.m_bPending);
    EXPECT_FALSE(SameBytes(before, mask.Thumbnail(0)));
    dlg.ShowTab(4);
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
    EXPECT_EQ(&lens, dlg.m_pPage);
    EXPECT_EQ(0, lens.m_nSelected);
    EXPECT_EQ(CEffectTabDlg::WarpPage, dlg.m_nPageType);
    dlg.DestroyWindow();

    CEffectTabDlg filters(m_ctl.get());
    ASSERT_TRUE(filters.Create(CEffectTabDlg::IDD, &m_top));
    CEffectGridPage& adjust = *filters.m_pPage;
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
    EXPECT_EQ(30, static_cast<CBalanaDlg&>(adjust).GetGamma());
    filters.DestroyWindow();
}

TEST_F(EffectTab, WithASelectionTheFilterSetHasNoFuzzyTabAndPreviewsTheSelectedPart)
{
    CDibRegion sel;
    ASSERT_TRUE(sel.InitRegion(48, 36, 255));
    sel.AddSelect(RECT{0, 0, 24, 36}, RGN_SHAPE_RECT);
    m_ctl->m_pDoc->SetSelection(&sel);
    struct Case {
        int set;
        std::vector<int> types;
        int previewWidth; // the deforming set previews the whole picture
    };
    const Case cases[] = {
        {1,
         {CEffectTabDlg::AdjustPage, CEffectTabDlg::TonePage, CEffectTabDlg::MaskPage,
          CEffectTabDlg::EmbossPage, CEffectTabDlg::FilterPage},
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
    static void Answer(HWND, UINT, UINT_PTR id, DWORD)
    {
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
    const Case cases[] = {
        {ic::CMD_DEFORM_DIALOG, {}, 1},          // the first thumbnail without any click
        {ic::CMD_FILTER_DIALOG, {-1}, 1},        // Apply then OK: once
        {ic::CMD_FILTER_DIALOG, {-1, 0}, 2},     // a click after Apply counts, even on the same thumbnail
        {ic::CMD_DEFORM_DIALOG, {2, -1, -1}, 2}, // two Applies, OK adds nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps.size());
        ASSERT_TRUE(m_ctl->InitImageOcx(m_path.c_str(), FALSE, FALSE));
        const std::size_t before = m_ctl->m_undo.size();
        CDib expected;
        ASSERT_TRUE(expected.CopyDib(&Picture()));
        if (c.code == ic::CMD_DEFORM_DIALOG && c.steps.empty())
            ASSERT_TRUE(expected.Twist(270, 1, 4, 0, 255));
        s_steps = c.steps;
        ::SetTimer(nullptr, 0, 10, &EffectTabCommand::Answer);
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
    ASSERT_TRUE(expected.ColorBalana(-48, -48, 48));
    s_steps = {};
    ::SetTimer(nullptr, 0, 10, &EffectTabCommand::Answer);
    m_ctl->CallMenuCom(ic::CMD_FILTER_DIALOG, 0, 0, 0);
    EXPECT_TRUE(SameBytes(expected, Picture()));
}

} // namespace effecttabtest
