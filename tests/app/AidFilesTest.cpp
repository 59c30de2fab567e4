// CAid's file functions on real files: pictures made here, some with their alpha companions,
// copied, moved, deleted to the trash, and the prompts for a writable file or folder.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/Aid.h"
#include "dibcore/DibFile.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/TestSupport.h"

namespace aidfilestest {

namespace fs = std::filesystem;

// A 24-bit bottom-up BMP of w x h pixels in one colour.
std::string MakeBmp(int w, int h, unsigned char shade)
{
    // Rows are padded to a multiple of four bytes, as BMP requires: 16 pixels take 48 bytes and
    // stay at 48, while 3 pixels take 9 and are padded to 12.
    const int row = (w * 3 + 3) & ~3;
    // The 54 bytes are the 14-byte file header and the 40-byte info header. A 16 x 12 picture
    // comes to 54 + 48 * 12 = 630 bytes.
    const int size = 54 + row * h;
    std::string b(static_cast<size_t>(size), '\0');
    // The offsets used below, such as 2 and 18, are not aligned for an int, so the value goes in
    // through memcpy. It lands in the machine's own byte order, which fits BMP only on a
    // little-endian one.
    auto put32 = [&](int at, int v) { std::memcpy(&b[static_cast<size_t>(at)], &v, 4); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    // Planes and bits per pixel are 16-bit fields. Their high bytes stay zero from the fill of the
    // string, so one byte each is enough.
    b[26] = 1;
    b[28] = 24;
    put32(34, row * h);
    // Each byte is shade + x + y, cut to eight bits, so two pictures made with different shades
    // differ in their bytes and a comparison can tell them apart. Padding bytes stay zero.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x)
            b[static_cast<size_t>(54 + y * row + x)] = static_cast<char>(shade + x + y);
    return b;
}

// A picture file of that name; a JPEG goes through the image library.
void MakePicture(const std::string& path, unsigned char shade, bool withCompanion)
{
    const std::string bmp = MakeBmp(16, 12, shade);
    // The letters' case does not matter, but only "jpg" takes the conversion; a name ending in
    // "jpeg" would get plain BMP bytes.
    if (CAid::GetFileExt(path.c_str()).CompareNoCase("jpg") == 0) {
        // The intermediate BMP lies beside the target, so it has to be gone before a test lists
        // the folder with Names.
        const std::string tmp = path + ".src.bmp";
        ASSERT_TRUE(mvtest::WriteFile(tmp, bmp));
        // An ASSERT leaves only this helper. The calling test is marked as failed but runs on.
        ASSERT_EQ(ThConvertFileToFile(tmp.c_str(), path.c_str(), 75), 1);
        fs::remove(tmp);
    } else {
        ASSERT_TRUE(mvtest::WriteFile(path, bmp));
    }
    // The companion's text holds the full path of the picture it was made for. After copies, moves
    // and renames a test can still read from it which picture the companion came from.
    if (withCompanion)
        ASSERT_TRUE(mvtest::WriteFile(ConRgnFileName(path.c_str()).GetString(), "alpha of " + path));
}

// The sorted set makes comparisons independent of the order in which the file system lists
// entries. Subfolders count as names but are not entered, and a leftover file shows up as an extra
// name.
std::set<std::string> Names(const std::string& dir)
{
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.insert(e.path().filename().string());
    return out;
}

// A path list made in place (the framework's lists are not copied).
struct Paths {
    // Written as a temporary in a call, the object lives until the whole call expression has
    // ended, so the list reference handed over stays valid for the entire operation.
    Paths(std::initializer_list<std::string> paths)
    {
        for (const std::string& p : paths)
            list.AddTail(p.c_str());
    }
    operator const CStringList&() const { return list; }
    CStringList list;
};

// Answers the progress window item by item (IDCANCEL at item cancelAt, 1-based) and every
// message box with messageAnswer; records what was asked.
struct Hook {
    // The hook captures this, so the object must stay in place while it is installed. With the
    // default cancelAt of 0 nothing is cancelled, because the item count starts at 1.
    explicit Hook(int messageAnswer = IDYES, int cancelAt = 0)
    {
        MvSetModalHook([this, messageAnswer, cancelAt](MvModalQuestion& q) {
            asked.push_back(q.kind);
            // The count goes up before the comparison: with cancelAt 2 the first item gets IDOK
            // and the second IDCANCEL. Returning here keeps progress items out of texts, so the
            // size of texts is the number of other questions.
            if (q.kind == MV_MODAL_FILEOPPROGRESS)
                return ++items == cancelAt ? IDCANCEL : IDOK;
            texts.push_back(q.text.GetString());
            return messageAnswer;
        });
    }
    // The hook is cleared, not set back to an earlier one, so two Hook objects must not overlap.
    // Left installed, it would write into an object that no longer exists.
    ~Hook() { MvSetModalHook(nullptr); }
    std::vector<int> asked;
    std::vector<std::string> texts;
    int items = 0;
};

// a.bmp finds its name free and keeps it. b.jpg finds it taken and becomes "b (2).jpg", and its
// companion must take the new picture's name rather than its own next free one.
TEST(AidFiles, ACopyIntoAFolderHoldingTheNameKeepsEachPictureWithItsCompanion)
{
    const std::string src = mvtest::MakeTempDir("aid-src"), dst = mvtest::MakeTempDir("aid-dst");
    MakePicture(src + "/a.bmp", 10, false);
    MakePicture(src + "/b.jpg", 20, true);
    MakePicture(dst + "/b.jpg", 90, true);
    // A companion whose picture is gone would pass for the new copy's: the copy's own replaces it.
    ASSERT_TRUE(mvtest::WriteFile(dst + "/b (2).jpg.rgn", "stray"));
    // Read before the copy, so that the picture already in the folder can be compared byte for
    // byte afterwards.
    const std::string oldB = mvtest::ReadFile(dst + "/b.jpg");

    Hook hook;
    EXPECT_TRUE(
        CAid::ShellFileOpList(Paths({src + "/a.bmp", src + "/b.jpg"}), dst.c_str(), FO_COPY, FOF_ALLOWUNDO));
    // Comparing the full set also rules out extra files, such as a second companion under yet
    // another number.
    EXPECT_EQ(Names(dst),
              (std::set<std::string>{"a.bmp", "b.jpg", "b.jpg.rgn", "b (2).jpg", "b (2).jpg.rgn"}));
    EXPECT_EQ(mvtest::ReadFile(dst + "/b (2).jpg"), mvtest::ReadFile(src + "/b.jpg"));
    // The text names the source picture, which shows that the stray companion was replaced and
    // that the one of dst/b.jpg was not picked up by mistake.
    EXPECT_EQ(mvtest::ReadFile(dst + "/b (2).jpg.rgn"), "alpha of " + src + "/b.jpg");
    EXPECT_EQ(mvtest::ReadFile(dst + "/b.jpg"), oldB);
    EXPECT_EQ(mvtest::ReadFile(dst + "/b.jpg.rgn"), "alpha of " + dst + "/b.jpg");
    EXPECT_EQ(ThFindType((dst + "/b (2).jpg").c_str()), 3); // still a JPEG
    EXPECT_EQ(Names(src), (std::set<std::string>{"a.bmp", "b.jpg", "b.jpg.rgn"}));

    // One file: the same, through ShellFileOp.
    EXPECT_TRUE(CAid::ShellFileOp((src + "/b.jpg").c_str(), dst.c_str(), FO_COPY, 0));
    // Both b.jpg and "b (2).jpg" are taken by now, so the next free number is 3.
    EXPECT_EQ(mvtest::ReadFile(dst + "/b (3).jpg.rgn"), "alpha of " + src + "/b.jpg");
}

// plain.bmp has no companion, while other.bmp beside it has one. Moving the first must leave the
// second's companion where it is.
TEST(AidFiles, AMoveTakesOnlyTheCompanionsOfThePicturesThatWent)
{
    const std::string src = mvtest::MakeTempDir("aid-mv"), dst = mvtest::MakeTempDir("aid-mvdst");
    MakePicture(src + "/plain.bmp", 1, false);
    MakePicture(src + "/other.bmp", 2, true);
    Hook hook;
    EXPECT_TRUE(CAid::ShellFileOp((src + "/plain.bmp").c_str(), dst.c_str(), FO_MOVE, FOF_ALLOWUNDO));
    EXPECT_EQ(Names(dst), std::set<std::string>{"plain.bmp"});
    EXPECT_EQ(Names(src), (std::set<std::string>{"other.bmp", "other.bmp.rgn"}));
    // A companion picked beside its picture has gone with it when its turn comes.
    EXPECT_TRUE(CAid::ShellFileOpList(Paths({src + "/other.bmp", src + "/other.bmp.rgn"}), dst.c_str(),
                                      FO_MOVE, FOF_ALLOWUNDO));
    // The companion was named in the list as well, yet it had already moved with its picture. The
    // call still gives TRUE, so a listed companion that is no longer at its source is not an
    // error.
    EXPECT_EQ(Names(dst), (std::set<std::string>{"plain.bmp", "other.bmp", "other.bmp.rgn"}));
    EXPECT_TRUE(Names(src).empty());
}

TEST(AidFiles, ACancelledMoveMovesNoCompanionOfAPictureThatStayed)
{
    const std::string src = mvtest::MakeTempDir("aid-cancel"), dst = mvtest::MakeTempDir("aid-cdst");
    MakePicture(src + "/p1.bmp", 1, true);
    MakePicture(src + "/p2.bmp", 2, true);
    MakePicture(src + "/p3.bmp", 3, true);
    {
        // The inner block ends this hook before the next one is made, and the next one starts
        // counting items from zero again.
        Hook cancelFirst(IDYES, 1);
        EXPECT_FALSE(CAid::ShellFileOpList(Paths({src + "/p1.bmp", src + "/p2.bmp"}), dst.c_str(), FO_MOVE,
                                           FOF_ALLOWUNDO));
    }
    EXPECT_TRUE(Names(dst).empty());
    // Three pictures and three companions make six: a cancel at the first item leaves everything
    // in place.
    EXPECT_EQ(Names(src).size(), 6u);
    {
        // Stopped at the second picture: the first went with its companion, the rest stayed with theirs.
        Hook cancelSecond(IDYES, 2);
        // Items are counted per picture here: p1 is item 1 and goes through, p2 is item 2 and is
        // cancelled, and p3 is not started. The partial move gives FALSE.
        EXPECT_FALSE(CAid::ShellFileOpList(Paths({src + "/p1.bmp", src + "/p2.bmp", src + "/p3.bmp"}),
                                           dst.c_str(), FO_MOVE, FOF_ALLOWUNDO));
    }
    EXPECT_EQ(Names(dst), (std::set<std::string>{"p1.bmp", "p1.bmp.rgn"}));
    EXPECT_EQ(Names(src), (std::set<std::string>{"p2.bmp", "p2.bmp.rgn", "p3.bmp", "p3.bmp.rgn"}));
}

TEST(AidFiles, DeletingWithUndoPutsPictureAndCompanionInTheTrashWithoutItTheyAreGone)
{
    const std::string dir = mvtest::MakeTempDir("aid-trash");
    MakePicture(dir + "/keep me.bmp", 5, true);
    MakePicture(dir + "/gone.bmp", 6, true);
    // Yes confirms the deletion. The target argument is empty in both calls below, since a delete
    // has none.
    Hook hook(IDYES);
    EXPECT_TRUE(CAid::ShellFileOpList(Paths({dir + "/keep me.bmp"}), "", FO_DELETE, FOF_ALLOWUNDO));
    // The confirmation was asked once, for the picture alone.
    EXPECT_EQ(hook.texts.size(), 1u);
    // Without FOF_ALLOWUNDO the files are removed for good, which the trash listing further down
    // confirms.
    EXPECT_TRUE(CAid::ShellFileOp((dir + "/gone.bmp").c_str(), "", FO_DELETE, 0));
    EXPECT_TRUE(Names(dir).empty());

    int status = 0;
    // Error output is merged in, so that a failing command explains itself in the test's message.
    const std::string listed = mvtest::CommandOutput("trash-list 2>&1", &status);
    // This must hold before the text is searched: empty output from a failed command would satisfy
    // the last check, which only wants a name to be absent.
    ASSERT_EQ(status, 0) << listed;
    // The line end after the name matters. Without it, the line of "keep me.bmp.rgn" would match
    // too and hide a picture missing from the trash.
    EXPECT_NE(listed.find(dir + "/keep me.bmp\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find(dir + "/keep me.bmp.rgn\n"), std::string::npos) << listed;
    // No line end here, so that the search catches both gone.bmp and its companion.
    EXPECT_EQ(listed.find(dir + "/gone.bmp"), std::string::npos) << listed;
}

TEST(AidFiles, ADeclinedDeleteChangesNothing)
{
    const std::string dir = mvtest::MakeTempDir("aid-decline");
    MakePicture(dir + "/p.bmp", 5, true);
    // No to the confirmation must give FALSE and leave both the picture and its companion.
    Hook hook(IDNO);
    EXPECT_FALSE(CAid::ShellFileOp((dir + "/p.bmp").c_str(), "", FO_DELETE, FOF_ALLOWUNDO));
    EXPECT_EQ(Names(dir), (std::set<std::string>{"p.bmp", "p.bmp.rgn"}));
}

TEST(AidFiles, RenamesCarryTheCompanionAndEqualSourceAndTargetGiveFalse)
{
    const std::string dir = mvtest::MakeTempDir("aid-ren");
    MakePicture(dir + "/a.bmp", 5, true);
    MakePicture(dir + "/taken.bmp", 6, false);
    Hook hook(IDOK);
    EXPECT_TRUE(
        CAid::ShellFileOp((dir + "/a.bmp").c_str(), (dir + "/b.bmp").c_str(), FO_RENAME, FOF_ALLOWUNDO));
    // The companion follows the new picture name, b.bmp.rgn, and the picture without a companion
    // gains none.
    EXPECT_EQ(Names(dir), (std::set<std::string>{"b.bmp", "b.bmp.rgn", "taken.bmp"}));
    // The shell is still asked; the result is FALSE.
    EXPECT_FALSE(
        CAid::ShellFileOp((dir + "/b.bmp").c_str(), (dir + "/b.bmp").c_str(), FO_RENAME, FOF_ALLOWUNDO));
    // A target name that is already taken makes the rename fail. Neither file is replaced, as the
    // unchanged set of names below shows.
    EXPECT_FALSE(CAid::ShellFileOp((dir + "/b.bmp").c_str(), (dir + "/taken.bmp").c_str(), FO_RENAME, 0));
    EXPECT_EQ(Names(dir), (std::set<std::string>{"b.bmp", "b.bmp.rgn", "taken.bmp"}));
    // A companion left by a picture that is gone would pass for the renamed one's: it is replaced.
    ASSERT_TRUE(mvtest::WriteFile(dir + "/c.bmp.rgn", "stray"));
    EXPECT_TRUE(CAid::ShellFileOp((dir + "/b.bmp").c_str(), (dir + "/c.bmp").c_str(), FO_RENAME, 0));
    EXPECT_EQ(Names(dir), (std::set<std::string>{"c.bmp", "c.bmp.rgn", "taken.bmp"}));
    // The text still names a.bmp, because the companion travelled unchanged from a to b to c. The
    // stray text is gone.
    EXPECT_EQ(mvtest::ReadFile(dir + "/c.bmp.rgn"), "alpha of " + dir + "/a.bmp");
}

// Files directly in the folder go, including the companion and the one with mode 0444. The
// subfolder and the picture inside it stay.
TEST(AidFiles, DeleteFolderFilesKeepsSubfoldersAndRemovesReadOnlyFiles)
{
    const std::string dir = mvtest::MakeTempDir("aid-clean");
    MakePicture(dir + "/a.bmp", 1, true);
    MakePicture(dir + "/locked.bmp", 2, false);
    ::chmod((dir + "/locked.bmp").c_str(), 0444);
    fs::create_directories(dir + "/sub");
    MakePicture(dir + "/sub/inner.bmp", 3, false);
    CAid::DeleteFolderFiles(dir.c_str());
    EXPECT_EQ(Names(dir), std::set<std::string>{"sub"});
    EXPECT_EQ(Names(dir + "/sub"), std::set<std::string>{"inner.bmp"});
    CAid::DeleteFolderFiles(""); // nothing to do

    // A missing file gives FALSE, and so does a folder: ForceDeleteFile removes files only, and
    // the next steps rely on the subfolder still being there.
    EXPECT_FALSE(CAid::ForceDeleteFile((dir + "/missing.bmp").c_str()));
    EXPECT_FALSE(CAid::ForceDeleteFile((dir + "/sub").c_str()));
    EXPECT_FALSE(CAid::SetFileReadOnly((dir + "/missing.bmp").c_str(), 0));
    // Passing 0 takes the write permission away and passing 1 gives it back, as the two access
    // checks show. Mode 2 asks for write permission, and a result of 0 means it is granted.
    ASSERT_TRUE(CAid::SetFileReadOnly((dir + "/sub/inner.bmp").c_str(), 0));
    EXPECT_NE(_access((dir + "/sub/inner.bmp").c_str(), 2), 0);
    ASSERT_TRUE(CAid::SetFileReadOnly((dir + "/sub/inner.bmp").c_str(), 1));
    EXPECT_EQ(_access((dir + "/sub/inner.bmp").c_str(), 2), 0);
}

TEST(AidFiles, TheDropBlockAndTheDoubleZeroListByteForByte)
{
    // The list passed in is needed only for the call. The block that comes back belongs to the
    // caller, who unlocks it and frees it.
    HGLOBAL block = CAid::MakeDropFiles(Paths({"/d/a.bmp", "/d/b.bmp"}));
    ASSERT_NE(block, nullptr);
    // 20 bytes of header, then two paths of 8 characters with a zero each, which is 18, then two
    // closing zeros: 20 + 18 + 2 = 40.
    ASSERT_EQ(GlobalSize(block), 40u);
    // Offset of the list 20, drop point 0,0, flags 0, each path with its zero, then two zeros.
    const std::string expected = std::string("\x14\0\0\0", 4) + std::string(16, '\0') +
                                 std::string("/d/a.bmp\0/d/b.bmp\0\0\0", 20);
    // Checks the expectation itself: the pieces hold zeros, so their lengths are given by hand and
    // a miscount would otherwise blur the comparison.
    ASSERT_EQ(expected.size(), 40u);
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(block)), 40), expected);
    GlobalUnlock(block);
    GlobalFree(block);
    // An empty list gives no block at all, so there is nothing to free.
    EXPECT_EQ(CAid::MakeDropFiles(CStringList()), nullptr);

    LPTSTR list = CAid::MakeDoubleNulList(Paths({"/x", "/yz"}));
    // Each path has its zero and one more closes the list: 3 + 4 + 1 = 8 bytes. The caller
    // releases the array with delete[].
    EXPECT_EQ(std::memcmp(list, "/x\0/yz\0\0", 8), 0);
    delete[] list;
    list = CAid::MakeDoubleNulList(CStringList());
    // Unlike MakeDropFiles, an empty list still gives an array here. It holds two zeros, so a
    // reader finds the end at once, and it has to be deleted too.
    EXPECT_EQ(std::memcmp(list, "\0\0", 2), 0);
    delete[] list;
}

TEST(AidFiles, GetWritablePathAsksForAReadOnlyPictureAndClearsAWritableOne)
{
    const std::string dir = mvtest::MakeTempDir("aid-wpath");
    MakePicture(dir + "/photo.jpg", 7, false);
    ::chmod((dir + "/photo.jpg").c_str(), 0444);
    {
        // A script without answers cancels the dialog, and the cancelled dialog turns into an
        // empty path.
        apptest::ModalScript script; // cancelled
        EXPECT_EQ(CAid::GetWritablePath((dir + "/photo.jpg").c_str()), "");
        ASSERT_EQ(script.m_asked.size(), 1u);
        const MvCommonDialogQuestion& q = script.m_asked[0];
        EXPECT_EQ(q.kind, MV_MODAL_FILEDIALOG);
        EXPECT_FALSE(q.openFile);
        // The proposed name comes without its extension; the type is carried by the preselected
        // filter entry instead.
        EXPECT_EQ(q.fileName, "photo");
        EXPECT_EQ(q.initialDir, CString(dir.c_str()));
        // Entries count from 1, each being a name and its patterns: all images is 1, AWD 2, BMP 3,
        // DIB 4, GIF 5 and JPEG 6.
        EXPECT_EQ(q.filterIndex, 6);
        // The default extension stays "bmp" even though the picture is a JPEG and the JPEG entry
        // is chosen.
        EXPECT_EQ(q.defExt, "bmp");
        EXPECT_EQ(q.flags, 0x802u);
        EXPECT_EQ(q.filter,
                  "Image Files |*.awd;*.bmp;*.dib;*.gif;*.jpg;*.jif;*.jpeg;*.pcx;*.tga;*.tif;*.tiff|"
                  "At Work Document (*.awd)|*.awd|Windows or OS/2 Bitmap (*.bmp)|*.bmp|"
                  "Windows or OS/2 DIB (*.dib)|*.dib|CompuServe Graphics Interchange (*.gif)|*.gif|"
                  "JPEG-JFIF Compliant (*.jpg;*.jif;*.jpeg)|*.jpg;*.jif;*.jpeg|ZSoft PaintBrush (*.pcx)|*.pcx|"
                  "Truevision Targa (*.tga)|*.tga|Tagged Image File Format (*.tif;*.tiff)|*.tif;*.tiff||");
    }
    {
        apptest::ModalScript script;
        script.Answer(IDOK, (dir + "/copy.jpg").c_str());
        // The chosen path comes back as it was picked, although no file of that name exists yet.
        EXPECT_EQ(CAid::GetWritablePath((dir + "/photo.jpg").c_str()), CString((dir + "/copy.jpg").c_str()));
    }
    // The preselected entry follows the extension.
    const struct {
        const char* name;
        int index;
    } cases[] = {{"x.AWD", 2}, {"x.bmp", 3}, {"x.dib", 4},  {"x.gif", 5}, {"x.JPEG", 6},
                 {"x.pcx", 7}, {"x.tga", 8}, {"x.tiff", 9}, {"x.png", 1}};
    for (const auto& c : cases) {
        const std::string path = dir + "/" + c.name;
        // The content is no picture, so the index can only come from the name. x.AWD and x.JPEG
        // show that the letters' case is ignored, and x.png, which has no entry of its own, falls
        // back to 1.
        ASSERT_TRUE(mvtest::WriteFile(path, "x"));
        ::chmod(path.c_str(), 0444);
        // A new script for each case keeps the count of questions at one per call.
        apptest::ModalScript script;
        CAid::GetWritablePath(path.c_str());
        ASSERT_EQ(script.m_asked.size(), 1u);
        EXPECT_EQ(script.m_asked[0].filterIndex, c.index) << c.name;
    }
    // A writable file: no question, the path back, writable.
    MakePicture(dir + "/free.bmp", 8, false);
    apptest::ModalScript script;
    EXPECT_EQ(CAid::GetWritablePath((dir + "/free.bmp").c_str()), CString((dir + "/free.bmp").c_str()));
    EXPECT_TRUE(script.m_asked.empty());
    EXPECT_EQ(_access((dir + "/free.bmp").c_str(), 2), 0);
    // A file that does not exist yet is accepted as it is. A question would have been cancelled by
    // the empty script and given an empty path instead.
    EXPECT_EQ(CAid::GetWritablePath((dir + "/none.bmp").c_str()), CString((dir + "/none.bmp").c_str()));
}

// Runs fn in a child process as an ordinary user (when the tests run as the superuser), so that
// permissions bind.
int AsUser(const std::function<int()>& fn)
{
    // Giving up the superuser's rights cannot be undone in a process, so it happens in a child and
    // the test itself keeps its rights for the clean-up.
    return mvtest::RunInChild([&] {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            // The group has to change first, because after setuid the process may no longer change
            // it. The code 9 is not used by the checks below, so a failed switch is told apart
            // from a failed check.
            if (!nobody || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
                return 9;
        }
        return fn();
    });
}

// A folder outside the test's private one, which another user could not even pass through.
std::string OpenFolder()
{
    // mkdtemp writes the real name over the X characters, so this must be a writable array and not
    // a pointer to a literal.
    char tmpl[] = "/tmp/mirovel-aid-XXXXXX";
    if (!::mkdtemp(tmpl))
        return std::string();
    ::chmod(tmpl, 0755);
    // mkdtemp makes a folder only its owner can enter; mode 0755 opens it for reading and passing
    // through, but not for writing. An empty string means failure, and the caller removes the
    // folder.
    return tmpl;
}

TEST(AidFiles, AttributesThatCannotBeChangedGiveFalseInsteadOfAnException)
{
    // Run by an ordinary user, the file made below would belong to that same user, and both calls
    // could succeed.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser to make a file of another user";
    const std::string open = OpenFolder();
    ASSERT_FALSE(open.empty());
    const std::string theirs = open + "/theirs.bmp";
    MakePicture(theirs, 4, false);
    ::chmod(theirs.c_str(), 0644);
    // Another user's file: its attributes cannot be changed, and its folder forbids the delete.
    EXPECT_EQ(AsUser([&] {
                  // Both calls run before the verdict, so the delete is tried even if the first
                  // call gave the wrong answer.
                  const BOOL readOnly = CAid::SetFileReadOnly(theirs.c_str(), 0);
                  const BOOL deleted = CAid::ForceDeleteFile(theirs.c_str());
                  // The child reports through its return code, because an expectation that fails
                  // inside the child would not reach the parent's test result.
                  return !readOnly && !deleted ? 0 : 3;
              }),
              0);
    EXPECT_EQ(mvtest::ReadFile(theirs), MakeBmp(16, 12, 4));
    // With an error code, a failed clean-up does not throw and so does not fail the test.
    std::error_code ec;
    fs::remove_all(open, ec);
}

class AidFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings left by an earlier test are cleared before the application object is made.
        apptest::ClearProfile();
        m_app = std::make_unique<apptest::TestApp>(apptest::MakeInstallation());
        m_app->SetUpWithoutWindows(); // the resource module with string 16074
    }
    void TearDown() override { m_app.reset(); }
    std::unique_ptr<apptest::TestApp> m_app;
};

TEST_F(AidFolders, AWritableFolderAsksNothingARefusedOneGivesNothingAfterACancelledPicker)
{
    const std::string dir = mvtest::MakeTempDir("aid-wfolder");
    {
        apptest::ModalScript script;
        // A folder that can be written comes back unchanged and without a question, which the
        // empty list of questions confirms.
        EXPECT_EQ(CAid::GetWritableFolder(dir.c_str()), CString(dir.c_str()));
        EXPECT_TRUE(script.m_asked.empty());
    }
    const std::string open = OpenFolder();
    ASSERT_FALSE(open.empty());
    const std::string locked = open + "/locked";
    fs::create_directory(locked);
    ::chmod(locked.c_str(), 0555);
    const std::string other = open + "/other";
    fs::create_directory(other);
    ::chmod(other.c_str(), 0777);
    // Folder permissions bind only an ordinary user: the prompts run in a child as one.
    // Yes, then the picker is cancelled: nothing to write to.
    EXPECT_EQ(AsUser([&] {
                  apptest::ModalScript script;
                  script.Answer(IDYES);
                  const CString got = CAid::GetWritableFolder(locked.c_str());
                  // Exactly two questions are expected, the message box and then the folder
                  // picker. The different return codes tell which of the steps went wrong.
                  if (!got.IsEmpty() || script.m_asked.size() != 2)
                      return 3;
                  if (script.m_asked[0].kind != MV_MODAL_MESSAGEBOX ||
                      script.m_asked[0].type != (MB_YESNO | MB_ICONQUESTION) ||
                      script.m_asked[0].text.Find(locked.c_str()) < 0 ||
                      script.m_asked[0].text.Find("cannot be written") < 0)
                      return 4;
                  // The picker has to start at the folder that was refused.
                  return script.m_asked[1].kind == MV_MODAL_FOLDERDIALOG &&
                                 script.m_asked[1].fileName == locked.c_str()
                             ? 0
                             : 5;
              }),
              0);
    // No: nothing either; Yes and a writable choice: that folder.
    EXPECT_EQ(AsUser([&] {
                  apptest::ModalScript script;
                  script.Answer(IDNO);
                  // No ends it after the message box: the picker is not shown and the result is
                  // empty.
                  return CAid::GetWritableFolder(locked.c_str()).IsEmpty() && script.m_asked.size() == 1 ? 0
                                                                                                         : 3;
              }),
              0);
    EXPECT_EQ(AsUser([&] {
                  // The answers go by the kind of question: the picker gets the writable folder
                  // and any other question gets Yes. The hook is not cleared, since the child
                  // process ends right after.
                  MvSetModalHook([&](MvModalQuestion& q) {
                      if (q.kind == MV_MODAL_FOLDERDIALOG) {
                          q.fileName = other.c_str();
                          return IDOK;
                      }
                      return IDYES;
                  });
                  return CAid::GetWritableFolder(locked.c_str()) == other.c_str() ? 0 : 3;
              }),
              0);
    std::error_code ec;
    fs::remove_all(open, ec);
}

TEST(AidFiles, ACopyCutByAFullDiskKeepsTheWholeFilesNoPartOfTheFailedOneAndGoesOnWithTheRest)
{
    const std::string src = mvtest::MakeTempDir("aid-full"), dst = mvtest::MakeTempDir("aid-fulldst");
    // 3000 bytes fit under the 65536-byte limit set below and 300000 do not, so only the third
    // picture fails.
    const std::string small(3000, 's'), big(300000, 'b');
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(mvtest::WriteFile(src + "/" + std::to_string(i) + ".bmp", i == 3 ? big : small));
    ASSERT_TRUE(mvtest::WriteFile(src + "/1.bmp.rgn", "alpha 1"));
    ASSERT_TRUE(mvtest::WriteFile(src + "/3.bmp.rgn", "alpha 3"));
    // The size limit would hold for everything the process writes afterwards, so it is set in a
    // child and the other tests are not touched.
    const int rc = mvtest::RunInChild([&] {
        // Writing past the limit raises SIGXFSZ, which ends a process by default. When it is
        // ignored, the write fails with an error instead, and the copy can treat it like a full
        // disk.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{65536, 65536};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<std::string> messages;
        MvSetModalHook([&](MvModalQuestion& q) {
            // The hook is asked about each progress item as well; only the other questions count
            // as messages.
            if (q.kind != MV_MODAL_FILEOPPROGRESS)
                messages.push_back(q.text.GetString());
            return IDOK;
        });
        CStringList list;
        for (int i = 1; i <= 5; ++i)
            list.AddTail((src + "/" + std::to_string(i) + ".bmp").c_str());
        // One failed file makes the whole result FALSE, even though the other four are copied.
        if (CAid::ShellFileOpList(list, dst.c_str(), FO_COPY, FOF_ALLOWUNDO))
            return 3;
        // One message at the end, naming the file that was not copied.
        return messages.size() == 1 && messages[0].find(src + "/3.bmp") != std::string::npos ? 0 : 4;
    });
    EXPECT_EQ(rc, 0); // FALSE, and the message names 3.bmp
    // Nothing of 3.bmp is left, not even the part that fitted, and its companion was not copied
    // alone although it is small enough.
    EXPECT_EQ(Names(dst), (std::set<std::string>{"1.bmp", "1.bmp.rgn", "2.bmp", "4.bmp", "5.bmp"}));
    for (const char* name : {"1.bmp", "2.bmp", "4.bmp", "5.bmp"})
        EXPECT_EQ(mvtest::ReadFile(dst + "/" + name), small) << name;
    // Five pictures and two companions: a copy leaves its sources alone, also when it fails.
    EXPECT_EQ(Names(src).size(), 7u);
}

TEST(AidFiles, APictureWhoseCompanionCannotFollowIsTakenBackAndTheOthersGoOnWithAMessage)
{
    const std::string src = mvtest::MakeTempDir("aid-cfull"), dst = mvtest::MakeTempDir("aid-cfulldst");
    const std::string small(3000, 's');
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(mvtest::WriteFile(src + "/" + std::to_string(i) + ".bmp", small));
    ASSERT_TRUE(mvtest::WriteFile(src + "/1.bmp.rgn", "alpha 1"));
    // Here the picture itself fits with its 3000 bytes and only the companion is too large, so the
    // failure comes after the picture has been written.
    ASSERT_TRUE(mvtest::WriteFile(src + "/2.bmp.rgn", std::string(300000, 'a'))); // beyond the limit
    const int rc = mvtest::RunInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{65536, 65536};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<std::string> messages;
        MvSetModalHook([&](MvModalQuestion& q) {
            if (q.kind != MV_MODAL_FILEOPPROGRESS)
                messages.push_back(q.text.GetString());
            return IDOK;
        });
        CStringList list;
        for (int i = 1; i <= 3; ++i)
            list.AddTail((src + "/" + std::to_string(i) + ".bmp").c_str());
        if (CAid::ShellFileOpList(list, dst.c_str(), FO_COPY, FOF_ALLOWUNDO))
            return 3;
        // The message must name the companion and not only its picture, since the search includes
        // the .rgn ending.
        return messages.size() == 1 && messages[0].find(src + "/2.bmp.rgn") != std::string::npos ? 0 : 4;
    });
    EXPECT_EQ(rc, 0); // FALSE, and the message names the companion
    // 2.bmp had been copied in full and is removed again, because a picture without its alpha
    // would look complete. 3.bmp comes after it in the list and is still copied.
    EXPECT_EQ(Names(dst), (std::set<std::string>{"1.bmp", "1.bmp.rgn", "3.bmp"}));
    EXPECT_EQ(Names(src).size(), 5u);
    // Taking the copy back must not touch the source companion.
    EXPECT_EQ(mvtest::ReadFile(src + "/2.bmp.rgn"), std::string(300000, 'a'));
}

} // namespace aidfilestest
