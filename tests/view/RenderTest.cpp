// The page view's paint, probed pixel by pixel in its window picture: desktop pictures in their
// layouts, the colour fall-back, the paper and its margins, objects and handles, a page-less
// document and a desktop too small to paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "dibcore/Dib.h"
#include "document/PalRect.h"
#include "tests/common/TestSupport.h"
#include "tests/view/ViewTestSupport.h"

namespace rendertest {

using viewtest::ViewFixture;

constexpr COLORREF kRed = RGB(255, 0, 0);

// A figure of /proc/self/status in kB (VmRSS now, VmHWM the peak so far).
long StatusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key) + 1);
    return -1;
}
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// A stretched picture is smoothed: its colour at a probe is the nearer half's, mostly.
bool Mostly(COLORREF c, COLORREF want)
{
    const auto near = [](int a, int b) { return a > b - 60 && a < b + 60; };
    return near(GetRValue(c), GetRValue(want)) && near(GetGValue(c), GetGValue(want)) &&
           near(GetBValue(c), GetBValue(want));
}

// A 24-bit picture file: every pixel from colour(x, y), y counted from the top.
template <class F>
std::string WritePicture(const std::string& name, int w, int h, F colour)
{
    CDib dib;
    EXPECT_TRUE(dib.InitDibData(24, CSize(w, h), 0));
    for (int y = 0; y < h; ++y) {
        BYTE* row = dib.RowBits(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const COLORREF c = colour(x, y);
            row[3 * x] = GetBValue(c);
            row[3 * x + 1] = GetGValue(c);
            row[3 * x + 2] = GetRValue(c);
        }
    }
    const std::string path = mvtest::MakeTempDir("pictures") + "/" + name;
    EXPECT_TRUE(dib.SaveDibData(path.c_str()));
    return path;
}

class Render : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        SetClient(400, 300);
        View().m_fFitZoom = 1;
        Doc().m_pageType.m_bShowPaper = FALSE;
    }
    // The desktop's rectangle in client pixels now.
    CRect Desktop()
    {
        const CSize canvas = Doc().GetCanvasSize();
        const CSize paper = Doc().GetPaperSize();
        const CSize off((canvas.cx - paper.cx) / 2, (canvas.cy - paper.cy) / 2);
        CRect r(-off.cx, -off.cy, canvas.cx - off.cx, canvas.cy - off.cy);
        View().PageToClient(r);
        return r;
    }
    void DesktopPicture(const std::string& path, int mode)
    {
        CPageType& pt = Doc().m_pageType;
        pt.FreeCache();
        pt.m_nDesktopContent = 1;
        pt.m_strDesktopImage = path.c_str();
        pt.m_nDesktopStretch = mode;
    }
};

TEST_F(Render, TilesKeepToTheDesktopCornerWhateverTheScroll)
{
    // 20 x 20 tiles, red in their top-left 2 x 2 pixels.
    DesktopPicture(WritePicture("tile.bmp", 20, 20, [](int x, int y) { return x < 2 && y < 2 ? kRed : kBlue; }),
                   0);
    View().SetZoom(100, FALSE, CRect(-1, -1, -1, -1));
    for (CSize scroll : {CSize(0, 0), CSize(13, 7), CSize(101, 45)}) {
        View().ScrollByDelta(scroll.cx, scroll.cy);
        Paint();
        const CRect desk = Desktop();
        const CRect client = Client();
        int probes = 0;
        for (int y = desk.top; y < client.bottom; y += 20) {
            for (int x = desk.left; x < client.right; x += 20) {
                if (x < 0 || y < 0)
                    continue;
                EXPECT_EQ(Pixel(x, y), kRed) << x << "," << y;
                if (x + 5 < client.right && y + 5 < client.bottom) {
                    EXPECT_EQ(Pixel(x + 5, y + 5), kBlue) << x << "," << y;
                }
                ++probes;
            }
        }
        EXPECT_GT(probes, 100);
    }
}

TEST_F(Render, StretchFillsTheDesktopAndFitKeepsThePictureProportions)
{
    // Left half red, right half blue, twice as wide as high.
    const std::string path = WritePicture("halves.bmp", 40, 20, [](int x, int) { return x < 20 ? kRed : kBlue; });
    View().SetZoom(40, FALSE, CRect(-1, -1, -1, -1)); // desktop 307 x 230 pixels, all in view
    const CRect desk = Desktop();
    ASSERT_TRUE(Client().PtInRect(desk.TopLeft()));

    DesktopPicture(path, 1);
    Paint();
    EXPECT_TRUE(Mostly(Pixel(desk.left + 2, desk.top + 2), kRed));
    EXPECT_TRUE(Mostly(Pixel(desk.right - 3, desk.bottom - 3), kBlue));
    EXPECT_TRUE(Mostly(Pixel(desk.left + desk.Width() / 4, desk.CenterPoint().y), kRed));
    EXPECT_TRUE(Mostly(Pixel(desk.left + desk.Width() * 3 / 4, desk.CenterPoint().y), kBlue));

    // Fit: full width, a band of half the width's height in the middle; above it the shadow.
    DesktopPicture(path, 3);
    Paint();
    const int bandTop = desk.top + (desk.Height() - desk.Width() / 2) / 2;
    EXPECT_TRUE(Mostly(Pixel(desk.left + 2, desk.CenterPoint().y), kRed));
    EXPECT_TRUE(Mostly(Pixel(desk.right - 3, desk.CenterPoint().y), kBlue));
    EXPECT_EQ(Pixel(desk.CenterPoint().x, bandTop - 3), ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_TRUE(Mostly(Pixel(desk.CenterPoint().x - 10, bandTop + 3), kRed));
}

TEST_F(Render, CentreModePutsThePictureAtTheDesktopCentreAtTheZoom)
{
    DesktopPicture(WritePicture("centre.bmp", 20, 10, [](int x, int) { return x < 10 ? kRed : kBlue; }), 2);
    Doc().m_pageType.m_crDesktop = kGreen;
    View().m_ptZoomCentre = CPoint(320, 240); // the paper's centre: the desktop's too
    View().SetZoom(200, TRUE, CRect(-1, -1, -1, -1));
    Paint();
    const CPoint c = Desktop().CenterPoint();
    // 40 x 20 pixels at 200 %.
    EXPECT_EQ(Pixel(c.x - 10, c.y), kRed);
    EXPECT_EQ(Pixel(c.x + 10, c.y), kBlue);
    EXPECT_EQ(Pixel(c.x - 19, c.y - 9), kRed);
    EXPECT_EQ(Pixel(c.x, c.y - 15), ::GetSysColor(COLOR_BTNSHADOW));
}

TEST_F(Render, AMissingPictureFallsBackToColourAndIsStoredOnce)
{
    CPageType& pt = Doc().m_pageType;
    pt.m_bShowPaper = TRUE;
    pt.m_nPaperContent = 1;
    pt.m_strPaperImage = "/nonexistent/paper.jpg";
    pt.m_crPaper = kGreen;
    DesktopPicture("/nonexistent/desk.jpg", 0);
    pt.m_crDesktop = kBlue;
    View().SetZoom(50, FALSE, CRect(-1, -1, -1, -1));
    Paint();
    EXPECT_EQ(pt.m_nPaperContent, 0);
    EXPECT_EQ(pt.m_nDesktopContent, 0);
    EXPECT_EQ(m_app->GetProfileInt("Paper", "Paper Content Type", -1), 0u);
    EXPECT_EQ(m_app->GetProfileInt("Desktop", "Content Type", -1), 0u);
    // Inside the margins the paper colour; the margins white; outside the paper the desktop.
    CPoint inner(100, 100), margin(10, 100), outside(-40, 100);
    View().PageToClient(inner);
    View().PageToClient(margin);
    View().PageToClient(outside);
    EXPECT_EQ(Pixel(inner.x, inner.y), kGreen);
    EXPECT_EQ(Pixel(margin.x, margin.y), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(outside.x, outside.y), kBlue);

    // Painting a colour again writes nothing.
    m_app->WriteProfileInt("Paper", "Paper Content Type", 7);
    Paint();
    EXPECT_EQ(m_app->GetProfileInt("Paper", "Paper Content Type", -1), 7u);
}

TEST_F(Render, ObjectsThenHandlesOverThem)
{
    Doc().m_pageType.m_nDesktopContent = 0;
    Doc().m_pageType.m_crDesktop = RGB(255, 255, 255);
    View().m_ptZoomCentre = CPoint(100, 100);
    View().SetZoom(100, TRUE, CRect(-1, -1, -1, -1));
    // A rectangle's outline is what shows of it: a red pen ten units wide.
    CPalObj* r = AddRect(50, 50, 150, 150);
    r->m_effect.m_logPen.lopnColor = kRed;
    r->m_effect.m_logPen.lopnWidth = POINT{10, 10};
    Paint();
    const CPoint edge = ToClient(CPoint(52, 75));
    const CPoint inside = ToClient(CPoint(100, 100));
    EXPECT_EQ(Pixel(edge.x, edge.y), kRed);
    EXPECT_EQ(Pixel(inside.x, inside.y), RGB(255, 255, 255));
    const CPoint corner = ToClient(CPoint(52, 52));
    ASSERT_EQ(Pixel(corner.x, corner.y), kRed);
    View().SelectPalObj(r, FALSE, TRUE);
    Paint();
    // The handle square at the corner is painted over the outline; the edge between stays red.
    EXPECT_NE(Pixel(corner.x, corner.y), kRed);
    EXPECT_EQ(Pixel(edge.x, edge.y), kRed);
}

TEST_F(Render, TheFrameCoversObjectsInsideTheMarginsAndTheGradientSpansThePaper)
{
    CPageType& pt = Doc().m_pageType;
    pt.m_bShowPaper = TRUE;
    pt.m_nPaperContent = 2; // gradient, left to right from red to blue
    pt.m_paperEffect.crBegin = kRed;
    pt.m_paperEffect.crEnd = kBlue;
    pt.m_nDesktopContent = 0;
    View().m_ptZoomCentre = CPoint(320, 240);
    View().SetZoom(50, TRUE, CRect(-1, -1, -1, -1));
    Paint();
    const CPoint left = ToClient(CPoint(40, 240)), right = ToClient(CPoint(600, 240));
    const COLORREF l = Pixel(left.x, left.y), r = Pixel(right.x, right.y);
    EXPECT_GT(GetRValue(l), GetRValue(r));
    EXPECT_LT(GetBValue(l), GetBValue(r));
    const CPoint margin = ToClient(CPoint(10, 240));
    EXPECT_EQ(Pixel(margin.x, margin.y), RGB(255, 255, 255));

    // An opaque green frame picture over a red-outlined object inside the margins.
    CPalObj* obj = AddRect(100, 100, 300, 300);
    obj->m_effect.m_logPen.lopnColor = kRed;
    obj->m_effect.m_logPen.lopnWidth = POINT{10, 10};
    pt.m_nPaperContent = 0;
    pt.m_bShowPaperFrame = TRUE;
    pt.m_strPaperFrame = WritePicture("frame.bmp", 40, 30, [](int, int) { return kGreen; }).c_str();
    pt.FreeCache();
    Paint();
    const CPoint edge = ToClient(CPoint(102, 200));
    EXPECT_EQ(Pixel(edge.x, edge.y), kGreen);
    EXPECT_EQ(Pixel(margin.x, margin.y), RGB(255, 255, 255));
    // The selection's handles lie over the frame.
    View().SelectPalObj(obj, FALSE, TRUE);
    Paint();
    const CPoint handle = ToClient(CPoint(100, 200)), between = ToClient(CPoint(102, 150));
    EXPECT_NE(Pixel(handle.x, handle.y), kGreen);
    EXPECT_EQ(Pixel(between.x, between.y), kGreen);
    View().DeselectPalObj(obj, TRUE);
    // Without a frame the outline shows.
    pt.m_bShowPaperFrame = FALSE;
    Paint();
    EXPECT_EQ(Pixel(edge.x, edge.y), kRed);
}

TEST_F(Render, NoPagePaintsNothingAndATinyDesktopShowsTheShadow)
{
    View().SetZoom(100, FALSE, CRect(-1, -1, -1, -1));
    {
        CClientDC dc(&View());
        dc.FillSolidRect(CRect(0, 0, 400, 300), kGreen);
    }
    CPalPaper* page = Doc().m_pCurPaper;
    Doc().m_pCurPaper = nullptr;
    Paint();
    Doc().m_pCurPaper = page;
    EXPECT_EQ(Pixel(200, 150), kGreen);

    // A desktop 5 page units wide is under 10 pixels at 100 %.
    Doc().m_pageType.m_nDesktopWidth = 5;
    Doc().m_pageType.m_nDesktopHeight = 5;
    Doc().m_pageType.m_nPaperWidth = 5;
    Doc().m_pageType.m_nPaperHeight = 5;
    Doc().m_pageType.m_crDesktop = kBlue;
    View().SetZoom(100, FALSE, CRect(-1, -1, -1, -1));
    Paint();
    const CPoint c = ToClient(CPoint(2, 2));
    EXPECT_EQ(Pixel(c.x, c.y), ::GetSysColor(COLOR_BTNSHADOW));
}

TEST_F(Render, AHugeTiledDesktopAtFourHundredPercentKeepsThePictureUnscaled)
{
    // 4000 x 3000 pixels: scaled to 400 % it would be 16000 x 12000 (576 MB at 24 bits).
    const std::string path = WritePicture("big.bmp", 4000, 3000, [](int x, int y) {
        return (x / 100 + y / 100) % 2 ? kRed : kBlue;
    });
    DesktopPicture(path, 0);
    View().SetZoom(400, FALSE, CRect(-1, -1, -1, -1));
    {
        // Decoding alone sets the peak the paint may reach again.
        CDib decoded;
        ASSERT_EQ(decoded.InitDibData(path.c_str()), 1);
    }
    const long before = std::max(StatusKb("VmHWM:"), StatusKb("VmRSS:"));
    Paint();
    // Beyond the decode only pictures of the client's order; the picture scaled to the zoom
    // would take 576 MB.
    const long grown = StatusKb("VmHWM:") - before;
    EXPECT_LT(grown, 300 * 1024) << grown << " kB";
    CDib* cached = Doc().m_pageType.m_pDesktopDib;
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->GetImgWidth(), 4000);
    EXPECT_EQ(cached->GetImgHeight(), 3000);
    // The checker squares are 400 pixels at 400 %, anchored at the desktop corner.
    const CRect desk = Desktop();
    const CRect client = Client();
    for (CPoint p : {CPoint(10, 10), CPoint(200, 150), CPoint(client.right - 2, client.bottom - 2)}) {
        const int cx = (p.x - desk.left) / 400, cy = (p.y - desk.top) / 400;
        EXPECT_EQ(Pixel(p.x, p.y), (cx + cy) % 2 ? kRed : kBlue) << p.x << "," << p.y;
    }
}

} // namespace rendertest
