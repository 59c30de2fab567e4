// The main road as a user drives it: the staged editor, started as the run script starts it, on a
// virtual X display with a window manager, worked only by real key presses, clicks and drags
// (xdotool). Open a 6-megapixel photograph through the file dialog, mark it with the mouse, refine,
// compose, export through File > Export (cancelled twice, then a typed name and zoom) and print to
// a PDF file named in the print dialog; the exported picture's transparency must match the
// selection and the printed sheet must not show the transparency pattern. A screenshot of every
// step lands in the build's tests/realroad folder.
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/app/AppTestSupport.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/PrintedSheet.h"
#include "tests/common/TestSupport.h"

namespace realroadtest {

namespace fs = std::filesystem;

// Generous: the editor may run under a sanitizer on a busy machine.
constexpr int kWaitSeconds = 120;
constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;

// Polls what the program shows until it holds; false after the upper bound.
bool WaitUntil(const std::function<bool()>& shown, int seconds = kWaitSeconds)
{
    return mvtest::PollUntil(shown, std::chrono::seconds(seconds));
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Geometry& g)
{
    return os << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

// A virtual screen with a window manager, and the commands run on it.
class Desk {
public:
    bool Start(const std::string& dir)
    {
        const std::string displayFile = dir + "/display";
        m_xvfb = Spawn("exec Xvfb -displayfd 3 -nolisten tcp -screen 0 " + std::to_string(kScreenWidth) +
                       "x" + std::to_string(kScreenHeight) + "x24 3>'" + displayFile + "' 2>/dev/null");
        if (!WaitUntil([&] { return mvtest::ReadFile(displayFile).find('\n') != std::string::npos; }, 30))
            return false;
        m_display = ":" + std::to_string(std::atoi(mvtest::ReadFile(displayFile).c_str()));
        m_wm = Spawn(Env() + "exec openbox --sm-disable >/dev/null 2>&1");
        // The manager owns the screen once it answers for the root window.
        return WaitUntil(
            [&] {
                return Run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
            },
            30);
    }
    ~Desk()
    {
        for (pid_t p : {m_wm, m_xvfb})
            if (p > 0) {
                kill(p, SIGTERM);
                waitpid(p, nullptr, 0);
            }
    }
    std::string Env() const { return "DISPLAY=" + m_display + " "; }
    std::string Run(const std::string& cmd, int* status = nullptr) const
    {
        return apptest::RunCommand(Env() + cmd + " 2>/dev/null", status);
    }
    void Key(const std::string& keys) const { Run("xdotool key --delay 60 " + keys); }
    void Type(const std::string& text) const { Run("xdotool type --delay 30 '" + text + "'"); }
    void Click(int x, int y) const
    {
        Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.1 click 1");
    }
    // A drag with the left button through the points, step by step as a hand moves.
    void Drag(const std::vector<std::pair<int, int>>& points) const
    {
        std::ostringstream cmd;
        cmd << "xdotool mousemove " << points[0].first << " " << points[0].second << " mousedown 1";
        for (size_t i = 1; i < points.size(); ++i)
            for (int s = 1; s <= 6; ++s) {
                const auto& a = points[i - 1];
                const auto& b = points[i];
                cmd << " mousemove " << a.first + (b.first - a.first) * s / 6 << " "
                    << a.second + (b.second - a.second) * s / 6 << " sleep 0.03";
            }
        cmd << " mouseup 1";
        Run(cmd.str());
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
    Geometry Frame(const std::string& id) const
    {
        Geometry g;
        std::istringstream in(Run("xwininfo -id " + id));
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
    pid_t m_xvfb = -1, m_wm = -1;
};

// Fraction of pixels in the rectangle that differ between two screenshots.
double Changed(const QImage& a, const QImage& b, int x0, int y0, int x1, int y1)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return 1.0;
    long diff = 0, all = 0;
    for (int y = std::max(0, y0); y < std::min(a.height(), y1); y += 2)
        for (int x = std::max(0, x0); x < std::min(a.width(), x1); x += 2, ++all)
            diff += a.pixel(x, y) != b.pixel(x, y);
    return all ? double(diff) / double(all) : 0.0;
}

// The bounding box of the pixels the test holds, or an empty box.
template <class Holds> QRect BoxOf(const QImage& img, Holds holds)
{
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (holds(img.pixel(x, y))) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// The rows and columns that hold at least `least` such pixels: a large patch, whatever small ones
// (the overview's thumbnail) lie about.
template <class Holds> QRect LargeBoxOf(const QImage& img, Holds holds, int least)
{
    std::vector<int> rows(img.height()), cols(img.width());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (holds(img.pixel(x, y))) {
                ++rows[y];
                ++cols[x];
            }
    auto span = [least](const std::vector<int>& v) {
        int a = -1, b = -1;
        for (int i = 0; i < int(v.size()); ++i)
            if (v[i] >= least) {
                a = a < 0 ? i : a;
                b = i;
            }
        return std::make_pair(a, b);
    };
    const auto [x0, x1] = span(cols);
    const auto [y0, y1] = span(rows);
    return x0 < 0 || y0 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

std::vector<std::string> FilesIn(const std::string& dir, const std::string& ending = "")
{
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().string().ends_with(ending))
            files.push_back(e.path().string());
    return files;
}

bool Opaque(QRgb p)
{
    return qAlpha(p) >= 128;
}
bool Marked(QRgb p)
{
    return qGray(p) >= 128;
}

// Intersection over union of the exported picture's opaque part and the selection's mask, the mask
// put where the picture's opaque part begins and then moved by up to one pixel each way (its place
// goes through page units and back); the best place counts.
double SelectionIoU(const QImage& exported, const QImage& mask)
{
    const QRect got = BoxOf(exported, Opaque), want = BoxOf(mask, Marked);
    if (got.isEmpty() || want.isEmpty())
        return 0;
    double best = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint shift = want.topLeft() - got.topLeft() + QPoint(dx, dy);
            long inter = 0, uni = 0;
            const QRect area = got.united(want.translated(-shift)).adjusted(-1, -1, 1, 1);
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const bool a = exported.valid(x, y) && Opaque(exported.pixel(x, y));
                    const bool b = mask.valid(x + shift.x(), y + shift.y()) &&
                                   Marked(mask.pixel(x + shift.x(), y + shift.y()));
                    inter += a && b;
                    uni += a || b;
                }
            best = std::max(best, uni ? double(inter) / double(uni) : 0.0);
        }
    return best;
}

// Buttons of the maximised main window, on the screen (the window's layout at this screen size).
constexpr int kKeepX = 33, kRemoveX = 84, kMarkerRowY = 142;
constexpr int kRefineX = 196, kComposeX = 268, kModeRowY = 58;
constexpr int kToolRowY = 108, kToolRowRight = 400;
// In the export dialog, from its bottom-right and bottom-left corners.
constexpr int kCancelFromRight = 47, kCancelFromBottom = 64;
constexpr int kZoomEditX = 160, kZoomEditFromBottom = 23;
constexpr int kNameFieldX = 300, kNameFieldFromBottom = 94;
// The subject laid on the photograph: a card the cut-out can follow exactly.
constexpr QRgb kCard = 0xFF1A2A8A;

bool NearCard(QRgb p)
{
    return std::abs(qRed(p) - qRed(kCard)) < 24 && std::abs(qGreen(p) - qGreen(kCard)) < 24 &&
           std::abs(qBlue(p) - qBlue(kCard)) < 24;
}

TEST(RealInputRoad, OpenMarkRefineComposeAndExportWithRealKeysAndMouse)
{
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "xwd", "gm"})
        if (!mvtest::ToolOnPath(tool))
            GTEST_SKIP() << "needs " << tool;
    ASSERT_TRUE(fs::exists(MIROVEL_STAGE_BIN "/vantrel")) << "the editor is not staged";
    const std::string out = std::string(MIROVEL_BUILD_DIR) + "/tests/realroad";
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string home = mvtest::MakeTempDir("realroad");
    for (const char* d : {"cfg", "data", "cache", "tmp", "pictures", "export"})
        fs::create_directories(home + "/" + d);
    const std::string exportDir = home + "/export";
    int step = 0;
    auto shot = [&](const std::string& what) {
        char n[16];
        std::snprintf(n, sizeof n, "%02d-", ++step);
        return out + "/" + n + what + ".png";
    };

    // A 6-megapixel photograph with a card laid on it.
    const std::string photo = home + "/pictures/card.jpg";
    int status = 0;
    apptest::RunCommand("gm convert '" MIROVEL_TEST_DATA
                        "/Garden.jpg' -resize '3200x2000!' -fill '#1a2a8a' -draw "
                        "'rectangle 1200,600 2199,1399' -quality 92 '" +
                            photo + "'",
                        &status);
    ASSERT_EQ(0, status);
    ASSERT_TRUE(fs::exists(photo));

    Desk desk;
    ASSERT_TRUE(desk.Start(home)) << "no virtual display with a window manager";
    const std::string errors = home + "/stderr.txt";
    // No system printer: the print dialog offers the PDF file.
    const pid_t editor = Desk::Spawn(
        desk.Env() + "XDG_CONFIG_HOME='" + home + "/cfg' XDG_DATA_HOME='" + home + "/data' XDG_CACHE_HOME='" +
        home + "/cache' TMPDIR='" + home +
        "/tmp' CUPS_SERVER=/nonexistent/cups.sock ASAN_OPTIONS=detect_leaks=0 exec env -u QT_QPA_PLATFORM '" +
        MIROVEL_STAGE_BIN "/vantrel' 2>'" + errors + "' >/dev/null");
    struct Stop {
        pid_t pid;
        ~Stop()
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } stop{editor};
    // The screen once nothing on it moves any more.
    auto settled = [&](const std::string& what) {
        QImage last;
        const std::string path = shot(what);
        WaitUntil([&] {
            QImage now = desk.Shot(path);
            const bool still = !last.isNull() && Changed(now, last, 0, 0, kScreenWidth, kScreenHeight) == 0;
            last = now;
            return still;
        });
        return last;
    };
    auto dialog = [&](const std::string& title) {
        std::string id;
        WaitUntil([&] { return !(id = desk.FindWindow(title)).empty(); });
        return id;
    };
    // A toolbar button takes clicks once its label is drawn in black rather than greyed.
    auto enabled = [&](int x, int y) {
        return WaitUntil([&] {
            const QImage now = desk.Shot(out + "/button.png");
            bool black = false;
            for (int by = y + 2; by < y + 14 && !black; ++by)
                for (int bx = x - 25; bx < x + 25 && !black; ++bx)
                    black = now.valid(bx, by) && qRed(now.pixel(bx, by)) < 60 &&
                            qGreen(now.pixel(bx, by)) < 60 && qBlue(now.pixel(bx, by)) < 60;
            fs::remove(out + "/button.png");
            return black;
        });
    };
    // A dialog's picture once the toolkit has drawn it (before, its window is one flat colour).
    auto dialogShot = [&](const std::string& id, const std::string& what) {
        const std::string path = shot(what);
        return WaitUntil([&] {
            const QImage img = desk.Shot(path, id);
            return !img.isNull() && !LargeBoxOf(
                                         img, [&](QRgb p) { return p != img.pixel(0, 0); }, 1)
                                         .isEmpty();
        });
    };
    auto gone = [&](const std::string& id) { return WaitUntil([&] { return desk.Title(id).empty(); }); };

    std::string main;
    ASSERT_TRUE(WaitUntil([&] {
        return !(main = desk.FindWindow("Mirovel")).empty() && desk.Maximized(main);
    })) << "the editor's window never came up maximised";
    settled("started");
    // File menu, then the item's key once the menu is on the screen.
    auto fileMenu = [&](const std::string& item) {
        desk.Run("xdotool windowactivate --sync " + main);
        const size_t shown = desk.EditorWindows().size();
        desk.Key("alt+f");
        WaitUntil([&] { return desk.EditorWindows().size() > shown; });
        desk.Key(item);
    };
    const Geometry before = desk.Frame(main);

    // ---- File > Open: the path typed into the file dialog ----
    fileMenu("o");
    const std::string open = dialog("Open");
    ASSERT_FALSE(open.empty()) << "File > Open showed no file dialog";
    ASSERT_TRUE(dialogShot(open, "open-dialog")) << "the file dialog was never drawn";
    desk.Type(photo);
    desk.Key("Return");
    ASSERT_TRUE(gone(open)) << "the file dialog stayed";
    ASSERT_TRUE(WaitUntil([&] { return desk.Title(main).find("card.jpg") != std::string::npos; }))
        << desk.Title(main);
    QImage marking = settled("opened");

    // Opening keeps the window's place, size and maximised state; the overview stays in its pane.
    EXPECT_EQ(before, desk.Frame(main));
    EXPECT_TRUE(desk.Maximized(main));
    for (const auto& [id, title] : desk.EditorWindows())
        EXPECT_TRUE(id == main || title != "Overview") << "the overview floats in a window of its own";

    // ---- marking: a Keep stroke on the card, a Remove loop around it ----
    const QRect card = LargeBoxOf(marking, NearCard, 150);
    ASSERT_GT(card.width(), 200) << "the card is not on the screen";
    desk.Drag({{card.left() + 40, card.top() + 40},
               {card.center().x(), card.center().y()},
               {card.right() - 40, card.bottom() - 40}});
    desk.Click(kRemoveX, kMarkerRowY);
    const int m = 40;
    desk.Drag({{card.left() - m, card.top() - m},
               {card.right() + m, card.top() - m},
               {card.right() + m, card.bottom() + m},
               {card.left() - m, card.bottom() + m},
               {card.left() - m, card.top() - m + 5}});
    // The cut-out's outline runs along the card's top edge (black and white dashes).
    ASSERT_TRUE(WaitUntil([&] {
        QImage now = desk.Shot(out + "/outline.png");
        int white = 0;
        for (int x = card.left(); x <= card.right(); ++x)
            for (int y = card.top() - 2; y <= card.top() + 2; ++y)
                white += qRed(now.pixel(x, y)) > 230 && qGreen(now.pixel(x, y)) > 230 &&
                         qBlue(now.pixel(x, y)) > 230;
        return white > card.width() / 4;
    })) << "no selection came of the strokes";
    fs::remove(out + "/outline.png");
    marking = desk.Shot(shot("marked"));

    // ---- Refine, then Compose ----
    ASSERT_TRUE(enabled(kRefineX, kModeRowY)) << "Refine never became available";
    desk.Click(kRefineX, kModeRowY);
    // The marker toolbar leaves.
    ASSERT_TRUE(WaitUntil([&] {
        return Changed(desk.Shot(out + "/mode.png"), marking, kKeepX - 20, kMarkerRowY - 20, kRemoveX + 30,
                       kMarkerRowY + 20) > 0.3;
    })) << "Refine did not take";
    const QImage refining = settled("refining");
    ASSERT_TRUE(enabled(kComposeX, kModeRowY)) << "Compose never became available";
    desk.Click(kComposeX, kModeRowY);
    ASSERT_TRUE(WaitUntil([&] { return desk.Title(main).find("Untitled") != std::string::npos; }));
    // The object toolbar takes the picture toolbar's place.
    ASSERT_TRUE(WaitUntil([&] {
        return Changed(desk.Shot(out + "/mode.png"), refining, 0, kToolRowY - 10, kToolRowRight,
                       kToolRowY + 10) > 0.2;
    })) << "Compose did not take";
    fs::remove(out + "/mode.png");
    settled("composed");
    // The selection as the editor put it on the page: its mask beside the picture it composed.
    std::vector<std::string> masks = FilesIn(home + "/tmp", ".bmp.rgn");
    ASSERT_FALSE(masks.empty()) << "no composed picture";
    std::sort(masks.begin(), masks.end(), [](const std::string& a, const std::string& b) {
        return fs::last_write_time(a) > fs::last_write_time(b);
    });
    const QImage selection(QString::fromStdString(masks.front()), "BMP");
    ASSERT_FALSE(selection.isNull()) << masks.front();

    // ---- File > Export: Cancel, then Escape, leave no file ----
    auto openExport = [&](const std::string& what) {
        fileMenu("e");
        const std::string id = dialog("Export");
        if (!id.empty()) {
            EXPECT_TRUE(dialogShot(id, what)) << "the export dialog was never drawn";
        }
        return id;
    };
    std::string save = openExport("export-dialog");
    ASSERT_FALSE(save.empty()) << "File > Export showed no dialog";
    Geometry box = desk.Frame(save);
    desk.Click(box.x + box.width - kCancelFromRight, box.y + box.height - kCancelFromBottom);
    ASSERT_TRUE(gone(save)) << "Cancel did not close the export dialog";
    EXPECT_TRUE(FilesIn(exportDir).empty());
    save = openExport("export-dialog-again");
    ASSERT_FALSE(save.empty());
    desk.Key("Escape");
    ASSERT_TRUE(gone(save)) << "Escape did not close the export dialog";
    EXPECT_TRUE(FilesIn(exportDir).empty());

    // ---- File > Export at 50 % to a typed name ----
    save = openExport("export-dialog-third");
    ASSERT_FALSE(save.empty());
    box = desk.Frame(save);
    desk.Click(box.x + kZoomEditX, box.y + box.height - kZoomEditFromBottom);
    desk.Key("ctrl+a");
    desk.Type("50");
    desk.Click(box.x + kNameFieldX, box.y + box.height - kNameFieldFromBottom);
    // In the dialog's file field: whatever name it offers replaced by the typed one, and Enter. The
    // file takes its name only once it is whole.
    auto typeNameAndConfirm = [&](const std::string& id, const std::string& file, const std::string& what) {
        desk.Key("ctrl+a");
        desk.Type(file);
        desk.Shot(shot(what + "-typed"), id);
        desk.Key("Return");
        if (!gone(id))
            return "Enter did not close the " + what + " dialog";
        if (!WaitUntil([&] { return fs::exists(file); }))
            return "nothing written by the " + what + " dialog";
        settled(what + "ed");
        return std::string();
    };
    const std::string exported = exportDir + "/card.png";
    ASSERT_EQ("", typeNameAndConfirm(save, exported, "export"));
    EXPECT_EQ(std::vector<std::string>{exported}, FilesIn(exportDir)) << "a file beside the export";

    // The exported page at half size: the card's selection, opaque, on a clear desktop.
    const QImage page(QString::fromStdString(exported));
    ASSERT_FALSE(page.isNull());
    ASSERT_TRUE(page.hasAlphaChannel());
    const QImage half = selection.scaled(selection.width() / 2, selection.height() / 2, Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation);
    const QRect opaque = BoxOf(page, Opaque);
    EXPECT_NEAR(half.width(), opaque.width(), 2);
    EXPECT_NEAR(half.height(), opaque.height(), 2);
    EXPECT_GE(SelectionIoU(page, half), 0.99);

    // ---- File > Print Sheet to a PDF file named in the print dialog ----
    fileMenu("h");
    const std::string print = dialog("Print");
    ASSERT_FALSE(print.empty()) << "File > Print Sheet showed no print dialog";
    ASSERT_TRUE(dialogShot(print, "print-dialog")) << "the print dialog was never drawn";
    // The file field, by its label's key.
    desk.Key("alt+f");
    const std::string pdf = exportDir + "/card sheet.pdf";
    ASSERT_EQ("", typeNameAndConfirm(print, pdf, "print"));
    const std::string sheetShot = shot("sheet");
    const QImage sheet = mvtest::RenderPdfPage(pdf, sheetShot.substr(0, sheetShot.size() - 4), 40);
    ASSERT_FALSE(sheet.isNull()) << "the printed file does not render";
    // The card on the sheet; round it, where the page is transparent, the sheet's white and no pattern.
    const QRect printedCard = LargeBoxOf(sheet, NearCard, 10);
    ASSERT_FALSE(printedCard.isEmpty()) << "the card is not on the sheet";
    EXPECT_EQ(0, mvtest::PatternPixels(sheet, printedCard.adjusted(-2, -2, 2, 2)))
        << "the transparency pattern was printed";

    // Nothing was painted on a device that cannot be painted.
    EXPECT_EQ(std::string::npos, mvtest::ReadFile(errors).find("QPainter::begin"))
        << mvtest::ReadFile(errors);
}

} // namespace realroadtest
