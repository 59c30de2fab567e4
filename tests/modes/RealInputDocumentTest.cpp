// A composed page saved and opened again, as a user does it with real keys and mouse on the staged
// editor (a virtual X display with a window manager, xdotool): a photograph's card cut out and
// composed, a rectangle drawn and a text typed; the page exported, then Ctrl+S with a typed name;
// the editor closed and started again, and the file opened through File > Open by its typed path.
// The page must look as it did, export the same picture (alpha included) and keep its text
// editable. Screenshots of the steps land in the build's tests/realdocument folder.
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "tests/common/RealDesk.h"
#include "tests/common/TestSupport.h"

namespace realdocumenttest {

namespace fs = std::filesystem;

QRect RectOf(const std::map<std::string, std::string>& s, const std::string& key)
{
    int l = 0, t = 0, r = 0, b = 0;
    const auto it = s.find(key);
    if (it == s.end() || std::sscanf(it->second.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b) != 4 || r <= l ||
        b <= t)
        return QRect();
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

// The box of the card's colour on the screen (rows and columns holding many of its pixels).
QRect CardOn(const QImage& shot)
{
    int x0 = shot.width(), y0 = shot.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < shot.height(); y += 2) {
        int run = 0;
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const bool card = std::abs(c.red() - 0x1A) < 24 && std::abs(c.green() - 0x2A) < 24 &&
                              std::abs(c.blue() - 0x8A) < 24;
            run = card ? run + 1 : 0;
            if (run >= 60) {
                x0 = std::min(x0, x - run + 1);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// The largest difference of any channel, alpha included, between two pictures of one size.
int LargestDifference(const QImage& a, const QImage& b)
{
    const QImage p = a.convertToFormat(QImage::Format_ARGB32), q = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const QRgb u = p.pixel(x, y), v = q.pixel(x, y);
            worst = std::max({worst, std::abs(qAlpha(u) - qAlpha(v)), std::abs(qRed(u) - qRed(v)),
                              std::abs(qGreen(u) - qGreen(v)), std::abs(qBlue(u) - qBlue(v))});
        }
    return worst;
}

TEST(RealInputDocument, AComposedPageSavedClosedAndOpenedAgainIsTheSamePage)
{
    if (const std::string tool = mvtest::MissingDeskTool(); !tool.empty())
        GTEST_SKIP() << "needs " << tool;
    ASSERT_TRUE(fs::exists(MIROVEL_STAGE_BIN "/vantrel")) << "the editor is not staged";
    mvtest::ShotNames shot("realdocument");
    const std::string home = mvtest::DeskHome("realdocument", {"pictures", "export", "docs"});
    const std::string stateFile = home + "/state";
    auto state = [&] { return mvtest::LastState(stateFile); };
    auto until = [&](const std::function<bool(const std::map<std::string, std::string>&)>& ok) {
        return mvtest::WaitShown([&] { return ok(state()); });
    };

    // A photograph with a card laid on it.
    const std::string photo = home + "/pictures/card.jpg";
    ASSERT_TRUE(mvtest::CardPhoto(photo, 1200, 800, 420, 240, 779, 559));

    mvtest::Desk desk;
    ASSERT_TRUE(desk.Start(home)) << "no virtual display with a window manager";
    desk.StartEditor(home, home + "/stderr.txt", {.stateFile = stateFile});
    std::string main = desk.MainWindow();
    ASSERT_FALSE(main.empty()) << "the editor's window never came up maximised";
    desk.Settled(shot("started"));
    // A file dialog of File > Open or Ctrl+S: the path typed, Enter, and the dialog gone.
    auto typeIntoDialog = [&](const std::string& title, const std::string& path, const std::string& what) {
        const std::string id = desk.WaitWindow(title);
        if (id.empty() || !desk.WaitDrawn(id, shot(what)) ||
            !mvtest::WaitShown([&] { return desk.ActiveWindow() == id; }))
            return false;
        desk.Type(path);
        desk.Key("Return");
        return desk.WaitGone(id);
    };

    // ---- the photograph opened, its card kept and its surroundings removed, refined, composed ----
    ASSERT_TRUE(desk.OpenFileMenu(main));
    desk.Key("o");
    ASSERT_TRUE(typeIntoDialog("Open", photo, "open-photo")) << "File > Open took no typed path";
    ASSERT_TRUE(mvtest::WaitShown([&] { return desk.Title(main).find("card.jpg") != std::string::npos; }));
    const QRect card = CardOn(desk.Settled(shot("photo")));
    ASSERT_GT(card.width(), 100) << "the card is not on the screen";
    desk.Drag({{card.left() + 20, card.top() + 20},
               {card.center().x(), card.center().y()},
               {card.right() - 20, card.bottom() - 20}});
    desk.Key("alt+c k r");
    const int m = 30;
    desk.Drag({{card.left() - m, card.top() - m},
               {card.right() + m, card.top() - m},
               {card.right() + m, card.bottom() + m},
               {card.left() - m, card.bottom() + m},
               {card.left() - m, card.top() - m + 5}});
    desk.Settled(shot("marked"));
    desk.Key("alt+c r");
    ASSERT_TRUE(until([](const auto& s) { return mvtest::StateNumber(s, "mode") == 1; }))
        << "Refine did not take";
    desk.Key("alt+c c");
    ASSERT_TRUE(until([](const auto& s) {
        return mvtest::StateNumber(s, "mode") == 2 && mvtest::StateNumber(s, "objects") == 1;
    })) << "Compose put no picture on the page";
    const QRect view = RectOf(state(), "viewrect");
    ASSERT_FALSE(view.isEmpty());

    // ---- a rectangle drawn, a text typed ----
    desk.Key("alt+i r");
    ASSERT_TRUE(until([](const auto& s) { return mvtest::StateNumber(s, "tool") == 3; }))
        << "no rectangle tool";
    desk.Drag({{view.right() - 300, view.bottom() - 220}, {view.right() - 120, view.bottom() - 110}});
    ASSERT_TRUE(until([](const auto& s) {
        return mvtest::StateNumber(s, "objects") == 2 && mvtest::StateNumber(s, "kind") == 3;
    })) << "no rectangle on the page";
    desk.Key("alt+i t");
    ASSERT_TRUE(until([](const auto& s) {
        return mvtest::StateNumber(s, "objects") == 3 && mvtest::StateNumber(s, "kind") == 6;
    })) << "no text box on the page";
    const QRect text = RectOf(state(), "objrect");
    desk.Type("Saved page");
    // A click on the bare desk ends the typing, a band drawn there round nothing the selection.
    desk.Click(view.left() + 30, view.top() + 30);
    desk.Settled(shot("typed"));
    desk.Drag({{view.left() + 20, view.top() + 20}, {view.left() + 70, view.top() + 60}});
    const QImage composed = desk.Settled(shot("composed"));
    ASSERT_TRUE(CardOn(composed).contains(QPoint(card.left() + 30, card.top() + 30)))
        << "the card was not composed";

    // ---- exported, then saved under a typed name ----
    const std::string exported = home + "/export/before.png";
    desk.Run("xdotool windowactivate --sync " + main);
    desk.Key("ctrl+e");
    ASSERT_TRUE(typeIntoDialog("Export", exported, "export-before")) << "Ctrl+E took no typed path";
    ASSERT_TRUE(mvtest::WaitShown([&] { return fs::exists(exported); }));
    const std::string document = home + "/docs/doc1.orv";
    desk.Run("xdotool windowactivate --sync " + main);
    desk.Key("ctrl+s");
    ASSERT_TRUE(typeIntoDialog("Save As", document, "save-dialog")) << "Ctrl+S took no typed name";
    ASSERT_TRUE(mvtest::WaitShown([&] { return desk.Title(main).find("doc1.orv") != std::string::npos; }))
        << desk.Title(main);
    ASSERT_TRUE(fs::exists(document));
    desk.Settled(shot("saved"));

    // ---- File > Exit; nothing is asked, the editor ends ----
    ASSERT_TRUE(desk.OpenFileMenu(main));
    desk.Key("x");
    int status = 0;
    ASSERT_TRUE(desk.WaitEditorEnd(&status)) << "the editor did not end after File > Exit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // ---- started again, the document opened by its typed path ----
    fs::remove(stateFile);
    desk.StartEditor(home, home + "/stderr-again.txt", {.stateFile = stateFile});
    main = desk.MainWindow();
    ASSERT_FALSE(main.empty()) << "the editor's window did not come up again";
    desk.Settled(shot("started-again"));
    ASSERT_TRUE(desk.OpenFileMenu(main));
    desk.Key("o");
    ASSERT_TRUE(typeIntoDialog("Open", document, "open-document")) << "File > Open took no typed path";
    ASSERT_TRUE(mvtest::WaitShown([&] { return desk.Title(main).find("doc1.orv") != std::string::npos; }))
        << desk.Title(main);
    ASSERT_TRUE(until([](const auto& s) {
        return mvtest::StateNumber(s, "mode") == 2 && mvtest::StateNumber(s, "objects") == 3;
    })) << "the document did not open as a composed page of three objects";
    const QImage reopened = desk.Settled(shot("reopened"));
    EXPECT_EQ(RectOf(state(), "viewrect"), view);
    // The same objects at the same places: the page on the screen is the one composed. Only the
    // selection's handles may differ (a few dozen pixels); a moved or lost object changes thousands.
    EXPECT_LT(mvtest::Changed(composed, reopened, view.left(), view.top(), view.right(), view.bottom()), 0.001);

    // ---- exported again: the same picture, alpha included ----
    const std::string again = home + "/export/after.png";
    desk.Run("xdotool windowactivate --sync " + main);
    desk.Key("ctrl+e");
    ASSERT_TRUE(typeIntoDialog("Export", again, "export-after"));
    ASSERT_TRUE(mvtest::WaitShown([&] { return fs::exists(again); }));
    const QImage before(QString::fromStdString(exported)), after(QString::fromStdString(again));
    ASSERT_FALSE(before.isNull());
    ASSERT_TRUE(before.hasAlphaChannel());
    ASSERT_EQ(before.size(), after.size());
    EXPECT_LE(LargestDifference(before, after), 1);

    // ---- the text is a text again: chosen, Edit > Edit Picture or Text, and typing ----
    const QImage still = desk.Settled(shot("before-editing"));
    desk.Click(text.center().x(), text.center().y());
    ASSERT_TRUE(desk.OpenMenu(main, "alt+e"));
    desk.Key("i");
    desk.Key("ctrl+End");
    desk.Type(" again");
    ASSERT_TRUE(mvtest::WaitShown([&] {
        return mvtest::Changed(still, desk.Shot(shot.Dir() + "/typing.png"), text.left(), text.top(),
                               text.right() + 80, text.bottom()) > 0.01;
    })) << "the reopened text took no typing";
    desk.Settled(shot("edited"));
    EXPECT_TRUE(fs::exists(document));
}

} // namespace realdocumenttest
