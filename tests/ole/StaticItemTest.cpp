// An item made from only the picture a data object offers: it shows that picture at its size,
// and damaged or missing pictures leave the item empty.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/Afx.h"
#include "tests/window/ClipboardTestSupport.h"

namespace staticitemtest {

using cliptest::PatternAt;
using cliptest::ToBlock;

// Offers one block in one format on the clipboard.
void Offer(CLIPFORMAT format, const std::vector<BYTE>& bytes)
{
    auto* source = new COleDataSource;
    source->CacheGlobalData(format, ToBlock(bytes));
    source->SetClipboard();
}

TEST(StaticItem, ShowsTheDataPictureAtItsSize)
{
    Offer(CF_DIB, cliptest::Packed24(6, 5));
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    COleClientItem item;
    EXPECT_FALSE(COleClientItem::CanCreateFromData(&data)) << "no embedded object on offer";
    ASSERT_TRUE(item.CreateStaticFromData(&data));
    EXPECT_EQ(item.m_lpObject, nullptr);
    EXPECT_EQ(item.GetItemState(), static_cast<UINT>(COleClientItem::loadedState));
    SIZE extent{};
    ASSERT_TRUE(item.GetCachedExtent(&extent));
    EXPECT_EQ(extent.cx, 159); // 6 pixels at 96 per inch, in hundredths of a millimetre, rounded
    EXPECT_EQ(extent.cy, 132);
    // UpdateLink has no object to ask: the look stays.
    item.UpdateLink();
    ASSERT_TRUE(item.GetCachedExtent(&extent));

    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(6, 5, 1, 32, nullptr));
    CBitmap* old = dc.SelectObject(&bitmap);
    const CRect bounds(0, 0, 6, 5);
    ASSERT_TRUE(item.Draw(&dc, bounds));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(dc.GetPixel(x, y), PatternAt(x, y)) << x << "," << y;
    dc.SelectObject(old);
    // A second picture is not taken over an item that already shows one.
    EXPECT_FALSE(item.CreateStaticFromData(&data));
}

TEST(StaticItem, DamagedOrMissingPicturesLeaveTheItemEmpty)
{
    std::vector<BYTE> shortRows = cliptest::Packed24(40, 30);
    shortRows.resize(shortRows.size() - 1);
    std::vector<BYTE> huge = cliptest::Packed24(4, 4);
    BITMAPINFOHEADER h;
    std::memcpy(&h, huge.data(), sizeof h);
    h.biWidth = 0x7fffffff;
    std::memcpy(huge.data(), &h, sizeof h);
    std::vector<BYTE> badDepth = cliptest::Packed24(4, 4);
    std::memcpy(&h, badDepth.data(), sizeof h);
    h.biBitCount = 7;
    std::memcpy(badDepth.data(), &h, sizeof h);
    const std::vector<BYTE> headerOnly(10, 0);
    const UINT other = RegisterClipboardFormat("Mirovel Test StaticOther");
    struct Case {
        const char* what;
        CLIPFORMAT format;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"rows cut short", CF_DIB, shortRows},
        {"a side beyond any picture", CF_DIB, huge},
        {"no such depth", CF_DIB, badDepth},
        {"less than a header", CF_DIB, headerOnly},
        {"no picture at all", CLIPFORMAT(other), {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Offer(c.format, c.bytes);
        COleDataObject data;
        ASSERT_TRUE(data.AttachClipboard());
        COleClientItem item;
        EXPECT_FALSE(item.CreateStaticFromData(&data));
        SIZE extent{};
        EXPECT_FALSE(item.GetCachedExtent(&extent));
        EXPECT_EQ(item.GetItemState(), static_cast<UINT>(COleClientItem::emptyState));
        EXPECT_TRUE(item.IsBlank());
    }
}

} // namespace staticitemtest

namespace staticitemtest {

// A static item's record written to memory and read into a fresh item.
TEST(StaticItem, ItsRecordCarriesThePictureAndADamagedOneIsAnArchiveError)
{
    Offer(CF_DIB, cliptest::Packed24(6, 5));
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    COleClientItem item;
    ASSERT_TRUE(item.CreateStaticFromData(&data));
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        item.Serialize(ar);
    }
    const ULONGLONG whole = file.GetLength();
    file.SeekToBegin();
    COleClientItem copy;
    {
        CArchive ar(&file, CArchive::load);
        copy.Serialize(ar);
    }
    ASSERT_TRUE(copy.IsStatic());
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(6, 5, 1, 32, nullptr));
    CBitmap* old = dc.SelectObject(&bitmap);
    ASSERT_TRUE(copy.Draw(&dc, CRect(0, 0, 6, 5)));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(dc.GetPixel(x, y), PatternAt(x, y)) << x << "," << y;
    dc.SelectObject(old);

    // Cut short: the reader stops with an archive error and the item stays empty.
    file.SetLength(whole - 7);
    file.SeekToBegin();
    COleClientItem cut;
    bool archiveError = false;
    try {
        CArchive ar(&file, CArchive::load);
        cut.Serialize(ar);
    } catch (CArchiveException* e) {
        archiveError = true;
        e->Delete();
    }
    EXPECT_TRUE(archiveError);
    EXPECT_FALSE(cut.IsStatic());
    SIZE extent{};
    EXPECT_FALSE(cut.GetCachedExtent(&extent));
}

} // namespace staticitemtest
