// The desktop size dialog against the editor's page view: both units agree with the view's own
// mapping at 100 %, typing keeps its text, and the view's zoom comes back however it ends.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dialogs/PageSizeDlg.h"
#include "tests/picdialogs/PicDialogFixture.h"
#include "tests/view/ViewTestSupport.h"

namespace {

using namespace picdlgtest;
using SizeDlg = Scripted<CPageSizeDlg>;

// Opens the size dialog over the view fixture's page view, with message boxes answered and the
// pixel scale measured beforehand.
class PageSize : public viewtest::ViewFixture {
protected:
    void SetUp() override
    {
        viewtest::ViewFixture::SetUp();
        // Every question is answered with OK, so a refusal message cannot block the modal loop,
        // and its text is kept for the tests to check.
        MvSetModalHook([this](MvModalQuestion& q) {
            m_messages.push_back(q.text);
            return IDOK;
        });
        // One inch, given as 100 hundredths, goes through the view's own conversion, so the
        // expected pixels hold at whatever resolution that mapping uses.
        CSize inch(100, 100);
        CPalView::HundredthsToPixels(inch);
        m_perInch = inch.cx;
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it goes before the fixture does.
        MvSetModalHook(nullptr);
        viewtest::ViewFixture::TearDown();
    }
    std::vector<CString> m_messages;
    int m_perInch = 0;
};

TEST_F(PageSize, BothUnitsFollowTheViewAt100Percent)
{
    // Starting away from 100 % makes both the switch to 100 % and the return to 50 % visible.
    View().SetZoomValue(50.0f);
    float zoomInside = 0;
    SizeDlg dlg(
        [&](SizeDlg& d) {
            zoomInside = View().m_fZoom;
            // The script runs inside DoModal, so it already sees the 8 by 6 inches assigned below.
            EXPECT_EQ(d.m_nWidthPixels, 8 * m_perInch);
            EXPECT_EQ(d.m_nHeightPixels, 6 * m_perInch);
            EXPECT_EQ(d.Text(CPageSizeDlg::IDC_WIDTH_PIXELS), CString(std::to_string(8 * m_perInch).c_str()));
            EXPECT_FALSE(d.GetDlgItem(CPageSizeDlg::IDC_WIDTH_PIXELS)->IsWindowEnabled());
            EXPECT_TRUE(d.GetDlgItem(CPageSizeDlg::IDC_WIDTH_INCHES)->IsWindowEnabled());

            // Inches being typed keep their text; the pixels follow.
            d.Type(CPageSizeDlg::IDC_WIDTH_INCHES, "9.");
            EXPECT_EQ(d.Text(CPageSizeDlg::IDC_WIDTH_INCHES), CString("9."));
            EXPECT_EQ(d.Text(CPageSizeDlg::IDC_WIDTH_PIXELS), CString(std::to_string(9 * m_perInch).c_str()));
            d.Type(CPageSizeDlg::IDC_WIDTH_INCHES, "9.5");
            EXPECT_EQ(d.Text(CPageSizeDlg::IDC_WIDTH_INCHES), CString("9.5"));
            // 9.5 inches are 950 hundredths, scaled and then cut to whole pixels: at 96 per inch,
            // 950 * 96 / 100 = 912.
            EXPECT_EQ(d.m_nWidthPixels, static_cast<int>(950LL * m_perInch / 100));

            // The height in pixels: the inch box, now disabled, shows the conversion.
            d.Press(CPageSizeDlg::IDC_HEIGHT_UNIT_PIXELS);
            EXPECT_TRUE(d.GetDlgItem(CPageSizeDlg::IDC_HEIGHT_PIXELS)->IsWindowEnabled());
            EXPECT_FALSE(d.GetDlgItem(CPageSizeDlg::IDC_HEIGHT_INCHES)->IsWindowEnabled());
            d.Type(CPageSizeDlg::IDC_HEIGHT_PIXELS, std::to_string(10 * m_perInch).c_str());
            // Whole pixels need not convert back to exactly 10 inches, so a difference of about a
            // hundredth is accepted.
            EXPECT_NEAR(std::atof(d.Text(CPageSizeDlg::IDC_HEIGHT_INCHES)), 10.0, 0.011);
            // Nothing typed so far was an error.
            EXPECT_TRUE(m_messages.empty());
            d.Press(IDOK);
            EXPECT_TRUE(d.Ended());
        },
        nullptr, &View());
    dlg.m_dWidth = 8;
    dlg.m_dHeight = 6;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FLOAT_EQ(zoomInside, 100.0f);
    EXPECT_FLOAT_EQ(View().m_fZoom, 50.0f);
    EXPECT_DOUBLE_EQ(dlg.m_dWidth, 9.5);
    EXPECT_NEAR(dlg.m_dHeight, 10.0, 0.011);
}

// A zero width is refused only when OK is pressed: the dialog stays open with one message, and
// Cancel can still end it.
TEST_F(PageSize, ZeroPixelsAreRefusedAtOkAndCancelRestoresTheZoom)
{
    View().SetZoomValue(75.0f);
    SizeDlg dlg(
        [&](SizeDlg& d) {
            d.Press(CPageSizeDlg::IDC_WIDTH_UNIT_PIXELS);
            d.Type(CPageSizeDlg::IDC_WIDTH_PIXELS, "0");
            d.Press(IDOK);
            EXPECT_FALSE(d.Ended());
            d.Press(IDCANCEL);
            EXPECT_TRUE(d.Ended());
        },
        nullptr, &View());
    dlg.m_dWidth = 4;
    dlg.m_dHeight = 3;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Exactly one message means that neither typing the zero nor cancelling raised another; the
    // assertion also guards the index below.
    ASSERT_EQ(m_messages.size(), 1u);
    CString tooSmall;
    tooSmall.LoadString(CPageSizeDlg::IDS_TOO_SMALL);
    EXPECT_EQ(m_messages[0], tooSmall);
    EXPECT_FLOAT_EQ(View().m_fZoom, 75.0f);
}

TEST_F(PageSize, TheActiveViewIsTakenWhenNoneIsGiven)
{
    View().SetZoomValue(60.0f);
    float zoomInside = 0;
    // No view is passed here, yet the zoom of the fixture's view must still change to 100 % and
    // return to 60 %. The script leaves the dialog open, so Scripted ends it with Cancel.
    SizeDlg dlg([&](SizeDlg&) { zoomInside = View().m_fZoom; });
    dlg.m_dWidth = 2;
    dlg.m_dHeight = 2;
    dlg.DoModal();
    EXPECT_FLOAT_EQ(zoomInside, 100.0f);
    EXPECT_FLOAT_EQ(View().m_fZoom, 60.0f);
}

} // namespace
