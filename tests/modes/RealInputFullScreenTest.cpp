// The full-screen windows and the Picture menu's frame command as a user meets them: the staged
// editor on a 1920 x 1080 virtual screen with a window manager, worked by real keys and clicks. A
// picture opened and composed; Picture > Effects... and Page > Output... take the screen's work
// area from the window manager with OK and Cancel on the screen and clickable, Escape closes them
// with nothing changed, Enter applies the chosen variant as OK does; Picture > Frame Picture... frames
// the selected picture and leaves the page's frame alone. Screenshots land in the build's
// tests/realfullscreen folder.
#include <QColor>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "tests/app/AppTestSupport.h"
#include "tests/common/RealDesk.h"
#include "tests/common/TestSupport.h"

namespace realfullscreentest {

namespace fs = std::filesystem;

using mvtest::Changed;
using mvtest::Desk;
using mvtest::DeskGeometry;

constexpr int kScreenW = 1920, kScreenH = 1080;
// Below the main window's menus and toolbars: the page.
constexpr int kPageTop = 140, kPageBottom = 1040;
// The gallery's thumbnail panel, its first variant, and the frame dialog's first frame (client
// pixels of each window).
constexpr int kFirstVariantX = 60, kFirstVariantY = 85;
constexpr int kPanelRight = 145;
constexpr int kFirstFrameX = 70, kFirstFrameY = 90;
// The frame dialog's OK, left of its Cancel.
constexpr int kFrameOkFromRight = 170, kFrameButtonReach = 55;

bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 24;
}

// A push button along the bottom edge of a window's picture, centred near column cx: the window's
// face runs along the bottom below whatever fills the window, and the button is what differs from
// the face there. An empty rectangle when no such button is drawn.
QRect ButtonAt(const QImage& win, int cx, int reach = 100)
{
    if (win.isNull() || cx < reach + 10 || cx + reach + 10 >= win.width())
        return {};
    const QRgb face = win.pixel(cx - reach, win.height() - 2);
    int top = win.height() - 1;
    while (top > 0 && Near(win.pixel(cx - reach, top - 1), face) && Near(win.pixel(cx + reach, top - 1), face))
        --top;
    QRect box;
    for (int y = top; y < win.height(); ++y)
        for (int x = cx - reach; x <= cx + reach; ++x)
            if (!Near(win.pixel(x, y), face))
                box |= QRect(x, y, 1, 1);
    // Tall enough to be a button rather than a sliver of one.
    return box.height() >= 14 ? box : QRect();
}

// The value of a key in the editor's settings file, or empty.
std::string Setting(const std::string& home, const std::string& key)
{
    const std::string conf = mvtest::ReadFile(home + "/cfg/KORVEN/Mirovel.conf");
    const size_t at = conf.find("\n" + key + "=");
    if (at == std::string::npos)
        return {};
    const size_t from = at + key.size() + 2;
    return conf.substr(from, conf.find('\n', from) - from);
}

TEST(RealInputFullScreen, GalleryAndOutputFitTheScreenAndFramePictureFramesThePicture)
{
    MIROVEL_NEEDS_STAGED_DESK();
    mvtest::ShotNames shot("realfullscreen");
    const std::string out = shot.Dir();
    const std::string home = mvtest::DeskHome("realfullscreen", {"pictures"});
    const std::string photo = home + "/pictures/garden.jpg";
    int status = 0;
    mvtest::CommandOutput("gm convert '" MIROVEL_TEST_DATA "/Garden.jpg' -resize '640x400!' -quality 92 '" +
                              photo + "'",
                          &status);
    ASSERT_EQ(0, status);

    Desk desk;
    ASSERT_TRUE(desk.Start(home, kScreenW, kScreenH)) << "no virtual display with a window manager";
    desk.StartEditor(home, home + "/stderr.txt", {.args = "'" + photo + "'"});
    const std::string main = desk.MainWindow();
    ASSERT_FALSE(main.empty()) << "the editor's window never came up maximised";
    ASSERT_TRUE(mvtest::WaitShown([&] { return desk.Title(main).find("garden.jpg") != std::string::npos; }));
    desk.Settled(shot("opened"));

    // Picture > Refine, Picture > Compose: the picture becomes the page's selected object.
    auto pictureMenu = [&](const std::string& item) {
        EXPECT_TRUE(desk.OpenMenu(main, "alt+c")) << "the Picture menu did not open";
        desk.Key(item);
    };
    pictureMenu("r");
    desk.Settled(shot("refining"));
    pictureMenu("c");
    ASSERT_TRUE(mvtest::WaitShown([&] { return desk.Title(main).find("Untitled") != std::string::npos; }))
        << "Compose did not take";
    // The selected picture's toolbar joins the bars as a menu opens: the page's place is taken after.
    EXPECT_TRUE(desk.OpenMenu(main, "alt+c")) << "the Picture menu did not open";
    desk.Key("Escape");
    mvtest::WaitShown([&] { return desk.OpenMenus() == 0; });
    QImage page = desk.Settled(shot("composed"));

    // A full-screen window: on the screen whole, as the window manager's maximised state gives it.
    auto onScreen = [&](const std::string& id, const std::string& what) {
        // The manager marks the state first and gives the size after.
        mvtest::WaitShown([&] {
            const DeskGeometry w = desk.Frame(id);
            return w.x >= 0 && w.y >= 0 && w.x + w.width <= kScreenW && w.y + w.height <= kScreenH;
        });
        const DeskGeometry g = desk.Frame(id);
        EXPECT_TRUE(desk.Maximized(id)) << what << " is not maximised by the window manager";
        EXPECT_GE(g.x, 0) << what << " " << g;
        EXPECT_GE(g.y, 0) << what << " " << g;
        EXPECT_LE(g.x + g.width, kScreenW) << what << " " << g;
        EXPECT_LE(g.y + g.height, kScreenH) << what << " " << g;
        EXPECT_GT(g.width, kScreenW * 9 / 10) << what << " " << g;
        EXPECT_GT(g.height, kScreenH * 9 / 10) << what << " " << g;
        return g;
    };
    // A button of the window, found in its picture: its rectangle on the screen, inside the screen.
    auto button = [&](const std::string& id, const QImage& picture, double at, const std::string& what) {
        const DeskGeometry g = desk.Frame(id);
        const QRect b = ButtonAt(picture, static_cast<int>(at * picture.width()));
        EXPECT_FALSE(b.isEmpty()) << what << " is not wholly in the window's picture";
        const QRect onScreenRect = b.translated(g.x, g.y);
        EXPECT_TRUE(QRect(0, 0, kScreenW, kScreenH).contains(onScreenRect))
            << what << " at " << onScreenRect.x() << "," << onScreenRect.y() << " " << onScreenRect.width() << "x"
            << onScreenRect.height();
        return onScreenRect;
    };
    auto openGallery = [&](const std::string& what, QImage* picture) {
        pictureMenu("f");
        const std::string id = desk.WaitWindow("Effect gallery");
        if (id.empty() || !mvtest::WaitShown([&] { return desk.Maximized(id); }))
            return std::string();
        *picture = desk.SettledWindow(id, shot(what));
        return id;
    };
    const double kOkAt = 0.382, kCancelAt = 1 - 0.382;

    // ---- the gallery: OK and Cancel on the screen; Cancel clicked closes it ----
    QImage gallery;
    std::string id = openGallery("gallery", &gallery);
    ASSERT_FALSE(id.empty()) << "Picture > Effects... showed no maximised gallery";
    onScreen(id, "the gallery");
    const QRect ok = button(id, gallery, kOkAt, "the gallery's OK");
    const QRect cancel = button(id, gallery, kCancelAt, "the gallery's Cancel");
    EXPECT_LT(ok.right(), cancel.left());
    EXPECT_EQ(ok.top(), cancel.top());
    desk.Click(cancel.center().x(), cancel.center().y());
    ASSERT_TRUE(desk.WaitGone(id)) << "Cancel did not close the gallery";
    EXPECT_EQ(0, Changed(desk.Settled(shot("gallery-cancelled")), page, 0, kPageTop, kScreenW, kPageBottom));

    // ---- Escape closes it with nothing changed ----
    id = openGallery("gallery-again", &gallery);
    ASSERT_FALSE(id.empty());
    desk.Key("Escape");
    ASSERT_TRUE(desk.WaitGone(id)) << "Escape did not close the gallery";
    EXPECT_EQ(0, Changed(desk.Settled(shot("gallery-escaped")), page, 0, kPageTop, kScreenW, kPageBottom));

    // ---- a variant chosen, then Enter: the gallery's default button, OK, applies the effect ----
    id = openGallery("gallery-third", &gallery);
    ASSERT_FALSE(id.empty());
    const DeskGeometry g = desk.Frame(id);
    desk.Click(g.x + kFirstVariantX, g.y + kFirstVariantY);
    ASSERT_TRUE(mvtest::WaitShown([&] {
        const QImage chosen = desk.Shot(out + "/chosen.png", id);
        return Changed(chosen, gallery, kPanelRight + 20, 60, chosen.width(), chosen.height() - 60) > 0.2;
    })) << "the chosen variant did not reach the picture";
    desk.Key("Return");
    ASSERT_TRUE(desk.WaitGone(id)) << "Enter left the gallery open";
    fs::remove(out + "/chosen.png");
    // The page takes the changed picture once the gallery has written it back.
    EXPECT_TRUE(mvtest::WaitShown([&] {
        return Changed(desk.Shot(out + "/page.png"), page, 0, kPageTop, kScreenW, kPageBottom) > 0.03;
    })) << "the effect did not reach the page";
    page = desk.Settled(shot("effect-applied"));

    // ---- Page > Output...: OK on the screen; Escape closes, OK clicked closes ----
    auto openOutput = [&](const std::string& what, QImage* picture) {
        EXPECT_TRUE(desk.OpenMenu(main, "alt+p")) << "the Page menu did not open";
        desk.Key("o");
        const std::string oid = desk.WaitWindow("Output area");
        if (oid.empty() || !mvtest::WaitShown([&] { return desk.Maximized(oid); }))
            return std::string();
        *picture = desk.SettledWindow(oid, shot(what));
        return oid;
    };
    QImage output;
    id = openOutput("output", &output);
    ASSERT_FALSE(id.empty()) << "Page > Output... showed no maximised area dialog";
    onScreen(id, "the Output area");
    button(id, output, 0.5, "the Output area's OK");
    desk.Key("Escape");
    ASSERT_TRUE(desk.WaitGone(id)) << "Escape did not close the Output area";
    EXPECT_EQ(0, Changed(desk.Settled(shot("output-escaped")), page, 0, kPageTop, kScreenW, kPageBottom));
    id = openOutput("output-again", &output);
    ASSERT_FALSE(id.empty());
    const QRect outputOk = button(id, output, 0.5, "the Output area's OK");
    desk.Click(outputOk.center().x(), outputOk.center().y());
    ASSERT_TRUE(desk.WaitGone(id)) << "OK did not close the Output area";
    EXPECT_EQ(0, Changed(desk.Settled(shot("output-closed")), page, 0, kPageTop, kScreenW, kPageBottom));

    // ---- Picture > Frame Picture...: the selected picture gets the frame, the page does not ----
    const std::string pageFrame = Setting(home, "Paper%20Frame");
    pictureMenu("a");
    const std::string frame = desk.WaitWindow("Frame");
    ASSERT_FALSE(frame.empty()) << "Picture > Frame Picture... showed no frame dialog";
    ASSERT_TRUE(desk.WaitDrawn(frame, shot("frame-dialog")));
    const DeskGeometry f = desk.Frame(frame);
    const QImage frameBefore = desk.SettledWindow(frame, out + "/frame.png");
    desk.Click(f.x + kFirstFrameX, f.y + kFirstFrameY);
    // The preview takes the frame round the picture.
    EXPECT_TRUE(mvtest::WaitShown([&] {
        return Changed(desk.Shot(out + "/frame.png", frame), frameBefore, f.width / 2, 0, f.width, f.height - 50) >
               0.05;
    })) << "the frame did not reach the preview";
    fs::remove(out + "/frame.png");
    const QImage frameChosen = desk.SettledWindow(frame, shot("frame-chosen"));
    const QRect frameOk = ButtonAt(frameChosen, frameChosen.width() - kFrameOkFromRight, kFrameButtonReach);
    ASSERT_FALSE(frameOk.isEmpty()) << "no OK in the frame dialog";
    desk.Click(f.x + frameOk.center().x(), f.y + frameOk.center().y());
    ASSERT_TRUE(desk.WaitGone(frame)) << "OK did not close the frame dialog";
    EXPECT_TRUE(mvtest::WaitShown([&] {
        return Changed(desk.Shot(out + "/page.png"), page, 0, kPageTop, kScreenW, kPageBottom) > 0.01;
    })) << "the picture got no frame";
    fs::remove(out + "/page.png");
    desk.Settled(shot("framed"));
    EXPECT_EQ(pageFrame, Setting(home, "Paper%20Frame")) << "the page's frame changed";

    EXPECT_EQ(std::string::npos, mvtest::ReadFile(home + "/stderr.txt").find("QPainter::begin"));
}

} // namespace realfullscreentest

namespace realfullscreentest {

TEST(RealInputFullScreen, ThePreviewPaneFloatsMaximisedOnF11AndDocksBackOnF11)
{
    MIROVEL_NEEDS_STAGED_DESK();
    mvtest::ShotNames shot("realpreviewfloat");
    const std::string home = mvtest::DeskHome("realpreviewfloat");
    Desk desk;
    ASSERT_TRUE(desk.Start(home, kScreenW, kScreenH)) << "no virtual display with a window manager";
    desk.StartEditor(home, home + "/stderr.txt");
    const std::string main = desk.MainWindow();
    ASSERT_FALSE(main.empty()) << "the editor's window never came up maximised";
    desk.Settled(shot("started"));

    // View > Browser, then View > Browse Mode: the preview pane shows the browser's picture.
    ASSERT_TRUE(desk.OpenMenu(main, "alt+v"));
    desk.Key("r");
    const QImage before = desk.Settled(shot("browser"));
    ASSERT_TRUE(desk.OpenMenu(main, "alt+v"));
    desk.Key("w");
    ASSERT_TRUE(mvtest::WaitShown([&] {
        return Changed(desk.Shot(home + "/mode.png"), before, 0, kPageTop, kScreenW, kPageBottom) > 0.1;
    })) << "browse mode did not take";
    const QImage browsing = desk.Settled(shot("browsing"));

    // F11: the pane floats in a window of its own, maximised by the window manager, on the screen whole.
    desk.Run("xdotool windowactivate --sync " + main);
    desk.Key("F11");
    const std::string pane = desk.WaitWindow("Picture");
    ASSERT_FALSE(pane.empty()) << "F11 did not float the preview pane";
    ASSERT_TRUE(mvtest::WaitShown([&] { return desk.Maximized(pane); })) << "the floating pane is not maximised";
    // The manager marks the state first and gives the size after.
    mvtest::WaitShown([&] {
        const DeskGeometry g = desk.Frame(pane);
        return g.x >= 0 && g.y >= 0 && g.x + g.width <= kScreenW && g.y + g.height <= kScreenH;
    });
    const DeskGeometry g = desk.Frame(pane);
    EXPECT_GT(g.width, kScreenW * 9 / 10) << g;
    EXPECT_GT(g.height, kScreenH * 9 / 10) << g;
    EXPECT_GE(g.x, 0) << g;
    EXPECT_GE(g.y, 0) << g;
    EXPECT_LE(g.x + g.width, kScreenW) << g;
    EXPECT_LE(g.y + g.height, kScreenH) << g;
    // Drawn over what lay there: the pane's picture fills the screen where the browser was.
    EXPECT_TRUE(mvtest::WaitShown([&] {
        const QImage now = desk.Shot(home + "/floating.png", pane);
        return now.size() == QSize(g.width, g.height) &&
               Changed(now, browsing.copy(g.x, g.y, g.width, g.height), 0, 0, g.width, g.height) > 0.2;
    })) << "the floating pane was never drawn";
    desk.Shot(shot("floating"), pane);

    // F11 again, with the floating pane in front: the pane docks back.
    desk.Key("F11");
    EXPECT_TRUE(desk.WaitGone(pane)) << "F11 did not dock the pane back";
    desk.Settled(shot("docked"));
}

} // namespace realfullscreentest
