// A 24-megapixel photograph placed on the page as a user does it, on the staged editor (a virtual
// X display with a window manager, xdotool): by Insert > Picture through its folder picker and by a
// paste on a new page, by a drag from the browser pane onto a reopened document. Each time the zoom
// stays or fits, and the photograph is on the screen inside the page view, not the bare desktop;
// Ctrl+Z of the drop leaves the page where it was. Screenshots land in the build's
// tests/realplace folder.
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "tests/common/RealDesk.h"
#include "tests/common/TestSupport.h"
#include "tests/modes/RealCardDesk.h"

namespace realplacetest {

namespace fs = std::filesystem;
using mvtest::StateNumber;
using mvtest::StateRect;
using realcard::State;

// The photograph's size: a camera's 24 megapixels.
constexpr int kPhotoWidth = 6000, kPhotoHeight = 4000;
// Enough of a placed picture on the screen for a user to see it (or all of a smaller one).
constexpr int kSeenSide = 100;

std::string Said(const State& s)
{
    std::ostringstream out;
    for (const char* key : {"objects", "zoom", "zoomfit", "bars", "viewrect", "objrect", "allrect"}) {
        const auto it = s.find(key);
        out << key << "=" << (it == s.end() ? "?" : it->second) << " ";
    }
    return out.str();
}

class RealInputPlace : public ::testing::Test {
protected:
    void SetUp() override
    {
        MIROVEL_NEEDS_STAGED_DESK();
        ASSERT_TRUE(mvtest::ToolOnPath("xclip"));
        m_shot = mvtest::TestShotNames("realplace");
        m_home = mvtest::DeskHome("realplace", {"pictures"});
        m_photo = m_home + "/pictures/big.jpg";
        int status = 0;
        mvtest::CommandOutput("gm convert '" MIROVEL_TEST_DATA "/Garden.jpg' -resize '" + std::to_string(kPhotoWidth) +
                                  "x" + std::to_string(kPhotoHeight) + "!' -quality 90 '" + m_photo + "'",
                              &status);
        ASSERT_TRUE(status == 0 && fs::exists(m_photo));
        ASSERT_TRUE(m_desk.Start(m_home)) << "no virtual display with a window manager";
        m_user = std::make_unique<realcard::CardDesk>(m_desk, *m_shot, m_home + "/state");
        m_main = m_user->StartEditor(m_home, m_home + "/stderr.txt", "started");
        ASSERT_FALSE(m_main.empty()) << "the editor's window never came up maximised";
    }

    State Now() const { return m_user->Now(); }

    // Where the page stands before a placement.
    void Before() { m_before = Now(); }

    // The placed picture, the page's newest object at the photograph's size (page units are a little
    // larger than pixels), shown: the zoom as it
    // was or the fit, and a good part of the picture inside the view with the photograph's colours.
    void ExpectShown(const std::string& what, long objects)
    {
        ASSERT_TRUE(m_user->Until([objects](const State& s) {
            return StateNumber(s, "objects") == objects && StateNumber(s, "kind") == 7 &&
                   StateNumber(s, "objright") - StateNumber(s, "objleft") >= kPhotoWidth &&
                   StateNumber(s, "objbottom") - StateNumber(s, "objtop") >= kPhotoHeight;
        })) << what << ": the photograph was not placed: " << Said(Now());
        const QImage shown = m_desk.Settled((*m_shot)(what));
        const State s = Now();
        EXPECT_TRUE(StateNumber(s, "zoomfit") == 1 || StateNumber(s, "zoom") == StateNumber(m_before, "zoom"))
            << what << ": the zoom went from " << Said(m_before) << " to " << Said(s);
        const QRect object = StateRect(s, "objrect"), view = StateRect(s, "viewrect");
        const QRect seen = object & view;
        ASSERT_TRUE(seen.width() >= std::min(kSeenSide, object.width()) &&
                    seen.height() >= std::min(kSeenSide, object.height()))
            << what << ": the photograph lies outside the view: " << Said(s);
        EXPECT_GT(realcard::Coloured(shown, seen), 0.5) << what << ": the view shows no photograph where it lies: " << Said(s);
    }

    // Insert > Picture of the pictures' one photograph.
    void InsertPicture() { ASSERT_TRUE(m_user->InsertPicture(m_main, m_home + "/pictures")); }

    mvtest::Desk m_desk;
    std::unique_ptr<mvtest::ShotNames> m_shot;
    std::unique_ptr<realcard::CardDesk> m_user;
    std::string m_home, m_photo, m_main;
    State m_before;
};

TEST_F(RealInputPlace, InsertedAndPastedOnTheNewPage)
{
    // ---- the new page the editor starts with, fitted ----
    Before();
    ASSERT_NO_FATAL_FAILURE(InsertPicture());
    ASSERT_NO_FATAL_FAILURE(ExpectShown("inserted", 1));

    // ---- the photograph as another program puts it on the clipboard, pasted ----
    const std::string png = m_home + "/big.png";
    int status = 0;
    mvtest::CommandOutput("gm convert '" + m_photo + "' '" + png + "'", &status);
    ASSERT_EQ(status, 0);
    m_desk.Run("sh -c \"xclip -selection clipboard -t image/png -i '" + png + "' >/dev/null\"");
    ASSERT_TRUE(mvtest::WaitShown([&] {
        return m_desk.Run("timeout 5 xclip -o -selection clipboard -t TARGETS").find("image/png") != std::string::npos;
    })) << "xclip did not take the clipboard";
    Before();
    m_desk.Run("xdotool windowactivate --sync " + m_main);
    m_desk.Key("ctrl+v");
    ASSERT_NO_FATAL_FAILURE(ExpectShown("pasted", 2));
}

TEST_F(RealInputPlace, DroppedFromTheBrowserOnAReopenedDocumentAndUndone)
{
    // ---- a page with a text box, saved, the editor started again and the document opened ----
    m_desk.Run("xdotool windowactivate --sync " + m_main);
    m_desk.Key("alt+i t");
    ASSERT_TRUE(m_user->Until([](const State& s) {
        return StateNumber(s, "objects") == 1 && StateNumber(s, "kind") == 6;
    })) << "no text box on the page";
    m_desk.Type("Placed beside");
    m_desk.Key("Escape");
    const std::string document = m_home + "/placed.orv";
    ASSERT_TRUE(m_user->SaveAs(m_main, document, "saved")) << "the page was not saved";
    m_main = m_user->ExitAndReopen(m_main, m_home, document);
    ASSERT_FALSE(m_main.empty()) << "the document did not open in a new run: " << m_desk.WindowsSeen();
    ASSERT_TRUE(m_user->Until([](const State& s) {
        return StateNumber(s, "objects") == 1 && !StateRect(s, "viewrect").isEmpty();
    })) << "the reopened document shows no page: " << Said(Now());

    // ---- View > Browser, the pictures' folder typed into its path field ----
    ASSERT_TRUE(m_desk.OpenMenu(m_main, "alt+v"));
    m_desk.Key("r");
    QRect field;
    ASSERT_TRUE(m_user->Until([&](const State& s) {
        field = StateRect(s, "pathfield");
        return StateNumber(s, "browser") == 1 && field.width() > 40;
    })) << "no browser pane with its path field";
    m_desk.Click(field.left() + 20, field.center().y());
    m_desk.Key("ctrl+a");
    m_desk.Type(m_home + "/pictures");
    m_desk.Key("Return");
    ASSERT_TRUE(m_user->Until([](const State& s) { return StateNumber(s, "files") == 1; }))
        << "the browser does not list the pictures' folder";
    const QRect list = StateRect(Now(), "list");
    const QPoint thumb(list.left() + 60, list.top() + 55);
    const std::string listed = (*m_shot)("listed");
    ASSERT_TRUE(mvtest::WaitShown([&] {
        return realcard::Coloured(m_desk.Shot(listed), QRect(thumb - QPoint(20, 15), QSize(40, 30))) > 0.5;
    })) << "the browser shows no thumbnail of the photograph (see " << listed << ")";

    // ---- the thumbnail dragged onto the page, left of the middle of the view ----
    m_desk.Settled((*m_shot)("before-drop"));
    Before();
    const QRect view = StateRect(m_before, "viewrect");
    m_desk.Drag({{thumb.x(), thumb.y()}, {thumb.x() + 30, thumb.y() + 10}, {view.left() + view.width() / 3, view.center().y()}});
    ASSERT_NO_FATAL_FAILURE(ExpectShown("dropped", 2));

    // ---- Ctrl+Z: the photograph goes, the page stays where it was but for the view's own edges ----
    m_desk.Run("xdotool windowactivate --sync " + m_main);
    m_desk.Key("ctrl+z");
    ASSERT_TRUE(m_user->Until([](const State& s) { return StateNumber(s, "objects") == 1; }))
        << "Ctrl+Z did not take the photograph off";
    m_desk.Settled((*m_shot)("undone"));
    const State undone = Now();
    const QRect text = StateRect(undone, "allrect"), textBefore = StateRect(m_before, "allrect");
    const QRect viewNow = StateRect(undone, "viewrect");
    // A bar that comes or goes moves the view's edges, and the page with them at most that far.
    const int slackX = std::abs(viewNow.left() - view.left()) + std::abs(viewNow.right() - view.right()) + 2;
    const int slackY = std::abs(viewNow.top() - view.top()) + std::abs(viewNow.bottom() - view.bottom()) + 2;
    EXPECT_LE(std::abs(text.left() - textBefore.left()), slackX) << "Ctrl+Z scrolled: " << Said(undone);
    EXPECT_LE(std::abs(text.top() - textBefore.top()), slackY) << "Ctrl+Z scrolled: " << Said(undone);
    EXPECT_EQ(StateNumber(undone, "zoom"), StateNumber(m_before, "zoom")) << "Ctrl+Z zoomed";
}

} // namespace realplacetest
