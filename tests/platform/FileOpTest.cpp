// The shell's file operation on real files: names on collision, refused renames, folders that
// cannot go into themselves, and moves to another file system cut by a full disk.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/base/FileSystem.h"
#include "platform/shell/FileOp.h"
#include "platform/window/MessageBox.h"
#include "tests/common/TestSupport.h"

namespace fileoptest {

namespace fs = std::filesystem;

// Builds the path list that a file operation takes: each path ends in a '\0' and one more closes
// the list. List({"a", "b"}) gives the five bytes a \0 b \0 \0. An empty list still gives one
// '\0', so the string is not empty() and RunOp would not turn it into a null pointer.
std::string List(std::initializer_list<std::string> paths)
{
    std::string out;
    for (const std::string& p : paths)
        out += p + '\0';
    return out + '\0';
}

// Gives the names directly inside dir, folders and hidden entries included, without going down
// into subfolders. A set makes the comparisons independent of the order in which the file system
// lists them. The iterator throws when dir does not exist, so callers make sure of the folder
// first.
std::set<std::string> Names(const std::string& dir)
{
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.insert(e.path().filename().string());
    return out;
}

// Holds plain copies of what an operation gave back, so that it stays usable after RunOp has freed
// the mapping handle.
struct Result {
    int rc;
    // Set when the user cancels, not when an item fails: a failed item gives a nonzero rc with
    // this still false.
    BOOL aborted;
    // Pairs of source path and final path, in the order in which the operation reports them.
    std::vector<std::pair<std::string, std::string>> mapped;
};

// Runs one operation and collects its return code, abort flag and name mappings. The mapping
// handle is requested here, so tests pass only the flags they are about. The strings belong to the
// caller and outlive the call, which keeps the pointers taken from them valid.
Result RunOp(UINT func, const std::string& from, const std::string& to, FILEOP_FLAGS flags,
             MvCompanionName companion = nullptr)
{
    SHFILEOPSTRUCT op;
    op.wFunc = func;
    op.pFrom = from.c_str();
    // Deletes pass "" as the target, which becomes a null pTo.
    op.pTo = to.empty() ? nullptr : to.c_str();
    op.fFlags = static_cast<FILEOP_FLAGS>(flags | FOF_WANTMAPPINGHANDLE);
    // The order in the braces matters: initializers in a braced list are evaluated from left to
    // right, so the operation has run by the time its abort flag is read.
    Result r{MvFileOperation(&op, companion), op.fAnyOperationsAborted, {}};
    CString a, b;
    // There is no count to ask for: the index goes up until the call returns false. An operation
    // that did nothing leaves mapped empty.
    for (UINT i = 0; MvGetNameMapping(op.hNameMappings, i, a, b); ++i)
        r.mapped.emplace_back(a.GetString(), b.GetString());
    // Only after the loop has copied the names into r.mapped.
    SHFreeNameMappings(op.hNameMappings);
    return r;
}

// Records the message boxes and answers them; progress goes on.
struct Questions {
    // The hook keeps a pointer to this object, so the object must stay in place and alive while
    // operations run.
    Questions(int answer)
    {
        MvSetModalHook([this, answer](MvModalQuestion& q) {
            // Progress is answered but not recorded, so asked.size() counts only the boxes a user
            // would have to answer.
            if (q.kind == MV_MODAL_FILEOPPROGRESS)
                return IDOK;
            asked.push_back(q.text.GetString());
            return answer;
        });
    }
    // Takes the hook away before asked is destroyed. It sets none instead of the one before it, so
    // two of these objects must not be nested; the tests give each its own block where they need
    // several.
    ~Questions() { MvSetModalHook(nullptr); }
    std::vector<std::string> asked;
};

// No progress, no confirmation and no error box. It also changes how a list is worked through: the
// operation stops at the first item that fails instead of going on with the rest.
constexpr FILEOP_FLAGS kQuiet = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;

// Every source name is already taken in the target folder. The number goes before the last
// extension only, so pack.tar.gz becomes "pack.tar (2).gz", and at the end of a name without one.
TEST(FileOp, CollisionsGiveNumberedNamesAndTheFinalNamesAreReported)
{
    const std::string src = mvtest::MakeTempDir("fo-src"), dst = mvtest::MakeTempDir("fo-dst");
    for (const char* n : {"b.jpg", "notes", "pack.tar.gz"})
        ASSERT_TRUE(mvtest::WriteFile(src + "/" + n, std::string("new ") + n));
    fs::create_directory(src + "/album");
    ASSERT_TRUE(mvtest::WriteFile(src + "/album/x.png", "x"));
    // With both b.jpg and "b (2).jpg" taken, the first free number for b.jpg is 3.
    for (const char* n : {"b.jpg", "b (2).jpg", "notes", "pack.tar.gz"})
        ASSERT_TRUE(mvtest::WriteFile(dst + "/" + n, "old"));
    // An empty folder of the same name, to show that the copied album goes beside it and is not
    // merged into it.
    fs::create_directory(dst + "/album");

    Result r = RunOp(FO_COPY, List({src + "/b.jpg", src + "/notes", src + "/pack.tar.gz", src + "/album"}),
                     List({dst}), static_cast<FILEOP_FLAGS>(kQuiet | FOF_RENAMEONCOLLISION));
    EXPECT_EQ(r.rc, 0);
    EXPECT_FALSE(r.aborted);
    // A vector and not a set, so the mappings must also come in the order of the source list.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {src + "/b.jpg", dst + "/b (3).jpg"},
        {src + "/notes", dst + "/notes (2)"},
        {src + "/pack.tar.gz", dst + "/pack.tar (2).gz"},
        {src + "/album", dst + "/album (2)"}, // a folder is copied whole under a new name
    };
    EXPECT_EQ(r.mapped, expected);
    EXPECT_EQ(mvtest::ReadFile(dst + "/b (3).jpg"), "new b.jpg");
    EXPECT_EQ(mvtest::ReadFile(dst + "/b.jpg"), "old");
    EXPECT_EQ(mvtest::ReadFile(dst + "/album (2)/x.png"), "x");
    // Copying a file onto itself with new names makes a second one beside it.
    r = RunOp(FO_COPY, List({src + "/notes"}), List({src + "/notes"}),
              static_cast<FILEOP_FLAGS>(kQuiet | FOF_RENAMEONCOLLISION));
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(mvtest::ReadFile(src + "/notes (2)"), "new notes");
}

// The rename-on-collision flag is passed on purpose: for FO_RENAME it must not lead to a numbered
// name, because the user asked for one exact name.
TEST(FileOp, RenameOntoAnExistingNameIsRefusedWithAMessageAndChangesNothing)
{
    const std::string dir = mvtest::MakeTempDir("fo-rename");
    ASSERT_TRUE(mvtest::WriteFile(dir + "/a.bmp", "a"));
    ASSERT_TRUE(mvtest::WriteFile(dir + "/b.bmp", "b"));
    Questions q(IDOK);
    Result r = RunOp(FO_RENAME, List({dir + "/a.bmp"}), List({dir + "/b.bmp"}), FOF_RENAMEONCOLLISION);
    EXPECT_NE(r.rc, 0);
    ASSERT_EQ(q.asked.size(), 1u);
    EXPECT_NE(q.asked[0].find("b.bmp already exists"), std::string::npos) << q.asked[0];
    EXPECT_EQ(mvtest::ReadFile(dir + "/a.bmp"), "a");
    EXPECT_EQ(mvtest::ReadFile(dir + "/b.bmp"), "b");
    // A refused rename must report no mapping, or a caller would follow the file to a name it
    // never got.
    EXPECT_TRUE(r.mapped.empty());

    // The same source under a free name works, which shows that the refusal above came from the
    // collision alone.
    r = RunOp(FO_RENAME, List({dir + "/a.bmp"}), List({dir + "/c.bmp"}), FOF_NOERRORUI);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(Names(dir), (std::set<std::string>{"b.bmp", "c.bmp"}));
}

TEST(FileOp, AFolderNeverGoesIntoItselfAndAMoveWithinItsFolderChangesNothing)
{
    const std::string dir = mvtest::MakeTempDir("fo-self");
    fs::create_directories(dir + "/trip/day1");
    ASSERT_TRUE(mvtest::WriteFile(dir + "/trip/day1/p.jpg", "p"));
    // Four refusals: copy and move, each into the folder itself (which would make trip/trip) and
    // into a folder below it (which would make trip/day1/trip). A copy that went ahead could find
    // its own output while walking the source.
    for (UINT func : {FO_COPY, FO_MOVE}) {
        for (const std::string& into : {dir + "/trip", dir + "/trip/day1"}) {
            Result r = RunOp(func, List({dir + "/trip"}), List({into}),
                             static_cast<FILEOP_FLAGS>(kQuiet | FOF_RENAMEONCOLLISION));
            EXPECT_NE(r.rc, 0) << func << " into " << into;
        }
    }
    // The refusal has to come before anything is created, so neither level may hold a new entry.
    EXPECT_EQ(Names(dir + "/trip"), std::set<std::string>{"day1"});
    EXPECT_EQ(Names(dir + "/trip/day1"), std::set<std::string>{"p.jpg"});
    // Beside itself: a move into its own folder changes nothing, a copy takes a new name.
    Result beside = RunOp(FO_MOVE, List({dir + "/trip"}), List({dir}), static_cast<FILEOP_FLAGS>(kQuiet | FOF_RENAMEONCOLLISION));
    EXPECT_EQ(beside.rc, 0);
    beside = RunOp(FO_COPY, List({dir + "/trip"}), List({dir}), static_cast<FILEOP_FLAGS>(kQuiet | FOF_RENAMEONCOLLISION));
    EXPECT_EQ(beside.rc, 0);
    EXPECT_EQ(Names(dir), (std::set<std::string>{"trip", "trip (2)"}));
    EXPECT_EQ(mvtest::ReadFile(dir + "/trip (2)/day1/p.jpg"), "p");
    fs::remove_all(dir + "/trip (2)");

    // Moving files into the folder they are in keeps them as they are, under their names.
    Result r = RunOp(FO_MOVE, List({dir + "/trip/day1/p.jpg"}), List({dir + "/trip/day1"}),
                     static_cast<FILEOP_FLAGS>(kQuiet | FOF_RENAMEONCOLLISION));
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(Names(dir + "/trip/day1"), std::set<std::string>{"p.jpg"});
    // Also when the folder is named through a link.
    fs::create_directory_symlink(dir + "/trip/day1", dir + "/today");
    // Comparing the folder paths as text would miss that /today and /trip/day1 are the same place.
    // The file would then collide with itself and be renamed to "p (2).jpg".
    r = RunOp(FO_MOVE, List({dir + "/trip/day1/p.jpg"}), List({dir + "/today"}),
              static_cast<FILEOP_FLAGS>(kQuiet | FOF_RENAMEONCOLLISION));
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(Names(dir + "/trip/day1"), std::set<std::string>{"p.jpg"});
}

// The three blocks run on the same two folders and depend on their order: No and Cancel change
// nothing, so the Yes block still finds both sources and both old targets.
TEST(FileOp, WithoutNewNamesTheReplaceQuestionDecides)
{
    const std::string src = mvtest::MakeTempDir("fo-ask"), dst = mvtest::MakeTempDir("fo-askdst");
    for (const char* n : {"1.png", "2.png"}) {
        ASSERT_TRUE(mvtest::WriteFile(src + "/" + n, std::string("new ") + n));
        ASSERT_TRUE(mvtest::WriteFile(dst + "/" + n, "old"));
    }
    const std::string both = List({src + "/1.png", src + "/2.png"});
    {
        Questions no(IDNO); // each file is kept
        // FOF_SILENT hides the progress only, so the replace question still appears, once for each
        // colliding file.
        Result r = RunOp(FO_COPY, both, List({dst}), FOF_SILENT);
        // Answering No skips a file and is not a failure, hence rc 0 with no mappings.
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(no.asked.size(), 2u);
        EXPECT_NE(no.asked[0].find("1.png"), std::string::npos) << no.asked[0];
        EXPECT_TRUE(r.mapped.empty());
    }
    EXPECT_EQ(mvtest::ReadFile(dst + "/1.png"), "old");
    {
        Questions cancel(IDCANCEL); // the first answer stops it all
        Result r = RunOp(FO_MOVE, both, List({dst}), FOF_SILENT);
        // Cancel differs from No: it gives its own return code, sets the abort flag and leaves the
        // second file without a question.
        EXPECT_EQ(r.rc, ERROR_CANCELLED);
        EXPECT_TRUE(r.aborted);
        EXPECT_EQ(cancel.asked.size(), 1u);
    }
    EXPECT_EQ(Names(src), (std::set<std::string>{"1.png", "2.png"}));
    {
        Questions yes(IDYES);
        Result r = RunOp(FO_MOVE, both, List({dst}), FOF_SILENT);
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(yes.asked.size(), 2u);
    }
    EXPECT_TRUE(Names(src).empty());
    EXPECT_EQ(mvtest::ReadFile(dst + "/1.png"), "new 1.png");
    EXPECT_EQ(mvtest::ReadFile(dst + "/2.png"), "new 2.png");
    // Replaced in place: no numbered copy appeared beside the two files.
    EXPECT_EQ(Names(dst), (std::set<std::string>{"1.png", "2.png"}));
}

// FOF_ALLOWUNDO alone decides between the two ways: album is deleted with it and goes to the
// trash, scrap without it and is gone.
TEST(FileOp, AFolderGoesToTheTrashWholeAndADeleteWithoutUndoLeavesNothing)
{
    const std::string dir = mvtest::MakeTempDir("fo-trash");
    fs::create_directories(dir + "/album/inner");
    ASSERT_TRUE(mvtest::WriteFile(dir + "/album/inner/p.jpg", "p"));
    fs::create_directories(dir + "/scrap/inner");
    ASSERT_TRUE(mvtest::WriteFile(dir + "/scrap/inner/q.jpg", "q"));
    Result r =
        RunOp(FO_DELETE, List({dir + "/album"}), "", static_cast<FILEOP_FLAGS>(kQuiet | FOF_ALLOWUNDO));
    EXPECT_EQ(r.rc, 0);
    r = RunOp(FO_DELETE, List({dir + "/scrap"}), "", kQuiet);
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(Names(dir).empty());
    // The trash of the test's own data folder holds the folder with its contents and its record.
    const char* data = std::getenv("XDG_DATA_HOME");
    // Checked before use, because building a std::string from a null pointer is undefined.
    ASSERT_NE(data, nullptr);
    const std::string trash = std::string(data) + "/Trash";
    // The entry is looked up by its contents and not by the name album, since an entry may get
    // another name when the trash already holds one like it.
    bool found = false;
    for (const auto& e : fs::directory_iterator(trash + "/files"))
        if (fs::exists(e.path() / "inner/p.jpg")) {
            found = true;
            // A trash entry has two halves tied by name: files/NAME holds the item and
            // info/NAME.trashinfo records where it came from.
            const std::string info =
                mvtest::ReadFile(trash + "/info/" + e.path().filename().string() + ".trashinfo");
            EXPECT_NE(info.find("Path=" + dir + "/album"), std::string::npos) << info;
        }
    EXPECT_TRUE(found);
    for (const auto& e : fs::directory_iterator(trash + "/files"))
        EXPECT_FALSE(fs::exists(e.path() / "inner/q.jpg")) << e.path();

    // A folder named with a trailing '/' goes under its own name.
    fs::create_directories(dir + "/slashed");
    ASSERT_TRUE(mvtest::WriteFile(dir + "/slashed/s.jpg", "s"));
    // After the last '/' there is no name left, so the entry name must come from the part before
    // it.
    r = RunOp(FO_DELETE, List({dir + "/slashed/"}), "", static_cast<FILEOP_FLAGS>(kQuiet | FOF_ALLOWUNDO));
    EXPECT_EQ(r.rc, 0);
    // Looks for the exact name, which holds only while no other entry called slashed is in this
    // trash.
    EXPECT_EQ(mvtest::ReadFile(trash + "/files/slashed/s.jpg"), "s");
    // The recorded path loses the trailing '/' too.
    EXPECT_EQ(MvReadTrashInfoPath((trash + "/info/slashed.trashinfo").c_str()), (dir + "/slashed").c_str());
}

// The Path line of a trash entry as written.
std::string RawTrashPath(const std::string& info)
{
    const std::string text = mvtest::ReadFile(info);
    // The newline in front ties the match to the start of a line. The "[Trash Info]" header comes
    // first, so the Path line always has one before it.
    const size_t at = text.find("\nPath=");
    if (at == std::string::npos)
        return std::string();
    // Skips the six characters of "\nPath=". For "[Trash Info]\nPath=/x\n" the match is at 12, so
    // start is 18 and the next newline at 20, which gives "/x".
    const size_t start = at + 6;
    // Without a closing newline find returns npos; the length is then larger than the rest, and
    // substr stops at the end of the text.
    return text.substr(start, text.find('\n', start) - start);
}

TEST(FileOp, TrashEntriesHoldTheirPathsPercentEncodedAndRestoreToTheSameNames)
{
    const std::string dir = mvtest::MakeTempDir("fo-trash-names");
    // Each name tests another side of the encoding: bytes above ASCII, a '%' with no hex digits
    // after it, a space, and "100%41.png", which would come back as "100A.png" if its '%' were
    // written as it stands.
    const std::vector<std::string> names = {"chat \xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.png", "pct 100%.png", "a b.png",
                                            "100%41.png", "plain.png"};
    std::vector<std::string> paths;
    for (const std::string& n : names) {
        paths.push_back(dir + "/" + n);
        ASSERT_TRUE(mvtest::WriteFile(paths.back(), "picture " + n));
    }
    std::string list;
    for (const std::string& p : paths)
        list += p + '\0';
    list += '\0';
    ASSERT_EQ(RunOp(FO_DELETE, list, "", static_cast<FILEOP_FLAGS>(kQuiet | FOF_ALLOWUNDO)).rc, 0);
    EXPECT_TRUE(Names(dir).empty());

    const std::string trash = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash";
    std::set<std::string> named;
    for (const auto& e : fs::directory_iterator(trash + "/info")) {
        const std::string raw = RawTrashPath(e.path().string());
        const CString path = MvReadTrashInfoPath(e.path().c_str());
        // Left takes the folder and its '/' too, so a sibling folder whose name merely begins with
        // this one does not match.
        if (path.Left(static_cast<int>(dir.size()) + 1) != CString((dir + "/").c_str()))
            continue; // another test's
        named.insert(path.GetString());
        // Encoded: plain ASCII without spaces, '%' only before two hex digits.
        EXPECT_EQ(raw, MvEncodeTrashPath(path).GetString());
        for (size_t i = 0; i < raw.size(); ++i) {
            const auto c = static_cast<unsigned char>(raw[i]);
            EXPECT_TRUE(c > ' ' && c < 0x7F) << raw;
            if (c == '%') {
                // i + 2 must still be inside the string, so a '%' among the last two characters
                // fails as well.
                EXPECT_TRUE(i + 2 < raw.size() && std::isxdigit(raw[i + 1]) && std::isxdigit(raw[i + 2])) << raw;
            }
        }
    }
    // Compares decoded paths with the original ones, so all five entries must be there and each
    // must decode to its exact bytes.
    EXPECT_EQ(named, std::set<std::string>(paths.begin(), paths.end()));

    // Restored by the desktop's own trash tool, one at a time: every file is back under its name.
    for (size_t k = 0; k < names.size(); ++k) {
        // The tool lists the entries that came from dir and reads a number; 0 picks the first.
        // Each restore shortens the list, so 0 is valid in each of the five rounds. The quotes
        // hold as long as dir has no quote sign in it.
        const std::string cmd = "cd / && echo 0 | trash-restore '" + dir + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    EXPECT_EQ(Names(dir), std::set<std::string>(names.begin(), names.end()));
    for (const std::string& n : names)
        EXPECT_EQ(mvtest::ReadFile(dir + "/" + n), "picture " + n);
}

// Names are bytes: every command keeps them, whatever they hold.
TEST(FileOp, EveryCommandKeepsTheBytesOfANameWhateverItHolds)
{
    // \xff and \xfe never occur in valid UTF-8, so a name that passes through a text conversion on
    // its way would come back changed. A newline is legal in a name too, and must not end the Path
    // line in the trash record early.
    const std::vector<std::string> names = {"bad\xff\xfeutf.jpg", "two words.jpg", "100%.jpg",
                                            "line\nbreak.jpg", "\xe6\x97\xa5\xe6\x9c\xac.jpg"};
    const std::string trash = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash";
    // One row for each command: the operation and its flags, and what must be true of the file
    // afterwards.
    struct Command {
        const char* what;
        UINT func;
        FILEOP_FLAGS flags;
        bool keepsSource;
        // Where the file is afterwards, from the source folder, the other folder and the name;
        // empty when it is gone for good.
        std::function<std::string(const std::string&, const std::string&, const std::string&)> where;
        // Builds the target list from the source folder and the other folder. An empty string
        // means no target.
        std::function<std::string(const std::string&, const std::string&)> to;
    };
    const Command commands[] = {
        {"copy", FO_COPY, kQuiet, true, [](auto&, auto& other, auto& n) { return other + "/" + n; },
         [](auto&, auto& other) { return List({other}); }},
        {"move", FO_MOVE, kQuiet, false, [](auto&, auto& other, auto& n) { return other + "/" + n; },
         [](auto&, auto& other) { return List({other}); }},
        {"rename", FO_RENAME, kQuiet, false, [](auto& dir, auto&, auto& n) { return dir + "/renamed " + n; },
         [](auto&, auto&) { return std::string(); }},
        {"trash", FO_DELETE, static_cast<FILEOP_FLAGS>(kQuiet | FOF_ALLOWUNDO), false,
         [&trash](auto&, auto&, auto& n) { return trash + "/files/" + n; },
         [](auto&, auto&) { return std::string(); }},
        {"delete", FO_DELETE, kQuiet, false, [](auto&, auto&, auto&) { return std::string(); },
         [](auto&, auto&) { return std::string(); }},
    };
    for (const Command& c : commands) {
        const std::string dir = mvtest::MakeTempDir((std::string("fo-bytes-") + c.what).c_str());
        const std::string other = mvtest::MakeTempDir((std::string("fo-bytes-to-") + c.what).c_str());
        // Names throws on a missing folder, and nothing may have been put in the trash before this
        // point.
        fs::create_directories(trash + "/files");
        // A snapshot, compared at the end with the trash after the delete for good, since other
        // tests' entries may be lying there.
        const std::set<std::string> trashed = Names(trash + "/files");
        for (const std::string& n : names) {
            SCOPED_TRACE(std::string(c.what) + " of " + n);
            const std::string src = dir + "/" + n, content = "picture " + n;
            ASSERT_TRUE(mvtest::WriteFile(src, content));
            const std::string dest = c.where(dir, other, n);
            // A rename needs the full new path, which differs for each name, so it comes from
            // where; the other commands get a target that is the same for all names.
            const std::string to = c.func == FO_RENAME ? List({dest}) : c.to(dir, other);
            const Result r = RunOp(c.func, List({src}), to, c.flags);
            EXPECT_EQ(r.rc, 0);
            EXPECT_EQ(fs::exists(src), c.keepsSource);
            // For the delete for good dest is empty: there is no file left to read, and only the
            // return code and the missing source are checked.
            if (!dest.empty()) {
                EXPECT_EQ(mvtest::ReadFile(dest), content);
                ASSERT_EQ(r.mapped.size(), 1u);
                // A delete reports its item as well, but with an empty final name, also when the
                // item went to the trash.
                EXPECT_EQ(r.mapped[0].second, c.func == FO_DELETE ? std::string() : dest);
            }
            if (c.func == FO_DELETE && (c.flags & FOF_ALLOWUNDO)) {
                // The entry names the file's own bytes, so that it is put back under them.
                EXPECT_EQ(MvReadTrashInfoPath((trash + "/info/" + n + ".trashinfo").c_str()), src.c_str());
            }
        }
        // Checked after all names, since the folder is empty only when the last one has gone.
        if (c.func == FO_DELETE && !(c.flags & FOF_ALLOWUNDO)) {
            EXPECT_TRUE(Names(dir).empty());
            EXPECT_EQ(Names(trash + "/files"), trashed) << "a delete for good is no trash";
        }
    }
}

// One item of several that cannot be done is named at the end; the others are done. A socket is
// a file that no one, not even the superuser, can open for reading.
TEST(FileOp, AFailedItemIsNamedAtTheEndAndTheOthersAreDone)
{
    const std::string dir = mvtest::MakeTempDir("fo-goes-on"), other = mvtest::MakeTempDir("fo-goes-on-to");
    const std::vector<std::string> names = {"1.jpg", "bad\xff\xfe.jpg", "socket.jpg", "4.jpg", "5.jpg"};
    std::vector<std::string> paths;
    for (const std::string& n : names) {
        paths.push_back(dir + "/" + n);
        // The socket's path has to stay free: bind creates the file itself and fails when
        // something is already there.
        if (n != "socket.jpg")
            ASSERT_TRUE(mvtest::WriteFile(paths.back(), "picture " + n));
    }
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path is a small fixed array. The strict comparison leaves room for the closing '\0',
    // which the copy below includes.
    ASSERT_LT(paths[2].size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, paths[2].c_str(), paths[2].size() + 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    std::string list;
    for (const std::string& p : paths)
        list += p + '\0';
    list += '\0';

    // The error box is left on here, unlike with kQuiet, and that is what makes the operation go
    // on after the socket.
    Questions questions(IDOK);
    const Result r = RunOp(FO_COPY, list, List({other}), FOF_SILENT);
    ::close(sock);
    EXPECT_NE(r.rc, 0);
    EXPECT_FALSE(r.aborted);
    EXPECT_EQ(Names(other), (std::set<std::string>{"1.jpg", "bad\xff\xfe.jpg", "4.jpg", "5.jpg"}));
    for (const std::string& n : Names(other))
        EXPECT_EQ(mvtest::ReadFile(other + "/" + n), "picture " + n);
    EXPECT_EQ(r.mapped.size(), 4u) << "the mappings list what was done";
    ASSERT_EQ(questions.asked.size(), 1u) << "one message, at the end";
    // The message names the failed item by its full path, and the loop below makes sure that it
    // does not list files that went well.
    EXPECT_NE(questions.asked[0].find(paths[2]), std::string::npos) << questions.asked[0];
    for (const char* n : {"1.jpg", "4.jpg", "5.jpg"})
        EXPECT_EQ(questions.asked[0].find(n), std::string::npos) << questions.asked[0];

    // Quiet callers report failures themselves: for them the operation stops at the first.
    const std::string quiet = mvtest::MakeTempDir("fo-goes-on-quiet");
    const Result q = RunOp(FO_COPY, list, List({quiet}), kQuiet);
    EXPECT_NE(q.rc, 0);
    // The socket is third in the list, so the two files before it are copied and the two after it
    // are not started. What was done before the failure stays.
    EXPECT_EQ(Names(quiet), (std::set<std::string>{"1.jpg", "bad\xff\xfe.jpg"}));
}

// Checks encoder, decoder and record reader against the same pairs. Letters, digits, '/', '~',
// '_', '-' and '.' stay; a space becomes %20, '%' becomes %25, and other bytes are written one by
// one, so the two bytes of \xc3\xa9 give %C3%A9.
TEST(FileOp, TrashPathsAreReadInBothForms)
{
    const std::string dir = mvtest::MakeTempDir("fo-trash-read");
    const struct {
        const char* path;
        const char* encoded;
    } cases[] = {
        {"/x/chat \xc3\xa9 \xe6\x97\xa5.png", "/x/chat%20%C3%A9%20%E6%97%A5.png"},
        {"/x/pct 100%.png", "/x/pct%20100%25.png"},
        {"/x/a~b_c-d.e", "/x/a~b_c-d.e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(MvEncodeTrashPath(c.path), c.encoded);
        // The plain form can be read by the same decoder because a '%' without two hex digits
        // after it stays: in "pct 100%.png" it is followed by ".p".
        EXPECT_EQ(MvDecodeTrashPath(c.encoded), c.path);
        // What earlier versions wrote, plain, reads as it stands.
        EXPECT_EQ(MvDecodeTrashPath(c.path), c.path);
        // With Windows line ends the '\r' must not become part of the path, and the DeletionDate
        // line must not be read into it.
        ASSERT_TRUE(mvtest::WriteFile(dir + "/e.trashinfo", std::string("[Trash Info]\r\nPath=") + c.encoded +
                                                                 "\r\nDeletionDate=2026-01-02T03:04:05\r\n"));
        EXPECT_EQ(MvReadTrashInfoPath((dir + "/e.trashinfo").c_str()), c.path);
        ASSERT_TRUE(mvtest::WriteFile(dir + "/p.trashinfo", std::string("[Trash Info]\nPath=") + c.path + "\n"));
        EXPECT_EQ(MvReadTrashInfoPath((dir + "/p.trashinfo").c_str()), c.path);
    }
    // A record that does not exist gives an empty path.
    EXPECT_EQ(MvReadTrashInfoPath((dir + "/none.trashinfo").c_str()), "");
}

// Three deletes that ask for the trash when there is none: No keeps the file, Yes deletes it, and
// a quiet caller gets a failure with the file kept.
TEST(FileOp, AFileThatCannotGoToTheTrashIsDeletedOnlyAfterAYes)
{
    const std::string dir = mvtest::MakeTempDir("fo-notrash");
    const std::string data = mvtest::MakeTempDir("fo-notrash-data");
    // A plain file in that place means that no files or info folder can be made below it.
    ASSERT_TRUE(mvtest::WriteFile(data + "/Trash", "a file where the trash folder would be"));
    for (const char* n : {"kept.jpg", "gone.jpg", "quiet.jpg"})
        ASSERT_TRUE(mvtest::WriteFile(dir + "/" + n, n));
    // An empty folder to work in: if a trash path were ever built relative to the working folder,
    // the stray entry would show up here.
    const std::string cwd = mvtest::MakeTempDir("fo-notrash-cwd");
    // In a child, so that the changed environment and working folder do not reach the other tests.
    // It returns 4 when the setup fails, 3 when a check fails and 0 when all is well.
    const int rc = mvtest::RunInChild([&] {
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        if (::chdir(cwd.c_str()) != 0)
            return 4;
        int forGood = 0;
        // Each call installs a new hook with another answer, while the count is shared by
        // reference and goes on.
        auto answerForGood = [&forGood](int answer) {
            MvSetModalHook([&forGood, answer](MvModalQuestion& q) {
                if (q.kind == MV_MODAL_FILEOPPROGRESS)
                    return IDOK;
                // The two questions are told apart by their text alone, so this depends on the
                // words "for good" being in the second one and not in the first.
                if (q.text.Find("for good") < 0)
                    return IDYES; // the confirmation
                ++forGood;
                return answer;
            });
        };
        answerForGood(IDNO);
        const Result no = RunOp(FO_DELETE, List({dir + "/kept.jpg"}), "", FOF_ALLOWUNDO);
        answerForGood(IDYES);
        const Result yes = RunOp(FO_DELETE, List({dir + "/gone.jpg"}), "", FOF_ALLOWUNDO);
        // Nobody to ask: nothing is deleted for good.
        const Result quiet =
            RunOp(FO_DELETE, List({dir + "/quiet.jpg"}), "", static_cast<FILEOP_FLAGS>(kQuiet | FOF_ALLOWUNDO));
        MvSetModalHook(nullptr);
        // forGood is 2: one question for kept.jpg, one for gone.jpg and none for quiet.jpg, whose
        // delete has to fail instead.
        return no.mapped.empty() && yes.rc == 0 && yes.mapped.size() == 1 && quiet.rc != 0 && forGood == 2 ? 0 : 3;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Names(dir), (std::set<std::string>{"kept.jpg", "quiet.jpg"}));
    EXPECT_EQ(mvtest::ReadFile(dir + "/kept.jpg"), "kept.jpg");
    EXPECT_TRUE(Names(cwd).empty()); // nothing put into the working folder in the trash's place
}

// Runs the delete in a child without the permission override and gives the message it showed
// (empty when none): Yes to the confirmation and to deleting for good, OK to the rest.
std::string DeleteInChild(const std::string& list, FILEOP_FLAGS flags, const std::function<bool()>& setUp,
                          int* childResult)
{
    // The child's memory is lost when it ends, so the texts it collects come back through a file.
    const std::string asked = mvtest::MakeTempDir("fo-asked") + "/asked.txt";
    *childResult = mvtest::RunInChild([&] {
        // Must come before the delete: a superuser ignores permission bits, so read-only folders
        // would stop nothing and the cases would prove nothing.
        if (!mvtest::SetPermissionOverride(false, true))
            return 5;
        // Runs in the child with its reduced rights. It may be empty, and its failure gets its own
        // code so that it is not taken for a result of the delete.
        if (setUp && !setUp())
            return 6;
        std::string texts;
        MvSetModalHook([&texts](MvModalQuestion& q) {
            if (q.kind == MV_MODAL_FILEOPPROGRESS)
                return IDOK;
            texts += q.text.GetString() + std::string("\n--\n");
            // A box whose text holds both "for good?" and "trash" is answered No, so an item the
            // trash cannot take stays. Every other box gets Yes, a plain error message included.
            return q.text.Find("for good?") >= 0 && q.text.Find("trash") >= 0 ? IDNO : IDYES;
        });
        const Result r = RunOp(FO_DELETE, list, "", flags);
        MvSetModalHook(nullptr);
        // 0 means that the delete reported a failure, 3 that it reported success, and 4 that the
        // texts could not be written. Callers compare with 0 or 3, depending on what they expect.
        return mvtest::WriteFile(asked, texts) ? (r.rc != 0 ? 0 : 3) : 4;
    });
    return mvtest::ReadFile(asked);
}

// A delete for good of a folder of which a part cannot go: all else goes, and the message names
// each part left and why (not only the folder). A folder whose own folder keeps it is left whole.
TEST(FileOp, ADeleteForGoodNamesWhatIsLeftOfAFolderAndWhy)
{
    struct Case {
        const char* name;
        std::vector<const char*> files; // below the folder R, made with one byte each
        std::vector<const char*>
            locked; // folders (from the test folder) made read-only, or unreadable with "!"
        std::vector<const char*> left; // paths (from the test folder) that stay and are named
        std::vector<const char*> gone;
    };
    // Removing a file needs write permission on the folder that holds it, so a locked folder keeps
    // its files and is itself kept by them. An unreadable folder cannot be listed, so the folder
    // is named and not the files in it. In the first case R/sub is emptied and then goes too.
    const Case cases[] = {
        {"a read-only folder inside keeps its file",
         {"R/f1.jpg", "R/sub/f3.jpg", "R/RO/f2.jpg"},
         {"R/RO"},
         {"R/RO/f2.jpg"},
         {"R/f1.jpg", "R/sub"}},
        {"two read-only folders each keep theirs",
         {"R/A/a.jpg", "R/B/b.jpg", "R/c.jpg"},
         {"R/A", "R/B"},
         {"R/A/a.jpg", "R/B/b.jpg"},
         {"R/c.jpg"}},
        {"a folder that cannot be read stays with what it holds",
         {"R/f1.jpg", "R/Hidden/h.jpg"},
         {"!R/Hidden"},
         {"R/Hidden"},
         {"R/f1.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = mvtest::MakeTempDir("fo-part-left");
        for (const char* f : c.files) {
            fs::create_directories(fs::path(dir + "/" + f).parent_path());
            ASSERT_TRUE(mvtest::WriteFile(dir + "/" + f, "x"));
        }
        int child = -1;
        const std::string asked = DeleteInChild(
            List({dir + "/R"}), FOF_SILENT,
            [&] {
                // l + (*l == '!') steps over the mark: "!R/Hidden" becomes "R/Hidden". Mode 0300
                // allows writing and entering but not listing; 0555 allows listing and entering
                // but not writing.
                for (const char* l : c.locked)
                    if (::chmod((dir + "/" + (l + (*l == '!'))).c_str(), *l == '!' ? 0300 : 0555) != 0)
                        return false;
                return true;
            },
            &child);
        // Gives the rights back, so that the folders can be looked into and removed again.
        for (const char* l : c.locked)
            ::chmod((dir + "/" + (l + (*l == '!'))).c_str(), 0755);
        EXPECT_EQ(child, 0) << "the delete reported success, or the child failed";
        for (const char* l : c.left) {
            EXPECT_TRUE(fs::exists(dir + "/" + l)) << l;
            // The path and its reason must stand together, so a message that names only R or gives
            // one reason for the whole does not pass.
            EXPECT_NE(asked.find(dir + "/" + l + ": Permission denied"), std::string::npos)
                << l << " is not named with its reason in:\n"
                << asked;
        }
        for (const char* g : c.gone)
            EXPECT_FALSE(fs::exists(dir + "/" + g)) << g;
    }

    // The folder's own folder keeps it: nothing of it goes, also when it is named with a '/' at
    // the end.
    for (const char* named : {"/P/R", "/P/R/"}) {
        // The rights of R and its subfolder would allow them to be emptied; only the last step,
        // removing R from P, is refused. A delete working from the inside out would lose p.jpg
        // before it found that out, so P has to be checked first.
        SCOPED_TRACE(named);
        const std::string dir = mvtest::MakeTempDir("fo-kept-whole");
        fs::create_directories(dir + "/P/R/in");
        ASSERT_TRUE(mvtest::WriteFile(dir + "/P/R/in/p.jpg", "p"));
        int child = -1;
        const std::string asked = DeleteInChild(
            List({dir + named}), FOF_SILENT, [&] { return ::chmod((dir + "/P").c_str(), 0555) == 0; },
            &child);
        ::chmod((dir + "/P").c_str(), 0755);
        EXPECT_EQ(child, 0);
        EXPECT_EQ(mvtest::ReadFile(dir + "/P/R/in/p.jpg"), "p");
        // The message repeats the path as the caller gave it, with the trailing '/' where there
        // was one.
        EXPECT_NE(asked.find("Cannot delete " + dir + named + ": Permission denied"), std::string::npos)
            << asked;
    }
}

// When the trash cannot take an item, the question whether to delete it for good says why.
TEST(FileOp, TheQuestionAfterAFailedTrashSaysWhy)
{
    // setUp spoils one thing in the child, and reason builds the words expected for it. Both take
    // the folders as arguments because each case gets new ones.
    struct Case {
        const char* name;
        std::function<bool(const std::string& dir, const std::string& data)> setUp;
        std::function<std::string(const std::string& dir, const std::string& data)> reason;
    };
    const Case cases[] = {
        {"a file where the trash folder would be",
         [](const std::string&, const std::string& data) {
             return mvtest::WriteFile(data + "/Trash", "not a folder");
         },
         [](const std::string&, const std::string& data) {
             return "the trash folder " + data + "/Trash is not a folder";
         }},
        {"a trash whose files folder is read-only",
         [](const std::string&, const std::string& data) {
             fs::create_directories(data + "/Trash/files");
             fs::create_directories(data + "/Trash/info");
             // Both trash folders exist, so the operation gets as far as the one that refuses to
             // take the file.
             return ::chmod((data + "/Trash/files").c_str(), 0555) == 0;
         },
         [](const std::string&, const std::string& data) {
             return "the trash folder " + data + "/Trash/files is not writable (Permission denied)";
         }},
        {"the picture's own folder is read-only",
         [](const std::string& dir, const std::string&) { return ::chmod(dir.c_str(), 0555) == 0; },
         [](const std::string& dir, const std::string&) {
             // Moving a file away changes the folder it leaves, so this fails although nothing is
             // wrong with the trash.
             return "its folder " + dir + " is not writable (Permission denied)";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = mvtest::MakeTempDir("fo-why"), data = mvtest::MakeTempDir("fo-why-data");
        ASSERT_TRUE(mvtest::WriteFile(dir + "/n1.jpg", "n1"));
        int child = -1;
        const std::string asked = DeleteInChild(
            List({dir + "/n1.jpg"}), FOF_ALLOWUNDO,
            [&] {
                ::setenv("XDG_DATA_HOME", data.c_str(), 1);
                // The data folder is switched just before, so that the trash looked at is the one
                // this case prepares.
                return c.setUp(dir, data);
            },
            &child);
        ::chmod(dir.c_str(), 0755);
        // Takes the error when the folder is not there, as in the first case, where Trash is a
        // plain file; without it the call would throw.
        std::error_code ec;
        fs::permissions(data + "/Trash/files", fs::perms::owner_all, fs::perm_options::add, ec);
        EXPECT_EQ(child, 3) << "No to deleting for good is no failure";
        // Compares the whole sentence, from the file name through the reason to the question, so a
        // reason shown in another box would not count.
        EXPECT_NE(asked.find("n1.jpg cannot be moved to the trash: " + c.reason(dir, data) +
                             ".\n\nDelete it for good?"),
                  std::string::npos)
            << asked;
        EXPECT_EQ(mvtest::ReadFile(dir + "/n1.jpg"), "n1") << "No keeps the picture";
    }
}

// Six folder names of 60 letters, each with its '/', add 366 characters to the temporary path.
// That is more than the 260 of a classic Windows path buffer, while each single name stays below
// the usual limit of 255 bytes.
TEST(FileOp, LongPathsAreNotCut)
{
    std::string dir = mvtest::MakeTempDir("fo-long");
    for (int i = 0; i < 6; ++i)
        dir += "/" + std::string(60, static_cast<char>('a' + i));
    fs::create_directories(dir);
    ASSERT_GT(dir.size(), 300u);
    ASSERT_TRUE(mvtest::WriteFile(dir + "/deep.png", "deep"));
    Result r = RunOp(FO_COPY, List({dir + "/deep.png"}), List({dir + "/copy.png"}), kQuiet);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(mvtest::ReadFile(dir + "/copy.png"), "deep");
}

// A second file system for the move: /dev/shm when it is a tmpfs apart from the test folders.
std::string OtherFileSystemFolder(const std::string& near)
{
    struct statfs fsInfo {};
    struct stat a {
    }, b{};
    constexpr long kTmpfsMagic = 0x01021994;
    // Equal device numbers mean the same file system. A move there would be a plain rename with no
    // copying, and the tests that use this folder would check nothing.
    if (::statfs("/dev/shm", &fsInfo) != 0 || fsInfo.f_type != kTmpfsMagic || ::stat("/dev/shm", &a) != 0 ||
        ::stat(near.c_str(), &b) != 0 || a.st_dev == b.st_dev)
        return std::string();
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/dev/shm/mirovel-fo-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    return made ? std::string(made) : std::string();
}

// Moves from a folder of another file system (src) to one of the test's (dst).
class FileOpAcrossFileSystems : public ::testing::Test {
protected:
    void SetUp() override
    {
        // dst comes first, because the search for another file system compares with it.
        dst = mvtest::MakeTempDir("fo-xdev");
        src = OtherFileSystemFolder(dst);
        // A skip in SetUp keeps the test body from running, but TearDown still runs, with src
        // empty.
        if (src.empty())
            GTEST_SKIP() << "this machine has no second file system (no tmpfs at /dev/shm apart from " << dst
                         << ")";
    }
    void TearDown() override
    {
        // With an error code the cleanup does not throw, so it cannot hide the result of the test.
        std::error_code ec;
        if (!src.empty())
            fs::remove_all(src, ec);
    }
    std::string src, dst;
};

TEST_F(FileOpAcrossFileSystems, AMoveCutByAFullDiskKeepsTheSourceAndLeavesNoPartialTarget)
{
    // Chosen around the limit of 65536 bytes set below: the two small files fit and the big one
    // does not.
    const std::string small1(1000, '1'), small2(2000, '2'), big(200000, '3');
    ASSERT_TRUE(mvtest::WriteFile(src + "/1.jpg", small1));
    ASSERT_TRUE(mvtest::WriteFile(src + "/2.jpg", small2));
    ASSERT_TRUE(mvtest::WriteFile(src + "/3.jpg", big));
    fs::create_directory(src + "/sub");
    ASSERT_TRUE(mvtest::WriteFile(src + "/sub/in.jpg", big));

    const int rc = mvtest::RunInChild([&] {
        // By default this signal ends the process. Ignored, it lets the write that goes past the
        // limit fail with an error, much as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit is on the size of each file written, not on the total. The hard limit is
        // lowered too, and an ordinary process cannot raise it again, which is one more reason for
        // the child.
        const rlimit limit{65536, 65536};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Result r =
            RunOp(FO_MOVE, List({src + "/1.jpg", src + "/2.jpg", src + "/3.jpg"}), List({dst}), kQuiet);
        // A separate operation, because the quiet one above has already stopped at 3.jpg.
        Result f = RunOp(FO_MOVE, List({src + "/sub"}), List({dst}), kQuiet);
        // The layer's own MoveFile and CopyFile stop the same way.
        const bool moved = MoveFile((src + "/3.jpg").c_str(), (dst + "/3-moved.jpg").c_str());
        const bool copied = CopyFile((src + "/3.jpg").c_str(), (dst + "/3-copied.jpg").c_str(), FALSE);
        // Two mappings for the two small files. A failure is no cancel, so the abort flag must
        // stay false.
        return (r.rc != 0 && !r.aborted && r.mapped.size() == 2 && f.rc != 0 && !moved && !copied) ? 0 : 3;
    });
    EXPECT_EQ(rc, 0);
    // Files 1 and 2 moved whole; 3 and the folder stay where they were, nothing half copied.
    EXPECT_EQ(Names(dst), (std::set<std::string>{"1.jpg", "2.jpg"}));
    EXPECT_EQ(mvtest::ReadFile(dst + "/1.jpg"), small1);
    EXPECT_EQ(mvtest::ReadFile(dst + "/2.jpg"), small2);
    // A move between file systems is a copy followed by a delete, and the source may go only when
    // its copy is complete.
    EXPECT_EQ(Names(src), (std::set<std::string>{"3.jpg", "sub"}));
    EXPECT_EQ(mvtest::ReadFile(src + "/3.jpg"), big);
    EXPECT_EQ(mvtest::ReadFile(src + "/sub/in.jpg"), big);

    // Without the limit the folder moves across whole, and so does a file.
    EXPECT_TRUE(MoveFile((src + "/3.jpg").c_str(), (dst + "/3.jpg").c_str()));
    EXPECT_EQ(mvtest::ReadFile(dst + "/3.jpg"), big);
    EXPECT_FALSE(fs::exists(src + "/3.jpg"));
    Result r = RunOp(FO_MOVE, List({src + "/sub"}), List({dst}), kQuiet);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(mvtest::ReadFile(dst + "/sub/in.jpg"), big);
    EXPECT_FALSE(fs::exists(src + "/sub"));
}

// Names the file that travels with a picture: "/x/1.jpg" gives "/x/1.jpg.rgn". It is passed to the
// operation, which calls it for the items it moves.
CString AlphaOf(LPCTSTR path)
{
    return CString(path) + ".rgn";
}

TEST_F(FileOpAcrossFileSystems, AMovedFileWhoseCompanionCannotFollowStaysWithItAtTheSource)
{
    const std::string small(1000, 's'), big(200000, 'b');
    for (const char* name : {"/1.jpg", "/1.jpg.rgn", "/2.jpg", "/3.jpg"})
        ASSERT_TRUE(mvtest::WriteFile(src + name, small));
    // Only this companion is over the limit; 2.jpg itself would fit, so it stays behind for no
    // other reason than its companion.
    ASSERT_TRUE(mvtest::WriteFile(src + "/2.jpg.rgn", big));
    const int rc = mvtest::RunInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{65536, 65536};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const Result r = RunOp(FO_MOVE, List({src + "/1.jpg", src + "/2.jpg", src + "/3.jpg"}), List({dst}),
                               kQuiet, &AlphaOf);
        // The mappings name the pictures only.
        return r.rc != 0 && r.mapped.size() == 1 && r.mapped[0].second == dst + "/1.jpg" ? 0 : 3;
    });
    EXPECT_EQ(rc, 0);
    // Neither 2.jpg nor a part of its companion may be left in the target.
    EXPECT_EQ(Names(dst), (std::set<std::string>{"1.jpg", "1.jpg.rgn"}));
    // 3.jpg would have fitted, but the quiet operation stops at 2.jpg.
    EXPECT_EQ(Names(src), (std::set<std::string>{"2.jpg", "2.jpg.rgn", "3.jpg"}));
    EXPECT_EQ(mvtest::ReadFile(src + "/2.jpg"), small);
    EXPECT_EQ(mvtest::ReadFile(src + "/2.jpg.rgn"), big);
}

} // namespace fileoptest
