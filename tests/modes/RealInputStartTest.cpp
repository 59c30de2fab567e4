// The staged editor started as a user or a file manager starts it, on a virtual X display with a
// window manager: a file named on the command line that cannot be opened (a photograph cut short,
// a file that is not there) is reported over the editor's window, and after OK the editor stays up
// with its empty page; an installation that cannot be written still gets its thumbnails made,
// shown and cached, in the user's cache folder, and nothing new appears in it. Screenshots land
// in the build's tests/realstart folder.
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/app/AppTestSupport.h"
#include "tests/common/RealDesk.h"
#include "tests/common/TestSupport.h"
#include "tests/modes/ModesTestSupport.h"

namespace realstarttest {

namespace fs = std::filesystem;

// The main window's title ends so; a message box's does not.
bool IsMainTitle(const std::string& title)
{
    return title.size() >= 10 && title.compare(title.size() - 10, 10, " - Mirovel") == 0;
}

TEST(RealInputStart, AFileThatCannotBeOpenedLeavesTheEditorUpWithItsEmptyPage)
{
    MIROVEL_NEEDS_STAGED_DESK();
    mvtest::ShotNames shot("realstart");
    const std::string home = mvtest::DeskHome("realstart", {"pictures"});
    // A real photograph cut short, and a name with nothing behind it.
    const std::string bad = modestest::TruncatedPhoto(home + "/pictures/bad.jpg");
    ASSERT_FALSE(bad.empty());
    const std::string missing = home + "/pictures/missing.jpg";

    mvtest::Desk desk;
    ASSERT_TRUE(desk.Start(home)) << "no virtual display with a window manager";
    for (const std::string& file : {bad, missing}) {
        SCOPED_TRACE(file);
        const std::string what = fs::path(file).stem().string();
        desk.StartEditor(home, home + "/stderr-" + what + ".txt", {.args = "'" + file + "'"});
        // The message, in a window of its own that stands for the main window. The main window
        // itself can be up a moment before it has its title.
        std::string message;
        ASSERT_TRUE(mvtest::WaitShown([&] {
            for (const auto& [id, title] : desk.EditorWindows())
                if (!IsMainTitle(title) &&
                    desk.Run("xprop -id " + id + " WM_TRANSIENT_FOR").find("window id") != std::string::npos)
                    message = id;
            return !message.empty() || desk.EditorEnded();
        }));
        ASSERT_FALSE(message.empty()) << "the editor ended without a message";
        EXPECT_TRUE(desk.WaitDrawn(message, shot(what + "-message")));
        desk.Settled(shot(what + "-message-over-editor"));
        desk.Run("xdotool windowactivate --sync " + message);
        desk.Key("Return");
        ASSERT_TRUE(desk.WaitGone(message)) << "OK did not close the message";
        // The editor's window stays, maximised, with the empty page of a fresh start.
        std::string main;
        mvtest::WaitShown([&] {
            for (const auto& [id, title] : desk.EditorWindows())
                if (IsMainTitle(title) && desk.Maximized(id))
                    main = id;
            return !main.empty() || desk.EditorEnded();
        });
        int status = -1;
        ASSERT_FALSE(desk.EditorEnded(&status)) << "the editor ended with status " << status;
        ASSERT_FALSE(main.empty()) << "the editor's window is not up";
        EXPECT_EQ("Untitled - Mirovel", desk.Title(main));
        desk.Settled(shot(what + "-after-ok"));
        // It still answers: Alt+F opens the File menu.
        EXPECT_TRUE(desk.OpenFileMenu(main)) << "the File menu did not open";
        desk.Shot(shot(what + "-file-menu"));
        desk.Key("Escape");
        EXPECT_FALSE(desk.EditorEnded());
        desk.StopEditor();
    }
}

// Every file below the folder with its size and time, and every folder.
std::map<std::string, std::string> Listing(const std::string& root)
{
    std::map<std::string, std::string> all;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        std::string about = it->is_directory() ? "folder" : "file";
        if (it->is_regular_file())
            about += " " + std::to_string(it->file_size()) + " " +
                     std::to_string(fs::last_write_time(p).time_since_epoch().count());
        all[fs::relative(p, root).string()] = about;
    }
    return all;
}

// The picture of a thumbnail record (24-bit, bottom-up) as the screen shows it.
QImage RecordPicture(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != 29016)
        return {};
    int32_t w = 0, h = 0;
    std::memcpy(&w, bytes.data(), 4);
    std::memcpy(&h, bytes.data() + 4, 4);
    if (w < 1 || w > 98 || h < 1 || h > 98)
        return {};
    const int stride = (w * 24 + 31) / 32 * 4;
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const unsigned char* row =
            reinterpret_cast<const unsigned char*>(bytes.data()) + 8 + (h - 1 - y) * stride;
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]));
    }
    return img;
}

// Whether the screen shows the picture's middle row 1:1 somewhere.
bool OnScreen(const QImage& screen, const QImage& picture)
{
    const int y0 = picture.height() / 2, x0 = picture.width() / 4, n = picture.width() / 2;
    if (n < 8)
        return false;
    for (int sy = 0; sy < screen.height(); ++sy)
        for (int sx = 0; sx + n <= screen.width(); ++sx) {
            int x = 0;
            while (x < n && screen.pixel(sx + x, sy) == picture.pixel(x0 + x, y0))
                ++x;
            if (x == n)
                return true;
        }
    return false;
}

TEST(RealInputStart, AReadOnlyInstallationGetsItsThumbnailsCachedInTheUsersCache)
{
    MIROVEL_NEEDS_STAGED_DESK();
    mvtest::ShotNames shot("realstart-readonly");
    const std::string home = mvtest::DeskHome("realstart-ro");
    // The installation: the stage linked file by file into folders of its own, which are then made
    // read-only (the files stay shared with the stage and are left alone). Anything an earlier run
    // wrote into the stage is left out.
    const std::string install = home + "/install";
    const std::string stage = fs::path(MIROVEL_STAGE_BIN).parent_path().string();
    int status = -1;
    mvtest::CommandOutput("cp -al '" + stage + "' '" + install + "'", &status);
    ASSERT_EQ(0, status);
    for (const char* leftover : {"ThumDB", "Favorites", "bin/treedata"})
        fs::remove_all(install + "/" + leftover);
    ASSERT_TRUE(fs::is_directory(install + "/samples"));
    mvtest::CommandOutput("find '" + install + "' -type d -exec chmod a-w {} +", &status);
    ASSERT_EQ(0, status);
    const auto before = Listing(install);

    mvtest::Desk desk;
    ASSERT_TRUE(desk.Start(home)) << "no virtual display with a window manager";
    // A first start: the browser, once shown, lists the installation's sample pictures.
    desk.StartEditor(home, home + "/stderr.txt", {.bin = install + "/bin"});
    const std::string main = desk.MainWindow();
    ASSERT_FALSE(main.empty()) << "the editor's window never came up maximised";
    // View > Browser.
    ASSERT_TRUE(desk.OpenMenu(main, "alt+v")) << "the View menu did not open";
    desk.Key("r");
    // Every sample gets its record under the user's cache folder.
    std::vector<std::string> samples;
    for (const auto& e : fs::directory_iterator(install + "/samples"))
        samples.push_back(e.path().filename().string());
    ASSERT_FALSE(samples.empty());
    const std::string cacheRoot = home + "/cache/mirovel/ThumDB";
    std::string cache;
    ASSERT_TRUE(mvtest::WaitShown([&] {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(cacheRoot, ec))
            if (e.path().filename().string().starts_with("samples"))
                cache = e.path().string();
        if (cache.empty())
            return false;
        for (const std::string& name : samples)
            if (RecordPicture(cache + "/" + name + "tb").isNull())
                return false;
        return true;
    })) << "the samples' thumbnails were not cached under "
        << cacheRoot;
    // And the browser shows them: the middle of a record, pixel for pixel, on the screen.
    std::vector<QImage> records;
    for (const std::string& name : samples)
        records.push_back(RecordPicture(cache + "/" + name + "tb"));
    QImage screen;
    EXPECT_TRUE(mvtest::WaitShown([&] {
        screen = desk.Shot(shot("thumbnails"));
        int shown = 0;
        for (const QImage& r : records)
            shown += OnScreen(screen, r);
        return shown >= 2;
    })) << "the browser does not show the cached thumbnails";
    // The favourites root is the user's own.
    EXPECT_TRUE(fs::is_directory(home + "/data/mirovel/Favorites"));
    EXPECT_FALSE(desk.EditorEnded());
    desk.StopEditor();

    // Nothing was written into the installation, not even where its owner could have.
    EXPECT_EQ(before, Listing(install));
    mvtest::CommandOutput("find '" + install + "' -type d -exec chmod u+w {} +");
}

} // namespace realstarttest
