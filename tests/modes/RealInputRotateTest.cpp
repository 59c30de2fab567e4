// Object > Rotate by Angle on the staged editor under a virtual X display with a window manager,
// worked by real keys and clicks (xdotool): the dialog shows its dial and a picture of the
// rectangle, a typed 30 turns that picture, OK turns the rectangle the same way, and Rotate +1
// then turns it one degree further that way. Screenshots land in the build's tests/realrotate.
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "tests/app/AppTestSupport.h"
#include "tests/common/RealDesk.h"
#include "tests/common/TestSupport.h"

namespace realrotatetest {

namespace fs = std::filesystem;

using State = std::map<std::string, std::string>;

using mvtest::StateRect;

bool Dark(QRgb c)
{
    return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90;
}

// The dark pixels of a part of a picture: how many, and the direction of their long axis in
// degrees, clockwise on the screen from the x axis (their second moments).
struct Ink {
    int count = 0;
    double degrees = 0;
};

Ink InkOf(const QImage& img, const QRect& part, const std::function<bool(int, int)>& skip = nullptr)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    const QRect r = part.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            if (!Dark(img.pixel(x, y)) || (skip && skip(x, y)))
                continue;
            n += 1, sx += x, sy += y, sxx += double(x) * x, syy += double(y) * y, sxy += double(x) * y;
        }
    Ink ink;
    ink.count = static_cast<int>(n);
    if (n < 2)
        return ink;
    const double vx = sxx / n - (sx / n) * (sx / n), vy = syy / n - (sy / n) * (sy / n);
    const double cxy = sxy / n - (sx / n) * (sy / n);
    ink.degrees = 0.5 * std::atan2(2 * cxy, vx - vy) * 180 / 3.14159265358979;
    return ink;
}

TEST(RealInputRotate, TheDialogShowsTheTurnedRectangleAndOkAndPlusOneTurnItThatWay)
{
    MIROVEL_NEEDS_STAGED_DESK();
    mvtest::ShotNames shot("realrotate");
    const std::string home = mvtest::DeskHome("realrotate", {"pictures"});
    const std::string stateFile = home + "/state";
    // The screenshots taken while waiting, one file overwritten.
    const std::string scratch = home + "/look.png";
    auto state = [&] { return mvtest::LastState(stateFile); };
    auto until = [&](const std::function<bool(const State&)>& ok) {
        return mvtest::WaitShown([&] { return ok(state()); });
    };

    mvtest::Desk desk;
    ASSERT_TRUE(desk.Start(home)) << "no virtual display with a window manager";
    desk.StartEditor(home, home + "/stderr.txt", {.stateFile = stateFile});
    const std::string main = desk.MainWindow();
    ASSERT_FALSE(main.empty()) << "the editor's window never came up maximised";
    ASSERT_TRUE(until([](const State& s) { return s.count("mode") != 0; })) << "the editor wrote no state";
    desk.Settled(shot("started"));

    // ---- a long, flat rectangle drawn on the page: selected, at 0 degrees ----
    desk.Run("xdotool windowactivate --sync " + main);
    desk.Key("alt+i r");
    ASSERT_TRUE(until([](const State& s) { return mvtest::StateNumber(s, "tool") == 3; })) << "no rectangle tool";
    const QRect view = StateRect(state(), "viewrect");
    ASSERT_FALSE(view.isEmpty());
    const QPoint centre = view.center();
    desk.Drag({{centre.x() - 200, centre.y() - 20}, {centre.x() + 200, centre.y() + 20}});
    ASSERT_TRUE(until([](const State& s) {
        return mvtest::StateNumber(s, "kind") == 3 && mvtest::StateNumber(s, "selected") == 1 &&
               mvtest::StateNumber(s, "angle") == 0;
    })) << "no rectangle selected on the page";
    const QRect drawn = StateRect(state(), "objrect");
    // The rectangle's outline and handles on the screen, wherever a turn takes them.
    auto onPage = [&](const QImage& img) {
        const int reach = drawn.width() / 2 + 20;
        return InkOf(img, QRect(drawn.center().x() - reach, drawn.center().y() - reach, 2 * reach, 2 * reach));
    };
    EXPECT_NEAR(onPage(desk.Settled(shot("rectangle"))).degrees, 0, 2);

    // ---- Object > Rotate by Angle: the dial, its knob and the rectangle's picture ----
    desk.Key("alt+o e");
    const std::string dialog = desk.WaitWindow("Rotate");
    ASSERT_FALSE(dialog.empty()) << "Object > Rotate by Angle opened no dialog";
    ASSERT_TRUE(desk.WaitDrawn(dialog, shot("dialog")));
    // In the dialog's client pixels: the dial's centre, its ring with the ticks and the knob at its top.
    const QPoint dial(130, 130);
    auto within = [dial](int x, int y, double from, double to) {
        const double r = std::hypot(x - dial.x(), y - dial.y());
        return r >= from && r <= to;
    };
    auto knob = [&](const QImage& img) {
        int red = 0;
        for (int y = dial.y() - 105; y <= dial.y() - 83; ++y)
            for (int x = dial.x() - 12; x <= dial.x() + 12; ++x)
                if (img.valid(x, y) && qRed(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) < 80 &&
                    qBlue(img.pixel(x, y)) < 80)
                    ++red;
        return red;
    };
    auto ring = [&](const QImage& img) {
        return InkOf(img, QRect(dial.x() - 104, dial.y() - 104, 209, 209),
                     [&](int x, int y) { return !within(x, y, 78, 104); })
            .count;
    };
    // The preview: the dark pixels well inside the dial (the ticks lie near its ring).
    auto preview = [&](const QImage& img) {
        return InkOf(img, QRect(dial.x() - 70, dial.y() - 70, 141, 141),
                     [&](int x, int y) { return !within(x, y, 0, 70); });
    };
    QImage shown;
    ASSERT_TRUE(mvtest::WaitShown([&] {
        shown = desk.Shot(scratch, dialog);
        return knob(shown) > 10 && ring(shown) > 100 && preview(shown).count > 100;
    })) << "the dialog showed no dial with its knob and the rectangle's picture (knob " << knob(shown)
        << ", ring " << ring(shown) << ", picture " << preview(shown).count << " pixels)";
    desk.Shot(shot("dialog-shown"), dialog);
    EXPECT_NEAR(preview(shown).degrees, 0, 2) << "the picture of the unturned rectangle";

    // ---- 30 typed: the picture turns clockwise by 30 degrees ----
    desk.Key("End BackSpace BackSpace BackSpace BackSpace");
    desk.Type("30");
    Ink turned;
    const bool turnedShown = mvtest::WaitShown([&] {
        turned = preview(desk.Shot(scratch, dialog));
        return turned.count > 100 && std::abs(turned.degrees - 30) < 3;
    });
    desk.Shot(shot("dialog-30"), dialog);
    ASSERT_TRUE(turnedShown) << "the typed 30 did not turn the picture: its axis lies at " << turned.degrees
                             << " degrees";

    // ---- OK: the rectangle turned on the page as the picture showed ----
    desk.Key("Return");
    ASSERT_TRUE(desk.WaitGone(dialog)) << "OK did not close the dialog";
    ASSERT_TRUE(until([](const State& s) { return mvtest::StateNumber(s, "angle") == 30; }))
        << "the rectangle was not turned to 30 degrees";
    Ink onPage30;
    ASSERT_TRUE(mvtest::WaitShown([&] {
        onPage30 = onPage(desk.Shot(scratch));
        return std::abs(onPage30.degrees - turned.degrees) < 2;
    })) << "the page shows the rectangle at " << onPage30.degrees << " degrees, the preview showed "
        << turned.degrees;
    desk.Shot(shot("turned-30"));

    // ---- Object > Rotate +1: 31 degrees, one degree further the same way ----
    desk.Key("alt+o plus");
    ASSERT_TRUE(until([](const State& s) { return mvtest::StateNumber(s, "angle") == 31; }))
        << "Rotate +1 after 30 did not give 31 degrees (state angle " << mvtest::StateNumber(state(), "angle")
        << ")";
    Ink onPage31;
    ASSERT_TRUE(mvtest::WaitShown([&] {
        onPage31 = onPage(desk.Shot(scratch));
        return onPage31.degrees - onPage30.degrees > 0.4;
    })) << "Rotate +1 turned the rectangle from " << onPage30.degrees << " to " << onPage31.degrees << " degrees";
    desk.Shot(shot("turned-31"));
    EXPECT_LT(onPage31.degrees - onPage30.degrees, 1.6);
}

} // namespace realrotatetest
