// Data sources put their formats on the clipboard together; data objects read them back as
// blocks and files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "platform/Afx.h"
#include "tests/window/ClipboardTestSupport.h"

namespace dataobjtest {

using cliptest::BytesOf;
using cliptest::ToBlock;

// Drives COleDataSource and COleDataObject through the clipboard. A source caches one global block
// per format, SetClipboard publishes them together, and a data object attached with
// AttachClipboard reads them back as blocks or files. Ownership is the thread running through the
// tests: a source that SetClipboard accepts is left to the clipboard, while one it refuses is
// deleted by the test. Blocks and files handed out by a data object belong to the test, which
// frees them. The two helpers turn a file's contents and a thrown status into values that can be
// compared.
std::vector<BYTE> ReadAll(CFile* f)
{
    // The buffer takes the whole file length, but reading starts at the current position, so the
    // file must stand at its start.
    std::vector<BYTE> out(static_cast<size_t>(f->GetLength()));
    if (!out.empty())
        f->Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

// The status code of the COleException the call threw (deleted here), or S_OK.
SCODE OleErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (COleException* e) {
        // The code is copied out first because Delete destroys the exception object. Any other
        // exception type passes through and fails the test.
        SCODE sc = e->m_sc;
        e->Delete();
        return sc;
    }
    return S_OK;
}

class DataObjectTest : public ::testing::Test {
protected:
    // Registering the same name again yields the same id, so it does not matter that each test
    // builds its own fixture.
    const UINT m_objects = RegisterClipboardFormat("Mirovel Test DataObjects");
    const UINT m_other = RegisterClipboardFormat("Mirovel Test DataOther");
};

TEST_F(DataObjectTest, EveryCachedFormatReachesTheClipboardTogether)
{
    // Allocated with new and not deleted here: once SetClipboard succeeds, the clipboard side
    // disposes of the source.
    auto* source = new COleDataSource;
    source->CacheGlobalData(CLIPFORMAT(m_objects), ToBlock({7, 0, 1, 2}));
    source->CacheGlobalData(CLIPFORMAT(CF_DIB), ToBlock(cliptest::Packed24(6, 5)));
    source->SetClipboard();
    EXPECT_EQ(COleDataSource::GetClipboardOwner(), source);

    COleDataObject data;
    EXPECT_FALSE(data.IsDataAvailable(CLIPFORMAT(m_objects))) << "not attached yet";
    ASSERT_TRUE(data.AttachClipboard());
    EXPECT_TRUE(data.IsDataAvailable(CLIPFORMAT(m_objects)));
    EXPECT_TRUE(data.IsDataAvailable(CF_DIB));
    // CF_BITMAP was never cached; it is offered because the cached CF_DIB can be turned into one.
    EXPECT_TRUE(data.IsDataAvailable(CF_BITMAP));
    EXPECT_FALSE(data.IsDataAvailable(CLIPFORMAT(m_other)));

    // The returned file is the caller's to delete, unlike the source behind it.
    CFile* file = data.GetFileData(CLIPFORMAT(m_objects));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetPosition(), 0u);
    EXPECT_EQ(ReadAll(file), (std::vector<BYTE>{7, 0, 1, 2}));
    delete file;

    // A block handed out is the caller's own copy.
    HGLOBAL block = data.GetGlobalData(CLIPFORMAT(m_objects));
    ASSERT_NE(block, nullptr);
    // Overwriting the first byte with 99 would show up in the second fetch if both shared memory;
    // that fetch must still begin with 7.
    static_cast<BYTE*>(GlobalLock(block))[0] = 99;
    GlobalUnlock(block);
    GlobalFree(block);
    HGLOBAL again = data.GetGlobalData(CLIPFORMAT(m_objects));
    EXPECT_EQ(BytesOf(again), (std::vector<BYTE>{7, 0, 1, 2}));
    GlobalFree(again);

    int w = 0, h = 0;
    HGLOBAL picture = data.GetGlobalData(CF_DIB);
    EXPECT_EQ(cliptest::PixelsOfPacked(BytesOf(picture), w, h), cliptest::Pattern(6, 5));
    GlobalFree(picture);
    // A bitmap is no global block; absent formats give nothing.
    EXPECT_EQ(data.GetGlobalData(CF_BITMAP), nullptr);
    EXPECT_EQ(data.GetGlobalData(CLIPFORMAT(m_other)), nullptr);
    EXPECT_EQ(data.GetFileData(CLIPFORMAT(m_other)), nullptr);
    // The format is present, but only as global memory, so a query restricted to TYMED_GDI finds
    // nothing.
    FORMATETC gdiOnly{CLIPFORMAT(m_objects), nullptr, 1, -1, TYMED_GDI};
    EXPECT_FALSE(data.IsDataAvailable(CLIPFORMAT(m_objects), &gdiOnly));

    data.Release();
    EXPECT_FALSE(data.IsDataAvailable(CLIPFORMAT(m_objects)));
}

TEST_F(DataObjectTest, TheNextSourceReplacesTheClipboardAndItsOwner)
{
    auto* first = new COleDataSource;
    first->CacheGlobalData(CLIPFORMAT(m_objects), ToBlock({1}));
    first->SetClipboard();
    auto* second = new COleDataSource;
    second->CacheGlobalData(CLIPFORMAT(m_other), ToBlock({2}));
    second->SetClipboard(); // the first source goes now (the sanitizer sees any double free or leak)
    EXPECT_EQ(COleDataSource::GetClipboardOwner(), second);
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    // The new source replaces the whole contents instead of merging with them, so a format only
    // the first one cached is gone.
    EXPECT_FALSE(data.IsDataAvailable(CLIPFORMAT(m_objects)));
    EXPECT_TRUE(data.IsDataAvailable(CLIPFORMAT(m_other)));
}

TEST_F(DataObjectTest, ACachedFormatIsReplacedAndAForeignFormIsRefused)
{
    // This source never reaches the clipboard, so it can live on the stack and release its own
    // blocks.
    COleDataSource source;
    source.CacheGlobalData(CLIPFORMAT(m_objects), ToBlock({1, 1}));
    source.CacheGlobalData(CLIPFORMAT(m_objects), ToBlock({2, 2, 2}));
    EXPECT_TRUE(source.IsCached(CLIPFORMAT(m_objects)));
    // Kept in a variable because a refused call does not take the block over; the test has to free
    // it afterwards.
    HGLOBAL mem = ToBlock({3});
    FORMATETC gdi{CLIPFORMAT(m_other), nullptr, 1, -1, TYMED_GDI};
    EXPECT_EQ(OleErrorOf([&] { source.CacheGlobalData(CLIPFORMAT(m_other), mem, &gdi); }), DV_E_TYMED);
    EXPECT_FALSE(source.IsCached(CLIPFORMAT(m_other)));
    EXPECT_EQ(GlobalFree(mem), nullptr) << "a refused block stays the caller's";
    EXPECT_EQ(OleErrorOf([&] { source.CacheGlobalData(CLIPFORMAT(m_other), nullptr); }), DV_E_TYMED);
    source.Empty();
    EXPECT_FALSE(source.IsCached(CLIPFORMAT(m_objects)));
}

TEST_F(DataObjectTest, ARefusedFormatLeavesTheClipboardAndTheSourceAsTheyWere)
{
    auto* kept = new COleDataSource;
    kept->CacheGlobalData(CLIPFORMAT(m_objects), ToBlock({5, 6}));
    kept->SetClipboard();

    auto* refused = new COleDataSource;
    // A good format is cached beside the bad one, so a partial publish would be noticed: neither
    // the clipboard nor the source may change when one format is refused.
    refused->CacheGlobalData(CLIPFORMAT(m_other), ToBlock({8}));
    refused->CacheGlobalData(CF_BITMAP, ToBlock({0, 0})); // a bitmap travels as no block
    EXPECT_EQ(OleErrorOf([&] { refused->SetClipboard(); }), DV_E_FORMATETC);
    EXPECT_TRUE(refused->IsCached(CLIPFORMAT(m_other)));
    EXPECT_EQ(COleDataSource::GetClipboardOwner(), kept);
    delete refused;

    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    HGLOBAL block = data.GetGlobalData(CLIPFORMAT(m_objects));
    EXPECT_EQ(BytesOf(block), (std::vector<BYTE>{5, 6}));
    GlobalFree(block);
    EXPECT_FALSE(data.IsDataAvailable(CLIPFORMAT(m_other)));
}

TEST_F(DataObjectTest, AnOpenClipboardCannotBeTakenOverNorRead)
{
    auto* kept = new COleDataSource;
    kept->CacheGlobalData(CLIPFORMAT(m_objects), ToBlock({4}));
    kept->SetClipboard();
    // The test itself now holds the clipboard open, which blocks both SetClipboard and fetching
    // data until CloseClipboard.
    ASSERT_TRUE(OpenClipboard(nullptr));
    auto* source = new COleDataSource;
    source->CacheGlobalData(CLIPFORMAT(m_objects), ToBlock({1}));
    EXPECT_EQ(OleErrorOf([&] { source->SetClipboard(); }), CLIPBRD_E_CANT_OPEN);
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    // Attaching and asking for formats work while the clipboard is held; only fetching the block
    // needs to open it.
    EXPECT_TRUE(data.IsDataAvailable(CLIPFORMAT(m_objects)));
    EXPECT_EQ(data.GetGlobalData(CLIPFORMAT(m_objects)), nullptr) << "held open by someone else";
    CloseClipboard();
    HGLOBAL block = data.GetGlobalData(CLIPFORMAT(m_objects));
    EXPECT_EQ(BytesOf(block), std::vector<BYTE>{4});
    GlobalFree(block);
    // SetClipboard threw, so ownership never moved and the source is deleted here.
    delete source;
}

TEST_F(DataObjectTest, AttachingFromAnotherThreadFails)
{
    COleDataObject data;
    // Starts as TRUE so that FALSE can only come from the call. The join before the check makes
    // the other thread's write visible here.
    BOOL attached = TRUE;
    std::thread other([&] { attached = data.AttachClipboard(); });
    other.join();
    EXPECT_FALSE(attached);
    EXPECT_FALSE(data.IsDataAvailable(CF_DIB));
}

} // namespace dataobjtest
