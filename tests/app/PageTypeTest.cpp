// Page settings: defaults from an empty registry, the round trip through the profile, show paper
// forced off at start, and the printer's unprintable margins.
#include <gtest/gtest.h>

#include <memory>

#include "document/PageType.h"
#include "tests/app/AppTestSupport.h"

namespace {

// Checks page settings through the profile. CPageType's constructor reads the stored values, or
// the defaults where there are none, and SaveProfile writes them back. The fixture gives each test
// an empty profile and an application without windows, through which the profile is read and whose
// folder the default picture paths start with. The margin test at the end calls a static function
// and needs neither.
class PageTypeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the application and any CPageType exist, so the defaults test cannot pick
        // up what another test saved.
        apptest::ClearProfile();
        m_app = std::make_unique<apptest::TestApp>(apptest::MakeInstallation(false));
        m_app->SetUpWithoutWindows();
    }
    std::unique_ptr<apptest::TestApp> m_app;
};

TEST_F(PageTypeFixture, AnEmptyRegistryGivesTheDefaults)
{
    CPageType pt;
    // Sizes are in hundredths of an inch: the default page is 6.4 by 4.8 inches, whatever its
    // paper type says.
    EXPECT_EQ(pt.m_nPaperWidth, 640);
    EXPECT_EQ(pt.m_nPaperHeight, 480);
    for (short margin : {pt.m_nMarginLeft, pt.m_nMarginTop, pt.m_nMarginRight, pt.m_nMarginBottom})
        EXPECT_EQ(margin, 25);
    EXPECT_EQ(pt.m_nOrientation, 1);
    EXPECT_EQ(pt.m_nPaperType, 9);
    EXPECT_EQ(pt.m_nPaperContent, 1);
    EXPECT_EQ(pt.m_strPaperImage, m_app->m_strExeFolder + "paperbk.jpg");
    EXPECT_EQ(pt.m_crPaper, RGB(252, 255, 255));
    EXPECT_EQ(pt.m_paperEffect.crBegin, RGB(255, 0, 0));
    EXPECT_EQ(pt.m_paperEffect.crEnd, RGB(0, 0, 255));
    EXPECT_TRUE(pt.m_bShowPaperFrame);
    EXPECT_TRUE(pt.m_strPaperFrame.IsEmpty());
    EXPECT_EQ(pt.m_nDesktopWidth, 800);
    EXPECT_EQ(pt.m_nDesktopHeight, 600);
    EXPECT_EQ(pt.m_nDesktopContent, 3);
    EXPECT_EQ(pt.m_crDesktop, RGB(0, 0, 255));
    EXPECT_EQ(pt.m_strDesktopImage, m_app->m_strExeFolder + "desktopbk.jpg");
    EXPECT_FALSE(pt.m_bShowPaper);
    EXPECT_EQ(pt.m_pPaperDib, nullptr);
}

TEST_F(PageTypeFixture, EverySettingSurvivesTheProfileButShowPaperStartsOff)
{
    {
        // The inner scope ends this object before the second is built, so the values can only come
        // back through the profile. Where the test above checks a default, the value here differs
        // from it, and the four margins differ from each other, so a setting lost or stored under
        // another's key shows up.
        CPageType pt;
        pt.m_nOrientation = 2;
        pt.m_nPaperType = 1;
        pt.m_nPaperWidth = 850;
        pt.m_nPaperHeight = 1100;
        pt.m_nMarginLeft = 10;
        pt.m_nMarginTop = 11;
        pt.m_nMarginRight = 12;
        pt.m_nMarginBottom = 13;
        pt.m_nPaperContent = 2;
        pt.m_paperEffect = {RGB(1, 2, 3), RGB(4, 5, 6), 2, 1, 7};
        pt.m_crPaper = RGB(10, 20, 30);
        pt.m_strPaperImage = "/pics/paper one.png";
        pt.m_bShowPaperFrame = FALSE;
        pt.m_strPaperFrame = "/frames/gold.png";
        pt.m_nDesktopWidth = 2000;
        pt.m_nDesktopHeight = 1500;
        pt.m_nDesktopContent = 0;
        pt.m_crDesktop = RGB(200, 100, 50);
        pt.m_strDesktopImage = "/pics/desk.jpg";
        pt.m_nPaperStretch = 3;
        pt.m_nDesktopStretch = 1;
        pt.m_bShowPaper = TRUE;
        pt.SaveProfile();
    }
    // The fallback is the opposite of the expected value, so a missing entry fails too.
    // SaveProfile did write TRUE; the reset happens on loading.
    EXPECT_EQ(m_app->GetProfileInt("Paper", "Show Paper", 0), 1u);
    CPageType back;
    EXPECT_EQ(back.m_nOrientation, 2);
    EXPECT_EQ(back.m_nPaperType, 1);
    EXPECT_EQ(back.m_nPaperWidth, 850);
    EXPECT_EQ(back.m_nPaperHeight, 1100);
    EXPECT_EQ(back.m_nMarginLeft, 10);
    EXPECT_EQ(back.m_nMarginTop, 11);
    EXPECT_EQ(back.m_nMarginRight, 12);
    EXPECT_EQ(back.m_nMarginBottom, 13);
    EXPECT_EQ(back.m_nPaperContent, 2);
    EXPECT_EQ(back.m_paperEffect.crBegin, RGB(1, 2, 3));
    EXPECT_EQ(back.m_paperEffect.crEnd, RGB(4, 5, 6));
    EXPECT_EQ(back.m_paperEffect.nFillMode, 2);
    EXPECT_EQ(back.m_paperEffect.nFillOrientation, 1);
    EXPECT_EQ(back.m_paperEffect.nFillStyle, 7);
    EXPECT_EQ(back.m_crPaper, RGB(10, 20, 30));
    EXPECT_EQ(back.m_strPaperImage, "/pics/paper one.png");
    EXPECT_FALSE(back.m_bShowPaperFrame);
    EXPECT_EQ(back.m_strPaperFrame, "/frames/gold.png");
    EXPECT_EQ(back.m_nDesktopWidth, 2000);
    EXPECT_EQ(back.m_nDesktopHeight, 1500);
    EXPECT_EQ(back.m_nDesktopContent, 0);
    EXPECT_EQ(back.m_crDesktop, RGB(200, 100, 50));
    EXPECT_EQ(back.m_strDesktopImage, "/pics/desk.jpg");
    EXPECT_EQ(back.m_nPaperStretch, 3);
    EXPECT_EQ(back.m_nDesktopStretch, 1);
    EXPECT_FALSE(back.m_bShowPaper); // whatever the profile holds
    // The next save writes the value current then.
    back.SaveProfile();
    // With a fallback of 1, this passes only if the stored 1 was replaced by 0.
    EXPECT_EQ(m_app->GetProfileInt("Paper", "Show Paper", 1), 0u);
}

// Twips become hundredths of an inch as twips * 100 / 1440 in integers, which cuts the fraction:
// 360 gives 25, but 359 gives 24.93 and so 24. Right and bottom get what remains: with no offset,
// 11906 - 11338 = 568 twips, 39.44 and so 39.
TEST(PageTypeMargins, UnprintableMarginsAreCutToWholePageUnits)
{
    // An A4 sheet of 11906 x 16838 twips whose printable part is 200 x 287 mm.
    const CSize sheet(11906, 16838);
    const int printableW = static_cast<int>(200 * 56.69); // 11338
    const int printableH = static_cast<int>(287 * 56.69); // 16270
    struct Case {
        int offsetX, offsetY;
        CRect expected;
    } const cases[] = {
        {360, 360,
         CRect(25, 25, (11906 - printableW - 360) * 100 / 1440, (16838 - printableH - 360) * 100 / 1440)},
        {359, 359,
         CRect(24, 24, (11906 - printableW - 359) * 100 / 1440, (16838 - printableH - 359) * 100 / 1440)},
        {0, 0, CRect(0, 0, 39, 39)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPageType::MarginsFromTwips(sheet, CSize(c.offsetX, c.offsetY), 200, 287), c.expected)
            << c.offsetX;
}

} // namespace
