/*
 * Checks that pictures, regions and gradient settings survive a trip through an archive and that
 * damaged data is refused. Store turns a writing callback into a string of bytes, and LoadThrows
 * runs a reading callback over such bytes and reports whether an archive exception came out. The
 * tests write an object, optionally shorten or overwrite the bytes, and read them into a second
 * object. Where loading fails, they also check that the target still holds what it held before.
 */
#include <gtest/gtest.h>

#include "DibTestUtil.h"
#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"
#include "dibcore/FillEffect.h"
#include "platform/base/Archive.h"
#include "platform/base/Exceptions.h"
#include "platform/base/File.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

// Bytes written by a storing archive.
std::string Store(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        // The archive buffers its output, so it is closed and gone before the file's length is
        // taken; otherwise the last bytes could be missing.
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    const ULONGLONG n = file.GetLength();
    std::string bytes(static_cast<std::size_t>(n), '\0');
    // Writing left the position at the end, where a read would return nothing.
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(n));
    return bytes;
}

// Runs read on a loading archive over the bytes; true when it raised an archive exception.
bool LoadThrows(std::string bytes, const std::function<void(CArchive&)>& read)
{
    // The file works directly on the string's buffer. The string is a by-value parameter, so the
    // caller's bytes stay as they were and the buffer outlives the file and the archive.
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    try {
        read(ar);
    } catch (CArchiveException* e) {
        // Only archive exceptions are turned into true; another kind leaves the function. MFC
        // exceptions are thrown by pointer and freed with Delete.
        e->Delete();
        return true;
    }
    return false;
}

bool SamePixels(const CDib& a, const CDib& b)
{
    // Sizes and depth are compared first, so the loops below never read outside the second
    // picture.
    if (a.GetImgWidth() != b.GetImgWidth() || a.GetImgHeight() != b.GetImgHeight() ||
        a.GetBitCount() != b.GetBitCount())
        return false;
    for (int y = 0; y < a.GetImgHeight(); ++y)
        for (int x = 0; x < a.GetImgWidth(); ++x)
            if (a.GetPointColor(x, y) != b.GetPointColor(x, y))
                return false;
    return true;
}

} // namespace

TEST(DibArchive, PicturesReadBackExactlyAndBadDataChangesNothing)
{
    for (int bits : {1, 4, 8, 24, 32}) {
        CDib dib;
        ASSERT_TRUE(dib.InitDibData(bits, 5, 3, 0));
        // Fills the raw rows, padding included, with a changing pattern; the cast wraps it, so i =
        // 9 gives 268 - 256 = 12.
        for (int i = 0; i < dib.GetLineBytes() * 3; ++i)
            dib.m_pBits[i] = static_cast<BYTE>(i * 29 + 7);
        const std::string bytes = Store([&](CArchive& ar) { dib.Serialize(ar); });
        // The raw form is a BMP file image: 'BM', header sizes, then the rows.
        ASSERT_GE(bytes.size(), 54u);
        EXPECT_EQ(bytes.substr(0, 2), "BM");

        CDib back;
        EXPECT_FALSE(LoadThrows(bytes, [&](CArchive& ar) { back.Serialize(ar); })) << bits;
        EXPECT_TRUE(SamePixels(dib, back)) << bits;

        // The target already holds a picture whose bytes are all 9. With one byte missing at the
        // end, the load has to fail without having touched it.
        CDib kept;
        ASSERT_TRUE(kept.InitDibData(24, 2, 2, 9));
        EXPECT_TRUE(LoadThrows(bytes.substr(0, bytes.size() - 1), [&](CArchive& ar) { kept.Serialize(ar); }))
            << bits;
        EXPECT_EQ(kept.GetImgWidth(), 2);
        EXPECT_EQ(kept.m_pBits[0], 9);
    }

    // Headers that lie about their size or contents.
    CDib dib;
    ASSERT_TRUE(dib.InitDibData(24, 4, 4, 1));
    const std::string good = Store([&](CArchive& ar) { dib.Serialize(ar); });
    // An offset into the stored file and the value to write there. The info header starts at 14,
    // so 14 + 4 is the width, 14 + 14 the bits per pixel and 14 + 16 the compression.
    struct Damage {
        std::size_t at;
        DWORD value;
    } damages[] = {
        {0, 0x4141},        // not 'BM'
        {10, 5000},         // info block far too long
        {14 + 4, 25000},    // width: rows the archive does not hold
        {14 + 4, 40000},    // width above the cap
        {14 + 14, 16},      // 16 bits per pixel
        {14 + 16, BI_RLE8}, // compressed
    };
    for (const Damage& d : damages) {
        std::string bad = good;
        // The signature is two bytes long and the rest is overwritten with four. For the bit
        // count, which has only two bytes, the other two fall on the low half of the compression
        // field, where they write zeros.
        std::memcpy(bad.data() + d.at, &d.value, d.at == 0 ? 2 : 4);
        CDib kept;
        ASSERT_TRUE(kept.InitDibData(8, 3, 3, 4));
        EXPECT_TRUE(LoadThrows(bad, [&](CArchive& ar) { kept.Serialize(ar); })) << d.at;
        // The good bytes describe a picture 4 wide, so a width of 3 shows that the old one was
        // kept.
        EXPECT_EQ(kept.GetImgWidth(), 3);
    }
}

TEST(DibArchive, JpegFormAndRegionsAndGradients)
{
    CDib photo;
    dibtest::Fill24(photo, 16, 8, [](int x, int y) { return RGB(x * 16, y * 30, 128); });
    const std::string jpeg = Store([&](CArchive& ar) { EXPECT_TRUE(photo.SaveArAsJpeg(ar, 1)); });
    // The second argument of SaveArAsJpeg comes first in the stream as four bytes.
    DWORD form = 0;
    std::memcpy(&form, jpeg.data(), 4);
    EXPECT_EQ(form, 1u);
    CDib back;
    EXPECT_FALSE(LoadThrows(jpeg, [&](CArchive& ar) {
        DWORD f = 0;
        // ReadArAsJpeg does not read that number itself; the caller has to take it out first.
        ar >> f;
        EXPECT_TRUE(back.ReadArAsJpeg(ar));
    }));
    ASSERT_EQ(back.GetImgWidth(), 16);
    // Pixel (10, 3) was 10 * 16 = 160 in red and 3 * 30 = 90 in green; the tolerance of 12 allows
    // for JPEG loss.
    EXPECT_NEAR(GetRValue(back.GetPointColor(10, 3)), 160, 12);
    EXPECT_NEAR(GetGValue(back.GetPointColor(10, 3)), 90, 12);

    // A picture with alpha is not stored as JPEG: nothing is written.
    CDib withAlpha;
    ASSERT_TRUE(withAlpha.InitDibData(32, 2, 2, 0));
    // Not even the leading number may be written, so the caller can still choose another form for
    // the same place in the archive.
    EXPECT_EQ(Store([&](CArchive& ar) { EXPECT_FALSE(withAlpha.SaveArAsJpeg(ar, 1)); }).size(), 0u);
    // Data that is not JPEG reads as a failure and leaves the picture alone.
    std::string notJpeg = jpeg;
    notJpeg[8] = 0;
    // The failure comes back as false and not as an exception, unlike in Serialize.
    EXPECT_FALSE(LoadThrows(notJpeg, [&](CArchive& ar) {
        DWORD f = 0;
        ar >> f;
        EXPECT_FALSE(back.ReadArAsJpeg(ar));
    }));
    EXPECT_EQ(back.GetImgWidth(), 16);

    CDibRegion rgn;
    ASSERT_TRUE(rgn.InitRegion(33, 4, 255));
    ASSERT_TRUE(rgn.AddSelect(RECT{3, 1, 30, 3}, RGN_SHAPE_ELLIPSE));
    const std::string rbytes = Store([&](CArchive& ar) { rgn.Serialize(ar); });
    CDibRegion rback;
    EXPECT_FALSE(LoadThrows(rbytes, [&](CArchive& ar) { rback.Serialize(ar); }));
    ASSERT_EQ(rback.m_nWidth, 33);
    // A row of 33 bits is padded to a multiple of 32, which makes 64 bits or 8 bytes; four rows
    // are 32 bytes.
    EXPECT_EQ(std::memcmp(rback.m_pBits, rgn.m_pBits, 8 * 4), 0);
    EXPECT_TRUE(LoadThrows(rbytes.substr(0, rbytes.size() - 3), [&](CArchive& ar) { rback.Serialize(ar); }));
    std::string huge = rbytes;
    // The stream starts with the width, and 30001 is over what the region accepts. The earlier
    // region, 33 wide, must remain.
    const LONG big = 30001;
    std::memcpy(huge.data(), &big, 4);
    EXPECT_TRUE(LoadThrows(huge, [&](CArchive& ar) { rback.Serialize(ar); }));
    EXPECT_EQ(rback.m_nWidth, 33);

    _FillEffect fill{RGB(1, 2, 3), RGB(4, 5, 6), 3, 2, 7};
    const std::string fbytes = Store([&](CArchive& ar) { SerializeFillPar(ar, &fill); });
    // Two colours and three integers of four bytes each make 20 bytes. With no padding between
    // them, the structures can be compared with memcmp below.
    EXPECT_EQ(fbytes.size(), 20u);
    _FillEffect fback{};
    EXPECT_FALSE(LoadThrows(fbytes, [&](CArchive& ar) { SerializeFillPar(ar, &fback); }));
    EXPECT_EQ(std::memcmp(&fill, &fback, sizeof(fill)), 0);
}

TEST(DibArchive, PicturesAreSerialObjects)
{
    CDib* dib = new CDib;
    ASSERT_TRUE(dib->InitDibData(24, 3, 2, 50));
    // WriteObject stores the class along with the data, so the reader can create the right object
    // by itself.
    const std::string bytes = Store([&](CArchive& ar) { ar.WriteObject(dib); });
    // Stays null if the load throws, which the assertion below catches before the pointer is used.
    CObject* back = nullptr;
    EXPECT_FALSE(LoadThrows(bytes, [&](CArchive& ar) { back = ar.ReadObject(RUNTIME_CLASS(CDib)); }));
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->IsKindOf(RUNTIME_CLASS(CDib)));
    EXPECT_TRUE(SamePixels(*dib, *static_cast<CDib*>(back)));
    // ReadObject made a new object, and the test owns it as it owns the one it stored.
    delete back;
    delete dib;
}
