/*
 * Runs CFile against real files and CMemFile against memory, covering failed opens, sharing,
 * status changes, renaming and growth. Failures arrive in two ways: Open returns FALSE and fills
 * in the CFileException it is given, while the constructor, Seek, Rename and Remove throw a
 * pointer that filetest::Cause turns into a comparable number. Several tests keep one CFile open
 * while another tries the same path, so the points where files are opened and closed are part of
 * what is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "platform/base/File.h"
#include "tests/common/TestSupport.h"

namespace filetest {

// The cause of the CFileException that fn raises, or -1.
template <typename Fn> int Cause(Fn fn)
{
    try {
        fn();
    } catch (CFileException* e) {
        // The exception is thrown by pointer and Delete releases it, so the cause is copied out
        // first. Exceptions of other types pass through to the test.
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

} // namespace filetest

TEST(CFile, OpenFailuresAreReportedWithTheirCause)
{
    std::string dir = mvtest::MakeTempDir("file");
    // modeCreate makes the file but not the folders above it, so a missing parent reports
    // fileNotFound just as a missing file does.
    struct Case {
        std::string path;
        UINT flags;
        int cause;
    } cases[] = {
        {dir + "/missing.bin", CFile::modeRead, CFileException::fileNotFound},
        {dir + "/no/such/folder/x.bin", CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound},
        {dir, CFile::modeRead, CFileException::accessDenied}, // a folder is not a file
        {"", CFile::modeRead, CFileException::fileNotFound},
    };
    for (const Case& c : cases) {
        // A new file and exception for each case keep an earlier cause from satisfying a later
        // check.
        CFile f;
        CFileException e;
        EXPECT_FALSE(f.Open(c.path.c_str(), c.flags, &e)) << c.path;
        EXPECT_EQ(e.m_cause, c.cause) << c.path;
        EXPECT_FALSE(f.IsOpen());
    }
    EXPECT_EQ(filetest::Cause([&] { CFile f((dir + "/missing.bin").c_str(), CFile::modeRead); }),
              CFileException::fileNotFound);
}

TEST(CFile, ReadWriteSeekAndLength)
{
    std::string path = mvtest::MakeTempDir("file") + "/data.bin";
    {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
        f.Write("hello world", 11);
        EXPECT_EQ(f.GetLength(), 11u);
        // Offset 6 skips "hello ", leaving 11 - 6 = 5 bytes for the 16-byte read below.
        EXPECT_EQ(f.Seek(6, CFile::begin), 6u);
        char buf[16] = {};
        EXPECT_EQ(f.Read(buf, sizeof buf), 5u); // a short read at the end is not an error
        EXPECT_STREQ(buf, "world");
        // Cuts the contents to "hello"; these 5 bytes are what the reopened file must still hold.
        f.SetLength(5);
        EXPECT_EQ(f.SeekToEnd(), 5u);
        EXPECT_EQ(f.GetFileName(), "data.bin");
        EXPECT_EQ(f.GetFileTitle(), "data");
        f.Close();
    }
    // modeNoTruncate keeps the contents.
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
    EXPECT_EQ(f.GetLength(), 5u);
    EXPECT_EQ(filetest::Cause([&] { f.Seek(-1, CFile::begin); }), CFileException::badSeek);
}

TEST(CFile, DenyReadKeepsOtherOpensOut)
{
    std::string path = mvtest::MakeTempDir("file") + "/systmp1";
    CFile list;
    ASSERT_TRUE(list.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyRead));
    list.Write("x", 1);

    CFile other;
    CFileException e;
    EXPECT_FALSE(other.Open(path.c_str(), CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
    // A create over a denied file must not empty it.
    EXPECT_FALSE(other.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite, &e));
    // Asked through the handle that is still open: the "x" survives only if the sharing check
    // comes before the truncation that modeCreate brings.
    EXPECT_EQ(list.GetLength(), 1u);

    list.Close();
    // Closing list lifted the denial. other now stays open to the end of the test, and together
    // with reader2 it is what makes the exclusive open fail.
    EXPECT_TRUE(other.Open(path.c_str(), CFile::modeRead));
    // Two plain readers share the file; an exclusive open then fails.
    CFile reader2;
    EXPECT_TRUE(reader2.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone));
    CFile exclusive;
    EXPECT_FALSE(exclusive.Open(path.c_str(), CFile::modeRead | CFile::shareExclusive));
}

TEST(CFile, StatusRenameRemove)
{
    std::string dir = mvtest::MakeTempDir("file");
    std::string a = dir + "/a.txt", b = dir + "/b.txt";
    ASSERT_TRUE(mvtest::WriteFile(a, "12345"));
    ASSERT_TRUE(mvtest::WriteFile(b, "other"));

    CFileStatus st;
    ASSERT_TRUE(CFile::GetStatus(a.c_str(), st));
    EXPECT_EQ(st.m_size, 5u);
    EXPECT_EQ(st.m_attribute & CFile::readOnly, 0);
    EXPECT_NE(st.m_ctime.GetTime(), 0);
    EXPECT_NE(std::string(st.m_szFullName).find("a.txt"), std::string::npos);

    // SetStatus takes a whole status, so the one just read is altered and passed back.
    st.m_attribute |= CFile::readOnly;
    CFile::SetStatus(a.c_str(), st);
    struct stat raw {};
    ::stat(a.c_str(), &raw);
    // Checked with stat directly, so the result doesn't rest on GetStatus: read-only means no
    // write permission for owner, group or others.
    EXPECT_EQ(raw.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH), 0u);
    ASSERT_TRUE(CFile::GetStatus(a.c_str(), st));
    EXPECT_NE(st.m_attribute & CFile::readOnly, 0);
    st.m_attribute = 0;
    CFile::SetStatus(a.c_str(), st);
    ASSERT_TRUE(CFile::GetStatus(a.c_str(), st));
    EXPECT_EQ(st.m_attribute & CFile::readOnly, 0);

    ASSERT_TRUE(CFile::GetStatus(dir.c_str(), st));
    EXPECT_NE(st.m_attribute & CFile::directory, 0);
    EXPECT_FALSE(CFile::GetStatus((dir + "/none").c_str(), st));

    // A rename never replaces an existing file.
    EXPECT_EQ(filetest::Cause([&] { CFile::Rename(a.c_str(), b.c_str()); }), CFileException::accessDenied);
    EXPECT_EQ(mvtest::ReadFile(b), "other");
    CFile::Rename(a.c_str(), (dir + "/c.txt").c_str());
    EXPECT_EQ(mvtest::ReadFile(dir + "/c.txt"), "12345");
    CFile::Remove((dir + "/c.txt").c_str());
    // The file went with the first Remove, so a second one raises an exception instead of passing
    // silently.
    EXPECT_EQ(filetest::Cause([&] { CFile::Remove((dir + "/c.txt").c_str()); }),
              CFileException::fileNotFound);
}

TEST(CMemFile, GrowsAndKeepsACallersBuffer)
{
    // The argument is the growth step, so writing 100 bytes has to enlarge the buffer beyond a
    // single step.
    CMemFile m(16);
    std::string text(100, 'z');
    m.Write(text.data(), 100);
    EXPECT_EQ(m.GetLength(), 100u);
    // Seeking past the end is allowed. The one-byte write at 120 then makes the length 121 and
    // leaves a gap from 100 to 119, which the read at 110 samples. c starts as 'x' so that a zero
    // can only come from the read.
    m.Seek(120, CFile::begin);
    m.Write("!", 1); // a gap reads as zeros
    EXPECT_EQ(m.GetLength(), 121u);
    char c = 'x';
    m.Seek(110, CFile::begin);
    m.Read(&c, 1);
    EXPECT_EQ(c, 0);

    BYTE fixed[4] = {1, 2, 3, 4};
    // The file works directly on the caller's array, so the write below shows up in fixed[0].
    CMemFile f(fixed, 4); // cannot grow
    BYTE out[8] = {};
    EXPECT_EQ(f.Read(out, 8), 4u);
    EXPECT_EQ(out[3], 4);
    f.SeekToBegin();
    f.Write("\x09", 1);
    EXPECT_EQ(fixed[0], 9);
    bool threw = false;
    try {
        // The position is 1 after the previous write, so 5 more bytes would end at 6, past the 4
        // available, and raise CMemoryException.
        f.Write("12345", 5);
    } catch (CMemoryException* e) {
        threw = true;
        e->Delete();
    }
    EXPECT_TRUE(threw);
}
