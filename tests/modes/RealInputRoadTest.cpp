// The main road as a user drives it: the staged editor, started as the run script starts it, on a
// virtual X display with a window manager, worked only by real key presses, clicks and drags
// (xdotool). Open a 6-megapixel photograph through the file dialog, mark it with the mouse, refine,
// compose, export through File > Export (cancelled twice, then a typed name and zoom) and print to
// a PDF file named in the print dialog; the exported picture's transparency must match the
// selection and the printed sheet must not show the transparency pattern. A screenshot of every
// step lands in the build's tests/realroad folder.
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/app/AppTestSupport.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/PrintedSheet.h"
#include "tests/common/RealDesk.h"
#include "tests/common/TestSupport.h"

namespace realroadtest {

namespace fs = std::filesystem;

using mvtest::Changed;
using mvtest::Desk;

// The bounding box of the pixels the test holds, or an empty box.
template <class Holds> QRect BoxOf(const QImage& img, Holds holds)
{
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (holds(img.pixel(x, y))) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// The rows and columns that hold at least `least` such pixels: a large patch, whatever small ones
// (the overview's thumbnail) lie about.
template <class Holds> QRect LargeBoxOf(const QImage& img, Holds holds, int least)
{
    std::vector<int> rows(img.height()), cols(img.width());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (holds(img.pixel(x, y))) {
                ++rows[y];
                ++cols[x];
            }
    auto span = [least](const std::vector<int>& v) {
        int a = -1, b = -1;
        for (int i = 0; i < int(v.size()); ++i)
            if (v[i] >= least) {
                a = a < 0 ? i : a;
                b = i;
            }
        return std::make_pair(a, b);
    };
    const auto [x0, x1] = span(cols);
    const auto [y0, y1] = span(rows);
    return x0 < 0 || y0 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

std::vector<std::string> FilesIn(const std::string& dir, const std::string& ending = "")
{
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().string().ends_with(ending))
            files.push_back(e.path().string());
    return files;
}

bool Opaque(QRgb p)
{
    return qAlpha(p) >= 128;
}
bool Marked(QRgb p)
{
    return qGray(p) >= 128;
}

// Intersection over union of the exported picture's opaque part and the selection's mask, the mask
// put where the picture's opaque part begins and then moved by up to one pixel each way (its place
// goes through page units and back); the best place counts.
double SelectionIoU(const QImage& exported, const QImage& mask)
{
    const QRect got = BoxOf(exported, Opaque), want = BoxOf(mask, Marked);
    if (got.isEmpty() || want.isEmpty())
        return 0;
    double best = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint shift = want.topLeft() - got.topLeft() + QPoint(dx, dy);
            long inter = 0, uni = 0;
            const QRect area = got.united(want.translated(-shift)).adjusted(-1, -1, 1, 1);
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const bool a = exported.valid(x, y) && Opaque(exported.pixel(x, y));
                    const bool b = mask.valid(x + shift.x(), y + shift.y()) &&
                                   Marked(mask.pixel(x + shift.x(), y + shift.y()));
                    inter += a && b;
                    uni += a || b;
                }
            best = std::max(best, uni ? double(inter) / double(uni) : 0.0);
        }
    return best;
}

// Buttons of the maximised main window, on the screen (the window's layout at this screen size).
constexpr int kKeepX = 33, kRemoveX = 84, kMarkerRowY = 142;
constexpr int kRefineX = 196, kComposeX = 268, kModeRowY = 58;
constexpr int kToolRowY = 108, kToolRowRight = 400;
// The subject laid on the photograph: a card the cut-out can follow exactly.
constexpr QRgb kCard = 0xFF1A2A8A;

bool NearCard(QRgb p)
{
    return std::abs(qRed(p) - qRed(kCard)) < 24 && std::abs(qGreen(p) - qGreen(kCard)) < 24 &&
           std::abs(qBlue(p) - qBlue(kCard)) < 24;
}

TEST(RealInputRoad, OpenMarkRefineComposeAndExportWithRealKeysAndMouse)
{
    MIROVEL_NEEDS_STAGED_DESK();
    mvtest::ShotNames shot("realroad");
    const std::string out = shot.Dir();
    const std::string home = mvtest::DeskHome("realroad", {"pictures", "export"});
    const std::string exportDir = home + "/export";

    // A 6-megapixel photograph with a card laid on it.
    const std::string photo = home + "/pictures/card.jpg";
    ASSERT_TRUE(mvtest::CardPhoto(photo, 3200, 2000, 1200, 600, 2199, 1399));

    Desk desk;
    ASSERT_TRUE(desk.Start(home)) << "no virtual display with a window manager";
    const std::string errors = home + "/stderr.txt";
    desk.StartEditor(home, errors);
    // The screen once nothing on it moves any more.
    auto settled = [&](const std::string& what) { return desk.Settled(shot(what)); };
    auto dialog = [&](const std::string& title) { return desk.WaitWindow(title); };
    // A toolbar button takes clicks once its label is drawn in black rather than greyed.
    auto enabled = [&](int x, int y) {
        return mvtest::WaitShown([&] {
            const QImage now = desk.Shot(out + "/button.png");
            bool black = false;
            for (int by = y + 2; by < y + 14 && !black; ++by)
                for (int bx = x - 25; bx < x + 25 && !black; ++bx)
                    black = now.valid(bx, by) && qRed(now.pixel(bx, by)) < 60 &&
                            qGreen(now.pixel(bx, by)) < 60 && qBlue(now.pixel(bx, by)) < 60;
            fs::remove(out + "/button.png");
            return black;
        });
    };
    auto dialogShot = [&](const std::string& id, const std::string& what) { return desk.WaitDrawn(id, shot(what)); };
    auto gone = [&](const std::string& id) { return desk.WaitGone(id); };

    const std::string main = desk.MainWindow();
    ASSERT_FALSE(main.empty()) << "the editor's window never came up maximised";
    settled("started");
    // File menu, then the item's key once the menu is on the screen.
    auto fileMenu = [&](const std::string& item) {
        EXPECT_TRUE(desk.OpenFileMenu(main));
        desk.Key(item);
    };
    const mvtest::DeskGeometry before = desk.Frame(main);

    // ---- File > Open: the path typed into the file dialog ----
    fileMenu("o");
    const std::string open = dialog("Open");
    ASSERT_FALSE(open.empty()) << "File > Open showed no file dialog";
    ASSERT_TRUE(dialogShot(open, "open-dialog")) << "the file dialog was never drawn";
    ASSERT_TRUE(desk.EnterPath(open, photo, shot("open-typed")));
    ASSERT_TRUE(mvtest::WaitShown([&] { return desk.Title(main).find("card.jpg") != std::string::npos; }))
        << desk.Title(main);
    // The picture shows once it is read; a still screen before that is only a busy editor.
    ASSERT_TRUE(mvtest::WaitShown([&] {
        const QImage now = desk.Shot(out + "/opening.png");
        return LargeBoxOf(now, NearCard, 150).width() > 200;
    })) << "the card is not on the screen";
    fs::remove(out + "/opening.png");
    QImage marking = settled("opened");

    // Opening keeps the window's place, size and maximised state; the overview stays in its pane.
    EXPECT_EQ(before, desk.Frame(main));
    EXPECT_TRUE(desk.Maximized(main));
    for (const auto& [id, title] : desk.EditorWindows())
        EXPECT_TRUE(id == main || title != "Overview") << "the overview floats in a window of its own";

    // ---- marking: a Keep stroke on the card, a Remove loop around it ----
    const QRect card = LargeBoxOf(marking, NearCard, 150);
    ASSERT_GT(card.width(), 200) << "the card is not on the screen";
    ASSERT_TRUE(desk.Stroke({{card.left() + 40, card.top() + 40},
                             {card.center().x(), card.center().y()},
                             {card.right() - 40, card.bottom() - 40}},
                            out + "/stroke.png"))
        << "the Keep stroke was not drawn";
    desk.Click(kRemoveX, kMarkerRowY);
    const int m = 40;
    ASSERT_TRUE(desk.Stroke({{card.left() - m, card.top() - m},
                             {card.right() + m, card.top() - m},
                             {card.right() + m, card.bottom() + m},
                             {card.left() - m, card.bottom() + m},
                             {card.left() - m, card.top() - m + 5}},
                            out + "/stroke.png"))
        << "the Remove stroke was not drawn";
    // The cut-out's outline runs along the card's top edge (black and white dashes).
    ASSERT_TRUE(mvtest::WaitShown([&] {
        QImage now = desk.Shot(out + "/outline.png");
        int white = 0;
        for (int x = card.left(); x <= card.right(); ++x)
            for (int y = card.top() - 2; y <= card.top() + 2; ++y)
                white += qRed(now.pixel(x, y)) > 230 && qGreen(now.pixel(x, y)) > 230 &&
                         qBlue(now.pixel(x, y)) > 230;
        return white > card.width() / 4;
    })) << "no selection came of the strokes";
    fs::remove(out + "/outline.png");
    marking = desk.Shot(shot("marked"));

    // ---- Refine, then Compose ----
    ASSERT_TRUE(enabled(kRefineX, kModeRowY)) << "Refine never became available";
    desk.Click(kRefineX, kModeRowY);
    // The marker toolbar leaves.
    ASSERT_TRUE(mvtest::WaitShown([&] {
        return Changed(desk.Shot(out + "/mode.png"), marking, kKeepX - 20, kMarkerRowY - 20, kRemoveX + 30,
                       kMarkerRowY + 20) > 0.3;
    })) << "Refine did not take";
    const QImage refining = settled("refining");
    ASSERT_TRUE(enabled(kComposeX, kModeRowY)) << "Compose never became available";
    desk.Click(kComposeX, kModeRowY);
    ASSERT_TRUE(mvtest::WaitShown([&] { return desk.Title(main).find("Untitled") != std::string::npos; }));
    // The object toolbar takes the picture toolbar's place.
    ASSERT_TRUE(mvtest::WaitShown([&] {
        return Changed(desk.Shot(out + "/mode.png"), refining, 0, kToolRowY - 10, kToolRowRight,
                       kToolRowY + 10) > 0.2;
    })) << "Compose did not take";
    fs::remove(out + "/mode.png");
    settled("composed");
    // The selection as the editor put it on the page: its mask beside the picture it composed.
    std::vector<std::string> masks = FilesIn(home + "/tmp", ".bmp.rgn");
    ASSERT_FALSE(masks.empty()) << "no composed picture";
    std::sort(masks.begin(), masks.end(), [](const std::string& a, const std::string& b) {
        return fs::last_write_time(a) > fs::last_write_time(b);
    });
    const QImage selection(QString::fromStdString(masks.front()), "BMP");
    ASSERT_FALSE(selection.isNull()) << masks.front();

    // ---- File > Export: Cancel, then Escape, leave no file ----
    auto openExport = [&](const std::string& what) {
        fileMenu("e");
        const std::string id = dialog("Export");
        if (!id.empty()) {
            EXPECT_TRUE(dialogShot(id, what)) << "the export dialog was never drawn";
        }
        return id;
    };
    std::string save = openExport("export-dialog");
    ASSERT_FALSE(save.empty()) << "File > Export showed no dialog";
    mvtest::DeskGeometry box = desk.Frame(save);
    desk.Click(box.x + box.width - mvtest::kExportCancelFromRight, box.y + box.height - mvtest::kExportCancelFromBottom);
    ASSERT_TRUE(gone(save)) << "Cancel did not close the export dialog";
    EXPECT_TRUE(FilesIn(exportDir).empty());
    save = openExport("export-dialog-again");
    ASSERT_FALSE(save.empty());
    desk.Key("Escape");
    ASSERT_TRUE(gone(save)) << "Escape did not close the export dialog";
    EXPECT_TRUE(FilesIn(exportDir).empty());

    // ---- File > Export at 50 % to a typed name ----
    save = openExport("export-dialog-third");
    ASSERT_FALSE(save.empty());
    box = desk.Frame(save);
    desk.Click(box.x + mvtest::kExportZoomX, box.y + box.height - mvtest::kExportZoomFromBottom);
    desk.Key("ctrl+a");
    desk.Type("50");
    desk.Click(box.x + mvtest::kExportNameX, box.y + box.height - mvtest::kExportNameFromBottom);
    // In the dialog's file field: whatever name it offers replaced by the typed one, and Enter. The
    // file takes its name only once it is whole.
    auto typeNameAndConfirm = [&](const std::string& id, const std::string& file, const std::string& what) {
        desk.Key("ctrl+a");
        desk.Type(file);
        desk.Shot(shot(what + "-typed"), id);
        desk.Key("Return");
        if (!gone(id))
            return "Enter did not close the " + what + " dialog";
        if (!mvtest::WaitShown([&] { return fs::exists(file); }))
            return "nothing written by the " + what + " dialog";
        settled(what + "ed");
        return std::string();
    };
    const std::string exported = exportDir + "/card.png";
    ASSERT_EQ("", typeNameAndConfirm(save, exported, "export"));
    EXPECT_EQ(std::vector<std::string>{exported}, FilesIn(exportDir)) << "a file beside the export";

    // The exported page at half size: the card's selection, opaque, on a clear desktop.
    const QImage page(QString::fromStdString(exported));
    ASSERT_FALSE(page.isNull());
    ASSERT_TRUE(page.hasAlphaChannel());
    const QImage half = selection.scaled(selection.width() / 2, selection.height() / 2, Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation);
    const QRect opaque = BoxOf(page, Opaque);
    EXPECT_NEAR(half.width(), opaque.width(), 2);
    EXPECT_NEAR(half.height(), opaque.height(), 2);
    EXPECT_GE(SelectionIoU(page, half), 0.99);

    // ---- File > Print Sheet to a PDF file named in the print dialog ----
    fileMenu("h");
    const std::string print = dialog("Print");
    ASSERT_FALSE(print.empty()) << "File > Print Sheet showed no print dialog";
    ASSERT_TRUE(dialogShot(print, "print-dialog")) << "the print dialog was never drawn";
    // The file field, by its label's key.
    desk.Key("alt+f");
    const std::string pdf = exportDir + "/card sheet.pdf";
    ASSERT_EQ("", typeNameAndConfirm(print, pdf, "print"));
    const std::string sheetShot = shot("sheet");
    const QImage sheet = mvtest::RenderPdfPage(pdf, sheetShot.substr(0, sheetShot.size() - 4), 40);
    ASSERT_FALSE(sheet.isNull()) << "the printed file does not render";
    // The card on the sheet; round it, where the page is transparent, the sheet's white and no pattern.
    const QRect printedCard = LargeBoxOf(sheet, NearCard, 10);
    ASSERT_FALSE(printedCard.isEmpty()) << "the card is not on the sheet";
    EXPECT_EQ(0, mvtest::PatternPixels(sheet, printedCard.adjusted(-2, -2, 2, 2)))
        << "the transparency pattern was printed";

    // Nothing was painted on a device that cannot be painted.
    EXPECT_EQ(std::string::npos, mvtest::ReadFile(errors).find("QPainter::begin"))
        << mvtest::ReadFile(errors);
}

} // namespace realroadtest
