// The colour popup driven by its mouse messages (layout, hit test, notifications, what it redraws,
// its help pop-ups) and the page view's object dialog commands that show and hide it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <QImage>

#include "document/PalRect.h"
#include "frame/ColorPopup.h"
#include "platform/shell/HtmlHelp.h"
#include "platform/window/MessageBox.h"
#include "tests/common/ShownWindow.h"
#include "tests/view/ViewTestSupport.h"

namespace {

using viewtest::ViewFixture;

// The popup's owner: records the notifications and the colour the popup holds while sending.
class PopupOwner : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CColorPopup::WM_COLOR_POPUP_NOTIFY) {
            codes.push_back(wParam);
            if (m_pPopup)
                selectedWhileSent.push_back(m_pPopup->m_crSelected);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    CColorPopup* m_pPopup = nullptr;
    std::vector<WPARAM> codes;
    std::vector<COLORREF> selectedWhileSent;
};

class ObjectDialog : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "owner", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
        m_popup = std::make_unique<CColorPopup>(&m_owner);
        m_owner.m_pPopup = m_popup.get();
        ASSERT_TRUE(m_popup->Create());
        // A swatch area 143 pixels wide: 13-pixel swatches.
        CWnd* pArea = m_popup->GetDlgItem(CColorPopup::IDC_COLOR_SWATCHES);
        ASSERT_NE(pArea, nullptr);
        pArea->MoveWindow(10, 40, 143, 14);
        m_popup->LayOut();
        m_popup->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        MvSetModalHook(nullptr);
        m_popup->DestroyWindow();
        m_popup.reset();
        m_owner.DestroyWindow();
        ViewFixture::TearDown();
    }
    void Send(UINT message, CPoint pt) { m_popup->SendMessage(message, 0, MAKELPARAM(pt.x, pt.y)); }
    std::vector<COLORREF> Pixels()
    {
        CClientDC dc(m_popup.get());
        std::vector<COLORREF> out;
        CRect client;
        m_popup->GetClientRect(&client);
        for (int y = 0; y < client.bottom; y += 1)
            for (int x = 0; x < client.right; x += 1)
                out.push_back(dc.GetPixel(x, y));
        return out;
    }
    int Enabled(UINT nID)
    {
        struct Probe : CCmdUI {
            void Enable(BOOL bOn) override { n = bOn ? 1 : 0; }
            int n = -1;
        } ui;
        ui.m_nID = nID;
        ui.DoUpdate(&View(), FALSE);
        return ui.n;
    }

    PopupOwner m_owner;
    std::unique_ptr<CColorPopup> m_popup;
};

TEST_F(ObjectDialog, SwatchesAreAnEleventhOfTheAreaWithFivePixelGaps)
{
    const CColorPopup& p = *m_popup;
    EXPECT_EQ(p.m_rcSwatches, CRect(10, 40, 153, 54));
    EXPECT_EQ(p.SwatchRect(0), CRect(10, 40, 23, 54));
    EXPECT_EQ(p.SwatchRect(1), CRect(28, 40, 41, 54));
    EXPECT_EQ(p.SwatchRect(7), CRect(136, 40, 149, 54));
    EXPECT_EQ(p.SwatchRect(8), CRect(10, 60, 23, 74));
    EXPECT_EQ(p.m_nLastColor, 15);
    EXPECT_EQ(p.m_crColors[0], RGB(0, 194, 144));
    EXPECT_EQ(p.m_crColors[15], RGB(0, 0, 0));
    EXPECT_EQ(p.m_nSelectedKind, CColorPopup::kSwatch);
    CString text;
    p.GetDlgItem(CColorPopup::IDC_COLOR_BUTTON_TOP)->GetWindowText(text);
    CString expected;
    ASSERT_TRUE(expected.LoadString(CColorPopup::IDS_BUTTON_TOP));
    EXPECT_EQ(text, expected);
}

TEST_F(ObjectDialog, ClicksNotifyByKindBeforeTheSelectionChanges)
{
    const CPoint second = m_popup->SwatchRect(9).CenterPoint();
    Send(WM_LBUTTONDOWN, second);
    Send(WM_LBUTTONDOWN, second);
    // A gap between swatches and the space beside the area send nothing.
    Send(WM_LBUTTONDOWN, CPoint(25, 45));
    Send(WM_LBUTTONDOWN, CPoint(2, 45));
    Send(WM_LBUTTONDOWN, m_popup->m_rcButtonTop.CenterPoint());
    Send(WM_LBUTTONDOWN, m_popup->m_rcButtonBottom.CenterPoint());
    EXPECT_EQ(m_owner.codes, (std::vector<WPARAM>{0, 0, 5, 4}));
    // The first notification still saw the colour selected before it.
    ASSERT_EQ(m_owner.selectedWhileSent.size(), 4U);
    EXPECT_EQ(m_owner.selectedWhileSent[0], RGB(0, 194, 144));
    EXPECT_EQ(m_owner.selectedWhileSent[1], RGB(0, 255, 255));
    EXPECT_EQ(m_popup->m_nSelectedKind, CColorPopup::kBottomButton);
}

TEST_F(ObjectDialog, HitTestLastMatchWins)
{
    struct Case {
        CPoint pt;
        int kind;
        COLORREF colour;
    };
    CColorPopup& p = *m_popup;
    for (const Case& k : {Case{p.SwatchRect(4).TopLeft(), CColorPopup::kSwatch, RGB(255, 0, 0)},
                          Case{p.SwatchRect(15).CenterPoint(), CColorPopup::kSwatch, RGB(0, 0, 0)},
                          Case{CPoint(24, 41), CColorPopup::kNone, 0},
                          Case{p.m_rcButtonTop.TopLeft(), CColorPopup::kTopButton, 0}}) {
        p.m_crCurrent = 0;
        p.HitTest(k.pt);
        EXPECT_EQ(p.m_nHitKind, k.kind) << k.pt.x << ',' << k.pt.y;
        EXPECT_EQ(p.m_crCurrent, k.colour) << k.pt.x << ',' << k.pt.y;
    }
}

TEST_F(ObjectDialog, AMoveWithinASwatchRedrawsNothing)
{
    m_popup->UpdateWindow();
    const CRect s = m_popup->SwatchRect(3);
    Send(WM_MOUSEMOVE, s.TopLeft() + CPoint(2, 2));
    const std::vector<COLORREF> before = Pixels();
    EXPECT_EQ(m_popup->m_rcHover, s);
    Send(WM_MOUSEMOVE, s.TopLeft() + CPoint(8, 9));
    EXPECT_EQ(Pixels(), before);
    // Another swatch is framed raised: its top-left pixel turns white.
    Send(WM_MOUSEMOVE, m_popup->SwatchRect(4).CenterPoint());
    CClientDC dc(m_popup.get());
    EXPECT_EQ(dc.GetPixel(m_popup->SwatchRect(4).left, m_popup->SwatchRect(4).top), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(s.left, s.top), RGB(255, 255, 128));
}

// The popup as shown, its controls over it, kept as a picture (MIROVEL_SHOT_DIR, else the test's
// temporary folder): every swatch of both rows shows its preset colour and takes a click where the
// toolkit delivers it, and the buttons show their texts' frames.
TEST_F(ObjectDialog, ThePaintedPopup)
{
    // The template's own layout.
    CColorPopup popup(&m_owner);
    ASSERT_TRUE(popup.Create());
    popup.ShowWindow(SW_SHOW);
    const QImage shot = mvtest::ShownImage(popup);
    ASSERT_FALSE(shot.isNull());
    const char* dir = std::getenv("MIROVEL_SHOT_DIR");
    const std::string path = std::string(dir ? dir : ::testing::TempDir().c_str()) + "/colour-popup.png";
    EXPECT_TRUE(shot.save(QString::fromStdString(path)));
    for (int i = 0; i < CColorPopup::kColorCount; ++i) {
        const CPoint c = popup.SwatchRect(i).CenterPoint();
        const COLORREF want = popup.m_crColors[i];
        EXPECT_EQ(QColor(shot.pixel(c.x, c.y)), QColor(GetRValue(want), GetGValue(want), GetBValue(want))) << i;
    }
    const CRect top = popup.m_rcButtonTop;
    EXPECT_EQ(QColor(shot.pixel(top.left, top.CenterPoint().y)), QColor(0, 0, 0));
    // The second row stays clear of the bottom button's etched line.
    EXPECT_LT(popup.SwatchRect(15).bottom, popup.m_rcButtonBottom.top - 7);
    for (int i : {0, 5, 8, 15}) {
        m_owner.codes.clear();
        ASSERT_TRUE(mvtest::ToolkitClick(popup, popup.SwatchRect(i).CenterPoint())) << i;
        EXPECT_EQ(m_owner.codes, std::vector<WPARAM>{0}) << "swatch " << i << " took no click";
        EXPECT_EQ(popup.m_crSelected, popup.m_crColors[i]) << i;
    }
    popup.DestroyWindow();
}

TEST_F(ObjectDialog, F1AsksTheControlsHelpTopic)
{
    std::vector<UINT> topics;
    MvSetModalHook([&](MvModalQuestion& q) {
        if (q.kind != MV_MODAL_HELPPOPUP)
            return MV_MODAL_ASK_USER;
        topics.push_back(q.type);
        EXPECT_FALSE(q.text.IsEmpty());
        return IDOK;
    });
    EXPECT_TRUE(m_popup->ShowHelpPopup(CColorPopup::IDC_COLOR_SWATCHES));
    CWnd* pTop = m_popup->GetDlgItem(CColorPopup::IDC_COLOR_BUTTON_TOP);
    CRect r;
    pTop->GetWindowRect(&r);
    MSG msg{m_popup->GetSafeHwnd(), WM_KEYDOWN, VK_F1, 0, 0, r.CenterPoint()};
    EXPECT_TRUE(m_popup->PreTranslateMessage(&msg));
    EXPECT_EQ(topics, (std::vector<UINT>{0x60000 + 5271, 0x60000 + 5272}));
}

TEST_F(ObjectDialog, HelpPopupTextsComeFromTheHelpFolder)
{
    const std::string dir = ::testing::TempDir() + "popuphelp";
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir + "/popups.txt");
        out << "0x61490 Pick a colour.\r\n0x61491   Clears the colour.  \n";
    }
    EXPECT_EQ(HelpPopupText(dir.c_str(), 0x61490), "Pick a colour.");
    EXPECT_EQ(HelpPopupText(dir.c_str(), 0x61491), "Clears the colour.");
    EXPECT_EQ(HelpPopupText(dir.c_str(), 0x61492), kNoPopupHelp);
    EXPECT_EQ(HelpPopupText((dir + "/missing").c_str(), 0x61490), kNoPopupHelp);
    std::filesystem::remove_all(dir);
}

TEST_F(ObjectDialog, AClickColoursTheSelectedShapeAsTheTitleSaysOneStepEach)
{
    constexpr COLORREF kRed = RGB(255, 0, 0), kOrange = RGB(255, 128, 64), kPicked = RGB(10, 20, 30);
    MvSetModalHook([&](MvModalQuestion& q) {
        if (MvCommonDialogQuestion* c = MvAsCommonDialog(q); c && c->kind == MV_MODAL_COLORDIALOG) {
            c->color = kPicked;
            return IDOK;
        }
        return MV_MODAL_ASK_USER;
    });
    struct Case {
        UINT command;
        bool pen;  // the outline takes the colour
        bool fill; // the inside takes it
    };
    for (const Case& c : {Case{ID_COLOR_POPUP_8, true, true}, Case{ID_COLOR_POPUP_9, false, true},
                          Case{ID_COLOR_POPUP_10, true, false}}) {
        CPalObj* r = AddRect(10, 10, 100, 100);
        View().SelectPalObj(r, FALSE, TRUE);
        Command(c.command);
        CColorPopup* p = View().m_pObjectDlg;
        ASSERT_TRUE(p->IsWindowVisible());
        const int steps = Doc().GetUndoCount();
        auto coloured = [&](COLORREF cr) {
            const bool pen = r->m_effect.m_bPen && r->m_effect.m_logPen.lopnColor == cr;
            const bool fill = r->m_effect.m_nFillType == CEffect::kFillColour && r->m_effect.m_crFill == cr;
            return pen == c.pen && fill == c.fill;
        };
        // A click on the red swatch.
        const CPoint red = p->SwatchRect(4).CenterPoint();
        p->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(red.x, red.y));
        EXPECT_TRUE(coloured(kRed)) << c.command;
        EXPECT_EQ(Doc().GetUndoCount(), steps + 1);
        // The keys: the next swatch, then Return.
        for (WPARAM key : {WPARAM(VK_RIGHT), WPARAM(VK_RETURN)}) {
            MSG m{p->GetSafeHwnd(), WM_KEYDOWN, key, 0, 0, CPoint(0, 0)};
            EXPECT_TRUE(p->PreTranslateMessage(&m));
        }
        EXPECT_TRUE(coloured(kOrange)) << c.command;
        EXPECT_EQ(Doc().GetUndoCount(), steps + 2);
        // "More Colours..." applies what the colour dialog gives.
        p->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(p->m_rcButtonBottom.CenterPoint().x, p->m_rcButtonBottom.CenterPoint().y));
        EXPECT_TRUE(coloured(kPicked)) << c.command;
        EXPECT_EQ(Doc().GetUndoCount(), steps + 3);
        // Undo steps back one click at a time.
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(coloured(kOrange)) << c.command;
        Command(ID_EDIT_UNDO);
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(r->m_effect.m_nFillType, CEffect::kNoFill);
        EXPECT_EQ(r->m_effect.m_logPen.lopnColor, RGB(0, 0, 0));
        // "No Colour" takes away what the title names.
        p->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(p->m_rcButtonTop.CenterPoint().x, p->m_rcButtonTop.CenterPoint().y));
        EXPECT_EQ(r->m_effect.m_bPen == FALSE, c.pen) << c.command;
        p->ShowWindow(SW_HIDE);
    }
}

TEST_F(ObjectDialog, TheViewShowsAndHidesItsDialogByMode)
{
    CPalObj* r = AddRect(10, 10, 100, 100);
    View().SelectPalObj(r, FALSE, TRUE);
    EXPECT_EQ(Enabled(ID_COLOR_POPUP_8), 1);
    EXPECT_EQ(Enabled(ID_COLOR_POPUP_9), 1);
    Command(ID_COLOR_POPUP_9);
    CColorPopup* pDlg = View().m_pObjectDlg;
    ASSERT_TRUE(pDlg->GetSafeHwnd());
    EXPECT_TRUE(pDlg->IsWindowVisible());
    EXPECT_EQ(View().m_nObjectDlgMode, 9);
    CString title, expected;
    pDlg->GetWindowText(title);
    ASSERT_TRUE(expected.LoadString(16021));
    EXPECT_EQ(title, expected);
    // A rotated rectangle breaks the right-angle rule: mode 9 is hidden at the next update.
    r->SetAngle(PalGeo::kDegree * 10);
    EXPECT_EQ(Enabled(ID_COLOR_POPUP_10), 0);
    EXPECT_TRUE(pDlg->IsWindowVisible());
    EXPECT_EQ(Enabled(ID_COLOR_POPUP_9), 0);
    EXPECT_FALSE(pDlg->IsWindowVisible());
    // Mode 8 stays for any single object that is not a group.
    Command(ID_COLOR_POPUP_8);
    EXPECT_TRUE(pDlg->IsWindowVisible());
    EXPECT_EQ(Enabled(ID_COLOR_POPUP_9), 0);
    EXPECT_TRUE(pDlg->IsWindowVisible());
    // A picture has no colour the popup could set: all three are off and the popup goes.
    RegisterPageControls();
    CPalOleObj* pPicture = AddPicture(CRect(400, 10, 500, 100), 40, 30);
    ASSERT_NE(pPicture, nullptr);
    View().SelectPalObj(pPicture, FALSE, TRUE);
    for (UINT id : {ID_COLOR_POPUP_8, ID_COLOR_POPUP_9, ID_COLOR_POPUP_10})
        EXPECT_EQ(Enabled(id), 0) << id;
    EXPECT_FALSE(pDlg->IsWindowVisible());
    Command(ID_COLOR_POPUP_8);
    EXPECT_FALSE(pDlg->IsWindowVisible());
    View().DeselectAllBut(nullptr, TRUE);
    EXPECT_EQ(Enabled(ID_COLOR_POPUP_8), 0);
    EXPECT_FALSE(pDlg->IsWindowVisible());
    // The right-angle rule as a table: a quarter turn passes, a line never does.
    auto* pLine = AddRect(200, 10, 300, 100);
    pLine->SetAngle(PalGeo::kQuarterTurn);
    View().SelectPalObj(pLine, FALSE, TRUE);
    EXPECT_EQ(Enabled(ID_COLOR_POPUP_10), 1);
}

} // namespace
