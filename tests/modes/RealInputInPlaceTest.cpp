// Editing in place on the staged editor under a virtual X display with a window manager, worked by
// real keys and clicks (xdotool): text typed into a text box undoes back to the text as it was and
// redoes to the edit; a picture opened in place keeps its place and size after a click on its
// hatched frame and a click outside; Delete in a picture open in place erases its selection at
// once. Keys on the page: Tab walks to the object above and Delete then takes it, also when typed
// as the Export dialog closes. After the editing ends, by a click on the desk or by Escape, the
// page has the keys; the Layers pane shows what Tab selects. An export while a picture is open
// writes the page as after Escape, and the PNG name offered for a transparent desktop is asked
// about before it replaces a file. Screenshots land in the build's tests/realinplace folder.
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tests/common/RealDesk.h"
#include "tests/modes/RealCardDesk.h"

namespace realinplacetest {

namespace fs = std::filesystem;

using realcard::State;
using mvtest::StateNumber;
using mvtest::StateRect;

// The hatched frame of a control open in place, in pixels around its place.
constexpr int kFrameBorder = 5;

class RealInputInPlace : public ::testing::Test {
protected:
    void SetUp() override
    {
        MIROVEL_NEEDS_STAGED_DESK();
        m_home = mvtest::DeskHome("realinplace", {"pictures"});
        m_shot = mvtest::TestShotNames("realinplace");
        ASSERT_TRUE(m_desk.Start(m_home)) << "no virtual display with a window manager";
        m_card = std::make_unique<realcard::CardDesk>(m_desk, *m_shot, m_home + "/state");
        m_main = m_card->StartEditor(m_home, m_home + "/stderr.txt", "started");
        ASSERT_FALSE(m_main.empty()) << "the editor's window never came up maximised";
        ASSERT_TRUE(Until([](const State& s) { return s.count("mode") != 0; })) << "the editor wrote no state";
    }
    bool Until(const std::function<bool(const State&)>& shown) const { return m_card->Until(shown); }
    State Now() const { return m_card->Now(); }
    bool InPlace(bool open) const
    {
        return Until([open](const State& s) { return StateNumber(s, "inplace") == (open ? 1 : 0); });
    }
    // Whether the page comes to show what it showed before, pixel for pixel.
    ::testing::AssertionResult PageShows(const QImage& expected, const std::string& what)
    {
        QImage now;
        if (mvtest::WaitShown([&] {
                now = Page(what);
                return mvtest::Changed(now, expected, 0, 0, now.width(), now.height()) == 0;
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the page differs in "
                                             << mvtest::Changed(now, expected, 0, 0, now.width(), now.height()) * 100
                                             << " % of its pixels";
    }
    static std::string Line(const State& s)
    {
        std::string line;
        for (const auto& [k, v] : s)
            line += k + "=" + v + " ";
        return line;
    }
    // A photograph opened, refined and composed: a page with its picture.
    void ComposePhoto()
    {
        const std::string photo = m_home + "/pictures/card.jpg";
        ASSERT_TRUE(mvtest::CardPhoto(photo, 800, 600, 250, 200, 550, 400));
        ASSERT_TRUE(m_card->Open(m_main, photo, "open-photo"));
        ASSERT_TRUE(Until([](const State& s) { return StateNumber(s, "mode") == 0; })) << "the photo did not open";
        m_desk.Key("alt+c r");
        ASSERT_TRUE(Until([](const State& s) { return StateNumber(s, "mode") == 1; })) << "Refine did not take";
        m_desk.Key("alt+c c");
        ASSERT_TRUE(Until([](const State& s) { return StateNumber(s, "mode") == 2 && StateNumber(s, "objects") == 1; }))
            << "Compose put no page up";
    }
    // A photograph composed, fitted to the view and its picture opened in place by a double-click:
    // where the picture lies on the screen.
    void OpenComposedPictureInPlace(QRect& picture)
    {
        ComposePhoto();
        m_desk.Run("xdotool windowactivate --sync " + m_main);
        m_desk.Key("ctrl+0");
        m_desk.Settled((*m_shot)("fit"));
        picture = StateRect(Now(), "objrect");
        ASSERT_FALSE(picture.isEmpty());
        m_desk.Click(picture.center().x(), picture.center().y());
        ASSERT_TRUE(Until([](const State& s) { return StateNumber(s, "selected") == 1; }))
            << "the click selected nothing";
        m_desk.Click(picture.center().x(), picture.center().y(), 1, 2);
        ASSERT_TRUE(InPlace(true)) << "the double-click did not open the picture in place";
        ASSERT_FALSE(m_desk.WaitWindow("Toolbox").empty())
            << "no toolbox came with the editing: " << m_desk.WindowsSeen();
    }
    // A page with a cut-out picture, saved, opened again as a document and fitted to the view.
    void ReopenCardPage()
    {
        const std::string photo = m_home + "/pictures/card.jpg";
        ASSERT_TRUE(mvtest::CardPhoto(photo, 1600, 1200, 500, 400, 1100, 800));
        ASSERT_TRUE(m_card->Open(m_main, photo, "open-photo"));
        ASSERT_TRUE(m_card->ComposeCard(m_main, "card.jpg", "card"));
        const std::string document = m_home + "/pictures/page.orv";
        ASSERT_TRUE(m_card->SaveAs(m_main, document, "save-as"));
        ASSERT_TRUE(m_card->Open(m_main, document, "open-document"));
        ASSERT_TRUE(Until([](const State& s) { return StateNumber(s, "mode") == 2 && StateNumber(s, "objects") == 1; }))
            << "the document did not open on its page";
        m_desk.Run("xdotool windowactivate --sync " + m_main);
        m_desk.Key("ctrl+0");
        m_desk.Settled((*m_shot)("fit"));
    }
    // The page as the view shows it once the screen is at rest.
    QImage Page(const std::string& what)
    {
        const QImage screen = m_desk.Settled((*m_shot)(what));
        return screen.copy(StateRect(Now(), "viewrect"));
    }

    mvtest::Desk m_desk;
    std::string m_home, m_main;
    std::unique_ptr<mvtest::ShotNames> m_shot;
    std::unique_ptr<realcard::CardDesk> m_card;
};

TEST_F(RealInputInPlace, TextTypedInPlaceUndoesToTheTextAsItWasAndRedoesToTheEdit)
{
    // A text box on a page with a word in it, selected.
    ComposePhoto();
    m_desk.Run("xdotool windowactivate --sync " + m_main);
    m_desk.Key("alt+i t");
    ASSERT_TRUE(Until([](const State& s) {
        return StateNumber(s, "kind") == 6 && StateNumber(s, "inplace") == 1 && StateNumber(s, "mode") == 2;
    })) << "Insert > Text Box put no text box up for editing";
    m_desk.Type("Hello");
    m_desk.Key("Escape");
    ASSERT_TRUE(InPlace(false)) << "Escape did not end the editing";
    const QRect box = StateRect(Now(), "objrect");
    ASSERT_FALSE(box.isEmpty());
    m_desk.Click(box.center().x(), box.center().y());
    ASSERT_TRUE(Until([](const State& s) { return StateNumber(s, "selected") == 1; })) << "the click selected nothing";
    const QImage before = Page("before");

    // Double-click, type, click outside on the page.
    m_desk.Click(box.center().x(), box.center().y(), 1, 2);
    ASSERT_TRUE(InPlace(true)) << "the double-click did not open the text for editing";
    m_desk.Type(" EDITED");
    m_desk.Settled((*m_shot)("typed"));
    const QRect view = StateRect(Now(), "viewrect");
    m_desk.Click(view.left() + 30, view.bottom() - 30);
    ASSERT_TRUE(InPlace(false)) << "the click outside did not end the editing";
    m_desk.Click(box.center().x(), box.center().y());
    ASSERT_TRUE(Until([](const State& s) { return StateNumber(s, "selected") == 1; }));
    const QImage edited = Page("edited");
    ASSERT_GT(mvtest::Changed(edited, before, 0, 0, edited.width(), edited.height()), 0)
        << "the typed text does not show";

    // Ctrl+Z reopens the editing with the edit, a second one gives the text back as it was.
    m_desk.Key("ctrl+z");
    ASSERT_TRUE(InPlace(true)) << "the first Ctrl+Z did not open the editing again";
    m_desk.Key("ctrl+z");
    ASSERT_TRUE(InPlace(false)) << "the second Ctrl+Z did not close the editing";
    EXPECT_TRUE(PageShows(before, "undone")) << "after undo, against the page before the double-click";

    // Ctrl+Y gives the edit back in the editing, a second one closes it with the edit kept.
    m_desk.Key("ctrl+y");
    ASSERT_TRUE(InPlace(true)) << "Ctrl+Y did not open the editing again";
    m_desk.Key("ctrl+y");
    ASSERT_TRUE(InPlace(false)) << "the second Ctrl+Y did not close the editing";
    EXPECT_TRUE(PageShows(edited, "redone")) << "after redo, against the edited page";
}

// A suite of its own, so that each stays well inside its time limit on a loaded machine.
class RealInputInPlaceFrame : public RealInputInPlace {};

TEST_F(RealInputInPlaceFrame, APictureOpenInPlaceKeepsItsPlaceAfterAClickOnItsFrameAndOneOutside)
{
    // A page with a cut-out picture, saved and opened again as a document.
    ASSERT_NO_FATAL_FAILURE(ReopenCardPage());
    const State fitted = Now();
    const QRect picture = StateRect(fitted, "objrect");
    ASSERT_FALSE(picture.isEmpty());
    // The picture's place on the page, in page units.
    auto onPage = [](const State& s) {
        return QRect(QPoint(StateNumber(s, "objleft"), StateNumber(s, "objtop")),
                     QPoint(StateNumber(s, "objright") - 1, StateNumber(s, "objbottom") - 1));
    };
    const QRect pagePlace = onPage(fitted);

    // Selected, then opened in place: its hatched frame round it and the picture's toolbox up.
    m_desk.Click(picture.center().x(), picture.center().y());
    ASSERT_TRUE(Until([](const State& s) { return StateNumber(s, "selected") == 1; })) << "the click selected nothing";
    const QRect view = StateRect(Now(), "viewrect");
    State open;
    auto openInPlace = [&](const std::string& what) {
        m_desk.Click(picture.center().x(), picture.center().y(), 1, 2);
        if (!InPlace(true))
            return ::testing::AssertionFailure() << "the double-click did not open the picture in place";
        if (m_desk.WaitWindow("Toolbox").empty())
            return ::testing::AssertionFailure() << "no toolbox came with the editing: " << m_desk.WindowsSeen();
        m_desk.Settled((*m_shot)(what));
        open = Now();
        return ::testing::AssertionSuccess();
    };
    // A click on the grey area beside the page ends the editing: the picture stays where and as
    // large as it was on the page, the zoom still fits, and the toolbox goes. (The status bar comes
    // back with the end of the editing, so a fitted view fits again to its height.)
    auto closeOutside = [&](const std::string& what) {
        const QRect place = StateRect(open, "objrect");
        const QPoint outside = place.contains(view.left() + 4, view.bottom() - 4) ? QPoint(view.right() - 4, view.bottom() - 4)
                                                                                  : QPoint(view.left() + 4, view.bottom() - 4);
        m_desk.Click(outside.x(), outside.y());
        ASSERT_TRUE(InPlace(false)) << "the click outside did not end the editing: " << Line(Now());
        EXPECT_TRUE(mvtest::WaitShown([&] { return m_desk.FindWindow("Toolbox").empty(); }))
            << "the toolbox stayed after the editing ended: " << m_desk.WindowsSeen();
        m_desk.Settled((*m_shot)(what));
        const State closed = Now();
        EXPECT_EQ(onPage(closed), pagePlace) << "the picture moved or changed its size on the page";
        EXPECT_EQ(StateNumber(closed, "zoomfit"), StateNumber(open, "zoomfit")) << "the zoom left or took the fit";
        EXPECT_TRUE(view.contains(StateRect(closed, "objrect").center()))
            << "the picture left the view: " << Line(closed);
    };
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(openInPlace("in-place-" + std::to_string(round)));
        closeOutside("closed-" + std::to_string(round));
    }

    // One click on the frame's right border where the view shows it, without a drag: nothing moves.
    ASSERT_TRUE(openInPlace("in-place"));
    const QRect place = StateRect(open, "objrect");
    ASSERT_FALSE(place.isEmpty());
    const int borderX = std::min(place.right() + 1 + kFrameBorder / 2, view.right() - kFrameBorder / 2);
    m_desk.Click(borderX, (std::max(place.top(), view.top()) + std::min(place.bottom(), view.bottom())) / 2);
    m_desk.Settled((*m_shot)("frame-clicked"));
    EXPECT_EQ(StateRect(Now(), "objrect"), place) << "a click on the frame moved or sized the picture: " << Line(Now());
    closeOutside("closed");
}

// A suite of its own, so that each stays well inside its time limit on a loaded machine.
class RealInputInPlacePage : public RealInputInPlace {};

TEST_F(RealInputInPlacePage, TabSelectsTheObjectAboveAndDeleteTakesItAlsoAsTheExportDialogCloses)
{
    // A cut-out at the bottom, a text box over it, the text box selected.
    ComposePhoto();
    m_desk.Run("xdotool windowactivate --sync " + m_main);
    m_desk.Key("alt+i t");
    ASSERT_TRUE(Until([](const State& s) {
        return StateNumber(s, "kind") == 6 && StateNumber(s, "inplace") == 1;
    })) << "Insert > Text Box put no text box up for editing";
    m_desk.Type("Hello");
    m_desk.Key("Escape");
    ASSERT_TRUE(Until([](const State& s) {
        return StateNumber(s, "inplace") == 0 && StateNumber(s, "objects") == 2 &&
               StateNumber(s, "selindex") == 1;
    })) << "the text box is not the one selected: "
        << Line(Now());
    const QRect cutout = StateRect(Now(), "rects"); // the bottom object's place
    ASSERT_FALSE(cutout.isEmpty());
    // The cut-out's top-left corner on the screen, where its handle shows once it is selected.
    auto corner = [&](const QImage& screen) {
        return screen.copy(cutout.left() - kFrameBorder, cutout.top() - kFrameBorder, 2 * kFrameBorder + 1,
                           2 * kFrameBorder + 1);
    };
    const QImage textSelected = corner(m_desk.Settled((*m_shot)("text-selected")));

    // Tab: the cut-out alone is selected, with its handles, and the keys stay on the page.
    m_desk.Key("Tab");
    ASSERT_TRUE(Until([](const State& s) {
        return StateNumber(s, "selected") == 1 && StateNumber(s, "selindex") == 0;
    })) << "Tab did not select the cut-out: "
        << Line(Now());
    EXPECT_EQ(StateNumber(Now(), "viewfocus"), 1) << "Tab took the keys away from the page";
    EXPECT_TRUE(mvtest::WaitShown([&] {
        const QImage now = corner(m_desk.Settled((*m_shot)("tab")));
        return mvtest::Changed(now, textSelected, 0, 0, now.width(), now.height()) > 0;
    })) << "no handle shows at the cut-out's corner";

    // Delete takes the cut-out, Ctrl+Z gives it back.
    m_desk.Key("Delete");
    ASSERT_TRUE(Until([](const State& s) {
        return StateNumber(s, "objects") == 1 && StateNumber(s, "firstkind") == 6;
    })) << "Delete did not take the cut-out: "
        << Line(Now());
    m_desk.Key("ctrl+z");
    ASSERT_TRUE(Until([](const State& s) {
        return StateNumber(s, "objects") == 2 && StateNumber(s, "firstkind") == 7;
    })) << "Ctrl+Z did not give the cut-out back: "
        << Line(Now());
    m_desk.Settled((*m_shot)("undone"));

    // One object selected; the Export dialog closed by Escape and Delete typed 12 ms after it, once
    // as the editor takes them and once while it is busy: the Delete then waits behind the Escape
    // for the dialog that is about to close.
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "busy editor" : "idle editor");
        const int before = StateNumber(Now(), "objects");
        m_desk.Key("Tab");
        ASSERT_TRUE(Until([](const State& s) { return StateNumber(s, "selected") == 1; }));
        const std::string dialog = m_desk.OpenDialog(m_main, "ctrl+e", "Export", (*m_shot)("export-dialog"));
        ASSERT_FALSE(dialog.empty()) << "Ctrl+E showed no export dialog";
        m_desk.HoldEditor(busy);
        m_desk.Run("xdotool key --delay 12 Escape Delete");
        m_desk.HoldEditor(false);
        ASSERT_TRUE(m_desk.WaitGone(dialog)) << "Escape did not close the export dialog";
        EXPECT_TRUE(Until([before](const State& s) { return StateNumber(s, "objects") == before - 1; }))
            << "the Delete typed as the dialog closed was lost: " << Line(Now());
        m_desk.Settled((*m_shot)("deleted-after-export"));
        m_desk.Key("ctrl+z");
        ASSERT_TRUE(Until([before](const State& s) { return StateNumber(s, "objects") == before; }));
    }
}

TEST_F(RealInputInPlacePage, DeleteInAPictureOpenInPlaceErasesItsSelectionAtOnce)
{
    QRect picture;
    ASSERT_NO_FATAL_FAILURE(OpenComposedPictureInPlace(picture));

    // A rectangle dragged in the middle of the picture, then Delete, with no click elsewhere.
    const QRect band(picture.center() - QPoint(picture.width() / 4, picture.height() / 4),
                     picture.center() + QPoint(picture.width() / 4, picture.height() / 4));
    m_desk.Drag({{band.left(), band.top()}, {band.right(), band.bottom()}});
    // Inside the band, clear of its moving outline.
    const QRect inside =
        band.adjusted(2 * kFrameBorder, 2 * kFrameBorder, -2 * kFrameBorder, -2 * kFrameBorder);
    const QImage selected = m_desk.Settled((*m_shot)("selection")).copy(inside);
    m_desk.Key("Delete");
    EXPECT_TRUE(mvtest::WaitShown([&] {
        const QImage now = m_desk.Shot((*m_shot)("deleted")).copy(inside);
        return mvtest::Changed(now, selected, 0, 0, now.width(), now.height()) > 0.9;
    })) << "Delete left the selection's pixels as they were";
    EXPECT_EQ(StateNumber(Now(), "inplace"), 1) << "Delete ended the editing";
    EXPECT_EQ(StateNumber(Now(), "objects"), 1) << "Delete took the picture off the page";
}

// The keys after the editing: a suite of its own, so that each stays well inside its time limit on a
// loaded machine.
class RealInputInPlaceKeys : public RealInputInPlace {};

TEST_F(RealInputInPlaceKeys, APictureLeftByAClickOnTheDeskOrByEscapeGivesTheKeysToThePage)
{
    // A reopened document's cut-out: there the toolkit's next widget after the picture was the zoom box.
    ASSERT_NO_FATAL_FAILURE(ReopenCardPage());
    const QRect picture = StateRect(Now(), "objrect");
    const QRect view = StateRect(Now(), "viewrect");
    ASSERT_FALSE(picture.isEmpty());
    // The grey desk beside the page, clear of the picture.
    const QPoint desk = picture.contains(view.left() + 4, view.bottom() - 4) ? QPoint(view.right() - 4, view.bottom() - 4)
                                                                              : QPoint(view.left() + 4, view.bottom() - 4);
    struct Way {
        const char* name;
        std::function<void()> leave;
    };
    const Way ways[] = {
        {"desk-click", [&] { m_desk.Click(desk.x(), desk.y()); }},
        {"escape", [&] { m_desk.Key("Escape"); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        m_desk.Click(picture.center().x(), picture.center().y());
        ASSERT_TRUE(Until([](const State& s) { return StateNumber(s, "selected") == 1; })) << "the click selected nothing";
        m_desk.Click(picture.center().x(), picture.center().y(), 1, 2);
        ASSERT_TRUE(InPlace(true)) << "the double-click did not open the picture in place";
        ASSERT_FALSE(m_desk.WaitWindow("Toolbox").empty()) << "no toolbox came with the editing";
        // A selection erased inside the picture, as a user does before leaving.
        const QRect band(picture.center() - QPoint(picture.width() / 8, picture.height() / 8),
                         picture.center() + QPoint(picture.width() / 8, picture.height() / 8));
        m_desk.Drag({{band.left(), band.top()}, {band.right(), band.bottom()}});
        m_desk.Key("Delete");
        m_desk.Settled((*m_shot)(std::string("erased-") + way.name));
        way.leave();
        ASSERT_TRUE(InPlace(false)) << "the editing did not end: " << Line(Now());
        m_desk.Settled((*m_shot)(std::string("left-") + way.name));
        EXPECT_TRUE(Until([](const State& s) { return StateNumber(s, "viewfocus") == 1; }))
            << "the page does not have the keys: " << Line(Now());
        if (StateNumber(Now(), "selected") == 0) {
            // The click on the desk took the selection: Tab gives it back from the keyboard.
            m_desk.Key("Tab");
            ASSERT_TRUE(Until([](const State& s) { return StateNumber(s, "selected") == 1; }));
        }
        m_desk.Key("Delete");
        EXPECT_TRUE(Until([](const State& s) { return StateNumber(s, "objects") == 0; }))
            << "Delete did not delete the picture: " << Line(Now());
        m_desk.Key("ctrl+z");
        ASSERT_TRUE(Until([](const State& s) { return StateNumber(s, "objects") == 1; }))
            << "Ctrl+Z did not give the picture back: " << Line(Now());
    }
}

TEST_F(RealInputInPlaceKeys, TheLayersPaneShowsTheObjectTabSelects)
{
    // A cut-out at the bottom, a text box over it, the text box selected, the Layers pane shown.
    ComposePhoto();
    m_desk.Run("xdotool windowactivate --sync " + m_main);
    m_desk.Key("alt+i t");
    ASSERT_TRUE(Until([](const State& s) { return StateNumber(s, "kind") == 6 && StateNumber(s, "inplace") == 1; }))
        << "Insert > Text Box put no text box up for editing";
    m_desk.Type("Hello");
    m_desk.Key("Escape");
    ASSERT_TRUE(Until([](const State& s) { return StateNumber(s, "inplace") == 0 && StateNumber(s, "objects") == 2; }));
    ASSERT_TRUE(m_desk.OpenMenu(m_main, "alt+v"));
    m_desk.Key("l");
    ASSERT_TRUE(Until([](const State& s) { return StateNumber(s, "layeritems") == 2; }))
        << "View > Layers showed no list of the two objects: " << Line(Now());
    // The objects selected on the page and those the pane highlights, by their places from the bottom.
    auto both = [](const State& s, const std::string& want) {
        return s.count("pagesel") && s.count("layersel") && s.at("pagesel") == want && s.at("layersel") == want;
    };
    ASSERT_TRUE(Until([&](const State& s) { return both(s, "1"); }))
        << "the pane does not show the text box selected: " << Line(Now());
    m_desk.Run("xdotool windowactivate --sync " + m_main);

    // Tab walks round the two objects from the page; the pane highlights each as it is selected.
    for (const char* expected : {"0", "1", "0"}) {
        SCOPED_TRACE(expected);
        m_desk.Key("Tab");
        const std::string want = expected;
        EXPECT_TRUE(Until([&](const State& s) { return both(s, want); }))
            << "the pane and the page part: " << Line(Now());
        m_desk.Settled((*m_shot)(std::string("tab-") + expected));
    }
}

// The export of a page with a picture open for editing: a suite of its own, as above.
class RealInputInPlaceExport : public RealInputInPlace {};

TEST_F(RealInputInPlaceExport, AnExportWhileAPictureIsOpenForEditingWritesThePageAsAfterEscape)
{
    QRect picture;
    ASSERT_NO_FATAL_FAILURE(OpenComposedPictureInPlace(picture));
    m_desk.Settled((*m_shot)("open"));

    const std::string open = m_home + "/pictures/open.png", closed = m_home + "/pictures/closed.png";
    ASSERT_TRUE(m_card->Export(m_main, open, "export-open")) << "the export while editing wrote nothing";
    EXPECT_EQ(1, StateNumber(Now(), "inplace")) << "the export ended the editing";
    m_desk.Run("xdotool windowactivate --sync " + m_main);
    m_desk.Key("Escape");
    ASSERT_TRUE(InPlace(false)) << "Escape did not end the editing";
    ASSERT_TRUE(m_card->Export(m_main, closed, "export-closed"));

    const QImage a(QString::fromStdString(open)), b(QString::fromStdString(closed));
    ASSERT_FALSE(a.isNull());
    ASSERT_EQ(a.size(), b.size());
    long differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            differing += std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
                         std::abs(qBlue(p) - qBlue(q)) > 8 || std::abs(qAlpha(p) - qAlpha(q)) > 8;
        }
    EXPECT_EQ(0, differing) << "of " << a.width() * a.height() << " pixels differ from the export after Escape";
}

// A transparent desktop: the export typed as a JPEG is offered as a PNG, and that name, which
// exists, is asked about before it is replaced.
TEST_F(RealInputInPlaceExport, ThePngNameOfferedForATransparentDesktopIsAskedAboutBeforeItIsReplaced)
{
    ComposePhoto();
    const std::string typed = m_home + "/pictures/page.jpg", png = m_home + "/pictures/page.png";
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "kept");
        ASSERT_TRUE(mvtest::WriteFile(png, "earlier"));
        m_desk.Run("xdotool windowactivate --sync " + m_main);
        m_desk.Key("ctrl+e");
        ASSERT_TRUE(m_card->TypeIntoDialog("Export", typed, "export")) << "no Export dialog took the name";
        // Yes, the second button from the right, to the PNG; then the replace question.
        ASSERT_TRUE(m_card->Answer(1, "png-question")) << "no question about the PNG";
        ASSERT_TRUE(m_card->Answer(replace ? 1 : 0, "replace-question")) << "no question before replacing the PNG";
        if (replace)
            EXPECT_TRUE(mvtest::WaitShown([&] { return !QImage(QString::fromStdString(png)).isNull(); }))
                << "Yes did not replace the PNG";
        else
            EXPECT_EQ("earlier", mvtest::ReadFile(png)) << "No replaced the PNG";
        EXPECT_FALSE(fs::exists(typed)) << "the typed name was written";
        m_desk.Settled((*m_shot)(replace ? "replaced" : "kept"));
    }
}

} // namespace realinplacetest
