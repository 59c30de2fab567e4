// Commands on the page by every road a user has, on the staged editor under a virtual X display with a
// window manager, worked by real keys and clicks (xdotool): after Compose, Refine hides the page, and
// Delete and Ctrl+Z in the layers pane, View > Zoom In and its key leave it as it was (it is not
// composed anew), and so does Compose with its save question cancelled; File > Export Part > Page
// stays greyed with the paper hidden, before any picture, marking, refining and composing. The
// editor's state lines tell what it holds; screenshots of the steps land in the build's
// tests/realpage folder.
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "tests/app/AppTestSupport.h"
#include "tests/common/RealDesk.h"
#include "tests/common/TestSupport.h"

namespace realpagetest {

namespace fs = std::filesystem;

using State = std::map<std::string, std::string>;

// A box of a state line: left,top,right,bottom.
struct Box {
    int l = 0, t = 0, r = 0, b = 0;
    bool Empty() const { return r <= l || b <= t; }
};

Box BoxOf(const State& s, const std::string& key)
{
    Box box;
    const auto it = s.find(key);
    if (it != s.end())
        std::sscanf(it->second.c_str(), "%d,%d,%d,%d", &box.l, &box.t, &box.r, &box.b);
    return box;
}

TEST(RealInputPageCommands, RefiningLeavesTheComposedPageAsItWasAndExportPageFollowsThePaper)
{
    MIROVEL_NEEDS_STAGED_DESK();
    mvtest::ShotNames shot("realpage");
    const std::string home = mvtest::DeskHome("realpage", {"pictures"});
    const std::string photo = home + "/pictures/disc.bmp";
    ASSERT_TRUE(mvtest::DiscPhoto(photo));

    mvtest::Desk desk;
    ASSERT_TRUE(desk.Start(home)) << "no virtual display with a window manager";
    const mvtest::StateWatch states(home + "/state");
    const std::string main = mvtest::StartWatchedEditor(desk, home, states);
    ASSERT_FALSE(main.empty()) << "the editor's window never came up maximised with its state told";
    auto now = [&] { return states.Now(); };
    auto num = [&](const std::string& key) { return mvtest::StateNumber(now(), key); };
    auto menus = [&](int n) { return mvtest::WaitShown([&] { return desk.OpenMenus() == n; }); };
    // A message box of the editor on the screen (its title is the program's name alone), or empty.
    auto messageBox = [&] {
        for (const auto& [id, t] : desk.EditorWindows())
            if (t == "Mirovel")
                return id;
        return std::string();
    };
    // Keys handled: View > Status Bar switched by the menu's keys, which come after them, has taken.
    auto settle = [&] {
        const long before = num("status");
        desk.Key("alt+v");
        if (!menus(1))
            return false;
        desk.Key("b");
        return states.Until([before](const State& s) { return mvtest::StateNumber(s, "status") == 1 - before; });
    };
    // File > Export Part > Page by the menu's keys: a greyed item leaves its menu open, so Escape then
    // closes only the submenu (an item that could be chosen would have closed both and opened a dialog).
    auto exportPageGreyed = [&](const std::string& what) {
        EXPECT_EQ(0, num("exportpage")) << what << ": Export Page can be chosen";
        desk.Run("xdotool windowactivate --sync " + main);
        desk.Key("alt+f");
        if (!menus(1)) {
            ADD_FAILURE() << what << ": the File menu did not open";
            return;
        }
        desk.Key("r");
        if (!menus(2)) {
            ADD_FAILURE() << what << ": Export Part did not open";
            return;
        }
        desk.Shot(shot(what + "-export-part"));
        desk.Key("p");
        desk.Key("Escape");
        EXPECT_TRUE(menus(1)) << what << ": Export Page was not greyed";
        EXPECT_TRUE(desk.FindWindow("Export").empty()) << what << ": an export dialog opened";
        desk.Key("Escape");
        menus(0);
        desk.Key("Escape");
    };

    // ---- no picture yet, the paper hidden ----
    ASSERT_EQ(0, num("paper"));
    exportPageGreyed("no-picture");

    // ---- File > Open: marking ----
    desk.Run("xdotool windowactivate --sync " + main);
    desk.Key("alt+f");
    ASSERT_TRUE(menus(1));
    desk.Key("o");
    ASSERT_TRUE(desk.TypeIntoFileDialog("Open", photo, shot("open-dialog"), shot("open-typed")));
    ASSERT_TRUE(states.Until([](const State& s) {
        return mvtest::StateNumber(s, "mode") == 0 && !BoxOf(s, "viewer").Empty();
    })) << "the picture was not opened for marking; the editor said: " << mvtest::ReadFile(home + "/stderr.txt");
    exportPageGreyed("marking");

    // ---- Refine, then Compose: the picture on a new page, selected ----
    desk.Key("alt+c r");
    ASSERT_TRUE(states.Until([](const State& s) { return mvtest::StateNumber(s, "mode") == 1; }));
    exportPageGreyed("refining");
    desk.Key("alt+c c");
    ASSERT_TRUE(states.Until([](const State& s) {
        return mvtest::StateNumber(s, "mode") == 2 && mvtest::StateNumber(s, "objects") == 1 &&
               mvtest::StateNumber(s, "selected") == 1;
    })) << "composing did not put the picture on the page";
    exportPageGreyed("composing");
    // View > Layers: the page's one object in the pane.
    if (num("layers") != 1) {
        desk.Key("alt+v");
        ASSERT_TRUE(menus(1));
        desk.Key("l");
    }
    ASSERT_TRUE(states.Until([](const State& s) { return !BoxOf(s, "layerlist").Empty(); })) << "no layers pane";
    const QImage composed = desk.Settled(shot("composed"));
    const State page = now();
    const std::string title = desk.Title(main);

    // ---- Refine: the page is hidden, the layers pane stays ----
    desk.Key("alt+c r");
    ASSERT_TRUE(states.Until([](const State& s) { return mvtest::StateNumber(s, "mode") == 1; }));
    ASSERT_TRUE(states.Until([](const State& s) { return !BoxOf(s, "layerlist").Empty(); }))
        << "the layers pane left with the page";
    desk.Settled(shot("refining"));
    auto unchanged = [&](const std::string& what) {
        const State s = now();
        EXPECT_EQ(1, mvtest::StateNumber(s, "mode")) << what;
        for (const char* key : {"objects", "selected", "undo", "firstkind", "zoom"})
            EXPECT_EQ(page.at(key), s.at(key)) << what << ": " << key;
        EXPECT_EQ(title, desk.Title(main)) << what << ": the page was replaced";
    };
    // The layers pane's thumbnail clicked, then its edit keys.
    const Box list = BoxOf(now(), "layerlist");
    desk.Click(list.l + 40, list.t + 40);
    for (const char* key : {"Delete", "ctrl+z"}) {
        desk.Key(key);
        ASSERT_TRUE(settle()) << "the editor stopped answering after " << key;
        unchanged(std::string("the layers pane's ") + key);
    }
    desk.Shot(shot("layers-keys"));
    // View > Zoom In is greyed, and its key does nothing either.
    EXPECT_EQ(0, num("zoomin"));
    desk.Run("xdotool windowactivate --sync " + main);
    desk.Key("alt+v");
    ASSERT_TRUE(menus(1));
    desk.Shot(shot("view-menu-refining"));
    desk.Key("i");
    desk.Key("Escape");
    EXPECT_TRUE(menus(0));
    EXPECT_EQ("", messageBox()) << "a question came up";
    desk.Key("Escape");
    desk.Key("ctrl+equal");
    ASSERT_TRUE(settle());
    unchanged("Zoom In");
    exportPageGreyed("refining-after-composing");

    // ---- Compose again, its save question cancelled: nothing changes, refining goes on ----
    auto askToSave = [&] {
        desk.Key("alt+c c");
        std::string question;
        mvtest::WaitShown([&] { return !(question = messageBox()).empty(); });
        return question;
    };
    std::string question = askToSave();
    ASSERT_FALSE(question.empty()) << "composing over a changed page did not ask to save it";
    desk.Key("Escape");
    ASSERT_TRUE(desk.WaitGone(question));
    ASSERT_TRUE(settle());
    unchanged("Compose cancelled");
    exportPageGreyed("compose-cancelled");

    // ---- Compose again, No: a new page holding the picture once, where the first one was ----
    question = askToSave();
    ASSERT_FALSE(question.empty()) << "composing over a changed page did not ask to save it";
    desk.Key("Tab space"); // Yes has the keyboard; No is the next button
    ASSERT_TRUE(desk.WaitGone(question));
    ASSERT_TRUE(states.Until([](const State& s) {
        return mvtest::StateNumber(s, "mode") == 2 && mvtest::StateNumber(s, "objects") == 1;
    })) << "the page was not composed anew";
    EXPECT_EQ(page.at("firstkind"), now().at("firstkind"));
    // The picture shows as before (the bars above may have moved).
    const QImage again = desk.Settled(shot("composed-again"));
    const Box before = BoxOf(page, "objrect"), after = BoxOf(now(), "objrect");
    ASSERT_EQ(before.r - before.l, after.r - after.l);
    const QImage was = composed.copy(before.l, before.t, before.r - before.l, before.b - before.t);
    const QImage is = again.copy(after.l, after.t, after.r - after.l, after.b - after.t);
    EXPECT_LT(mvtest::Changed(was, is, 0, 0, was.width(), was.height()), 0.02) << "the page looks other than it did";
    exportPageGreyed("composed-again");
}

} // namespace realpagetest
