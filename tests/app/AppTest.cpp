// Start-up of the editor, its idle low-disk check, the recent files and the picture test.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Aid.h"
#include "app/DiskSpaceDlg.h"
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "document/PalDoc.h"
#include "frame/MainFrm.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/TestSupport.h"

namespace {

using apptest::ModalScript;
using apptest::TestApp;

// The settings are cleared before each test, so each one begins like a first start unless it
// writes settings itself.
class AppStart : public ::testing::Test {
protected:
    void SetUp() override { apptest::ClearProfile(); }
};

TEST_F(AppStart, FirstStartPointsAtTheSamplesAndSecondLeavesTheSettingsAlone)
{
    const std::string install = apptest::MakeInstallation();
    {
        // Each application object ends with its block, before the next one is made. What carries
        // over between them is the stored settings.
        TestApp app(install);
        ASSERT_TRUE(app.InitInstance());
        EXPECT_TRUE(app.m_bFirstRun);
        // The default passed is 1, so reading 0 shows that the start really stored the value.
        EXPECT_EQ(app.GetProfileInt("Desktop", "1.00", 1), 0u);
        EXPECT_EQ(app.GetProfileString("LastPaths", "Image Path"), CString((install + "/samples").c_str()));
        EXPECT_EQ(app.m_strImageResPath, CString((install + "/bin/image.dll").c_str()));

        // A real main window with the menu of the resource module.
        auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        CMenu* menu = frame->GetMenu();
        ASSERT_NE(menu, nullptr);
        CString first;
        menu->GetMenuString(0, first, MF_BYPOSITION);
        EXPECT_EQ(first, "&File");
        // GetMenuState gives -1 for a command it does not find, so this shows that the first
        // submenu holds the Save As item.
        EXPECT_NE(menu->GetSubMenu(0)->GetMenuState(ID_FILE_SAVE_AS, MF_BYCOMMAND), static_cast<UINT>(-1));
    }
    // The user picks another folder; a second start changes neither value.
    {
        TestApp app(install);
        // Enough of the program is set up to write a setting, without the start-up steps that are
        // being tested.
        app.SetUpWithoutWindows();
        app.WriteProfileString("LastPaths", "Image Path", "/home/someone/photos");
    }
    {
        TestApp app(install);
        ASSERT_TRUE(app.InitInstance());
        EXPECT_FALSE(app.m_bFirstRun);
        EXPECT_EQ(app.GetProfileInt("Desktop", "1.00", 1), 0u);
        EXPECT_EQ(app.GetProfileString("LastPaths", "Image Path"), "/home/someone/photos");
    }
}

TEST_F(AppStart, AStartRemovesWhatEditorsThatAreGoneLeftAndNothingOfOneThatRuns)
{
    namespace fs = std::filesystem;
    const std::string temp = MvGetTempFolder().GetString();
    ASSERT_FALSE(temp.empty());
    // A run that is gone: a process that has ended.
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    ASSERT_GT(ended, 0);
    // Until it has been waited for, an ended child still holds its process number and would count
    // as present.
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    auto set = [&](long pid) { return temp + "vantrel-" + std::to_string(pid); };
    struct Case {
        std::string folder;
        bool stays;
    };
    // A folder goes only when its name is the prefix and the number of a process that has ended.
    // The parent and this process are alive, "notarun" is no number, and the other prefix does not
    // belong to the program.
    const Case cases[] = {
        {set(ended), false},
        {set(getppid()), true}, // another run of the program that is still there
        {set(getpid()), true},  // this run's own
        {temp + "vantrel-notarun", true},
        {temp + "other-" + std::to_string(ended), true},
    };
    for (const Case& c : cases) {
        fs::create_directories(c.folder + "/Layers");
        fs::create_directories(c.folder + "/Effects");
        ASSERT_TRUE(mvtest::WriteFile(c.folder + "/Layers/layer1.bmp", "x")) << c.folder;
    }
    // A file named as a run's set is no set.
    const std::string file = set(ended) + "0";
    ASSERT_TRUE(mvtest::WriteFile(file, "x"));

    TestApp app(apptest::MakeInstallation());
    ASSERT_TRUE(app.InitInstance());
    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(c.folder), c.stays) << c.folder;
        // The file inside is checked as well, so a folder that stays must also have kept its
        // content.
        EXPECT_EQ(fs::exists(c.folder + "/Layers/layer1.bmp"), c.stays) << c.folder;
    }
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(AppStart, WithoutTheResourceModuleItSaysSoAndEndsBeforeAnyWindow)
{
    // The script is in place before the start, because the message comes up during InitInstance.
    ModalScript script;
    TestApp app(apptest::MakeInstallation(false));
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(script.m_asked.size(), 1u);
    EXPECT_EQ(script.m_asked[0].text, "Can't load resouce DLL!");
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    // The start gives up before it stores any setting, so no profile file appears.
    EXPECT_FALSE(std::filesystem::exists(apptest::ProfilePath()));
}

TEST_F(AppStart, AFileThatIsNotAPictureIsRefused)
{
    const std::string install = apptest::MakeInstallation();
    const std::string picture = install + "/photo.jpg";
    ASSERT_TRUE(mvtest::WriteFile(picture, "not really a picture"));
    TestApp app(install);
    ASSERT_TRUE(app.InitInstance());
    // Made only after the start, so the questions it answers are those of the opening.
    ModalScript script;
    EXPECT_EQ(app.OpenDocumentFile(picture.c_str()), nullptr);
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_strOpenedPicture, "");
    // The mode stays at -1 while no picture is open; the next test sees 0 after a successful
    // opening.
    EXPECT_EQ(frame->m_nWorkMode, -1);
}

TEST_F(AppStart, OpeningAPictureHandsItsPathToTheMainWindow)
{
    ASSERT_EQ(S_OK, AfxOleRegisterServerModule((std::string(MIROVEL_STAGE_BIN) + "/image.so").c_str(), TRUE));
    const std::string install = apptest::MakeInstallation();
    const std::string picture = install + "/photo.bmp";
    CDib dib;
    ASSERT_TRUE(dib.InitDibData(24, 40, 30, 200));
    // A real picture is needed here, so the bitmap is built and saved by the same class the
    // program uses.
    ASSERT_TRUE(dib.SaveDibData(picture.c_str()));
    TestApp app(install);
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.OpenDocumentFile(picture.c_str()), nullptr);
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_strOpenedPicture, CString(picture.c_str()));
    EXPECT_EQ(frame->m_nWorkMode, 0);
    // The editing window works in the background, so its worker has to finish before the test goes
    // on and the application object is destroyed.
    frame->m_dlgPictureEdit.WaitForWorker();
    // The framework keeps the picture as the path name and as a recent file.
    EXPECT_EQ(frame->GetActiveDocument()->GetPathName(), CString(picture.c_str()));
    ASSERT_NE(app.m_pRecentFileList, nullptr);
    // Index 0 is the file used last.
    EXPECT_EQ((*app.m_pRecentFileList)[0], CString(picture.c_str()));
}

TEST_F(AppStart, MenuItemTextsChangeAndKeepTheirState)
{
    TestApp app(apptest::MakeInstallation());
    ASSERT_TRUE(app.InitInstance());
    auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    auto* doc = dynamic_cast<CPalDoc*>(frame->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    CMenu* menu = frame->GetMenu();
    // Grayed before the text changes, so that a replacement which resets the item's state would be
    // noticed.
    menu->EnableMenuItem(ID_FILE_SAVE_AS, MF_BYCOMMAND | MF_GRAYED);
    doc->SetMenuItemText(ID_FILE_SAVE_AS, "Save a &Copy...");
    CString text;
    menu->GetMenuString(ID_FILE_SAVE_AS, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "Save a &Copy...");
    EXPECT_TRUE(menu->GetMenuState(ID_FILE_SAVE_AS, MF_BYCOMMAND) & MF_GRAYED);
    // No menu item has this number; the call must simply return.
    doc->SetMenuItemText(40000, "No such item"); // nothing happens
}

TEST_F(AppStart, ARecentFileStaysWhenTheUserCancelsTheSaveQuestion)
{
    const std::string install = apptest::MakeInstallation();
    const std::string picture = install + "/kept.jpg";
    // The file has to exist, because a missing one is reported and dropped from the list before
    // any question about saving.
    ASSERT_TRUE(mvtest::WriteFile(picture, "x"));
    TestApp app(install);
    ASSERT_TRUE(app.InitInstance());
    app.m_pRecentFileList->Add(picture.c_str());
    auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    // A modified document makes the framework ask whether to save before it opens another one.
    frame->GetActiveDocument()->SetModifiedFlag(TRUE);

    ModalScript script;
    script.Answer(IDCANCEL);
    // TRUE means the command was handled, not that a file was opened.
    EXPECT_TRUE(app.OnOpenRecentFile(ID_FILE_MRU_FILE1));
    ASSERT_EQ(script.m_asked.size(), 1u);
    // The mask leaves only the button set, so the icon does not matter for the comparison.
    EXPECT_EQ(script.m_asked[0].type & MB_TYPEMASK, MB_YESNOCANCEL);
    EXPECT_FALSE(app.m_bKeepRecentEntry);
    // MFC's own handler drops an entry when nothing was opened. After a cancel the entry has to
    // stay, and the flag that holds it is down again for the next command.
    ASSERT_EQ(app.m_pRecentFileList->GetCount(), 1);
    EXPECT_EQ(dynamic_cast<CMainFrame*>(frame)->m_strOpenedPicture, "");
}

// Records what an update handler decides.
class RecordingCmdUI : public CCmdUI {
public:
    // The starting value of -1 tells a handler that was not reached from one that disabled the
    // command.
    void Enable(BOOL bOn) override { m_nEnabled = bOn ? 1 : 0; }
    int m_nEnabled = -1;
};

TEST_F(AppStart, FileOpenOffersThePictureTypesAndHandsTheChoiceOn)
{
    const std::string install = apptest::MakeInstallation();
    ASSERT_EQ(S_OK, AfxOleRegisterServerModule((std::string(MIROVEL_STAGE_BIN) + "/image.so").c_str(), TRUE));
    const std::string picture = install + "/shots/photo.bmp";
    std::filesystem::create_directories(install + "/shots");
    CDib dib;
    ASSERT_TRUE(dib.InitDibData(24, 20, 10, 90));
    ASSERT_TRUE(dib.SaveDibData(picture.c_str()));
    TestApp app(install);
    ASSERT_TRUE(app.InitInstance());
    // The picture opened last, still in its folder: the dialog starts there.
    ASSERT_TRUE(dib.SaveDibData((install + "/shots/earlier.bmp").c_str()));
    // The setting holds a file's full path and not a folder. The dialog is expected to start in
    // that file's folder, as the check of initialDir shows.
    app.WriteProfileString("LastPaths", "Image Path", (install + "/shots/earlier.bmp").c_str());

    ModalScript script;
    script.Answer(IDOK, picture.c_str());
    // The command is sent as the menu would send it, so the message routing is covered as well.
    app.m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
    ASSERT_EQ(script.m_asked.size(), 1u);
    const MvCommonDialogQuestion& q = script.m_asked[0];
    EXPECT_TRUE(q.openFile);
    // Every pattern has its wildcard and dot.
    EXPECT_NE(q.filter.Find("|*.jpg;*.jpeg;*.jpe|"), -1) << q.filter.GetString();
    EXPECT_NE(q.filter.Find("|*.tif;*.tiff|"), -1) << q.filter.GetString();
    // A pattern without its dot or its wildcard would match the wrong names or none, so those
    // spellings must not occur.
    EXPECT_EQ(q.filter.Find(";*jpe"), -1);
    EXPECT_EQ(q.filter.Find(";tiff"), -1);
    EXPECT_EQ(q.initialDir, CString((install + "/shots").c_str()));
    // The saved pages beside the pictures, and the choice of both at start.
    EXPECT_NE(q.filter.Find("|Orvane Files (*.orv)|*.orv|"), -1) << q.filter.GetString();
    // The entry chosen at start is that one: the filter's entries are name and patterns in turn.
    std::vector<std::string> parts;
    std::string rest = q.filter.GetString();
    // Each round takes the text up to the next bar and removes it together with the bar. The bar
    // that closes the filter adds an empty part at the end, which does no harm.
    for (std::size_t bar; (bar = rest.find('|')) != std::string::npos; rest.erase(0, bar + 1))
        parts.push_back(rest.substr(0, bar));
    // Guards the two index computations below against a filter that is shorter than the chosen
    // entry.
    ASSERT_GE(parts.size(), std::size_t(2 * q.filterIndex));
    // Entry n has its name at 2 * (n - 1) and its patterns at 2 * n - 1: entry 1 uses parts 0 and
    // 1, entry 2 uses parts 2 and 3.
    EXPECT_EQ(parts[2 * (q.filterIndex - 1)], "Pictures and Orvane Files");
    // It holds every type the image library reads, the older ones and the phones' and the web's.
    const std::string chosen = ";" + parts[2 * q.filterIndex - 1] + ";";
    for (const char* pattern : {"*.bmp", "*.dib", "*.gif", "*.jpg", "*.jpeg", "*.jpe", "*.tif", "*.tiff", "*.png",
                                "*.ico", "*.webp", "*.heic", "*.heif", "*.avif", "*.jxl", "*.orv"})
        EXPECT_NE(chosen.find(std::string(";") + pattern + ";"), std::string::npos) << pattern;
    EXPECT_TRUE(q.flags & OFN_FILEMUSTEXIST);

    // The new choice replaces the earlier path in the setting, so the next dialog starts in its
    // folder.
    EXPECT_EQ(app.GetProfileString("LastPaths", "Image Path"), CString(picture.c_str()));
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_strOpenedPicture, CString(picture.c_str()));
    frame->m_dlgPictureEdit.WaitForWorker();
}

TEST_F(AppStart, SaveIsEnabledOnlyForAModifiedDocument)
{
    TestApp app(apptest::MakeInstallation());
    ASSERT_TRUE(app.InitInstance());
    auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    for (BOOL modified : {FALSE, TRUE}) {
        frame->GetActiveDocument()->SetModifiedFlag(modified);
        RecordingCmdUI ui;
        ui.m_nID = ID_FILE_SAVE;
        // Asks the window's command routing for the state of the Save item, just as the framework
        // does before it shows a menu.
        ASSERT_TRUE(frame->OnCmdMsg(ID_FILE_SAVE, CN_UPDATE_COMMAND_UI, &ui, nullptr));
        EXPECT_EQ(ui.m_nEnabled, modified ? 1 : 0);
    }
}

TEST_F(AppStart, PumpingPaintsLeavesNoPaintQueuedForTheMainWindow)
{
    TestApp app(apptest::MakeInstallation());
    ASSERT_TRUE(app.InitInstance());
    HWND main = app.m_pMainWnd->m_hWnd;
    ::InvalidateRect(main, nullptr, TRUE);
    MSG msg;
    // Peeking without removal shows that a paint is really waiting. Without this check the last
    // one could pass with nothing to pump.
    ASSERT_TRUE(PeekMessage(&msg, main, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    app.PumpPaintMessages();
    EXPECT_FALSE(PeekMessage(&msg, main, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

// ---- the low-disk check --------------------------------------------------------------------------------

struct DiskCase {
    const char* what;
    int lastMinute, lastSecond;
    int nowMinute, nowSecond;
    double freeBytes;
    // The two flags are separate because a check can run and find enough space: the time moves on,
    // but no dialog appears.
    bool checks; // the clock lets the check run (the last check moves to now)
    bool warns;  // the dialog is shown
};

TEST(AppIdle, LowDiskCheckRunsAtMostEveryTenSecondsAndWarnsBelowTenMegabytes)
{
    const double low = 10485759.0;
    // More than 10 seconds must have passed. A later minute counts as the next one, however many
    // lie between: from :50 to :00 is 60 - 50 + 0 = 10 and does not check, while :01 gives 11 and
    // does.
    const DiskCase cases[] = {
        {"10 s in the same minute", 5, 20, 5, 30, low, false, false},
        {"11 s in the same minute", 5, 20, 5, 31, low, true, true},
        {"xx:50 to three minutes on at :00 counts 10", 5, 50, 8, 0, low, false, false},
        {"xx:50 to three minutes on at :01 counts 11", 5, 50, 8, 1, low, true, true},
        {"one byte less than 10 MiB", 5, 0, 5, 30, 10485759.0, true, true},
        {"exactly 10 MiB", 5, 0, 5, 30, 10485760.0, true, false},
    };
    const std::string install = apptest::MakeInstallation(false);
    for (const DiskCase& c : cases) {
        TestApp app(install);
        app.m_timeLastDiskCheck = CTime(2026, 3, 14, 10, c.lastMinute, c.lastSecond);
        // A minute smaller than the last one would belong to the next hour; the cases listed stay
        // within hour 10.
        const int nowHour = c.nowMinute < c.lastMinute ? 11 : 10;
        app.m_now = CTime(2026, 3, 14, nowHour, c.nowMinute, c.nowSecond);
        app.m_freeBytes = c.freeBytes;
        app.CheckDiskSpace();
        // The last check's time starts out different from now in every case, so the two are equal
        // only if the check ran.
        EXPECT_EQ(app.m_timeLastDiskCheck.GetTime() == app.m_now.GetTime(), c.checks) << c.what;
        ASSERT_EQ(app.m_dialogs.size(), c.warns ? 1u : 0u) << c.what;
        if (c.warns) {
            // The fraction is dropped: 10485759 / 1024 is just under 10240 and is shown as 10239,
            // below the limit of 10240.
            EXPECT_EQ(app.m_dialogs[0].freeKB, static_cast<int>(c.freeBytes / 1024)) << c.what;
            EXPECT_EQ(app.m_dialogs[0].limitKB, 10240) << c.what;
        }
    }
}

TEST(AppIdle, TheFirstLastCheckStaysInTheMinuteOfTheStart)
{
    // Up to second 10 the function adds 10, and from 11 on it subtracts 10. The results listed lie
    // between 1 and 49, so the minute does not change.
    struct Case {
        int second;
        int expected;
    } const cases[] = {{0, 10}, {10, 20}, {11, 1}, {30, 20}, {59, 49}};
    for (const Case& c : cases) {
        const CTime start(2026, 3, 14, 10, 20, c.second);
        const CTime first = CPalApp::InitialDiskCheckTime(start);
        EXPECT_EQ(first.GetMinute(), 20) << c.second;
        EXPECT_EQ(first.GetSecond(), c.expected) << c.second;
    }
}

TEST(AppIdle, DoNotShowAgainStopsLaterChecksAndAnUnknownDriveWarnsNothing)
{
    TestApp app(apptest::MakeInstallation(false));
    // 10239 KB lies just below the limit of 10240, so the first check warns.
    app.m_freeBytes = 1024.0 * 10239;
    app.m_bTickDoNotShow = TRUE;
    app.m_timeLastDiskCheck = CTime(2026, 3, 14, 10, 0, 0);
    app.m_now = CTime(2026, 3, 14, 10, 0, 30);
    app.CheckDiskSpace();
    ASSERT_EQ(app.m_dialogs.size(), 1u);
    EXPECT_EQ(app.m_dialogs[0].freeKB, 10239);
    EXPECT_TRUE(app.m_bDiskWarningOff);
    // A minute later the clock would allow another check and the space is still low; only the box
    // ticked before keeps the dialog away.
    app.m_now = CTime(2026, 3, 14, 10, 1, 30);
    app.CheckDiskSpace();
    EXPECT_EQ(app.m_dialogs.size(), 1u);

    TestApp unknown(apptest::MakeInstallation(false));
    // Zero free bytes would warn if the number were believed. It is ignored because the drive gave
    // no answer.
    unknown.m_bFreeKnown = FALSE;
    unknown.m_freeBytes = 0;
    unknown.m_timeLastDiskCheck = CTime(2026, 3, 14, 10, 0, 0);
    unknown.m_now = CTime(2026, 3, 14, 10, 0, 30);
    unknown.CheckDiskSpace();
    EXPECT_TRUE(unknown.m_dialogs.empty());
    // The time still moves on, so an unknown drive is asked again only after the usual wait.
    EXPECT_EQ(unknown.m_timeLastDiskCheck.GetTime(), unknown.m_now.GetTime());
}

TEST_F(AppStart, IdleWorkChecksTheDiskOnlyOnceTheMainWindowExists)
{
    TestApp app(apptest::MakeInstallation());
    // Space and clock are both set so that a check would warn. Only the missing main window holds
    // it back in the first call.
    app.m_freeBytes = 100.0 * 1024;
    app.m_timeLastDiskCheck = CTime(2026, 3, 14, 10, 0, 0);
    app.m_now = CTime(2026, 3, 14, 10, 0, 30);
    app.OnIdle(1);
    EXPECT_TRUE(app.m_dialogs.empty());
    ASSERT_TRUE(app.InitInstance());
    app.OnIdle(1);
    ASSERT_EQ(app.m_dialogs.size(), 1u);
    EXPECT_EQ(app.m_dialogs[0].freeKB, 100);
}

// ---- recent files and pictures -------------------------------------------------------------------------

TEST_F(AppStart, AVanishedRecentFileIsReportedAndLeavesTheList)
{
    const std::string install = apptest::MakeInstallation();
    const std::string kept = install + "/kept.jpg";
    ASSERT_TRUE(mvtest::WriteFile(kept, "x"));
    const std::string gone = install + "/gone.jpg";
    TestApp app(install);
    app.SetUpWithoutWindows();
    // The list is written into the settings by hand and then loaded, with the missing file in
    // first place.
    app.WriteProfileString("Recent File List", "File1", gone.c_str());
    app.WriteProfileString("Recent File List", "File2", kept.c_str());
    app.LoadStdProfileSettings(CPalApp::kRecentFiles);
    ASSERT_EQ(app.m_pRecentFileList->GetCount(), 2);

    ModalScript script;
    EXPECT_TRUE(app.OnOpenRecentFile(ID_FILE_MRU_FILE1));
    ASSERT_EQ(script.m_asked.size(), 1u);
    EXPECT_EQ(script.m_asked[0].text, CString((gone + " : The file does not exist.").c_str()));
    EXPECT_EQ(script.m_asked[0].caption, "The file does not exist.");
    EXPECT_EQ(script.m_asked[0].type & MB_ICONMASK, MB_ICONINFORMATION);
    ASSERT_EQ(app.m_pRecentFileList->GetCount(), 1);
    EXPECT_EQ((*app.m_pRecentFileList)[0], CString(kept.c_str()));

    // The shorter list is what the next start reads.
    EXPECT_EQ(app.GetProfileString("Recent File List", "File1"), CString(kept.c_str()));
    // The second entry is emptied as well. Left as it was, the kept file would appear twice at the
    // next start.
    EXPECT_EQ(app.GetProfileString("Recent File List", "File2"), "");
}

TEST_F(AppStart, FileErrorsShowThePathAndTheTextOfTheirKind)
{
    TestApp app(apptest::MakeInstallation());
    app.SetUpWithoutWindows();
    // For each kind, the text is both the caption and the part after the path, and the icon marks
    // how serious it is.
    struct Case {
        int kind;
        const char* text;
        UINT icon;
    } const cases[] = {
        {CPalApp::kFileMissing, "The file does not exist.", MB_ICONINFORMATION},
        {CPalApp::kFileUnknownType, "The picture type is not supported.", MB_ICONEXCLAMATION},
        {CPalApp::kFileUnreadable, "The picture cannot be read.", MB_ICONEXCLAMATION},
    };
    // A file that is there but holds no picture.
    const std::string path = mvtest::MakeTempDir("file-errors") + "/x.bmp";
    ASSERT_TRUE(mvtest::WriteFile(path, "no picture"));
    for (const Case& c : cases) {
        ModalScript script;
        app.ShowFileError(path.c_str(), c.kind);
        ASSERT_EQ(script.m_asked.size(), 1u);
        // The two kinds for existing files add the reason found in the file, so the last case
        // reads path, " : The picture cannot be read." and " The file is not a picture."
        const CString why = c.kind == CPalApp::kFileMissing ? "" : " The file is not a picture.";
        EXPECT_EQ(script.m_asked[0].text, CString(path.c_str()) + " : " + c.text + why);
        EXPECT_EQ(script.m_asked[0].caption, c.text);
        EXPECT_EQ(script.m_asked[0].type, MB_OK | c.icon);
    }
    // One that cannot be read because it is gone is reported as gone.
    ModalScript script;
    // The kind passed says unreadable, but the path does not exist, so the message changes to the
    // missing file's text and gives no further reason.
    app.ShowFileError("/p/gone.bmp", CPalApp::kFileUnreadable);
    ASSERT_EQ(script.m_asked.size(), 1u);
    EXPECT_EQ(script.m_asked[0].text, CString("/p/gone.bmp : The file does not exist."));
}

TEST(AppPictures, CompanionFilesAreNotPicturesWhateverTheirCase)
{
    struct Case {
        const char* path;
        BOOL supported;
    } const cases[] = {
        {"/p/a.bmp", TRUE},  {"/p/b.JPG", TRUE},  {"/p/c.Tiff", TRUE}, {"/p/d.aph", FALSE},
        {"/p/e.APH", FALSE}, {"/p/f.Aph", FALSE}, {"/p/g.rgn", FALSE}, {"/p/h.RGN", FALSE},
        {"/p/i.txt", FALSE}, {"/p/noext", FALSE},
    };
    // The image library itself knows the companions' type: only the program's rule refuses them.
    ASSERT_NE(ThFindType("/p/d.aph"), 0);
    // Any value but 0 means the library knows the type. The refusals below therefore come from the
    // program's own rule and not from an unknown extension.
    ASSERT_NE(ThFindType("/p/g.RGN"), 0);
    for (const Case& c : cases)
        EXPECT_EQ(CPalApp::IsSupportedImageFile(c.path), c.supported) << c.path;
}

} // namespace

namespace {

// The warning dialog on its template: shows the numbers and reports the box.
class AnsweringDiskSpaceDlg : public CDiskSpaceDlg {
public:
    BOOL OnInitDialog() override
    {
        // The base class has to run first, because it puts the numbers into the fields that are
        // read next.
        CDiskSpaceDlg::OnInitDialog();
        GetDlgItemText(IDC_FREE_KB, m_shownFree);
        GetDlgItemText(IDC_LIMIT_KB, m_shownLimit);
        // The box is ticked before OnOK, which carries the state of the controls into the dialog's
        // members.
        if (m_bTick)
            CheckDlgButton(IDC_DO_NOT_SHOW, 1);
        // Closing the dialog while it is still being set up lets DoModal return IDOK without
        // anyone pressing a button.
        OnOK();
        return TRUE;
    }
    BOOL m_bTick = FALSE;
    CString m_shownFree, m_shownLimit;
};

TEST_F(AppStart, TheDiskSpaceDialogShowsTheNumbersAndTheDoNotShowBox)
{
    TestApp app(apptest::MakeInstallation());
    app.SetUpWithoutWindows();
    // Both states of the box are tried, so a member that kept its default or was always set would
    // fail one of the rounds.
    for (BOOL tick : {FALSE, TRUE}) {
        AnsweringDiskSpaceDlg dlg;
        dlg.m_nFreeKB = 10239;
        dlg.m_nLimitKB = 10240;
        dlg.m_bTick = tick;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_shownFree, "10239");
        EXPECT_EQ(dlg.m_shownLimit, "10240");
        EXPECT_EQ(dlg.m_bDoNotShow, tick);
    }
}

} // namespace
