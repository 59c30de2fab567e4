// A virtual X screen with a window manager (Xvfb and openbox) on which a test starts the staged
// editor and works it with real key presses, clicks and drags (xdotool), waiting on what the
// screen shows: windows, their titles and pictures.
#pragma once

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/app/AppTestSupport.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/TestSupport.h"

namespace mvtest {

// Generous: the editor may run under a sanitizer on a busy machine.
constexpr int kDeskWaitSeconds = 120;
constexpr int kDeskWidth = 1600;
constexpr int kDeskHeight = 1000;

// Polls what the program shows until it holds; false after the upper bound (stretched on a busy
// machine as every wait of the tests is).
inline bool WaitShown(const std::function<bool()>& shown, int seconds = kDeskWaitSeconds)
{
    return mvtest::PollUntil(shown, std::chrono::seconds(seconds));
}

struct DeskGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const DeskGeometry&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const DeskGeometry& g)
{
    return os << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

// What the editor tells of a window's pictures on the X server (the layer's _MIROVEL_PAINTS): how
// often it was drawn, and the size of its last picture. A window mapped but not yet drawn shows
// whatever lay beneath it, so two equal looks at it prove nothing.
struct DeskPaints {
    long count = 0;
    int width = 0, height = 0;
    bool operator==(const DeskPaints&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const DeskPaints& p)
{
    return os << p.count << " pictures, the last " << p.width << "x" << p.height;
}

// The window's place on the screen and size, as xwininfo tells them; env ("DISPLAY=:5 ") names the
// screen when it is not this process's own.
inline DeskGeometry WindowFrame(const std::string& id, const std::string& env = {})
{
    DeskGeometry g;
    std::istringstream in(mvtest::CommandOutput(env + "xwininfo -id " + id + " 2>/dev/null"));
    for (std::string line; std::getline(in, line);) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const int v = std::atoi(line.c_str() + colon + 1);
        if (line.find("Absolute upper-left X") != std::string::npos)
            g.x = v;
        else if (line.find("Absolute upper-left Y") != std::string::npos)
            g.y = v;
        else if (line.find("  Width:") == 0)
            g.width = v;
        else if (line.find("  Height:") == 0)
            g.height = v;
    }
    return g;
}

// What the editor has told of the window's pictures; a count of 0 before the first.
inline DeskPaints WindowPaints(const std::string& id, const std::string& env = {})
{
    DeskPaints p;
    const std::string s = mvtest::CommandOutput(env + "xprop -id " + id + " _MIROVEL_PAINTS 2>/dev/null");
    const size_t eq = s.find(" = ");
    if (eq == std::string::npos || std::sscanf(s.c_str() + eq + 3, "%ld, %d, %d", &p.count, &p.width, &p.height) != 3)
        p = {};
    return p;
}

// Whether the editor has drawn the window at the size it has on the screen now.
inline bool WindowDrawnAtSize(const std::string& id, const std::string& env = {})
{
    const DeskPaints p = WindowPaints(id, env);
    const DeskGeometry g = WindowFrame(id, env);
    return p.count > 0 && p.width == g.width && p.height == g.height;
}

// Fraction of pixels in the rectangle that differ between two screenshots.
inline double Changed(const QImage& a, const QImage& b, int x0, int y0, int x1, int y1)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return 1.0;
    long diff = 0, all = 0;
    for (int y = std::max(0, y0); y < std::min(a.height(), y1); y += 2)
        for (int x = std::max(0, x0); x < std::min(a.width(), x1); x += 2, ++all)
            diff += a.pixel(x, y) != b.pixel(x, y);
    return all ? double(diff) / double(all) : 0.0;
}

// What the staged editor is started with beyond its private folders.
struct EditorStart {
    std::string env;       // further NAME='value' settings, each followed by a space
    std::string args;      // the command line after the program, quoted for the shell
    std::string stateFile; // gets the editor's state lines (StateProbe)
    std::string bin = MIROVEL_STAGE_BIN; // the program's folder (a copy of the stage elsewhere)
};

// A virtual screen with a window manager, and the commands run on it.
class Desk {
public:
    bool Start(const std::string& dir, int width = kDeskWidth, int height = kDeskHeight)
    {
        m_width = width;
        m_height = height;
        const std::string displayFile = dir + "/display";
        // A server that ends before it tells its display (servers starting at the same moment
        // can race for one) is started again; so is a window manager that ends.
        for (int attempt = 0; attempt < 3 && m_display.empty(); ++attempt) {
            std::remove(displayFile.c_str());
            // No auto-repeat: on a loaded machine the tools' key presses can outlast its delay, and
            // a repeated letter is not one the test typed. No reset when the last client leaves: one
            // connecting during the reset (the window manager, as a probe of the screen ends) is refused.
            m_xvfb = Spawn("exec Xvfb -displayfd 3 -nolisten tcp -noreset -r -ardelay 5000 -screen 0 " +
                           std::to_string(width) + "x" + std::to_string(height) + "x24 3>'" + displayFile +
                           "' 2>/dev/null");
            if (WaitShown([&] { return ReadFile(displayFile).find('\n') != std::string::npos || Ended(m_xvfb); }) &&
                !Ended(m_xvfb))
                m_display = ":" + std::to_string(std::atoi(ReadFile(displayFile).c_str()));
        }
        if (m_display.empty())
            return false;
        // The manager owns the screen once it answers for the root window.
        auto managed = [&] { return WindowManagerReady(Env()); };
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_wm = Spawn(Env() + "exec openbox --sm-disable >/dev/null 2>&1");
            if (WaitShown([&] { return managed() || Ended(m_wm); }) && !Ended(m_wm))
                return managed();
        }
        return false;
    }
    ~Desk()
    {
        for (pid_t p : {m_editor, m_wm, m_xvfb})
            if (p > 0) {
                kill(p, p == m_editor ? SIGKILL : SIGTERM);
                waitpid(p, nullptr, 0);
            }
    }
    std::string Env() const { return "DISPLAY=" + m_display + " "; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    std::string Run(const std::string& cmd, int* status = nullptr) const
    {
        return mvtest::CommandOutput(Env() + cmd + " 2>/dev/null", status);
    }
    void Key(const std::string& keys) const { Run("xdotool key --delay 60 " + keys); }
    void Type(const std::string& text) const { Run("xdotool type --delay 30 '" + text + "'"); }
    // A click of the button (1 left, 3 right), twice for a double-click, once the server has the
    // pointer over the place (so that the toolkit sees it arrive before the press).
    void Click(int x, int y, int button = 1, int times = 1) const
    {
        Run("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click --repeat " +
            std::to_string(times) + " --delay 80 " + std::to_string(button));
    }
    // The xdotool words that move the pointer from a to b in six steps as a hand does, each step
    // taken once the server has the pointer at the one before.
    static std::string Steps(const std::pair<int, int>& a, const std::pair<int, int>& b)
    {
        std::ostringstream cmd;
        for (int s = 1; s <= 6; ++s)
            cmd << " mousemove --sync " << a.first + (b.first - a.first) * s / 6 << " "
                << a.second + (b.second - a.second) * s / 6;
        return cmd.str();
    }
    // A drag with the button (1 left, 3 right) through the points, step by step as a hand moves;
    // pressed once the server has the pointer at the first point.
    void Drag(const std::vector<std::pair<int, int>>& points, int button = 1) const
    {
        std::ostringstream cmd;
        cmd << "xdotool mousemove --sync " << points[0].first << " " << points[0].second << " mousedown " << button;
        for (size_t i = 1; i < points.size(); ++i)
            cmd << Steps(points[i - 1], points[i]);
        cmd << " mouseup " << button;
        Run(cmd.str());
    }
    // A stroke drawn with the button (1 left, 3 right) through the points: at each point the pointer
    // stays, moving a pixel to and fro, until the screen shows the stroke there. A busy program takes
    // the motions late and merges those that queued up; waiting at each corner keeps the stroke's shape.
    bool Stroke(const std::vector<std::pair<int, int>>& points, const std::string& shotPath,
                int button = 1) const
    {
        const QImage before = Shot(shotPath);
        auto drawnAt = [&](int x, int y) {
            const QImage now = Shot(shotPath);
            return Changed(now, before, x - 4, y - 4, x + 5, y + 5) > 0;
        };
        Run("xdotool mousemove " + std::to_string(points[0].first) + " " + std::to_string(points[0].second) +
            " mousedown " + std::to_string(button));
        bool drawn = true;
        for (size_t i = 1; i < points.size() && drawn; ++i) {
            const auto& a = points[i - 1];
            const auto& b = points[i];
            Run("xdotool" + Steps(a, b));
            int nudge = 0;
            drawn = WaitShown([&] {
                if (drawnAt(b.first, b.second))
                    return true;
                nudge = 1 - nudge;
                Run("xdotool mousemove " + std::to_string(b.first + nudge) + " " + std::to_string(b.second));
                return false;
            });
        }
        Run("xdotool mouseup " + std::to_string(button));
        std::filesystem::remove(shotPath);
        return drawn;
    }
    // The editor's top-level windows that are on the screen, by id, with their titles.
    std::vector<std::pair<std::string, std::string>> EditorWindows() const
    {
        std::vector<std::pair<std::string, std::string>> found;
        std::istringstream in(Run("xwininfo -root -tree"));
        for (std::string line; std::getline(in, line);) {
            if (line.find("(\"mirovel\" \"mirovel\")") == std::string::npos)
                continue;
            std::istringstream words(line);
            std::string id;
            words >> id;
            const size_t q0 = line.find('"'), q1 = line.find("\": (");
            if (q0 == std::string::npos || q1 == std::string::npos || q1 <= q0)
                continue;
            if (Run("xwininfo -id " + id).find("Map State: IsViewable") != std::string::npos)
                found.emplace_back(id, line.substr(q0 + 1, q1 - q0 - 1));
        }
        return found;
    }
    // The editor's windows on the screen, each as its id and title, for a failure's message.
    std::string WindowsSeen() const
    {
        std::string windows;
        for (const auto& [id, title] : EditorWindows())
            windows += " " + id + " \"" + title + "\"";
        return windows;
    }
    // The first window of the editor on the screen whose title holds the text.
    std::string FindWindow(const std::string& title) const
    {
        for (const auto& [id, t] : EditorWindows())
            if (t.find(title) != std::string::npos)
                return id;
        return {};
    }
    std::string Title(const std::string& id) const
    {
        for (const auto& [wid, t] : EditorWindows())
            if (wid == id)
                return t;
        return {};
    }
    // Where the window's client area is on the screen, and its size.
    DeskGeometry Frame(const std::string& id) const { return WindowFrame(id, Env()); }
    bool Maximized(const std::string& id) const
    {
        const std::string s = Run("xprop -id " + id + " _NET_WM_STATE");
        return s.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
               s.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
    }
    // The screen, or one window (a toolkit dialog is drawn in a window of its own), as a picture.
    QImage Shot(const std::string& path, const std::string& window = "root") const
    {
        Run("xwd " + std::string(window == "root" ? "-root" : "-id " + window) +
            " -silent | gm convert xwd:- 'png:" + path + "'");
        return QImage(QString::fromStdString(path));
    }

    // ---- the staged editor on this screen ----

    // Starts the staged editor as the run script does, its settings, data, cache and temporary
    // folders under home (cfg, data, cache, tmp) and its errors into the file; killed at the end.
    // No system printer: the print dialog offers the PDF file.
    void StartEditor(const std::string& home, const std::string& errors, const EditorStart& start = {})
    {
        const std::string state =
            start.stateFile.empty() ? std::string() : "MIROVEL_STATE_FILE='" + start.stateFile + "' ";
        m_editor = Spawn(Env() + start.env + state + "XDG_CONFIG_HOME='" + home + "/cfg' XDG_DATA_HOME='" +
                         home + "/data' XDG_CACHE_HOME='" + home + "/cache' TMPDIR='" + home +
                         "/tmp' CUPS_SERVER=/nonexistent/cups.sock ASAN_OPTIONS=detect_leaks=0 "
                         "exec env -u QT_QPA_PLATFORM '" +
                         start.bin + "/vantrel' " + start.args + " 2>'" + errors + "' >/dev/null");
    }
    // The editor's menus on the screen (each popup is a window of its own without a title).
    int OpenMenus() const
    {
        int n = 0;
        for (const auto& window : EditorWindows())
            n += window.second == "mirovel";
        return n;
    }
    // Whether the editor has ended (its exit status in *status then).
    bool EditorEnded(int* status = nullptr)
    {
        int st = 0;
        if (m_editor > 0 && waitpid(m_editor, &st, WNOHANG) == m_editor) {
            m_editor = -1;
            m_editorStatus = st;
        }
        if (status)
            *status = m_editorStatus;
        return m_editor <= 0;
    }
    // Whether the editor ended by itself within the bound; its exit status in *status.
    bool WaitEditorEnd(int* status = nullptr)
    {
        return WaitShown([&] { return EditorEnded(status); });
    }
    void StopEditor()
    {
        if (m_editor > 0) {
            kill(m_editor, SIGKILL);
            waitpid(m_editor, nullptr, 0);
            m_editor = -1;
        }
    }
    // Holds the editor still, as a busy one is (the user's input waits for it meanwhile), or lets
    // it go on.
    void HoldEditor(bool hold) const
    {
        if (m_editor > 0)
            kill(m_editor, hold ? SIGSTOP : SIGCONT);
    }
    // Whether the editor started here still runs.
    bool EditorRuns() const { return m_editor > 0 && waitpid(m_editor, nullptr, WNOHANG) == 0; }
    // The editor's main window once it is up maximised and drawn at that size, or empty.
    std::string MainWindow() const
    {
        std::string id;
        WaitShown([&] { return !(id = FindWindow("Mirovel")).empty() && Maximized(id) && DrawnAtSize(id); });
        return Maximized(id) && DrawnAtSize(id) ? id : std::string();
    }
    DeskPaints Paints(const std::string& id) const { return WindowPaints(id, Env()); }
    bool DrawnAtSize(const std::string& id) const { return WindowDrawnAtSize(id, Env()); }
    // The editor's windows on the screen, once each is drawn at its size; empty while one is not.
    // (The editor may draw the same picture again on its own, so the counts themselves say nothing
    // of rest.)
    std::string DrawnWindows() const
    {
        std::string all = "drawn";
        for (const auto& [id, title] : EditorWindows()) {
            if (!DrawnAtSize(id))
                return {};
            all += " " + id;
        }
        return all;
    }
    // Looks until two in a row are equal and drawn() (the windows drawn, empty while a window is not
    // drawn at its size) is the same before, between and after them; the last look in *last.
    // ended() stops the wait as met (a window that may go); false after the bound.
    bool AtRest(const std::function<std::string()>& drawn, const std::function<QImage()>& look, QImage* last,
                const std::function<bool()>& ended = {}) const
    {
        std::string lastDrawn;
        *last = QImage();
        return WaitShown([&] {
            if (ended && ended())
                return true;
            const std::string before = drawn();
            const QImage now = before.empty() ? QImage() : look();
            const bool still = !now.isNull() && !last->isNull() && now.size() == last->size() &&
                               before == lastDrawn && drawn() == before &&
                               Changed(now, *last, 0, 0, now.width(), now.height()) == 0;
            *last = now;
            lastDrawn = before;
            return still;
        });
    }
    // The screen once every window of the editor on it is drawn at its size and nothing moves any
    // more (two equal looks, every window drawn at its size before, between and after them),
    // photographed into path.
    QImage Settled(const std::string& path) const
    {
        QImage last;
        if (!AtRest([&] { return DrawnWindows(); }, [&] { return Shot(path); }, &last))
            // Judged by the caller: what moves may be the point (an outline's dashes).
            std::fprintf(stderr, "[ gave up ] waiting for the screen to come to rest with every window of the "
                                 "editor drawn at its size (%s)\n", path.c_str());
        return last.isNull() ? Shot(path) : last;
    }
    // The window's own picture once the editor has drawn it at its size and it stays the same
    // between two looks, photographed into path. Where the
    // window may also go (a key that may close it), ended() tells that the wait is over without it.
    QImage SettledWindow(const std::string& id, const std::string& path,
                         const std::function<bool()>& ended = {}) const
    {
        QImage last;
        auto drawn = [&] { return DrawnAtSize(id) ? id : std::string(); };
        if (!AtRest(drawn, [&] { return Shot(path, id); }, &last, ended))
            ADD_FAILURE() << "gave up waiting for window " << id << " \"" << Title(id) << "\" (" << Frame(id)
                          << ") to be drawn at its size and at rest: " << Paints(id);
        return last;
    }
    // The editor's window whose title holds the text, once it is on the screen drawn at its size,
    // or empty.
    std::string WaitWindow(const std::string& title) const
    {
        std::string id;
        WaitShown([&] { return !(id = FindWindow(title)).empty() && DrawnAtSize(id); });
        return id.empty() || !DrawnAtSize(id) ? std::string() : id;
    }
    bool WaitGone(const std::string& id) const
    {
        return WaitShown([&] { return Title(id).empty(); });
    }
    // A dialog's picture in path once the toolkit has drawn it at its size and more than one flat
    // colour is seen.
    bool WaitDrawn(const std::string& id, const std::string& path) const
    {
        return WaitShown([&] {
            if (!DrawnAtSize(id))
                return false;
            const QImage img = Shot(path, id);
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (img.pixel(x, y) != img.pixel(0, 0))
                        return true;
            return false;
        });
    }
    // A path typed into a file dialog (its name field) once the dialog has the keyboard, then Enter;
    // true once the dialog has gone. The dialog as typed goes to typedShot. Where it stays, the
    // screen as a user sees it (each window's own picture: a root grab shows the toolkit's dialogs
    // black) goes beside it and the editor's windows are told, for what took the Enter.
    bool EnterPath(const std::string& id, const std::string& path, const std::string& typedShot) const
    {
        if (!WaitShown([&] { return ActiveWindow() == id; })) {
            ADD_FAILURE() << "the file dialog " << id << " never got the keyboard";
            return false;
        }
        Type(path);
        Shot(typedShot, id);
        Key("Return");
        if (WaitGone(id))
            return true;
        const std::string seen = typedShot.substr(0, typedShot.rfind('.')) + "-stayed.png";
        Run("gm import -silent -window root 'png:" + seen + "'");
        ADD_FAILURE() << "the file dialog " << id << " stayed after the path and Enter; the editor's windows:"
                      << WindowsSeen() << "; the screen: " << seen;
        return false;
    }
    // The file dialog titled so once it is drawn (photographed into shotPath), the path typed into
    // it and Enter (as EnterPath); true once the dialog has gone.
    ::testing::AssertionResult TypeIntoFileDialog(const std::string& title, const std::string& path,
                                                  const std::string& shotPath, const std::string& typedShot) const
    {
        const std::string id = WaitWindow(title);
        if (id.empty())
            return ::testing::AssertionFailure() << "no file dialog \"" << title << "\" came up";
        if (!WaitDrawn(id, shotPath))
            return ::testing::AssertionFailure() << "the file dialog \"" << title << "\" was never drawn";
        if (!EnterPath(id, path, typedShot))
            return ::testing::AssertionFailure() << "the file dialog \"" << title << "\" did not take " << path;
        return ::testing::AssertionSuccess();
    }
    // File > Open by the menu's keys in the main window, with the path typed into its dialog.
    ::testing::AssertionResult OpenTyped(const std::string& main, const std::string& path,
                                         const std::string& shotPath, const std::string& typedShot) const
    {
        if (::testing::AssertionResult opened = OpenFileMenu(main); !opened)
            return opened;
        Key("o");
        return TypeIntoFileDialog("Open", path, shotPath, typedShot);
    }
    // The window that has the keyboard, as the window manager tells it.
    std::string ActiveWindow() const
    {
        const std::string s = Run("xprop -root _NET_ACTIVE_WINDOW");
        const size_t at = s.find("0x");
        return at == std::string::npos ? std::string() : s.substr(at, s.find_first_not_of("0123456789abcdefx", at) - at);
    }
    // The dialog whose title holds the text once it is drawn, photographed into shotPath, and has
    // the keyboard; empty otherwise.
    std::string WaitDialog(const std::string& title, const std::string& shotPath) const
    {
        const std::string id = WaitWindow(title);
        if (id.empty() || !WaitDrawn(id, shotPath) || !WaitShown([&] { return ActiveWindow() == id; }))
            return std::string();
        return id;
    }
    // The keys in the main window, then the dialog they open, as WaitDialog finds it.
    std::string OpenDialog(const std::string& main, const std::string& keys, const std::string& title,
                           const std::string& shotPath) const
    {
        Run("xdotool windowactivate --sync " + main);
        Key(keys);
        return WaitDialog(title, shotPath);
    }
    // Alt+F in the main window; true once the File menu is on the screen.
    ::testing::AssertionResult OpenFileMenu(const std::string& main) const { return OpenMenu(main, "alt+f"); }
    // The menu of the key (alt+e ...) in the main window; true once it is on the screen.
    ::testing::AssertionResult OpenMenu(const std::string& main, const std::string& key) const
    {
        Run("xdotool windowactivate --sync " + main);
        // A menu chosen from a moment ago stays on the screen until the editor next takes its
        // messages: counted then, it would hide the one the key opens.
        const bool closed = WaitShown([&] { return OpenMenus() == 0; });
        const std::string before = WindowsSeen();
        const size_t shown = EditorWindows().size();
        Key(key);
        if (WaitShown([&] { return EditorWindows().size() > shown; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "no menu came up for " << key << (closed ? "" : " (a menu was still open before it)")
               << "; the editor's windows before:" << before << ", after:" << WindowsSeen()
               << "; the keys' window " << Run("xdotool getwindowfocus") << ", "
               << Run("xprop -root _NET_ACTIVE_WINDOW");
    }

    // Whether a process started here has ended (it is reaped then, and the id forgotten).
    static bool Ended(pid_t& pid)
    {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid)
            pid = -1;
        return pid <= 0;
    }
    static pid_t Spawn(const std::string& cmd)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }

private:
    std::string m_display;
    int m_width = kDeskWidth, m_height = kDeskHeight;
    pid_t m_xvfb = -1, m_wm = -1, m_editor = -1;
    int m_editorStatus = -1;
};

// A line of an editor's state file (StateProbe) as key=value pairs.
inline std::map<std::string, std::string> ParseState(const std::string& line)
{
    std::map<std::string, std::string> state;
    std::istringstream words(line);
    for (std::string w; words >> w;)
        if (const size_t eq = w.find('='); eq != std::string::npos)
            state[w.substr(0, eq)] = w.substr(eq + 1);
    return state;
}

// The last line of an editor's state file as key=value pairs; empty before the first.
inline std::map<std::string, std::string> LastState(const std::string& file)
{
    std::istringstream lines(ReadFile(file));
    std::string line, last;
    while (std::getline(lines, line))
        if (!line.empty())
            last = line;
    return ParseState(last);
}

// Every line of an editor's state file, the first first: what it showed, change by change.
inline std::vector<std::map<std::string, std::string>> StateLines(const std::string& file)
{
    std::vector<std::map<std::string, std::string>> states;
    std::istringstream lines(ReadFile(file));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            states.push_back(ParseState(line));
    return states;
}

// A number of a state line, -1 when the line lacks it.
inline long StateNumber(const std::map<std::string, std::string>& state, const std::string& key)
{
    const auto it = state.find(key);
    return it == state.end() ? -1 : std::atol(it->second.c_str());
}

// A rectangle of a state line (screen pixels, right and bottom exclusive); empty when missing or empty.
inline QRect StateRect(const std::map<std::string, std::string>& state, const std::string& key)
{
    int l = 0, t = 0, r = 0, b = 0;
    const auto it = state.find(key);
    if (it == state.end() || std::sscanf(it->second.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b) != 4 || r <= l ||
        b <= t)
        return QRect();
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

using DeskState = std::map<std::string, std::string>;

// The editor's state lines as a test follows them: the last one, or a wait for one that holds.
class StateWatch {
public:
    explicit StateWatch(std::string file) : m_file(std::move(file)) {}
    const std::string& File() const { return m_file; }
    DeskState Now() const { return LastState(m_file); }
    bool Until(const std::function<bool(const DeskState&)>& shown) const
    {
        return WaitShown([&] { return shown(Now()); });
    }

private:
    std::string m_file;
};

// The staged editor started on the desk in home, telling its state into the lines' file: its main
// window once it is up maximised and drawn and the editor has told its first state (no page yet),
// or empty.
inline std::string StartWatchedEditor(Desk& desk, const std::string& home, const StateWatch& states)
{
    desk.StartEditor(home, home + "/stderr.txt", {.stateFile = states.File()});
    const std::string main = desk.MainWindow();
    if (main.empty())
        return {};
    if (!states.Until([](const DeskState& s) { return s.count("mode") && StateNumber(s, "mode") == -1; })) {
        ADD_FAILURE() << "the editor wrote no state";
        return {};
    }
    return main;
}

// The first tool the desk needs that is not installed, or empty.
inline std::string MissingDeskTool()
{
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "xwd", "gm"})
        if (!ToolOnPath(tool))
            return tool;
    return {};
}

// Skips the test where the desk's tools are missing, and fails it where the editor is not staged.
// A macro: a skip ends the test's own function.
#define MIROVEL_NEEDS_STAGED_DESK()                                                                  \
    do {                                                                                             \
        if (const std::string missingTool = ::mvtest::MissingDeskTool(); !missingTool.empty())       \
            GTEST_SKIP() << "needs " << missingTool;                                                 \
        ASSERT_TRUE(std::filesystem::exists(MIROVEL_STAGE_BIN "/vantrel")) << "the editor is not staged"; \
    } while (false)

// A test's home on the desk: a fresh folder holding the editor's cfg, data, cache and tmp folders
// and the further ones named.
inline std::string DeskHome(const std::string& hint, std::initializer_list<const char*> further = {})
{
    const std::string home = MakeTempDir(hint);
    for (const char* d : {"cfg", "data", "cache", "tmp"})
        std::filesystem::create_directories(home + "/" + d);
    for (const char* d : further)
        std::filesystem::create_directories(home + "/" + d);
    return home;
}

// The garden photograph of the test data at the size given, with a dark blue card laid on it over
// the rectangle (left, top, right, bottom, inclusive), written as a JPEG; whether it was written.
inline bool CardPhoto(const std::string& path, int width, int height, int left, int top, int right, int bottom)
{
    int status = 0;
    mvtest::CommandOutput("gm convert '" MIROVEL_TEST_DATA "/Garden.jpg' -resize '" + std::to_string(width) +
                              "x" + std::to_string(height) + "!' -fill '#1a2a8a' -draw 'rectangle " +
                              std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(right) +
                              "," + std::to_string(bottom) + "' -quality 92 '" + path + "'",
                          &status);
    return status == 0 && std::filesystem::exists(path);
}

// A 640 x 480 picture of a dark blue disc on light blue, as a BMP file; whether it was written.
inline bool DiscPhoto(const std::string& path)
{
    int status = 0;
    mvtest::CommandOutput(
        "gm convert -size 640x480 xc:'#c0d0e0' -fill '#1a2a8a' -draw 'circle 320,240 320,340' '" + path + "'",
        &status);
    return status == 0 && std::filesystem::exists(path);
}

// An installation of the staged editor of the test's own under folder (bin/ with the program,
// linked where the disk allows, else copied), so that the folders beside bin/ are the test's;
// the bin folder.
inline std::string PrivateInstallation(const std::string& folder)
{
    namespace fs = std::filesystem;
    const fs::path bin = fs::path(folder) / "bin";
    std::error_code ec;
    fs::create_directories(bin.parent_path());
    fs::copy(MIROVEL_STAGE_BIN, bin, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
    if (ec) {
        fs::remove_all(bin, ec);
        fs::copy(MIROVEL_STAGE_BIN, bin, fs::copy_options::recursive, ec);
    }
    return ec ? std::string() : bin.string();
}

// Numbered screenshot paths in a folder of the build's tests/ emptied first: "03-what.png".
class ShotNames {
public:
    explicit ShotNames(const std::string& folder) : m_dir(std::string(MIROVEL_BUILD_DIR) + "/tests/" + folder)
    {
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    const std::string& Dir() const { return m_dir; }
    std::string operator()(const std::string& what)
    {
        char n[16];
        std::snprintf(n, sizeof n, "%02d-", ++m_step);
        return m_dir + "/" + n + what + ".png";
    }

private:
    std::string m_dir;
    int m_step = 0;
};

// Screenshot names for the running test: in the build's tests/<area>/<test name> folder.
inline std::unique_ptr<ShotNames> TestShotNames(const std::string& area)
{
    return std::make_unique<ShotNames>(area + "/" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

// A message box's buttons: the middle of the rightmost one from the box's right and bottom edges,
// and the step to the next one. The window manager keeps the keys with the main window, so a box
// is answered by a click.
constexpr int kButtonFromRight = 48, kButtonFromBottom = 17, kButtonPitch = 87;

// The export dialog's fields, from its bottom-right and bottom-left corners.
constexpr int kExportCancelFromRight = 47, kExportCancelFromBottom = 64;
constexpr int kExportZoomX = 160, kExportZoomFromBottom = 23;
constexpr int kExportNameX = 300, kExportNameFromBottom = 94;

} // namespace mvtest
