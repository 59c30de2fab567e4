// The cut-out pane as a user works it, on the staged editor under a virtual X display with a window
// manager, by real keys, clicks and drags (xdotool): Ctrl+Z and Ctrl+Y take back and bring back the
// marking strokes and Edit names the pane's step; a quick brush drag paints one band; a stroke of
// either button started beside the picture paints its part on the picture; Delete in marking mode
// is one step that Ctrl+Z takes back; marking again after refining shows each mark once.
// Screenshots land in the build's tests/realcutout folder.
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/modes/RealCutoutDesk.h"

namespace realcutouttest {

using mvtest::StateRect;
using realcutout::Differing;
using realcutout::State;

// The 4-connected patches of pixels that changed between the screens inside the area, as their
// bounding boxes.
std::vector<QRect> ChangedPatches(const QImage& before, const QImage& after, const QRect& area)
{
    const int w = area.width(), h = area.height();
    std::vector<char> seen(static_cast<size_t>(w) * h, 0);
    auto changed = [&](int x, int y) {
        return after.pixel(area.left() + x, area.top() + y) != before.pixel(area.left() + x, area.top() + y);
    };
    std::vector<QRect> patches;
    for (int sy = 0; sy < h; ++sy)
        for (int sx = 0; sx < w; ++sx) {
            if (seen[static_cast<size_t>(sy) * w + sx] || !changed(sx, sy))
                continue;
            QRect box(sx, sy, 1, 1);
            std::vector<QPoint> todo{{sx, sy}};
            seen[static_cast<size_t>(sy) * w + sx] = 1;
            while (!todo.empty()) {
                const QPoint p = todo.back();
                todo.pop_back();
                box = box.united(QRect(p, QSize(1, 1)));
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint n = p + d;
                    if (n.x() < 0 || n.y() < 0 || n.x() >= w || n.y() >= h)
                        continue;
                    char& s = seen[static_cast<size_t>(n.y()) * w + n.x()];
                    if (!s && changed(n.x(), n.y())) {
                        s = 1;
                        todo.push_back(n);
                    }
                }
            }
            patches.push_back(box.translated(area.topLeft()));
        }
    return patches;
}

// The editor started on the ladybird photograph, in marking mode with the picture drawn in the
// cut-out pane.
class RealInputCutout : public realcutout::CutoutDesk {
protected:
    void StrokeFromTheBackdrop(int button, int y);
};

TEST_F(RealInputCutout, CtrlZAndCtrlYTakeBackAndBringBackMarkingStrokesAndEditNamesThePanesStep)
{
    const QImage opened = Settled("opened");
    ASSERT_TRUE(m_desk.Stroke({At(0.2, 0.3), At(0.5, 0.35), At(0.8, 0.3)}, Shot("stroke")))
        << "the Keep stroke was not drawn";
    const QImage kept = Settled("kept");
    ASSERT_GT(Differing(opened, kept, m_picture), 0);

    ASSERT_TRUE(MenuKeys("alt+c", {"k", "r"})) << "Picture > Markers > Remove";
    ASSERT_TRUE(m_desk.Stroke({At(0.2, 0.75), At(0.5, 0.7), At(0.8, 0.75)}, Shot("stroke")))
        << "the Remove stroke was not drawn";
    const QImage both = Settled("both");
    ASSERT_GT(Differing(kept, both, m_picture), 0) << "the Remove stroke left nothing on the screen";

    // Edit's first item is the pane's undo, with its key: as the menu showed it once closed again.
    ASSERT_TRUE(m_desk.OpenMenu(m_main, "alt+e")) << "the Edit menu did not open";
    m_desk.Shot(Shot("edit-menu"));
    m_desk.Key("Escape");
    ASSERT_TRUE(mvtest::WaitShown([&] { return m_desk.OpenMenus() == 0; }));
    EXPECT_TRUE(Until([](const State& s) {
        const auto it = s.find("edit1");
        return it != s.end() && it->second == "&Undo_Picture_Step|Ctrl+Z";
    })) << "Edit's first item reads "
        << Now()["edit1"];

    // Each key, and the screen it leaves: after Keep alone, or with both strokes.
    struct Press {
        const char* key;
        const QImage& screen;
    };
    for (const Press& p :
         {Press{"ctrl+z", kept}, Press{"ctrl+y", both}, Press{"ctrl+z", kept}, Press{"ctrl+shift+z", both}}) {
        SCOPED_TRACE(p.key);
        m_desk.Key(p.key);
        EXPECT_TRUE(Shows(p.screen, m_picture, p.key));
    }
}

TEST_F(RealInputCutout, AQuickBrushDragPaintsOneConnectedBand)
{
    ASSERT_TRUE(MenuKeys("alt+c", {"b", "b"})) << "Picture > Brush > Brush Tool";
    const QImage before = Settled("brush-before");
    // Five pointer events, 80 pixels apart, across 400 pixels of the picture. The right button paints
    // Remove: a Keep stroke alone would cut a subject out and draw its outline across the band.
    const int x0 = At(0.15, 0.5).first, y = At(0.15, 0.5).second;
    ASSERT_GT(m_picture.right(), x0 + 420) << "the picture is too narrow on this screen";
    std::string cmd =
        "xdotool mousemove --sync " + std::to_string(x0) + " " + std::to_string(y) + " mousedown 3";
    for (int i = 1; i <= 5; ++i)
        cmd += " mousemove --sync " + std::to_string(x0 + 80 * i) + " " + std::to_string(y);
    m_desk.Run(cmd + " mouseup 3");
    const QRect area(QPoint(x0 - 30, y - 40), QPoint(x0 + 430, y + 40));
    // The drag is drawn once the screen changed where it ended.
    ASSERT_TRUE(mvtest::WaitShown([&] {
        return mvtest::Changed(m_desk.Shot(Shot("brush-drawing")), before, x0 + 400, y, x0 + 415, y + 15) > 0;
    })) << "the end of the drag was not painted";
    const QImage after = Settled("brush-after");
    std::vector<QRect> patches = ChangedPatches(before, after, area);
    ASSERT_FALSE(patches.empty());
    std::sort(patches.begin(), patches.end(),
              [](const QRect& a, const QRect& b) { return a.width() > b.width(); });
    EXPECT_EQ(1u, patches.size()) << "the drag left " << patches.size() << " separate patches";
    EXPECT_LE(patches.front().left(), x0 + 2);
    EXPECT_GE(patches.front().right(), x0 + 400) << "the widest patch ends at " << patches.front().right();
}

// A stroke with the button (1 Keep, 3 Remove) from the backdrop left of the picture 200 pixels into
// it at the height y: every column of its part over the picture is painted, the backdrop stays.
void RealInputCutout::StrokeFromTheBackdrop(int button, int y)
{
    ASSERT_GT(m_picture.left() - m_viewer.left(), 40) << "no backdrop left of the picture to start from";
    const QImage before = Settled("outside-before");
    const int start = m_picture.left() - 30, end = m_picture.left() + 200;
    ASSERT_TRUE(m_desk.Stroke({{start, y}, {end, y}}, Shot("stroke"), button))
        << "the stroke started beside the picture was not drawn on it";
    const QImage after = Settled("outside-after");
    // Every column of the picture from its edge to the stroke's end holds a changed pixel near the line.
    int painted = 0;
    for (int x = m_picture.left(); x <= end - 5; ++x) {
        bool hit = false;
        for (int dy = -6; dy <= 6 && !hit; ++dy)
            hit = after.pixel(x, y + dy) != before.pixel(x, y + dy);
        painted += hit;
    }
    EXPECT_EQ(end - 5 - m_picture.left() + 1, painted) << "columns of the stroke left unpainted";
    // The backdrop beside the picture stays as it was.
    EXPECT_EQ(0, mvtest::Changed(after, before, start - 5, y - 6, m_picture.left() - 2, y + 7));
}

TEST_F(RealInputCutout, AKeepStrokeStartedBesideThePicturePaintsItsPartOnThePicture)
{
    StrokeFromTheBackdrop(1, m_picture.center().y());
}

// A suite of its own, so that each stays well inside its time limit on a loaded machine.
class RealInputCutoutSteps : public RealInputCutout {};

TEST_F(RealInputCutoutSteps, ARightButtonStrokeStartedBesideThePicturePaintsItsPartOnThePicture)
{
    StrokeFromTheBackdrop(3, m_picture.center().y());
}

TEST_F(RealInputCutoutSteps, DeleteInMarkIsOneStepThatCtrlZTakesBackAndCtrlYTakesAgain)
{
    const QImage opened = Settled("opened");
    // Keep, Remove, Keep: two Keep strokes and a Remove stroke between them.
    ASSERT_TRUE(m_desk.Stroke({At(0.2, 0.3), At(0.5, 0.35), At(0.8, 0.3)}, Shot("stroke")))
        << "the first Keep stroke was not drawn";
    ASSERT_TRUE(MenuKeys("alt+c", {"k", "r"})) << "Picture > Markers > Remove";
    ASSERT_TRUE(m_desk.Stroke({At(0.2, 0.8), At(0.5, 0.75), At(0.8, 0.8)}, Shot("stroke")))
        << "the Remove stroke was not drawn";
    ASSERT_TRUE(MenuKeys("alt+c", {"k", "k"})) << "Picture > Markers > Keep";
    ASSERT_TRUE(m_desk.Stroke({At(0.3, 0.5), At(0.7, 0.5)}, Shot("stroke")))
        << "the second Keep stroke was not drawn";
    ASSERT_TRUE(Until([](const State& s) { return mvtest::StateNumber(s, "cutsel") == 1; }))
        << "the marks made no cut-out";
    const QImage marked = Settled("marked");

    // Delete takes the marks of the kind being painted, Keep, and the cut-out with them.
    ASSERT_TRUE(MenuKeys("alt+c", {"s", "d"})) << "Picture > Selection > Delete";
    EXPECT_TRUE(Until([](const State& s) { return mvtest::StateNumber(s, "cutsel") == 0; }))
        << "the outline stayed when only the Remove marks were left";
    const QImage deleted = Settled("deleted");
    auto area = [this](double fx0, double fy0, double fx1, double fy1) {
        const auto [x0, y0] = At(fx0, fy0);
        const auto [x1, y1] = At(fx1, fy1);
        return QRect(QPoint(x0, y0), QPoint(x1, y1));
    };
    const QRect keeps = area(0.15, 0.22, 0.85, 0.6), removes = area(0.15, 0.68, 0.85, 0.88);
    EXPECT_EQ(0, Differing(opened, deleted, keeps)) << "Keep marks left on the screen";
    EXPECT_GT(Differing(opened, deleted, removes), 0) << "the Remove marks went as well";

    // Each key, the screen it leaves and whether the cut-out's outline is there.
    struct Press {
        const char* key;
        const QImage& screen;
        long selection;
    };
    for (const Press& p :
         {Press{"ctrl+z", marked, 1}, Press{"ctrl+y", deleted, 0}, Press{"ctrl+z", marked, 1}}) {
        SCOPED_TRACE(p.key);
        m_desk.Key(p.key);
        EXPECT_TRUE(Shows(p.screen, m_picture, p.key));
        EXPECT_TRUE(Until([&](const State& s) { return mvtest::StateNumber(s, "cutsel") == p.selection; }))
            << "the outline does not follow the marks";
    }
}

// A suite of its own, as above.
class RealInputCutoutMarks : public RealInputCutout {};

TEST_F(RealInputCutoutMarks, RefineThenMarkShowsEachMarkOnce)
{
    // Refining shows the picture at 100 percent at least, and marking again gives back the zoom and
    // place it had: the marks painted then look the same before Refine and after Mark.
    ASSERT_TRUE(RefineAndMarkAgain(false));
    const State zoomed = Now();
    m_picture = StateRect(zoomed, "picture").intersected(StateRect(zoomed, "viewer"));
    ASSERT_TRUE(m_picture.width() > 400 && m_picture.height() > 250) << "little of the picture is shown";
    Settled("zoomed");
    ASSERT_TRUE(m_desk.Stroke({At(0.2, 0.3), At(0.5, 0.35), At(0.8, 0.3)}, Shot("stroke")))
        << "the Keep stroke was not drawn";
    ASSERT_TRUE(MenuKeys("alt+c", {"k", "r"})) << "Picture > Markers > Remove";
    ASSERT_TRUE(m_desk.Stroke({At(0.2, 0.8), At(0.5, 0.75), At(0.8, 0.8)}, Shot("stroke")))
        << "the Remove stroke was not drawn";
    ASSERT_TRUE(Until([](const State& s) { return mvtest::StateNumber(s, "cutsel") == 1; }))
        << "the marks made no cut-out";
    const QImage marked = Settled("marked");
    const State before = Now();

    ASSERT_TRUE(RefineAndMarkAgain(true));
    const State after = Now();
    ASSERT_EQ(StateRect(before, "picture"), StateRect(after, "picture")) << "the picture moved";
    EXPECT_TRUE(Shows(marked, m_viewer, "marking-again")) << "the pane differs from the one before Refine";
    const QImage again = Settled("marking-again-settled");
    EXPECT_EQ(0, Differing(again, marked, m_viewer)) << "the pane changed after it showed its marks";
}

// A press on the menu bar or on the zoom box while a polygon is being drawn ends the polygon and
// does what it was for: the menu opens, the list of zooms drops down.
TEST_F(RealInputCutout, APressOnTheMenuBarOrTheZoomBoxEndsThePolygonAndOpensWhatItHits)
{
    ASSERT_TRUE(MenuKeys("alt+c", {"r"})) << "Picture > Refine";
    ASSERT_TRUE(Until([](const State& s) { return mvtest::StateNumber(s, "mode") == 1; }));
    const State refining = Now();
    m_picture = StateRect(refining, "picture").intersected(StateRect(refining, "viewer"));
    ASSERT_TRUE(m_picture.width() > 200 && m_picture.height() > 200) << "little of the picture is shown";
    const QRect menus = StateRect(refining, "menuband"), zoom = StateRect(refining, "zoombox");
    ASSERT_FALSE(menus.isEmpty()) << "no menu bar on the screen";
    ASSERT_FALSE(zoom.isEmpty()) << "no zoom box on the screen";
    Settled("refining");
    struct Target {
        const char* what;
        QPoint at;
    };
    // The first menu's title, and the zoom box's arrow.
    for (const Target& t : {Target{"the menu bar", QPoint(menus.left() + 15, menus.bottom() - 8)},
                            Target{"the zoom box", QPoint(zoom.right() - 6, zoom.center().y())}}) {
        SCOPED_TRACE(t.what);
        for (const auto& [x, y] : {At(0.3, 0.3), At(0.6, 0.35), At(0.5, 0.6)})
            m_desk.Click(x, y);
        m_desk.Click(t.at.x(), t.at.y());
        EXPECT_TRUE(mvtest::WaitShown([&] { return m_desk.OpenMenus() > 0; }))
            << "the press opened nothing on " << t.what;
        m_desk.Shot(Shot("opened"));
        m_desk.Key("Escape");
        ASSERT_TRUE(mvtest::WaitShown([&] { return m_desk.OpenMenus() == 0; }));
    }
}

} // namespace realcutouttest
