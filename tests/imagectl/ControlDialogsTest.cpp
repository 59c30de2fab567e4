// The control's rotation dialog and about box, on the staged resource library: the dial's press
// and typing tables, the paint before a preview exists, and the rotation OK applies.
#include <gtest/gtest.h>

#include <memory>

#include "imagectl/ImageAboutDlg.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/RotateAngleDlg.h"
#include "imagectl/UndoRecord.h"
#include "platform/window/Messages.h"
#include "platform/window/WindowDC.h"
#include "tests/common/TestSupport.h"
#include "tests/imagectl/ImageTestSupport.h"

namespace imagedialogs {

namespace ic = imagectl;

// Checks how the rotation dialog turns presses and typed text into an angle, how the rotate
// command applies it, and what the about box says. The dial arithmetic is called statically,
// without a window. The dialog tests create the dialog modeless, so they can send it messages and
// read its members at once. RotateCommand lets the command open the dialog modally and answers it
// from a timer, which has to be running before the command is called.
TEST(RotateDial, PressesGiveTheAngleClockwiseFromStraightUp)
{
    struct Case {
        CPoint pt;
        int angle;
    };
    // Angles are measured around (130, 130) and rounded to whole degrees. For (229, 140) the
    // offset is 99 right and 10 down, 5.77 degrees past 90, which gives 96; one pixel down at 100
    // right is 0.57 degrees and gives 91.
    for (const Case& c :
         {Case{{230, 130}, 90}, Case{{130, 31}, 0}, Case{{130, 229}, 180}, Case{{31, 130}, -90},
          Case{{230, 131}, 91}, Case{{229, 140}, 96}, Case{{60, 60}, -45}})
        EXPECT_EQ(c.angle, CRotateAngleDlg::AngleOf(c.pt)) << c.pt.x << "," << c.pt.y;
    // The dial has a radius of 100, edge included: (130, 30) is on it, while (230, 131) is 100.005
    // away and off it, though AngleOf still answers for that point.
    EXPECT_FALSE(CRotateAngleDlg::OnDial(CPoint(231, 130)));
    EXPECT_FALSE(CRotateAngleDlg::OnDial(CPoint(230, 131)));
    EXPECT_TRUE(CRotateAngleDlg::OnDial(CPoint(229, 140)));
    EXPECT_TRUE(CRotateAngleDlg::OnDial(CPoint(130, 30)));
}

class RotateDialog : public imagetest::DialogHost {
protected:
    int Edit(CRotateAngleDlg& dlg)
    {
        // GetDlgItemInt returns an unsigned value; the cast brings back negative entries such as
        // -45.
        return static_cast<int>(dlg.GetDlgItemInt(CRotateAngleDlg::kAngleEdit));
    }
    void Click(CRotateAngleDlg& dlg, CPoint pt)
    {
        dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        dlg.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    }
};

TEST_F(RotateDialog, PressesWriteTheBoxAndTypingIsBroughtIntoOneTurn)
{
    CRotateAngleDlg dlg(&m_top);
    ASSERT_TRUE(dlg.Create(CRotateAngleDlg::IDD, &m_top));
    Click(dlg, CPoint(230, 130));
    EXPECT_EQ(90, dlg.m_nAngle);
    EXPECT_EQ(90, Edit(dlg));
    EXPECT_EQ(nullptr, CWnd::GetCapture());
    // A drag leaves the dial and keeps following; the box shows -45, the angle kept is 315.
    dlg.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(130, 229));
    EXPECT_EQ(180, dlg.m_nAngle);
    // The pointer is 130 left and 130 up from the centre, far off the dial, which gives -45. The
    // stored angle is 360 - 45 = 315.
    dlg.SendMessage(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(0, 0));
    dlg.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(0, 0));
    EXPECT_EQ(-45, Edit(dlg));
    EXPECT_EQ(315, dlg.m_nAngle);
    // Off the dial and at its centre nothing changes.
    Click(dlg, CPoint(231, 130));
    // The centre has no direction, so a press there must not set an angle.
    Click(dlg, CPoint(130, 130));
    EXPECT_EQ(315, dlg.m_nAngle);
    EXPECT_EQ(-45, Edit(dlg));

    struct Typed {
        const char* text;
        int angle;
    };
    for (const Typed& t :
         {Typed{"725", 5}, Typed{"-30", 330}, Typed{"360", 360}, Typed{"-720", 0}, Typed{"x", 0}}) {
        // Setting the text notifies the dialog as typing would, so the angle follows without OK.
        // 725 loses two turns and -30 gains one; exactly 360 stays 360, and text that is no number
        // counts as 0.
        dlg.SetDlgItemText(CRotateAngleDlg::kAngleEdit, t.text);
        EXPECT_EQ(t.angle, dlg.m_nAngle) << t.text;
    }
    dlg.DestroyWindow();
}

TEST_F(RotateDialog, APaintBeforeThePreviewExistsDrawsTheDialAndKnobOnly)
{
    CRotateAngleDlg dlg(&m_top);
    ASSERT_TRUE(dlg.Create(CRotateAngleDlg::IDD, &m_top));
    dlg.ShowWindow(SW_SHOW);
    dlg.UpdateWindow();
    dlg.SetDlgItemText(CRotateAngleDlg::kAngleEdit, "90");
    ASSERT_EQ(nullptr, dlg.m_pPreview);
    // At 90 degrees the 10 x 10 knob is centred on (224, 130), 94 pixels right of the dial's
    // centre.
    EXPECT_EQ(CRect(219, 125, 229, 135), dlg.m_rectKnob);
    CClientDC dc(&dlg);
    EXPECT_EQ(RGB(255, 255, 0), dc.GetPixel(224, 130)); // the knob's yellow centre
    dlg.DestroyWindow();
}

class RotateCommand : public RotateDialog {
public:
    // Answers the modal dialog once it is up: types the angle and presses OK.
    static void Answer(HWND, UINT, UINT_PTR id, DWORD)
    {
        // The timer can fire before the dialog is up or has its edit box. Returning without
        // killing the timer tries again at the next tick.
        CWnd* active = CWnd::GetActiveWindow();
        if (!active || !active->GetDlgItem(CRotateAngleDlg::kAngleEdit))
            return;
        ::KillTimer(nullptr, id);
        active->GetDlgItem(CRotateAngleDlg::kAngleEdit)->SetWindowText(s_typed);
        // Posted, not sent, so this callback returns before the dialog handles OK and closes.
        active->PostMessage(WM_COMMAND, IDOK, 0);
    }
    // A timer callback is a plain function with no fixture at hand, so the text to type travels in
    // a static.
    static const char* s_typed;
};
const char* RotateCommand::s_typed = "";

TEST_F(RotateCommand, OkTurnsThePictureByTheAngleTypedModuloATurn)
{
    const std::string dir = mvtest::MakeTempDir("rotdlg");
    const std::string path = dir + "/p.bmp";
    ASSERT_TRUE(imagetest::WriteSolid(path, 60, 40, RGB(10, 20, 30)));
    std::unique_ptr<CImageCtrl, void (*)(CImageCtrl*)> ctl(new CImageCtrl,
                                                           [](CImageCtrl* c) { c->Release(); });
    ASSERT_TRUE(ctl->InitImageOcx(path.c_str(), FALSE, FALSE));
    s_typed = "450"; // a quarter turn after the whole one
    ::SetTimer(nullptr, 0, 10, &RotateCommand::Answer);
    // Blocks in the dialog's loop until the timer answers. 450 is one turn plus 90 degrees, so the
    // 60 x 40 picture becomes 40 x 60, recorded as a single undo step.
    ctl->CallMenuCom(ic::CMD_ROTATE_DIALOG, 0, 0, 0);
    EXPECT_EQ(CSize(40, 60), ctl->m_pDoc->GetImageSize());
    EXPECT_EQ(1u, ctl->m_undo.size());
}

TEST(AboutBox, NamesTheControlAndItsBuildWithOneBlankBetween)
{
    const CString text = CImageAboutDlg::Text();
    EXPECT_EQ(0, text.Find("Image Control Build "));
    // The prefix is 20 characters long, so something must follow it.
    EXPECT_GT(text.GetLength(), 20);
}

} // namespace imagedialogs
