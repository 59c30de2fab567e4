// Documents on real files, the recent-file list in the settings, and the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/TestSupport.h"
#include "tests/window/WindowTestSupport.h"

namespace fs = std::filesystem;

namespace {

// A document of one number and one text; it can be told to fail half-way through writing.
class CNoteDoc : public CDocument {
    DECLARE_DYNCREATE(CNoteDoc)
public:
    int m_value = 0;
    CString m_text;
    bool m_failWhileWriting = false;
    int m_deletes = 0;

    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            // The number goes first and the text second, and loading must read them in the same
            // order, since the archive holds no names to tell them apart.
            ar << m_value << m_text;
            // Thrown only after both values have gone into the archive, so the save breaks off
            // with data already written, not before it began.
            if (m_failWhileWriting)
                AfxThrowArchiveException(CArchiveException::genericException);
        } else {
            ar >> m_value >> m_text;
        }
    }
    // Back to zero and empty text. The tests on broken files rely on this to see that no half-read
    // values are left in the document.
    void DeleteContents() override
    {
        ++m_deletes;
        m_value = 0;
        m_text.Empty();
    }
};
IMPLEMENT_DYNCREATE(CNoteDoc, CDocument)

// Answers every question the way the test says and remembers them.
struct Answers {
    std::vector<MvModalQuestion> asked;
    CString fileToChoose;
    int buttonAnswer = IDOK;
    // The hook holds a pointer to this object, so it must stay where it is while the hook is set.
    // The destructor takes the hook off again before the pointer goes stale.
    Answers()
    {
        MvSetModalHook([this](MvModalQuestion& q) {
            // Copied before an answer is filled in, so the remembered question shows what was
            // asked and not the name given in reply.
            asked.push_back(q);
            if (q.kind == MV_MODAL_FILEDIALOG) {
                // An empty name stands for the user cancelling the dialog. A test that sets
                // nothing thus refuses each file dialog.
                if (fileToChoose.IsEmpty())
                    return IDCANCEL;
                q.fileName = fileToChoose;
                return IDOK;
            }
            return buttonAnswer;
        });
    }
    ~Answers() { MvSetModalHook(nullptr); }
};

class CDocApp : public CWinApp {
public:
    CDocApp() : CWinApp("DocTest") {}
};

} // namespace

TEST(Document, SavesAndOpensThroughItsSerialize)
{
    CDocApp app;
    Answers answers;
    std::string dir = mvtest::MakeTempDir("doc");
    std::string path = dir + "/note.dat";
    CNoteDoc doc;
    // The document lives on the stack, so the framework must not delete it when it is closed.
    doc.m_bAutoDelete = FALSE;
    doc.m_value = 1234;
    doc.m_text = "hello";
    doc.SetModifiedFlag(TRUE);
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    EXPECT_FALSE(doc.IsModified());
    CNoteDoc back;
    back.m_bAutoDelete = FALSE;
    ASSERT_TRUE(back.OnOpenDocument(path.c_str()));
    EXPECT_EQ(back.m_value, 1234);
    EXPECT_EQ(back.m_text, CString("hello"));
    EXPECT_FALSE(back.IsModified());
    EXPECT_TRUE(answers.asked.empty());
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(Document, AFailedSaveLeavesTheEarlierFileAsItWas)
{
    CDocApp app;
    Answers answers;
    std::string dir = mvtest::MakeTempDir("doc");
    std::string path = dir + "/note.dat";
    ASSERT_TRUE(mvtest::WriteFile(path, "the earlier contents"));
    CNoteDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.m_value = 5;
    doc.m_failWhileWriting = true;
    doc.SetModifiedFlag(TRUE);
    EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
    EXPECT_EQ(mvtest::ReadFile(path), "the earlier contents");
    EXPECT_TRUE(doc.IsModified()) << "the changes are not saved";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "no half-written file";
    // Exactly one message, and its text must name the path, so that the user learns which file was
    // not saved.
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_NE(std::string(answers.asked[0].text.GetString()).find(path), std::string::npos);
    // A folder that does not exist: a clear failure, nothing made.
    std::string nowhere = dir + "/missing/note.dat";
    // Writing works again from here on, so the next failure can only come from the missing folder.
    doc.m_failWhileWriting = false;
    EXPECT_FALSE(doc.OnSaveDocument(nowhere.c_str()));
    EXPECT_FALSE(fs::exists(dir + "/missing"));
    EXPECT_EQ(answers.asked.size(), 2u);
}

TEST(Document, OpeningABrokenFileFailsAndLeavesTheDocumentEmpty)
{
    CDocApp app;
    Answers answers;
    std::string dir = mvtest::MakeTempDir("doc");
    CNoteDoc good;
    good.m_bAutoDelete = FALSE;
    good.m_value = 77;
    // The truncated case drops the last 6 bytes, which fall within these 25 characters. The number
    // before them is still whole and can be read, so the failure comes half-way through loading.
    good.m_text = "a text long enough to cut";
    ASSERT_TRUE(good.OnSaveDocument((dir + "/good.dat").c_str()));
    std::string bytes = mvtest::ReadFile(dir + "/good.dat");
    struct Case {
        const char* name;
        std::string contents;
        bool create;
    } cases[] = {
        {"truncated.dat", bytes.substr(0, bytes.size() - 6), true},
        {"empty.dat", "", true},
        {"absent.dat", "", false},
    };
    for (auto& c : cases) {
        std::string path = dir + "/" + c.name;
        if (c.create) {
            ASSERT_TRUE(mvtest::WriteFile(path, c.contents));
        }
        CNoteDoc doc;
        doc.m_bAutoDelete = FALSE;
        // A value other than 0, so that finding 0 afterwards shows the document was emptied and
        // did not just start out that way.
        doc.m_value = 3;
        size_t before = answers.asked.size();
        EXPECT_FALSE(doc.OnOpenDocument(path.c_str())) << c.name;
        EXPECT_EQ(answers.asked.size(), before + 1) << c.name << ": the user is told";
        // For the absent file only the failure and the message are checked; there is no file whose
        // bytes could be compared.
        if (c.create) {
            EXPECT_EQ(doc.m_value, 0) << c.name << ": no half-read contents";
            EXPECT_EQ(mvtest::ReadFile(path), c.contents) << c.name << ": the file is untouched";
        }
    }
}

TEST(Document, AFailedOpenCannotLaterBeSavedOverTheFileTheDocumentCameFrom)
{
    CDocApp app;
    Answers answers;
    std::string dir = mvtest::MakeTempDir("doc");
    std::string earlier = dir + "/earlier.dat";
    CNoteDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.m_value = 77;
    doc.m_text = "kept";
    ASSERT_TRUE(doc.OnSaveDocument(earlier.c_str()));
    // OnSaveDocument is called directly, so the path is set by hand to make earlier.dat the
    // document's file. FALSE keeps it off the recent-file list.
    doc.SetPathName(earlier.c_str(), FALSE);
    std::string bytes = mvtest::ReadFile(earlier);
    std::string broken = dir + "/broken.dat";
    ASSERT_TRUE(mvtest::WriteFile(broken, bytes.substr(0, bytes.size() - 2)));
    EXPECT_FALSE(doc.OnOpenDocument(broken.c_str()));
    // The emptied document is saved only under a name the user chooses (here none).
    EXPECT_FALSE(doc.DoFileSave());
    EXPECT_EQ(mvtest::ReadFile(earlier), bytes);
}

TEST(Document, SaveAsAsksForANameAndTheNameBecomesTheDocuments)
{
    CDocApp app;
    // Sets up the recent-file list with room for four names. It has to come before the save, since
    // the last check of that part reads the list.
    app.LoadStdProfileSettings(4);
    Answers answers;
    std::string dir = mvtest::MakeTempDir("doc");
    CNoteDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.SetTitle("Untitled");
    doc.SetModifiedFlag(TRUE);
    // A null path makes DoSave ask for a name. No file has been chosen yet, so the dialog counts
    // as cancelled and the document stays without a path.
    EXPECT_FALSE(doc.DoSave(nullptr)) << "the user cancelled the file dialog";
    EXPECT_TRUE(doc.GetPathName().IsEmpty());
    answers.fileToChoose = (dir + "/chosen.dat").c_str();
    EXPECT_TRUE(doc.DoSave(nullptr));
    EXPECT_EQ(doc.GetPathName(), answers.fileToChoose);
    EXPECT_EQ(doc.GetTitle(), CString("chosen.dat"));
    EXPECT_TRUE(fs::exists(dir + "/chosen.dat"));
    EXPECT_EQ((*app.m_pRecentFileList)[0], answers.fileToChoose);
    // Save on a named, writable file writes it without asking.
    size_t asked = answers.asked.size();
    doc.m_value = 9;
    EXPECT_TRUE(doc.DoFileSave());
    EXPECT_EQ(answers.asked.size(), asked) << answers.asked.back().text.GetString();
}

namespace {
// The list shown in the menu from its item at the position, as the menu's update does.
void ShowRecentFiles(CRecentFileList& mru, CMenu& menu, UINT at)
{
    CCmdUI ui;
    ui.m_pMenu = &menu;
    ui.m_nID = ID_FILE_MRU_FILE1;
    ui.m_nIndex = at;
    ui.m_nIndexMax = menu.GetMenuItemCount();
    mru.UpdateMenu(&ui);
}
} // namespace

TEST(RecentFiles, KeepTheNewestInTheSettingsAndShowThemInTheMenu)
{
    // The list holds four. After a, b, c, d and e it reads e, d, c, b, with a dropped. Adding c
    // again moves it to the front instead of listing it twice: c, e, d, b.
    std::vector<CString> names = {"/p/a.bmp", "/p/b.bmp", "/p/c.bmp", "/p/d.bmp", "/p/e.bmp", "/p/c.bmp"};
    {
        CDocApp app;
        app.SetRegistryKey("MirovelTests");
        app.LoadStdProfileSettings(4);
        for (auto& n : names)
            app.AddToRecentFileList(n);
        // The first application ends with this block, so what the second one shows must have come
        // through the settings.
        EXPECT_EQ(app.m_pRecentFileList->GetCount(), 4);
    }
    CDocApp app;
    app.SetRegistryKey("MirovelTests");
    app.LoadStdProfileSettings(4);
    CRecentFileList& mru = *app.m_pRecentFileList;
    ASSERT_EQ(mru.GetCount(), 4) << "read back from the settings";
    EXPECT_EQ(mru[0], CString("/p/c.bmp"));
    EXPECT_EQ(mru[1], CString("/p/e.bmp"));
    EXPECT_EQ(mru[3], CString("/p/b.bmp"));

    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_FILE_OPEN, "&Open");
    menu.AppendMenu(MF_STRING, ID_FILE_MRU_FILE1, "Recent File");
    menu.AppendMenu(MF_STRING, ID_APP_EXIT, "E&xit");
    ShowRecentFiles(mru, menu, 1);
    // Three items less the placeholder plus four files make 6. The entries stand at positions 1 to
    // 4, with Exit pushed from 2 to 5.
    ASSERT_EQ(menu.GetMenuItemCount(), 6u);
    CString text;
    menu.GetMenuString(2, text, MF_BYPOSITION);
    EXPECT_EQ(text, CString("&2 e.bmp"));
    EXPECT_EQ(menu.GetMenuItemID(4), ID_FILE_MRU_FILE1 + 3);
    EXPECT_EQ(menu.GetMenuItemID(5), ID_APP_EXIT);
    // Emptied, the list shows its placeholder again, grayed.
    for (int i = 0; i < 4; ++i)
        mru.Remove(0);
    // The same starting position as before: the four entries there must shrink back to one item, 6
    // - 4 + 1 = 3.
    ShowRecentFiles(mru, menu, 1);
    ASSERT_EQ(menu.GetMenuItemCount(), 3u);
    menu.GetMenuString(1, text, MF_BYPOSITION);
    EXPECT_EQ(text, CString("Recent File"));
    EXPECT_TRUE(menu.GetMenuState(1, MF_BYPOSITION) & MF_GRAYED);
}

TEST(RecentFiles, ShowNamesAsTheyAreWhateverAmpersandsTheyHold)
{
    CDocApp app;
    app.SetRegistryKey("MirovelTests");
    app.LoadStdProfileSettings(4);
    CRecentFileList& mru = *app.m_pRecentFileList;
    // The settings may still hold names that an earlier test stored under the same key, and they
    // would shift the numbers expected below.
    while (mru.GetCount() > 0)
        mru.Remove(0);
    // Added oldest first: the menu shows the newest first.
    for (const char* path : {"/p/Tom & Jerry.orv", "/p/R&D/a&&b.orv", "/p/&start.orv"})
        app.AddToRecentFileList(path);
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_FILE_MRU_FILE1, "Recent File");
    ShowRecentFiles(mru, menu, 0);
    ASSERT_EQ(menu.GetMenuItemCount(), 3u);
    // Each '&' of a name doubled, so that it shows as itself; only the number is the item's key.
    const char* const expected[] = {"&1 &&start.orv", "&2 a&&&&b.orv", "&3 Tom && Jerry.orv"};
    for (UINT i = 0; i < 3; ++i) {
        CString text;
        menu.GetMenuString(i, text, MF_BYPOSITION);
        EXPECT_EQ(text, CString(expected[i]));
    }
}

TEST(CommandLine, ShellCommandsFromArguments)
{
    struct Case {
        // Switches may begin with a dash or a slash, but a slash alone does not make one:
        // "/home/u/pic.jpg" must be taken as a file name.
        std::vector<const char*> args;
        int command;
        const char* file;
        const char* printer;
        std::vector<CString> more = {};
    } cases[] = {
        {{}, CCommandLineInfo::FileNew, "", ""},
        {{"/home/u/pic.jpg"}, CCommandLineInfo::FileOpen, "/home/u/pic.jpg", ""},
        {{"-p", "a.orv"}, CCommandLineInfo::FilePrint, "a.orv", ""},
        {{"/pt", "a.orv", "Office", "drv", "port"}, CCommandLineInfo::FilePrintTo, "a.orv", "Office"},
        {{"/Embedding"}, CCommandLineInfo::FileNew, "", ""},
        {{"/Unregister"}, CCommandLineInfo::AppUnregister, "", ""},
        // Several files, as a file manager passes them: the first, then the others in order.
        {{"/p/a.jpg", "b c.png", "/q/d.orv"}, CCommandLineInfo::FileOpen, "/p/a.jpg", "", {"b c.png", "/q/d.orv"}},
    };
    for (auto& c : cases) {
        CDocApp app;
        // The first entry is the program's own name and not an argument, so the case without
        // arguments still has one entry and must give FileNew.
        std::vector<char*> argv{const_cast<char*>("prog")};
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        app.__argc = static_cast<int>(argv.size());
        app.__argv = argv.data();
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(info.m_nShellCommand, c.command) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(info.m_strFileName, CString(c.file));
        EXPECT_EQ(info.m_strPrinterName, CString(c.printer));
        // The files after the first, in the order given. Cases that leave the list out expect it
        // to be empty, so a printer, driver or port must not end up in it.
        EXPECT_EQ(info.m_moreFileNames, c.more);
    }
}
