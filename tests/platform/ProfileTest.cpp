/*
 * Exercises the settings files and the folder functions against the real file system. Settings are
 * written through one CProfile and read back through another on the same path, and the inode
 * number of the file tells whether a write replaced it, was skipped as unchanged or was held back
 * by an open batch. The folder tests read environment variables such as XDG_DATA_HOME,
 * XDG_CACHE_HOME, HOME and TMPDIR, which must be set before they run; the test that changes some
 * of them puts them back at its end.
 */
#include <cstring>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>

#include "platform/base/Folders.h"
#include "platform/base/Profile.h"
#include "tests/common/TestSupport.h"

TEST(Profile, RegistryKeyLivesUnderTheIsolatedConfigFolder)
{
    CString path = CProfile::RegistryPath("KORVEN", "Mirovel");
    EXPECT_EQ(path, CString(std::getenv("XDG_CONFIG_HOME")) + "/KORVEN/Mirovel.conf");
    // Index 0 means that the path begins with the isolated root; anywhere else the tests would
    // write among the user's own settings.
    EXPECT_EQ(path.Find(mvtest::IsolatedRoot().c_str()), 0);
    EXPECT_EQ(CProfile::DefaultPath("Image"), MvGetWindowsFolder() + "Image.ini");
}

TEST(Profile, ValuesRoundTripThroughTheFile)
{
    CProfile p(CProfile::RegistryPath("KORVEN", "RoundTrip"));
    // The texts carry characters that could upset a file made of name=value lines: quotes, a
    // semicolon, an equals sign, brackets, a slash in a name and bytes outside ASCII.
    struct Text {
        const char* section;
        const char* entry;
        const char* value;
    } texts[] = {
        {"LastPaths", "Image Path", "/home/u/Pictures/samples"},
        {"Settings", "WindowPos", "0,1,-1,-1,10,20,800,600"}, // commas stay one text
        {"Paper", "Name", "\xE5\x9B\xBE \"quoted\" ; = [x]"},
        {"Desktop", "Empty", ""},
        {"TMP FILE", "@odd/key", "@value"},
    };
    for (const Text& t : texts)
        ASSERT_TRUE(p.WriteString(t.section, t.entry, t.value)) << t.entry;
    struct Number {
        const char* entry;
        int value;
    } numbers[] = {{"1.00", 0}, {"TMPFILE COUNT", 12}, {"Negative", -5}, {"Big", 2147483647}};
    for (const Number& n : numbers)
        ASSERT_TRUE(p.WriteInt("Desktop", n.entry, n.value)) << n.entry;
    // With zero bytes inside and at the end, and a line break, no byte can mark the end of the
    // data, so the length has to survive as well.
    const BYTE blob[] = {0, 1, 2, 0xFF, '\n', 0};
    ASSERT_TRUE(p.WriteBinary("Settings", "Blob", blob, sizeof blob));

    // A second object on the same file, as another part of the program (or process) would read it.
    CProfile q(p.GetPath());
    // The entry stored as empty text must come back empty and not as the default.
    for (const Text& t : texts)
        EXPECT_EQ(q.GetString(t.section, t.entry, "default"), t.value) << t.entry;
    // The default 99 is none of the stored numbers, so a lost entry cannot pass for a stored one.
    // The result is unsigned, and the cast turns 4294967291 back into -5.
    for (const Number& n : numbers)
        EXPECT_EQ(static_cast<int>(q.GetInt("Desktop", n.entry, 99)), n.value) << n.entry;
    BYTE* data = nullptr;
    UINT bytes = 0;
    // The call allocates the block and reports its size; the caller releases it with delete[].
    ASSERT_TRUE(q.GetBinary("Settings", "Blob", &data, &bytes));
    ASSERT_EQ(bytes, sizeof blob);
    EXPECT_EQ(std::memcmp(data, blob, bytes), 0);
    delete[] data;

    // Missing entries give the defaults; a text that is no number gives the number default.
    EXPECT_EQ(q.GetInt("Desktop", "missing", 1), 1u);
    EXPECT_EQ(q.GetInt("LastPaths", "Image Path", 7), 7u);
    EXPECT_EQ(q.GetString("Nowhere", "x", "dflt"), "dflt");
    EXPECT_EQ(q.GetString("Nowhere", "x"), "");
    // data still holds the address of the block released above, so the null checked next has to
    // come from this failing call.
    EXPECT_FALSE(q.GetBinary("Nowhere", "x", &data, &bytes));
    EXPECT_EQ(data, nullptr);

    // Removing an entry, then a whole section.
    ASSERT_TRUE(q.WriteString("Desktop", "Big", nullptr));
    // p wrote this entry itself, yet it must notice the removal made through q and give the
    // default.
    EXPECT_EQ(p.GetInt("Desktop", "Big", 3), 3u);
    EXPECT_EQ(p.GetInt("Desktop", "TMPFILE COUNT", 0), 12u);
    // A null entry name removes the whole section, while the other sections keep their values.
    ASSERT_TRUE(q.WriteString("Desktop", nullptr, nullptr));
    EXPECT_EQ(p.GetInt("Desktop", "TMPFILE COUNT", 0), 0u);
    EXPECT_EQ(p.GetString("LastPaths", "Image Path"), "/home/u/Pictures/samples");
    EXPECT_TRUE(std::filesystem::is_regular_file(p.GetPath().GetString()));
}

// A value the file already holds is not written again (each write replaces the whole file and waits
// for the disk); anything else, including a value another writer changed meanwhile, is written.
TEST(Profile, AValueTheFileAlreadyHoldsIsNotWrittenAgain)
{
    CProfile p(CProfile::RegistryPath("KORVEN", "Unchanged"));
    CProfile other(p.GetPath());
    // Gives the inode number of the settings file, or 0 when there is no file.
    auto inode = [&] {
        struct stat st {};
        return ::stat(p.GetPath(), &st) == 0 ? st.st_ino : 0;
    };
    ASSERT_TRUE(p.WriteInt("Paper", "Size X", 640));
    ASSERT_TRUE(p.WriteString("Paper", "Image", "/pictures/paper.jpg"));
    // The file is replaced by a new one (a new inode, the old one still open while it is made) when
    // it is written.
    struct Case {
        const char* what;
        // Runs before the inode is noted, so that a change made by the other writer is not counted
        // as one made by p.
        std::function<void()> before;
        std::function<BOOL()> write;
        bool rewritten;
    } cases[] = {
        {"the same number", {}, [&] { return p.WriteInt("Paper", "Size X", 640); }, false},
        {"the same text", {}, [&] { return p.WriteString("Paper", "Image", "/pictures/paper.jpg"); }, false},
        {"the number as text", {}, [&] { return p.WriteString("Paper", "Size X", "640"); }, false},
        {"another number", {}, [&] { return p.WriteInt("Paper", "Size X", 641); }, true},
        {"another text", {}, [&] { return p.WriteString("Paper", "Image", "/pictures/other.jpg"); }, true},
        {"an empty text where there was none", {}, [&] { return p.WriteString("Paper", "Frame", ""); }, true},
        {"a number another writer changed meanwhile", [&] { other.WriteInt("Paper", "Size X", 800); },
         [&] { return p.WriteInt("Paper", "Size X", 641); }, true},
    };
    // The cases run in table order on one file: Size X goes from 640 to 641, then to 800 by the
    // other writer and back to 641. In that last step p has to compare with the 800 in the file
    // and not with the 641 it wrote earlier, or it would skip the write.
    for (const Case& c : cases) {
        if (c.before)
            c.before();
        const auto held = inode();
        ASSERT_NE(held, 0u);
        // A write skipped as unchanged still reports success.
        EXPECT_TRUE(c.write()) << c.what;
        EXPECT_EQ(c.rewritten, inode() != held) << c.what;
    }
    EXPECT_EQ(other.GetInt("Paper", "Size X", 0), 641u);
    EXPECT_EQ(other.GetString("Paper", "Image"), "/pictures/other.jpg");
    // The default "none" tells a stored empty text from a missing entry.
    EXPECT_EQ(other.GetString("Paper", "Frame", "none"), "");
}

// A group of settings saved at once reaches the file together, when the outermost batch closes.
TEST(Profile, ABatchWritesItsSettingsOnceWhenItCloses)
{
    CProfile p(CProfile::RegistryPath("KORVEN", "Batch"));
    // The file must exist before the batch opens, or there would be no inode to compare with.
    ASSERT_TRUE(p.WriteInt("Paper", "Size X", 1));
    auto inode = [&] {
        struct stat st {};
        return ::stat(p.GetPath(), &st) == 0 ? st.st_ino : 0;
    };
    const auto before = inode();
    {
        // Batches on one profile nest: closing the inner one reports success but leaves the file
        // alone, and closing the outer one replaces it.
        CProfile::Batch outer(p);
        {
            CProfile::Batch inner(p);
            EXPECT_TRUE(p.WriteInt("Paper", "Size X", 640));
            EXPECT_TRUE(p.WriteInt("Paper", "Size Y", 480));
            EXPECT_TRUE(p.WriteString("Paper", "Image", "/pictures/paper.jpg"));
            EXPECT_TRUE(inner.Close());
        }
        EXPECT_TRUE(p.WriteString("Desktop", "Image", "/pictures/desk.jpg"));
        EXPECT_EQ(before, inode()) << "written before the batch closed";
        // What the batch gathered is what the program reads meanwhile.
        EXPECT_EQ(640u, CProfile(p.GetPath()).GetInt("Paper", "Size X", 0));
        // Closing by hand gives a result that can be checked, which leaving the scope would not.
        EXPECT_TRUE(outer.Close());
    }
    EXPECT_NE(before, inode());
    const std::string text = mvtest::ReadFile(p.GetPath().GetString());
    // These are lines of the raw file, where the space in an entry name is stored as %20. The two
    // Image lines come from different sections.
    for (const char* line :
         {"Size%20X=640", "Size%20Y=480", "Image=/pictures/paper.jpg", "Image=/pictures/desk.jpg"})
        EXPECT_NE(std::string::npos, text.find(line)) << line << " in\n" << text;
}

TEST(Profile, AFileThatCannotBeWrittenIsReportedAsAFailure)
{
    // A file where the company folder should be: the settings have nowhere to go.
    std::string blocked = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Blocked";
    ASSERT_TRUE(mvtest::WriteFile(blocked, "not a folder"));
    CProfile p(CProfile::RegistryPath("Blocked", "App"));
    EXPECT_FALSE(p.WriteInt("Section", "Entry", 1));
    EXPECT_FALSE(p.WriteString("Section", "Entry", "x"));
    // The refused 1 must not linger in memory, so the read gives the default 5.
    EXPECT_EQ(p.GetInt("Section", "Entry", 5), 5u);
    EXPECT_EQ(mvtest::ReadFile(blocked), "not a folder");
}

TEST(Folders, TheInstallationOfAProgramFolderInEitherLayout)
{
    const std::string root = mvtest::MakeTempDir("layouts");
    std::filesystem::create_directories(root + "/staged/bin");
    std::filesystem::create_directories(root + "/usr/lib/mirovel");
    std::filesystem::create_directories(root + "/usr/share/mirovel");
    std::filesystem::create_directories(root + "/bare/lib/mirovel");
    // The expected folder ends in a slash whether or not the program folder does, and an empty
    // program folder gives an empty result.
    const struct {
        std::string program;
        std::string install;
    } cases[] = {
        {root + "/staged/bin/", root + "/staged/"},
        {root + "/staged/bin", root + "/staged/"},
        // Installed: the data lies in the prefix's share/mirovel.
        {root + "/usr/lib/mirovel/", root + "/usr/share/mirovel/"},
        // Without that folder, the parent as for any other folder.
        {root + "/bare/lib/mirovel/", root + "/bare/lib/"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MvInstallFolderOf(c.program.c_str()), CString(c.install.c_str())) << c.program;
}

TEST(Folders, PlacesOnDisk)
{
    CString exe = MvGetExecutablePath();
    EXPECT_NE(exe.Find("test_platform"), -1);
    CString folder = MvGetExecutableFolder();
    EXPECT_EQ(folder, exe.Left(exe.ReverseFind('/') + 1));
    // Two steps up from the program file: /x/bin/test_platform gives /x/bin and then /x. The test
    // therefore has to run from a folder that lacks the installed layout.
    std::filesystem::path parent = std::filesystem::path(exe.GetString()).parent_path().parent_path();
    EXPECT_EQ(MvGetInstallFolder(), CString(parent.string() + "/"));

    char buf[MAX_PATH];
    ASSERT_EQ(GetModuleFileName(nullptr, buf, sizeof buf), static_cast<DWORD>(exe.GetLength()));
    EXPECT_EQ(CString(buf), exe);
    // Five bytes hold four characters and the terminator, so the result 4 counts what was copied
    // and not the full length.
    char tiny[5];
    EXPECT_EQ(GetModuleFileName(nullptr, tiny, sizeof tiny), 4u); // cut, still terminated
    EXPECT_EQ(CString(tiny), exe.Left(4));

    CString windows = MvGetWindowsFolder();
    EXPECT_EQ(windows, CString(std::getenv("XDG_DATA_HOME")) + "/mirovel/system/");
    EXPECT_TRUE(std::filesystem::is_directory(windows.GetString()));
    UINT n = GetWindowsDirectory(buf, sizeof buf);
    // This form of the path comes without the trailing slash that MvGetWindowsFolder gives.
    EXPECT_EQ(CString(buf), windows.Left(windows.GetLength() - 1));
    EXPECT_EQ(n, static_cast<UINT>(windows.GetLength() - 1));
    // The two results count differently: on success the terminator is left out, but the size
    // needed includes it, hence n + 1.
    EXPECT_EQ(GetWindowsDirectory(tiny, sizeof tiny), n + 1); // too small: the size needed
}

TEST(Folders, TheUsersDataAndCacheFoldersFollowTheirVariablesOrTheHomeFolder)
{
    // The values are copied into strings because the pointers from getenv may no longer be valid
    // once the variables are changed.
    const std::string data = std::getenv("XDG_DATA_HOME"), cache = std::getenv("XDG_CACHE_HOME");
    EXPECT_EQ(MvGetDataFolder(), CString(data.c_str()) + "/mirovel/");
    EXPECT_EQ(MvGetCacheFolder(), CString(cache.c_str()) + "/mirovel/");
    EXPECT_TRUE(std::filesystem::is_directory(MvGetCacheFolder().GetString()));
    // Unset or not absolute, the variables give way to the home folder's defaults.
    const std::string home = mvtest::MakeTempDir("home"), oldHome = std::getenv("HOME");
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    setenv("XDG_CACHE_HOME", "relative/cache", 1);
    EXPECT_EQ(MvGetDataFolder(), CString(home.c_str()) + "/.local/share/mirovel/");
    EXPECT_EQ(MvGetCacheFolder(), CString(home.c_str()) + "/.cache/mirovel/");
    EXPECT_TRUE(std::filesystem::is_directory(home + "/.cache/mirovel"));
    // A data folder that cannot be made is no folder at all.
    ASSERT_TRUE(mvtest::WriteFile(home + "/blocked", "a file"));
    setenv("XDG_DATA_HOME", (home + "/blocked").c_str(), 1);
    // No subfolder can be made beneath a plain file, so the answer is an empty text and not a path
    // that does not exist.
    EXPECT_EQ(MvGetDataFolder(), CString());
    // Tests that run later in the same process read these variables too, so the old values have to
    // return.
    setenv("HOME", oldHome.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
}

TEST(Folders, TemporaryFolderIsPrivate)
{
    CString tmp = MvGetTempFolder();
    ASSERT_FALSE(tmp.IsEmpty());
    EXPECT_EQ(tmp.Find(std::getenv("TMPDIR")), 0);
    EXPECT_EQ(tmp[tmp.GetLength() - 1], '/');
    struct stat st {};
    ASSERT_EQ(::stat(tmp, &st), 0);
    // Only the permission bits are compared: everything for the owner, nothing for group and
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder opened to others is closed again; a link in its place is never followed.
    ::chmod(tmp, 0777);
    EXPECT_EQ(MvGetTempFolder(), tmp);
    ::stat(tmp, &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    std::string base = std::getenv("TMPDIR");
    std::string other = mvtest::MakeTempDir("elsewhere");
    // The folder's own name, with TMPDIR cut from the front and the slash from the end, so that
    // the link lands exactly where the function looks first. A slash left at the front does no
    // harm, as doubled slashes in a path count as one.
    std::string name = tmp.Mid(static_cast<int>(base.size())).TrimRight('/').GetString();
    // The real folder has to go first, because a link cannot be created over an existing name.
    std::filesystem::remove_all(tmp.GetString());
    std::filesystem::create_directory_symlink(other, base + "/" + name);
    CString chosen = MvGetTempFolder();
    EXPECT_NE(chosen, tmp);
    ASSERT_FALSE(chosen.IsEmpty());
    // The trailing slash is cut off because a path that ends in one is resolved through the link,
    // and the check would then look at the target.
    EXPECT_FALSE(std::filesystem::is_symlink(chosen.Left(chosen.GetLength() - 1).GetString()));

    char buf[MAX_PATH];
    // With the link still in place, a further call must settle on the same substitute folder.
    EXPECT_EQ(GetTempPath(sizeof buf, buf), static_cast<DWORD>(chosen.GetLength()));
    EXPECT_EQ(CString(buf), chosen);
}

TEST(Folders, FreeSpace)
{
    ULONGLONG avail = 0, total = 0, free = 0;
    ASSERT_TRUE(GetDiskFreeSpaceEx(MvGetWindowsFolder(), &avail, &total, &free));
    EXPECT_GT(total, 0u);
    // A file system may hold some free blocks back for the superuser, so the space available to
    // the caller can be less than the free space.
    EXPECT_LE(avail, free);
    EXPECT_LE(free, total);
    EXPECT_FALSE(GetDiskFreeSpaceEx("/no/such/folder/anywhere", &avail, nullptr, nullptr));
}
