// The staged editor started on a photograph in marking mode, on a virtual X display with a window
// manager, driven by real keys, clicks and drags (xdotool); screenshots are compared with the
// outline's marching ants left aside.
#pragma once

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/AppTestSupport.h"
#include "tests/common/RealDesk.h"
#include "tests/common/TestSupport.h"
#include "tests/modes/RealCardDesk.h"

namespace realcutout {

namespace fs = std::filesystem;

using State = std::map<std::string, std::string>;

using mvtest::StateRect;

// Whether the area is painted: most of its pixels are not the white of a window not yet drawn.
inline bool Painted(const QImage& screen, const QRect& area)
{
    long white = 0, all = 0;
    for (int y = area.top(); y <= area.bottom(); y += 3)
        for (int x = area.left(); x <= area.right(); x += 3, ++all)
            white += !screen.valid(x, y) || screen.pixel(x, y) == 0xFFFFFFFF;
    return all > 0 && white * 2 < all;
}

// The marching ants are black and white dashes that move on their own.
inline bool Ant(QRgb p)
{
    const int g = qGray(p);
    return (g < 30 || g > 225) && std::abs(qRed(p) - qBlue(p)) < 30;
}

// Pixels of the area that differ between the two screens, the ants of either left aside.
inline int Differing(const QImage& a, const QImage& b, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += p != q && !Ant(p) && !Ant(q);
        }
    return n;
}

// The editor started on a photograph given on its command line, in marking mode with the picture
// drawn in the cut-out pane.
class CutoutDesk : public ::testing::Test {
protected:
    void SetUp() override
    {
        MIROVEL_NEEDS_STAGED_DESK();
        m_home = mvtest::DeskHome(m_area, {"pictures"});
        m_shot = mvtest::TestShotNames(m_area);
        const std::string photo = Photo(m_home + "/pictures");
        ASSERT_FALSE(photo.empty()) << "the photograph was not written";
        ASSERT_TRUE(m_desk.Start(m_home)) << "no virtual display with a window manager";
        m_stateFile = m_home + "/state";
        m_desk.StartEditor(m_home, m_home + "/stderr.txt",
                           {.args = "'" + photo + "'", .stateFile = m_stateFile});
        m_main = m_desk.MainWindow();
        ASSERT_FALSE(m_main.empty()) << "the editor's window never came up maximised";
        ASSERT_TRUE(Until([](const State& s) {
            return mvtest::StateNumber(s, "mode") == 0 && !StateRect(s, "picture").isEmpty();
        })) << "the photograph never opened in marking mode";
        m_viewer = StateRect(Now(), "viewer");
        m_picture = StateRect(Now(), "picture");
        ASSERT_TRUE(m_picture.width() > 400 && m_picture.height() > 250)
            << "the picture is small on this screen";
        ASSERT_TRUE(mvtest::WaitShown([&] { return Painted(m_desk.Shot(Shot("opening")), m_picture); }))
            << "the photograph is not drawn in the cut-out pane";
        m_desk.Run("xdotool windowactivate --sync " + m_main);
    }

    State Now() const { return mvtest::LastState(m_stateFile); }
    bool Until(const std::function<bool(const State&)>& shown) const
    {
        return mvtest::WaitShown([&] { return shown(Now()); });
    }
    std::string Shot(const std::string& what) { return (*m_shot)(what); }
    // Whether the area of the screen comes to equal the one of the picture given (the ants aside).
    ::testing::AssertionResult Shows(const QImage& screen, const QRect& area, const std::string& what)
    {
        int differing = -1;
        if (mvtest::WaitShown([&] {
                differing = Differing(m_desk.Shot(Shot(what)), screen, area);
                return differing == 0;
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << differing << " pixels differ from the screen expected";
    }
    // Picture > Refine, then Picture > Mark, answering Yes when asked whether the refined selection
    // may go; true once marking again.
    bool RefineAndMarkAgain(bool asked);
    QImage Settled(const std::string& what) { return m_desk.Settled(Shot(what)); }
    // Menu keys in the main window: the menu of the first, then the items of the rest; true once
    // every menu has closed again.
    bool MenuKeys(const std::string& menu, const std::vector<std::string>& items)
    {
        if (const ::testing::AssertionResult opened = m_desk.OpenMenu(m_main, menu); !opened) {
            ADD_FAILURE() << opened.message();
            return false;
        }
        for (const std::string& key : items)
            m_desk.Key(key);
        return mvtest::WaitShown([&] { return m_desk.OpenMenus() == 0; });
    }
    // A point of the picture by its share of the width and height.
    std::pair<int, int> At(double fx, double fy) const
    {
        return {m_picture.left() + static_cast<int>(fx * m_picture.width()),
                m_picture.top() + static_cast<int>(fy * m_picture.height())};
    }

    // The photograph the editor starts on, written into the folder: the ladybird unless a test's
    // own; empty when it could not be written.
    virtual std::string Photo(const std::string& folder)
    {
        const std::string photo = folder + "/LadyBird.jpg";
        fs::copy_file(MIROVEL_TEST_DATA "/LadyBird.jpg", photo, fs::copy_options::overwrite_existing);
        return photo;
    }

    std::string m_area = "realcutout"; // the build's folder of screenshots
    std::unique_ptr<mvtest::ShotNames> m_shot;
    mvtest::Desk m_desk;
    std::string m_home, m_stateFile, m_main;
    QRect m_viewer, m_picture;
};

inline bool CutoutDesk::RefineAndMarkAgain(bool asked)
{
    if (!MenuKeys("alt+c", {"r"}) ||
        !Until([](const State& s) { return mvtest::StateNumber(s, "mode") == 1; })) {
        ADD_FAILURE() << "Picture > Refine did not refine";
        return false;
    }
    Settled("refining");
    if (const ::testing::AssertionResult opened = m_desk.OpenMenu(m_main, "alt+c"); !opened) {
        ADD_FAILURE() << "the Picture menu did not open: " << opened.message();
        return false;
    }
    m_desk.Key("m");
    realcard::CardDesk user(m_desk, *m_shot, m_stateFile);
    if (asked && !user.Answer(1, "back-to-marking")) {
        ADD_FAILURE() << "no question on going back to marking";
        return false;
    }
    return Until([](const State& s) { return mvtest::StateNumber(s, "mode") == 0; });
}

} // namespace realcutout
