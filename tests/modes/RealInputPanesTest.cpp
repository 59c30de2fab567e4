// The browser pane's path field and Help Topics as a user meets them, on the staged editor under a
// virtual X display with a window manager, by real keys and clicks (xdotool): a folder typed into
// the field and Enter lists that folder's pictures; a missing folder or a file gets a message and
// the field shows the folder shown again; Help Topics whose opener finds no browser names the help
// folder. Screenshots of the steps land in the build's tests/realpanes folder.
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "tests/app/AppTestSupport.h"
#include "tests/common/RealDesk.h"
#include "tests/common/TestSupport.h"

namespace realpanestest {

namespace fs = std::filesystem;

// The part of the screen that holds the browser panel, right of the folders pane.
constexpr int kPanelLeft = 200, kPanelRight = 460, kPanelTop = 205;
// The pictures of the folder typed: one colour each.
constexpr QRgb kMagenta = 0xFFE0209A;

// How many pixels of the browser panel are near the colour.
int PanelPixels(const QImage& shot, QRgb colour)
{
    int n = 0;
    for (int y = kPanelTop; y < shot.height(); ++y)
        for (int x = kPanelLeft; x < kPanelRight && x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            n += std::abs(qRed(p) - qRed(colour)) < 24 && std::abs(qGreen(p) - qGreen(colour)) < 24 &&
                 std::abs(qBlue(p) - qBlue(colour)) < 24;
        }
    return n;
}

TEST(RealInputPanes, APathTypedIntoTheBrowserFieldAndHelpWithoutABrowser)
{
    MIROVEL_NEEDS_STAGED_DESK();
    ASSERT_TRUE(mvtest::ToolsPresent({"xclip"}));
    mvtest::ShotNames shot("realpanes");
    const std::string out = shot.Dir();
    const std::string home = mvtest::DeskHome("realpanes", {"pictures/shown", "opener"});
    const std::string pictures = home + "/pictures/shown";
    for (const char* name : {"one.jpg", "two.png"}) {
        int status = 0;
        mvtest::CommandOutput("gm convert -size 160x120 xc:'#e0209a' '" + pictures + "/" + name + "'",
                              &status);
        ASSERT_EQ(status, 0);
    }
    ASSERT_TRUE(mvtest::WriteFile(home + "/pictures/note.txt", "not a folder"));
    // The desktop's opener: a script that notes the page it was given and ends as told.
    const std::string opener = home + "/opener";
    ASSERT_TRUE(mvtest::WriteFile(opener + "/xdg-open", "#!/bin/sh\necho \"$1\" >>'" + opener +
                                                            "/asked'\nexit \"$(cat '" + opener + "/code')\"\n"));
    ASSERT_EQ(chmod((opener + "/xdg-open").c_str(), 0755), 0);
    ASSERT_TRUE(mvtest::WriteFile(opener + "/code", "3\n")); // xdg-open: no browser found

    mvtest::Desk desk;
    ASSERT_TRUE(desk.Start(home)) << "no virtual display with a window manager";
    // What the editor shows is also reported to a state file: the field's place, the files listed.
    const std::string stateFile = home + "/state";
    auto state = [&](const std::string& key) { return mvtest::LastState(stateFile)[key]; };
    desk.StartEditor(home, home + "/stderr.txt",
                     {.env = "PATH='" + opener + ":" + std::getenv("PATH") + "' ", .stateFile = stateFile});
    const std::string main = desk.MainWindow();
    ASSERT_FALSE(main.empty()) << "the editor's window never came up maximised";
    desk.Settled(shot("started"));
    // A menu by its key once the window has the keyboard, then the item's key once it is open.
    auto menu = [&](const std::string& key, const std::string& item) {
        desk.Run("xdotool windowactivate --sync " + main);
        const size_t shown = desk.EditorWindows().size();
        desk.Key(key);
        if (!mvtest::WaitShown([&] { return desk.EditorWindows().size() > shown; }))
            return false;
        desk.Key(item);
        return true;
    };
    // The message box of the editor (titled with the program's name alone) once it is drawn.
    auto message = [&](const std::string& what) {
        std::string id;
        mvtest::WaitShown([&] {
            for (const auto& [wid, title] : desk.EditorWindows())
                if (title == "Mirovel")
                    id = wid;
            return !id.empty();
        });
        return !id.empty() && desk.WaitDrawn(id, shot(what)) ? id : std::string();
    };
    // The path field with the keyboard, its text selected.
    int fieldX = 0, fieldY = 0;
    auto selectPath = [&] {
        desk.Click(fieldX, fieldY);
        desk.Key("ctrl+a");
    };
    // Whether the field with the keyboard holds the text, as its text copied to the clipboard shows;
    // each wanted text differs from the one copied before.
    auto fieldHolds = [&](const std::string& text) {
        return mvtest::WaitShown([&] {
            desk.Key("ctrl+a ctrl+c");
            return desk.Run("xclip -o -selection clipboard") == text;
        });
    };

    // ---- View > Folders and View > Browser: the path field above the panel ----
    ASSERT_TRUE(menu("alt+v", "f")) << "the View menu did not open";
    ASSERT_TRUE(mvtest::WaitShown([&] { return state("folders") == "1"; })) << "no folders pane";
    ASSERT_TRUE(menu("alt+v", "r")) << "the View menu did not open";
    ASSERT_TRUE(mvtest::WaitShown([&] {
        long l = 0, t = 0, r = 0, b = 0;
        std::sscanf(state("pathfield").c_str(), "%ld,%ld,%ld,%ld", &l, &t, &r, &b);
        fieldX = static_cast<int>(l + 20);
        fieldY = static_cast<int>((t + b) / 2);
        return r - l > 40 && b > t;
    })) << "no path field on the screen";
    desk.Settled(shot("panes"));

    // ---- a folder typed and Enter: its pictures in the panel ----
    selectPath();
    desk.Type(pictures);
    ASSERT_TRUE(fieldHolds(pictures)) << "the field does not hold what was typed";
    desk.Key("Return");
    ASSERT_TRUE(mvtest::WaitShown([&] { return state("files") == "2"; }))
        << "the typed folder is not listed: files=" << state("files");
    ASSERT_TRUE(mvtest::WaitShown([&] { return PanelPixels(desk.Shot(out + "/listed.png"), kMagenta) > 4000; }))
        << "the typed folder's pictures are not on the screen";
    fs::remove(out + "/listed.png");
    const QImage listed = desk.Settled(shot("folder-typed"));
    for (const auto& [id, title] : desk.EditorWindows())
        EXPECT_TRUE(id == main || title.find("Mirovel") == std::string::npos)
            << "Enter in the field also opened \"" << title << "\"";

    // ---- a missing folder and a file: a message, then the field shows the folder listed ----
    for (const std::string& typed : {home + "/pictures/missing", home + "/pictures/note.txt"}) {
        selectPath();
        desk.Type(typed);
        ASSERT_TRUE(fieldHolds(typed)) << "the field does not hold what was typed";
        desk.Key("Return");
        const std::string box = message("refused");
        ASSERT_FALSE(box.empty()) << typed << ": no message";
        desk.Key("Return");
        ASSERT_TRUE(desk.WaitGone(box)) << "the message stayed";
        // Back in the field: the folder that is listed, which the panel still shows.
        EXPECT_TRUE(fieldHolds(pictures)) << "the field did not go back to the folder listed after " << typed;
        EXPECT_EQ(state("files"), "2");
        EXPECT_GT(PanelPixels(desk.Shot(shot("field-back")), kMagenta), 4000) << "the listing changed";
    }
    EXPECT_GT(PanelPixels(listed, kMagenta), 4000);

    // ---- Help > Help Topics with an opener that finds no browser: the help folder named ----
    ASSERT_TRUE(menu("alt+h", "h")) << "the Help menu did not open";
    const std::string box = message("help-not-shown");
    ASSERT_FALSE(box.empty()) << "Help Topics showed no message though the opener found no browser";
    const std::string help = MIROVEL_STAGE_BIN "/vantrel.chm";
    EXPECT_EQ(mvtest::ReadFile(opener + "/asked"), "file://" + help + "/index.html\n");
    desk.Key("Return");
    EXPECT_TRUE(desk.WaitGone(box));
    desk.Settled(shot("end"));
}

// The Navigator, floating where View > Navigator shows it, dragged by its caption onto the side
// where the Layers pane is docked: on the way an outline as long as the side shows where it will
// dock; dropped there, it shares the side with the Layers pane, both on the screen, neither over
// the other.
TEST(RealInputPanes, ANavigatorDockedBesideTheLayersPaneSharesTheSide)
{
    MIROVEL_NEEDS_STAGED_DESK();
    mvtest::ShotNames shot("realdock");
    const std::string home = mvtest::DeskHome("realdock", {});
    mvtest::Desk desk;
    ASSERT_TRUE(desk.Start(home)) << "no virtual display with a window manager";
    const std::string stateFile = home + "/state";
    auto state = [&] { return mvtest::LastState(stateFile); };
    desk.StartEditor(home, home + "/stderr.txt", {.stateFile = stateFile});
    const std::string main = desk.MainWindow();
    ASSERT_FALSE(main.empty()) << "the editor's window never came up maximised";
    desk.Settled(shot("started"));

    ASSERT_TRUE(desk.OpenMenu(main, "alt+v"));
    desk.Key("l");
    ASSERT_TRUE(mvtest::WaitShown([&] { return !mvtest::StateRect(state(), "layerspane").isEmpty(); }))
        << "View > Layers showed no pane";
    ASSERT_TRUE(desk.OpenMenu(main, "alt+v"));
    desk.Key("n");
    ASSERT_TRUE(mvtest::WaitShown([&] {
        const auto now = state();
        return mvtest::StateNumber(now, "navfloat") == 1 && !mvtest::StateRect(now, "navpane").isEmpty();
    })) << "View > Navigator showed no floating pane";
    const QImage before = desk.Settled(shot("floating"));
    const QRect client = mvtest::StateRect(state(), "client");
    const QRect floating = mvtest::StateRect(state(), "navpane");
    ASSERT_FALSE(client.isEmpty());

    // Pressed on the caption above the pane and carried to the Layers pane's side.
    const std::pair<int, int> caption{floating.left() + 30, floating.top() - 8};
    const std::pair<int, int> side{client.right() - 20, client.top() + 60};
    desk.Run("xdotool mousemove --sync " + std::to_string(caption.first) + " " +
             std::to_string(caption.second) + " mousedown 1" + mvtest::Desk::Steps(caption, side));
    // The outline runs down the side: far below the pointer, further than a floating pane reaches,
    // it crosses the Layers pane.
    const int low = side.second + 400;
    ASSERT_LT(low + 10, client.bottom());
    // Every pixel looked at: the outline is one pixel wide.
    auto crossed = [&](const QImage& during) {
        for (int y = low - 10; y <= low + 10; ++y)
            for (int x = 0; x < during.width() && x < before.width(); ++x)
                if (during.pixel(x, y) != before.pixel(x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE(mvtest::WaitShown([&] { return crossed(desk.Shot(shot.Dir() + "/dragging.png")); }))
        << "no outline shows where the pane will dock";
    desk.Run("xdotool mouseup 1");

    ASSERT_TRUE(mvtest::WaitShown([&] { return mvtest::StateNumber(state(), "navfloat") == 0; }))
        << "the Navigator did not dock";
    const QImage docked = desk.Settled(shot("docked"));
    const auto now = state();
    const QRect nav = mvtest::StateRect(now, "navpane");
    const QRect layersNow = mvtest::StateRect(now, "layerspane");
    ASSERT_FALSE(nav.isEmpty()) << "the docked Navigator is not shown";
    ASSERT_FALSE(layersNow.isEmpty()) << "the Layers pane went";
    const std::string places = "window " + now.at("client") + ", Navigator " + now.at("navpane") +
                               ", Layers " + now.at("layerspane");
    // Both lie within the height of the window, well inside its width.
    for (const QRect& pane : {nav, layersNow}) {
        EXPECT_TRUE(pane.top() >= client.top() && pane.bottom() <= client.bottom() && pane.height() > 40)
            << "a pane lies beyond the window: " << places;
        EXPECT_LT(pane.left(), client.right() - 40) << places;
    }
    EXPECT_FALSE(nav.intersects(layersNow)) << "one pane lies over the other: " << places;
    // The Navigator's map of the page is on the screen where its pane is.
    EXPECT_GT(mvtest::Changed(docked, before, nav.left(), nav.top(), nav.right(), nav.bottom()), 0);
}

} // namespace realpanestest
