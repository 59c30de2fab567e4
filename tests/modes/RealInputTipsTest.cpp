// A toolbar button hovered with the real pointer on the staged editor, under a virtual X display with
// a window manager: the toolkit shows the button's tip, which names its command and the key the main
// window gives it, and the tip goes once the pointer leaves the bar. Screenshots land in the build's
// tests/realtips folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/common/RealDesk.h"
#include "tests/common/TestSupport.h"

namespace realtipstest {

TEST(RealInputTips, AHoveredToolbarButtonShowsItsCommandAndKey)
{
    MIROVEL_NEEDS_STAGED_DESK();
    mvtest::ShotNames shot("realtips");
    const std::string home = mvtest::DeskHome("realtips");
    mvtest::Desk desk;
    ASSERT_TRUE(desk.Start(home)) << "no virtual display with a window manager";
    // The editor reports the tip on the screen and the buttons' places to a state file.
    const std::string stateFile = home + "/state";
    auto state = [&](const std::string& key) { return mvtest::LastState(stateFile)[key]; };
    desk.StartEditor(home, home + "/stderr.txt", {.stateFile = stateFile});
    const std::string main = desk.MainWindow();
    ASSERT_FALSE(main.empty()) << "the editor's window never came up maximised";
    desk.Settled(shot("started"));
    EXPECT_EQ("-", state("tip")) << "a tip before any hovering";

    // Each button's tip: its command, and the key where the main window gives it one.
    struct Case {
        const char* button;
        const char* tip; // as the state line writes it: spaces as '_'
    };
    for (const Case& c : {Case{"openbtn", "Open_(Ctrl+O)"}, Case{"refinebtn", "Refine"}}) {
        SCOPED_TRACE(c.button);
        QRect button;
        ASSERT_TRUE(mvtest::WaitShown([&] {
            button = mvtest::StateRect(mvtest::LastState(stateFile), c.button);
            return !button.isEmpty();
        })) << "the button is not shown";
        const QPoint middle = button.center();
        desk.Run("xdotool mousemove --sync " + std::to_string(middle.x()) + " " + std::to_string(middle.y()));
        EXPECT_TRUE(mvtest::WaitShown([&] { return state("tip") == c.tip; }))
            << "the tip reads " << state("tip");
        desk.Shot(shot(std::string(c.button) + "-tip"));
    }
    // Off the bars, over the middle of the window: no tip. The toolkit takes a tip away a moment
    // after it is told; the pointer moves on meanwhile, as a hand's does, and the editor reports.
    int nudge = 0;
    EXPECT_TRUE(mvtest::WaitShown([&] {
        nudge = 1 - nudge;
        desk.Run("xdotool mousemove --sync " + std::to_string(desk.Width() / 2 + nudge) + " " +
                 std::to_string(desk.Height() / 2));
        return state("tip") == "-";
    })) << "the tip stays: "
        << state("tip");
    desk.StopEditor();
}

} // namespace realtipstest
