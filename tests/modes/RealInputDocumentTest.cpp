// A composed page saved and opened again, as a user does it with real keys and mouse on the staged
// editor (a virtual X display with a window manager, xdotool): a photograph's card cut out and
// composed, a rectangle drawn and a text typed; the page exported, then Ctrl+S with a typed name;
// the editor closed and started again, and the file opened through File > Open by its typed path.
// The page must look as it did, export the same picture (alpha included) and keep its text
// editable. And a page saved, another photograph of another size composed, and the document opened
// again in the same run: the export is the one made before saving. Save As into a folder that is
// not there says so and keeps its dialog, writing nothing, and saves once the name is mended. On a
// page reopened after File > New in the same run, and in a new run, Refine, Compose and Compose
// leave the page as it was, with no message.
// Screenshots of the steps land in the build's tests/realdocument/<test> folders.
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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

// The staged editor started on a desk of its own (its main window in m_main), in a home with
// folders for pictures, exports and documents; the screenshots of the steps in the build's
// tests/realdocument/<test> folder.
class RealInputDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        MIROVEL_NEEDS_STAGED_DESK();
        m_shot = mvtest::TestShotNames("realdocument");
        m_home = mvtest::DeskHome("realdocument", {"pictures", "export", "docs"});
        m_stateFile = m_home + "/state";
        ASSERT_TRUE(m_desk.Start(m_home)) << "no virtual display with a window manager";
        m_user = std::make_unique<CardDesk>(m_desk, *m_shot, m_stateFile);
        m_main = m_user->StartEditor(m_home, m_home + "/stderr.txt", "started");
        ASSERT_FALSE(m_main.empty()) << "the editor's window never came up maximised";
    }
    std::string Shot(const std::string& what) { return (*m_shot)(what); }
    // The page exported (to m_exported), then saved by Ctrl+S with a typed name (m_document, in
    // docs/).
    ::testing::AssertionResult ExportAndSave(const std::string& name)
    {
        m_exported = m_home + "/export/before.png";
        m_document = m_home + "/docs/" + name;
        if (!m_user->Export(m_main, m_exported, "export-before"))
            return ::testing::AssertionFailure() << "Ctrl+E took no typed path";
        if (!m_user->SaveAs(m_main, m_document, "save"))
            return ::testing::AssertionFailure() << "Ctrl+S took no typed name: " << m_desk.Title(m_main);
        m_desk.Settled(Shot("saved"));
        return ::testing::AssertionSuccess();
    }

    // The reopened page of one picture, with no picture behind it: Mark and Refine greyed, and
    // Refine, Compose, Compose clicked leave it as it was, unasked, exporting as saved.
    void ModeButtonsKeepTheReopenedPage(const std::string& what);

    std::unique_ptr<mvtest::ShotNames> m_shot;
    std::string m_home, m_stateFile, m_main;
    std::string m_exported, m_document;
    mvtest::Desk m_desk;
    std::unique_ptr<CardDesk> m_user;
};

TEST_F(RealInputDocument, AComposedPageSavedClosedAndOpenedAgainIsTheSamePage)
{
    auto state = [&] { return mvtest::LastState(m_stateFile); };
    auto until = [&](const std::function<bool(const std::map<std::string, std::string>&)>& ok) {
        return mvtest::WaitShown([&] { return ok(state()); });
    };

    // A photograph with a card laid on it.
    const std::string photo = m_home + "/pictures/card.jpg";
    ASSERT_TRUE(mvtest::CardPhoto(photo, 1200, 800, 420, 240, 779, 559));

    // ---- the photograph opened, its card kept and its surroundings removed, refined, composed ----
    ASSERT_TRUE(m_user->ComposePhoto(m_main, photo, "card"));
    const QRect card = m_user->Card();
    const QRect view = StateRect(state(), "viewrect");
    ASSERT_FALSE(view.isEmpty());

    // ---- a rectangle drawn, a text typed ----
    m_desk.Key("alt+i r");
    ASSERT_TRUE(until([](const auto& s) { return mvtest::StateNumber(s, "tool") == 3; }))
        << "no rectangle tool";
    m_desk.Drag({{view.right() - 300, view.bottom() - 220}, {view.right() - 120, view.bottom() - 110}});
    ASSERT_TRUE(until([](const auto& s) {
        return mvtest::StateNumber(s, "objects") == 2 && mvtest::StateNumber(s, "kind") == 3;
    })) << "no rectangle on the page";
    m_desk.Key("alt+i t");
    ASSERT_TRUE(until([](const auto& s) {
        return mvtest::StateNumber(s, "objects") == 3 && mvtest::StateNumber(s, "kind") == 6;
    })) << "no text box on the page";
    const QRect text = StateRect(state(), "objrect");
    m_desk.Type("Saved page");
    // A click on the bare desk ends the typing, a band drawn there round nothing the selection.
    m_desk.Click(view.left() + 30, view.top() + 30);
    m_desk.Settled(Shot("typed"));
    m_desk.Drag({{view.left() + 20, view.top() + 20}, {view.left() + 70, view.top() + 60}});
    const QImage composed = m_desk.Settled(Shot("composed"));
    // Where the page is now, with nothing selected (the picture toolbar of a lone picture gone).
    const QRect composedView = StateRect(state(), "viewrect");
    ASSERT_TRUE(CardOn(composed).contains(QPoint(card.left() + 30, card.top() + 30)))
        << "the card was not composed";

    // ---- exported, then saved under a typed name ----
    ASSERT_TRUE(ExportAndSave("doc1.orv"));
    const std::string &exported = m_exported, &document = m_document;

    // ---- File > Exit (nothing is asked, the editor ends); started again, the document opened ----
    m_main = m_user->ExitAndReopen(m_main, m_home, document);
    ASSERT_FALSE(m_main.empty()) << "the document did not open in a new run: " << m_desk.WindowsSeen();
    ASSERT_TRUE(until([](const auto& s) {
        return mvtest::StateNumber(s, "mode") == 2 && mvtest::StateNumber(s, "objects") == 3;
    })) << "the document did not open as a composed page of three objects";
    const QImage reopened = m_desk.Settled(Shot("reopened"));
    EXPECT_EQ(StateRect(state(), "viewrect"), composedView);
    // The same objects at the same places: the page on the screen is the one composed. Only the
    // selection's handles may differ (a few dozen pixels); a moved or lost object changes thousands.
    EXPECT_LT(mvtest::Changed(composed, reopened, composedView.left(), composedView.top(), composedView.right(),
                              composedView.bottom()),
              0.001);

    // ---- exported again: the same picture, alpha included ----
    const std::string again = m_home + "/export/after.png";
    ASSERT_TRUE(m_user->Export(m_main, again, "export-after"));
    const QImage before(QString::fromStdString(exported)), after(QString::fromStdString(again));
    ASSERT_FALSE(before.isNull());
    ASSERT_TRUE(before.hasAlphaChannel());
    ASSERT_EQ(before.size(), after.size());
    EXPECT_LE(LargestDifference(before, after), 1);

    // ---- the text is a text again: chosen, Edit > Edit Picture or Text, and typing ----
    const QImage still = m_desk.Settled(Shot("before-editing"));
    m_desk.Click(text.center().x(), text.center().y());
    ASSERT_TRUE(m_desk.OpenMenu(m_main, "alt+e"));
    m_desk.Key("i");
    m_desk.Key("ctrl+End");
    m_desk.Type(" again");
    ASSERT_TRUE(mvtest::WaitShown([&] {
        return mvtest::Changed(still, m_desk.Shot(m_shot->Dir() + "/typing.png"), text.left(), text.top(),
                               text.right() + 80, text.bottom()) > 0.01;
    })) << "the reopened text took no typing";
    m_desk.Settled(Shot("edited"));
    EXPECT_TRUE(fs::exists(document));
}

TEST_F(RealInputDocument, AReopenedDocumentExportsAsSavedWhateverWasComposedBetween)
{
    // Two photographs of other sizes; the second's card is larger than the page it comes to.
    const std::string small = m_home + "/pictures/small.jpg", large = m_home + "/pictures/large.jpg";
    ASSERT_TRUE(mvtest::CardPhoto(small, 1000, 700, 300, 200, 659, 479));
    ASSERT_TRUE(mvtest::CardPhoto(large, 1900, 1400, 300, 250, 1399, 1049));

    // ---- the small photograph's card composed, exported, saved ----
    ASSERT_TRUE(m_user->ComposePhoto(m_main, small, "small"));
    ASSERT_TRUE(ExportAndSave("page.orv"));
    const std::string &before = m_exported, &document = m_document;

    // ---- the large photograph composed on a new page: the page grows to hold it ----
    ASSERT_TRUE(m_user->Open(m_main, large, "open-large"));
    // Yes, of Yes and No.
    ASSERT_TRUE(m_user->Answer(1, "leave-page")) << "no question before the composed page was left";
    ASSERT_TRUE(m_user->ComposeCard(m_main, "large.jpg", "large"));
    const std::string between = m_home + "/export/between.png";
    ASSERT_TRUE(m_user->Export(m_main, between, "export-between"));

    // ---- the document opened again, the large page not saved ----
    ASSERT_TRUE(m_user->Open(m_main, document, "open-document"));
    // No, of Yes, No and Cancel.
    ASSERT_TRUE(m_user->Answer(1, "keep-unsaved")) << "no question about the unsaved page";
    ASSERT_TRUE(mvtest::WaitShown([&] { return m_desk.Title(m_main).find("page.orv") != std::string::npos; }))
        << m_desk.Title(m_main);
    ASSERT_TRUE(m_user->Until([](const State& s) {
        return mvtest::StateNumber(s, "mode") == 2 && mvtest::StateNumber(s, "objects") == 1;
    })) << "the document did not open as a composed page of one picture";
    m_desk.Settled(Shot("reopened"));
    const std::string after = m_home + "/export/after.png";
    ASSERT_TRUE(m_user->Export(m_main, after, "export-after"));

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

// A suite of its own, so that each stays well inside its time limit on a loaded machine.
class RealInputDocumentReopened : public RealInputDocument {};

TEST_F(RealInputDocumentReopened, SaveAsIntoAMissingFolderSaysSoKeepsTheDialogAndWritesNothing)
{
    ASSERT_NE(m_desk.Title(m_main).find("Untitled"), std::string::npos) << m_desk.Title(m_main);

    // ---- Ctrl+Shift+S, a name in a folder that is not there, Return ----
    m_desk.Run("xdotool windowactivate --sync " + m_main);
    m_desk.Key("ctrl+shift+s");
    const std::string dialog = m_desk.WaitWindow("Save As");
    ASSERT_FALSE(dialog.empty()) << "no Save As dialog; the editor's windows:" << m_desk.WindowsSeen();
    ASSERT_TRUE(m_desk.WaitDrawn(dialog, Shot("dialog")));
    ASSERT_TRUE(mvtest::WaitShown([&] { return m_desk.ActiveWindow() == dialog; }))
        << "the dialog has no keyboard";
    const std::string missing = m_home + "/docs/nodir";
    m_desk.Type(missing + "/x.orv");
    m_desk.Shot(Shot("typed-missing"), dialog);
    m_desk.Key("Return");

    // A message over the dialog says why, and the dialog stays.
    std::string box;
    ASSERT_TRUE(mvtest::WaitShown([&] {
        for (const auto& [id, title] : m_desk.EditorWindows())
            if (id != dialog && id != m_main && title == "Save As")
                box = id;
        return !box.empty() && m_desk.DrawnAtSize(box);
    })) << "no message about the missing folder; the editor's windows:"
        << m_desk.WindowsSeen();
    ASSERT_TRUE(m_desk.WaitDrawn(box, Shot("told")));
    EXPECT_FALSE(m_desk.Title(dialog).empty()) << "the dialog closed";
    const mvtest::DeskGeometry g = m_desk.Frame(box);
    m_desk.Click(g.x + g.width - mvtest::kButtonFromRight, g.y + g.height - mvtest::kButtonFromBottom);
    ASSERT_TRUE(m_desk.WaitGone(box)) << "OK left the message on the screen";
    ASSERT_FALSE(m_desk.Title(dialog).empty()) << "the dialog went with the message";
    m_desk.SettledWindow(dialog, Shot("dialog-again"));
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(fs::is_empty(m_home + "/docs"));
    EXPECT_NE(m_desk.Title(m_main).find("Untitled"), std::string::npos) << m_desk.Title(m_main);

    // ---- in the same dialog, the name mended: the page is saved there ----
    ASSERT_TRUE(mvtest::WaitShown([&] { return m_desk.ActiveWindow() == dialog; }))
        << "the dialog did not get the keyboard back";
    m_desk.Key("ctrl+a");
    const std::string document = m_home + "/docs/x.orv";
    ASSERT_TRUE(m_desk.EnterPath(dialog, document, Shot("typed-real")));
    ASSERT_TRUE(mvtest::WaitShown([&] { return m_desk.Title(m_main).find("x.orv") != std::string::npos; }))
        << m_desk.Title(m_main);
    EXPECT_TRUE(fs::exists(document));
    EXPECT_FALSE(fs::exists(missing));
    m_desk.Settled(Shot("saved"));
}

TEST_F(RealInputDocumentReopened, TheModeButtonsLeaveAReopenedPageAsItWasInTheSameRunAndInANewOne)
{
    const std::string photo = m_home + "/pictures/card.jpg";
    ASSERT_TRUE(mvtest::CardPhoto(photo, 1000, 700, 300, 200, 659, 479));

    // ---- a page composed, exported and saved ----
    ASSERT_TRUE(m_user->ComposePhoto(m_main, photo, "card"));
    ASSERT_TRUE(ExportAndSave("page.orv"));

    // ---- the same run: File > New, then the document opened again by File > Open ----
    ASSERT_TRUE(m_desk.OpenFileMenu(m_main));
    m_desk.Key("n");
    ASSERT_TRUE(m_user->Until([](const State& s) {
        return mvtest::StateNumber(s, "objects") == 0 && mvtest::StateNumber(s, "markon") == 0 &&
               mvtest::StateNumber(s, "refineon") == 0;
    })) << "File > New kept the photograph to mark and refine";
    m_desk.Settled(Shot("new-page"));
    EXPECT_NE(m_desk.Title(m_main).find("Untitled"), std::string::npos) << m_desk.Title(m_main);
    ASSERT_TRUE(m_user->Open(m_main, m_document, "open-document"));
    ASSERT_TRUE(mvtest::WaitShown([&] { return m_desk.Title(m_main).find("page.orv") != std::string::npos; }))
        << m_desk.Title(m_main);
    ASSERT_NO_FATAL_FAILURE(ModeButtonsKeepTheReopenedPage("same-run"));

    // ---- File > Exit, the editor started again, the document opened ----
    m_main = m_user->ExitAndReopen(m_main, m_home, m_document);
    ASSERT_FALSE(m_main.empty()) << "the document did not open in a new run: " << m_desk.WindowsSeen();
    ModeButtonsKeepTheReopenedPage("new-run");
}

void RealInputDocument::ModeButtonsKeepTheReopenedPage(const std::string& what)
{
    SCOPED_TRACE(what);
    ASSERT_TRUE(m_user->Until([](const State& s) {
        return mvtest::StateNumber(s, "mode") == 2 && mvtest::StateNumber(s, "objects") == 1;
    })) << "the document did not open as a composed page of one picture";
    const QImage reopened = m_desk.Settled(Shot(what + "-reopened"));
    const State shown = m_user->Now();
    // No picture behind the page: nothing to mark or refine; Compose stays on the page.
    EXPECT_EQ(0, mvtest::StateNumber(shown, "markon"));
    EXPECT_EQ(0, mvtest::StateNumber(shown, "refineon"));
    EXPECT_EQ(1, mvtest::StateNumber(shown, "composeon"));
    const QRect refine = StateRect(shown, "refinebtn"), compose = StateRect(shown, "composebtn");
    const QRect view = StateRect(shown, "viewrect");
    ASSERT_FALSE(refine.isEmpty()) << "no Refine button on the screen";
    ASSERT_FALSE(compose.isEmpty()) << "no Compose button on the screen";
    const size_t seen = mvtest::StateLines(m_stateFile).size();

    // ---- Refine, Compose and Compose again clicked; then Ctrl+E, which the editor takes after them ----
    for (const QRect& button : {refine, compose, compose})
        m_desk.Click(button.center().x(), button.center().y());
    const std::string after = m_home + "/export/" + what + ".png";
    ASSERT_TRUE(m_user->Export(m_main, after, what + "-export"))
        << "no export after the mode buttons (a message in the way?); the editor's windows:"
        << m_desk.WindowsSeen();
    // Whatever the editor went through meanwhile, it showed the page of one picture, composing.
    const std::vector<State> lines = mvtest::StateLines(m_stateFile);
    ASSERT_GE(lines.size(), seen);
    for (size_t i = seen; i < lines.size(); ++i) {
        EXPECT_EQ(2, mvtest::StateNumber(lines[i], "mode")) << "state line " << i;
        EXPECT_EQ(1, mvtest::StateNumber(lines[i], "objects")) << "state line " << i;
    }
    EXPECT_NE(m_desk.Title(m_main).find("page.orv"), std::string::npos) << m_desk.Title(m_main);
    const QImage still = m_desk.Settled(Shot(what + "-after-modes"));
    EXPECT_LT(mvtest::Changed(reopened, still, view.left(), view.top(), view.right(), view.bottom()), 0.001);

    // The picture exported before saving, alpha included.
    const QImage first(QString::fromStdString(m_exported)), again(QString::fromStdString(after));
    ASSERT_FALSE(first.isNull());
    ASSERT_EQ(again.size(), first.size());
    EXPECT_LE(LargestDifference(first, again), 1);
}

} // namespace realdocumenttest
