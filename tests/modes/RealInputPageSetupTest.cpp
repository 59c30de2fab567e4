// File > Page Setup on the default page and on a composed page, on the staged editor under a
// virtual X display with a window manager, worked by real keys (xdotool): on the default page OK at
// once neither turns the print nor marks the document changed; with the paper hidden Print and Print
// Preview are both greyed; the dialog's OK at once leaves the page as it was (the export is the same
// picture and the editor's state lines tell the same paper and object), and Letter chosen there
// scales the object from the old paper to the new one. Screenshots of the steps land in the build's
// tests/realpagesetup folder.
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "tests/common/RealDesk.h"
#include "tests/common/TestSupport.h"

namespace realpagesetuptest {

namespace fs = std::filesystem;

using State = std::map<std::string, std::string>;

// Four numbers of a state line (a,b,c,d); false when the line lacks them.
bool Numbers(const State& s, const std::string& key, long long (&out)[4], int count = 4)
{
    const auto it = s.find(key);
    if (it == s.end())
        return false;
    return std::sscanf(it->second.c_str(), "%lld,%lld,%lld,%lld", &out[0], &out[1], &out[2], &out[3]) == count;
}

TEST(RealInputPageSetup, OkAtOnceKeepsTheComposedPageAndLetterScalesIt)
{
    MIROVEL_NEEDS_STAGED_DESK();
    mvtest::ShotNames shot("realpagesetup");
    const std::string home = mvtest::DeskHome("realpagesetup", {"pictures", "export"});
    const std::string photo = home + "/pictures/disc.bmp";
    ASSERT_TRUE(mvtest::DiscPhoto(photo));

    mvtest::Desk desk;
    ASSERT_TRUE(desk.Start(home)) << "no virtual display with a window manager";
    const mvtest::StateWatch states(home + "/state");
    const std::string main = mvtest::StartWatchedEditor(desk, home, states);
    ASSERT_FALSE(main.empty()) << "the editor's window never came up maximised with its state told";
    auto now = [&] { return states.Now(); };
    // File > Page Setup... by the menu's keys; the dialog once it is drawn and has the keyboard.
    auto pageSetup = [&](const std::string& what) {
        if (!desk.OpenFileMenu(main))
            return std::string();
        desk.Key("g");
        return desk.WaitDialog("Page setup", shot(what));
    };

    // ---- The default page, Page Setup, OK at once: the print's orientation and the document's
    // changed mark stay as they were ----
    desk.Run("xdotool windowactivate --sync " + main);
    const State fresh = now();
    ASSERT_EQ("640,480", fresh.at("papersize"));
    EXPECT_EQ(0, mvtest::StateNumber(fresh, "modified"));
    // The default page (6.4 x 4.8 inches) prints lying, as Page Setup shows it.
    EXPECT_EQ(2, mvtest::StateNumber(fresh, "printorientation")) << "the default page prints as it lies";
    std::string dialog = pageSetup("page-setup-default");
    ASSERT_FALSE(dialog.empty()) << "File > Page Setup showed no dialog";
    desk.Key("Return");
    ASSERT_TRUE(desk.WaitGone(dialog)) << "Enter did not close the page setup dialog";
    desk.Settled(shot("page-setup-default-ok"));
    const State untouched = now();
    EXPECT_EQ(fresh.at("papersize"), untouched.at("papersize"));
    EXPECT_EQ(0, mvtest::StateNumber(untouched, "modified")) << "OK at once marked the document changed";
    EXPECT_EQ(2, mvtest::StateNumber(untouched, "printorientation")) << "OK at once turned the print";

    // ---- File > Open, Refine, Compose: the picture on a page of its own ----
    desk.Run("xdotool windowactivate --sync " + main);
    ASSERT_TRUE(desk.OpenTyped(main, photo, shot("open-dialog"), shot("open-typed")));
    ASSERT_TRUE(states.Until([](const State& s) { return mvtest::StateNumber(s, "mode") == 0; }))
        << "the picture was not opened; the editor said: " << mvtest::ReadFile(home + "/stderr.txt");
    desk.Key("alt+c r");
    ASSERT_TRUE(states.Until([](const State& s) { return mvtest::StateNumber(s, "mode") == 1; }));
    desk.Key("alt+c c");
    ASSERT_TRUE(states.Until([](const State& s) {
        return mvtest::StateNumber(s, "mode") == 2 && mvtest::StateNumber(s, "objects") == 1;
    })) << "composing did not put the picture on the page";
    desk.Settled(shot("composed"));
    const State composed = now();
    // The paper is hidden after Compose: Print and Print Preview are greyed alike.
    EXPECT_EQ(0, mvtest::StateNumber(composed, "paper"));
    EXPECT_EQ(0, mvtest::StateNumber(composed, "print"));
    EXPECT_EQ(0, mvtest::StateNumber(composed, "printpreview"));
    long long paper[4] = {}, object[4] = {};
    ASSERT_TRUE(Numbers(composed, "papersize", paper, 2));
    ASSERT_TRUE(Numbers(composed, "objpage", object));
    ASSERT_EQ(640, paper[0]) << "the page does not start on the default paper";
    ASSERT_EQ(480, paper[1]);

    // File > Export (Ctrl+E) into the path, by the keyboard.
    auto exportTo = [&](const std::string& path, const std::string& what) {
        const std::string id = desk.OpenDialog(main, "ctrl+e", "Export", shot(what));
        if (id.empty())
            return QImage();
        desk.Type(path);
        desk.Key("Return");
        if (!desk.WaitGone(id) || !mvtest::WaitShown([&] { return fs::exists(path); }))
            return QImage();
        return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = exportTo(home + "/export/before.png", "export-before");
    ASSERT_FALSE(before.isNull()) << "the first export wrote nothing";

    // ---- Page Setup, OK at once: the page stays as it was ----
    dialog = pageSetup("page-setup");
    ASSERT_FALSE(dialog.empty()) << "File > Page Setup showed no dialog";
    desk.Key("Return");
    ASSERT_TRUE(desk.WaitGone(dialog)) << "Enter did not close the page setup dialog";
    const QImage after = exportTo(home + "/export/after-ok.png", "export-after-ok");
    ASSERT_FALSE(after.isNull()) << "the second export wrote nothing";
    EXPECT_EQ(before.size(), after.size());
    EXPECT_EQ(0.0, mvtest::Changed(before, after, 0, 0, before.width(), before.height()))
        << "OK at once changed the picture";
    const State kept = now();
    EXPECT_EQ(composed.at("papersize"), kept.at("papersize"));
    EXPECT_EQ(composed.at("objpage"), kept.at("objpage"));

    // ---- Page Setup, Letter chosen: the page lies as it did (6.4 x 4.8 inches, Custom, landscape),
    // so Letter comes as 11 x 8.5 inches and the object scales from 640 x 480 to 1100 x 850 ----
    dialog = pageSetup("page-setup-again");
    ASSERT_FALSE(dialog.empty());
    // The paper list has the keyboard: Custom is its last entry, Letter two above.
    desk.Key("Up");
    desk.Key("Up");
    desk.Shot(shot("letter-chosen"), dialog);
    desk.Key("Return");
    ASSERT_TRUE(desk.WaitGone(dialog)) << "Enter did not close the page setup dialog";
    ASSERT_TRUE(states.Until([](const State& s) { return s.count("papersize") && s.at("papersize") == "1100,850"; }))
        << "Letter did not reach the page: " << now()["papersize"];
    desk.Settled(shot("letter"));
    long long scaled[4] = {};
    ASSERT_TRUE(Numbers(now(), "objpage", scaled));
    const long long want[4] = {object[0] * 1100 / 640, object[1] * 850 / 480, object[2] * 1100 / 640,
                               object[3] * 850 / 480};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(want[i], scaled[i], 1) << "corner value " << i << " of " << composed.at("objpage");
}

} // namespace realpagesetuptest
