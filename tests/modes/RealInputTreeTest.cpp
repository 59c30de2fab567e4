// The folder tree's menu as a user meets it, on the staged editor under a virtual X display with a
// window manager, by real keys and clicks (xdotool): Shift+F10 acts on the highlighted folder,
// not on the one F5 last refreshed, and its Delete asks about that folder (the question's picture
// is kept) and moves it to the trash; a right-click
// opens the menu at the pointer for the folder under it, whose Copy then Paste on another folder
// copies it there; Shift+F10 by a quick hand on a busy editor (Shift let go before the menu is up)
// still deletes to the trash. Screenshots of the steps land in the build's tests/realtree folder.
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/AppTestSupport.h"
#include "tests/common/RealDesk.h"
#include "tests/common/TestSupport.h"

namespace realtreetest {

namespace fs = std::filesystem;

struct Rect {
    long left = 0, top = 0, right = 0, bottom = 0;
    int CentreX() const { return static_cast<int>((left + right) / 2); }
    int CentreY() const { return static_cast<int>((top + bottom) / 2); }
    long Height() const { return bottom - top; }
};

Rect ParseRect(const std::string& text)
{
    Rect r;
    std::sscanf(text.c_str(), "%ld,%ld,%ld,%ld", &r.left, &r.top, &r.right, &r.bottom);
    return r;
}

// Pictures of one colour in a folder, n of them.
bool Pictures(const std::string& folder, int n)
{
    fs::create_directories(folder);
    for (int i = 0; i < n; ++i) {
        int status = 0;
        mvtest::CommandOutput(
            "gm convert -size 40x30 xc:'#3060c0' '" + folder + "/p" + std::to_string(i) + ".png'", &status);
        if (status != 0)
            return false;
    }
    return true;
}

int FilesIn(const std::string& folder)
{
    std::error_code ec;
    int n = 0;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); ++it)
        ++n;
    return ec ? -1 : n;
}

// The rows of a menu's picture whose text is drawn, as (top, bottom, darkest grey) bands from the
// top: the text of an enabled item is dark, that of a disabled one light.
struct Band {
    int top, bottom, darkest;
};
std::vector<Band> TextBands(const QImage& menu)
{
    std::vector<Band> bands;
    const QRgb background = menu.pixel(menu.width() / 2, 2);
    const int from = 24, to = menu.width() / 2; // the labels, left of the keys' column
    int lastText = -10;
    for (int y = 3; y < menu.height() - 3; ++y) {
        int darkest = 255;
        int inked = 0;
        for (int x = from; x < to; ++x) {
            const QRgb p = menu.pixel(x, y);
            if (p == background)
                continue;
            ++inked;
            darkest = std::min(darkest, qGray(p));
        }
        // A separator is one line across the whole width; text leaves gaps.
        if (inked == 0 || inked >= (to - from) * 3 / 4)
            continue;
        // A mnemonic's underline, a row or two below its letters, belongs to the item.
        if (y - lastText > 3)
            bands.push_back({y, y, darkest});
        else
            bands.back() = {bands.back().top, y, std::min(bands.back().darkest, darkest)};
        lastText = y;
    }
    return bands;
}

TEST(RealInputTree, TheTreesMenuActsOnTheFolderItWasOpenedFor)
{
    MIROVEL_NEEDS_STAGED_DESK();
    mvtest::ShotNames shot("realtree");
    const std::string home = mvtest::DeskHome("realtree");
    // Near the root, so that the tree's narrow pane shows the folders' names: a folder holding only
    // "tree" (the row above tree's is its), taken away at the end. Each folder has its own number of
    // pictures: the panel's count tells which one it shows.
    std::string top = "/tmp/mirovel-tree-XXXXXX";
    ASSERT_NE(mkdtemp(top.data()), nullptr);
    struct Gone {
        std::string path;
        ~Gone()
        {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } gone{top};
    const std::string tree = top + "/tree";
    ASSERT_TRUE(Pictures(tree, 5));
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(Pictures(tree + "/x" + std::to_string(i), i));

    mvtest::Desk desk;
    ASSERT_TRUE(desk.Start(home)) << "no virtual display with a window manager";
    const std::string stateFile = home + "/state";
    auto state = [&](const std::string& key) { return mvtest::LastState(stateFile)[key]; };
    auto showing = [&](int files) {
        return mvtest::WaitShown([&] { return state("files") == std::to_string(files); });
    };
    desk.StartEditor(home, home + "/stderr.txt", {.stateFile = stateFile});
    const std::string main = desk.MainWindow();
    ASSERT_FALSE(main.empty()) << "the editor's window never came up maximised";
    desk.Settled(shot("started"));
    auto menu = [&](const std::string& key, const std::string& item) {
        const ::testing::AssertionResult open = desk.OpenMenu(main, key);
        if (open)
            desk.Key(item);
        return open;
    };
    // The menu popped up (a window titled with the program's class alone), or empty.
    auto popup = [&] {
        std::string id;
        mvtest::WaitShown([&] {
            for (const auto& [wid, title] : desk.EditorWindows())
                if (title == "mirovel")
                    id = wid;
            return !id.empty();
        });
        return id;
    };

    // ---- the folders pane and the path field; the tree folder typed there is highlighted ----
    ASSERT_TRUE(menu("alt+v", "f")) << "the View menu did not open";
    ASSERT_TRUE(mvtest::WaitShown([&] { return state("folders") == "1"; })) << "no folders pane";
    ASSERT_TRUE(menu("alt+v", "r")) << "the View menu did not open";
    Rect field;
    ASSERT_TRUE(mvtest::WaitShown([&] {
        field = ParseRect(state("pathfield"));
        return field.right - field.left > 40 && field.bottom > field.top;
    })) << "no path field on the screen";
    desk.Click(static_cast<int>(field.left + 20), field.CentreY());
    desk.Key("ctrl+a");
    desk.Type(tree);
    desk.Key("Return");
    ASSERT_TRUE(showing(5)) << "the typed folder is not listed: files=" << state("files");
    const Rect treeRow = ParseRect(state("treesel"));
    ASSERT_GT(treeRow.Height(), 4) << "the typed folder is not highlighted in the tree";

    // ---- the keyboard into the tree: a row next to tree clicked, back to tree, + opens it, Down to x1 ----
    // The row above (its parent), or the one below where the tree scrolled to show tree at the top
    // of the pane (a click on tree itself would edit its name). A click on a folder of the tree,
    // where nothing is queued afterwards, is not reported: the pictures of the folders reached
    // below are.
    const bool above = treeRow.top - treeRow.Height() >= ParseRect(state("tree")).top;
    desk.Click(
        static_cast<int>(treeRow.left + 2),
        static_cast<int>(above ? treeRow.top - treeRow.Height() / 2 : treeRow.bottom + treeRow.Height() / 2));
    desk.Settled(shot("next-clicked"));
    desk.Key(above ? "Down plus Down" : "Up plus Down");
    ASSERT_TRUE(showing(1)) << "Down did not reach x1: files=" << state("files");
    // Down to x4 and back up: the tree scrolls, where it must, to show x4 as well, so that the rows
    // of x1 to x4 stay where they are from here on (other folders beside "tree" may fill the pane).
    desk.Key("Down Down Down");
    ASSERT_TRUE(showing(4)) << "Down did not reach x4: files=" << state("files");
    desk.Key("Up Up Up");
    ASSERT_TRUE(showing(1)) << "Up did not come back to x1: files=" << state("files");
    const Rect row1 = ParseRect(state("treesel"));
    // F5 on x1, then Down to x2: x2 is highlighted and shown.
    desk.Key("F5");
    desk.Settled(shot("x1-refreshed"));
    desk.Key("Down");
    ASSERT_TRUE(showing(2)) << "Down did not reach x2";
    const Rect row2 = ParseRect(state("treesel"));
    const long rowHeight = row2.top - row1.top;
    ASSERT_GT(rowHeight, 4) << "x1's row at " << row1.top << ", x2's at " << row2.top;

    // The menu that keys opened for the folder: its Delete asks (the question's picture kept) and
    // Yes deletes the folder, which the trash then holds with its files.
    auto deleteByMenu = [&](const std::string& step, const std::string& folder, int files) {
        const std::string keyMenu = popup();
        ASSERT_FALSE(keyMenu.empty()) << step << ": Shift+F10 opened no menu";
        desk.Settled(shot(step + "-menu"));
        desk.Key("d");
        const std::string question = desk.WaitWindow("Deleting");
        ASSERT_FALSE(question.empty()) << step << ": Delete asked nothing";
        ASSERT_TRUE(desk.WaitDrawn(question, shot(step + "-question")));
        desk.Key("Return");
        ASSERT_TRUE(desk.WaitGone(question));
        ASSERT_TRUE(mvtest::WaitShown([&] { return !fs::exists(tree + "/" + folder); }))
            << step << ": " << folder << " was not deleted";
        EXPECT_EQ(FilesIn(home + "/data/Trash/files/" + folder), files)
            << step << ": " << folder << " was deleted for good, not moved to the trash";
    };

    // ---- Shift+F10 > Delete: the question names x2, which goes to the trash ----
    desk.Key("shift+F10");
    ASSERT_NO_FATAL_FAILURE(deleteByMenu("key", "x2", 2));
    EXPECT_EQ(FilesIn(tree + "/x1"), 1) << "x1, refreshed before, was touched";
    // The panel leaves the folder that is gone for the one highlighted now, next to it.
    EXPECT_TRUE(mvtest::WaitShown([&] { return state("files") == "3" || state("files") == "1"; }))
        << "the panel still lists the trashed folder: files=" << state("files");
    desk.Settled(shot("x2-trashed"));

    // ---- a right-click on x3 (now right below x1): the menu at the pointer, for x3 ----
    const int px = static_cast<int>(row1.left + 4), py3 = static_cast<int>(row1.CentreY() + rowHeight);
    desk.Click(px, py3, 3);
    const std::string clickMenu = popup();
    ASSERT_FALSE(clickMenu.empty()) << "the right-click opened no menu";
    ASSERT_TRUE(desk.WaitDrawn(clickMenu, shot("click-menu")));
    const mvtest::DeskGeometry at = desk.Frame(clickMenu);
    EXPECT_LE(std::abs(at.x - px), 2) << "the menu is at " << at << ", the pointer at " << px << "," << py3;
    // Below the pointer, or above it where the screen has no room below.
    EXPECT_TRUE(std::abs(at.y - py3) <= 2 || std::abs(at.y + at.height - py3) <= 2)
        << "the menu is at " << at << ", the pointer at " << px << "," << py3;
    // Its items in order: New Folder, Rename, Delete | Cut, Copy, Paste | ... Cut is never offered.
    const std::vector<Band> bands = TextBands(desk.Shot(shot("click-menu-items"), clickMenu));
    std::string found;
    for (const Band& b : bands)
        found += " " + std::to_string(b.top) + "-" + std::to_string(b.bottom) + ":" + std::to_string(b.darkest);
    ASSERT_GE(bands.size(), 6u) << "the menu's items were not found in its picture:" << found;
    const int cut = bands[3].darkest;
    for (const auto& [index, name] : {std::pair{1, "Rename"}, std::pair{2, "Delete"}, std::pair{4, "Copy"}})
        EXPECT_LT(bands[static_cast<size_t>(index)].darkest + 40, cut) << name << " is greyed like Cut:" << found;
    desk.Key("c");
    ASSERT_TRUE(desk.WaitGone(clickMenu));

    // ---- Paste from the menu of x4: x3 copied into it ----
    desk.Click(px, static_cast<int>(row1.CentreY() + 2 * rowHeight), 3);
    const std::string pasteMenu = popup();
    ASSERT_FALSE(pasteMenu.empty()) << "the right-click on x4 opened no menu";
    desk.Settled(shot("paste-menu"));
    desk.Key("p");
    if (!desk.WaitGone(pasteMenu)) {
        // The menu as it stands, to tell a greyed Paste from a key that went elsewhere.
        const std::string stayed = shot("paste-menu-stayed");
        desk.Shot(stayed, pasteMenu);
        FAIL() << "p did not close the menu: " << stayed;
    }
    ASSERT_TRUE(mvtest::WaitShown([&] { return FilesIn(tree + "/x4/x3") == 3; }))
        << "x3 was not copied into x4; x4 holds " << FilesIn(tree + "/x4")
        << " entries; the editor's windows:" << desk.WindowsSeen();
    EXPECT_EQ(FilesIn(tree + "/x3"), 3);
    EXPECT_EQ(FilesIn(tree + "/x1"), 1);
    EXPECT_FALSE(fs::exists(tree + "/x4/x1")) << "the folder F5 refreshed was pasted";

    // ---- Shift+F10 by a quick hand on a busy editor: Shift let go before the menu is up ----
    // The keys 12 ms apart while the editor is held still, so that all of them wait for it at once,
    // Shift let go before F10 and after it; Delete then offers the trash, and Yes moves the folder
    // there. x1 first, then x4 (below x1's row once x1 is gone), each highlighted by a click unless
    // it is already (a click on the highlighted row would edit its name).
    struct Quick {
        const char* folder;
        long row; // rows below x1's
        int pictures, entries;
        const char* keys;
    };
    for (const Quick& q :
         {Quick{"x1", 0, 1, 1,
                "keydown shift sleep 0.012 keydown F10 sleep 0.012 keyup shift sleep 0.012 keyup F10"},
          Quick{"x4", 1, 4, 5,
                "keydown shift sleep 0.012 keydown F10 sleep 0.012 keyup F10 sleep 0.012 keyup shift"}}) {
        const std::string files = std::to_string(q.pictures);
        if (state("files") != files)
            desk.Click(static_cast<int>(row1.left + 4), static_cast<int>(row1.CentreY() + q.row * rowHeight));
        ASSERT_TRUE(showing(q.pictures)) << q.folder << " is not highlighted: files=" << state("files");
        desk.Settled(shot(std::string(q.folder) + "-highlighted"));
        desk.HoldEditor(true);
        desk.Run(std::string("xdotool ") + q.keys);
        desk.HoldEditor(false);
        ASSERT_NO_FATAL_FAILURE(deleteByMenu(std::string("quick-") + q.folder, q.folder, q.entries));
    }
    desk.Settled(shot("end"));
}

} // namespace realtreetest
