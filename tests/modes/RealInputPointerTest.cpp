// The page's mouse, keys and small windows as a user works them on the staged editor (a virtual X
// display with a window manager, xdotool): a right-button drag ended by Move Here or Copy Here, the
// arrow keys after a click on a picture, Insert > Picture after File > Open, the colour palette and
// Escape while a text is edited in place. The editor's state lines tell what it holds; screenshots
// of the steps land in the build's tests/realpointer folder.
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/AppTestSupport.h"
#include "tests/common/RealDesk.h"
#include "tests/common/TestSupport.h"

namespace realpointertest {

namespace fs = std::filesystem;

using State = std::map<std::string, std::string>;

// A rectangle on the screen by its four sides, as the editor's state lines give it. The right and
// bottom sides count as just outside, and the default of four zeros is empty, which the tests read
// as "not shown".
struct Box {
    int l = 0, t = 0, r = 0, b = 0;
    // A box with no width or no height is empty, and so is one whose sides are swapped.
    bool Empty() const { return r <= l || b <= t; }
    int Cx() const { return (l + r) / 2; }
    int Cy() const { return (t + b) / 2; }
    Box Moved(int dx, int dy) const { return {l + dx, t + dy, r + dx, b + dy}; }
};

// Lets the failure messages print a box with its four sides.
std::ostream& operator<<(std::ostream& os, const Box& b)
{
    return os << "(" << b.l << "," << b.t << "," << b.r << "," << b.b << ")";
}

// Reads "left,top,right,bottom". Sides that cannot be read stay 0, so "12,30" gives (12,30,0,0),
// which is empty, and text without numbers gives the default box.
Box BoxOf(const std::string& text)
{
    Box box;
    std::sscanf(text.c_str(), "%d,%d,%d,%d", &box.l, &box.t, &box.r, &box.b);
    return box;
}

// A key that the state does not hold gives an empty box, so a poll made before the editor has
// written the key simply finds nothing yet.
Box BoxOf(const State& s, const std::string& key)
{
    const auto it = s.find(key);
    return it == s.end() ? Box() : BoxOf(it->second);
}

// Every object's box on the screen, bottom first.
std::vector<Box> ObjectBoxes(const State& s)
{
    std::vector<Box> boxes;
    const auto it = s.find("rects");
    if (it == s.end())
        return boxes;
    // The boxes are parted by semicolons: "0,0,10,10;5,5,20,20" gives two. A semicolon at the very
    // end adds no further box.
    std::istringstream in(it->second);
    for (std::string one; std::getline(in, one, ';');)
        boxes.push_back(BoxOf(one));
    return boxes;
}

// Within two pixels: the page's units are rounded to the screen's pixels on the way.
bool Near(const Box& a, const Box& b)
{
    // Each side is compared on its own, so two boxes that count as near may still differ by up to
    // four pixels in width or height.
    return std::abs(a.l - b.l) <= 2 && std::abs(a.t - b.t) <= 2 && std::abs(a.r - b.r) <= 2 && std::abs(a.b - b.b) <= 2;
}

// A solid picture of the colour as a BMP file; whether it was written.
bool SolidPicture(const std::string& path, const char* colour, int w = 200, int h = 150)
{
    int status = 0;
    // The colour and the path stand in single quotes for the shell, so neither of them may hold a
    // single quote itself.
    mvtest::CommandOutput("gm convert -size " + std::to_string(w) + "x" + std::to_string(h) + " xc:'" +
                              colour + "' '" + path + "'",
                          &status);
    // Both are asked for: the command must report success and the file must be there.
    return status == 0 && fs::exists(path);
}

// One virtual desk for each test. SetUp brings up the display but not the editor, so that a test
// can first write its pictures; then come StartEditor, OpenPicture and Compose, in that order.
// What the editor holds is read back from its state file, and screenshots are used where the
// pixels themselves matter.
class RealInputPointer : public ::testing::Test {
protected:
    void SetUp() override
    {
        MIROVEL_NEEDS_STAGED_DESK();
        m_home = mvtest::DeskHome("realpointer", {"pictures"});
        // Each test's screenshots in a folder of its own.
        m_shot = mvtest::TestShotNames("realpointer");
        // Only the name is set here; StartEditor hands it to the editor, and Now reads from it.
        m_stateFile = m_home + "/state";
        ASSERT_TRUE(m_desk.Start(m_home)) << "no virtual display with a window manager";
    }
    // Must run before anything that uses m_main. The ASSERT macros need a function that returns
    // void, which is why OpenPicture and Compose, which return bool, report their failures in
    // another way.
    void StartEditor()
    {
        m_desk.StartEditor(m_home, m_home + "/stderr.txt", {.stateFile = m_stateFile});
        m_main = m_desk.MainWindow();
        ASSERT_FALSE(m_main.empty()) << "the editor's window never came up maximised";
        // A window on the screen does not yet mean a state to read, so this waits until the first
        // "mode" is written.
        ASSERT_TRUE(Until([](const State& s) { return s.count("mode") != 0; })) << "the editor wrote no state";
    }
    // Reads the file again at each call, so two calls may see different states. Values that belong
    // together should come from one stored copy.
    State Now() const { return mvtest::LastState(m_stateFile); }
    long Num(const std::string& key) const { return mvtest::StateNumber(Now(), key); }
    // Polls with a fresh state each time until the condition holds; false if it never does within
    // the waiting time. The condition may run many times, so it should only look and not act.
    bool Until(const std::function<bool(const State&)>& shown) const
    {
        return mvtest::WaitShown([&] { return shown(Now()); });
    }
    // File > Open with the path typed into its dialog; true once the picture is open for marking.
    bool OpenPicture(const std::string& path, const std::string& shotName)
    {
        // OpenTyped's own message says which step went wrong, so it is passed on as a failure that
        // does not stop the test; the caller's ASSERT_TRUE on the false result does that.
        if (const ::testing::AssertionResult typed =
                m_desk.OpenTyped(m_main, path, (*m_shot)(shotName), (*m_shot)(shotName + "-typed"));
            !typed) {
            ADD_FAILURE() << typed.message();
            return false;
        }
        // The mode alone is not enough: the viewer must also have an area on the screen before the
        // picture counts as open.
        if (Until([](const State& s) { return mvtest::StateNumber(s, "mode") == 0 && !BoxOf(s, "viewer").Empty(); }))
            return true;
        ADD_FAILURE() << "the dialog took the path but the picture did not open; the editor said: "
                      << mvtest::ReadFile(m_home + "/stderr.txt");
        return false;
    }
    // The opened picture refined and composed: it stands selected on a new page.
    bool Compose()
    {
        // Each menu command waits for its own mode before the next is sent, from 0 after opening
        // to 1 for refining and 2 for composing; keys sent too early would reach the editor while
        // it is still in the step before.
        m_desk.Key("alt+c r");
        if (!Until([](const State& s) { return mvtest::StateNumber(s, "mode") == 1; }))
            return false;
        m_desk.Key("alt+c c");
        return Until([](const State& s) {
            return mvtest::StateNumber(s, "mode") == 2 && mvtest::StateNumber(s, "objects") >= 1;
        });
    }

    mvtest::Desk m_desk;
    // m_main is the main window's id for xdotool, empty until StartEditor has found the window.
    std::string m_home, m_stateFile, m_main;
    std::unique_ptr<mvtest::ShotNames> m_shot;
};

// Both commands are tried on the same two ellipses, one after the other. The move shifts them by
// (-200,-100), and the copies then land as far again from there, so the ellipses start in the
// lower right to leave room for both steps.
TEST_F(RealInputPointer, ARightDragEndsWhereItIsReleasedForMoveHereAndCopyHere)
{
    const std::string photo = m_home + "/pictures/grey.bmp";
    ASSERT_TRUE(SolidPicture(photo, "#c8c8c8", 640, 480));
    StartEditor();
    ASSERT_TRUE(OpenPicture(photo, "open-dialog")) << "the picture was not opened";
    ASSERT_TRUE(Compose()) << "composing put no page up";
    const Box view = BoxOf(Now(), "viewrect");
    ASSERT_FALSE(view.Empty());

    // Two ellipses drawn in the lower right of the view, then both chosen by a band round them.
    const int x0 = view.r - 420, y0 = view.b - 260;
    for (int i = 0; i < 2; ++i) {
        // Counted afresh for each ellipse, as the picture and any earlier ellipse are already
        // among the objects.
        const long before = Num("objects");
        m_desk.Key("alt+i e");
        ASSERT_TRUE(Until([](const State& s) { return mvtest::StateNumber(s, "tool") == 4; })) << "no ellipse tool";
        m_desk.Drag({{x0 + i * 180, y0}, {x0 + i * 180 + 140, y0 + 100}});
        // Waiting for the tool to be back at 0 matters as much as the new object: with the ellipse
        // tool still active, the next drag would draw instead of choosing.
        ASSERT_TRUE(Until([before](const State& s) {
            return mvtest::StateNumber(s, "objects") == before + 1 && mvtest::StateNumber(s, "kind") == 4 &&
                   mvtest::StateNumber(s, "tool") == 0;
        })) << "ellipse " << i << " was not drawn";
    }
    // The ellipses reach from x0 to x0 + 320 and from y0 to y0 + 100. The band runs from 30 pixels
    // outside their upper left to x0 + 390 and y0 + 130, so it holds both of them whole.
    m_desk.Drag({{x0 - 30, y0 - 30}, {x0 + 360 + 30, y0 + 130}});
    ASSERT_TRUE(Until([](const State& s) { return mvtest::StateNumber(s, "selected") == 2; }))
        << "the band did not choose both ellipses";
    m_desk.Settled((*m_shot)("two-ellipses"));

    struct Case {
        const char* key; // of the menu's item
        const char* what;
        bool copies;
    } cases[] = {{"m", "move-here", false}, {"c", "copy-here", true}};
    const int dx = -200, dy = -100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew in each round, since the second one starts from where the first left the
        // ellipses.
        const State before = Now();
        const std::vector<Box> was = ObjectBoxes(before);
        // The picture and the two ellipses. The ellipses were drawn last, so they are the last two
        // boxes of the list, which runs from the bottom up.
        ASSERT_GE(was.size(), 3u);
        const Box first = was[was.size() - 2], second = was[was.size() - 1];
        // Pressed on its outline, where an unfilled ellipse is hit, half way between the handles
        // (a press on a handle sizes): the darkest pixel as drawn near the outline's upper left.
        const QImage drawn = m_desk.Settled((*m_shot)(std::string(c.what) + "-before"));
        // 0.7071 is the cosine of 45 degrees, which gives the outline's point half way between the
        // left and the top. For an ellipse of 140 x 100 that is 49 pixels left of the centre and
        // 35 above it.
        const int ax = first.Cx() - static_cast<int>((first.r - first.l) / 2 * 0.7071);
        const int ay = first.Cy() - static_cast<int>((first.b - first.t) / 2 * 0.7071);
        // The search covers 9 x 9 pixels round the computed point and starts from that point, so
        // if nothing darker is found the press goes there.
        int px = ax, py = ay;
        for (int y = ay - 4; y <= ay + 4; ++y)
            for (int x = ax - 4; x <= ax + 4; ++x)
                if (drawn.valid(x, y) && qGray(drawn.pixel(x, y)) < qGray(drawn.pixel(px, py)))
                    px = x, py = y;
        // The release lies exactly (dx, dy) from the press, so the objects must shift by the same
        // amount wherever on the outline the press landed.
        const std::pair<int, int> from{px, py}, to{px + dx, py + dy};
        // Counted before the drag, so that only a menu opened by it ends the wait.
        const size_t menus = static_cast<size_t>(m_desk.OpenMenus());
        m_desk.Drag({from, to}, 3);
        ASSERT_TRUE(mvtest::WaitShown([&] { return static_cast<size_t>(m_desk.OpenMenus()) > menus; }))
            << "no menu after the right-button drag from " << px << "," << py << " on " << first
            << "; the objects now: " << Now()["rects"];
        m_desk.Shot((*m_shot)(std::string(c.what) + "-menu"));
        m_desk.Key(c.key);
        const long undo = mvtest::StateNumber(before, "undo");
        ASSERT_TRUE(Until([&](const State& s) {
            // A count of 20 is accepted as well as one step more; in that case the boxes compared
            // below have to show that the command worked.
            return mvtest::StateNumber(s, "undo") == undo + 1 || mvtest::StateNumber(s, "undo") == 20;
        })) << "the command left no undo step";
        m_desk.Settled((*m_shot)(c.what));
        const std::vector<Box> now = ObjectBoxes(Now());
        if (c.copies) {
            // With three objects before there are five now: the ellipses still at places 1 and 2,
            // their copies on top at 3 and 4.
            ASSERT_EQ(now.size(), was.size() + 2) << "no copies were made";
            EXPECT_TRUE(Near(now[now.size() - 4], first)) << now[now.size() - 4] << " was " << first;
            EXPECT_TRUE(Near(now[now.size() - 3], second)) << now[now.size() - 3] << " was " << second;
            // The copies, in the order the objects were chosen in, stand where the drag ended.
            const Box a = now[now.size() - 2], b = now[now.size() - 1];
            EXPECT_TRUE((Near(a, first.Moved(dx, dy)) && Near(b, second.Moved(dx, dy))) ||
                        (Near(b, first.Moved(dx, dy)) && Near(a, second.Moved(dx, dy))))
                << "copies at " << a << " and " << b << ", the objects at " << first << " and " << second;
        } else {
            // A move keeps both the number of objects and their order, so the same places from the
            // end hold the same ellipses.
            ASSERT_EQ(now.size(), was.size());
            EXPECT_TRUE(Near(now[now.size() - 2], first.Moved(dx, dy))) << now[now.size() - 2] << " was " << first;
            EXPECT_TRUE(Near(now[now.size() - 1], second.Moved(dx, dy))) << now[now.size() - 1] << " was " << second;
        }
    }
}

// The click has to give the page the keyboard as well as select the picture; the arrow keys must
// then move the object and leave the view's zoom alone.
TEST_F(RealInputPointer, AfterAClickOnAPictureTheArrowKeysNudgeItAndLeaveTheZoom)
{
    const std::string photo = m_home + "/pictures/grey.bmp";
    ASSERT_TRUE(SolidPicture(photo, "#c8c8c8", 640, 480));
    StartEditor();
    ASSERT_TRUE(OpenPicture(photo, "open-dialog")) << "the picture was not opened";
    ASSERT_TRUE(Compose()) << "composing put no page up";
    const Box picture = BoxOf(Now(), "objrect");
    ASSERT_FALSE(picture.Empty());
    m_desk.Click(picture.Cx(), picture.Cy());
    ASSERT_TRUE(Until([](const State& s) {
        return mvtest::StateNumber(s, "selected") == 1 && mvtest::StateNumber(s, "viewfocus") == 1;
    })) << "the click did not give the page the keys";
    m_desk.Settled((*m_shot)("clicked"));
    const State before = Now();
    // These are in page units, unlike the "objrect" used for the click, so the steps can be
    // compared exactly and without rounding to screen pixels.
    const long left = mvtest::StateNumber(before, "objleft"), top = mvtest::StateNumber(before, "objtop");
    std::string keys;
    // All twelve presses go out in one call, so this also shows that none is lost when they come
    // quickly.
    for (int i = 0; i < 12; ++i)
        keys += " Right";
    m_desk.Key(keys);
    // Exactly twelve units: a lost press would leave the picture short of the mark until the wait
    // runs out.
    ASSERT_TRUE(Until([&](const State& s) { return mvtest::StateNumber(s, "objleft") == left + 12; }))
        << "the picture stands at " << Num("objleft") << ", not twelve steps right of " << left;
    m_desk.Settled((*m_shot)("nudged"));
    const State after = Now();
    EXPECT_EQ(mvtest::StateNumber(after, "objtop"), top);
    EXPECT_EQ(after.at("zoom"), before.at("zoom")) << "the keys changed the zoom";
}

// The insert dialog is given no path here, so it can show the three colours only if it starts in
// the folder of the picture opened before.
TEST_F(RealInputPointer, InsertPictureAfterFileOpenListsThatPicturesFolder)
{
    // Three pictures of clear colours in one folder; the middle one is opened.
    const std::string folder = m_home + "/pictures";
    ASSERT_TRUE(SolidPicture(folder + "/a-red.bmp", "#ff0000"));
    ASSERT_TRUE(SolidPicture(folder + "/b-green.bmp", "#00ff00"));
    ASSERT_TRUE(SolidPicture(folder + "/c-blue.bmp", "#0000ff"));
    StartEditor();
    ASSERT_TRUE(OpenPicture(folder + "/b-green.bmp", "open-dialog")) << "the picture was not opened";
    ASSERT_TRUE(Compose()) << "composing put no page up";
    const long objects = Num("objects");
    // The keys go to whichever window is active, so the main one is brought forward before its
    // menu is opened.
    m_desk.Run("xdotool windowactivate --sync " + m_main);
    m_desk.Key("alt+i p");
    const std::string dialog = m_desk.WaitWindow("Insert picture");
    ASSERT_FALSE(dialog.empty()) << "Insert > Picture showed no dialog";
    // The thumbnails of the folder's three pictures, each a patch of its colour in the dialog.
    const std::string shotPath = (*m_shot)("insert-dialog");
    // The box round all pixels of exactly this colour, with alpha left out of the comparison. It
    // must span at least 21 x 11 pixels, so a few stray ones do not pass for a thumbnail. With no
    // match x1 stays -1 and x0 the image's width, which fails the size test and gives a null
    // rectangle.
    auto patchOf = [](const QImage& img, QRgb colour) {
        int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        return x1 - x0 >= 20 && y1 - y0 >= 10 ? QRect(QPoint(x0, y0), QPoint(x1, y1)) : QRect();
    };
    // Declared outside the wait so that the blue patch is later taken from the very screenshot in
    // which all three colours were found.
    QImage shown;
    ASSERT_TRUE(mvtest::WaitShown([&] {
        shown = m_desk.Shot(shotPath, dialog);
        return !patchOf(shown, qRgb(255, 0, 0)).isNull() && !patchOf(shown, qRgb(0, 255, 0)).isNull() &&
               !patchOf(shown, qRgb(0, 0, 255)).isNull();
    })) << "the dialog does not list the opened picture's folder (see " << shotPath << ")";
    // The blue one clicked, then OK (its place in the template: 209, 241, 55 x 14 of 330 x 262): it
    // goes on the page.
    const QRect blue = patchOf(shown, qRgb(0, 0, 255));
    // The screenshot shows the dialog alone, so its pixels count from the dialog's corner; the
    // frame's position turns them into screen coordinates for the click.
    const mvtest::DeskGeometry at = m_desk.Frame(dialog);
    m_desk.Click(at.x + blue.center().x(), at.y + blue.center().y());
    m_desk.Settled((*m_shot)("insert-chosen"));
    // The middle of the button, scaled from the template to the dialog's real size: 236 of 330
    // across and 248 of 262 down. In a dialog 660 wide that is 472 pixels from its left side.
    m_desk.Click(at.x + at.width * (209 + 27) / 330, at.y + at.height * (241 + 7) / 262);
    ASSERT_TRUE(m_desk.WaitGone(dialog)) << "OK did not close the dialog";
    EXPECT_TRUE(Until([objects](const State& s) { return mvtest::StateNumber(s, "objects") == objects + 1; }))
        << "the chosen picture was not inserted";
    m_desk.Settled((*m_shot)("inserted"));
}

// The nudge made first is the undo step for the end of the test. The palette is opened and closed
// three times in between, and a single Ctrl+Z must still take back that nudge.
TEST_F(RealInputPointer, ThePaletteOpensOnScreenBesideThePointerLeavesCtrlZToThePageAndEscapeClosesIt)
{
    const std::string photo = m_home + "/pictures/grey.bmp";
    ASSERT_TRUE(SolidPicture(photo, "#c8c8c8", 640, 480));
    StartEditor();
    ASSERT_TRUE(OpenPicture(photo, "open-dialog")) << "the picture was not opened";
    ASSERT_TRUE(Compose()) << "composing put no page up";
    // A rectangle takes colours, a picture has none: one inserted by keys, selected, and nudged.
    m_desk.Key("alt+i r");
    ASSERT_TRUE(Until([](const State& s) { return mvtest::StateNumber(s, "tool") == 3; })) << "no rectangle tool";
    // Return with the rectangle tool active puts a rectangle on the page without the mouse; the
    // wait then checks its kind, its selection and that the page has the keys.
    m_desk.Key("Return");
    ASSERT_TRUE(Until([](const State& s) {
        return mvtest::StateNumber(s, "viewfocus") == 1 && mvtest::StateNumber(s, "kind") == 3 &&
               mvtest::StateNumber(s, "selected") == 1;
    }));
    const long left = Num("objleft");
    m_desk.Key("Right");
    ASSERT_TRUE(Until([left](const State& s) { return mvtest::StateNumber(s, "objleft") == left + 1; }))
        << "no nudge to undo";

    // Edit > Colours by the menu's keys, the pointer resting on the page.
    const Box view = BoxOf(Now(), "viewrect");
    // Where the pointer rests. The lower right lies 5 pixels from the screen's corner, where a
    // palette opened right and down of the pointer would run off the screen.
    struct Place {
        const char* what;
        int x, y;
    } places[] = {{"middle", view.Cx(), view.Cy()},
                  {"lower-right", m_desk.Width() - 5, m_desk.Height() - 5},
                  {"upper-left", view.l + 3, view.t + 3}};
    for (const Place& p : places) {
        SCOPED_TRACE(p.what);
        // The pointer is placed before the menu is opened by keys, as the palette's place is
        // judged against it below.
        m_desk.Run("xdotool mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y));
        ASSERT_TRUE(m_desk.OpenMenu(m_main, "alt+e"));
        m_desk.Key("l");
        ASSERT_TRUE(Until([](const State& s) { return !BoxOf(s, "palette").Empty(); })) << "no palette";
        const Box palette = BoxOf(Now(), "palette");
        m_desk.Settled((*m_shot)(std::string("palette-") + p.what));
        EXPECT_GE(palette.l, 0);
        EXPECT_GE(palette.t, 0);
        EXPECT_LE(palette.r, m_desk.Width());
        EXPECT_LE(palette.b, m_desk.Height());
        // Clear of the menu titles, and beside the pointer: its nearest corner close by.
        EXPECT_GT(palette.t, BoxOf(Now(), "mainbar").t) << palette;
        // The distance from the pointer to the palette along one axis, 0 when the pointer is
        // within its span. For a palette from 100 to 300, a pointer at 90 gives 10, one at 200
        // gives 0 and one at 320 gives 20.
        const int gapX = std::max({0, palette.l - p.x, p.x - palette.r});
        const int gapY = std::max({0, palette.t - p.y, p.y - palette.b});
        EXPECT_LE(gapX, 60) << palette;
        EXPECT_LE(gapY, 60) << palette;
        // The gaps cannot tell this case: both are 0 when the pointer is over the palette.
        EXPECT_FALSE(palette.l <= p.x && p.x < palette.r && palette.t <= p.y && p.y < palette.b)
            << "the palette lies under the pointer";
        m_desk.Key("Escape");
        // The palette must be seen to go before the next round, or that round's wait would be met
        // by the old one.
        ASSERT_TRUE(Until([](const State& s) { return BoxOf(s, "palette").Empty(); })) << "Escape left it open";
    }

    // Open, Ctrl+Z takes the nudge back; Escape closes it.
    ASSERT_TRUE(m_desk.OpenMenu(m_main, "alt+e"));
    m_desk.Key("l");
    ASSERT_TRUE(Until([](const State& s) { return !BoxOf(s, "palette").Empty(); })) << "no palette";
    m_desk.Key("ctrl+z");
    EXPECT_TRUE(Until([left](const State& s) { return mvtest::StateNumber(s, "objleft") == left; }))
        << "Ctrl+Z did nothing while the palette was open";
    // Checked after the undo has shown its effect, so the key has been handled by then.
    EXPECT_FALSE(BoxOf(Now(), "palette").Empty()) << "Ctrl+Z closed the palette";
    m_desk.Key("Escape");
    EXPECT_TRUE(Until([](const State& s) { return BoxOf(s, "palette").Empty(); })) << "Escape left it open";
}

// Escape must keep the typed text and record it as one undo step, not throw the new text box away.
TEST_F(RealInputPointer, EscapeEndsEditingATextInPlaceWithItsUndoStep)
{
    const std::string photo = m_home + "/pictures/grey.bmp";
    ASSERT_TRUE(SolidPicture(photo, "#c8c8c8", 640, 480));
    StartEditor();
    ASSERT_TRUE(OpenPicture(photo, "open-dialog")) << "the picture was not opened";
    ASSERT_TRUE(Compose()) << "composing put no page up";
    const long objects = Num("objects");
    m_desk.Key("alt+i t");
    ASSERT_TRUE(Until([objects](const State& s) {
        return mvtest::StateNumber(s, "objects") == objects + 1 && mvtest::StateNumber(s, "kind") == 6 &&
               mvtest::StateNumber(s, "inplace") == 1;
    })) << "no text box edited in place";
    m_desk.Type("Escape ends this");
    m_desk.Settled((*m_shot)("typing"));
    // Read after the typing and while the text is still being edited, so the one step more can
    // come only from ending the edit.
    const long undo = Num("undo");
    m_desk.Key("Escape");
    ASSERT_TRUE(Until([](const State& s) { return mvtest::StateNumber(s, "inplace") == 0; }))
        << "Escape did not end the editing";
    EXPECT_TRUE(Until([undo](const State& s) {
        return mvtest::StateNumber(s, "undo") == undo + 1 || mvtest::StateNumber(s, "undo") == 20;
    })) << "ending the editing left no undo step";
    // The text box must still count among the objects, which shows that Escape did not cancel its
    // insertion.
    EXPECT_EQ(Num("objects"), objects + 1) << "the text went away";
    m_desk.Settled((*m_shot)("ended"));
}

} // namespace realpointertest
