// The blend dialog on its real template with a staged mask: the preview against the control's
// painting of the same record, the opacity slider, masks and the layout of an overhang.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dialogs/BlendDlg.h"
#include "dibcore/Blend.h"
#include "tests/picdialogs/PicDialogFixture.h"

namespace {

using namespace picdlgtest;
using BlendTestDlg = Scripted<CBlendDlg>;

class BlendDialog : public PicDialogFixture {
protected:
    void SetUp() override
    {
        PicDialogFixture::SetUp();
        LinkStagedLibrary("blend");
        // A picture with a left-to-right colour ramp over a grey page.
        m_picture.InitDibData(24, 320, 240, 0);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                BYTE* p = m_picture.RowBits(y) + x * 3;
                p[0] = static_cast<BYTE>(x * 255 / 319);
                p[1] = 60;
                p[2] = static_cast<BYTE>(255 - x * 255 / 319);
            }
        m_mask = (m_install + "/blend/Soft/vignette.bmp").c_str();
    }
    void Prepare(CBlendDlg& dlg)
    {
        dlg.m_pPicture = &m_picture;
        dlg.m_rectObject = CRect(100, 100, 420, 340);
        dlg.m_sizePicture = CSize(320, 240);
        dlg.m_background.InitDibData(24, 320, 240, 128);
    }
    static void Scroll(CBlendDlg& d, UINT code, int pos)
    {
        d.SendMessage(WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(d.m_slider.m_hWnd));
    }
    // The preview's pixels, row by row; none when there is no preview.
    static std::vector<COLORREF> Colours(const CDib* dib)
    {
        std::vector<COLORREF> out;
        if (!dib)
            return out;
        for (int y = 0; y < dib->GetImgHeight(); ++y)
            for (int x = 0; x < dib->GetImgWidth(); ++x)
                out.push_back(dib->GetPointColor(x, y));
        return out;
    }
    CDib m_picture;
    CString m_mask;
};

TEST_F(BlendDialog, ThePreviewLooksLikeTheControlsPaintingOfTheRecord)
{
    BlendTestDlg dlg([&](BlendTestDlg& d) {
        d.SetMaskFile(m_mask);
        d.m_slider.SetPos(200);
        Scroll(d, TB_ENDTRACK, 0);
        d.UpdatePreview();
        const CDib* merged = d.GetMergedPreview();
        ASSERT_NE(merged, nullptr);
        const CRect pic = d.m_place.m_rectPicture;

        // The record the page view builds on OK, painted as the control paints it.
        CBlend record;
        d.GetBlendRect(record.m_rect);
        record.m_nWidth = 320;
        record.m_nHeight = 240;
        record.m_nAlpha = d.m_nOpacity;
        record.m_pMask = d.LoadMask();
        ASSERT_NE(record.m_pMask, nullptr);
        ASSERT_TRUE(record.m_pMask->ConvertToGray(1));
        Canvas control(pic.Width(), pic.Height());
        const CRect dest(0, 0, pic.Width(), pic.Height());
        d.m_background.Paint(control.DC(), &dest, nullptr);
        ASSERT_TRUE(m_picture.PaintCrop(control.DC(), nullptr, &record, dest, 0, FALSE));

        Canvas preview(pic.Width(), pic.Height());
        const_cast<CDib*>(merged)->Paint(preview.DC(), &dest, nullptr);
        int compared = 0;
        for (int y = 4; y < pic.Height() - 4; y += 9)
            for (int x = 4; x < pic.Width() - 4; x += 9) {
                EXPECT_TRUE(Near(preview.Pixel(x, y), control.Pixel(x, y), 12)) << x << "," << y << " " << std::hex << preview.Pixel(x, y) << " " << control.Pixel(x, y);
                ++compared;
            }
        EXPECT_GT(compared, 100);
        // The vignette shows the picture in the middle and the page at the corners.
        EXPECT_FALSE(Near(preview.Pixel(pic.Width() / 2, pic.Height() / 2), RGB(128, 128, 128), 20));
        EXPECT_TRUE(Near(preview.Pixel(1, 1), RGB(128, 128, 128), 6));
    });
    Prepare(dlg);
    dlg.DoModal();
}

TEST_F(BlendDialog, TheOpacityFollowsTheSliderAtTheEndOfAMove)
{
    BlendTestDlg dlg([&](BlendTestDlg& d) {
        EXPECT_EQ(d.m_slider.GetPos(), 255);
        EXPECT_EQ(d.m_slider.GetRangeMax(), 255);
        d.UpdatePreview();
        // Compared by content: a preview made again may well sit at the address of the one it replaced.
        const std::vector<COLORREF> before = Colours(d.GetMergedPreview());
        ASSERT_FALSE(before.empty());
        // Dragging the thumb: nothing yet.
        d.m_slider.SetPos(100);
        Scroll(d, TB_THUMBTRACK, 100);
        EXPECT_EQ(d.m_nOpacity, 255);
        d.UpdatePreview();
        EXPECT_EQ(Colours(d.GetMergedPreview()), before);
        // Released, or moved by a key: the move ends and applies.
        Scroll(d, TB_ENDTRACK, 0);
        EXPECT_EQ(d.m_nOpacity, 100);
        d.UpdatePreview();
        const std::vector<COLORREF> after = Colours(d.GetMergedPreview());
        ASSERT_EQ(after.size(), before.size());
        EXPECT_NE(after, before);
        d.m_slider.SetPos(116);
        Scroll(d, TB_PAGEDOWN, 0);
        Scroll(d, TB_ENDTRACK, 0);
        EXPECT_EQ(d.m_nOpacity, 116);
        // OK takes what the slider shows.
        d.m_slider.SetPos(30);
        d.Press(IDOK);
        EXPECT_TRUE(d.Ended());
    });
    Prepare(dlg);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nOpacity, 30);
}

TEST_F(BlendDialog, MasksComeMirroredAndTurnedOrNotAtAll)
{
    BlendTestDlg dlg([&](BlendTestDlg& d) {
        EXPECT_EQ(d.LoadMask(), nullptr); // none chosen
        d.SetMaskFile(m_mask);
        d.SendMessage(WM_COMMAND, CPicturePlacement::ID_ROTATE_RIGHT, 0);
        d.SendMessage(WM_COMMAND, CPicturePlacement::ID_FLIP_H, 0);
        EXPECT_EQ(d.m_nAngle, 90);
        EXPECT_TRUE(d.m_bFlipV);
        std::unique_ptr<CDib> turned(d.LoadMask());
        ASSERT_NE(turned, nullptr);
        EXPECT_EQ(turned->GetImgWidth(), 480); // 640 x 480 turned
        EXPECT_EQ(turned->GetImgHeight(), 640);
        // Another mask: upright and unmirrored again.
        d.SetMaskFile((m_install + "/blend/Soft/ramp.bmp").c_str());
        EXPECT_FALSE(d.m_bFlipH || d.m_bFlipV || d.m_nAngle);
        // No mask checked: none, whatever was chosen.
        d.CheckDlgButton(CBlendDlg::IDC_NO_MASK, BST_CHECKED);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CBlendDlg::IDC_NO_MASK, BN_CLICKED),
                      reinterpret_cast<LPARAM>(d.GetDlgItem(CBlendDlg::IDC_NO_MASK)->m_hWnd));
        EXPECT_EQ(d.LoadMask(), nullptr);
        // A mask that cannot be read: none either.
        d.CheckDlgButton(CBlendDlg::IDC_NO_MASK, BST_UNCHECKED);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CBlendDlg::IDC_NO_MASK, BN_CLICKED),
                      reinterpret_cast<LPARAM>(d.GetDlgItem(CBlendDlg::IDC_NO_MASK)->m_hWnd));
        d.SetMaskFile((m_install + "/bin/vantrel.dll").c_str());
        EXPECT_EQ(d.LoadMask(), nullptr);
        d.UpdatePreview();
        EXPECT_NE(d.GetMergedPreview(), nullptr);
    });
    Prepare(dlg);
    dlg.DoModal();
}

TEST_F(BlendDialog, AnOverhangOnTheLeftLeavesTheSameRoomOnTheRight)
{
    BlendTestDlg dlg([&](BlendTestDlg& d) {
        d.UpdatePreview();
        const CRect pic = d.m_place.m_rectPicture;
        const CRect placed = d.m_place.m_rectPlaced;
        const CRect area = d.m_place.m_rectArea;
        EXPECT_LT(placed.left, pic.left);
        EXPECT_GE(placed.left, area.left);
        EXPECT_EQ(placed.right, pic.right);
        EXPECT_NEAR(pic.left - area.left, area.right - pic.right, 1);
        CRect back;
        d.GetBlendRect(back);
        EXPECT_NEAR(back.left, -80, 3);
        EXPECT_NEAR(back.right, 320, 2);
    });
    Prepare(dlg);
    dlg.SetBlendRect(-80, 0, 320, 240);
    dlg.DoModal();
}

} // namespace
