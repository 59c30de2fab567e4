// Turning the selected object to an angle typed in the rotation dialog, on the real view: the
// angle the dialog opens with, the one undo record the turn leaves, the preview the dialog gets.
#include <gtest/gtest.h>

#include <string>

#include "dibcore/Dib.h"
#include "document/PalItem.h"
#include "document/PalMatrix.h"
#include "document/PalOleObj.h"
#include "document/PalUndo.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/RotateAngleDlg.h"
#include "tests/common/TestSupport.h"
#include "tests/view/ViewTestSupport.h"

namespace {

using viewtest::ViewFixture;

// The real dialog that, once up, notes the angle and preview it opened with, then types an angle
// and presses OK, or cancels.
class AnsweredRotateDlg : public CRotateAngleDlg {
public:
    AnsweredRotateDlg(CWnd* parent, const char* typed) : CRotateAngleDlg(parent), m_typed(typed) {}
    BOOL OnInitDialog() override
    {
        const BOOL r = CRotateAngleDlg::OnInitDialog();
        m_nShown = static_cast<int>(GetDlgItemInt(kAngleEdit));
        if (m_pPreview)
            m_previewSize = CSize(m_pPreview->GetImgWidth(), m_pPreview->GetImgHeight());
        if (m_typed) {
            SetDlgItemText(kAngleEdit, m_typed);
            OnOK();
        } else {
            OnCancel();
        }
        return r;
    }
    const char* m_typed;
    int m_nShown = -1000;
    CSize m_previewSize{0, 0};
};

class RotateAngle : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        SetClient(640, 480);
        View().SetZoom(100, FALSE, CRect(-1, -1, -1, -1));
    }
    void SelectOnly(CPalObj* pObj)
    {
        View().DeselectAllBut(nullptr, TRUE);
        View().SelectPalObj(pObj, TRUE, TRUE);
    }
    BOOL Turn(const char* typed, int* shown = nullptr, CSize* preview = nullptr)
    {
        AnsweredRotateDlg dlg(&View(), typed);
        const BOOL done = View().RotateToChosenAngle(dlg);
        if (shown)
            *shown = dlg.m_nShown;
        if (preview)
            *preview = dlg.m_previewSize;
        return done;
    }
};

TEST_F(RotateAngle, TheTypedAngleIsReachedWhateverTheStartAndIsOneUndoStep)
{
    CPalObj* a = AddRect(100, 100, 300, 200);
    SelectOnly(a);
    Command(ID_OBJECT_ROTATE_RIGHT); // a clockwise quarter: 3/4 turn, shown as 90
    const int records = Doc().GetUndoCount();

    struct Case {
        const char* typed;
        int shownBefore;
        double radians; // the angle reached, in [0, 2 pi)
    } cases[] = {
        {"30", 90, PalGeo::kTurn - 30 * PalGeo::kHalfTurn / 180},
        {"-45", 30, 45 * PalGeo::kHalfTurn / 180},
        {"180", -45, PalGeo::kHalfTurn},
        {"0", 180, 0.0},
    };
    int expectedRecords = records;
    for (const Case& k : cases) {
        int shown = 0;
        ASSERT_TRUE(Turn(k.typed, &shown)) << k.typed;
        EXPECT_EQ(shown, k.shownBefore) << k.typed;
        EXPECT_NEAR(a->m_dAngle, k.radians, 1e-6) << k.typed;
        EXPECT_DOUBLE_EQ(a->m_dStartAngle, a->m_dAngle) << k.typed;
        EXPECT_EQ(Doc().GetUndoCount(), ++expectedRecords) << k.typed;
        EXPECT_EQ(Doc().GetUndoRecord(0)->m_nKind, UNDO_ROTATE) << k.typed;
    }

    // Undo walks back through the typed angles to the quarter turn; redo comes forward again.
    Doc().OnEditUndo();
    EXPECT_NEAR(a->m_dAngle, PalGeo::kHalfTurn, 1e-6);
    Doc().OnEditUndo();
    Doc().OnEditUndo();
    Doc().OnEditUndo();
    EXPECT_NEAR(a->m_dAngle, 3 * PalGeo::kHalfTurn / 2, 1e-6);
    Doc().OnEditRedo();
    EXPECT_NEAR(a->m_dAngle, PalGeo::kTurn - 30 * PalGeo::kHalfTurn / 180, 1e-6);
    EXPECT_EQ(CPalView::DialogDegrees(a->m_dAngle), 30);

    // Cancel changes nothing and records nothing.
    const int before = Doc().GetUndoCount();
    const double angle = a->m_dAngle;
    EXPECT_FALSE(Turn(nullptr));
    EXPECT_DOUBLE_EQ(a->m_dAngle, angle);
    EXPECT_EQ(Doc().GetUndoCount(), before);
}

TEST_F(RotateAngle, TheCommandFollowsTheSingleUnlockedRule)
{
    CPalObj* a = AddRect(100, 100, 300, 200);
    CPalObj* b = AddRect(400, 100, 500, 200);
    struct Probe : CCmdUI {
        void Enable(BOOL bOn) override { m_nEnabled = bOn ? 1 : 0; }
        int m_nEnabled = -1;
    };
    auto enabled = [&] {
        Probe ui;
        ui.m_nID = ID_OBJECT_ROTATE_ANGLE;
        ui.DoUpdate(&View(), FALSE);
        return ui.m_nEnabled;
    };
    SelectOnly(a);
    EXPECT_EQ(enabled(), 1);
    View().SelectPalObj(b, TRUE, TRUE);
    EXPECT_EQ(enabled(), 0);
    SelectOnly(a);
    a->SetLockState(1);
    View().m_bFreeRotate = TRUE;
    EXPECT_EQ(enabled(), 0);
    EXPECT_FALSE(View().m_bFreeRotate);
    // Without a selection the turn does nothing, dialog or not.
    View().DeselectAllBut(nullptr, TRUE);
    EXPECT_FALSE(Turn("30"));
}

TEST_F(RotateAngle, APictureObjectAndAShapeGiveTheDialogTheirUnturnedThumbnail)
{
    ASSERT_EQ(S_OK, AfxOleRegisterServerModule((std::string(MIROVEL_STAGE_BIN) + "/image.so").c_str(), TRUE));
    const std::string path = mvtest::MakeTempDir("turned") + "/p.bmp";
    CDib dib;
    ASSERT_TRUE(dib.InitDibData(24, 400, 200, 128));
    ASSERT_TRUE(dib.SaveDibData(path.c_str()));
    auto* pPicture = new CPalOleObj(CRect(100, 100, 500, 300), &Paper());
    pPicture->SetKind(CPalObj::kKindImage);
    auto* pItem = new CPalItem(&Doc(), pPicture);
    pPicture->SetItem(pItem);
    Paper().m_objects.AddTail(pPicture);
    CLSID clsid = GUID_NULL;
    ASSERT_EQ(S_OK, CLSIDFromProgID(imagectl::kImageProgID, &clsid));
    ASSERT_TRUE(pItem->CreateNewItem(clsid));
    ASSERT_TRUE(pItem->InitImageOcx(path.c_str(), FALSE, FALSE));

    SelectOnly(pPicture);
    CSize preview;
    ASSERT_TRUE(Turn("90", nullptr, &preview));
    // The 2:1 picture fitted into the 100 x 100 preview box.
    EXPECT_EQ(preview.cx, 100);
    EXPECT_NEAR(preview.cy, 50, 1);
    EXPECT_NEAR(pPicture->m_dAngle, 3 * PalGeo::kHalfTurn / 2, 1e-6);

    // A shape is drawn unturned for its preview: a turned 2:1 rectangle still gives a 2:1 one.
    CPalObj* box = AddRect(600, 100, 800, 200);
    SelectOnly(box);
    ASSERT_TRUE(Turn("30", nullptr, &preview));
    AnsweredRotateDlg dlg(&View(), "10");
    ASSERT_TRUE(View().RotateToChosenAngle(dlg));
    EXPECT_EQ(dlg.m_previewSize.cx, 100);
    EXPECT_NEAR(dlg.m_previewSize.cy, 54, 3);
    // Its outline is drawn: dark pixels along the picture's left edge, none in its middle.
    ASSERT_TRUE(dlg.m_pPreview);
    const CDib& shown = *dlg.m_pPreview;
    auto dark = [&](int x, int y) {
        const BYTE* p = shown.m_pBits + static_cast<size_t>(shown.GetImgHeight() - 1 - y) * shown.GetLineBytes() +
                        static_cast<size_t>(x) * (shown.GetBitCount() / 8);
        return p[0] < 100 && p[1] < 100 && p[2] < 100;
    };
    int edge = 0;
    for (int y = 0; y < shown.GetImgHeight(); ++y)
        for (int x = 0; x < 8; ++x)
            edge += dark(x, y);
    EXPECT_GT(edge, shown.GetImgHeight() / 2);
    EXPECT_FALSE(dark(shown.GetImgWidth() / 2, shown.GetImgHeight() / 2));
}

} // namespace
