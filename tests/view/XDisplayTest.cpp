// The editor on a virtual X display: real mouse and key events from xdotool become the view's
// messages (a rectangle drawn with the tool, Ctrl+Z and Ctrl+Y one step each), and a screenshot of
// a scene drawn with the tools, kept beside the build as a PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dibcore/Dib.h"
#include "platform/gdi/GdiObjects.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/TestSupport.h"

namespace {

// Shell functions the scripts wait with: each waits for what the editor shows (a file, a log line,
// its window) and gives up after two minutes ($bound looks, more on a busy machine), ending the
// run with the reason. $pid, once set, is the editor's, ended with the run.
const char* const kWaits = R"sh(give_up() { echo "gave up waiting for $1" >&2; exit 1; }
wait_file() { i=0; until [ -s "$1" ]; do i=$((i+1)); [ $i -lt $bound ] || give_up "$1"; sleep 0.1; done; }
wait_for() { i=0; until [ "$(grep -c -- "$1" "$log" 2>/dev/null)" -ge "$2" ]; do
  i=$((i+1)); [ $i -lt $bound ] || give_up "$2 log lines with $1"; sleep 0.1; done; }
wait_window() { i=0; until drawn $pid; do i=$((i+1)); [ $i -lt $bound ] || give_up "the editor's windows drawn at their size"
  sleep 0.1; done; }
wait_focus() { i=0; until xdotool search --pid $pid 2>/dev/null | grep -qx "$(xdotool getwindowfocus 2>/dev/null)"; do
  i=$((i+1)); [ $i -lt $bound ] || give_up "the keyboard focus"; sleep 0.1; done; }
# The value of key=... in the last log line that has it, and whether it is the one given.
field() { grep -- " $1=" "$log" 2>/dev/null | tail -n 1 | tr ' ' '\n' | sed -n "s/^$1=//p"; }
is() { [ "$(field "$1")" = "$2" ]; }
# Keeps the pointer moving at x y (three pixels to and fro) until the command holds: a busy editor
# takes motions late and merges those that queued up, and a drag goes on only with new motion.
move_until() { what=$1; x=$2; y=$3; shift 3; i=0; until "$@"; do i=$((i+1)); [ $i -lt $bound ] || give_up "$what"
  xdotool mousemove $((x+i%2*3)) $((y+i%2*3)); sleep 0.1; done; }
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null' EXIT
)sh";

// Runs a shell script under a virtual display of its own; the demo's path is $DEMO in the script,
// its log $log. What the script printed goes to *output.
int UnderXvfb(const std::string& script, std::string* output = nullptr, const std::string& log = "")
{
    const std::string dir = mvtest::MakeTempDir("xvfb");
    const std::string file = dir + "/run.sh", out = dir + "/out";
    mvtest::WriteFile(file,
                      "DEMO='" MIROVEL_PAGEVIEW_DEMO "'\nlog='" + log + "'\nbound=" +
                          std::to_string(10 * mvtest::StretchedSeconds(120)) + "\n" +
                          mvtest::kDrawnShell + kWaits + script);
    const std::string cmd = mvtest::DisplayCommand() + "sh '" + file + "' >'" + out + "' 2>&1";
    const int status = std::system(cmd.c_str());
    if (output)
        *output = mvtest::ReadFile(out);
    return status;
}

std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The value of key=... in a log line.
std::string Field(const std::string& line, const std::string& key)
{
    const size_t at = line.find(key + "=");
    if (at == std::string::npos)
        return {};
    const size_t from = at + key.size() + 1;
    return line.substr(from, line.find(' ', from) - from);
}

// Runs the demo with its options and reads the screenshot it keeps as screenshots/NAME.png.
bool Screenshot(const std::string& options, const std::string& name, CDib& shot)
{
    std::filesystem::create_directories(MIROVEL_BUILD_DIR "/screenshots");
    const std::string png = MIROVEL_BUILD_DIR "/screenshots/" + name + ".png";
    std::filesystem::remove(png);
    const std::string script = "\"$DEMO\" " + options + " --screenshot '" + png +
                               "' --quit-after 300000 & pid=$!\n"
                               "wait_file '" + png + "'\n"
                               "kill $pid 2>/dev/null; wait $pid 2>/dev/null; true\n";
    std::string output;
    const int status = UnderXvfb(script, &output);
    EXPECT_EQ(status, 0) << output;
    return status == 0 && shot.InitDibData(png.c_str()) == 1;
}

TEST(XDisplayInput, RealMouseAndKeyEventsDrawAndUndoOneStepAtATime)
{
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb", "xdotool", "xprop", "xwininfo"}));
    const std::string dir = mvtest::MakeTempDir("xinput");
    const std::string ready = dir + "/ready", log = dir + "/log";
    // Each input waits for the editor to show the state the previous one led to (the editor may
    // be slow under a sanitizer and a busy machine).
    const std::string script =
        "\"$DEMO\" --ready-file '" + ready + "' --log-file \"$log\" --quit-after 300000 & pid=$!\n"
        "wait_file '" + ready + "'\n"
        "read ox oy < '" + ready + "'\n"
        // Input sent before the server has mapped the window would go to the root window, and keys
        // go where the keyboard focus is.
        "wait_window\nwait_focus\n"
        // A drag of 150 x 90 pixels with the rectangle tool.
        "xdotool mousemove $((ox+200)) $((oy+150)) mousedown 1\n"
        "for s in 1 2 3 4 5; do xdotool mousemove $((ox+200+s*30)) $((oy+150+s*18)); done\n"
        "xdotool mouseup 1\n"
        "wait_for 'objects=1 .*undo=0 records=1' 1\n"
        "xdotool key ctrl+z\n"
        "wait_for 'objects=0 .*undo=1 records=1' 1\n"
        "xdotool key ctrl+y\n"
        "wait_for 'objects=1 .*undo=0 records=1' 2\n"
        "kill $pid 2>/dev/null; wait $pid 2>/dev/null; true\n";
    std::string output;
    ASSERT_EQ(UnderXvfb(script, &output, log), 0) << output;
    const std::vector<std::string> lines = Lines(log);
    ASSERT_FALSE(lines.empty()) << "the editor never logged";
    // The states the page went through, in order: drawn, undone, redone.
    std::vector<std::string> states;
    for (const std::string& l : lines)
        states.push_back(Field(l, "objects") + "/" + Field(l, "undo") + "/" + Field(l, "records"));
    const std::vector<std::string> want = {"1/0/1", "0/1/1", "1/0/1"};
    size_t next = 0;
    for (const std::string& s : states)
        if (next < want.size() && s == want[next])
            ++next;
    EXPECT_EQ(next, want.size()) << log;
    for (const std::string& s : states)
        EXPECT_NE(s, "0/2/1") << "a key press took two steps";
    // The rectangle is the drag's size in page units at the view's zoom (96 pixels per inch).
    for (const std::string& l : lines) {
        if (Field(l, "objects") != "1")
            continue;
        const double zoom = std::atof(Field(l, "zoom").c_str());
        long left = 0, top = 0, right = 0, bottom = 0;
        std::sscanf(Field(l, "rect").c_str(), "%ld,%ld,%ld,%ld", &left, &top, &right, &bottom);
        EXPECT_NEAR(right - left, 150 * 100 / (0.96 * zoom), 3) << l;
        EXPECT_NEAR(bottom - top, 90 * 100 / (0.96 * zoom), 3) << l;
        EXPECT_EQ(Field(l, "tool"), "0") << "the tool goes back to the pointer";
        break;
    }
}

// The lines of a drag-out run: the pointer pressed on the picture object, moved out of the view
// onto the other window, and then either released there or brought back into the view first.
// Each step waits on what the editor shows: the object held, the drag begun, the drag over the
// window (or ended back over the view); a busy machine makes the run slower, not different.
std::vector<std::string> DragOutRun(bool backInside)
{
    const std::string dir = mvtest::MakeTempDir("xdragout");
    const std::string ready = dir + "/ready", log = dir + "/log";
    // A temporary folder of the run's own: a file left by an earlier run would look written.
    std::string script =
        "export TMPDIR='" + dir + "'\n\"$DEMO\" --dragout --ready-file '" + ready +
        "' --log-file \"$log\" --quit-after 300000 & pid=$!\n"
        "wait_file '" + ready + "'\n"
        "wait_window\n"
        "wait_for ' at=' 1\n"
        // Pressed where the object is now: the view may still move while the frame lays out its
        // bars, so a press that did not take the object is let go and made again where it is then.
        "tries=0\n"
        "until is pressed 1 && is selected 1; do\n"
        "  tries=$((tries+1)); [ $tries -lt 40 ] || give_up 'the press on the picture'\n"
        "  [ $tries -eq 1 ] || xdotool mouseup 1\n"
        "  set -- $(field at | tr , ' '); bx=$1; by=$2\n"
        "  xdotool mousemove $bx $by mousedown 1\n"
        "  i=0; until { is pressed 1 && is selected 1; } || [ $i -ge 30 ]; do i=$((i+1)); sleep 0.1; done\n"
        "done\n"
        // Moved in steps onto the other window: the drag begins once the pointer leaves the view,
        // and only motions it sees once begun reach the window.
        "set -- $(field win | tr , ' '); wx=$1; wy=$2\n"
        "for s in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove $((bx+(wx-bx)*s/10)) $((by+(wy-by)*s/10)); done\n"
        "move_until 'the drag to begin' $wx $wy is dragging 1\n"
        "move_until 'the drag over the window' $wx $wy grep -q '^over ' \"$log\"\n";
    if (backInside)
        // Back over the view the drag ends and the move goes on; the button is let go only then.
        script += "for s in 1 2 3 4 5; do xdotool mousemove $((wx-(wx-bx-40)*s/5)) $((wy-(wy-by-30)*s/5)); done\n"
                  "move_until 'the drag to end over the view' $((bx+40)) $((by+30)) is dragging 0\n";
    // Dropped, the other window logs it; moved back, the page records the move.
    script += std::string("xdotool mouseup 1\n") + (backInside ? "wait_for 'records=2' 1\n" : "wait_for '^dropped' 1\n") +
              "kill $pid 2>/dev/null; wait $pid 2>/dev/null; true\n";
    std::string output;
    EXPECT_EQ(UnderXvfb(script, &output, log), 0) << output;
    return Lines(log);
}

bool HasLine(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(XDisplayDrag, APictureDraggedOntoAnotherWindowIsWrittenAtTheDrop)
{
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb", "xdotool", "xprop", "xwininfo"}));
    const std::vector<std::string> lines = DragOutRun(false);
    ASSERT_FALSE(lines.empty()) << "the editor never logged";
    std::string file;
    for (const std::string& l : lines)
        if (l.rfind("dragfile=", 0) == 0)
            file = l.substr(9);
    ASSERT_FALSE(file.empty());
    EXPECT_NE(std::string::npos, file.find("/image.bmp"));
    // Not there while the drag passed over the window, there with the picture when it was dropped.
    EXPECT_TRUE(HasLine(lines, "over file=" + file + " exists=0"));
    EXPECT_TRUE(HasLine(lines, "dropped file=" + file + " exists=1 size=64x48"));
}

TEST(XDisplayDrag, APictureDraggedOutAndBackMovesAndWritesNothing)
{
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb", "xdotool", "xprop", "xwininfo"}));
    const std::vector<std::string> lines = DragOutRun(true);
    ASSERT_FALSE(lines.empty()) << "the editor never logged";
    EXPECT_FALSE(HasLine(lines, "dropped"));
    // The object's place before and after: it moved, and no file was written on the way.
    std::string first, last;
    for (const std::string& l : lines) {
        if (Field(l, "objects") != "1")
            continue;
        if (first.empty())
            first = Field(l, "rect");
        last = Field(l, "rect");
        EXPECT_EQ("0", Field(l, "dragfile")) << l;
    }
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, last);
}

TEST(XDisplayShowcase, ScreenshotOfASceneDrawnWithTheTools)
{
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb"}));
    CDib shot;
    ASSERT_TRUE(Screenshot("--showcase", "page-view", shot));
    // The shapes' outline colours are on the screen: red, blue, green and orange.
    int red = 0, blue = 0, green = 0, orange = 0;
    for (int y = 0; y < shot.GetImgHeight(); ++y)
        for (int x = 0; x < shot.GetImgWidth(); ++x) {
            const COLORREF c = shot.GetPointColor(x, y);
            red += c == RGB(200, 40, 40);
            blue += c == RGB(40, 90, 200);
            green += c == RGB(40, 160, 70);
            orange += c == RGB(230, 160, 20);
        }
    EXPECT_GT(red, 200);
    EXPECT_GT(blue, 200);
    EXPECT_GT(green, 200);
    EXPECT_GT(orange, 100);
}

TEST(XDisplayHosted, ScreenshotsOfHostedControlsAndOfATextBeingTyped)
{
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb", "xdotool", "xprop", "xwininfo"}));
    std::filesystem::create_directories(MIROVEL_BUILD_DIR "/screenshots");
    const std::string page = MIROVEL_BUILD_DIR "/screenshots/hosted-page.png";
    const std::string editing = MIROVEL_BUILD_DIR "/screenshots/hosted-text-editing.png";
    const std::string dir = mvtest::MakeTempDir("hostedshot");
    std::filesystem::remove(page);
    std::filesystem::remove(editing);
    const std::string log = dir + "/log";
    // The page first; then the text opened for editing, typed into once it has the keyboard, and
    // photographed once the editor holds what was typed.
    const std::string script =
        "\"$DEMO\" --hosted --screenshot '" + page + "' --quit-after 300000 & pid=$!\n"
        "wait_file '" + page + "'\n"
        "kill $pid 2>/dev/null; wait $pid 2>/dev/null\n"
        "\"$DEMO\" --hosted --edit-text --ready-file '" + dir + "/ready' --log-file \"$log\" --shot-when '" + dir +
        "/go' --screenshot '" + editing + "' --quit-after 300000 & pid=$!\n"
        "wait_file '" + dir + "/ready'\n"
        "wait_window\nwait_focus\nwait_for '^typed ' 1\n"
        "xdotool type --delay 40 'Typed here '\n"
        "wait_for '^typed .*Typed here ' 1\n"
        "touch '" + dir + "/go'\n"
        "wait_file '" + editing + "'\n"
        "kill $pid 2>/dev/null; wait $pid 2>/dev/null; true\n";
    std::string output;
    ASSERT_EQ(UnderXvfb(script, &output, log), 0) << output;

    CDib shot;
    ASSERT_EQ(shot.InitDibData(page.c_str()), 1) << "no screenshot of the page";
    // Picture bands, lock marks, the text's gradient ends (its blue end reached as a violet, the text
    // stopping short of the box's edge) and its grey shadow.
    int green = 0, lock = 0, red = 0, blue = 0, shadow = 0;
    for (int y = 0; y < shot.GetImgHeight(); ++y)
        for (int x = 0; x < shot.GetImgWidth(); ++x) {
            const COLORREF c = shot.GetPointColor(x, y);
            const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
            green += g == 170 && r < 60 ? 1 : 0;
            lock += c == RGB(230, 180, 40) ? 1 : 0;
            red += r > 180 && g < 70 && b < 70 ? 1 : 0;
            blue += b > 150 && r < 130 && g < 90 ? 1 : 0;
            shadow += c == RGB(150, 150, 150) ? 1 : 0;
        }
    EXPECT_GT(green, 500);
    EXPECT_GT(lock, 4 * 100);
    EXPECT_GT(red, 100);
    EXPECT_GT(blue, 100);
    EXPECT_GT(shadow, 100);

    // Being edited, the text shows in its own black, with what was typed: more ink than before.
    CDib typed;
    ASSERT_EQ(typed.InitDibData(editing.c_str()), 1) << "no screenshot of the editing";
    int black = 0, blackBefore = 0;
    for (int y = 0; y < typed.GetImgHeight(); ++y)
        for (int x = 0; x < typed.GetImgWidth(); ++x) {
            black += typed.GetPointColor(x, y) == RGB(0, 0, 0) ? 1 : 0;
            blackBefore += shot.GetPointColor(x, y) == RGB(0, 0, 0) ? 1 : 0;
        }
    EXPECT_GT(black, blackBefore + 1000);
}

} // namespace

namespace {

// The main window as a user finds it, one screenshot a scene, kept beside the build for a look.
class XDisplayScene : public ::testing::TestWithParam<const char*> {};

TEST_P(XDisplayScene, ShowsTheMainWindowWithItsBars)
{
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb"}));
    const std::string scene = GetParam();
    CDib shot;
    ASSERT_TRUE(Screenshot("--scene " + scene, "frame-" + scene, shot));
    // The window is there with its bars: the face colour of the bars and many other colours. The
    // face is the editor's palette's, which this process does not share: the commonest colour other
    // than the bare screen's black.
    std::map<COLORREF, int> colours;
    for (int y = 0; y < shot.GetImgHeight(); y += 2)
        for (int x = 0; x < shot.GetImgWidth(); x += 2)
            ++colours[shot.GetPointColor(x, y)];
    int face = 0;
    for (const auto& [c, n] : colours)
        if (c != RGB(0, 0, 0))
            face = std::max(face, n);
    EXPECT_GT(colours.size(), 8u);
    EXPECT_GT(face, 2000);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, XDisplayScene,
                         ::testing::Values("start", "toolbars", "dropdown", "floating", "rulers", "toolbox",
                                           "preview", "area"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
