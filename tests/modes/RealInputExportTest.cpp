// File > Export as a user drives it with the keyboard, on the staged editor under a virtual X
// display with a window manager: a path typed as soon as the dialog is up lands in its name field;
// a zoom the dialog refuses keeps the dialog in front with its message above it and the focus back
// in the zoom field; and after both exports the editor still answers its menus. Screenshots of the
// steps land in the build's tests/realexport folder.
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/common/RealDesk.h"
#include "tests/common/TestSupport.h"

namespace realexporttest {

namespace fs = std::filesystem;

TEST(RealInputExport, ANameTypedAtOnceAndARefusedZoomLeaveTheEditorWorking)
{
    MIROVEL_NEEDS_STAGED_DESK();
    mvtest::ShotNames shot("realexport");
    const std::string home = mvtest::DeskHome("realexport", {"export"});
    const std::string exportDir = home + "/export";

    mvtest::Desk desk;
    ASSERT_TRUE(desk.Start(home)) << "no virtual display with a window manager";
    desk.StartEditor(home, home + "/stderr.txt");
    const std::string main = desk.MainWindow();
    ASSERT_FALSE(main.empty()) << "the editor's window never came up maximised";
    desk.Settled(shot("started"));
    // Ctrl+E in the main window; the export dialog once it is drawn and has the keyboard.
    auto openExport = [&](const std::string& what) { return desk.OpenDialog(main, "ctrl+e", "Export", shot(what)); };

    // ---- a path typed at once, and Enter ----
    std::string dialog = openExport("export-dialog");
    ASSERT_FALSE(dialog.empty()) << "Ctrl+E showed no export dialog";
    const std::string full = exportDir + "/page.png";
    desk.Type(full);
    desk.Shot(shot("path-typed"), dialog);
    desk.Key("Return");
    ASSERT_TRUE(desk.WaitGone(dialog)) << "Enter did not close the export dialog";
    ASSERT_TRUE(mvtest::WaitShown([&] { return fs::exists(full); })) << "the typed path was not written";

    // ---- a name only (the dialog starts where the last export went), a zoom the dialog refuses ----
    dialog = openExport("export-dialog-again");
    ASSERT_FALSE(dialog.empty());
    const std::string half = exportDir + "/half.png";
    desk.Type("half.png");
    const mvtest::DeskGeometry box = desk.Frame(dialog);
    desk.Click(box.x + mvtest::kExportZoomX, box.y + box.height - mvtest::kExportZoomFromBottom);
    desk.Key("ctrl+a");
    desk.Type("abc"); // the field takes digits only
    desk.Type("5");
    desk.Shot(shot("zoom-typed"), dialog);
    desk.Key("Return");
    // The message comes up in a window of its own, above the dialog that refused.
    std::string message;
    ASSERT_TRUE(mvtest::WaitShown([&] {
        for (const auto& [id, title] : desk.EditorWindows())
            if (title == "Mirovel")
                message = id;
        return !message.empty();
    })) << "no message about the zoom";
    EXPECT_TRUE(desk.WaitDrawn(message, shot("zoom-refused")));
    EXPECT_NE(desk.Run("xprop -id " + message + " WM_TRANSIENT_FOR").find(dialog), std::string::npos)
        << "the message does not belong to the export dialog";
    EXPECT_FALSE(desk.Title(dialog).empty()) << "the refused export closed its dialog";
    EXPECT_FALSE(fs::exists(half));
    desk.Key("Return");
    ASSERT_TRUE(desk.WaitGone(message));
    // Back in the dialog, the refused zoom selected in its field: what is typed replaces it.
    ASSERT_TRUE(mvtest::WaitShown([&] { return desk.ActiveWindow() == dialog; }))
        << "the export dialog did not get the keyboard back";
    desk.Type("50");
    desk.Shot(shot("zoom-mended"), dialog);
    desk.Key("Return");
    ASSERT_TRUE(desk.WaitGone(dialog)) << "Enter did not close the export dialog";
    ASSERT_TRUE(mvtest::WaitShown([&] { return fs::exists(half); })) << "nothing written at 50 %";
    desk.Settled(shot("exported"));
    const QImage fullPicture(QString::fromStdString(full)), halfPicture(QString::fromStdString(half));
    ASSERT_FALSE(fullPicture.isNull());
    ASSERT_FALSE(halfPicture.isNull());
    EXPECT_NEAR(halfPicture.width(), fullPicture.width() / 2, 1);
    EXPECT_NEAR(halfPicture.height(), fullPicture.height() / 2, 1);

    // ---- the editor still answers: Alt+F opens the File menu ----
    ASSERT_TRUE(desk.OpenFileMenu(main)) << "the File menu did not open";
    desk.Shot(shot("file-menu"));
    desk.Key("Escape");
}

} // namespace realexporttest
