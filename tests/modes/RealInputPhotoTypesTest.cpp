// A phone's HEIC photograph opened as a user opens it, on the staged editor under a virtual X display
// with a window manager, by real keys (xdotool): File > Open, the path typed into the file dialog,
// Enter. It opens for marking without any message and the screen shows its colour. Screenshots
// land in the build's tests/realphoto folder.
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/app/AppTestSupport.h"
#include "tests/common/PictureTypes.h"
#include "tests/common/RealDesk.h"
#include "tests/common/TestSupport.h"

namespace realphototest {

namespace fs = std::filesystem;

using State = std::map<std::string, std::string>;

// Whether the screen holds a square of side pixels of the colour (within tolerance) somewhere.
bool ShowsColour(const QImage& screen, QRgb colour, int side, int tolerance)
{
    auto near = [&](QRgb p) {
        return std::abs(qRed(p) - qRed(colour)) <= tolerance && std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
               std::abs(qBlue(p) - qBlue(colour)) <= tolerance;
    };
    for (int y = 0; y + side <= screen.height(); y += side / 2)
        for (int x = 0; x + side <= screen.width(); x += side / 2) {
            bool all = true;
            for (int dy = 0; dy < side && all; dy += 4)
                for (int dx = 0; dx < side && all; dx += 4)
                    all = near(screen.pixel(x + dx, y + dy));
            if (all)
                return true;
        }
    return false;
}

TEST(RealInputPhotoTypes, AHeicPhotoOpensByFileOpenWithItsColour)
{
    MIROVEL_NEEDS_STAGED_DESK();
    mvtest::ShotNames shot("realphoto");
    const std::string home = mvtest::DeskHome("realphoto", {"pictures"});
    // A flat colour no part of the editor's own window has.
    const unsigned char colour[3] = {200, 60, 150};
    constexpr int kW = 320, kH = 240;
    std::vector<unsigned char> rgb;
    for (int i = 0; i < kW * kH; ++i)
        rgb.insert(rgb.end(), colour, colour + 3);
    const std::string photo = home + "/pictures/phone.heic";
    ASSERT_TRUE(picturetypes::WritePicture(photo, "HEIC", kW, kH, rgb, 90));

    mvtest::Desk desk;
    ASSERT_TRUE(desk.Start(home)) << "no virtual display with a window manager";
    const mvtest::StateWatch states(home + "/state");
    const std::string main = mvtest::StartWatchedEditor(desk, home, states);
    ASSERT_FALSE(main.empty()) << "the editor's window never came up maximised with its state told";

    ASSERT_TRUE(desk.OpenTyped(main, photo, shot("open-dialog"), shot("open-typed")));
    ASSERT_TRUE(states.Until([](const State& s) {
        int l = 0, t = 0, r = 0, b = 0;
        const bool box = s.count("viewer") && std::sscanf(s.at("viewer").c_str(), "%d,%d,%d,%d", &l, &t, &r, &b) == 4;
        return mvtest::StateNumber(s, "mode") == 0 && box && r > l && b > t;
    })) << "the photo was not opened for marking; the editor said: " << mvtest::ReadFile(home + "/stderr.txt");
    // No message came up, and the screen shows the photo's colour.
    for (const auto& [id, title] : desk.EditorWindows())
        EXPECT_NE("Mirovel", title) << "a message came up";
    bool shown = false;
    mvtest::WaitShown([&] {
        shown = ShowsColour(desk.Settled(shot("opened")), qRgb(colour[0], colour[1], colour[2]), 40, 4);
        return shown;
    });
    EXPECT_TRUE(shown) << "the photo's colour is not on the screen";
    desk.StopEditor();
}

} // namespace realphototest
