// What a drop of a control's selection leaves: the part, white outside the selection, its alpha
// companion over the same rectangle, and the part's displayed size; nothing when it cannot write.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibRegion.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "tests/common/TestSupport.h"
#include "tests/imagectl/FrameSite.h"
#include "tests/imagectl/ImageTestSupport.h"

namespace imagedragout {

namespace fs = std::filesystem;

class DragOut : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = mvtest::MakeTempDir("dragout");
        const std::string path = m_dir + "/p.bmp";
        ASSERT_TRUE(imagetest::WritePicture(path, 160, 100, 24,
                                            [](int x, int y) { return RGB(x, y, 90); }));
        ASSERT_TRUE(m_top.CreateEx(0, nullptr, "container", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                                   nullptr));
        m_ctl = new CImageCtrl;
        // Shown at twice its size.
        m_site = std::make_unique<imagetest::FrameSite>(&m_top, CRect(10, 10, 330, 210));
        ASSERT_TRUE(m_ctl->InitImageOcx(path.c_str(), FALSE, FALSE));
        ASSERT_EQ(S_OK, m_site->Activate(m_ctl, false));
        m_ctl->StopOutlineThread();
        CImageCtrl::s_sizeDragOut = CSize(0, 0);
        CImageCtrl::s_strDragOutFile.Empty();
    }
    void TearDown() override
    {
        CImageCtrl::s_sizeDragOut = CSize(0, 0);
        CImageCtrl::s_strDragOutFile.Empty();
        m_ctl->Close(OLECLOSE_NOSAVE);
        m_ctl->SetClientSite(nullptr);
        m_ctl->Release();
        m_top.DestroyWindow();
    }
    void Select(CRect rc, int shape)
    {
        CImageDoc* doc = m_ctl->m_pDoc;
        delete doc->m_pSelection;
        doc->m_pSelection = new CDibRegion;
        ASSERT_TRUE(doc->m_pSelection->InitRegion(160, 100, 255));
        ASSERT_TRUE(doc->m_pSelection->AddSelect(rc, shape));
    }
    std::string Drop() const { return m_dir + "/x drag.bmp"; }

    std::string m_dir;
    CWnd m_top;
    CImageCtrl* m_ctl = nullptr;
    std::unique_ptr<imagetest::FrameSite> m_site;
};

TEST_F(DragOut, TheDroppedPartIsTheBoundingRectangleWithItsCompanionOverTheSameRectangle)
{
    Select(CRect(20, 10, 60, 50), RGN_SHAPE_ELLIPSE);
    ASSERT_TRUE(m_ctl->WriteDragFile(Drop().c_str()));
    CDib part, alpha;
    ASSERT_NE(0, part.InitDibData(Drop().c_str()));
    ASSERT_NE(0, alpha.InitRgnDib(ConRgnFileName(Drop().c_str()).GetString()));
    EXPECT_EQ(CSize(40, 40), CSize(part.GetImgWidth(), part.GetImgHeight()));
    EXPECT_EQ(CSize(40, 40), CSize(alpha.GetImgWidth(), alpha.GetImgHeight()));
    // Inside the ellipse the picture, outside it white; the companion the same way, 255 and 0.
    EXPECT_EQ(RGB(40, 30, 90), part.GetPointColor(20, 20));
    EXPECT_EQ(RGB(255, 255, 255), part.GetPointColor(0, 0));
    EXPECT_EQ(255, GetRValue(alpha.GetPointColor(20, 20)));
    EXPECT_EQ(0, GetRValue(alpha.GetPointColor(0, 0)));
    // Shown at twice its size, the part was 80 x 80 pixels on screen.
    EXPECT_EQ(CSize(80, 80), CImageCtrl::s_sizeDragOut);

    // A control of this process loading the dropped file starts at that size.
    CImageCtrl* receiver = new CImageCtrl;
    ASSERT_TRUE(receiver->InitImageOcx(Drop().c_str(), FALSE, FALSE));
    int cx = 0, cy = 0;
    receiver->GetControlSize(&cx, &cy);
    EXPECT_NEAR(80, cx, 1);
    EXPECT_NEAR(80, cy, 1);
    receiver->Release();
}

TEST_F(DragOut, ARectangleAtThePicturesEdgeKeepsItsCompanionInsideThePicture)
{
    // Grown twice, the selection would reach past the picture; the companion stays the part's size.
    Select(CRect(0, 60, 50, 100), RGN_SHAPE_RECT);
    ASSERT_TRUE(m_ctl->WriteDragFile(Drop().c_str()));
    CDib part, alpha;
    ASSERT_NE(0, part.InitDibData(Drop().c_str()));
    ASSERT_NE(0, alpha.InitRgnDib(ConRgnFileName(Drop().c_str()).GetString()));
    EXPECT_EQ(CSize(50, 40), CSize(part.GetImgWidth(), part.GetImgHeight()));
    EXPECT_EQ(CSize(50, 40), CSize(alpha.GetImgWidth(), alpha.GetImgHeight()));
    for (CPoint at : {CPoint(0, 0), CPoint(49, 39), CPoint(25, 20)}) {
        EXPECT_EQ(RGB(at.x, 60 + at.y, 90), part.GetPointColor(at.x, at.y)) << at.x << "," << at.y;
        EXPECT_EQ(255, GetRValue(alpha.GetPointColor(at.x, at.y))) << at.x << "," << at.y;
    }
    EXPECT_EQ(CSize(100, 80), CImageCtrl::s_sizeDragOut);
}

TEST_F(DragOut, NothingIsLeftWhenThereIsNoSelectionOrTheFolderIsMissing)
{
    EXPECT_FALSE(m_ctl->WriteDragFile(Drop().c_str()));
    EXPECT_FALSE(fs::exists(Drop()));

    Select(CRect(20, 10, 60, 50), RGN_SHAPE_RECT);
    const std::string missing = m_dir + "/gone/drag.bmp";
    EXPECT_FALSE(m_ctl->WriteDragFile(missing.c_str()));
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_FALSE(fs::exists(ConRgnFileName(missing.c_str()).GetString()));

    // The companion's name taken by a folder: the part written first goes again.
    ASSERT_TRUE(fs::create_directory(ConRgnFileName(Drop().c_str()).GetString()));
    EXPECT_FALSE(m_ctl->WriteDragFile(Drop().c_str()));
    EXPECT_FALSE(fs::exists(Drop()));
    EXPECT_EQ(CSize(0, 0), CImageCtrl::s_sizeDragOut);
}

} // namespace imagedragout
