// The document's save question, Save and Save As of ".orv" compound files (checked with an
// independent reader), the fault of saving after a picture was opened, failed saves, and the
// page-object copies.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "document/PalDoc.h"
#include "document/PalLine.h"
#include "document/PalPaper.h"
#include "document/PalRect.h"
#include "platform/shell/Volumes.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/TestSupport.h"

namespace {

using apptest::ModalScript;
using apptest::TestApp;

class DocFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ClearProfile();
        m_install = apptest::MakeInstallation();
        m_app = std::make_unique<TestApp>(m_install);
        m_app->SetUpWithoutWindows();
        m_doc = std::make_unique<CPalDoc>();
        m_doc->m_bAutoDelete = FALSE;
        ASSERT_TRUE(m_doc->OnNewDocument());
    }
    void TearDown() override
    {
        m_doc->DeleteContents();
        m_doc.reset();
        m_app.reset();
    }
    std::string Gsf(const std::string& args, int* status = nullptr)
    {
        return mvtest::CommandOutput("gsf " + args + " 2>&1", status);
    }

    std::string m_install;
    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<CPalDoc> m_doc;
};

TEST_F(DocFixture, ANewDocumentHasOnePageOfThePaperSize)
{
    ASSERT_EQ(m_doc->m_pages.GetCount(), 1);
    CPalPaper* paper = m_doc->GetCurrentPaper();
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->GetDocument(), static_cast<CPalDoc*>(m_doc.get()));
    EXPECT_EQ(paper->m_rectPage, CRect(0, 0, 640, 480));
    EXPECT_EQ(m_doc->GetTitle(), "Untitled");
    // Show paper is off at start: the drawing area is the desktop.
    EXPECT_EQ(m_doc->GetCanvasSize(), CSize(800, 600));
    m_doc->m_pageType.m_bShowPaper = TRUE;
    m_doc->m_pageType.m_nPaperWidth = 1000;
    EXPECT_EQ(m_doc->GetCanvasSize(), CSize(1000, 600));
}

TEST_F(DocFixture, TheSaveQuestionHasThreeAnswers)
{
    const std::string folder = mvtest::MakeTempDir("answers");
    struct Case {
        int answer;
        BOOL result;
        bool saved;
        BOOL keepRecent;
    } const cases[] = {
        {IDYES, TRUE, true, TRUE},
        {IDNO, TRUE, false, TRUE},
        {IDCANCEL, FALSE, false, FALSE},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string target = folder + "/answer" + std::to_string(n++) + ".orv";
        ASSERT_TRUE(m_doc->OnNewDocument());
        m_doc->SetModifiedFlag(TRUE);
        m_app->m_bKeepRecentEntry = TRUE;
        ModalScript script;
        script.Answer(c.answer);
        script.Answer(IDOK, target.c_str()); // the name asked for by Yes
        EXPECT_EQ(m_doc->SaveModified(), c.result) << c.answer;
        ASSERT_GE(script.m_asked.size(), 1u);
        EXPECT_EQ(script.m_asked[0].text, "Save changes to Untitled?");
        EXPECT_EQ(script.m_asked[0].type & MB_TYPEMASK, MB_YESNOCANCEL);
        EXPECT_EQ(std::filesystem::exists(target), c.saved) << c.answer;
        EXPECT_EQ(m_app->m_bKeepRecentEntry, c.keepRecent) << c.answer;
        EXPECT_EQ(m_doc->IsModified(), c.saved ? FALSE : TRUE) << c.answer;
    }
    // Nothing to ask about an unmodified document.
    m_doc->SetModifiedFlag(FALSE);
    ModalScript script;
    EXPECT_TRUE(m_doc->SaveModified());
    EXPECT_TRUE(script.m_asked.empty());
}

TEST_F(DocFixture, ADocumentOfShapesSavesAContentsStreamHoldingCountZero)
{
    // Shapes are not embedded items: they are not written.
    CPalPaper* paper = m_doc->GetCurrentPaper();
    CPalObj* shape = new CPalRect(10, 10, paper);
    shape->SetRect(10, 10, 100, 80);
    paper->AddObject(shape, FALSE);
    m_doc->SetModifiedFlag(TRUE);
    const std::string folder = mvtest::MakeTempDir("orv");
    ModalScript script;
    script.Answer(IDOK, (folder + "/page").c_str());
    ASSERT_TRUE(m_doc->OnFileSave());
    ASSERT_EQ(script.m_asked.size(), 1u);
    EXPECT_EQ(script.m_asked[0].kind, MV_MODAL_FILEDIALOG);
    EXPECT_FALSE(script.m_asked[0].openFile);
    EXPECT_EQ(script.m_asked[0].filter, "Orvane Files (*.orv)|*.orv||");
    // "Orv Path" was empty: the dialog starts in the user's folders (here only the home folder
    // exists), never in the program's own, with the name "untitled".
    EXPECT_EQ(script.m_asked[0].initialDir, MvGetHomeFolder());
    EXPECT_EQ(script.m_asked[0].fileName, "untitled");
    EXPECT_EQ(script.m_asked[0].defExt, "orv");

    const std::string saved = folder + "/page.orv"; // the default extension was added
    EXPECT_EQ(m_doc->GetPathName(), CString(saved.c_str()));
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_EQ(m_app->GetProfileString("LastPaths", "Orv Path"), CString(saved.c_str()));

    int status = -1;
    const std::string list = Gsf("list " + saved, &status);
    ASSERT_EQ(status, 0) << list;
    EXPECT_NE(list.find("Contents"), std::string::npos) << list;
    const std::string contents = Gsf("cat " + saved + " Contents", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(contents, std::string(4, '\0'));

    // The next Save As starts in that file's folder with its title.
    ModalScript again;
    EXPECT_FALSE(m_doc->OnFileSaveAs());
    ASSERT_EQ(again.m_asked.size(), 1u);
    EXPECT_EQ(again.m_asked[0].initialDir, CString(folder.c_str()));
    EXPECT_EQ(again.m_asked[0].fileName, "page");
}

TEST_F(DocFixture, SaveAfterOpeningAPictureAsksForANameAndLeavesThePictureAlone)
{
    const std::string folder = mvtest::MakeTempDir("picture");
    const std::string picture = folder + "/photo.jpg";
    const std::string bytes = "\xFF\xD8\xFF picture bytes";
    ASSERT_TRUE(mvtest::WriteFile(picture, bytes));
    // What the framework does once the picture road took the file.
    m_doc->SetPathName(picture.c_str(), FALSE);
    m_doc->SetModifiedFlag(TRUE);

    {
        ModalScript cancel; // no answer: the dialog is cancelled
        EXPECT_FALSE(m_doc->OnFileSave());
        ASSERT_EQ(cancel.m_asked.size(), 1u);
        EXPECT_EQ(cancel.m_asked[0].kind, MV_MODAL_FILEDIALOG);
        EXPECT_TRUE(m_doc->IsModified()); // closing still asks
    }
    ModalScript script;
    script.Answer(IDOK, (folder + "/page.orv").c_str());
    ASSERT_TRUE(m_doc->OnFileSave());
    EXPECT_EQ(mvtest::ReadFile(picture), bytes);
    EXPECT_EQ(m_doc->GetPathName(), CString((folder + "/page.orv").c_str()));
    int status = -1;
    Gsf("list " + folder + "/page.orv", &status);
    EXPECT_EQ(status, 0);

    // Choosing the picture's own name in Save As writes a new compound file there, not into
    // the storage in memory.
    m_doc->SetPathName(picture.c_str(), FALSE);
    ModalScript over;
    over.Answer(IDOK, picture.c_str());
    ASSERT_TRUE(m_doc->OnFileSaveAs());
    Gsf("list " + picture, &status);
    EXPECT_EQ(status, 0);
}

TEST_F(DocFixture, SaveWritesInPlaceIntoTheDocumentItSaved)
{
    const std::string path = mvtest::MakeTempDir("inplace") + "/doc.orv";
    {
        ModalScript script;
        script.Answer(IDOK, path.c_str());
        ASSERT_TRUE(m_doc->OnFileSave());
    }
    const auto before = std::filesystem::last_write_time(path);
    std::filesystem::last_write_time(path, before - std::chrono::hours(1));
    m_doc->SetModifiedFlag(TRUE);
    ModalScript none;
    ASSERT_TRUE(m_doc->OnFileSave());
    EXPECT_TRUE(none.m_asked.empty());
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_GT(std::filesystem::last_write_time(path), before - std::chrono::hours(1));
}

// A save that fails, in place or into a new file, says so naming the file once, and keeps the
// earlier file and leaves nothing half-written beside it.
TEST_F(DocFixture, AFailedSaveReportsItAndKeepsTheEarlierFile)
{
    const std::string folder = mvtest::MakeTempDir("full");
    const std::string path = folder + "/doc.orv";
    {
        ModalScript script;
        script.Answer(IDOK, path.c_str());
        ASSERT_TRUE(m_doc->OnFileSave());
    }
    const std::string earlier = mvtest::ReadFile(path);
    ASSERT_FALSE(earlier.empty());

    struct Case {
        const char* what;
        std::string target; // the file the save writes
        bool saveAs;
    } const cases[] = {{"Save in place", path, false}, {"Save As a new file", folder + "/new.orv", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A disk with room for a few bytes only.
        struct rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        struct sigaction ignore {
        }, previous{};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &previous);
        struct rlimit tiny = old;
        tiny.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &tiny);
        m_doc->SetModifiedFlag(TRUE);
        BOOL ok;
        ModalScript script;
        {
            script.Answer(IDOK, c.target.c_str());
            ok = c.saveAs ? m_doc->OnFileSaveAs() : m_doc->OnFileSave();
        }
        setrlimit(RLIMIT_FSIZE, &old);
        sigaction(SIGXFSZ, &previous, nullptr);

        EXPECT_FALSE(ok);
        EXPECT_TRUE(m_doc->IsModified());
        EXPECT_EQ(m_doc->GetPathName(), CString(path.c_str()));
        ASSERT_FALSE(script.m_asked.empty());
        EXPECT_EQ(script.m_asked.back().kind, MV_MODAL_MESSAGEBOX);
        const std::string told = script.m_asked.back().text.GetString();
        const size_t at = told.find(c.target);
        EXPECT_NE(at, std::string::npos) << told;
        EXPECT_EQ(told.find(c.target, at + 1), std::string::npos) << "the file named twice: " << told;
        EXPECT_EQ(mvtest::ReadFile(path), earlier);
        // Nothing half-written is left beside it.
        int files = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            files += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 1);
    }
}

// Save As offers the document's own name in its own folder, also after its file was deleted (Save
// then asks for the name); a page never saved is "untitled" in the folder of the last document
// saved. Another document's name is never offered: a Return would write over it.
TEST_F(DocFixture, SaveAsOffersTheDocumentsOwnNameAndFolder)
{
    const std::string mine = mvtest::MakeTempDir("mine"), other = mvtest::MakeTempDir("other");
    const std::string drops = other + "/drops.orv", ro = mine + "/ro.orv";
    // Asks through save and answers with path: what the dialog offered, as folder and name.
    auto offered = [](const std::function<BOOL()>& save, const std::string& path) {
        ModalScript script;
        script.Answer(IDOK, path.c_str());
        EXPECT_TRUE(save());
        EXPECT_EQ(script.m_asked.size(), 1u);
        return script.m_asked.empty() ? std::string()
                                      : std::string(script.m_asked[0].initialDir.GetString()) + " | " +
                                            script.m_asked[0].fileName.GetString();
    };
    auto saveAs = [&] { return m_doc->OnFileSaveAs(); };
    auto save = [&] { return m_doc->OnFileSave(); };

    // Another document saved last; this page never saved.
    offered(saveAs, drops);
    ASSERT_TRUE(m_doc->OnNewDocument());
    EXPECT_EQ(offered(saveAs, ro), other + " | untitled");
    // Saved as ro.orv in its folder; the other document saved after it (another run).
    m_app->WriteProfileString("LastPaths", "Orv Path", drops.c_str());
    EXPECT_EQ(offered(saveAs, ro), mine + " | ro");
    // Its file deleted: Save asks, in its folder, and writes it there again.
    std::filesystem::remove(ro);
    m_doc->SetModifiedFlag(TRUE);
    EXPECT_EQ(offered(save, ro), mine + " | ro");
    EXPECT_TRUE(std::filesystem::exists(ro));
    EXPECT_FALSE(m_doc->IsModified());
}

TEST_F(DocFixture, LastFoldersByKind)
{
    struct Case {
        const char* kind;
        const char* entry;
    } const cases[] = {{"TyxFile", "Orv Path"}, {"imagefile", "Image Path"}, {"TEXTFILE", "Text Path"}};
    const CString exe = m_app->m_strExeFolder;
    for (const Case& c : cases) {
        EXPECT_EQ(m_doc->GetLastFolder(c.kind), exe) << c.kind;
        m_app->WriteProfileString("LastPaths", c.entry, "/stored/last.file");
        EXPECT_EQ(m_doc->GetLastFolder(c.kind), "/stored/last.file") << c.kind;
    }
    EXPECT_EQ(m_doc->GetLastFolder("Other"), exe);
}

TEST_F(DocFixture, CopiesOfPageObjects)
{
    CPalPaper* paper = m_doc->GetCurrentPaper();
    auto* rect = new CPalRect(10, 20, paper);
    rect->SetRect(10, 20, 110, 90);
    rect->m_dAngle = 0.5;
    auto* line = new CPalLine(0, 0, paper);
    line->SetRect(0, 0, 50, 50);
    paper->AddObject(rect, FALSE);
    paper->AddObject(line, FALSE);
    CObList list;
    list.AddTail(rect);
    list.AddTail(line);

    const BOOL compress = m_doc->m_bCompressPictures;
    std::unique_ptr<CObList> deep(m_doc->CopyObjectList(&list));
    EXPECT_EQ(m_doc->m_bCompressPictures, compress);
    ASSERT_EQ(deep->GetCount(), 2);
    auto* deepRect = dynamic_cast<CPalRect*>(deep->GetHead());
    ASSERT_NE(deepRect, nullptr);
    EXPECT_NE(deepRect, rect);
    EXPECT_EQ(deepRect->m_rect, rect->m_rect);
    EXPECT_EQ(deepRect->m_pPaper, paper);

    std::unique_ptr<CObList> snaps(m_doc->CopyObjects(&list));
    ASSERT_EQ(snaps->GetCount(), 2);
    CObject* first = snaps->GetHead();
    // A rectangle's snapshot is a plain base object carrying its geometry.
    EXPECT_EQ(first->GetRuntimeClass(), RUNTIME_CLASS(CPalObj));
    EXPECT_EQ(static_cast<CPalObj*>(first)->m_rect, rect->m_rect);
    EXPECT_DOUBLE_EQ(static_cast<CPalObj*>(first)->m_dAngle, 0.5);
    EXPECT_NE(dynamic_cast<CPalLine*>(snaps->GetTail()), nullptr);

    for (CObList* l : {deep.get(), snaps.get()})
        while (!l->IsEmpty())
            delete l->RemoveHead();
}

TEST_F(DocFixture, ACopyThatCannotBeWrittenThrowsAndKeepsPictureCompression)
{
    CPalPaper* paper = m_doc->GetCurrentPaper();
    auto* good = new CPalRect(0, 0, paper);
    // A texture fill without its picture cannot be written.
    auto* bad = new CPalRect(10, 10, paper);
    bad->m_effect.m_nFlags |= CEffect::kFlagFill;
    bad->m_effect.m_nFillType = CEffect::kFillTexture;
    paper->AddObject(good, FALSE);
    paper->AddObject(bad, FALSE);
    CObList list;
    list.AddTail(good);
    list.AddTail(bad);

    m_doc->m_bCompressPictures = TRUE;
    bool thrown = false;
    try {
        delete m_doc->CopyObjectList(&list);
    } catch (CException* e) {
        thrown = true;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    EXPECT_TRUE(m_doc->m_bCompressPictures);
}

} // namespace
