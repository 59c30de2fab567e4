// The shadow dialog on its real template: spins, typed offsets (a negative one too), the colour
// swatch and the preview cut to its area.
#include <gtest/gtest.h>

#include "dialogs/ShadowDlg.h"
#include "platform/window/CommonDlg.h"
#include "tests/common/ShownWindow.h"
#include "tests/picdialogs/PicDialogFixture.h"

namespace {

using namespace picdlgtest;
using ShadowTestDlg = Scripted<CShadowDlg>;

class Shadow : public PicDialogFixture {
protected:
    std::unique_ptr<ShadowTestDlg> Make(const std::function<void(ShadowTestDlg&)>& script)
    {
        auto dlg = std::make_unique<ShadowTestDlg>(script);
        dlg->m_nOffsetX = 5;
        dlg->m_nOffsetY = 5;
        dlg->m_colour = RGB(10, 20, 30);
        return dlg;
    }
    static void Spin(ShadowTestDlg& d, int id, int delta)
    {
        NMUPDOWN nm{};
        nm.hdr.hwndFrom = d.GetDlgItem(id)->m_hWnd;
        nm.hdr.idFrom = static_cast<UINT_PTR>(id);
        nm.hdr.code = UDN_DELTAPOS;
        nm.iDelta = delta;
        d.SendMessage(WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&nm));
    }
};

TEST_F(Shadow, SpinsMoveTheOffsetTheOtherWay)
{
    auto dlg = Make([](ShadowTestDlg& d) {
        Spin(d, CShadowDlg::IDC_SPIN_X, 1);
        EXPECT_EQ(d.m_nOffsetX, 4);
        EXPECT_EQ(d.Text(CShadowDlg::IDC_EDIT_X), CString("4"));
        for (int i = 0; i < 7; ++i)
            Spin(d, CShadowDlg::IDC_SPIN_Y, 1);
        EXPECT_EQ(d.m_nOffsetY, -2);
        EXPECT_EQ(d.Text(CShadowDlg::IDC_EDIT_Y), CString("-2"));
        Spin(d, CShadowDlg::IDC_SPIN_Y, -3);
        EXPECT_EQ(d.m_nOffsetY, 1);
        d.Press(IDOK);
        EXPECT_TRUE(d.Ended());
    });
    EXPECT_EQ(dlg->DoModal(), IDOK);
    EXPECT_EQ(dlg->m_nOffsetX, 4);
    EXPECT_EQ(dlg->m_nOffsetY, 1);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(Shadow, ANegativeOffsetCanBeTypedAndALetterIsRefused)
{
    auto dlg = Make([&](ShadowTestDlg& d) {
        // Emptying the box and typing the sign are steps on the way, not errors.
        d.Type(CShadowDlg::IDC_EDIT_X, "");
        d.Type(CShadowDlg::IDC_EDIT_X, "-");
        EXPECT_TRUE(m_messages.empty());
        EXPECT_EQ(d.m_nOffsetX, 5);
        d.Type(CShadowDlg::IDC_EDIT_X, "-7");
        EXPECT_EQ(d.m_nOffsetX, -7);
        // A letter: the framework's message and the number before it comes back.
        d.Type(CShadowDlg::IDC_EDIT_Y, "3");
        d.Type(CShadowDlg::IDC_EDIT_Y, "3a");
        EXPECT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(d.m_nOffsetY, 3);
        EXPECT_EQ(d.Text(CShadowDlg::IDC_EDIT_Y), CString("3"));
        // A lone sign left at OK is reported and keeps the dialog open.
        d.Type(CShadowDlg::IDC_EDIT_X, "-");
        d.Press(IDOK);
        EXPECT_FALSE(d.Ended());
        EXPECT_EQ(m_messages.size(), 2u);
    });
    EXPECT_EQ(dlg->DoModal(), IDCANCEL);
}

// The colour box as shown, the dialog's controls over it: filled with the colour, and a click
// where the toolkit delivers it asks for another.
TEST_F(Shadow, TheSwatchAsksForAColourAndCancelKeepsTheOldOne)
{
    COLORREF answer = RGB(200, 0, 0);
    int button = IDCANCEL;
    int asked = 0;
    Answer([&](MvModalQuestion& q) {
        if (q.kind != MV_MODAL_COLORDIALOG)
            return IDCANCEL;
        ++asked;
        static_cast<MvCommonDialogQuestion&>(q).color = answer;
        return button;
    });
    auto shownIn = [](ShadowTestDlg& d, COLORREF colour) {
        const QImage shot = mvtest::ShownImage(d);
        CRect box = d.m_rectSwatch;
        box.DeflateRect(2, 2);
        int filled = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                filled += !shot.isNull() && shot.pixel(x, y) == mvtest::ToQRgb(colour);
        return filled == box.Width() * box.Height();
    };
    auto dlg = Make([&](ShadowTestDlg& d) {
        const CPoint inside = d.m_rectSwatch.CenterPoint();
        ASSERT_FALSE(d.m_rectSwatch.IsRectEmpty());
        d.ShowWindow(SW_SHOW);
        EXPECT_TRUE(shownIn(d, RGB(10, 20, 30))) << "the colour box is not drawn";
        ASSERT_TRUE(mvtest::ToolkitClick(d, inside));
        EXPECT_EQ(d.m_colour, RGB(10, 20, 30));
        button = IDOK;
        ASSERT_TRUE(mvtest::ToolkitClick(d, inside));
        EXPECT_EQ(d.m_colour, RGB(200, 0, 0));
        EXPECT_TRUE(shownIn(d, RGB(200, 0, 0)));
        // Elsewhere nothing is asked.
        ASSERT_TRUE(mvtest::ToolkitClick(d, CPoint(2, 2)));
    });
    dlg->DoModal();
    EXPECT_EQ(asked, 2);
}

TEST_F(Shadow, ThePreviewCutsALargePictureAndDrawsTheShadow)
{
    auto dlg = Make([](ShadowTestDlg& d) {
        const CRect area = d.m_rectPreview;
        ASSERT_FALSE(area.IsRectEmpty());
        // A black square on a picture larger than the area, opaque only where the square is.
        d.m_pPicture = std::make_unique<CDib>();
        d.m_pAlpha = std::make_unique<CDib>();
        const int w = area.Width() + 50, h = area.Height() + 40;
        ASSERT_TRUE(d.m_pPicture->InitDibData(24, w, h, 0));
        ASSERT_TRUE(d.m_pAlpha->InitDibData(8, w, h, 0));
        for (int y = 10; y < 40; ++y)
            for (int x = 10; x < 40; ++x)
                d.m_pAlpha->RowBits(h - 1 - y)[x] = 255;
        d.m_colour = RGB(0, 200, 0);
        d.m_nOffsetX = 6;
        d.m_nOffsetY = 6;
        Canvas canvas(area.right + 20, area.bottom + 20);
        d.DrawPreview(canvas.DC());
        EXPECT_EQ(d.m_pPicture->GetImgWidth(), area.Width());
        EXPECT_EQ(d.m_pPicture->GetImgHeight(), area.Height());
        EXPECT_EQ(d.m_pAlpha->GetImgWidth(), area.Width());
        EXPECT_TRUE(Near(canvas.Pixel(area.left + 20, area.top + 20), RGB(0, 0, 0)));
        EXPECT_TRUE(Near(canvas.Pixel(area.left + 43, area.top + 43), RGB(0, 200, 0), 40));
        EXPECT_TRUE(Near(canvas.Pixel(area.left + 80, area.top + 80), RGB(255, 255, 255)));
        // The swatch shows the colour.
        EXPECT_TRUE(Near(canvas.Pixel(d.m_rectSwatch.CenterPoint().x, d.m_rectSwatch.CenterPoint().y), RGB(0, 200, 0)));
    });
    dlg->DoModal();
}

} // namespace
