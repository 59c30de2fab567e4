// The cut-out pane on the real image control: the command table and its update rules, the
// preparation worker around loads, runs and destruction, and the result picture for composing.
#include <filesystem>

#include <cstdio>
#include <memory>

#include "app/EditorMessages.h"
#include "imagectl/ImageCommands.h"
#include "tests/common/TestSupport.h"
#include "tests/common/TruthPhotos.h"
#include "tests/modes/ModesTestSupport.h"

namespace picturedittest {

namespace ic = imagectl;
using modestest::CRecordingPictureEdit;
using modestest::RecordingCmdUI;

class PictureEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        modestest::RegisterImageControl();
        m_dir = mvtest::MakeTempDir("picedit");
        ASSERT_TRUE(m_host.CreateHost(640, 480));
        m_pane = std::make_unique<CRecordingPictureEdit>();
        ASSERT_TRUE(m_pane->Create(&m_host));
        m_pane->MoveWindow(0, 0, 600, 440);
        m_pane->ShowWindow(SW_SHOW);
        ASSERT_NE(nullptr, m_pane->m_wndViewer.m_wndImage.m_hWnd);
        MvSetModalHook([this](MvModalQuestion& q) {
            m_messages.push_back(q.text.GetString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        MvSetModalHook(nullptr);
        m_pane.reset();
        m_host.DestroyWindow();
    }
    std::string Picture(const std::string& name, int w, int h)
    {
        return modestest::WritePicture(m_dir + "/" + name, w, h);
    }
    void Load(const std::string& path)
    {
        ASSERT_TRUE(m_pane->LoadPicture(path.c_str()));
        m_pane->codes.clear();
    }
    RecordingCmdUI Update(UINT id)
    {
        RecordingCmdUI ui(id);
        m_pane->UpdateCommandUI(&ui);
        return ui;
    }
    LONG_PTR Ask(LONG code) { return m_pane->m_wndViewer.m_wndImage.CallMenuCom(code, 0, 0, 0); }
    // A selection of the picture's middle, dragged with the rectangle tool in refining mode.
    void SelectMiddle()
    {
        m_pane->DoCommand(34101);
        m_pane->DoCommand(32930);
        LONG w = 0, h = 0;
        CImageWnd& ctl = m_pane->m_wndViewer.m_wndImage;
        ctl.GetImageSize(&w, &h);
        const float z = m_pane->m_wndViewer.m_fZoom / 100.0f;
        auto at = [z](double x, double y) { return MAKELPARAM(static_cast<int>(x * z), static_cast<int>(y * z)); };
        ctl.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(w * 0.25, h * 0.25));
        ctl.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(w * 0.5, h * 0.5));
        ctl.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(w * 0.75, h * 0.75));
        ctl.SendMessage(WM_LBUTTONUP, 0, at(w * 0.75, h * 0.75));
        ASSERT_NE(0, Ask(ic::CMD_HAS_SELECTION));
    }

    modestest::EditorResources m_resources;
    modestest::CHostWnd m_host;
    std::unique_ptr<CRecordingPictureEdit> m_pane;
    std::string m_dir;
    std::vector<std::string> m_messages;
};

TEST_F(PictureEdit, LoadingSelectsAddStrokesAndForegroundAndFitsThePicture)
{
    ASSERT_TRUE(m_pane->LoadPicture(Picture("a.bmp", 300, 200).c_str()));
    EXPECT_EQ((std::vector<LONG>{7, 64, 68}), m_pane->codes);
    EXPECT_EQ(32927u, m_pane->m_nCombine);
    EXPECT_EQ(32898u, m_pane->m_nTool);
    EXPECT_EQ(0, m_pane->m_nEditTarget);
    EXPECT_FLOAT_EQ(m_pane->m_wndViewer.m_fFitZoom, m_pane->m_wndViewer.m_fZoom);
    m_pane->WaitForWorker();
    EXPECT_EQ(nullptr, m_pane->m_hWorker);
}

TEST_F(PictureEdit, CommandsSendTheirCodesAndKeepTheToolState)
{
    Load(Picture("a.bmp", 120, 90));
    struct Case {
        UINT command;
        std::vector<LONG> codes;
    };
    const Case cases[] = {
        {32897, {54}},   {32930, {0}},    {32931, {1}},  {32932, {2}},  {32941, {56}}, {32934, {84}},
        {32927, {7}},    {32929, {8}},    {32937, {5}},  {32959, {53}}, {32952, {47}}, {32957, {52}},
        {32960, {21}},   {33050, {68}},   {33051, {69}}, {34100, {71}}, {32947, {43}}, {32942, {43}},
        {32943, {39}},   {32942, {39}},   {32900, {}},   {32928, {}},   {32938, {}},   {33053, {74, 7, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        m_pane->codes.clear();
        m_pane->DoCommand(c.command);
        EXPECT_EQ(c.codes, m_pane->codes);
    }
    EXPECT_EQ(32943u, m_pane->m_nBrush);
    EXPECT_EQ(32898u, m_pane->m_nTool); // 33053 ends with the stroke tool
    EXPECT_EQ(32927u, m_pane->m_nCombine);
    EXPECT_EQ(32957u, m_pane->m_nOverlay);
    EXPECT_EQ(1, m_pane->m_nEditTarget);
}

TEST_F(PictureEdit, RefiningWithTheStrokeToolTakesThePolygonAndRaisesALowZoom)
{
    // A large picture fits below 100 %.
    Load(Picture("big.bmp", 2400, 1800));
    ASSERT_LT(m_pane->m_wndViewer.m_fZoom, 100.0f);
    m_pane->DoCommand(34101);
    EXPECT_EQ((std::vector<LONG>{70, 2}), m_pane->codes);
    EXPECT_EQ(32932u, m_pane->m_nTool);
    EXPECT_EQ(2, m_pane->m_nEditTarget);
    EXPECT_FLOAT_EQ(100.0f, m_pane->m_wndViewer.m_fZoom);
    // Again from the polygon tool: no tool change.
    m_pane->codes.clear();
    m_pane->DoCommand(34101);
    EXPECT_EQ((std::vector<LONG>{70}), m_pane->codes);
}

TEST_F(PictureEdit, TraceSizeFollowsOnlyTheTracingToolAndStaysInItsRange)
{
    Load(Picture("a.bmp", 120, 90));
    EXPECT_EQ(0, Update(32951).enabled);
    m_pane->DoCommand(32933);
    EXPECT_EQ(110, m_pane->m_nTraceSize);
    EXPECT_EQ(1, Update(32951).enabled);
    EXPECT_EQ(1, Update(32958).enabled);
    for (int i = 0; i < 15; ++i)
        m_pane->DoCommand(32951);
    EXPECT_EQ(120, m_pane->m_nTraceSize);
    for (int i = 0; i < 30; ++i)
        m_pane->DoCommand(32958);
    EXPECT_EQ(100, m_pane->m_nTraceSize);
    // Choosing the tracing tool again keeps the size; choosing it anew resets it.
    m_pane->DoCommand(32933);
    EXPECT_EQ(100, m_pane->m_nTraceSize);
    m_pane->DoCommand(32930);
    m_pane->DoCommand(32933);
    EXPECT_EQ(110, m_pane->m_nTraceSize);
}

TEST_F(PictureEdit, WithoutAPictureEveryForwardedCommandIsDisabled)
{
    for (UINT id = 32897; id <= 32960; ++id)
        EXPECT_EQ(0, Update(id).enabled) << id;
    for (UINT id = 33050; id <= 33053; ++id)
        EXPECT_EQ(0, Update(id).enabled) << id;
}

TEST_F(PictureEdit, UpdateRulesFollowTheEditTargetAndTheControl)
{
    Load(Picture("a.bmp", 160, 120));
    // Marking: strokes enabled, refining tools not; no marker yet.
    EXPECT_EQ(1, Update(32898).enabled);
    EXPECT_EQ(1, Update(32898).checked);
    EXPECT_EQ(0, Update(32925).enabled);
    EXPECT_EQ(0, Update(32934).enabled);
    EXPECT_EQ(0, Update(33052).enabled);
    EXPECT_EQ(0, Update(33053).enabled);
    EXPECT_EQ(1, Update(33050).checked);
    EXPECT_EQ(-1, Update(33050).enabled);
    EXPECT_EQ(0, Update(32943).enabled); // brushes only with the marker-brush tool
    m_pane->DoCommand(32942);
    EXPECT_EQ(1, Update(32943).enabled);
    EXPECT_EQ(1, Update(32943).checked);
    // Refining with a selection.
    SelectMiddle();
    EXPECT_EQ(0, Update(32898).enabled);
    EXPECT_EQ(1, Update(32925).enabled);
    EXPECT_EQ(1, Update(32926).enabled);
    EXPECT_EQ(1, Update(32934).enabled);
    EXPECT_EQ(1, Update(32897).enabled);
    EXPECT_EQ(1, Update(32935).enabled); // the selection is an undoable step
}

TEST_F(PictureEdit, PanningEndsWhenAnotherToolIsChosen)
{
    Load(Picture("a.bmp", 160, 120));
    m_pane->DoCommand(32899);
    EXPECT_TRUE(m_pane->m_wndViewer.m_bPanMode);
    EXPECT_EQ(1, Update(32899).checked);
    EXPECT_TRUE(m_pane->m_wndViewer.m_bPanMode);
    m_pane->DoCommand(32930);
    EXPECT_EQ(0, Update(32899).checked);
    EXPECT_FALSE(m_pane->m_wndViewer.m_bPanMode);
}

// While marking the Delete key takes the marks of the kind being painted (a step that marking's undo
// takes back); while refining it clears the selected area and marks the pane modified.
TEST_F(PictureEdit, TheDeleteKeyTakesTheMarksWhileMarkingAndClearsTheSelectedAreaWhileRefining)
{
    struct Case {
        UINT target; // 33050 Keep, 33051 Remove, 34101 refining with a selection
        LONG code;
        BOOL modified;
    };
    for (const Case c : {Case{33050, ic::CMD_DELETE, FALSE}, Case{33051, ic::CMD_DELETE, FALSE},
                         Case{34101, ic::CMD_CLEAR, TRUE}}) {
        SCOPED_TRACE(c.target);
        Load(Picture("a.bmp", 160, 120));
        if (c.target == 34101)
            SelectMiddle();
        else
            m_pane->DoCommand(c.target);
        m_pane->codes.clear();
        MSG msg{};
        msg.hwnd = m_pane->m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_DELETE;
        EXPECT_TRUE(m_pane->PreTranslateMessage(&msg));
        EXPECT_EQ((std::vector<LONG>{c.code}), m_pane->codes);
        EXPECT_EQ(c.modified, m_pane->m_bModified);
        // Other keys go their usual way.
        msg.wParam = 'A';
        EXPECT_FALSE(m_pane->PreTranslateMessage(&msg));
    }
}

// Refining raises a low zoom to 100 %; marking again shows the picture at the zoom and place it had,
// unless the zoom was changed while refining.
TEST_F(PictureEdit, MarkingAgainGivesBackTheZoomAndPlaceThatRefiningRaised)
{
    Load(Picture("big.bmp", 2400, 1800));
    CViewerPane& viewer = m_pane->m_wndViewer;
    CWnd& ctl = viewer.m_wndImage;
    struct Case {
        UINT zoom; // 0 fit
        CPoint scroll;
        UINT refining; // a zoom chosen while refining, 0 none
    };
    for (const Case c :
         {Case{0, {0, 0}, 0}, Case{50, {300, 200}, 0}, Case{30, {60, 70}, 0}, Case{50, {100, 100}, 200}}) {
        SCOPED_TRACE(c.zoom);
        viewer.OnSetZoom(c.zoom, 0);
        viewer.ScrollBy(viewer.m_ptScroll.x - c.scroll.x, viewer.m_ptScroll.y - c.scroll.y);
        const CViewerPane::Place before = viewer.GetPlace();
        EXPECT_EQ(c.scroll, before.scroll);
        CRect shown;
        ctl.GetWindowRect(&shown);
        m_pane->DoCommand(34101);
        EXPECT_FLOAT_EQ(100.0f, viewer.m_fZoom);
        if (c.refining)
            viewer.OnSetZoom(c.refining, 0);
        m_pane->DoCommand(34100);
        CRect again;
        ctl.GetWindowRect(&again);
        if (c.refining) {
            EXPECT_FLOAT_EQ(static_cast<float>(c.refining), viewer.m_fZoom);
            continue;
        }
        EXPECT_FLOAT_EQ(before.zoom, viewer.m_fZoom);
        EXPECT_EQ(before.fitted, viewer.GetPlace().fitted);
        EXPECT_EQ(before.scroll, viewer.m_ptScroll);
        EXPECT_EQ(shown, again) << "the picture moved";
    }
}

// One Keep stroke inside a photographed subject clear of the edge cuts it out, not the whole picture:
// the picture's border is the background.
TEST_F(PictureEdit, OneKeepStrokeInsideAPhotographedSubjectCutsItOut)
{
    truthphoto::Photo p;
    ASSERT_TRUE(truthphoto::Load("Ladybird", p));
    Load(truthphoto::PathOf("Ladybird"));
    m_pane->WaitForWorker();
    CImageWnd& ctl = m_pane->m_wndViewer.m_wndImage;
    // The cross in the picture's rows from the top, as the window shows them.
    const truthphoto::Cross cross = truthphoto::CrossOf(p, truthphoto::DistanceAcross(p, true));
    const double z = m_pane->m_wndViewer.m_fZoom / 100.0;
    const auto at = [&](double x, double y) {
        return MAKELPARAM(static_cast<int>((x + 0.5) * z), static_cast<int>((p.h - 1 - y + 0.5) * z));
    };
    const auto path = cross.Path();
    ctl.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(path[0].first, path[0].second));
    for (size_t i = 1; i < path.size(); ++i)
        for (int step = 1; step <= 10; ++step)
            ctl.SendMessage(WM_MOUSEMOVE, MK_LBUTTON,
                            at(path[i - 1].first + (path[i].first - path[i - 1].first) * step / 10.0,
                               path[i - 1].second + (path[i].second - path[i - 1].second) * step / 10.0));
    ctl.SendMessage(WM_LBUTTONUP, 0, at(path.back().first, path.back().second));
    ASSERT_NE(0, Ask(ic::CMD_HAS_SELECTION)) << "one Keep stroke cut nothing out";

    // The selection as a mask of the picture's size, white inside, unfeathered.
    ctl.CallMenuCom(ic::CMD_SET_FEATHER_WIDTH, 0, 0, 0);
    std::unique_ptr<CDib> mask(reinterpret_cast<CDib*>(Ask(ic::CMD_GET_FEATHERED_SELECTION)));
    ASSERT_NE(nullptr, mask);
    ASSERT_EQ(p.w, mask->GetImgWidth());
    ASSERT_EQ(p.h, mask->GetImgHeight());
    const double iou = truthphoto::IoU(p, [&](int x, int y) {
        return mask->m_pBits[static_cast<size_t>(y) * mask->GetLineBytes() + 3 * x] > 127;
    });
    std::printf("Ladybird, one Keep stroke in the pane: IoU %.3f against the true subject\n", iou);
    EXPECT_GT(iou, 0.8);
}

TEST_F(PictureEdit, EnterAndEscapeLeaveThePaneShown)
{
    Load(Picture("a.bmp", 160, 120));
    m_pane->SendMessage(WM_COMMAND, IDOK, 0);
    m_pane->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(m_pane->IsWindowVisible());
}

TEST_F(PictureEdit, TheResultIsTheCroppedPictureAndThePaneGoesBackUncropped)
{
    const std::string path = Picture("a.bmp", 200, 150);
    Load(path);
    // Without a selection: the present picture.
    EXPECT_EQ(m_pane->m_wndViewer.m_wndImage.GetImageFile(), m_pane->GetResultFile());
    SelectMiddle();
    CImageWnd& ctl = m_pane->m_wndViewer.m_wndImage;
    LONG l = 0, t = 0, r = 0, b = 0;
    ctl.GetSelRect(&l, &t, &r, &b);
    {
        // Only a control that crops can give a cropped result.
        const CString before = ctl.GetImageFile();
        Ask(ic::CMD_CROP);
        const bool crops = ctl.GetImageFile() != before;
        if (crops) {
            Ask(ic::CMD_UNDO);
            Ask(ic::CMD_CLEAR_REDO);
        } else {
            EXPECT_EQ(CString(), m_pane->GetResultFile());
            GTEST_SKIP() << "the control does not crop yet";
        }
    }

    const CString result = m_pane->GetResultFile();
    ASSERT_FALSE(result.IsEmpty());
    CDib cropped;
    ASSERT_EQ(1, cropped.InitDibData(result));
    EXPECT_EQ(r - l, cropped.GetImgWidth());
    EXPECT_EQ(b - t, cropped.GetImgHeight());
    LONG w = 0, h = 0;
    ctl.GetImageSize(&w, &h);
    EXPECT_EQ(200, w);
    EXPECT_EQ(150, h);
    EXPECT_EQ(0, Ask(ic::CMD_CAN_REDO));
}

TEST_F(PictureEdit, ARefusedCropUndoesNothingAndGivesNoResult)
{
    Load(Picture("a.bmp", 200, 150));
    SelectMiddle();
    ASSERT_NE(0, Ask(ic::CMD_CAN_UNDO));
    m_pane->refuseCrop = true;
    m_pane->codes.clear();
    EXPECT_EQ(CString(), m_pane->GetResultFile());
    // The selection, the user's own last step, is still there and still undoable.
    EXPECT_EQ((std::vector<LONG>{32, 10}), m_pane->codes);
    EXPECT_NE(0, Ask(ic::CMD_HAS_SELECTION));
    EXPECT_NE(0, Ask(ic::CMD_CAN_UNDO));
}

TEST_F(PictureEdit, WithoutAControlTheResultIsEmpty)
{
    CRecordingPictureEdit bare;
    EXPECT_EQ(CString(), bare.GetResultFile());
    bare.DoCommand(32925); // nothing to send to
    EXPECT_EQ((std::vector<LONG>{26}), bare.codes);
}

TEST_F(PictureEdit, ARefusedPictureKeepsThePreviousOneAndIsReported)
{
    const std::string first = Picture("a.bmp", 200, 150);
    Load(first);
    const std::string bad = m_dir + "/broken.jpg";
    ASSERT_TRUE(mvtest::WriteFile(bad, "\xFF\xD8\xFF\xE0 not a picture"));
    const float zoom = m_pane->m_wndViewer.m_fZoom;
    EXPECT_FALSE(m_pane->LoadPicture(bad.c_str()));
    ASSERT_FALSE(m_messages.empty());
    EXPECT_FLOAT_EQ(zoom, m_pane->m_wndViewer.m_fZoom);
    // The pane keeps its picture's path and the user's tools: nothing was sent to the control.
    EXPECT_EQ(CString(first.c_str()), m_pane->m_strPicture);
    EXPECT_EQ(std::vector<LONG>{}, m_pane->codes);
    // The control still holds and shows the picture of before.
    EXPECT_NE(0, m_pane->m_wndViewer.m_wndImage.GetDibPointer());
    LONG w = 0, h = 0;
    m_pane->m_wndViewer.m_wndImage.GetImageSize(&w, &h);
    EXPECT_EQ(200, w);
    EXPECT_EQ(150, h);
    m_pane->WaitForWorker();
    EXPECT_EQ(nullptr, m_pane->m_hWorker);
}

// The pane's control is UI-active from its creation: after a selection its outline thread draws
// the moving dashes along the selection's border on the control's window, without any paint.
TEST_F(PictureEdit, TheSelectionsOutlineIsDrawnAndMovesOnThePanesControl)
{
    Load(Picture("a.bmp", 300, 200));
    SelectMiddle();
    CImageWnd& ctl = m_pane->m_wndViewer.m_wndImage;
    ctl.UpdateWindow();
    const float z = m_pane->m_wndViewer.m_fZoom / 100.0f;
    const int top = static_cast<int>(200 * 0.25 * z);
    // Three rows about the top edge, over the background left of the disc.
    auto band = [&] {
        std::vector<COLORREF> px;
        CClientDC dc(&ctl);
        for (int y = top - 1; y <= top + 1; ++y)
            for (int x = static_cast<int>(300 * 0.3 * z); x < static_cast<int>(300 * 0.45 * z); ++x)
                px.push_back(dc.GetPixel(x, y));
        return px;
    };
    auto dashed = [](const std::vector<COLORREF>& px) {
        int black = 0, white = 0;
        for (COLORREF c : px) {
            black += c == RGB(0, 0, 0) ? 1 : 0;
            white += c == RGB(255, 255, 255) ? 1 : 0;
        }
        return black > 0 && white > 0;
    };
    // Waits (bounded) for the thread's drawing; no message is run meanwhile.
    std::vector<COLORREF> first;
    mvtest::PollUntil([&] { return dashed(first = band()); }, std::chrono::seconds(20), std::chrono::milliseconds(10));
    ASSERT_TRUE(dashed(first)) << "no outline along the selection";
    std::vector<COLORREF> later;
    mvtest::PollUntil([&] { return (later = band()) != first; }, std::chrono::seconds(20),
                      std::chrono::milliseconds(10));
    EXPECT_NE(first, later) << "the outline does not move";
}

TEST_F(PictureEdit, LoadsRunsAndDestructionWaitForTheWorkerWithoutHanging)
{
    // A tiny picture: its worker may finish before the load returns.
    const std::string tiny = Picture("tiny.bmp", 2, 2);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(m_pane->LoadPicture(tiny.c_str()));
        m_pane->DoCommand(33052);
        m_pane->DoCommand(33052);
        EXPECT_EQ(nullptr, m_pane->m_hWorker);
    }
    // A larger one destroyed right after loading: destruction waits for its worker.
    ASSERT_TRUE(m_pane->LoadPicture(Picture("large.bmp", 3000, 2000).c_str()));
    EXPECT_NE(nullptr, m_pane->m_hWorker);
    m_pane.reset();
}

TEST_F(PictureEdit, ALoadWhilePreparingWaitsAndThenLoads)
{
    ASSERT_TRUE(m_pane->LoadPicture(Picture("large.bmp", 2000, 1500).c_str()));
    ASSERT_TRUE(m_pane->LoadPicture(Picture("b.bmp", 300, 100).c_str()));
    LONG w = 0, h = 0;
    m_pane->m_wndViewer.m_wndImage.GetImageSize(&w, &h);
    EXPECT_EQ(300, w);
    EXPECT_EQ(100, h);
    m_pane->WaitForWorker();
}

} // namespace picturedittest
