// The page and the work modes as a user meets them on the staged editor (a virtual X display with a
// window manager, real keys and clicks by xdotool): composing again over an edited page and
// cancelling the save question keeps everything as it was, and the cut-out pane stays painted
// behind the question; a double-click opens a text for typing; Enter in the effect gallery applies
// the chosen variant, and its undo and redo leave the keys with the page; Object Properties places and
// sizes a picture; Enter inserts the armed shape and the Fill popup's swatches fill it; a hidden status
// bar leaves no empty strip under the cut-out pane.
// Screenshots of the steps land in the build's tests/realcompose folder.
#include <QColor>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "tests/common/RealDesk.h"
#include "tests/common/TestSupport.h"

namespace realcomposetest {

namespace fs = std::filesystem;

using State = std::map<std::string, std::string>;

using mvtest::StateRect;

// Fraction of the pixels of the area, those under the window left out, that differ between two shots.
double ChangedOutside(const QImage& a, const QImage& b, const QRect& area, const QRect& window)
{
    long diff = 0, all = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) {
            if (window.contains(x, y) || !a.valid(x, y) || !b.valid(x, y))
                continue;
            ++all;
            diff += a.pixel(x, y) != b.pixel(x, y);
        }
    return all ? double(diff) / double(all) : 1.0;
}

// How many pixels of the area are dark: the ink of a text, whatever its edges' smoothing.
long Ink(const QImage& shot, const QRect& area)
{
    long n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += shot.valid(x, y) && qGray(shot.pixel(x, y)) < 100;
    return n;
}

// The staged editor on a desk of its own, with its state lines, a garden photograph and the steps
// a user takes through its menus.
class RealInputCompose : public ::testing::Test {
protected:
    void SetUp() override
    {
        MIROVEL_NEEDS_STAGED_DESK();
        m_shot = mvtest::TestShotNames("realcompose");
        m_home = mvtest::DeskHome("realcompose", {"pictures"});
        m_photo = m_home + "/pictures/garden.jpg";
        int status = 0;
        mvtest::CommandOutput(
            "gm convert '" MIROVEL_TEST_DATA "/Garden.jpg' -resize '800x533!' -quality 92 '" + m_photo + "'",
            &status);
        ASSERT_EQ(0, status);
        ASSERT_TRUE(m_desk.Start(m_home)) << "no virtual display with a window manager";
    }

    // The editor started, with the photograph opened when asked; its main window.
    void StartEditor(bool withPhoto)
    {
        m_desk.StartEditor(m_home, m_home + "/stderr.txt",
                           {.args = withPhoto ? "'" + m_photo + "'" : std::string(), .stateFile = m_home + "/state"});
        m_main = m_desk.MainWindow();
        ASSERT_FALSE(m_main.empty()) << "the editor's window never came up maximised";
        if (withPhoto)
            ASSERT_TRUE(Until("the photograph opened in marking mode", [](const State& s) { return Num(s, "mode") == 0; }));
        m_desk.Settled(Shot("started"));
    }

    State Now() const { return mvtest::LastState(m_home + "/state"); }
    static long Num(const State& s, const std::string& key) { return mvtest::StateNumber(s, key); }
    // Waits until the editor's state holds; a failure says what was awaited and the last state.
    ::testing::AssertionResult Until(const std::string& what, const std::function<bool(const State&)>& ok) const
    {
        if (mvtest::WaitShown([&] { return ok(Now()); }))
            return ::testing::AssertionSuccess();
        std::string last;
        for (const auto& [k, v] : Now())
            last += k + "=" + v + " ";
        return ::testing::AssertionFailure() << "waited in vain for " << what << "; last state: " << last;
    }
    // A menu by its key once the window has the keyboard, then the item's key once it is open.
    void Menu(const std::string& key, const std::string& item) const
    {
        m_desk.Run("xdotool windowactivate --sync " + m_main);
        ASSERT_TRUE(m_desk.OpenMenu(m_main, key)) << "the menu of " << key << " did not open";
        m_desk.Key(item);
    }
    // The editor's question box (titled with the program's name alone) once it is drawn; empty if none.
    std::string Question(const std::string& what)
    {
        std::string id;
        mvtest::WaitShown([&] {
            for (const auto& [wid, title] : m_desk.EditorWindows())
                if (title == "Mirovel")
                    id = wid;
            return !id.empty();
        });
        return !id.empty() && m_desk.WaitDrawn(id, Shot(what)) ? id : std::string();
    }
    std::string Shot(const std::string& what) { return (*m_shot)(what); }

    // Picture > Refine, then Picture > Compose: the photograph as the page's one picture.
    void RefineAndCompose()
    {
        Menu("alt+c", "r");
        ASSERT_TRUE(Until("refining", [](const State& s) { return Num(s, "mode") == 1; }));
        Menu("alt+c", "c");
        ASSERT_TRUE(Until("a page of one picture", [](const State& s) {
            return Num(s, "mode") == 2 && Num(s, "objects") == 1 && Num(s, "firstkind") == 7;
        }));
    }

    mvtest::Desk m_desk;
    std::unique_ptr<mvtest::ShotNames> m_shot;
    std::string m_home, m_photo, m_main;
};

TEST_F(RealInputCompose, CancellingTheSaveQuestionOfComposeKeepsRefineAndThePage)
{
    StartEditor(true);
    RefineAndCompose();
    // The layers pane lists the page's objects.
    if (Num(Now(), "layers") != 1)
        Menu("alt+v", "l");
    ASSERT_TRUE(Until("the layers pane listing the picture", [](const State& s) {
        return Num(s, "layers") == 1 && Num(s, "layeritems") == 1;
    }));

    // ---- a rectangle drawn: the page is changed ----
    const QRect view = StateRect(Now(), "viewrect");
    ASSERT_FALSE(view.isEmpty());
    Menu("alt+i", "r");
    ASSERT_TRUE(Until("the rectangle tool", [](const State& s) { return Num(s, "tool") == 3; }));
    m_desk.Drag({{view.right() - 300, view.bottom() - 220}, {view.right() - 120, view.bottom() - 110}});
    ASSERT_TRUE(Until("a rectangle on the page, listed", [](const State& s) {
        return Num(s, "objects") == 2 && Num(s, "kind") == 3 && Num(s, "layeritems") == 2;
    }));

    // ---- back to Refine, Compose, Cancel: nothing changes, the pane painted behind the question ----
    Menu("alt+c", "r");
    ASSERT_TRUE(Until("refining again", [](const State& s) { return Num(s, "mode") == 1; }));
    const QRect pane = StateRect(Now(), "cutout");
    ASSERT_FALSE(pane.isEmpty()) << "no cut-out pane on the screen in refining mode";
    const QImage refining = m_desk.Settled(Shot("refining"));
    for (int round = 0; round < 2; ++round) {
        Menu("alt+c", "c");
        const std::string box = Question("save-question");
        ASSERT_FALSE(box.empty()) << "Compose over a changed page asked nothing";
        const mvtest::DeskGeometry g = m_desk.Frame(box);
        // The frame the window manager draws round the box is left out as well.
        const QRect boxArea = QRect(g.x, g.y, g.width, g.height).adjusted(-12, -40, 12, 12);
        const QImage asking = m_desk.Settled(Shot("asking"));
        EXPECT_LT(ChangedOutside(refining, asking, pane, boxArea), 0.01)
            << "the cut-out pane is not painted behind the question";
        m_desk.Key("Escape");
        ASSERT_TRUE(m_desk.WaitGone(box)) << "Escape did not close the question";
        const QImage after = m_desk.Settled(Shot("cancelled"));
        const State s = Now();
        EXPECT_EQ(1, Num(s, "mode")) << "Cancel switched to Compose";
        EXPECT_EQ(2, Num(s, "objects")) << "Cancel changed the page";
        EXPECT_EQ(2, Num(s, "layeritems")) << "Cancel added a layer";
        EXPECT_EQ(StateRect(s, "cutout"), pane) << "the cut-out pane left";
        EXPECT_LT(mvtest::Changed(refining, after, pane.left(), pane.top(), pane.right(), pane.bottom()), 0.01)
            << "the cut-out pane changed";
    }

    // ---- Compose, No: a new page with the picture alone ----
    Menu("alt+c", "c");
    const std::string box = Question("save-question-no");
    ASSERT_FALSE(box.empty()) << "Compose over a changed page asked nothing";
    // Yes has the keyboard; No is the next button.
    m_desk.Key("Tab space");
    ASSERT_TRUE(m_desk.WaitGone(box)) << "No did not close the question";
    ASSERT_TRUE(Until("a new page of one picture, one layer", [](const State& s) {
        return Num(s, "mode") == 2 && Num(s, "objects") == 1 && Num(s, "firstkind") == 7 &&
               Num(s, "layeritems") == 1;
    }));
    m_desk.Settled(Shot("composed-anew"));
}

TEST_F(RealInputCompose, DoubleClickOpensATextForTypingAndCtrlZGivesItsTextBack)
{
    StartEditor(false);
    Menu("alt+i", "t");
    ASSERT_TRUE(Until("a text box on the page", [](const State& s) {
        return Num(s, "objects") == 1 && Num(s, "kind") == 6 && Num(s, "inplace") == 1;
    }));
    m_desk.Type("Alpha");
    const QRect view = StateRect(Now(), "viewrect");
    // A click on the bare desk ends the typing and leaves nothing selected.
    m_desk.Click(view.left() + 30, view.top() + 30);
    ASSERT_TRUE(Until("the typing ended", [](const State& s) { return Num(s, "inplace") == 0; }));
    const QRect text = StateRect(Now(), "objrect");
    ASSERT_FALSE(text.isEmpty());
    // Inside the box: the selection's handles and the editing frame on its edges are left out.
    const QRect look = text.adjusted(8, 8, -8, -8);
    const QImage typed = m_desk.Settled(Shot("typed"));
    const long alpha = Ink(typed, look);
    ASSERT_GT(alpha, 500) << "the typed text is not on the screen";

    // ---- a double-click opens it; what is typed goes into it ----
    m_desk.Click(text.center().x(), text.center().y(), 1, 2);
    ASSERT_TRUE(Until("the text open for typing after a double-click", [](const State& s) {
        return Num(s, "inplace") == 1 && Num(s, "selected") == 1;
    }));
    m_desk.Settled(Shot("opened"));
    m_desk.Key("ctrl+End");
    m_desk.Type(" Beta");
    long edited = 0;
    ASSERT_TRUE(mvtest::WaitShown([&] {
        edited = Ink(m_desk.Shot(m_shot->Dir() + "/typing.png"), look);
        return edited > alpha * 3 / 2;
    })) << "the double-clicked text took no typing";

    // ---- Ctrl+Z: the text as it was ----
    m_desk.Key("ctrl+z");
    ASSERT_TRUE(mvtest::WaitShown([&] {
        return std::abs(Ink(m_desk.Shot(m_shot->Dir() + "/undoing.png"), look) - alpha) < alpha / 20;
    })) << "Ctrl+Z did not take the typing back";
    m_desk.Click(view.left() + 30, view.top() + 30);
    ASSERT_TRUE(Until("the typing ended", [](const State& s) { return Num(s, "inplace") == 0; }));
    EXPECT_LT(std::abs(Ink(m_desk.Settled(Shot("undone")), look) - alpha), alpha / 20) << "the text is not as it was";
    fs::remove(m_shot->Dir() + "/typing.png");
    fs::remove(m_shot->Dir() + "/undoing.png");
}

TEST_F(RealInputCompose, DoubleClickOnAShapeOpensNothing)
{
    StartEditor(false);
    Menu("alt+i", "r");
    ASSERT_TRUE(Until("the rectangle tool on the page", [](const State& s) {
        return Num(s, "tool") == 3 && !StateRect(s, "viewrect").isEmpty();
    }));
    const QRect view = StateRect(Now(), "viewrect");
    m_desk.Drag({{view.left() + 200, view.top() + 150}, {view.left() + 400, view.top() + 300}});
    ASSERT_TRUE(Until("a rectangle on the page", [](const State& s) {
        return Num(s, "objects") == 1 && Num(s, "kind") == 3;
    }));
    Menu("alt+t", "p");
    ASSERT_TRUE(Until("the pointer tool", [](const State& s) { return Num(s, "tool") == 0; }));
    const long undo = Num(Now(), "undo");
    const QRect shape = StateRect(Now(), "objrect");
    m_desk.Click(shape.center().x(), shape.center().y(), 1, 2);
    m_desk.Settled(Shot("double-clicked"));
    const State s = Now();
    EXPECT_EQ(0, Num(s, "inplace"));
    EXPECT_EQ(1, Num(s, "objects"));
    EXPECT_EQ(undo, Num(s, "undo")) << "a double-click on a shape recorded a step";
}

TEST_F(RealInputCompose, EnterInTheEffectGalleryAppliesTheChosenVariant)
{
    StartEditor(true);
    RefineAndCompose();
    const QRect view = StateRect(Now(), "viewrect");
    const QImage page = m_desk.Settled(Shot("composed"));
    // The gallery's first variant, in its window's client pixels.
    constexpr int kFirstVariantX = 60, kFirstVariantY = 85, kPanelRight = 145;
    // Return and the keypad's Enter alike.
    for (const std::string key : {"Return", "KP_Enter"}) {
        const QImage before = m_desk.Settled(Shot("before-" + key));
        Menu("alt+c", "f");
        const std::string id = m_desk.WaitWindow("Effect gallery");
        ASSERT_FALSE(id.empty()) << "Picture > Effects... opened no gallery";
        ASSERT_TRUE(m_desk.WaitDrawn(id, Shot("gallery-" + key)));
        QImage shown;
        ASSERT_TRUE(mvtest::WaitShown([&] {
            const QImage now = m_desk.Shot(m_shot->Dir() + "/gallery.png", id);
            const bool still = !shown.isNull() && mvtest::Changed(now, shown, 0, 0, now.width(), now.height()) == 0;
            shown = now;
            return still;
        })) << "the gallery never came to rest";
        const mvtest::DeskGeometry g = m_desk.Frame(id);
        m_desk.Click(g.x + kFirstVariantX, g.y + kFirstVariantY);
        ASSERT_TRUE(mvtest::WaitShown([&] {
            const QImage now = m_desk.Shot(m_shot->Dir() + "/gallery.png", id);
            return mvtest::Changed(now, shown, kPanelRight + 20, 60, now.width(), now.height() - 60) > 0.2;
        })) << "the chosen variant did not reach the gallery's picture";
        m_desk.Key(key);
        ASSERT_TRUE(m_desk.WaitGone(id)) << key << " left the gallery open";
        EXPECT_TRUE(mvtest::WaitShown([&] {
            return mvtest::Changed(m_desk.Shot(m_shot->Dir() + "/page.png"), before, view.left(), view.top(),
                                   view.right(), view.bottom()) > 0.03;
        })) << "the effect chosen before " << key << " did not reach the page";
        m_desk.Settled(Shot("applied-" + key));
    }
    EXPECT_GT(mvtest::Changed(m_desk.Shot(Shot("end")), page, view.left(), view.top(), view.right(), view.bottom()),
              0.03);
    fs::remove(m_shot->Dir() + "/gallery.png");
    fs::remove(m_shot->Dir() + "/page.png");
}

// The geometry of the state's last selected object, in page units.
QRect PageRectOf(const State& s)
{
    return QRect(QPoint(int(mvtest::StateNumber(s, "objleft")), int(mvtest::StateNumber(s, "objtop"))),
                 QPoint(int(mvtest::StateNumber(s, "objright")) - 1, int(mvtest::StateNumber(s, "objbottom")) - 1));
}

// The share of the area's pixels near the colour, those under the window left out (the colour
// popup may lie over the shape; a grab of the screen shows the toolkit's windows black).
double ShareOf(const QImage& shot, const QRect& area, const QRect& window, QColor colour)
{
    long n = 0, all = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!shot.valid(x, y) || window.contains(x, y))
                continue;
            const QColor c = shot.pixelColor(x, y);
            ++all;
            n += std::abs(c.red() - colour.red()) < 30 && std::abs(c.green() - colour.green()) < 30 &&
                 std::abs(c.blue() - colour.blue()) < 30;
        }
    return all ? double(n) / double(all) : 0.0;
}

TEST_F(RealInputCompose, ObjectPropertiesPlacesAndSizesAPictureAsOneStepAndCancelChangesNothing)
{
    StartEditor(true);
    RefineAndCompose();
    if (Num(Now(), "selected") != 1) {
        const QRect shown = StateRect(Now(), "objrect");
        m_desk.Click(shown.center().x(), shown.center().y());
    }
    ASSERT_TRUE(Until("the picture selected", [](const State& s) {
        return Num(s, "selected") == 1 && Num(s, "kind") == 7;
    }));
    const State before = Now();
    const QRect placed = PageRectOf(before);

    // ---- Cancel: the dialog closes and nothing changes, not even the document's changed mark ----
    Menu("alt+e", "o");
    std::string dlg = m_desk.WaitDialog("Object Properties", Shot("dialog-cancel"));
    ASSERT_FALSE(dlg.empty()) << "Edit > Object Properties... opened no dialog";
    m_desk.Key("ctrl+a");
    m_desk.Type("9");
    m_desk.Key("Escape");
    ASSERT_TRUE(m_desk.WaitGone(dlg)) << "Escape left the dialog open";
    m_desk.Settled(Shot("cancelled"));
    State s = Now();
    EXPECT_EQ(placed, PageRectOf(s)) << "Cancel moved or sized the picture";
    EXPECT_EQ(Num(before, "undo"), Num(s, "undo")) << "Cancel recorded a step";
    EXPECT_EQ(Num(before, "modified"), Num(s, "modified")) << "Cancel marked the document changed";

    // ---- OK with a typed place and size (inches), each field reached by its access key ----
    Menu("alt+e", "o");
    dlg = m_desk.WaitDialog("Object Properties", Shot("dialog-ok"));
    ASSERT_FALSE(dlg.empty()) << "Edit > Object Properties... opened no dialog the second time";
    for (const auto& [key, text] : {std::pair<std::string, std::string>{"alt+e", "2"}, {"alt+w", "3"},
                                    {"alt+t", "0.25"}, {"alt+l", "0.5"}}) {
        m_desk.Key(key + " ctrl+a");
        m_desk.Type(text);
    }
    m_desk.Shot(Shot("typed"), dlg);
    m_desk.Key("Return");
    ASSERT_TRUE(m_desk.WaitGone(dlg)) << "OK left the dialog open";
    ASSERT_TRUE(Until("the picture at 0.5, 0.25 inches, 3 by 2 inches", [](const State& st) {
        return PageRectOf(st) == QRect(50, 25, 300, 200);
    }));
    s = Now();
    EXPECT_EQ(Num(before, "undo") + 1, Num(s, "undo")) << "OK is not one step";
    EXPECT_EQ(1, Num(s, "modified"));
    // What the page shows follows: 3 by 2 inches on the screen at the view's zoom.
    const QRect onScreen = StateRect(s, "objrect");
    EXPECT_NEAR(double(onScreen.width()) / onScreen.height(), 1.5, 0.05);
    m_desk.Settled(Shot("placed"));

    // ---- Ctrl+Z: the picture where and as large as it was ----
    m_desk.Run("xdotool windowactivate --sync " + m_main);
    m_desk.Key("ctrl+z");
    ASSERT_TRUE(Until("the picture back in its place", [&](const State& st) { return PageRectOf(st) == placed; }));
    m_desk.Settled(Shot("undone"));
}

TEST_F(RealInputCompose, EnterWithTheRectangleToolInsertsOneAndAFillSwatchFillsItAsOneStep)
{
    StartEditor(false);
    Menu("alt+i", "r");
    ASSERT_TRUE(Until("the rectangle tool, the status bar telling how to draw", [](const State& s) {
        return Num(s, "tool") == 3 && s.count("prompt") && s.at("prompt").find("Enter") != std::string::npos;
    }));
    const State armed = Now();
    m_desk.Key("Return");
    ASSERT_TRUE(Until("a rectangle inserted and selected", [](const State& s) {
        return Num(s, "objects") == 1 && Num(s, "kind") == 3 && Num(s, "selected") == 1 && Num(s, "tool") == 0;
    }));
    State s = Now();
    EXPECT_EQ(Num(armed, "undo") + 1, Num(s, "undo"));
    EXPECT_EQ(s.at("prompt").find("Enter"), std::string::npos) << "the prompt stayed after the tool ended";
    const QRect view = StateRect(s, "viewrect");
    const QRect shape = StateRect(s, "objrect");
    EXPECT_LT((shape.center() - view.center()).manhattanLength(), 8) << "not in the middle of the view";
    const QRect inside = shape.adjusted(6, 6, -6, -6); // within the outline and the handles
    const QImage empty = m_desk.Settled(Shot("inserted"));
    ASSERT_LT(ShareOf(empty, inside, QRect(), Qt::red), 0.01) << "a new rectangle is filled";

    // ---- Edit > Fill...: the red swatch clicked fills the rectangle ----
    Menu("alt+e", "f");
    const std::string popup = m_desk.WaitWindow("Fill");
    ASSERT_FALSE(popup.empty()) << "Edit > Fill... showed no colour popup";
    ASSERT_TRUE(m_desk.WaitDrawn(popup, Shot("popup")));
    const QImage palette = m_desk.Shot(Shot("palette"), popup);
    QRect red;
    for (int y = 0; y < palette.height(); ++y)
        for (int x = 0; x < palette.width(); ++x)
            if (palette.pixelColor(x, y) == QColor(255, 0, 0))
                red |= QRect(x, y, 1, 1);
    ASSERT_FALSE(red.isEmpty()) << "no red swatch in the popup";
    const mvtest::DeskGeometry g = m_desk.Frame(popup);
    const QRect over(g.x - 10, g.y - 40, g.width + 20, g.height + 50); // with its frame
    const std::string look = m_shot->Dir() + "/look.png";
    auto share = [&](QColor colour) { return ShareOf(m_desk.Shot(look), inside, over, colour); };
    m_desk.Click(g.x + red.center().x(), g.y + red.center().y());
    ASSERT_TRUE(Until("one step for the swatch", [&](const State& st) { return Num(st, "undo") == Num(s, "undo") + 1; }));
    ASSERT_TRUE(mvtest::WaitShown([&] { return share(Qt::red) > 0.9; })) << "the red swatch did not fill the rectangle";
    m_desk.Shot(Shot("filled"));

    // ---- the keyboard: two swatches to the right (orange, then lilac), Return ----
    m_desk.Key("Right Right Return");
    ASSERT_TRUE(Until("one step for the swatch chosen by keys", [&](const State& st) {
        return Num(st, "undo") == Num(s, "undo") + 2;
    }));
    ASSERT_TRUE(mvtest::WaitShown([&] { return share(QColor(191, 156, 226)) > 0.9; }))
        << "the swatch chosen by keys did not fill the rectangle";
    m_desk.Shot(Shot("keyed"));

    // ---- Ctrl+Z twice: red, then no fill ----
    m_desk.Key("ctrl+z");
    ASSERT_TRUE(mvtest::WaitShown([&] { return share(Qt::red) > 0.9; })) << "Ctrl+Z did not give the red fill back";
    m_desk.Key("ctrl+z");
    ASSERT_TRUE(mvtest::WaitShown([&] { return share(Qt::red) < 0.01; })) << "Ctrl+Z did not take the fill away";
    m_desk.Shot(Shot("undone"));
    EXPECT_EQ(1, Num(Now(), "objects"));
    fs::remove(look);
}

TEST_F(RealInputCompose, HidingTheStatusBarInMarkingModeGivesItsPlaceToTheCutOutPane)
{
    StartEditor(true);
    const State shown = Now();
    ASSERT_EQ(1, Num(shown, "status"));
    const QRect client = StateRect(shown, "client");
    const QRect paneBefore = StateRect(shown, "cutout");
    ASSERT_FALSE(client.isEmpty());
    ASSERT_FALSE(paneBefore.isEmpty()) << "no cut-out pane in marking mode";

    // View > Status Bar, then the bar list of a toolbar's right click: hidden, and shown again.
    struct Way {
        const char* name;
        std::function<void()> toggle;
    };
    const QRect modeBar = StateRect(shown, "modebar");
    ASSERT_FALSE(modeBar.isEmpty());
    const Way ways[] = {
        {"view-menu", [&] { Menu("alt+v", "b"); }},
        {"bar-menu",
         [&] {
             const size_t before = m_desk.EditorWindows().size();
             m_desk.Click(modeBar.right() - 4, modeBar.center().y(), 3);
             ASSERT_TRUE(mvtest::WaitShown([&] { return m_desk.EditorWindows().size() > before; }))
                 << "a right click on the mode toolbar listed no bars";
             m_desk.Key("b");
         }},
    };
    for (const Way& way : ways) {
        way.toggle();
        ASSERT_TRUE(Until(std::string("the status bar hidden by the ") + way.name, [&](const State& s) {
            return Num(s, "status") == 0 && StateRect(s, "cutout").bottom() > paneBefore.bottom();
        }));
        const QImage hidden = m_desk.Settled(Shot(std::string("hidden-") + way.name));
        const QRect pane = StateRect(Now(), "cutout");
        // The pane takes what the bar left: only the pane's own frame lies under it.
        EXPECT_GE(pane.bottom() - paneBefore.bottom(), 10) << way.name << ": the pane did not grow";
        EXPECT_LE(client.bottom() - pane.bottom(), 8) << way.name << ": a strip under the pane";
        // The strip the bar left is the pane's picture now, not an empty face: it shows what the
        // pane showed just above it before.
        const int strip = pane.bottom() - 3;
        int faceRun = 0, longest = 0;
        const QRgb face = hidden.pixel(client.left() + 2, client.bottom() - 1);
        for (int x = pane.left() + 4; x < pane.right() - 4; ++x) {
            faceRun = hidden.pixel(x, strip) == face ? faceRun + 1 : 0;
            longest = std::max(longest, faceRun);
        }
        EXPECT_LT(longest, pane.width() / 2) << way.name << ": an empty strip above the frame's bottom";
        way.toggle();
        ASSERT_TRUE(Until(std::string("the status bar shown again by the ") + way.name, [&](const State& s) {
            return Num(s, "status") == 1 && StateRect(s, "cutout") == paneBefore;
        }));
    }
}

// The keys after a picture's change is undone and redone: a suite of its own, so that each stays well
// inside its time limit on a loaded machine.
class RealInputComposeKeys : public RealInputCompose {};

TEST_F(RealInputComposeKeys, UndoAndRedoOfAnEffectLeaveTheKeysWithThePage)
{
    StartEditor(true);
    RefineAndCompose();
    const long start = Num(Now(), "undo");
    // The gallery's first variant, in its window's client pixels.
    constexpr int kFirstVariantX = 60, kFirstVariantY = 85;
    Menu("alt+c", "f");
    const std::string gallery = m_desk.WaitWindow("Effect gallery");
    ASSERT_FALSE(gallery.empty()) << "Picture > Effects... opened no gallery";
    ASSERT_TRUE(m_desk.WaitDrawn(gallery, Shot("gallery")));
    const mvtest::DeskGeometry g = m_desk.Frame(gallery);
    m_desk.Click(g.x + kFirstVariantX, g.y + kFirstVariantY);
    m_desk.Settled(Shot("variant"));
    m_desk.Key("Return");
    ASSERT_TRUE(m_desk.WaitGone(gallery)) << "Return left the gallery open";
    ASSERT_TRUE(Until("the effect recorded", [start](const State& s) { return Num(s, "undo") > start; }));
    const long applied = Num(Now(), "undopos");

    // Ctrl+Z, Ctrl+Y, and again: each finds the page with the keys, so the next one takes.
    for (const char* key : {"ctrl+z", "ctrl+y", "ctrl+z", "ctrl+y"}) {
        SCOPED_TRACE(key);
        const bool undo = std::string(key) == "ctrl+z";
        m_desk.Key(key);
        ASSERT_TRUE(Until("the step taken", [applied, undo](const State& s) {
            return (Num(s, "undopos") == applied) != undo;
        }));
        EXPECT_TRUE(Until("the keys on the page", [](const State& s) {
            return Num(s, "viewfocus") == 1 && Num(s, "inplace") == 0;
        }));
        m_desk.Settled(Shot(std::string("after-") + key));
    }
    // Ctrl+E then opens the Export dialog.
    const std::string dialog = m_desk.OpenDialog(m_main, "ctrl+e", "Export", Shot("export"));
    ASSERT_FALSE(dialog.empty()) << "Ctrl+E after the redo opened no Export dialog";
    m_desk.Key("Escape");
    EXPECT_TRUE(m_desk.WaitGone(dialog));
}

} // namespace realcomposetest
