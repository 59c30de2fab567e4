// Object > Rotate Left and Rotate Right as the page shows them: a picture whose top band is red,
// turned a quarter each way on the real view with its hosted control, then rendered; where the red
// band lands tells which way it turned. Undo brings the band back to the top.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "dibcore/Dib.h"
#include "document/PalOleObj.h"
#include "document/PalUndo.h"
#include "tests/common/TestSupport.h"
#include "tests/view/ViewTestSupport.h"

namespace {

using viewtest::ViewFixture;

constexpr int kPictureW = 120, kPictureH = 80, kBand = 12;

// Where the picture's parts lie on the rendered page: its red band and the whole picture.
struct Seen {
    CRect band, picture;
};

class QuarterTurn : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        HostControlsAt100(800, 600);
        // Green with a red band along its top edge.
        CDib dib;
        ASSERT_TRUE(dib.InitDibData(24, kPictureW, kPictureH, 0));
        for (int y = 0; y < kPictureH; ++y) {
            BYTE* row = dib.RowBits(kPictureH - 1 - y);
            for (int x = 0; x < kPictureW; ++x) {
                row[3 * x] = 0;
                row[3 * x + 1] = y < kBand ? 0 : 200;
                row[3 * x + 2] = y < kBand ? 230 : 0;
            }
        }
        const std::string path = mvtest::MakeTempDir("quarterturn") + "/band.bmp";
        ASSERT_TRUE(dib.SaveDibData(path.c_str()));
        ASSERT_TRUE(View().InsertImageFile(path.c_str(), FALSE, FALSE, 300, 300, TRUE, TRUE));
        ASSERT_EQ(1, View().m_selection.GetCount());
        m_pPicture = static_cast<CPalObj*>(View().m_selection.GetHead());
    }
    void Undo() { Doc().OnEditUndo(); }
    // The page around the picture rendered at 100 percent, the way export renders it.
    Seen Render()
    {
        View().SaveViewGeometry();
        View().m_fZoom = 100.0f;
        View().m_ptPageOrigin = CPoint(0, 0);
        const CRect area(0, 0, 800, 800);
        std::unique_ptr<CDib> page(View().RenderPageToDib(area, nullptr));
        View().RestoreViewGeometry();
        Seen s{CRect(INT_MAX, INT_MAX, -1, -1), CRect(INT_MAX, INT_MAX, -1, -1)};
        if (!page)
            return s;
        auto grow = [](CRect& r, int x, int y) {
            r.left = std::min<LONG>(r.left, x);
            r.top = std::min<LONG>(r.top, y);
            r.right = std::max<LONG>(r.right, x + 1);
            r.bottom = std::max<LONG>(r.bottom, y + 1);
        };
        for (int y = 0; y < page->GetImgHeight(); ++y) {
            const BYTE* row = page->RowBits(page->GetImgHeight() - 1 - y);
            for (int x = 0; x < page->GetImgWidth(); ++x) {
                const int b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
                const bool red = r > 180 && g < 60 && b < 60, green = g > 150 && r < 60 && b < 60;
                if (red)
                    grow(s.band, x, y);
                if (red || green)
                    grow(s.picture, x, y);
            }
        }
        return s;
    }
    CPalObj* m_pPicture = nullptr;
};

TEST_F(QuarterTurn, LeftPutsTheTopEdgeOnTheLeftRightOnTheRightAndUndoTakesEachBack)
{
    const Seen upright = Render();
    ASSERT_GT(upright.picture.Width(), upright.picture.Height()) << "the picture is not on the page";
    EXPECT_EQ(upright.band.top, upright.picture.top);
    EXPECT_LT(upright.band.Height(), upright.picture.Height() / 3);

    struct Case {
        const char* name;
        UINT command;
        bool onLeft;
    } cases[] = {{"Rotate Left", ID_OBJECT_ROTATE_LEFT, true}, {"Rotate Right", ID_OBJECT_ROTATE_RIGHT, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        View().DeselectAllBut(nullptr, TRUE);
        View().SelectPalObj(m_pPicture, FALSE, TRUE);
        Command(k.command);
        ASSERT_GT(Doc().GetUndoCount(), 0);
        EXPECT_EQ(UNDO_ROTATE, Doc().GetUndoRecord(0)->m_nKind);
        const Seen turned = Render();
        // Upright became standing: the band is a narrow column along one side.
        ASSERT_GT(turned.picture.Height(), turned.picture.Width());
        EXPECT_LT(turned.band.Width(), turned.picture.Width() / 3);
        EXPECT_EQ(turned.band.Height(), turned.picture.Height());
        if (k.onLeft)
            EXPECT_EQ(turned.band.left, turned.picture.left);
        else
            EXPECT_EQ(turned.band.right, turned.picture.right);
        Undo();
        const Seen back = Render();
        EXPECT_EQ(upright.picture, back.picture);
        EXPECT_EQ(upright.band, back.band);
    }
}

} // namespace
