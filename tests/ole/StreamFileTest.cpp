// Archives over the streams of a compound file.
#include <gtest/gtest.h>

#include "platform/base/Archive.h"
#include "tests/common/TestSupport.h"
#include "tests/ole/OleTestSupport.h"

namespace {

TEST(StreamFile, AnArchiveWrittenIntoAStreamReadsBackFromTheFile)
{
    std::string path = mvtest::MakeTempDir("arch") + "/a.orv";
    IStorage* root = nullptr;
    ASSERT_EQ(S_OK, StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE, 0, &root));
    {
        // The inner block destroys the archive and then the file before root is committed and
        // released.
        COleStreamFile file;
        ASSERT_TRUE(file.CreateStream(root, "Contents"));
        CArchive ar(&file, CArchive::store);
        ar << 2 << CString("两个 items") << 0.5;
        // Close flushes what the archive still buffers into the stream, so it has to run while
        // file is alive.
        ar.Close();
    }
    ASSERT_EQ(S_OK, root->Commit(0));
    root->Release();

    ASSERT_EQ(S_OK, StgOpenStorage(path.c_str(), nullptr, STGM_READ, nullptr, 0, &root));
    COleStreamFile file;
    CFileException error;
    // A missing stream is reported through error and a FALSE return, not by a throw, and the same
    // file object is then used for the open that succeeds.
    EXPECT_FALSE(file.OpenStream(root, "Missing", STGM_READ, &error));
    EXPECT_EQ(CFileException::fileNotFound, error.m_cause);
    ASSERT_TRUE(file.OpenStream(root, "Contents", STGM_READ));
    CArchive ar(&file, CArchive::load);
    int count = 0;
    CString text;
    double half = 0;
    // The archive keeps no type tags, so extraction must repeat the order and types of the
    // insertion: int, CString, double. A wrong length for the mixed-script text would also spoil
    // the double behind it.
    ar >> count >> text >> half;
    EXPECT_EQ(2, count);
    EXPECT_EQ(CString("两个 items"), text);
    EXPECT_EQ(0.5, half);
    // Reading past the end is an archive error, not a crash.
    int more = 0;
    try {
        ar >> more;
        ADD_FAILURE() << "read past the end";
    } catch (CException* e) {
        e->Delete();
    }
    // After the failed read the archive is dropped with Abort, which detaches it from the file
    // without throwing.
    ar.Abort();
    file.Close();
    root->Release();
}

TEST(StreamFile, AStreamThatRefusesWritingThrowsAFileException)
{
    std::string path = mvtest::MakeTempDir("ro") + "/r.orv";
    IStorage* root = nullptr;
    ASSERT_EQ(S_OK, StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE, 0, &root));
    IStream* s = nullptr;
    ASSERT_EQ(S_OK, root->CreateStream("Contents", STGM_CREATE, &s));
    // The empty stream only has to exist, so that the read-only open below finds it.
    s->Release();
    ASSERT_EQ(S_OK, root->Commit(0));
    root->Release();
    ASSERT_EQ(S_OK, StgOpenStorage(path.c_str(), nullptr, STGM_READ, nullptr, 0, &root));
    COleStreamFile file;
    ASSERT_TRUE(file.OpenStream(root, "Contents", STGM_READ));
    try {
        file.Write("x", 1);
        ADD_FAILURE() << "wrote into a read-only stream";
    } catch (CFileException* e) {
        EXPECT_EQ(CFileException::accessDenied, e->m_cause);
        e->Delete();
    }
    root->Release();
}

} // namespace
