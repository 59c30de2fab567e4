// Fit Whole Page as a user reaches it with real keys and mouse on the staged editor (a virtual X
// display with a window manager, xdotool): a photograph's card composed and a text box typed
// beside it, then Ctrl+0 shows every object whole inside the page view with no scroll bar, and the
// zoom box reads "Fit"; after the text box is dragged to a corner beyond the picture the zoom box
// says the zoom again, and Ctrl+0 fits both once more. Screenshots land in the build's
// tests/realfit folder.
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/common/RealDesk.h"
#include "tests/common/TestSupport.h"
#include "tests/modes/RealCardDesk.h"

namespace realfittest {

namespace fs = std::filesystem;
using realcard::CardDesk;
using realcard::CardOn;
using mvtest::StateRect;
using realcard::State;

// Fitted: the zoom box reads "Fit", no scroll bar, every object whole inside the view.
bool Fitted(const State& s)
{
    const QRect view = StateRect(s, "viewrect"), all = StateRect(s, "allrect");
    return mvtest::StateNumber(s, "zoomfit") == 1 && mvtest::StateNumber(s, "bars") == 0 && !all.isEmpty() &&
           view.contains(all);
}

std::string Said(const State& s)
{
    std::ostringstream out;
    for (const char* key : {"zoom", "zoomfit", "bars", "viewrect", "allrect", "objrect"}) {
        const auto it = s.find(key);
        out << key << "=" << (it == s.end() ? "?" : it->second) << " ";
    }
    return out.str();
}

TEST(RealInputFit, EveryObjectShowsWholeAfterATextBoxIsAddedAndMoved)
{
    if (const std::string tool = mvtest::MissingDeskTool(); !tool.empty())
        GTEST_SKIP() << "needs " << tool;
    ASSERT_TRUE(fs::exists(MIROVEL_STAGE_BIN "/vantrel")) << "the editor is not staged";
    mvtest::ShotNames shot("realfit");
    const std::string home = mvtest::DeskHome("realfit", {"pictures"});
    const std::string stateFile = home + "/state";
    const std::string photo = home + "/pictures/card.jpg";
    ASSERT_TRUE(mvtest::CardPhoto(photo, 1200, 800, 420, 240, 779, 559));

    mvtest::Desk desk;
    ASSERT_TRUE(desk.Start(home)) << "no virtual display with a window manager";
    CardDesk user(desk, shot, stateFile);
    const std::string main = user.StartEditor(home, home + "/stderr.txt", "started");
    ASSERT_FALSE(main.empty()) << "the editor's window never came up maximised";
    ASSERT_TRUE(user.Open(main, photo, "open-photo")) << "File > Open took no typed path";
    ASSERT_TRUE(user.ComposeCard(main, "card.jpg", "card"));

    // ---- a text box typed into, ended by a click on the bare desk ----
    desk.Key("alt+i t");
    ASSERT_TRUE(user.Until([](const State& s) {
        return mvtest::StateNumber(s, "objects") == 2 && mvtest::StateNumber(s, "kind") == 6;
    })) << "no text box on the page";
    desk.Type("Fit me");
    // The text's bar has taken room above the page by now: the desk's corner is looked up again.
    desk.Settled(shot("typing"));
    const QRect page = StateRect(user.Now(), "viewrect");
    desk.Click(page.left() + 30, page.top() + 30);
    desk.Settled(shot("typed"));

    // Ctrl+0 in the page: fitted, and the card painted whole inside the view.
    auto fit = [&](const std::string& what) {
        desk.Run("xdotool windowactivate --sync " + main);
        desk.Key("ctrl+0");
        const bool fitted = user.Until(Fitted);
        EXPECT_TRUE(fitted) << what << ": not every object whole in the view without scroll bars: "
                            << Said(user.Now());
        const QImage shown = desk.Settled(shot(what));
        const QRect card = CardOn(shown), view = StateRect(user.Now(), "viewrect");
        EXPECT_FALSE(card.isEmpty()) << what << ": the card is not painted";
        EXPECT_TRUE(view.contains(card)) << what << ": the card is cut by the view's edge";
        return fitted;
    };
    ASSERT_TRUE(fit("fitted"));

    // ---- zoomed out, the text box dragged beyond the picture's bottom-right corner ----
    // Out step by step until the view has room for the text box beyond the other objects (how
    // large the page is depends on the cut-out); each step is awaited, so that the text box is
    // taken where the page finally shows it.
    auto room = [](const State& s) {
        const QRect all = StateRect(s, "allrect"), text = StateRect(s, "objrect"), view = StateRect(s, "viewrect");
        return !all.isEmpty() && !text.isEmpty() && all.right() + text.width() + 60 < view.right() &&
               all.bottom() + text.height() + 60 < view.bottom();
    };
    for (int step = 0; step < 2 || (step < 8 && !room(user.Now())); ++step) {
        const long before = mvtest::StateNumber(user.Now(), "zoom");
        desk.Key("ctrl+minus");
        ASSERT_TRUE(user.Until([before](const State& s) {
            return mvtest::StateNumber(s, "zoom") != before && mvtest::StateNumber(s, "zoomfit") == 0;
        })) << "Ctrl+minus did not zoom out: " << Said(user.Now());
        ASSERT_TRUE(user.Until([](const State& s) { return !StateRect(s, "allrect").isEmpty(); }));
    }
    desk.Settled(shot("zoomed-out"));
    const State out = user.Now();
    ASSERT_TRUE(room(out)) << "no room beyond the picture: " << Said(out);
    const QRect all = StateRect(out, "allrect"), text = StateRect(out, "objrect"), view = StateRect(out, "viewrect");
    const QPoint to(std::min(all.right() + text.width() / 2 + 40, view.right() - text.width() / 2 - 10),
                    std::min(all.bottom() + text.height() / 2 + 40, view.bottom() - text.height() / 2 - 10));
    // Taken by its first line of text, which lies over the picture, not by an empty part of the box.
    const QPoint grip(text.left() + 15, text.top() + 15);
    desk.Drag({{grip.x(), grip.y()}, {to.x() - text.center().x() + grip.x(), to.y() - text.center().y() + grip.y()}});
    ASSERT_TRUE(user.Until([&](const State& s) {
        return StateRect(s, "objrect").left() > all.right() - 5 && StateRect(s, "objrect").top() > all.bottom() - 5;
    })) << "the text box was not moved beyond the picture: " << Said(user.Now());
    desk.Settled(shot("moved"));

    ASSERT_TRUE(fit("fitted-again"));
    // Both objects still there, the text box beyond the picture.
    const State end = user.Now();
    EXPECT_EQ(mvtest::StateNumber(end, "objects"), 2);
}

} // namespace realfittest
