// The real editor on a virtual display with a window manager, driven by real X input only, on a
// picture of our own whose subject and background share two colours in small cells: the marker
// strokes and the cut-out leave borders of hundreds of thousands of pixels. While they animate, a
// toolbar button clicked every two seconds changes its state each time, and the editor's memory
// grows by less than the picture's own size. The run's length in seconds comes from
// MIROVEL_FREEZE_SECONDS (25 by default).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dibcore/Dib.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/RealDesk.h"
#include "tests/common/TestSupport.h"

extern char** environ;

namespace outlinefreezetest {

using Clock = std::chrono::steady_clock;

// The two colours of the picture: the subject's and the background's, both all over it.
constexpr uint32_t kSubject = 0xB07840;
constexpr uint32_t kBackdrop = 0x4870A8;
constexpr int kCell = 6;

// The picture: a disc of the subject's colour in the middle, a frame of the background's colour
// round the edge, and between them cells of either colour at random.
bool WriteSpeckledPicture(const std::string& path, int w, int h)
{
    CDib dib;
    if (!dib.InitDibData(24, w, h, 0))
        return false;
    std::mt19937 random(7);
    const int gw = (w + kCell - 1) / kCell, gh = (h + kCell - 1) / kCell;
    std::vector<uint32_t> cells(static_cast<size_t>(gw) * gh);
    for (int j = 0; j < gh; ++j)
        for (int i = 0; i < gw; ++i) {
            const double u = (i + 0.5) / gw, v = (j + 0.5) / gh;
            const double du = (u - 0.5) / 0.12, dv = (v - 0.5) / 0.12;
            uint32_t c;
            if (du * du + dv * dv <= 1)
                c = kSubject;
            else if (u < 0.1 || u > 0.9 || v < 0.1 || v > 0.9)
                c = kBackdrop;
            else
                c = (random() & 1) ? kSubject : kBackdrop;
            cells[static_cast<size_t>(j) * gw + i] = c;
        }
    for (int y = 0; y < h; ++y) {
        BYTE* row = dib.RowBits(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const uint32_t c = cells[static_cast<size_t>(y / kCell) * gw + x / kCell];
            row[3 * x] = static_cast<BYTE>(c);
            row[3 * x + 1] = static_cast<BYTE>(c >> 8);
            row[3 * x + 2] = static_cast<BYTE>(c >> 16);
        }
    }
    return dib.SaveDibData(path.c_str()) == TRUE;
}

// The whole screen as 0xRRGGBB values, read from the X server's own dump.
struct Screen {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

uint32_t Be32(const std::string& b, size_t at)
{
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

bool Grab(Screen& s, const std::string& file)
{
    if (std::system(("xwd -root -silent -out '" + file + "'").c_str()) != 0)
        return false;
    const std::string b = mvtest::ReadFile(file);
    if (b.size() < 100)
        return false;
    const uint32_t headerSize = Be32(b, 0), width = Be32(b, 16), height = Be32(b, 20);
    const uint32_t byteOrder = Be32(b, 28), bpp = Be32(b, 44), stride = Be32(b, 48), colours = Be32(b, 76);
    const size_t data = size_t(headerSize) + size_t(colours) * 12;
    // Pixels of three or four bytes, least significant first, in rows of the given length.
    const uint32_t bytes = bpp / 8;
    if ((bpp != 24 && bpp != 32) || byteOrder != 0 || stride < width * bytes ||
        data + size_t(stride) * height > b.size())
        return false;
    s.w = int(width);
    s.h = int(height);
    s.px.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = data + size_t(y) * stride + size_t(x) * bytes;
            const uint32_t b0 = uint8_t(b[at]), b1 = uint8_t(b[at + 1]), b2 = uint8_t(b[at + 2]);
            s.px[size_t(y) * width + x] = (b2 << 16) | (b1 << 8) | b0;
        }
    return true;
}

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// A child process of the test, ended by its id when the test is done.
class Child {
public:
    explicit Child(const std::vector<std::string>& args, const std::string& log = {})
    {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = log.empty() ? "/dev/null" : log;
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    pid_t Pid() const { return m_pid; }
    bool Running() const { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

private:
    pid_t m_pid = -1;
};

// Resident memory of a process in bytes.
long long ResidentBytes(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atoll(line.c_str() + 6) * 1024;
    return -1;
}

void Xdo(const std::string& args)
{
    std::system(("xdotool " + args + " >/dev/null 2>&1").c_str());
}

// Waits until what(screen) holds, grabbing the screen again and again up to the bound.
bool WaitForScreen(Screen& s, const std::string& file, double seconds,
                   const std::function<bool(const Screen&)>& what)
{
    return mvtest::PollUntil([&] { return Grab(s, file) && what(s); },
                             std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
}

struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    int X(double u) const { return left + int(u * Width()); }
    int Y(double v) const { return top + int(v * Height()); }
};

// Where the picture shows: the rows and columns that hold more than a hundred pixels of its two
// colours (the bars' small icons hold fewer).
Box PictureBox(const Screen& s)
{
    std::vector<int> cols(s.w, 0), rows(s.h, 0);
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            const uint32_t c = s.At(x, y);
            if (Near(c, kSubject, 6) || Near(c, kBackdrop, 6)) {
                ++cols[x];
                ++rows[y];
            }
        }
    Box b{s.w, s.h, -1, -1};
    for (int x = 0; x < s.w; ++x)
        if (cols[x] > 100) {
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
        }
    for (int y = 0; y < s.h; ++y)
        if (rows[y] > 100) {
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    return b;
}

int CountInBox(const Screen& s, const Box& b, const std::function<bool(uint32_t)>& is)
{
    int n = 0;
    for (int y = std::max(b.top, 0); y <= std::min(b.bottom, s.h - 1); ++y)
        for (int x = std::max(b.left, 0); x <= std::min(b.right, s.w - 1); ++x)
            n += is(s.At(x, y)) ? 1 : 0;
    return n;
}

// A stroke with the left button along points given in fractions of the picture's box.
void Drag(const Box& b, const std::vector<std::pair<double, double>>& path)
{
    Xdo("mousemove " + std::to_string(b.X(path[0].first)) + " " + std::to_string(b.Y(path[0].second)) +
        " mousedown 1");
    for (size_t i = 1; i < path.size(); ++i)
        Xdo("mousemove " + std::to_string(b.X(path[i].first)) + " " + std::to_string(b.Y(path[i].second)));
    Xdo("mouseup 1");
}

// Points from a to b, n steps.
void Line(std::vector<std::pair<double, double>>& path, double u0, double v0, double u1, double v1, int n)
{
    for (int i = 0; i <= n; ++i)
        path.emplace_back(u0 + (u1 - u0) * i / n, v0 + (v1 - v0) * i / n);
}

// The pixels of a toolbar button's face.
using Patch = std::vector<uint32_t>;

struct Button {
    int x, y;
    std::string At() const { return std::to_string(x) + " " + std::to_string(y); }
    Patch Look(const Screen& s) const
    {
        Patch p;
        for (int yy = y - 22; yy <= y + 22; ++yy)
            for (int xx = x - 24; xx <= x + 24; ++xx)
                p.push_back(xx >= 0 && yy >= 0 && xx < s.w && yy < s.h ? s.At(xx, yy) : 0);
        return p;
    }
};

struct Case {
    const char* name;
    int w, h;
};

class OutlineFreezeOnDisplay : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        if (!mvtest::OnTestDisplay())
            GTEST_SKIP() << "runs under a display (OutlineFreezeUnderX starts it)";
    }
};

TEST_P(OutlineFreezeOnDisplay, TheEditorAnswersWhileLongBordersAnimate)
{
    const Case c = GetParam();
    const char* secondsText = std::getenv("MIROVEL_FREEZE_SECONDS");
    const double seconds = secondsText ? std::atof(secondsText) : 25.0;
    const std::string dir = mvtest::MakeTempDir("freeze");
    const std::string shots = std::string(MIROVEL_BUILD_DIR) + "/screenshots";
    std::filesystem::create_directories(shots);
    const std::string grab = dir + "/screen.xwd";
    auto save = [&](const std::string& step) {
        std::filesystem::copy_file(grab, shots + "/freeze-" + c.name + "-" + step + ".xwd",
                                   std::filesystem::copy_options::overwrite_existing);
    };
    const std::string picture = dir + "/speckled.bmp";
    ASSERT_TRUE(WriteSpeckledPicture(picture, c.w, c.h));
    const long long pictureBytes = 3LL * c.w * c.h;

    Child wm({"openbox"});
    ASSERT_GT(wm.Pid(), 0) << "openbox did not start";
    ASSERT_TRUE(mvtest::AwaitWindowManager())
        << "no window manager on the display";

    // A sanitized editor keeps freed blocks back for checking (256 MB by default): a small
    // quarantine keeps that out of the memory measured.
    setenv("ASAN_OPTIONS", "detect_leaks=0:quarantine_size_mb=8", 1);
    const std::string editorLog = dir + "/editor.log";
    Child editor({std::string(MIROVEL_STAGE_BIN) + "/vantrel", picture}, editorLog);
    ASSERT_GT(editor.Pid(), 0);
    const std::string window =
        mvtest::CommandOutput(mvtest::Timeout(120) + "xdotool search --sync --onlyvisible --pid " +
                              std::to_string(editor.Pid()) + " 2>/dev/null | head -1");
    ASSERT_FALSE(window.empty()) << "the editor showed no window\n" << mvtest::ReadFile(editorLog);

    // The picture shows in the cut-out pane, fitted, once the window manager has maximised the
    // window: the buttons below are found by where the maximised window puts them, so the place is
    // taken only when two grabs in a row agree on it.
    const std::string maximised =
        "xprop -id " + window.substr(0, window.find_first_of(" \n")) + " _NET_WM_STATE 2>/dev/null";
    ASSERT_TRUE(mvtest::PollUntil(
        [&] {
            const std::string state = mvtest::CommandOutput(maximised);
            return state.find("MAXIMIZED_VERT") != std::string::npos &&
                   state.find("MAXIMIZED_HORZ") != std::string::npos;
        },
        std::chrono::seconds(60)))
        << "the window was never maximised: " << mvtest::CommandOutput(maximised);
    // Until the editor has drawn the window at its maximised size, the screen shows what lay beneath.
    const std::string windowId = window.substr(0, window.find_first_of(" \n"));
    ASSERT_TRUE(mvtest::WaitShown([&] { return mvtest::WindowDrawnAtSize(windowId); }))
        << "the maximised window was never drawn at its size: " << mvtest::WindowPaints(windowId) << " for "
        << mvtest::WindowFrame(windowId);
    Screen s;
    Box lastBox;
    ASSERT_TRUE(WaitForScreen(s, grab, 300,
                              [&lastBox](const Screen& sc) {
                                  const Box b = PictureBox(sc);
                                  const bool steady = b.left == lastBox.left && b.top == lastBox.top &&
                                                      b.right == lastBox.right && b.bottom == lastBox.bottom;
                                  lastBox = b;
                                  return steady && b.Width() > 200 && b.Height() > 100;
                              }))
        << "the picture never showed\n"
        << mvtest::ReadFile(editorLog);
    save("opened");
    const Box pic = PictureBox(s);
    std::fprintf(stderr, "[ info ] %s: picture shown at %d,%d-%d,%d\n", c.name, pic.left, pic.top, pic.right,
                 pic.bottom);

    // The buttons of the maximised main window on this screen: Keep and Remove on the marker
    // toolbar, Refine and Compose on the mode toolbar. Their looks, checked and not, are taken while
    // the editor is idle, with the pointer off the bars.
    const Button keep{34, 150}, remove{85, 150}, refine{196, 60}, compose{268, 60};
    auto rest = [] { Xdo("mousemove 600 150"); };
    rest();
    ASSERT_TRUE(Grab(s, grab));
    const Patch keepOn = keep.Look(s), removeOff = remove.Look(s);
    Xdo("mousemove " + remove.At() + " click 1");
    rest();
    ASSERT_TRUE(WaitForScreen(s, grab, 300, [&](const Screen& sc) { return remove.Look(sc) != removeOff; }))
        << "Remove did not change its look when the editor was idle: has the layout moved?";
    ASSERT_TRUE(WaitForScreen(s, grab, 300, [&](const Screen& sc) { return keep.Look(sc) != keepOn; }));
    // The looks are taken once two grabs in a row agree (a button may still be repainting).
    Patch lastKeep = keep.Look(s), lastRemove = remove.Look(s);
    ASSERT_TRUE(WaitForScreen(s, grab, 300, [&](const Screen& sc) {
        const Patch k = keep.Look(sc), r = remove.Look(sc);
        const bool steady = k == lastKeep && r == lastRemove;
        lastKeep = k;
        lastRemove = r;
        return steady;
    }));
    const Patch keepOff = keep.Look(s), removeOn = remove.Look(s);

    // Long strokes of background round the edge (no cut-out yet: one kind of marker only), then
    // one of subject in the middle, which runs the cut-out: its selection takes most of the cells
    // of the subject's colour, a border of hundreds of thousands of picture pixels.
    std::vector<std::pair<double, double>> path;
    Line(path, 0.04, 0.04, 0.96, 0.04, 40);
    Line(path, 0.96, 0.04, 0.96, 0.96, 40);
    Line(path, 0.96, 0.96, 0.04, 0.96, 40);
    Line(path, 0.04, 0.96, 0.04, 0.04, 40);
    Drag(pic, path);
    for (double v : {0.02, 0.06, 0.94, 0.98}) {
        path.clear();
        for (int i = 0; i <= 12; ++i)
            Line(path, 0.02 + 0.08 * i, v, 0.06 + 0.08 * i, v + (v < 0.5 ? 0.02 : -0.02), 2);
        Drag(pic, path);
    }
    // The strokes drawn and the screen at rest, Keep is chosen, and shown so, before the stroke
    // of subject.
    rest();
    Screen last;
    ASSERT_TRUE(WaitForScreen(s, grab, 300, [&](const Screen& sc) {
        const bool steady = sc.px == last.px;
        last = sc;
        return steady;
    })) << "the screen never came to rest after the strokes";
    Xdo("mousemove " + keep.At() + " click 1");
    rest();
    ASSERT_TRUE(WaitForScreen(s, grab, 300, [&](const Screen& sc) {
        return keep.Look(sc) == keepOn && remove.Look(sc) == removeOff;
    })) << "Keep was not shown chosen after its click";
    path.clear();
    Line(path, 0.42, 0.5, 0.58, 0.5, 20);
    Drag(pic, path);
    rest();
    auto dashes = [&](const Screen& sc) {
        return CountInBox(sc, pic, [](uint32_t c) { return c == 0x000000 || c == 0xFFFFFF; });
    };
    ASSERT_TRUE(WaitForScreen(s, grab, 600, [&](const Screen& sc) { return dashes(sc) > 20000; }))
        << "no selection border showed\n"
        << mvtest::ReadFile(editorLog);
    save("selected");
    std::fprintf(stderr, "[ info ] %s: %d border pixels on screen\n", c.name, dashes(s));

    // While the borders animate: a click every two seconds, alternately on Remove and Keep, each
    // shown by both buttons before the next one.
    const long long before = ResidentBytes(editor.Pid());
    long long most = before;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    double slowest = 0;
    int clicks = 0;
    for (bool toRemove = true; Clock::now() < end; toRemove = !toRemove) {
        const auto next = Clock::now() + std::chrono::seconds(2);
        const auto clicked = Clock::now();
        Xdo("mousemove " + (toRemove ? remove : keep).At() + " click 1");
        rest();
        const bool shown = WaitForScreen(s, grab, 15, [&](const Screen& sc) {
            return keep.Look(sc) == (toRemove ? keepOff : keepOn) &&
                   remove.Look(sc) == (toRemove ? removeOn : removeOff);
        });
        const double wait = std::chrono::duration<double>(Clock::now() - clicked).count();
        slowest = std::max(slowest, wait);
        ++clicks;
        most = std::max(most, ResidentBytes(editor.Pid()));
        if (!shown)
            save("stuck");
        ASSERT_TRUE(shown) << "click " << clicks << " on " << (toRemove ? "Remove" : "Keep")
                           << " was not shown within 15 s (stretched with the load)";
        ASSERT_TRUE(editor.Running());
        std::this_thread::sleep_until(next);
    }
    save("animated");
    std::fprintf(
        stderr,
        "[ info ] %s: %d clicks, slowest shown after %.2f s; resident %lld -> %lld MB (picture %lld MB)\n",
        c.name, clicks, slowest, before >> 20, most >> 20, pictureBytes >> 20);
    EXPECT_LT(most - before, pictureBytes);

    // The mode buttons answer too, each at its first click (composing writes and reads the cut-out
    // picture: a slow disk shared with other work may take a while).
    for (const Button& mode : {refine, compose}) {
        ASSERT_TRUE(Grab(s, grab));
        const Patch off = mode.Look(s);
        const auto clicked = Clock::now();
        Xdo("mousemove " + mode.At() + " click 1");
        rest();
        EXPECT_TRUE(WaitForScreen(s, grab, 300, [&](const Screen& sc) { return mode.Look(sc) != off; }))
            << "a mode button was not shown pressed after one click";
        std::fprintf(stderr, "[ info ] %s: mode button at %s shown after %.2f s\n", c.name, mode.At().c_str(),
                     std::chrono::duration<double>(Clock::now() - clicked).count());
    }
    save("composed");
}

INSTANTIATE_TEST_SUITE_P(Pictures, OutlineFreezeOnDisplay,
                         ::testing::Values(Case{"6MP", 3000, 2000}, Case{"24MP", 6000, 4000}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(OutlineFreezeUnderX, TheEditorAnswersWhileLongBordersAnimate)
{
    if (mvtest::OnTestDisplay())
        GTEST_SKIP() << "already under a display";
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb", "xdotool", "xwd", "xprop", "openbox"}));
    EXPECT_TRUE(mvtest::PassesUnderDisplay("Pictures/OutlineFreezeOnDisplay.*", "[  PASSED  ] 2 tests."));
}

} // namespace outlinefreezetest
