// Path, name, extension-list and number rules of CAid, with their odd cases.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Aid.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/TestSupport.h"

namespace {

// One path and the text expected for it, shared by the tests whose functions take a single path.
struct PathCase {
    const char* path;
    const char* expected;
};

TEST(Aid, GetFolderTakesALastComponentWithADotForAFile)
{
    // The part after the last slash decides. With a dot, or when it is empty, it is cut off
    // together with the slash; without a dot the path stays whole. So "/Old.Dir" leaves nothing.
    const PathCase cases[] = {
        {"/Pictures/cat.bmp", "/Pictures"},
        {"/Pictures/", "/Pictures"},
        {"/Pictures", "/Pictures"},               // no dot: unchanged
        {"/My.Pictures/cat", "/My.Pictures/cat"}, // the dot lies before the last slash
        {"/Old.Dir", ""},                         // a folder with a dot is taken for a file
        {"cat.bmp", "cat.bmp"},                   // no slash
        {"", ""},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(CAid::GetFolder(c.path), c.expected) << c.path;
    EXPECT_EQ(CAid::GetFolderWithSlash("/Pictures/cat.bmp"), "/Pictures/");
}

TEST(Aid, NamesTitlesAndExtensions)
{
    // The name is what follows the last '/', the title drops the last dot and the rest, and the
    // extension is what follows that dot: "b.c.jpg" gives "b.c" and "jpg". A dot in a folder name
    // does not count.
    struct Case {
        const char* path;
        const char* name;
        const char* title;
        const char* ext;
    } const cases[] = {
        {"/a/b.c.jpg", "b.c.jpg", "b.c", "jpg"},
        {"/a.dir/file", "file", "file", ""},
        {"/a/dir/", "", "", ""},
        {"plain", "plain", "plain", ""},
        {"/a/name.", "name.", "name", ""},
        {"C:\\x\\y.png", "C:\\x\\y.png", "C:\\x\\y", "png"}, // a backslash is an ordinary character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CAid::GetFileName(c.path), c.name) << c.path;
        EXPECT_EQ(CAid::GetFileTitle(c.path), c.title) << c.path;
        EXPECT_EQ(CAid::GetFileExt(c.path), c.ext) << c.path;
    }
    CString folder, title, ext;
    CAid::SplitPathEx("/s/holiday.JPG", folder, title, ext);
    EXPECT_EQ(folder, "/s");
    EXPECT_EQ(title, "holiday");
    // The extension comes back in the case it was written in, without its dot.
    EXPECT_EQ(ext, "JPG");
}

TEST(Aid, MakeFilePathAddsTheDefaultExtensionOnlyWhenTheNameHasNone)
{
    // The name's own folder is dropped, so "/elsewhere/paper" counts as "paper". The default
    // extension is given with its dot and is appended as it stands; an empty one adds nothing.
    struct Case {
        const char* folder;
        const char* name;
        const char* defExt;
        const char* expected;
    } const cases[] = {
        {"/usr/share", "paper", ".bmp", "/usr/share/paper.bmp"},
        {"/usr/share", "paper.jpg", ".bmp", "/usr/share/paper.jpg"},
        {"/usr/share", "/elsewhere/paper", "", "/usr/share/paper"},
        {"/my.files", "paper", ".bmp", "/paper.bmp"}, // the folder's dot makes it a file name
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAid::MakeFilePath(c.folder, c.name, c.defExt), c.expected) << c.folder << " + " << c.name;
}

TEST(Aid, MatchExtListComparesLowerCaseExtensionsWithTheEntriesAsWritten)
{
    // Only the path's extension is turned to lower case, so an entry written "JPG" cannot match.
    // "*" accepts even a name without an extension, and a semicolon at the end does not make a
    // list match everything.
    struct Case {
        const char* path;
        const char* list;
        BOOL expected;
    } const cases[] = {
        {"photo.JPG", "bmp;jpg", TRUE},
        {"photo", "*", TRUE},
        {"photo.jpg", "bmp;JPG", FALSE},
        {"photo.png", "bmp;jpg;", FALSE},
        {"photo", "bmp;jpg", FALSE},
        {"a.jpeg", "jpg", FALSE}, // whole entries only
        {"a.jp", "jpg", FALSE},
        {"a.tga", "bmp;dib;gif;jpg;jif;jpeg;pcx;tga", TRUE},
        {"a.bmp", "", FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAid::MatchExtList(c.path, c.list), c.expected) << c.path << " in " << c.list;
}

TEST(Aid, CombineDigitsAndLowerCaseExtensions)
{
    // Only the file name of the second path is used, and a slash is put in where the folder lacks
    // one. An empty folder gives an empty result instead of a path at the root.
    EXPECT_EQ(CAid::CombinePath("/out/", "/in/x.png"), "/out/x.png");
    EXPECT_EQ(CAid::CombinePath("/out", "x.png"), "/out/x.png");
    EXPECT_EQ(CAid::CombinePath("", "/in/x.png"), "");

    // Digits are removed from the end only: "a1b2" loses its 2 and keeps its 1. A title made of
    // digits alone becomes empty.
    const PathCase noDigits[] = {{"/s/holiday012.jpg", "holiday"}, {"/s/2004.jpg", ""}, {"/s/a1b2", "a1b"}};
    for (const PathCase& c : noDigits)
        EXPECT_EQ(CAid::GetTitleNoDigits(c.path), c.expected) << c.path;

    // The text from the last dot on is returned, wherever that dot lies. Without a dot the whole
    // path comes back in lower case, and a dot in a folder name gives ".d/f".
    const PathCase dotExt[] = {{"/s/A.JPG", ".jpg"}, {"/S/README", "/s/readme"}, {"/x.D/F", ".d/f"}};
    for (const PathCase& c : dotExt)
        EXPECT_EQ(CAid::GetDotExtLower(c.path), c.expected) << c.path;

    // First everything from the last dot is cut, then the digits at the end: "/s/pic07.bmp"
    // becomes "/s/pic07" and then "/s/pic". In "/s.1/x" the folder's dot is the last one, so only
    // "/s" is left.
    const PathCase pathNoDigits[] = {{"/s/pic07.bmp", "/s/pic"}, {"/s/12", "/s/"}, {"/s.1/x", "/s"}};
    for (const PathCase& c : pathNoDigits)
        EXPECT_EQ(CAid::GetPathNoExtNoDigits(c.path), c.expected) << c.path;
}

TEST(Aid, NumberFormats)
{
    struct Thousands {
        DWORD value;
        const char* expected;
    } const thousands[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1000000, "1,000,000"}, {4294967295u, "4,294,967,295"}};
    for (const Thousands& c : thousands)
        EXPECT_STREQ(CAid::FormatThousandsU(c.value), c.expected) << c.value;

    // The sign counts towards the width, so -5 in three places is "-05". A number longer than the
    // width is not cut, while widths of 0 and 10 give an empty text.
    struct Padded {
        int value;
        int digits;
        const char* expected;
    } const padded[] = {{7, 3, "007"}, {1234, 2, "1234"}, {7, 0, ""},
                        {7, 10, ""},   {7, 1, "7"},       {-5, 3, "-05"}};
    for (const Padded& c : padded)
        EXPECT_EQ(CAid::FormatNumberPadded(c.value, c.digits), c.expected) << c.value << "," << c.digits;
}

TEST(Aid, FolderKeysAndTypeNames)
{
    const std::string dir = mvtest::MakeTempDir("Trip");
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    CString serial;
    // The second half of the key is the folder's inode number in decimal, directly after the name.
    serial.Format("%llu", static_cast<unsigned long long>(st.st_ino));
    const CString name = CAid::GetFileName(dir.c_str());
    const CString key = CAid::GetFolderKey(dir.c_str());
    EXPECT_EQ(key, name + serial);
    // A slash at the end does not change the key, so both spellings of a folder share one.
    EXPECT_EQ(CAid::GetFolderKey((dir + "/").c_str()), key);
    EXPECT_EQ(CAid::GetFolderKey("/"), "root");
    // Files coming and going keep the key; a folder made again under the name gets a new one.
    ASSERT_TRUE(mvtest::WriteFile(dir + "/added.jpg", "x"));
    // The new file changes the folder's times but not its inode number.
    EXPECT_EQ(CAid::GetFolderKey(dir.c_str()), key);
    // The old folder is renamed and not deleted. Once it was deleted, the file system could give
    // its inode number to the new folder, and the two keys could be equal.
    const std::string moved = dir + ".old";
    ASSERT_EQ(::rename(dir.c_str(), moved.c_str()), 0);
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    EXPECT_NE(CAid::GetFolderKey(dir.c_str()), key);

    // Types the desktop does not know are named after the extension.
    EXPECT_STREQ(CAid::GetFileTypeName("/a/b.zq9"), "ZQ9 File");
    // The dot belongs to the folder, so the file has no extension and gets the bare name.
    EXPECT_STREQ(CAid::GetFileTypeName("/a.d/plain"), "File");

    const CString module = CAid::GetModuleFolder();
    ASSERT_FALSE(module.IsEmpty());
    // The slash at the end lets callers append a file name directly.
    EXPECT_EQ(module[module.GetLength() - 1], '/');
    EXPECT_TRUE(std::filesystem::is_directory(module.GetString()));
}

constexpr const char* kModuleFolderProbe = "MV_AID_PRINT_MODULE_FOLDER";
// The program's output also holds the test framework's own lines. This mark and the closing
// bracket fence in the folder's name.
constexpr const char* kModuleFolderMark = "module folder: [";

// Run by the test below in a copy of this program; prints the folder it finds for itself.
TEST(Aid, ModuleFolderProbe)
{
    // In an ordinary run the variable is not set and the test is skipped.
    if (std::getenv(kModuleFolderProbe) == nullptr)
        GTEST_SKIP() << "runs only inside ModuleFolderOfAProgramDeepInTheTree";
    std::printf("%s%s]\n", kModuleFolderMark, CAid::GetModuleFolder().GetString());
}

TEST(Aid, ModuleFolderOfAProgramDeepInTheTree)
{
    // Folder names long enough that the program's path passes 300 characters.
    std::filesystem::path deep = mvtest::MakeTempDir("deep");
    // Four names of 80 characters with their slashes add 324 to the path, while each single name
    // stays within the usual limit of 255.
    for (int i = 0; i < 4; ++i)
        deep /= std::string(80, static_cast<char>('a' + i));
    std::filesystem::create_directories(deep);
    const std::filesystem::path copy = deep / "probe";
    // The program is really copied, because a symbolic link would leave it running from its
    // original place.
    std::filesystem::copy_file(std::filesystem::read_symlink("/proc/self/exe"), copy);
    ASSERT_GT(copy.string().size(), 300u);

    int status = -1;
    // The variable is set for this one command only. The filter keeps the copy to the probe;
    // otherwise it would run this test too and start copies of itself again.
    const std::string out = mvtest::CommandOutput(std::string(kModuleFolderProbe) + "=1 '" + copy.string() +
                                                      "' --gtest_filter=Aid.ModuleFolderProbe 2>&1",
                                                  &status);
    ASSERT_EQ(status, 0) << out;
    const std::size_t at = out.find(kModuleFolderMark);
    // A skipped or missing probe also ends with status 0, so the mark has to be found before
    // anything is cut out of the text.
    ASSERT_NE(at, std::string::npos) << out;
    const std::size_t from = at + std::string(kModuleFolderMark).size();
    EXPECT_EQ(out.substr(from, out.find(']', from) - from), deep.string() + "/");
}

} // namespace
