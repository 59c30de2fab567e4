// The staged editor as the real-input tests drive a page: state lines read, file dialogs typed
// into, questions answered, a photograph's card cut out and composed, pictures compared.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "tests/common/RealDesk.h"

namespace realcard {

namespace fs = std::filesystem;

using mvtest::StateRect;

// The box of the card's colour on the screen (rows and columns holding many of its pixels), looked
// for inside the area when one is given (a pane beside it may show pictures of that blue).
inline QRect CardOn(const QImage& shot, const QRect& area = QRect())
{
    const QRect in = area.isEmpty() ? shot.rect() : area & shot.rect();
    int x0 = shot.width(), y0 = shot.height(), x1 = -1, y1 = -1;
    for (int y = in.top(); y <= in.bottom(); y += 2) {
        int run = 0;
        for (int x = in.left(); x <= in.right(); ++x) {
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
inline int LargestDifference(const QImage& a, const QImage& b)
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

// The share of the pixels of the part of the shot that are coloured as a photograph is, not grey as
// the desktop's checks and the desk around the page.
inline double Coloured(const QImage& shot, const QRect& part)
{
    int all = 0, coloured = 0;
    for (int y = part.top(); y <= part.bottom(); y += 3)
        for (int x = part.left(); x <= part.right(); x += 3) {
            const QColor c = shot.pixelColor(x, y);
            ++all;
            coloured += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40;
        }
    return all ? double(coloured) / all : 0.0;
}

// The Insert picture dialog's "..." button, its first thumbnail and its OK, in the template's units.
constexpr int kInsertDialogCx = 330, kInsertDialogCy = 262;
constexpr int kInsertBrowseX = 305, kInsertBrowseY = 32, kInsertThumbX = 49, kInsertThumbY = 74;
constexpr int kInsertOkX = 209 + 27, kInsertOkY = 241 + 7;

using State = std::map<std::string, std::string>;

// The staged editor on a virtual desk with its state lines, driven as a user does: file dialogs
// typed into, questions answered, a photograph's card cut out and composed.
class CardDesk {
public:
    CardDesk(mvtest::Desk& desk, mvtest::ShotNames& shot, std::string stateFile)
        : m_desk(desk), m_shot(shot), m_states(std::move(stateFile))
    {
    }
    // The editor started on the desk with its state lines: its main window once maximised and the
    // screen at rest, or empty.
    std::string StartEditor(const std::string& home, const std::string& errors, const std::string& what)
    {
        m_desk.StartEditor(home, errors, {.stateFile = m_states.File()});
        const std::string main = m_desk.MainWindow();
        if (!main.empty())
            m_desk.Settled(m_shot(what));
        return main;
    }
    State Now() const { return m_states.Now(); }
    bool Until(const std::function<bool(const State&)>& ok) const { return m_states.Until(ok); }
    // A file dialog of File > Open, Ctrl+S or Ctrl+E: the path typed, Enter, and the dialog gone.
    ::testing::AssertionResult TypeIntoDialog(const std::string& title, const std::string& path, const std::string& what)
    {
        return m_desk.TypeIntoFileDialog(title, path, m_shot(what), m_shot(what + "-typed"));
    }
    // File > Open with a typed path.
    ::testing::AssertionResult Open(const std::string& main, const std::string& path, const std::string& what)
    {
        return m_desk.OpenTyped(main, path, m_shot(what), m_shot(what + "-typed"));
    }
    // The editor's question (a window titled with the program's name alone) once drawn, answered
    // by a click on its button `fromRight` places from the rightmost; false when none came or it
    // stayed.
    bool Answer(int fromRight, const std::string& what)
    {
        std::string box;
        if (!mvtest::WaitShown([&] {
                for (const auto& [id, title] : m_desk.EditorWindows())
                    if (title == "Mirovel")
                        box = id;
                return !box.empty();
            }) ||
            !m_desk.WaitDrawn(box, m_shot(what)))
            return false;
        const mvtest::DeskGeometry g = m_desk.Frame(box);
        m_desk.Click(g.x + g.width - mvtest::kButtonFromRight - fromRight * mvtest::kButtonPitch,
                     g.y + g.height - mvtest::kButtonFromBottom);
        return m_desk.WaitGone(box);
    }
    // The opened photograph's card kept and its surroundings removed with strokes, refined and
    // composed: a page of that one picture.
    ::testing::AssertionResult ComposeCard(const std::string& main, const std::string& name,
                                           const std::string& what)
    {
        if (!mvtest::WaitShown([&] { return m_desk.Title(main).find(name) != std::string::npos; }))
            return ::testing::AssertionFailure() << name << " did not open: " << m_desk.Title(main);
        // The photograph is drawn once it has loaded, which a loaded machine may take a while to
        // show: the screen at rest before that is the empty pane.
        const std::string photoShot = m_shot(what + "-photo");
        QRect card;
        mvtest::WaitShown([&] {
            const QRect viewer = StateRect(Now(), "viewer");
            return !viewer.isEmpty() && (card = CardOn(m_desk.Settled(photoShot), viewer)).width() > 100;
        });
        if (card.width() <= 100)
            return ::testing::AssertionFailure() << "the card of " << name << " is not on the screen";
        // Drawn as a hand does, waiting at each corner until it shows: a busy program merges the
        // motions that queued up, and a loop that cut its corners would keep part of the card.
        const std::string strokeShot = m_states.File() + "-stroke.png";
        if (!m_desk.Stroke({{card.left() + 20, card.top() + 20},
                            {card.center().x(), card.center().y()},
                            {card.right() - 20, card.bottom() - 20}},
                           strokeShot))
            return ::testing::AssertionFailure() << "the Keep stroke on " << name << " was not drawn";
        m_desk.Key("alt+c k r");
        const int m = 30;
        if (!m_desk.Stroke({{card.left() - m, card.top() - m},
                            {card.right() + m, card.top() - m},
                            {card.right() + m, card.bottom() + m},
                            {card.left() - m, card.bottom() + m},
                            {card.left() - m, card.top() - m + 5}},
                           strokeShot))
            return ::testing::AssertionFailure() << "the Remove loop around " << name << " was not drawn";
        m_desk.Settled(m_shot(what + "-marked"));
        m_desk.Key("alt+c r");
        if (!Until([](const State& s) { return mvtest::StateNumber(s, "mode") == 1; }))
            return ::testing::AssertionFailure() << "Refine did not take on " << name;
        m_desk.Key("alt+c c");
        if (!Until([](const State& s) {
                return mvtest::StateNumber(s, "mode") == 2 && mvtest::StateNumber(s, "objects") == 1;
            }))
            return ::testing::AssertionFailure() << "Compose put no picture of " << name << " on the page";
        m_card = card;
        return ::testing::AssertionSuccess();
    }
    // File > Open of the photograph, its card cut out and composed: a page of that one picture.
    ::testing::AssertionResult ComposePhoto(const std::string& main, const std::string& photo,
                                            const std::string& what)
    {
        if (!Open(main, photo, "open-" + what))
            return ::testing::AssertionFailure() << "File > Open took no typed path";
        return ComposeCard(main, fs::path(photo).filename().string(), what);
    }
    // File > Exit, then the editor started again in home and the document opened by File > Open
    // with its typed path: the new main window once its title names the document, or empty.
    std::string ExitAndReopen(const std::string& main, const std::string& home, const std::string& document)
    {
        if (!m_desk.OpenFileMenu(main))
            return {};
        m_desk.Key("x");
        int status = 0;
        if (!m_desk.WaitEditorEnd(&status)) {
            ADD_FAILURE() << "the editor did not end after File > Exit";
            return {};
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        fs::remove(m_states.File());
        const std::string again = StartEditor(home, home + "/stderr-again.txt", "started-again");
        if (again.empty() || !Open(again, document, "open-document"))
            return {};
        const std::string name = fs::path(document).filename().string();
        return mvtest::WaitShown([&] { return m_desk.Title(again).find(name) != std::string::npos; })
                   ? again
                   : std::string();
    }
    // Ctrl+E with a typed path; true once the file is written.
    bool Export(const std::string& main, const std::string& path, const std::string& what)
    {
        m_desk.Run("xdotool windowactivate --sync " + main);
        m_desk.Key("ctrl+e");
        return TypeIntoDialog("Export", path, what) && mvtest::WaitShown([&] { return fs::exists(path); });
    }
    // Ctrl+S with a typed name; true once the window's title names the file.
    bool SaveAs(const std::string& main, const std::string& path, const std::string& what)
    {
        m_desk.Run("xdotool windowactivate --sync " + main);
        m_desk.Key("ctrl+s");
        const std::string name = fs::path(path).filename().string();
        return TypeIntoDialog("Save As", path, what) &&
               mvtest::WaitShown([&] { return m_desk.Title(main).find(name) != std::string::npos; }) &&
               fs::exists(path);
    }
    // Insert > Picture, the folder chosen with the dialog's "..." and typed into the folder picker,
    // the folder's one picture (a photograph) clicked once its thumbnail shows, OK.
    ::testing::AssertionResult InsertPicture(const std::string& main, const std::string& folder)
    {
        m_desk.Run("xdotool windowactivate --sync " + main);
        m_desk.Key("alt+i p");
        const std::string dialog = m_desk.WaitWindow("Insert picture");
        if (dialog.empty() || !m_desk.WaitDrawn(dialog, m_shot("insert-dialog")))
            return ::testing::AssertionFailure() << "Insert > Picture showed no dialog";
        const mvtest::DeskGeometry at = m_desk.Frame(dialog);
        auto place = [&](int x, int y) {
            return QPoint(at.width * x / kInsertDialogCx, at.height * y / kInsertDialogCy);
        };
        const QPoint browse = place(kInsertBrowseX, kInsertBrowseY);
        m_desk.Click(at.x + browse.x(), at.y + browse.y());
        if (!TypeIntoDialog("Current Selection", folder, "folder-picker"))
            return ::testing::AssertionFailure() << "the folder picker took no typed folder";
        const QPoint thumb = place(kInsertThumbX, kInsertThumbY);
        const std::string listed = m_shot("insert-listed");
        if (!mvtest::WaitShown([&] {
                return Coloured(m_desk.Shot(listed, dialog), QRect(thumb - QPoint(20, 15), QSize(40, 30))) > 0.5;
            }))
            return ::testing::AssertionFailure() << "the dialog does not list the photograph (see " << listed << ")";
        m_desk.Click(at.x + thumb.x(), at.y + thumb.y());
        m_desk.Settled(m_shot("insert-chosen"));
        const QPoint ok = place(kInsertOkX, kInsertOkY);
        m_desk.Click(at.x + ok.x(), at.y + ok.y());
        if (!m_desk.WaitGone(dialog))
            return ::testing::AssertionFailure() << "OK did not close the dialog";
        return ::testing::AssertionSuccess();
    }
    // Where the last composed card was on the screen before it was composed.
    QRect Card() const { return m_card; }

private:
    mvtest::Desk& m_desk;
    mvtest::ShotNames& m_shot;
    mvtest::StateWatch m_states;
    QRect m_card;
};

} // namespace realcard
