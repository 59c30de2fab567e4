// The background dialog: the page laid into the preview, the four placements drawn from real
// pictures, pictures that cannot be read, and the caption on its real template.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/BackgroundDlg.h"
#include "dibcore/Dib.h"
#include "tests/common/TestSupport.h"
#include "tests/picdialogs/PicDialogFixture.h"

namespace {

using namespace picdlgtest;

TEST(BackgroundLayout, APageFitsThePreviewCentred)
{
    float scale = 0;
    const CRect page = CBackgroundDlg::FitInto(CRect(0, 0, 200, 200), 800, 600, scale);
    EXPECT_FLOAT_EQ(scale, 0.25f);
    EXPECT_EQ(page, CRect(0, 25, 200, 175));
    const CRect tall = CBackgroundDlg::FitInto(CRect(10, 10, 210, 110), 600, 800, scale);
    EXPECT_FLOAT_EQ(scale, 0.125f);
    EXPECT_EQ(tall, CRect(72, 10, 147, 110));
}

TEST(BackgroundLayout, APreparedPictureIsNeverEmpty)
{
    const CRect page(0, 0, 102, 77);
    EXPECT_EQ(CBackgroundDlg::PreparedSize(stretchTile, 160, 120, 0.25f, page), CSize(40, 30));
    EXPECT_EQ(CBackgroundDlg::PreparedSize(stretchCentre, 2, 2, 0.25f, page), CSize(1, 1));
    EXPECT_EQ(CBackgroundDlg::PreparedSize(stretchTile, 2, 9, 0.1f, page), CSize(1, 1));
    EXPECT_EQ(CBackgroundDlg::PreparedSize(stretchStretch, 2, 2, 0.25f, page), CSize(100, 75));
    EXPECT_EQ(CBackgroundDlg::PreparedSize(stretchFit, 2, 2, 0.25f, page), CSize(100, 75));
}

// The dialog's drawing without its window: a page of 100 x 100 inside its frame at (10, 10).
class BackgroundDrawing : public ::testing::Test {
protected:
    BackgroundDrawing()
    {
        m_dlg.m_rectPanel = CRect(0, 0, 1, 1);
        m_dlg.m_rectPreview = CRect(0, 0, 200, 200);
        m_dlg.m_rectPage = CRect(9, 9, 111, 111); // R = (10, 10, 110, 110)
        m_dir = mvtest::MakeTempDir("bg");
    }
    void Draw(const std::string& picture, int mode, float scale)
    {
        m_dlg.m_strPicture = picture.c_str();
        m_dlg.m_nStretchMode = mode;
        m_dlg.m_fScale = scale;
        m_dlg.RefreshPreview();
        m_dlg.DrawPreview(m_canvas.DC());
    }
    CBackgroundDlg m_dlg;
    Canvas m_canvas{220, 220};
    std::string m_dir;
};

// A 160 x 120 picture whose top-left quarter is red and the rest blue.
std::string QuarterPicture(const std::string& dir)
{
    const std::string path = dir + "/quarter.bmp";
    CDib pic;
    pic.InitDibData(24, 160, 120, 0);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            BYTE* p = pic.RowBits(119 - y) + x * 3;
            const bool red = x < 80 && y < 60;
            p[0] = red ? 0 : 255;
            p[1] = 0;
            p[2] = red ? 255 : 0;
        }
    pic.SaveDibData(path.c_str());
    return path;
}

TEST_F(BackgroundDrawing, TilesRepeatFromTheTopLeftAndAreCutAtThePage)
{
    Draw(QuarterPicture(m_dir), stretchTile, 0.25f); // 40 x 30 tiles
    ASSERT_NE(m_dlg.GetPrepared(), nullptr);
    EXPECT_EQ(m_dlg.GetPrepared()->GetImgWidth(), 40);
    // 3 columns by 4 rows: each tile's red corner.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) {
            EXPECT_TRUE(Near(m_canvas.Pixel(10 + col * 40 + 5, 10 + row * 30 + 5), RGB(255, 0, 0))) << col << "," << row;
            const CPoint blue(10 + col * 40 + 30, 10 + row * 30 + 25);
            if (blue.x < 110 && blue.y < 110)
                EXPECT_TRUE(Near(m_canvas.Pixel(blue.x, blue.y), RGB(0, 0, 255))) << col << "," << row;
        }
    // The last column and row are cut at the page's inner edge.
    EXPECT_TRUE(Near(m_canvas.Pixel(109, 62), RGB(0, 0, 255)));
    EXPECT_FALSE(Near(m_canvas.Pixel(111, 15), RGB(255, 0, 0)));
    EXPECT_FALSE(Near(m_canvas.Pixel(15, 112), RGB(255, 0, 0)));
}

TEST_F(BackgroundDrawing, CentreShowsTheMiddleOfALargePicture)
{
    // 400 x 400, green in the middle 100 x 100, red elsewhere; at 0.5 it is 200 x 200 on a 100 page.
    const std::string path = m_dir + "/big.bmp";
    CDib pic;
    pic.InitDibData(24, 400, 400, 0);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
            BYTE* p = pic.RowBits(y) + x * 3;
            const bool mid = x >= 150 && x < 250 && y >= 150 && y < 250;
            p[0] = 0;
            p[1] = mid ? 255 : 0;
            p[2] = mid ? 0 : 255;
        }
    ASSERT_TRUE(pic.SaveDibData(path.c_str()));
    Draw(path, stretchCentre, 0.5f);
    EXPECT_TRUE(Near(m_canvas.Pixel(60, 60), RGB(0, 255, 0)));
    EXPECT_TRUE(Near(m_canvas.Pixel(12, 12), RGB(255, 0, 0)));
    EXPECT_FALSE(Near(m_canvas.Pixel(120, 60), RGB(255, 0, 0))); // cut at the page
}

TEST_F(BackgroundDrawing, StretchAndFitFillThePage)
{
    const std::string path = QuarterPicture(m_dir);
    Draw(path, stretchStretch, 0.25f);
    EXPECT_TRUE(Near(m_canvas.Pixel(12, 12), RGB(255, 0, 0)));
    EXPECT_TRUE(Near(m_canvas.Pixel(107, 107), RGB(0, 0, 255)));
    // Fit: 160 x 120 in 100 x 100 is 100 x 75, centred, white above and below.
    Canvas fresh(220, 220);
    m_dlg.m_nStretchMode = stretchFit;
    m_dlg.RefreshPreview();
    m_dlg.DrawPreview(fresh.DC());
    EXPECT_TRUE(Near(fresh.Pixel(60, 14), RGB(255, 255, 255)));
    EXPECT_TRUE(Near(fresh.Pixel(12, 24), RGB(255, 0, 0)));
    EXPECT_TRUE(Near(fresh.Pixel(107, 94), RGB(0, 0, 255)));
}

TEST_F(BackgroundDrawing, ATinyPictureStillTiles)
{
    const std::string path = m_dir + "/tiny.bmp";
    ASSERT_TRUE(WritePicture(path, 2, 2, RGB(0, 160, 0)));
    Draw(path, stretchTile, 0.25f);
    ASSERT_NE(m_dlg.GetPrepared(), nullptr);
    EXPECT_GE(m_dlg.GetPrepared()->GetImgWidth(), 1);
    EXPECT_TRUE(Near(m_canvas.Pixel(10, 10), RGB(0, 160, 0)));
    EXPECT_TRUE(Near(m_canvas.Pixel(109, 109), RGB(0, 160, 0)));
}

TEST_F(BackgroundDrawing, ThePalettedTileKeepsItsColours)
{
    Draw(StageFolder() + "/Background/Patterns/checker.bmp", stretchTile, 1.0f);
    // Top-left square: palette entry 0 (red 40, green 80, blue 200); the diagonal entry 3.
    EXPECT_TRUE(Near(m_canvas.Pixel(10 + 5, 10 + 1), RGB(40, 80, 200)));
    EXPECT_TRUE(Near(m_canvas.Pixel(10 + 20, 10 + 1), RGB(240, 200, 60)));
    EXPECT_TRUE(Near(m_canvas.Pixel(10 + 7, 10 + 7), RGB(160, 40, 40)));
    // The next tile starts at 48.
    EXPECT_TRUE(Near(m_canvas.Pixel(10 + 48 + 5, 10 + 1), RGB(40, 80, 200)));
}

TEST_F(BackgroundDrawing, APictureThatCannotBeReadLeavesTheWhitePage)
{
    const std::string text = m_dir + "/notes.jpg";
    ASSERT_TRUE(mvtest::WriteFile(text, "this is no picture"));
    for (const std::string& path : {text, m_dir + "/missing.jpg", std::string()}) {
        Canvas canvas(220, 220);
        m_dlg.m_strPicture = path.c_str();
        m_dlg.RefreshPreview();
        m_dlg.DrawPreview(canvas.DC());
        EXPECT_EQ(m_dlg.GetPrepared(), nullptr) << path;
        EXPECT_TRUE(Near(canvas.Pixel(60, 60), RGB(255, 255, 255))) << path;
    }
}

class BackgroundDialog : public PicDialogFixture {};

class ClosingBackground : public CBackgroundDlg {
public:
    BOOL OnInitDialog() override
    {
        CBackgroundDlg::OnInitDialog();
        GetWindowText(m_strShown);
        // The layout of the first drawing: an 800 x 600 desktop in the template's preview.
        CClientDC dc(this);
        DrawPreview(&dc);
        pageRatio = static_cast<double>(m_rectPage.Width()) / m_rectPage.Height();
        // A click on a thumbnail: the path and an immediate preview; a double click: OK.
        SetPickedPath(picture);
        RefreshPreview();
        prepared = GetPrepared() != nullptr;
        CloseWithOK();
        return TRUE;
    }
    CString picture;
    CString m_strShown;
    double pageRatio = 0;
    bool prepared = false;
};

TEST_F(BackgroundDialog, ThePaperCommandsCaptionAndAPickedPicture)
{
    LinkStagedLibrary("Background");
    ClosingBackground paper;
    paper.m_strCaption.LoadString(CBackgroundDlg::IDS_PAPER_CAPTION);
    paper.m_rectPage = CRect(0, 0, 800, 600);
    paper.m_nStretchMode = stretchFit;
    paper.picture = (StageFolder() + "/Background/Scenes/meadow.jpg").c_str();
    EXPECT_EQ(paper.DoModal(), IDOK);
    EXPECT_EQ(paper.m_strShown, CString("Paper picture"));
    EXPECT_NEAR(paper.pageRatio, 800.0 / 600.0, 0.03);
    EXPECT_TRUE(paper.prepared);
    EXPECT_EQ(paper.m_strPicture, paper.picture);
    EXPECT_EQ(paper.m_nStretchMode, stretchFit);

    ClosingBackground desktop;
    desktop.m_rectPage = CRect(0, 0, 1024, 768);
    EXPECT_EQ(desktop.DoModal(), IDOK);
    EXPECT_EQ(desktop.m_strShown, CString("Background picture"));
}

} // namespace
