// Marking on a 6-megapixel photograph as a user works it on the staged editor (xdotool under a virtual
// X display): the Delete key and the Clear button take marks, never pixels, as steps that Ctrl+Z takes
// back; Refine then Mark gives back the picture as it was shown. Screenshots land in the build's
// tests/realmarksteps folder.
#include <QImage>

#include <gtest/gtest.h>

#include <string>

#include "tests/modes/RealCutoutDesk.h"

namespace realmarkstepstest {

using mvtest::StateRect;
using realcutout::Differing;
using realcutout::State;

class RealInputMarkSteps : public realcutout::CutoutDesk {
protected:
    RealInputMarkSteps() { m_area = "realmarksteps"; }
    // 3000 x 2000 pixels, larger than the pane: it opens at its fit zoom.
    std::string Photo(const std::string& folder) override
    {
        const std::string photo = folder + "/Garden6MP.jpg";
        return mvtest::CardPhoto(photo, 3000, 2000, 1200, 700, 1800, 1300) ? photo : std::string();
    }
    // The part of the picture between the shares of its width and height given.
    QRect Part(double fx0, double fy0, double fx1, double fy1) const
    {
        const auto [x0, y0] = At(fx0, fy0);
        const auto [x1, y1] = At(fx1, fy1);
        return QRect(QPoint(x0, y0), QPoint(x1, y1));
    }
    bool Outline(long shown) const
    {
        return Until([&](const State& s) { return mvtest::StateNumber(s, "cutsel") == shown; });
    }
    // Ctrl+wheel over the picture, a notch at a time, until the pane shows it at the zoom given
    // (tenths of a percent); false when a notch changes nothing.
    bool ZoomTo(long tenths)
    {
        const QPoint at = m_viewer.center();
        for (int notch = 0; notch < 12; ++notch) {
            const long zoom = mvtest::StateNumber(Now(), "vzoom");
            if (zoom == tenths)
                return true;
            m_desk.Run("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) +
                       " keydown ctrl click " + (zoom < tenths ? "4" : "5") + " keyup ctrl");
            if (!Until([&](const State& s) { return mvtest::StateNumber(s, "vzoom") != zoom; }))
                return false;
        }
        return false;
    }
};

TEST_F(RealInputMarkSteps, DeleteKeyAndClearButtonTakeMarksNotPixelsAsStepsThatCtrlZTakesBack)
{
    const QImage opened = Settled("opened");
    ASSERT_TRUE(m_desk.Stroke({At(0.2, 0.3), At(0.5, 0.35), At(0.8, 0.3)}, Shot("stroke")))
        << "the Keep stroke was not drawn";
    ASSERT_TRUE(MenuKeys("alt+c", {"k", "r"})) << "Picture > Markers > Remove";
    ASSERT_TRUE(m_desk.Stroke({At(0.2, 0.8), At(0.5, 0.75), At(0.8, 0.8)}, Shot("stroke")))
        << "the Remove stroke was not drawn";
    ASSERT_TRUE(Outline(1)) << "the marks made no cut-out";
    // Back from refining as a user comes (the question answered): marking again paints the kind
    // painted last, Remove, until Keep is chosen; the keys are the pane's wherever the keyboard was left.
    ASSERT_TRUE(RefineAndMarkAgain(true));
    ASSERT_TRUE(Until([](const State& s) { return mvtest::StateNumber(s, "edittarget") == 1; }))
        << "marking again did not paint Remove marks";
    ASSERT_TRUE(MenuKeys("alt+c", {"k", "k"})) << "Picture > Markers > Keep";
    const QImage marked = Settled("marked");
    const QRect keeps = Part(0.15, 0.2, 0.85, 0.6), removes = Part(0.15, 0.68, 0.85, 0.88);
    ASSERT_GT(Differing(opened, marked, keeps), 0) << "no Keep marks on the screen";

    m_desk.Key("Delete");
    EXPECT_TRUE(Outline(0)) << "the outline stayed when only the Remove marks were left";
    const QImage deleted = Settled("deleted");
    EXPECT_EQ(0, Differing(opened, deleted, keeps))
        << "the Keep marks stayed, or the pixels under them changed";
    EXPECT_GT(Differing(opened, deleted, removes), 0) << "the Remove marks went as well";

    m_desk.Key("ctrl+z");
    EXPECT_TRUE(Shows(marked, m_picture, "delete-undone"))
        << "Ctrl+Z did not bring back the screen before Delete";
    EXPECT_TRUE(Outline(1));

    // The marker toolbar's Clear button takes every mark and the outline, and the pixels stay.
    const QRect clear = StateRect(Now(), "clearbtn");
    ASSERT_FALSE(clear.isEmpty()) << "no Clear button on the screen";
    m_desk.Click(clear.center().x(), clear.center().y());
    EXPECT_TRUE(Outline(0)) << "Clear left the outline";
    EXPECT_TRUE(Shows(opened, m_picture, "cleared")) << "Clear left marks or changed pixels";

    m_desk.Key("ctrl+z");
    EXPECT_TRUE(Shows(marked, m_picture, "clear-undone"))
        << "Ctrl+Z did not bring back the screen before Clear";
    EXPECT_TRUE(Outline(1));
}

TEST_F(RealInputMarkSteps, RefineThenMarkShowsThePictureAtItsFitZoomAsBefore)
{
    const State opened = Now();
    ASSERT_LT(mvtest::StateNumber(opened, "vzoom"), 1000) << "the photograph is not shown below 100 %";
    const QImage before = Settled("before");
    ASSERT_TRUE(RefineAndMarkAgain(false));
    EXPECT_EQ(StateRect(opened, "picture"), StateRect(Now(), "picture")) << "the picture moved";
    EXPECT_EQ(mvtest::StateNumber(opened, "vzoom"), mvtest::StateNumber(Now(), "vzoom"));
    EXPECT_TRUE(Shows(before, QRect(0, 0, m_desk.Width(), m_desk.Height()), "marking-again"))
        << "the screen differs from the one before Refine";
}

// At 50 % the photograph is larger than the pane, at 300 % scrolled too: Refine shows it at 100 %
// at least, and Mark gives back the very screen it left, trip after trip.
TEST_F(RealInputMarkSteps, RefineThenMarkGivesBackTheSameScreenEveryTrip)
{
    const QRect screen(0, 0, m_desk.Width(), m_desk.Height());
    struct Case {
        long zoom; // tenths of a percent
        int notchesDown; // wheel notches scrolling the picture first
    };
    for (const Case c : {Case{500, 0}, Case{3000, 3}}) {
        SCOPED_TRACE(c.zoom);
        ASSERT_TRUE(ZoomTo(c.zoom)) << "Ctrl+wheel did not zoom to " << c.zoom / 10 << " %";
        for (int n = 0; n < c.notchesDown; ++n) {
            const long scroll = mvtest::StateNumber(Now(), "vscroll");
            m_desk.Run("xdotool click 5");
            ASSERT_TRUE(Until([&](const State& s) { return mvtest::StateNumber(s, "vscroll") != scroll; }))
                << "the wheel did not scroll the picture";
        }
        const State shown = Now();
        const QImage before = Settled("before-trips");
        for (int trip = 1; trip <= 4; ++trip) {
            SCOPED_TRACE(trip);
            ASSERT_TRUE(RefineAndMarkAgain(false));
            EXPECT_EQ(StateRect(shown, "picture"), StateRect(Now(), "picture")) << "the picture moved";
            EXPECT_EQ(mvtest::StateNumber(shown, "vzoom"), mvtest::StateNumber(Now(), "vzoom"));
            EXPECT_TRUE(Shows(before, screen, "trip")) << "the screen differs from the one before Refine";
        }
    }
}

} // namespace realmarkstepstest
