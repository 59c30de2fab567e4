// A composed page saved and opened again, as a user does it with real keys and mouse on the staged
// editor (a virtual X display with a window manager, xdotool): a photograph's card cut out and
// composed, a rectangle drawn and a text typed; the page exported, then Ctrl+S with a typed name;
// the editor closed and started again, and the file opened through File > Open by its typed path.
// The page must look as it did, export the same picture (alpha included) and keep its text
// editable. And a page saved, another photograph of another size composed, and the document opened
// again in the same run: the export is the one made before saving. Screenshots of the steps land
// in the build's tests/realdocument folder (tests/realextent for the second test).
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
#include "tests/modes/RealCardDesk.h"
#include "tests/common/TestSupport.h"

namespace realdocumenttest {

namespace fs = std::filesystem;

using realcard::CardDesk;
using realcard::CardOn;
using realcard::LargestDifference;
using mvtest::StateRect;
using realcard::State;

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
    CardDesk user(desk, shot, stateFile);
    std::string main = user.StartEditor(home, home + "/stderr.txt", "started");
    ASSERT_FALSE(main.empty()) << "the editor's window never came up maximised";

    // ---- the photograph opened, its card kept and its surroundings removed, refined, composed ----
    ASSERT_TRUE(user.Open(main, photo, "open-photo")) << "File > Open took no typed path";
    ASSERT_TRUE(user.ComposeCard(main, "card.jpg", "card"));
    const QRect card = user.Card();
    const QRect view = StateRect(state(), "viewrect");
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
    const QRect text = StateRect(state(), "objrect");
    desk.Type("Saved page");
    // A click on the bare desk ends the typing, a band drawn there round nothing the selection.
    desk.Click(view.left() + 30, view.top() + 30);
    desk.Settled(shot("typed"));
    desk.Drag({{view.left() + 20, view.top() + 20}, {view.left() + 70, view.top() + 60}});
    const QImage composed = desk.Settled(shot("composed"));
    // Where the page is now, with nothing selected (the picture toolbar of a lone picture gone).
    const QRect composedView = StateRect(state(), "viewrect");
    ASSERT_TRUE(CardOn(composed).contains(QPoint(card.left() + 30, card.top() + 30)))
        << "the card was not composed";

    // ---- exported, then saved under a typed name ----
    const std::string exported = home + "/export/before.png";
    ASSERT_TRUE(user.Export(main, exported, "export-before")) << "Ctrl+E took no typed path";
    const std::string document = home + "/docs/doc1.orv";
    ASSERT_TRUE(user.SaveAs(main, document, "save-dialog")) << "Ctrl+S took no typed name: " << desk.Title(main);
    desk.Settled(shot("saved"));

    // ---- File > Exit; nothing is asked, the editor ends ----
    ASSERT_TRUE(desk.OpenFileMenu(main));
    desk.Key("x");
    int status = 0;
    ASSERT_TRUE(desk.WaitEditorEnd(&status)) << "the editor did not end after File > Exit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // ---- started again, the document opened by its typed path ----
    fs::remove(stateFile);
    main = user.StartEditor(home, home + "/stderr-again.txt", "started-again");
    ASSERT_FALSE(main.empty()) << "the editor's window did not come up again";
    ASSERT_TRUE(user.Open(main, document, "open-document")) << "File > Open took no typed path";
    ASSERT_TRUE(mvtest::WaitShown([&] { return desk.Title(main).find("doc1.orv") != std::string::npos; }))
        << desk.Title(main);
    ASSERT_TRUE(until([](const auto& s) {
        return mvtest::StateNumber(s, "mode") == 2 && mvtest::StateNumber(s, "objects") == 3;
    })) << "the document did not open as a composed page of three objects";
    const QImage reopened = desk.Settled(shot("reopened"));
    EXPECT_EQ(StateRect(state(), "viewrect"), composedView);
    // The same objects at the same places: the page on the screen is the one composed. Only the
    // selection's handles may differ (a few dozen pixels); a moved or lost object changes thousands.
    EXPECT_LT(mvtest::Changed(composed, reopened, composedView.left(), composedView.top(), composedView.right(),
                              composedView.bottom()),
              0.001);

    // ---- exported again: the same picture, alpha included ----
    const std::string again = home + "/export/after.png";
    ASSERT_TRUE(user.Export(main, again, "export-after"));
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

TEST(RealInputDocument, AReopenedDocumentExportsAsSavedWhateverWasComposedBetween)
{
    if (const std::string tool = mvtest::MissingDeskTool(); !tool.empty())
        GTEST_SKIP() << "needs " << tool;
    ASSERT_TRUE(fs::exists(MIROVEL_STAGE_BIN "/vantrel")) << "the editor is not staged";
    mvtest::ShotNames shot("realextent");
    const std::string home = mvtest::DeskHome("realextent", {"pictures", "export", "docs"});
    const std::string stateFile = home + "/state";
    // Two photographs of other sizes; the second's card is larger than the page it comes to.
    const std::string small = home + "/pictures/small.jpg", large = home + "/pictures/large.jpg";
    ASSERT_TRUE(mvtest::CardPhoto(small, 1000, 700, 300, 200, 659, 479));
    ASSERT_TRUE(mvtest::CardPhoto(large, 1900, 1400, 300, 250, 1399, 1049));

    mvtest::Desk desk;
    ASSERT_TRUE(desk.Start(home)) << "no virtual display with a window manager";
    CardDesk user(desk, shot, stateFile);
    const std::string main = user.StartEditor(home, home + "/stderr.txt", "started");
    ASSERT_FALSE(main.empty()) << "the editor's window never came up maximised";

    // ---- the small photograph's card composed, exported, saved ----
    ASSERT_TRUE(user.Open(main, small, "open-small")) << "File > Open took no typed path";
    ASSERT_TRUE(user.ComposeCard(main, "small.jpg", "small"));
    const std::string before = home + "/export/before.png";
    ASSERT_TRUE(user.Export(main, before, "export-before")) << "Ctrl+E took no typed path";
    const std::string document = home + "/docs/page.orv";
    ASSERT_TRUE(user.SaveAs(main, document, "save")) << "Ctrl+S took no typed name: " << desk.Title(main);
    desk.Settled(shot("saved"));

    // ---- the large photograph composed on a new page: the page grows to hold it ----
    ASSERT_TRUE(user.Open(main, large, "open-large"));
    // Yes, of Yes and No.
    ASSERT_TRUE(user.Answer(1, "leave-page")) << "no question before the composed page was left";
    ASSERT_TRUE(user.ComposeCard(main, "large.jpg", "large"));
    const std::string between = home + "/export/between.png";
    ASSERT_TRUE(user.Export(main, between, "export-between"));

    // ---- the document opened again, the large page not saved ----
    ASSERT_TRUE(user.Open(main, document, "open-document"));
    // No, of Yes, No and Cancel.
    ASSERT_TRUE(user.Answer(1, "keep-unsaved")) << "no question about the unsaved page";
    ASSERT_TRUE(mvtest::WaitShown([&] { return desk.Title(main).find("page.orv") != std::string::npos; }))
        << desk.Title(main);
    ASSERT_TRUE(user.Until([](const State& s) {
        return mvtest::StateNumber(s, "mode") == 2 && mvtest::StateNumber(s, "objects") == 1;
    })) << "the document did not open as a composed page of one picture";
    desk.Settled(shot("reopened"));
    const std::string after = home + "/export/after.png";
    ASSERT_TRUE(user.Export(main, after, "export-after"));

    const QImage first(QString::fromStdString(before)), larger(QString::fromStdString(between)),
        again(QString::fromStdString(after));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(again.isNull());
    ASSERT_TRUE(first.hasAlphaChannel());
    // The large page did grow: the same export of the document would otherwise prove nothing.
    EXPECT_GT(larger.width(), first.width());
    EXPECT_GT(larger.height(), first.height());
    ASSERT_EQ(again.size(), first.size());
    EXPECT_LE(LargestDifference(first, again), 1);
}

} // namespace realdocumenttest
