// The installed editor on a virtual X display with a window manager, driven by real key presses,
// clicks and wheel turns from xdotool: the wheel in the cut-out pane, the Insert and View menus, the
// bar list of a right click, browse mode over a folder of 200 pictures and the export key. Each step
// waits for what the editor shows (its state lines, a window, the screen) and is photographed; the
// screenshots stay beside the build as screenshots/menus-*.png.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <signal.h>
#include <sstream>
#include <string>
#include <thread>

#include "dibcore/Dib.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/RealDesk.h"
#include "tests/common/TestSupport.h"

namespace xmenus {

using State = std::map<std::string, std::string>;

struct Box {
    int l = 0, t = 0, r = 0, b = 0;
    int cx() const { return (l + r) / 2; }
    int cy() const { return (t + b) / 2; }
    bool empty() const { return r <= l || b <= t; }
};

Box BoxOf(const std::string& text)
{
    Box b;
    std::sscanf(text.c_str(), "%d,%d,%d,%d", &b.l, &b.t, &b.r, &b.b);
    return b;
}

std::string Get(const State& s, const char* key)
{
    auto it = s.find(key);
    return it == s.end() ? std::string() : it->second;
}

long Num(const State& s, const char* key)
{
    auto it = s.find(key);
    return it == s.end() ? -1 : std::atol(it->second.c_str());
}

class Editor {
public:
    Editor()
    {
        m_dir = mvtest::MakeTempDir("xmenus");
        m_state = m_dir + "/state";
        std::filesystem::create_directories(MIROVEL_BUILD_DIR "/screenshots");
    }
    ~Editor()
    {
        if (m_pid > 0)
            kill(m_pid, SIGKILL);
        if (m_wm > 0)
            kill(m_wm, SIGKILL);
    }
    const std::string& Dir() const { return m_dir; }

    // Starts a process in the background, its output into the file; its process id.
    static int Spawn(const std::string& command, const std::string& output = "/dev/null")
    {
        const std::string line = "sh -c '" + command + " >" + output + " 2>&1 & echo $!'";
        int pid = -1;
        if (FILE* p = popen(line.c_str(), "r")) {
            if (std::fscanf(p, "%d", &pid) != 1)
                pid = -1;
            pclose(p);
        }
        return pid;
    }
    static int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

    bool Start(const std::string& picture)
    {
        const std::string wmLog = m_dir + "/openbox.log";
        m_wm = Spawn("openbox", wmLog);
        if (!mvtest::AwaitWindowManager()) {
            ADD_FAILURE() << "no window manager answered on the display; openbox "
                          << (m_wm > 0 && kill(m_wm, 0) == 0 ? "runs" : "has ended") << ", it said: "
                          << mvtest::CommandOutput("cat '" + wmLog + "'");
            return false;
        }
        m_pid = Spawn("env -u QT_QPA_PLATFORM MIROVEL_STATE_FILE=" + m_state + " " MIROVEL_STAGE_BIN "/vantrel '" +
                      picture + "'");
        if (m_pid > 0 && Run(mvtest::Timeout(300) + "xdotool search --sync --onlyvisible --pid " + std::to_string(m_pid)) == 0)
            return true;
        ADD_FAILURE() << "the editor showed no window";
        return false;
    }
    bool Alive() const { return m_pid > 0 && kill(m_pid, 0) == 0; }

    State Now() const { return mvtest::LastState(m_state); }
    // Waits (generously) until the editor shows a state the predicate accepts.
    bool Until(const std::function<bool(const State&)>& ok, const char* what)
    {
        bool shown = false;
        mvtest::PollUntil([&] { return !Alive() || (shown = ok(Now())); }, std::chrono::minutes(2));
        if (shown)
            return true;
        ADD_FAILURE() << "the editor never showed: " << what << "\nlast state: " << LastLine();
        return false;
    }
    // Waits until a screenshot passes the check; the last one taken is kept under the name.
    bool ScreenUntil(const std::string& name, const std::function<bool(const QImage&)>& ok, QImage* out = nullptr)
    {
        bool shown = false;
        mvtest::PollUntil(
            [&] {
                if (!Alive())
                    return true;
                QImage shot = Shot(name);
                if (shot.isNull() || !ok(shot))
                    return false;
                if (out)
                    *out = shot;
                return shown = true;
            },
            std::chrono::minutes(1), std::chrono::milliseconds(250));
        if (shown)
            return true;
        ADD_FAILURE() << "the screen never showed what " << name << " waits for";
        return false;
    }
    // The screen once every window of the editor on it is drawn.
    QImage Shot(const std::string& name)
    {
        if (!mvtest::PollUntil([&] { return !Alive() || Drawn(); }, std::chrono::minutes(1)))
            ADD_FAILURE() << "gave up waiting for the editor's windows to be drawn at their size for " << name;
        const std::string png = MIROVEL_BUILD_DIR "/screenshots/menus-" + name + ".png";
        std::filesystem::remove(png);
        if (Run("gm import -window root '" + png + "'") != 0)
            return QImage();
        return QImage(QString::fromStdString(png));
    }
    // A shot of the topmost window of the editor other than its main window (an open menu or
    // dialog); a shot of the screen does not show the inside of menus on this server.
    void PopupShot(const std::string& name, const std::string& title = "^mirovel$")
    {
        std::string last;
        if (FILE* p = popen(("xdotool search --onlyvisible --name '" + title + "' 2>/dev/null").c_str(), "r")) {
            char buf[64];
            while (std::fgets(buf, sizeof buf, p))
                last = std::string(buf).substr(0, std::strlen(buf) - 1);
            pclose(p);
        }
        const std::string png = MIROVEL_BUILD_DIR "/screenshots/menus-" + name + ".png";
        if (!last.empty())
            Run("xwd -silent -id " + last + " | gm convert xwd:- '" + png + "'");
    }
    // Whether a window whose title holds the text is shown.
    static bool WindowShown(const std::string& title)
    {
        return Run(mvtest::Timeout(30) + "xdotool search --sync --onlyvisible --name '" + title + "'") == 0;
    }
    std::vector<std::string> VisibleWindowIds() const
    {
        std::vector<std::string> ids;
        if (FILE* p = popen(("xdotool search --onlyvisible --pid " + std::to_string(m_pid) + " 2>/dev/null").c_str(),
                            "r")) {
            char buf[64];
            while (std::fgets(buf, sizeof buf, p))
                ids.emplace_back(buf, std::strcspn(buf, "\n"));
            pclose(p);
        }
        return ids;
    }
    int VisibleWindows() const { return static_cast<int>(VisibleWindowIds().size()); }
    // Every window of the editor on the screen is drawn at its size: one mapped or resized but not
    // yet drawn shows what lay beneath it.
    bool Drawn() const
    {
        const std::vector<std::string> ids = VisibleWindowIds();
        return !ids.empty() && std::all_of(ids.begin(), ids.end(), [](const std::string& id) {
                   return mvtest::WindowDrawnAtSize(id);
               });
    }
    void Keys(const std::string& keys) { Run("xdotool key --delay 120 " + keys); }
    void MoveTo(int x, int y) { Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y)); }
    std::string LastLine() const
    {
        std::ifstream in(m_state);
        std::string line, last;
        while (std::getline(in, line))
            last = line;
        return last;
    }

private:
    std::string m_dir, m_state;
    int m_pid = -1, m_wm = -1;
};

// Pixels of a part of the screen that differ clearly from the same part of another screenshot.
int ChangedPixels(const QImage& a, const QImage& b, const Box& box)
{
    int n = 0;
    for (int y = std::max(box.t, 0); y < std::min(box.b, a.height()); ++y)
        for (int x = std::max(box.l, 0); x < std::min(box.r, a.width()); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 90)
                ++n;
        }
    return n;
}

// Pixels of a part of the screen in the strong colours the test's pictures are painted in.
int StrongPixels(const QImage& shot, const Box& box)
{
    int n = 0;
    for (int y = std::max(box.t, 0); y < std::min(box.b, shot.height()); ++y)
        for (int x = std::max(box.l, 0); x < std::min(box.r, shot.width()); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.saturation() > 200 && c.value() > 150)
                ++n;
        }
    return n;
}

// A picture of one strong colour with a darker square, written as BMP.
bool WriteColourPicture(const std::string& path, int w, int h, int hue)
{
    CDib dib;
    if (!dib.InitDibData(24, w, h, 0))
        return false;
    const QColor c = QColor::fromHsv(hue % 360, 255, 230);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* p = dib.m_pBits + static_cast<size_t>(y) * dib.GetLineBytes() + static_cast<size_t>(x) * 3;
            const bool square = x > w / 3 && x < 2 * w / 3 && y > h / 3 && y < 2 * h / 3;
            p[0] = static_cast<BYTE>(square ? c.blue() / 3 : c.blue());
            p[1] = static_cast<BYTE>(square ? c.green() / 3 : c.green());
            p[2] = static_cast<BYTE>(square ? c.red() / 3 : c.red());
        }
    return dib.SaveDibData(path.c_str()) == TRUE;
}

bool Ready()
{
    return mvtest::ToolOnPath("Xvfb") && mvtest::ToolOnPath("xdotool") && mvtest::ToolOnPath("openbox") &&
           mvtest::ToolOnPath("gm") && std::filesystem::exists(MIROVEL_STAGE_BIN "/vantrel");
}

// Runs the test again under a virtual display; true when this run is that one.
bool UnderDisplay(const char* name)
{
    if (mvtest::OnTestDisplay())
        return true;
    EXPECT_TRUE(mvtest::PassesUnderDisplay(std::string("XMenus.") + name, "[  PASSED  ] 1 test."));
    return false;
}

// The editor started on a picture of the hue, in marking mode with the picture fitted into the
// cut-out pane.
bool StartMarking(Editor& ed, int hue)
{
    const std::string picture = ed.Dir() + "/photo.bmp";
    return WriteColourPicture(picture, 640, 480, hue) && ed.Start(picture) &&
           ed.Until([](const State& s) { return Num(s, "mode") == 0 && !BoxOf(Get(s, "viewer")).empty(); },
                    "the picture in marking mode");
}

TEST(XMenus, WheelAndMenusInTheRealEditor)
{
    if (!Ready())
        GTEST_SKIP() << "needs Xvfb, xdotool, openbox, gm and the staged editor";
    if (!UnderDisplay("WheelAndMenusInTheRealEditor"))
        return;
    Editor ed;
    ASSERT_TRUE(StartMarking(ed, 200));
    const Box viewer = BoxOf(Get(ed.Now(), "viewer"));
    const long fitZoom = Num(ed.Now(), "vzoom");
    ed.Shot("01-marking");

    // Ctrl+wheel over the picture zooms in, the wheel then scrolls it.
    ed.MoveTo(viewer.cx(), viewer.cy());
    ed.Run("xdotool keydown ctrl click 4 click 4 keyup ctrl");
    ASSERT_TRUE(ed.Until([fitZoom](const State& s) { return Num(s, "vzoom") > fitZoom; }, "the cut-out pane zoomed in"));
    ed.Shot("02-ctrl-wheel-zoom");
    const long top = Num(ed.Now(), "vscroll");
    ed.Run("xdotool click 5 click 5 click 5");
    ASSERT_TRUE(ed.Until([top](const State& s) { return Num(s, "vscroll") > top; }, "the picture scrolled down"));
    ed.Shot("03-wheel-scrolls-in-marking");

    // Picture > Refine, Picture > Compose: the picture goes on a new page.
    ed.Keys("alt+c r");
    ASSERT_TRUE(ed.Until([](const State& s) { return Num(s, "mode") == 1; }, "refining mode"));
    ed.Keys("alt+c c");
    ASSERT_TRUE(ed.Until([](const State& s) { return Num(s, "mode") == 2 && Num(s, "objects") == 1; },
                         "composing with the picture on the page"));
    const Box view = BoxOf(Get(ed.Now(), "viewrect"));
    ASSERT_FALSE(view.empty());

    // Insert > Rectangle, then a drag draws it.
    ed.Keys("alt+i");
    ed.PopupShot("04-insert-menu");
    ed.Keys("r");
    ASSERT_TRUE(ed.Until([](const State& s) { return Num(s, "tool") == 3; }, "the rectangle tool"));
    QImage before = ed.Shot("04a-before-rectangle");
    const int x0 = view.r - 260, y0 = view.b - 170;
    ed.MoveTo(x0, y0);
    ed.Run("xdotool mousedown 1");
    for (int s = 1; s <= 5; ++s)
        ed.MoveTo(x0 + s * 30, y0 + s * 18);
    ed.Run("xdotool mouseup 1");
    ASSERT_TRUE(ed.Until([](const State& s) { return Num(s, "objects") == 2 && Num(s, "kind") == 3; },
                         "a rectangle on the page"));
    const Box rect = BoxOf(Get(ed.Now(), "objrect"));
    EXPECT_NEAR(rect.r - rect.l, 150, 4);
    EXPECT_NEAR(rect.b - rect.t, 90, 4);
    QImage drawn;
    ed.ScreenUntil("04b-rectangle-drawn",
                   [&](const QImage& s) { return ChangedPixels(before, s, Box{rect.l - 2, rect.t - 2, rect.r + 3, rect.b + 3}) > 150; },
                   &drawn);

    // Ctrl+Z takes the rectangle away, Ctrl+Shift+Z brings it back, one step each.
    ed.Keys("ctrl+z");
    ASSERT_TRUE(ed.Until([](const State& s) { return Num(s, "objects") == 1; }, "the rectangle undone"));
    ed.Keys("ctrl+shift+z");
    ASSERT_TRUE(ed.Until([](const State& s) { return Num(s, "objects") == 2; }, "the rectangle redone"));

    // Insert > Text box, then typing: the letters appear in the new text object.
    ed.Keys("alt+i t");
    ASSERT_TRUE(ed.Until([](const State& s) { return Num(s, "objects") == 3 && Num(s, "kind") == 6; },
                         "a text box on the page"));
    const Box text = BoxOf(Get(ed.Now(), "objrect"));
    QImage empty = ed.Shot("05a-text-box");
    ed.Run("xdotool type --delay 80 'Hello Mirovel'");
    ed.ScreenUntil("05b-text-typed", [&](const QImage& s) { return ChangedPixels(empty, s, text) > 60; });

    // Ctrl+wheel over the page zooms it about the pointer.
    const long pageZoom = Num(ed.Now(), "zoom");
    ed.MoveTo(view.l + 120, view.t + 120);
    ed.Run("xdotool click 1");
    ed.Run("xdotool keydown ctrl click 4 keyup ctrl");
    ASSERT_TRUE(ed.Until([pageZoom](const State& s) { return Num(s, "zoom") > pageZoom; }, "the page zoomed in"));
    ed.Shot("06-page-ctrl-wheel");

    // View > Main Toolbar shows the bar.
    ed.Keys("alt+v m");
    ASSERT_TRUE(ed.Until([](const State& s) { return Num(s, "main") == 1 && !BoxOf(Get(s, "mainbar")).empty(); },
                         "the main toolbar"));
    ed.Shot("07-main-toolbar");

    // A right click on a toolbar lists the bars; choosing the main toolbar's entry hides it.
    const Box modebar = BoxOf(Get(ed.Now(), "modebar"));
    const int windows = ed.VisibleWindows();
    ed.MoveTo(modebar.r - 6, modebar.cy());
    ed.Run("xdotool click 3");
    ASSERT_TRUE(mvtest::PollUntil([&] { return ed.VisibleWindows() > windows; }, std::chrono::seconds(30))) << "the bar list opened";
    ed.Shot("08-bar-list");
    ed.PopupShot("08b-bar-list-menu");
    ed.Keys("m");
    ASSERT_TRUE(ed.Until([](const State& s) { return Num(s, "main") == 0; }, "the main toolbar hidden from the list"));
    const QImage hidden = ed.Shot("09-bar-hidden");

    // Ctrl+E opens the export dialog; the page is exported once Page > Paper > Show Paper shows it.
    if (Num(ed.Now(), "paper") == 0) {
        ed.Keys("alt+p p s");
        ASSERT_TRUE(ed.Until([](const State& s) { return Num(s, "paper") == 1; }, "the paper shown"));
    }
    ed.Keys("ctrl+e");
    EXPECT_TRUE(Editor::WindowShown("Export")) << "the export dialog opened";
    // Photographed once its face is drawn over the page it covers.
    ed.ScreenUntil("10-export-dialog", [&](const QImage& shot) {
        const Box middle{shot.width() / 3, shot.height() / 3, shot.width() * 2 / 3, shot.height() * 2 / 3};
        return ChangedPixels(hidden, shot, middle) > (middle.r - middle.l) * (middle.b - middle.t) / 3;
    });
    ed.Keys("Escape");
}

// Insert > Text Box while marking, then typing and a stroke: the mode bar, the bars and the pane
// shown agree. Either the page is composed and shown with the text on it, or the item is greyed and
// the cut-out pane, still marking, has nothing inserted behind it.
TEST(XMenus, InsertingATextWhileMarkingLeavesTheModeAndThePaneShownInAgreement)
{
    if (!Ready())
        GTEST_SKIP() << "needs Xvfb, xdotool, openbox, gm and the staged editor";
    if (!UnderDisplay("InsertingATextWhileMarkingLeavesTheModeAndThePaneShownInAgreement"))
        return;
    Editor ed;
    ASSERT_TRUE(StartMarking(ed, 30));
    const Box viewer = BoxOf(Get(ed.Now(), "viewer"));
    ed.Shot("20-marking");

    // Insert > Text Box by the menu's keys, with the menu on the screen in between.
    const int windows = ed.VisibleWindows();
    ed.Keys("alt+i");
    ASSERT_TRUE(mvtest::PollUntil([&] { return ed.VisibleWindows() > windows; }, std::chrono::seconds(30)))
        << "the Insert menu opened";
    ed.PopupShot("21-insert-menu-marking");
    ed.Keys("t");
    auto composedWithText = [](const State& s) {
        return Num(s, "mode") == 2 && Num(s, "objects") >= 2 && Num(s, "kind") == 6;
    };
    ASSERT_TRUE(ed.Until([&](const State& s) { return composedWithText(s) || Num(s, "inserttext") == 0; },
                         "either the text on a composed page or the item greyed"));
    const bool composed = composedWithText(ed.Now());
    // A greyed item leaves its menu open: one Escape closes it, one more leaves the menu bar.
    if (!composed)
        ed.Keys("Escape Escape");
    ASSERT_TRUE(mvtest::PollUntil([&] { return ed.VisibleWindows() <= windows; }, std::chrono::seconds(30)))
        << "the menu closed";
    const QImage beforeTyping = ed.Shot("22-after-insert");
    ed.Run("xdotool type --delay 80 'Hello Mirovel'");
    if (composed) {
        const Box text = BoxOf(Get(ed.Now(), "objrect"));
        ed.ScreenUntil("23-text-typed", [&](const QImage& s) { return ChangedPixels(beforeTyping, s, text) > 60; });
        const State s = ed.Now();
        EXPECT_EQ(Num(s, "object"), 1) << "the object toolbar shows with the page";
        EXPECT_EQ(Num(s, "marker"), 0);
        EXPECT_EQ(Num(s, "picturepane"), 0);
        EXPECT_FALSE(BoxOf(Get(s, "viewrect")).empty()) << "the page is on the screen";
        return;
    }
    // Still marking: a stroke over the picture is drawn in the cut-out pane, which stays in front.
    const QImage typed = ed.Shot("23-typed-while-marking");
    const int x0 = viewer.l + (viewer.r - viewer.l) / 3, y0 = viewer.cy();
    ed.MoveTo(x0, y0);
    ed.Run("xdotool mousedown 1");
    for (int s = 1; s <= 6; ++s)
        ed.MoveTo(x0 + s * 25, y0 + s * 10);
    ed.Run("xdotool mouseup 1");
    const Box path{x0 - 10, y0 - 10, x0 + 160, y0 + 70};
    ed.ScreenUntil("24-stroke-while-marking",
                   [&](const QImage& shot) { return ChangedPixels(typed, shot, path) > 100; });
    const State s = ed.Now();
    EXPECT_EQ(Num(s, "mode"), 0) << "the mode bar still says Mark";
    EXPECT_EQ(Num(s, "inserttext"), 0) << "Insert > Text Box is greyed while marking";
    EXPECT_EQ(Num(s, "objects"), 0) << "nothing was put on the hidden page";
    EXPECT_EQ(Num(s, "marker"), 1);
    EXPECT_EQ(Num(s, "object"), 0);
    EXPECT_EQ(Num(s, "picturepane"), 1);
    EXPECT_TRUE(BoxOf(Get(s, "viewrect")).empty()) << "the page shows over the cut-out pane";
}

TEST(XMenus, BrowseModeShowsTheThumbnailsOfAFolder)
{
    if (!Ready())
        GTEST_SKIP() << "needs Xvfb, xdotool, openbox, gm and the staged editor";
    if (!UnderDisplay("BrowseModeShowsTheThumbnailsOfAFolder"))
        return;
    Editor ed;
    const std::string folder = ed.Dir() + "/pictures";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 200; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/p%03d.bmp", i);
        ASSERT_TRUE(WriteColourPicture(folder + name, 96, 72, i * 37));
    }
    const std::string picture = ed.Dir() + "/start.bmp";
    ASSERT_TRUE(WriteColourPicture(picture, 320, 240, 120));
    ASSERT_TRUE(ed.Start(picture));
    ASSERT_TRUE(ed.Until([](const State& s) { return Num(s, "mode") == 0; }, "the editor started"));
    // View > Folders, View > Browser.
    ed.Keys("alt+v f");
    ASSERT_TRUE(ed.Until([](const State& s) { return Num(s, "folders") == 1; }, "the folders pane"));
    ed.Keys("alt+v r");
    ASSERT_TRUE(ed.Until([](const State& s) { return Num(s, "browser") == 1 && !BoxOf(Get(s, "browsebtn")).empty(); },
                         "the browser pane"));
    // The browser's folder button asks for the folder; the picker is titled by what it does.
    const Box button = BoxOf(Get(ed.Now(), "browsebtn"));
    ed.MoveTo(button.cx(), button.cy());
    ed.Run("xdotool click 1");
    ASSERT_TRUE(Editor::WindowShown("Current Selection")) << "the folder picker opened";
    ed.Shot("11-folder-picker");
    ed.Run("xdotool type --delay 20 '" + folder + "'");
    ed.Keys("Return");
    ASSERT_TRUE(ed.Until([](const State& s) { return Num(s, "files") == 200; }, "the browser listing 200 pictures"));
    // View > Browse Mode: folders, browser and preview, the thumbnails drawn.
    ed.Keys("alt+v w");
    ASSERT_TRUE(ed.Until(
        [](const State& s) {
            return Num(s, "browse") == 1 && Num(s, "preview") == 1 && !BoxOf(Get(s, "previewpane")).empty();
        },
        "browse mode with its preview"));
    const State s = ed.Now();
    EXPECT_EQ(Num(s, "folders"), 1);
    EXPECT_EQ(Num(s, "browser"), 1);
    const Box list = BoxOf(Get(s, "list"));
    ASSERT_FALSE(list.empty());
    const Box preview = BoxOf(Get(s, "previewpane"));
    ASSERT_FALSE(preview.empty());
    // Thumbnails in the browser and the selected picture in the preview.
    ed.ScreenUntil("12-browse-mode", [&](const QImage& shot) {
        return StrongPixels(shot, list) > 4000 && StrongPixels(shot, preview) > 2000;
    });
}

} // namespace xmenus
