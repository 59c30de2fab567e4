// The area dialog driven by messages on the real page view: the first area, the zoom picker, moving
// and resizing the area with the mouse, and printing, rendering and exporting the area with the page
// view's zoom and scroll position back afterwards.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "dibcore/Dib.h"
#include "frame/MainFrm.h"
#include "frame/ToolPane.h"
#include "platform/base/Folders.h"
#include "platform/print/Print.h"
#include "tests/common/MessagePump.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/view/ViewTestSupport.h"
#include "tests/window/WindowTestSupport.h"

namespace areatest {

namespace fs = std::filesystem;

// Opens the dialog over a page view, sends window messages to both and compares the area's
// rectangle, its label and the output files with values worked out from the page. Area, Label and
// the mouse helpers reach through m_pane, so a test that uses them calls Open first. Two snapshots
// do different jobs: Drawing is compared while the dialog is open, ViewGeometry before it opens
// and after it closes. RunTool collects a shell command's standard output, so that external
// programs can measure the printed PDF; it gives an empty string when the pipe cannot be opened.
std::string RunTool(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

class AreaDialog : public viewtest::ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The process id keeps test programs running side by side apart; the folder is emptied
        // first in case an earlier process had the same id.
        m_dir = ::testing::TempDir() + "area-" + std::to_string(::getpid());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        Doc().m_pageType.m_bShowPaper = TRUE;
        SetClient(500, 400);
    }
    void TearDown() override
    {
        // The printing test's hook refers to locals of that test, which are gone by now, so it is
        // removed before anything here could ask a question.
        MvSetModalHook(nullptr);
        // The area view draws with the page view's zoom and origin, so the dialog goes before the
        // base class takes the page view down.
        m_pane.reset();
        fs::remove_all(m_dir);
        ViewFixture::TearDown();
    }
    // Creates the dialog modeless, so the test keeps control and can send it messages. The checks
    // are EXPECTs because GoogleTest's ASSERTs cannot be used in a function that returns a value.
    CToolPane& Open()
    {
        m_pane = std::make_unique<CToolPane>();
        EXPECT_TRUE(m_pane->Create(CToolPane::IDD, nullptr));
        // Maximised, it takes the screen (less what frame the window system keeps) when the window
        // system answers; the area view follows.
        EXPECT_TRUE(mvtest::PumpUntil(
            [&] {
                CRect window, client, area;
                m_pane->GetWindowRect(&window);
                m_pane->GetClientRect(&client);
                Area().GetWindowRect(&area);
                return m_pane->IsZoomed() && window.Width() > GetSystemMetrics(SM_CXSCREEN) * 9 / 10 &&
                       area.Width() == client.Width();
            },
            30));
        return *m_pane;
    }
    CZoomPane& Area() { return m_pane->m_wndArea; }
    CString Label()
    {
        CString s;
        // Without a label the result is an empty string, so a comparison fails instead of the test
        // crashing.
        if (Area().m_pSizeLabel)
            Area().m_pSizeLabel->GetWindowText(s);
        return s;
    }
    // MAKELPARAM keeps 16 bits of each coordinate, so points must lie between -32768 and 32767;
    // the test that drags 5000 pixels away stays well inside that.
    void AreaMouse(UINT message, CPoint p) { Area().SendMessage(message, 0, MAKELPARAM(p.x, p.y)); }
    void DragArea(CPoint from, CPoint to)
    {
        AreaMouse(WM_LBUTTONDOWN, from);
        AreaMouse(WM_MOUSEMOVE, CPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        AreaMouse(WM_MOUSEMOVE, to);
        AreaMouse(WM_LBUTTONUP, to);
    }
    // Page units to the area view's pixels (the page view carries the area view's geometry).
    CPoint AreaPoint(CPoint page) { return ToClient(page); }
    // The size in pixels that a size in page units has at 100 %, whatever the current zoom. The
    // page view is switched to 100 for the conversion, which changes the by-value parameter in
    // place, and then switched back, so a later comparison of Drawing still holds.
    CSize At100(CSize size)
    {
        const float zoom = View().GetZoom();
        View().SetZoomValue(100.0f);
        View().PageToClient(size);
        View().SetZoomValue(zoom);
        return size;
    }
    // The drawing area in page units, centred on the paper. With paper 1000 wide and a canvas 900
    // wide the offset is 50, which gives left 50 and right 950.
    CRect Canvas()
    {
        const CSize canvas = Doc().GetCanvasSize(), paper = Doc().GetPaperSize();
        CRect r(0, 0, canvas.cx, canvas.cy);
        r.OffsetRect((paper.cx - canvas.cx) / 2, (paper.cy - canvas.cy) / 2);
        return r;
    }
    // The defaulted comparison is exact, also for the zoom: the view must get the very same float
    // back, not one close to it.
    struct Geometry {
        float zoom;
        int h, v;
        CPoint origin;
        bool operator==(const Geometry&) const = default;
    };
    // What the area view draws with: the view's zoom and page origin.
    std::pair<float, CPoint> Drawing() { return {View().GetZoom(), View().m_ptPageOrigin}; }
    Geometry ViewGeometry()
    {
        return {View().GetZoom(), View().GetScrollPos(SB_HORZ), View().GetScrollPos(SB_VERT),
                View().m_ptPageOrigin};
    }
    // Moves the page view away from its starting state. Otherwise a dialog that reset the view,
    // instead of restoring it, could pass unnoticed.
    void ZoomAndScrollTheView()
    {
        View().SetZoom(300.0f, FALSE, CRect(-1, -1, -1, -1));
        View().SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 120), 0);
        View().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 90), 0);
    }

    std::unique_ptr<CToolPane> m_pane;
    std::string m_dir;
};

TEST_F(AreaDialog, AnEmptyPageStartsWithThePaperAndItsPixelSizeInTheLabel)
{
    CToolPane& pane = Open();
    ASSERT_TRUE(Area().m_hWnd);
    const CSize paper = Doc().GetPaperSize();
    EXPECT_EQ(CRect(0, 0, paper.cx, paper.cy), Area().m_rcArea);
    const CSize px = At100(paper);
    CString expected;
    expected.Format("Size: %d,%d pixels", static_cast<int>(px.cx), static_cast<int>(px.cy));
    EXPECT_EQ(expected, Label());
    EXPECT_LE(Area().m_fZoom, 100.0f) << "the first fit goes no higher than 100 %";
    // The toolbar: a fixed-background band with a gripper, the picker over entry 2, the label over 4.
    EXPECT_EQ(&pane.m_wndToolBar, pane.m_wndReBar.GetBandChild(0));
    EXPECT_EQ(CToolPane::kBandStyle, pane.m_wndReBar.GetBandStyle(0));
    EXPECT_EQ(static_cast<UINT>(CComboToolBar::ID_ZOOM_COMBO), pane.m_wndToolBar.GetItemID(2));
    EXPECT_EQ(&pane.m_wndToolBar.m_wndZoom, Area().m_pZoomCombo);
    EXPECT_EQ(pane.m_wndToolBar.m_dlgEdit.GetDlgItem(CBarEditDlg::IDC_BAR_EDIT_TEXT), Area().m_pSizeLabel);
    // OK centred at the bottom, the area view between the toolbar and it.
    CRect client, ok, area;
    pane.GetClientRect(&client);
    pane.GetDlgItem(IDOK)->GetWindowRect(&ok);
    pane.ScreenToClient(&ok);
    Area().GetWindowRect(&area);
    pane.ScreenToClient(&area);
    EXPECT_EQ(client.bottom, ok.bottom);
    // One pixel of tolerance, as halving an odd width rounds.
    EXPECT_NEAR(client.CenterPoint().x, ok.CenterPoint().x, 1);
    EXPECT_EQ(ok.top, area.bottom);
    EXPECT_EQ(client.Width(), area.Width());
}

TEST_F(AreaDialog, ObjectsGiveTheAreaTheirBoundsClippedToTheDrawingArea)
{
    const CRect canvas = Canvas();
    AddRect(100, 80, 300, 200);
    // Reaches 500 units past the drawing area. The two rectangles together span 100,80 to
    // canvas.right + 500,260, so only the right edge is cut. Both are added before Open, since the
    // area's first rectangle is read right after it.
    AddRect(250, 150, canvas.right + 500, 260);
    Open();
    EXPECT_EQ(CRect(100, 80, canvas.right, 260), Area().m_rcArea);
}

TEST_F(AreaDialog, ThePickerHoldsTypedZoomsToTenAndFourHundredAndFitIsNotCapped)
{
    CToolPane& pane = Open();
    QComboBox* combo = frametest::ComboWidget(&pane.m_wndToolBar.m_wndZoom);
    ASSERT_NE(nullptr, combo);
    struct Case {
        const char* typed;
        float zoom;
    };
    // One value below the range, one above it and one inside, which is kept. The limits and 150
    // are whole numbers that a float holds exactly, so plain equality works.
    for (const Case& c : {Case{"5", 10.0f}, Case{"500", 400.0f}, Case{"150", 150.0f}}) {
        // The typed keys go into whatever text the field holds, so the old zoom is cleared first.
        combo->lineEdit()->clear();
        frametest::TypeText(combo->lineEdit(), c.typed);
        frametest::PressKey(combo->lineEdit(), Qt::Key_Return, "\r");
        EXPECT_EQ(c.zoom, Area().m_fZoom) << c.typed;
        EXPECT_EQ(c.zoom, View().GetZoom()) << "the view draws at the area view's zoom";
    }
    // A small page fits above 100 % when Fit is asked for; only the first fit is capped.
    Doc().m_pageType.m_nPaperWidth = 100;
    Doc().m_pageType.m_nPaperHeight = 80;
    // A first parameter of 0 asks for Fit, while another value is the zoom itself, as the 50 in
    // the last test. The paper was made smaller after opening, so the fit has to be worked out
    // anew here.
    Area().SendMessage(WM_SETZOOM, 0, 0);
    EXPECT_GT(Area().m_fZoom, 100.0f);
    EXPECT_EQ(Area().m_fZoom, Area().m_fFitZoom);
}

TEST_F(AreaDialog, HandlesAreHitFirstThenTheInsideAndNothingOutside)
{
    Open();
    Area().m_rcArea = CRect(100, 100, 300, 200);
    const CRect r = Area().AreaToClient();
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    struct Case {
        CPoint p;
        int hit;
    };
    // Handles count clockwise from 1 at the top left to 8 at the middle of the left side; 9 is the
    // inside and 0 a miss. The last two cases pin down how far a handle reaches: one pixel right
    // of the corner still hits 3, two pixels do not.
    for (const Case& c : {Case{r.TopLeft(), 1}, Case{CPoint(cx, r.top), 2}, Case{CPoint(r.right, r.top), 3},
                          Case{CPoint(r.right, cy), 4}, Case{r.BottomRight(), 5}, Case{CPoint(cx, r.bottom), 6},
                          Case{CPoint(r.left, r.bottom), 7}, Case{CPoint(r.left, cy), 8},
                          Case{CPoint(r.left + 10, r.top + 10), 9}, Case{CPoint(r.left - 10, r.top), 0},
                          Case{CPoint(r.right + 2, r.top), 0}, Case{CPoint(r.right + 1, r.top), 3}})
        EXPECT_EQ(c.hit, Area().HitTest(c.p.x, c.p.y)) << c.p.x << "," << c.p.y;
    // A press outside starts no drag.
    AreaMouse(WM_LBUTTONDOWN, CPoint(r.left - 20, r.top - 20));
    EXPECT_FALSE(Area().m_bDragging);
    // All -1 stands for no area, so the point that was in its middle a moment ago now hits
    // nothing.
    Area().m_rcArea = CRect(-1, -1, -1, -1);
    EXPECT_EQ(0, Area().HitTest(cx, cy));
}

TEST_F(AreaDialog, AMoveStopsAtTheEdgeAndACornerDraggedPastItsOppositeFlipsTheArea)
{
    Open();
    const CRect canvas = Canvas();
    Area().m_rcArea = CRect(100, 100, 300, 200);
    // Moved far beyond the drawing area's top-left: it stops there at its own size.
    const CPoint inside = AreaPoint(CPoint(150, 150));
    DragArea(inside, CPoint(inside.x - 5000, inside.y - 5000));
    EXPECT_FALSE(Area().m_bDragging);
    // Mouse positions are whole pixels, so a trip from page units to pixels and back may be off by
    // a unit or two.
    EXPECT_NEAR(canvas.left, Area().m_rcArea.left, 2);
    EXPECT_NEAR(canvas.top, Area().m_rcArea.top, 2);
    EXPECT_NEAR(200, Area().m_rcArea.Width(), 2);
    EXPECT_NEAR(100, Area().m_rcArea.Height(), 2);

    // The bottom-right corner dragged up and left past the top-left corner.
    Area().m_rcArea = CRect(100, 100, 300, 200);
    // The corner at 100,100 stays fixed while the dragged one goes from 300,200 to 50,60. The area
    // then spans 50 to 100 across and 60 to 100 down, with left and top still the smaller values.
    DragArea(AreaPoint(CPoint(300, 200)), AreaPoint(CPoint(50, 60)));
    const CRect r = Area().m_rcArea;
    EXPECT_NEAR(50, r.left, 2);
    EXPECT_NEAR(60, r.top, 2);
    EXPECT_NEAR(100, r.right, 2);
    EXPECT_NEAR(100, r.bottom, 2);
    // Taken from the area as it came out, not from the nominal 50 x 40, because the label must
    // match exactly and the drag may have rounded.
    const CSize px = At100(r.Size());
    CString expected;
    expected.Format("Size: %d,%d pixels", static_cast<int>(px.cx), static_cast<int>(px.cy));
    EXPECT_EQ(expected, Label());

    // Released on its opposite edge the area would have no height: the previous one stays.
    const CRect before = Area().m_rcArea;
    const CRect px2 = Area().AreaToClient();
    // Both ends come from the same pixel rectangle, so the height would be exactly zero.
    DragArea(CPoint((px2.left + px2.right) / 2, px2.bottom), CPoint((px2.left + px2.right) / 2, px2.top));
    EXPECT_EQ(before, Area().m_rcArea);
}

TEST_F(AreaDialog, PrintingRenderingAndExportingTheAreaLeaveThePageViewAsItWas)
{
    AddRect(100, 100, 400, 200);
    ZoomAndScrollTheView();
    const Geometry before = ViewGeometry();
    // Makes sure the scrolling took effect; with a position of 0 the comparison at the end would
    // prove little.
    ASSERT_GT(before.h, 0);
    Open();
    Area().m_rcArea = CRect(100, 100, 400, 200);
    // Taken after Open, as the area view sets its own zoom; each command below must leave these
    // values alone.
    const auto inDialog = Drawing();

    // Printed to a PDF file: a wide area turns the sheet.
    const std::string pdf = m_dir + "/area.pdf";
    const std::string exported = m_dir + "/area.bmp";
    int files = 0;
    MvSetModalHook([&](MvModalQuestion& q) {
        if (MvAsPrintDialog(q))
            return IDOK;
        if (MvAsCommonDialog(q)) {
            // File questions are answered in order: printing comes first and gets the PDF, the
            // export gets the bitmap. Rendering, which runs between them, must not ask, or it
            // would use up the second name.
            q.fileName = (files++ == 0 ? pdf : exported).c_str();
            return IDOK;
        }
        // An unexpected question fails the test but is still answered, so that the run goes on.
        ADD_FAILURE() << q.text.GetString();
        return IDOK;
    });
    m_pane->SendMessage(WM_COMMAND, CToolPane::ID_PRINT_AREA, 0);
    ASSERT_TRUE(fs::exists(pdf));
    const std::string info = RunTool("pdfinfo '" + pdf + "'");
    const auto at = info.find("Page size:");
    ASSERT_NE(std::string::npos, at) << info;
    double w = 0, h = 0;
    ASSERT_EQ(2, std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h));
    EXPECT_GT(w, h) << "landscape for an area wider than high";
    // The area's rectangle fills the sheet's width, centred down it.
    RunTool("pdftoppm -r 30 -png -singlefile '" + pdf + "' '" + m_dir + "/area' 2>&1");
    const QImage png(QString::fromStdString(m_dir + "/area.png"));
    ASSERT_FALSE(png.isNull());
    QRect ink;
    // Grows a rectangle around every pixel darker than 200 of 255, which gives the bounds of what
    // was printed.
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            if (QColor(png.pixel(x, y)).lightness() < 200)
                ink = ink.united(QRect(x, y, 1, 1));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.width(), png.width() * 9 / 10);
    // At 30 pixels per inch, 3 pixels are a tenth of an inch.
    EXPECT_NEAR(ink.center().y(), png.height() / 2, 3);
    if (const char* keep = std::getenv("MIROVEL_KEEP_PRINT_PNG"))
        fs::copy_file(m_dir + "/area.png", std::string(keep) + "/area.png", fs::copy_options::overwrite_existing);
    EXPECT_EQ(CRect(-1, -1, -1, -1), View().m_rectPrint);
    EXPECT_EQ(inDialog, Drawing()) << "the area view keeps drawing at its own geometry";

    // Rendered into the private temporary folder at 100 %, replacing an earlier picture.
    const std::string rendered = std::string(MvGetTempFolder().GetString()) + CToolPane::kRenderName;
    {
        // Text that is no bitmap is put there first, so loading the picture below proves that the
        // file was replaced.
        FILE* f = std::fopen(rendered.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fputs("old", f);
        std::fclose(f);
    }
    m_pane->SendMessage(WM_COMMAND, CToolPane::ID_RENDER_AREA, 0);
    CDib dib;
    ASSERT_EQ(1, dib.InitDibData(rendered.c_str()));
    // The area is 300 x 100 page units; the picture must have its size at 100 %, not at the zoom
    // the dialog shows.
    const CSize px = At100(CSize(300, 100));
    EXPECT_NEAR(px.cx, dib.GetImgWidth(), 1);
    EXPECT_NEAR(px.cy, dib.GetImgHeight(), 1);
    EXPECT_EQ(inDialog, Drawing());

    // Exported through the save dialog.
    m_pane->SendMessage(WM_COMMAND, CToolPane::ID_EXPORT_AREA, 0);
    CDib out;
    ASSERT_EQ(1, out.InitDibData(exported.c_str()));
    // 300 by 100 units give a ratio of 3; only the proportions are checked here, not the
    // resolution.
    EXPECT_NEAR(3.0, static_cast<double>(out.GetImgWidth()) / out.GetImgHeight(), 0.05);
    EXPECT_EQ(inDialog, Drawing());

    m_pane->DestroyWindow();
    EXPECT_EQ(before, ViewGeometry()) << "the page view returns to its zoom and scroll position";
    // This file lies outside m_dir, so TearDown would not remove it.
    fs::remove(rendered);
}

TEST_F(AreaDialog, TheCommandsRunTheDialogModallyOnlyWhileComposing)
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(nullptr, frame);
    frame->m_nWorkMode = 0;
    EXPECT_EQ(0, Enabled(ID_AREA_DIALOG));
    frame->m_nWorkMode = 2;
    EXPECT_EQ(1, Enabled(ID_AREA_DIALOG));
    EXPECT_EQ(1, Enabled(ID_AREA_DIALOG_2));

    ZoomAndScrollTheView();
    const Geometry before = ViewGeometry();
    for (UINT id : {ID_AREA_DIALOG, ID_AREA_DIALOG_2}) {
        bool ran = false;
        // Queued before the command is sent, because Command does not return until the modal
        // dialog ends; the dialog's own message loop runs this.
        QTimer::singleShot(0, [&] {
            if (auto* pane = dynamic_cast<CToolPane*>(CWnd::GetActiveWindow())) {
                ran = pane->m_wndArea.m_hWnd != nullptr;
                // Changes the zoom the page view draws at, so that the comparison after closing
                // has something to catch.
                pane->m_wndArea.SendMessage(WM_SETZOOM, 50, 0);
                pane->EndDialog(IDOK);
            }
        });
        Command(id);
        EXPECT_TRUE(ran) << id;
        EXPECT_EQ(before, ViewGeometry()) << id;
    }
}

} // namespace areatest
