// The mask editor on its real templates with the staged image control: the codes it sends on
// opening and for its commands, the control's reset event, the feather bar's codes, the swallowed
// Delete key and the feathered mask that OK hands back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/ImageEditDlg.h"
#include "dibcore/Dib.h"
#include "imagectl/ImageCommands.h"
#include "tests/picdialogs/PicDialogFixture.h"

namespace {

using namespace picdlgtest;
namespace ic = imagectl;

// The editor with every code it sends recorded.
class CRecordingEditor : public CImageEditDlg {
public:
    LONG_PTR Send(LONG code) override
    {
        codes.push_back(code);
        return CImageEditDlg::Send(code);
    }
    std::vector<LONG> codes;
};
using Editor = Scripted<CRecordingEditor>;

// The feather bar with the codes it sends recorded (and not sent).
class CRecordingSlider : public CSliderDlg {
public:
    LONG_PTR Send(LONG code, LONG param) override
    {
        sent.emplace_back(code, param);
        return 0;
    }
    std::vector<std::pair<LONG, LONG>> sent;
};

class RecordingCmdUI : public CCmdUI {
public:
    explicit RecordingCmdUI(UINT id) { m_nID = id; }
    void Enable(BOOL bOn) override { enabled = bOn ? 1 : 0; }
    void SetCheck(int nCheck) override { checked = nCheck; }
    int enabled = -1; // -1: left alone
    int checked = -1;
};

class MaskEditor : public PicDialogFixture {
protected:
    void SetUp() override
    {
        PicDialogFixture::SetUp();
        ASSERT_EQ(S_OK, AfxOleRegisterServerModule((std::string(MIROVEL_STAGE_BIN) + "/image.so").c_str(), TRUE));
        m_picture = m_install + "/mask-source.bmp";
        ASSERT_TRUE(WritePicture(m_picture, 200, 160, RGB(40, 120, 200)));
    }
    static RecordingCmdUI Update(CImageEditDlg& d, UINT id)
    {
        RecordingCmdUI ui(id);
        d.UpdateCommandUI(&ui);
        return ui;
    }
    static LONG_PTR Ask(CImageEditDlg& d, LONG code) { return d.m_wndViewer.m_wndImage.CallMenuCom(code, 0, 0, 0); }
    // A rectangle dragged from a quarter to three quarters of the picture with the rectangle tool.
    static void SelectMiddle(CImageEditDlg& d)
    {
        d.DoCommand(32930);
        CImageWnd& ctl = d.m_wndViewer.m_wndImage;
        LONG w = 0, h = 0;
        ctl.GetImageSize(&w, &h);
        const float z = d.m_wndViewer.m_fZoom / 100.0f;
        auto at = [z](double x, double y) { return MAKELPARAM(static_cast<int>(x * z), static_cast<int>(y * z)); };
        ctl.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(w * 0.25, h * 0.25));
        ctl.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(w * 0.5, h * 0.5));
        ctl.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(w * 0.75, h * 0.75));
        ctl.SendMessage(WM_LBUTTONUP, 0, at(w * 0.75, h * 0.75));
    }
    // Opens the editor on the test's picture; its modal result.
    int Open(Editor& dlg)
    {
        dlg.m_strPicture = m_picture.c_str();
        int result = 0;
        dlg.Open(result);
        return result;
    }
    std::string m_picture;
};

TEST_F(MaskEditor, OpeningLoadsThePictureThenSendsAddAndFeatherViewWithAddChecked)
{
    bool ran = false;
    Editor dlg([&](Editor& d) {
        ran = true;
        ASSERT_NE(nullptr, d.m_wndViewer.m_wndImage.m_hWnd);
        EXPECT_NE(0, d.m_wndViewer.m_wndImage.GetDibPointer());
        EXPECT_EQ((std::vector<LONG>{ic::CMD_COMBINE_ADD, ic::CMD_FEATHER_VIEW}), d.codes);
        EXPECT_EQ(1, Update(d, 32927).checked);
        EXPECT_EQ(0, Update(d, 32928).checked);
        EXPECT_EQ(1, Update(d, 32930).checked);
        EXPECT_EQ(&d.m_wndViewer.m_wndImage, d.m_wndSlider.m_pControl);
        EXPECT_EQ(&d, d.m_wndViewer.m_pOwnerMaskEditor);
        EXPECT_FALSE(d.m_wndViewer.m_bShowOverview);
        // The bar sits under the toolbar and the viewer under the bar, both the client's width.
        CRect client, bar, viewer;
        d.GetClientRect(&client);
        d.m_wndSlider.GetWindowRect(&bar);
        d.m_wndViewer.GetWindowRect(&viewer);
        EXPECT_EQ(client.Width(), bar.Width());
        EXPECT_EQ(client.Width(), viewer.Width());
        EXPECT_GE(viewer.top, bar.bottom);
    });
    Open(dlg);
    EXPECT_TRUE(ran);
}

TEST_F(MaskEditor, CommandsSendTheirCodesAndKeepTheModeToolAndTraceSize)
{
    Editor dlg([&](Editor& d) {
        struct Case {
            UINT command;
            std::vector<LONG> codes;
        };
        const Case cases[] = {
            {32928, {6}},  {32929, {8}},  {32927, {7}},  {32931, {1}},  {32932, {2}},  {32941, {56}},
            {32900, {60}}, {32903, {63}}, {32937, {5}},  {32939, {58}}, {32940, {59}}, {32935, {27}},
            {32936, {28}}, {32930, {0}},  {32951, {111}}, {32933, {3}}, {32951, {111}}, {32958, {110}},
            {32944, {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.command);
            d.codes.clear();
            d.DoCommand(c.command);
            EXPECT_EQ(c.codes, d.codes);
        }
        EXPECT_EQ(32927u, d.m_nCombine);
        EXPECT_EQ(32933u, d.m_nTool);
        EXPECT_EQ(110, d.m_nTraceSize);
        // The size keeps within 100..120; choosing the tracing tool anew starts it at 110.
        for (int i = 0; i < 30; ++i)
            d.DoCommand(32951);
        EXPECT_EQ(120, d.m_nTraceSize);
        d.DoCommand(32933);
        EXPECT_EQ(120, d.m_nTraceSize);
        for (int i = 0; i < 30; ++i)
            d.DoCommand(32958);
        EXPECT_EQ(100, d.m_nTraceSize);
        d.DoCommand(32930);
        d.DoCommand(32933);
        EXPECT_EQ(110, d.m_nTraceSize);

        // Update rules: shapes keep their enabled state, size steps only with tracing, undo
        // with something to undo.
        d.DoCommand(32902);
        const RecordingCmdUI shape = Update(d, 32902);
        EXPECT_EQ(-1, shape.enabled);
        EXPECT_EQ(1, shape.checked);
        EXPECT_EQ(0, Update(d, 32951).enabled);
        EXPECT_EQ(0, Update(d, 32933).checked);
        EXPECT_EQ(-1, Update(d, 32937).enabled);
        for (int i = 0; i < 20 && Ask(d, ic::CMD_CAN_UNDO); ++i)
            d.DoCommand(32935);
        EXPECT_EQ(0, Update(d, 32935).enabled);
        SelectMiddle(d);
        EXPECT_EQ(1, Update(d, 32935).enabled);
    });
    Open(dlg);
}

TEST_F(MaskEditor, TheControlsResetMovesTheCheckToNewWithoutSendingACode)
{
    Editor dlg([&](Editor& d) {
        SelectMiddle(d);
        d.DoCommand(32929);
        ASSERT_EQ(32929u, d.m_nCombine);
        d.codes.clear();
        // Deselecting in subtract mode makes the control fire ResetViewStatus.
        d.m_wndViewer.m_wndImage.SendMessage(WM_COMMAND, 20400, 0);
        EXPECT_EQ(32928u, d.m_nCombine);
        EXPECT_EQ(1, Update(d, 32928).checked);
        EXPECT_EQ(0, Update(d, 32929).checked);
        EXPECT_TRUE(d.codes.empty());
    });
    Open(dlg);
}

TEST_F(MaskEditor, DeleteNeitherClearsTheSelectionNorClosesTheDialog)
{
    Editor dlg([&](Editor& d) {
        SelectMiddle(d);
        ASSERT_NE(0, Ask(d, ic::CMD_HAS_SELECTION));
        MSG msg{};
        msg.hwnd = d.m_wndViewer.m_wndImage.m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_DELETE;
        EXPECT_TRUE(d.PreTranslateMessage(&msg));
        EXPECT_NE(0, Ask(d, ic::CMD_HAS_SELECTION));
        EXPECT_FALSE(d.Ended());
        // Other keys take their usual way.
        msg.wParam = 'A';
        EXPECT_FALSE(d.PreTranslateMessage(&msg));
    });
    Open(dlg);
}

TEST_F(MaskEditor, OkWithARectangleReturnsA24BitMaskWhiteInsideWithAFeatheredEdge)
{
    Editor dlg([&](Editor& d) {
        SelectMiddle(d);
        d.Press(IDOK);
    });
    ASSERT_EQ(IDOK, Open(dlg));
    std::unique_ptr<CDib> mask(dlg.m_pResult);
    ASSERT_NE(nullptr, mask);
    ASSERT_EQ(24, mask->GetBitCount());
    ASSERT_EQ(200, mask->GetImgWidth());
    ASSERT_EQ(160, mask->GetImgHeight());
    auto grey = [&](int x, int y) { return mask->RowBits(mask->GetImgHeight() - 1 - y)[x * 3 + 1]; };
    EXPECT_EQ(255, grey(100, 80));
    EXPECT_EQ(0, grey(2, 2));
    EXPECT_EQ(0, grey(197, 157));
    // Across the left edge of the rectangle the mask passes through greys.
    int between = 0;
    for (int x = 0; x < 100; ++x)
        between += grey(x, 80) > 0 && grey(x, 80) < 255;
    EXPECT_GE(between, 3);
}

TEST_F(MaskEditor, OkWithoutASelectionReturnsNoMask)
{
    Editor dlg([&](Editor& d) { d.Press(IDOK); });
    EXPECT_EQ(IDOK, Open(dlg));
    EXPECT_EQ(nullptr, dlg.m_pResult);
}

class FeatherBar : public PicDialogFixture {};

TEST_F(FeatherBar, EveryScrollMessageSendsTheWidthInSteps)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 500, 100, nullptr, nullptr));
    CRecordingSlider bar;
    ASSERT_TRUE(bar.Create(&host));
    auto* scroll = static_cast<CScrollBar*>(bar.GetDlgItem(CSliderDlg::IDC_WIDTH));
    ASSERT_NE(nullptr, scroll);
    int low = -1, high = -1;
    scroll->GetScrollRange(&low, &high);
    EXPECT_EQ(0, low);
    EXPECT_EQ(100, high);
    EXPECT_EQ(50, scroll->GetScrollPos());

    // Without a control nothing is sent.
    bar.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), reinterpret_cast<LPARAM>(scroll->m_hWnd));
    EXPECT_TRUE(bar.sent.empty());
    EXPECT_EQ(51, bar.m_nPosition);

    CImageWnd control; // only its address is handed over: the recording bar sends nothing on
    bar.m_pControl = &control;
    struct Step {
        UINT code;
        UINT pos;
        LONG expected;
    };
    const Step steps[] = {
        {SB_LINELEFT, 0, 50},    {SB_LINERIGHT, 0, 51}, {SB_PAGELEFT, 0, 41},  {SB_PAGERIGHT, 0, 51},
        {SB_THUMBTRACK, 97, 97}, {SB_PAGERIGHT, 0, 100}, {SB_LINERIGHT, 0, 100}, {SB_ENDSCROLL, 0, 100},
        {SB_THUMBTRACK, 3, 3},   {SB_PAGELEFT, 0, 0},   {SB_THUMBPOSITION, 70, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.code);
        bar.sent.clear();
        bar.SendMessage(WM_HSCROLL, MAKEWPARAM(s.code, s.pos), reinterpret_cast<LPARAM>(scroll->m_hWnd));
        ASSERT_EQ(1u, bar.sent.size());
        EXPECT_EQ(ic::CMD_SET_FEATHER_WIDTH, bar.sent[0].first);
        EXPECT_EQ(s.expected, bar.sent[0].second);
        EXPECT_EQ(s.expected, scroll->GetScrollPos());
        EXPECT_EQ(s.expected, bar.m_nPosition);
    }

    // The check box toggles the mode and sends it.
    bar.sent.clear();
    CWnd* check = bar.GetDlgItem(CSliderDlg::IDC_MODE);
    ASSERT_NE(nullptr, check);
    for (int i = 0; i < 2; ++i)
        bar.SendMessage(WM_COMMAND, MAKEWPARAM(CSliderDlg::IDC_MODE, BN_CLICKED), reinterpret_cast<LPARAM>(check->m_hWnd));
    EXPECT_EQ((std::vector<std::pair<LONG, LONG>>{{ic::CMD_SET_FEATHER_MODE, 1}, {ic::CMD_SET_FEATHER_MODE, 0}}),
              bar.sent);
    bar.m_pControl = nullptr;
    bar.DestroyWindow();
    host.DestroyWindow();
}

} // namespace
