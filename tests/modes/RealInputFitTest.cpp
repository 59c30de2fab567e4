// Fit Whole Page as a user reaches it with real keys and mouse on the staged editor (a virtual X
// display with a window manager, xdotool): a photograph's card composed and a text box typed
// beside it, then Ctrl+0 shows every object whole inside the page view with no scroll bar, and the
// zoom box reads "Fit"; after the text box is dragged to a corner beyond the picture the zoom box
// says the zoom again, and Ctrl+0 fits both once more. With the Folders and Browser panes shown
// by the View menu (before or after composing, hidden again, with Ctrl+0 typed at once, in a restored
// window and maximised again), a composed page, a reopened document and a new page with an inserted
// picture all fit the narrower view, the paper too once it is shown. Screenshots land in the build's
// tests/realfit and tests/realfitpanes/<test> folders.
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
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

// The card's width by its height, as the photograph has it (420..779 by 240..559).
constexpr double kCardAspect = 360.0 / 320.0;

// Fitted: the zoom box reads "Fit", no scroll bar, every object and the paper (while it is shown)
// whole inside the view.
bool Fitted(const State& s)
{
    const QRect view = StateRect(s, "viewrect"), all = StateRect(s, "allrect"), paper = StateRect(s, "paperrect");
    const bool paperShown = mvtest::StateNumber(s, "paper") == 1;
    return mvtest::StateNumber(s, "zoomfit") == 1 && mvtest::StateNumber(s, "bars") == 0 && !all.isEmpty() &&
           view.contains(all) && (!paperShown || (!paper.isEmpty() && view.contains(paper)));
}

std::string Said(const State& s)
{
    std::ostringstream out;
    for (const char* key : {"zoom", "zoomfit", "bars", "viewrect", "allrect", "paperrect", "objrect", "folders",
                            "browser"}) {
        const auto it = s.find(key);
        out << key << "=" << (it == s.end() ? "?" : it->second) << " ";
    }
    return out.str();
}

TEST(RealInputFit, EveryObjectShowsWholeAfterATextBoxIsAddedAndMoved)
{
    MIROVEL_NEEDS_STAGED_DESK();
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

// Fit Whole Page with the Folders and Browser panes docked where View shows them: the view is
// narrower then, and the fit is the view's as it is, whichever way the user came to it.
class RealInputFitPanes : public ::testing::Test {
protected:
    void SetUp() override
    {
        MIROVEL_NEEDS_STAGED_DESK();
        m_shot = mvtest::TestShotNames("realfitpanes");
        m_home = mvtest::DeskHome("realfitpanes", {"pictures"});
        m_photo = m_home + "/pictures/card.jpg";
        ASSERT_TRUE(mvtest::CardPhoto(m_photo, 1200, 800, 420, 240, 779, 559));
        ASSERT_TRUE(m_desk.Start(m_home)) << "no virtual display with a window manager";
        m_user = std::make_unique<CardDesk>(m_desk, *m_shot, m_home + "/state");
        m_main = m_user->StartEditor(m_home, m_home + "/stderr.txt", "started");
        ASSERT_FALSE(m_main.empty()) << "the editor's window never came up maximised";
    }

    // View > Folders ("f") or View > Browser ("r") by the menu's keys; unless at once, until the
    // state lines tell the pane shown or hidden as wanted.
    void Pane(const std::string& key, const std::string& name, bool shown, bool atOnce = false)
    {
        ASSERT_TRUE(m_desk.OpenMenu(m_main, "alt+v"));
        m_desk.Key(key);
        if (!atOnce) {
            ASSERT_TRUE(m_user->Until([&](const State& s) { return mvtest::StateNumber(s, name) == shown; }))
                << "View > " << name << " did not " << (shown ? "show" : "hide") << " the pane: " << Said(m_user->Now());
        }
    }
    void BothPanes(bool shown, bool atOnce = false)
    {
        ASSERT_NO_FATAL_FAILURE(Pane("f", "folders", shown));
        ASSERT_NO_FATAL_FAILURE(Pane("r", "browser", shown, atOnce));
    }

    // Ctrl+0 in the page: fitted as the view is once both panes are as wanted, and the card (when the
    // page holds it) painted whole inside the view on the screen.
    void Fit(const std::string& what, bool panes, bool card = true)
    {
        m_desk.Run("xdotool windowactivate --sync " + m_main);
        m_desk.Key("ctrl+0");
        EXPECT_TRUE(m_user->Until([panes](const State& s) {
            return Fitted(s) && mvtest::StateNumber(s, "folders") == panes && mvtest::StateNumber(s, "browser") == panes;
        })) << what << ": not every object and the paper whole in the view without scroll bars: "
            << Said(m_user->Now());
        const QImage shown = m_desk.Settled((*m_shot)(what));
        // What is on the screen is what the state lines tell: the panes' layout at rest.
        const State s = m_user->Now();
        EXPECT_TRUE(Fitted(s)) << what << ": the fit did not hold once the screen came to rest: " << Said(s);
        if (!card)
            return;
        // Looked for in the view alone (the browser's thumbnails may hold that blue): whole, it keeps
        // its proportions and stays off the view's edges.
        const QRect view = StateRect(s, "viewrect"), painted = CardOn(shown, view);
        ASSERT_FALSE(painted.isEmpty()) << what << ": the card is not painted in the view";
        EXPECT_TRUE(view.adjusted(2, 2, -2, -2).contains(painted))
            << what << ": the card is cut by the view's edge: " << Said(s);
        EXPECT_NEAR(double(painted.width()) / painted.height(), kCardAspect, 0.06)
            << what << ": the card is not painted whole: " << painted.width() << "x" << painted.height();
    }

    mvtest::Desk m_desk;
    std::unique_ptr<mvtest::ShotNames> m_shot;
    std::unique_ptr<CardDesk> m_user;
    std::string m_home, m_photo, m_main;
};

TEST_F(RealInputFitPanes, AComposedPageWithThePanesShownBeforeAfterAndHidden)
{
    // ---- the panes shown while the photograph is marked, then the card composed ----
    ASSERT_TRUE(m_user->Open(m_main, m_photo, "open-photo")) << "File > Open took no typed path";
    ASSERT_NO_FATAL_FAILURE(BothPanes(true));
    ASSERT_TRUE(m_user->ComposeCard(m_main, "card.jpg", "card"));
    Fit("panes-before", true);

    // ---- both hidden, then shown again with Ctrl+0 at once after the Browser pane's command ----
    ASSERT_NO_FATAL_FAILURE(BothPanes(false));
    Fit("panes-hidden", false);
    ASSERT_NO_FATAL_FAILURE(BothPanes(true, true));
    Fit("panes-shown-at-once", true);

    // ---- zoomed in with scroll bars, the panes hidden and shown with Ctrl+0 typed in one go ----
    m_desk.Key("ctrl+plus ctrl+plus");
    ASSERT_TRUE(m_user->Until([](const State& s) {
        return mvtest::StateNumber(s, "zoomfit") == 0 && mvtest::StateNumber(s, "bars") != 0;
    })) << "Ctrl+plus did not zoom in past the view: " << Said(m_user->Now());
    ASSERT_NO_FATAL_FAILURE(BothPanes(false));
    m_desk.Run("xdotool windowactivate --sync " + m_main);
    m_desk.Key("alt+v f alt+v r ctrl+0");
    Fit("typed-in-one-go", true);

    // ---- the window no longer maximised (a double-click on its title bar), the panes still docked ----
    auto titleBar = [&] {
        const mvtest::DeskGeometry g = m_desk.Frame(m_main);
        m_desk.Click(g.x + g.width / 2, g.y - 8, 1, 2);
    };
    titleBar();
    ASSERT_TRUE(mvtest::WaitShown([&] { return !m_desk.Maximized(m_main) && m_desk.DrawnAtSize(m_main); }))
        << "the double-click on the title bar did not restore the window";
    Fit("restored", true);
    ASSERT_NO_FATAL_FAILURE(BothPanes(false));
    Fit("restored-panes-hidden", false);

    // ---- the panes shown in the small window, then maximised again: a view that reads Fit fits
    // its new size without Ctrl+0 ----
    ASSERT_NO_FATAL_FAILURE(BothPanes(true));
    titleBar();
    ASSERT_TRUE(mvtest::WaitShown([&] { return m_desk.Maximized(m_main) && m_desk.DrawnAtSize(m_main); }))
        << "the double-click on the title bar did not maximise the window";
    // The editor tells its state when it next takes input: the pointer brought over the page, as a
    // user's hand does, a pixel further on each look.
    int nudge = 0;
    EXPECT_TRUE(mvtest::WaitShown([&] {
        const State s = m_user->Now();
        if (Fitted(s) && StateRect(s, "viewrect").width() > 1000)
            return true;
        nudge = 1 - nudge;
        m_desk.Run("xdotool mousemove " + std::to_string(m_desk.Width() * 3 / 4 + nudge) + " " +
                   std::to_string(m_desk.Height() / 2));
        return false;
    })) << "the fitted view did not fit its maximised size: " << Said(m_user->Now());
    const QImage maximised = m_desk.Settled((*m_shot)("maximised"));
    EXPECT_TRUE(Fitted(m_user->Now())) << Said(m_user->Now());
    EXPECT_FALSE(CardOn(maximised, StateRect(m_user->Now(), "viewrect")).isEmpty());
}

TEST_F(RealInputFitPanes, AReopenedDocumentWithThePanesShownAtOnce)
{
    ASSERT_TRUE(m_user->ComposePhoto(m_main, m_photo, "card"));
    const std::string document = m_home + "/card.orv";
    ASSERT_TRUE(m_user->SaveAs(m_main, document, "saved")) << "the page was not saved";
    m_main = m_user->ExitAndReopen(m_main, m_home, document);
    ASSERT_FALSE(m_main.empty()) << "the document did not open in a new run: " << m_desk.WindowsSeen();
    ASSERT_TRUE(m_user->Until([](const State& s) { return mvtest::StateNumber(s, "objects") == 1; }))
        << "the reopened document shows no page: " << Said(m_user->Now());
    ASSERT_NO_FATAL_FAILURE(BothPanes(true, true));
    Fit("reopened-panes", true);
}

TEST_F(RealInputFitPanes, ANewPageWithAPictureInsertedBesideThePanes)
{
    ASSERT_NO_FATAL_FAILURE(BothPanes(true));
    ASSERT_TRUE(m_desk.OpenFileMenu(m_main));
    m_desk.Key("n");
    m_desk.Settled((*m_shot)("new-page"));
    ASSERT_TRUE(m_user->InsertPicture(m_main, m_home + "/pictures"));
    ASSERT_TRUE(m_user->Until([](const State& s) {
        return mvtest::StateNumber(s, "objects") == 1 && mvtest::StateNumber(s, "kind") == 7;
    })) << "no picture on the new page: " << Said(m_user->Now());
    Fit("inserted-panes", true);

    // ---- Page > Paper > Show Paper: the paper and the picture both whole beside the panes ----
    ASSERT_TRUE(m_desk.OpenMenu(m_main, "alt+p"));
    m_desk.Key("p s");
    ASSERT_TRUE(m_user->Until([](const State& s) {
        return mvtest::StateNumber(s, "paper") == 1 && !StateRect(s, "paperrect").isEmpty();
    })) << "Show Paper did not show the paper: " << Said(m_user->Now());
    Fit("paper-shown-panes", true);
}

} // namespace realfittest
