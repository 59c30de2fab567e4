/*
 * Exercises Win32-style memory, path, file and folder calls, plus CSharedFile and CFileFind,
 * against real blocks and real files. The tests that touch the disk each build their own folder
 * with mvtest::MakeTempDir, so they don't depend on each other's files. Inside a test the order of
 * steps matters, because later checks use the files, attributes and handles that earlier steps
 * left behind. The working directory is shared by the whole process, so the one test that changes
 * it also puts it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/File.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Memory.h"
#include "tests/common/TestSupport.h"

TEST(GlobalMemory, FixedAndMoveableBlocks)
{
    // Without GMEM_MOVEABLE the block is fixed, which is why the handle can be cast to a byte
    // pointer below without using the result of GlobalLock.
    HGLOBAL fixed = GlobalAlloc(GMEM_ZEROINIT, 20);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(GlobalLock(fixed), fixed); // a fixed block's handle is its address
    EXPECT_EQ(GlobalSize(fixed), 20u);
    const BYTE* b = static_cast<const BYTE*>(fixed);
    EXPECT_EQ(std::count(b, b + 20, 0), 20);
    GlobalUnlock(fixed);

    HGLOBAL moveable = GlobalAlloc(GHND, 8);
    ASSERT_NE(moveable, nullptr);
    auto* p = static_cast<BYTE*>(GlobalLock(moveable));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<void*>(p), moveable);
    std::memcpy(p, "abcdefgh", 8);
    // GlobalUnlock returns FALSE once the lock count reaches zero, so after one lock and one
    // unlock FALSE is the successful result.
    EXPECT_FALSE(GlobalUnlock(moveable));
    // Growing may move the data, so p is stale until the block is locked again. GMEM_ZEROINIT
    // concerns the added bytes, 8 to 3999, and the check on p[3999] looks at the last of them.
    HGLOBAL grown = GlobalReAlloc(moveable, 4000, GMEM_ZEROINIT);
    EXPECT_EQ(grown, moveable); // moveable blocks keep their handle
    p = static_cast<BYTE*>(GlobalLock(moveable));
    EXPECT_EQ(std::memcmp(p, "abcdefgh", 8), 0);
    EXPECT_EQ(p[3999], 0);
    GlobalUnlock(moveable);

    // GlobalFree returns null on success and hands the handle back on failure, hence the opposite
    // expectation in the loop below.
    EXPECT_EQ(GlobalFree(moveable), nullptr);
    EXPECT_EQ(GlobalFree(fixed), nullptr);
    // Freed or foreign handles are refused, never followed.
    int local = 0;
    for (HGLOBAL h : {moveable, fixed, static_cast<HGLOBAL>(&local), static_cast<HGLOBAL>(nullptr)}) {
        EXPECT_EQ(GlobalLock(h), nullptr);
        EXPECT_EQ(GlobalSize(h), 0u);
        EXPECT_EQ(GlobalFree(h), h);
        EXPECT_EQ(GlobalReAlloc(h, 10, 0), nullptr);
    }
}

TEST(CSharedFile, CarriesAnArchiveInAGlobalBlock)
{
    CSharedFile out;
    out.Write("0123456789", 10);
    // Detach passes ownership to the caller and leaves the file empty, so this test must free h
    // itself. The block's size is exactly the 10 bytes written.
    HGLOBAL h = out.Detach();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 10u);
    EXPECT_EQ(out.GetLength(), 0u);

    CSharedFile in;
    in.SetHandle(h, FALSE);
    char buf[16] = {};
    // Asking for 16 bytes yields the 10 available. The rest of buf stays zero and so terminates
    // the string compared next.
    EXPECT_EQ(in.Read(buf, sizeof buf), 10u);
    EXPECT_STREQ(buf, "0123456789");
    EXPECT_EQ(GlobalFree(h), nullptr); // the caller kept the block

    in.SetHandle(h); // freed: the file is empty
    EXPECT_EQ(in.GetLength(), 0u);
}

TEST(FileSystem, SplitPath)
{
    // The directory keeps its trailing slash and the extension its dot. The split is at the last
    // dot after the last slash: "/a/b.c.jpg" gives "b.c" and ".jpg", the dot in "/a.dir/file"
    // belongs to the folder, and ".hidden" is all extension with an empty name.
    struct Case {
        const char* path;
        const char* dir;
        const char* fname;
        const char* ext;
    } cases[] = {
        {"/a/b.c.jpg", "/a/", "b.c", ".jpg"},       {"/a.dir/file", "/a.dir/", "file", ""},
        {"photo.JPG", "", "photo", ".JPG"},         {"/pics/", "/pics/", "", ""},
        {"/pics/.hidden", "/pics/", "", ".hidden"}, {"", "", "", ""},
    };
    for (const Case& c : cases) {
        char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(drive, "") << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(fname, c.fname) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
    // Parts longer than their buffers are cut, not overrun.
    std::string longName = "/x/" + std::string(400, 'n') + ".bmp";
    char fname[_MAX_FNAME];
    // A null pointer skips a part that isn't wanted. The 400-character name is cut to _MAX_FNAME -
    // 1 characters, leaving room for the terminator.
    _splitpath(longName.c_str(), nullptr, nullptr, fname, nullptr);
    EXPECT_EQ(std::strlen(fname), static_cast<size_t>(_MAX_FNAME - 1));
}

TEST(FileSystem, FilesAndFoldersByName)
{
    std::string dir = mvtest::MakeTempDir("fs");
    std::string a = dir + "/a.bmp", b = dir + "/b.bmp", sub = dir + "/sub";
    // The two files differ in content, so reading b later shows whether it was overwritten.
    ASSERT_TRUE(mvtest::WriteFile(a, "AAAA"));
    ASSERT_TRUE(mvtest::WriteFile(b, "BB"));

    EXPECT_TRUE(CreateDirectory(sub.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectory(sub.c_str(), nullptr)); // exists
    EXPECT_EQ(GetFileAttributes(sub.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributes(a.c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributes((dir + "/none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(SetFileAttributes(a.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributes(a.c_str()), FILE_ATTRIBUTE_READONLY);
    // Clearing all attributes reads back as FILE_ATTRIBUTE_NORMAL, not as 0.
    EXPECT_TRUE(SetFileAttributes(a.c_str(), 0));
    EXPECT_EQ(GetFileAttributes(a.c_str()), FILE_ATTRIBUTE_NORMAL);

    EXPECT_EQ(_access(a.c_str(), 0), 0);
    // Mode 0 asks only whether the file exists, while 6 asks for reading and writing, so the
    // read-only attribute has to be cleared before this.
    EXPECT_EQ(_access(a.c_str(), 6), 0);
    EXPECT_EQ(_access((dir + "/none").c_str(), 0), -1);

    EXPECT_FALSE(MoveFile(a.c_str(), b.c_str())); // never replaces
    EXPECT_EQ(mvtest::ReadFile(b), "BB");
    // The last argument is the fail-if-exists flag: TRUE leaves b alone, FALSE lets "AAAA" replace
    // "BB".
    EXPECT_FALSE(CopyFile(a.c_str(), b.c_str(), TRUE));
    EXPECT_TRUE(CopyFile(a.c_str(), b.c_str(), FALSE));
    EXPECT_EQ(mvtest::ReadFile(b), "AAAA");
    // The move also puts a file into sub, which the RemoveDirectory refusal below depends on.
    EXPECT_TRUE(MoveFile(a.c_str(), (sub + "/moved.bmp").c_str()));
    EXPECT_EQ(_access(a.c_str(), 0), -1);

    EXPECT_FALSE(DeleteFile(sub.c_str()));      // not a folder
    EXPECT_FALSE(RemoveDirectory(sub.c_str())); // not empty
    EXPECT_TRUE(DeleteFile((sub + "/moved.bmp").c_str()));
    EXPECT_FALSE(DeleteFile((sub + "/moved.bmp").c_str()));
    EXPECT_TRUE(RemoveDirectory(sub.c_str()));

    char buf[MAX_PATH];
    char* part = nullptr;
    // The folder x is never created, so ".." is resolved in the text of the path. On success the
    // result counts characters without the terminator: dir plus the 6 of "/b.bmp". part points at
    // the last component inside buf.
    DWORD n = GetFullPathName((dir + "/x/../b.bmp").c_str(), sizeof buf, buf, &part);
    EXPECT_EQ(std::string(buf), dir + "/b.bmp");
    EXPECT_EQ(n, static_cast<DWORD>(dir.size() + 6));
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(part, "b.bmp");
    char tiny[4];
    // When the buffer is too small the result is the size needed, terminator included, so it is
    // one more than the length returned on success.
    EXPECT_EQ(GetFullPathName(b.c_str(), sizeof tiny, tiny, nullptr), static_cast<DWORD>(b.size() + 1));

    char cwd[MAX_PATH];
    // Saved so that it can be restored after the relative-name check; otherwise later tests would
    // run inside the temporary folder.
    ASSERT_GT(GetCurrentDirectory(sizeof cwd, cwd), 0u);
    ASSERT_TRUE(SetCurrentDirectory(dir.c_str()));
    EXPECT_EQ(GetFullPathName("b.bmp", sizeof buf, buf, nullptr), static_cast<DWORD>(b.size()));
    EXPECT_EQ(std::string(buf), b);
    EXPECT_TRUE(SetCurrentDirectory(cwd));
    EXPECT_FALSE(SetCurrentDirectory((dir + "/none").c_str()));
}

TEST(CFileFind, ListsMatchingEntriesInNameOrder)
{
    std::string dir = mvtest::MakeTempDir("find");
    for (const char* name : {"b.JPG", "a.bmp", "c.txt", "noext", ".hidden"})
        ASSERT_TRUE(mvtest::WriteFile(dir + "/" + name, "1234"));
    std::filesystem::create_directory(dir + "/folder.d");

    auto list = [&](const char* pattern) {
        std::vector<std::string> names;
        CFileFind f;
        BOOL more = f.FindFile((dir + "/" + pattern).c_str());
        while (more) {
            // FindNextFile loads an entry and returns whether another one follows. The name must
            // therefore be taken after the call even when it returns FALSE, or the last match
            // would be lost.
            more = f.FindNextFile();
            names.push_back(f.GetFileName().GetString());
        }
        return names;
    };
    using V = std::vector<std::string>;
    // "*.*" also matches names without a dot, such as "noext".
    EXPECT_EQ(list("*.*"), (V{".", "..", ".hidden", "a.bmp", "b.JPG", "c.txt", "folder.d", "noext"}));
    EXPECT_EQ(list("*.jpg"), (V{"b.JPG"})); // letter case is ignored
    EXPECT_EQ(list("?.bmp"), (V{"a.bmp"}));
    // FindFile itself must return FALSE when nothing matches, since the loop would otherwise add a
    // name.
    EXPECT_EQ(list("*.png"), V{});

    CFileFind f;
    ASSERT_TRUE(f.FindFile((dir + "/*").c_str()));
    EXPECT_EQ(f.GetFileName(), ""); // nothing before the first FindNextFile
    int dirs = 0, dots = 0, hidden = 0;
    BOOL more = TRUE;
    while (more) {
        more = f.FindNextFile();
        dirs += f.IsDirectory() ? 1 : 0;
        dots += f.IsDots() ? 1 : 0;
        hidden += f.IsHidden() ? 1 : 0;
        if (f.GetFileName() == "a.bmp") {
            EXPECT_EQ(f.GetFilePath(), CString((dir + "/a.bmp").c_str()));
            EXPECT_EQ(f.GetFileTitle(), "a");
            EXPECT_EQ(f.GetLength(), 4u);
            CTime t;
            EXPECT_TRUE(f.GetLastWriteTime(t));
            EXPECT_GT(t.GetTime(), 0);
        }
    }
    EXPECT_EQ(dirs, 3); // ".", ".." and folder.d
    EXPECT_EQ(dots, 2);
    // Only ".hidden" counts; "." and ".." begin with a dot too but are not reported as hidden.
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(f.FindFile((dir + "/missing/*.*").c_str()));
}
