// The control's saved state in a compound file: the record is read back by the control and, byte
// by byte, by a reader of this test's own; damaged records leave a control without a picture.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "dibcore/Blend.h"
#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/base/Archive.h"
#include "platform/ole/Storage.h"
#include "platform/ole/StreamFile.h"
#include "tests/common/TestSupport.h"
#include "tests/imagectl/ImageTestSupport.h"

namespace imagestate {

// Save and Load of the control use a stream of this name, so the tests can read the control's
// record and put one of their own in its place only while the two names agree.
constexpr const char* kStream = "Contents";

// The bytes of the state stream of a storage.
std::vector<BYTE> StreamBytes(IStorage* stg)
{
    // A stream that cannot be opened gives an empty vector, which then fails a test's size or
    // position checks.
    COleStreamFile file;
    if (!file.OpenStream(stg, kStream, STGM_READ))
        return {};
    std::vector<BYTE> bytes(static_cast<std::size_t>(file.GetLength()));
    // An empty vector may have a null data pointer, so a stream of length zero is not read at all.
    if (!bytes.empty())
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// Replaces the state stream with bytes.
void PutStream(IStorage* stg, const std::vector<BYTE>& bytes)
{
    COleStreamFile file;
    // A failed ASSERT leaves only this helper, not the calling test. The test is marked as failed
    // but runs on with the stream as it was.
    ASSERT_TRUE(file.CreateStream(stg, kStream));
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

// Reads the record as laid out in the stream, independently of the control's code.
struct Reader {
    // Only a reference is kept, so the vector must outlive the reader. Passing the result of
    // StreamBytes straight in would leave the reference dangling; the tests name the vector first.
    explicit Reader(const std::vector<BYTE>& b) : bytes(b) {}
    bool Has(std::size_t n) const { return pos + n <= bytes.size(); }
    DWORD Dword()
    {
        DWORD v = 0;
        // Past the end the value stays 0, yet the position still moves on. A record that is too
        // short therefore ends with pos beyond the size, and the closing comparison of the two
        // fails.
        if (Has(4))
            std::memcpy(&v, bytes.data() + pos, 4);
        pos += 4;
        return v;
    }
    // A bitmap file image: its size and the bytes it takes.
    CSize Bitmap()
    {
        // 54 bytes are the 14 of the file header and the 40 of the info header. On a mismatch the
        // position stays put and the size (-1, -1) matches no expected picture.
        if (!Has(54) || bytes[pos] != 'B' || bytes[pos + 1] != 'M')
            return CSize(-1, -1);
        DWORD off = 0;
        LONG w = 0, h = 0;
        WORD bpp = 0;
        std::memcpy(&off, bytes.data() + pos + 10, 4);
        std::memcpy(&w, bytes.data() + pos + 18, 4);
        std::memcpy(&h, bytes.data() + pos + 22, 4);
        std::memcpy(&bpp, bytes.data() + pos + 28, 2);
        // The offset counts from the start of the file header and so takes in the headers and any
        // palette. Rows are padded to four bytes: 20 pixels of 8 bits give (160 + 31) / 32 = 5
        // words, 20 bytes; 30 pixels of 24 bits give 23 words, 92 bytes instead of 90. The height
        // must be positive here, as a negative one would become a huge unsigned number.
        pos += off + ((bpp * w + 31) / 32) * 4 * static_cast<std::size_t>(h);
        return CSize(w, h);
    }
    const std::vector<BYTE>& bytes;
    std::size_t pos = 0;
};

class SavedState : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = mvtest::MakeTempDir("state");
        ASSERT_EQ(S_OK, StgCreateDocfile((m_dir + "/doc.stg").c_str(), STGM_CREATE | STGM_READWRITE, 0, &m_stg));
        m_ctl = new CImageCtrl;
    }
    void TearDown() override
    {
        m_ctl->Release();
        if (m_loaded)
            m_loaded->Release();
        m_stg->Release();
    }
    // The file is written with 24 bits whatever bpp says; only the value 32 has an effect, and it
    // replaces the picture in memory after the load.
    void LoadPicture(int w, int h, int bpp = 24)
    {
        const std::string path = m_dir + "/p.bmp";
        ASSERT_TRUE(imagetest::WritePicture(path, w, h, 24, [](int x, int y) { return RGB(x * 3, y * 5, 90); }));
        ASSERT_TRUE(m_ctl->InitImageOcx(path.c_str(), FALSE, FALSE));
        if (bpp != 32)
            return;
        // The library stores no JPEG of a 32-bit picture.
        CDib* pic = m_ctl->m_pDoc->m_pImage;
        CDib wide;
        ASSERT_TRUE(wide.InitDibData(32, w, h, 0));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const COLORREF c = pic->GetPointColor(x, y);
                // GetPointColor and RowBits count lines from opposite ends, so y is turned over:
                // in a picture 21 high, y = 0 goes to row 20.
                BYTE* px = wide.RowBits(h - 1 - y) + 4 * x;
                // A 32-bit pixel lies in memory as blue, green, red and a fourth byte, while a
                // COLORREF has red lowest.
                px[0] = GetBValue(c), px[1] = GetGValue(c), px[2] = GetRValue(c), px[3] = 255;
            }
        // Swapping the contents keeps the document's m_pImage pointer valid; the old 24-bit
        // picture goes away with the local object.
        pic->Swap(wide);
    }
    // Saves the control into the compound file, commits it and loads it into a new control.
    HRESULT RoundTrip()
    {
        // EXPECT is used because the fatal ASSERT macros contain a plain return and do not compile
        // in a function that returns a value.
        EXPECT_EQ(S_OK, m_ctl->Save(m_stg, TRUE));
        EXPECT_EQ(S_OK, m_stg->Commit(0));
        return LoadInto();
    }
    HRESULT LoadInto()
    {
        // Each load gets a new control, so nothing from an earlier record can pass for data read
        // from this one.
        if (m_loaded)
            m_loaded->Release();
        m_loaded = new CImageCtrl;
        return m_loaded->Load(m_stg);
    }
    // The control's part of a record (version 1.0, an extent, no stock properties), then body.
    std::vector<BYTE> Record(const std::function<void(CArchive&)>& body)
    {
        CMemFile mem;
        {
            CArchive ar(&mem, CArchive::store);
            // These four values make 16 bytes, which is why a reader that is only interested in
            // the body starts at position 16.
            ar << UINT(0x00010000) << int(100) << int(100) << UINT(0);
            body(ar);
            // The archive buffers what it is given. Without Close the last bytes might not have
            // reached the memory file when its length is taken below.
            ar.Close();
        }
        const auto n = static_cast<std::size_t>(mem.GetLength());
        std::vector<BYTE> bytes(n);
        // Writing left the file position at the end, where a read would return nothing.
        mem.SeekToBegin();
        mem.Read(bytes.data(), static_cast<UINT>(n));
        return bytes;
    }
    static void Picture(CArchive& ar, int w, int h)
    {
        CDib pic;
        pic.InitDibData(24, w, h, 0x40);
        // The zero in front says that the picture follows in raw form; a 1 there announces a JPEG
        // with its byte count.
        ar << DWORD(0);
        pic.Serialize(ar);
    }

    std::string m_dir;
    IStorage* m_stg = nullptr;
    CImageCtrl* m_ctl = nullptr;
    CImageCtrl* m_loaded = nullptr;
};

// Everything optional is switched on except the region alpha, so the stream holds nearly each part
// a record can have. The test walks the bytes with its own reader first and then checks the
// control that Load filled.
TEST_F(SavedState, TheJpegFormWithAlphaBlendAndMaskIsLaidOutAsStatedAndReadsBack)
{
    LoadPicture(64, 48);
    CImageDoc* doc = m_ctl->m_pDoc;
    doc->m_pAlpha = new CDib;
    ASSERT_TRUE(doc->m_pAlpha->InitDibData(8, 64, 48, 200));
    auto* blend = new CBlend;
    blend->m_nMode = 7;
    blend->m_nWidth = 640;
    blend->m_nHeight = 480;
    blend->m_nAlpha = 128;
    // Four different edges make a swapped order visible: the stream holds 11, 33, 22, 44 for this
    // rectangle.
    blend->m_rect.SetRect(11, 22, 33, 44);
    blend->m_pMask = new CDib;
    ASSERT_TRUE(blend->m_pMask->InitDibData(8, 20, 10, 255));
    doc->m_pBlend = blend;
    doc->m_bFrame = TRUE;
    m_ctl->m_bEdgeBlur = FALSE;
    m_ctl->SetSaveForEmail(1, 10, 10);
    m_ctl->SetCompressMode(1); // the container asks to compress
    ASSERT_EQ(S_OK, RoundTrip());
    // The mode set to 1 above is back at -1 after the round trip, and the picture still comes back
    // as 64 x 48.
    EXPECT_EQ(-1, m_ctl->m_nSaveForEmailMode);

    const std::vector<BYTE> bytes = StreamBytes(m_stg);
    Reader r(bytes);
    EXPECT_EQ(0x00010000u, r.Dword());
    r.pos += 8; // the extent
    EXPECT_EQ(0u, r.Dword());
    // 0x1E is 0x02 + 0x04 + 0x08 + 0x10: blend, mask, frame flag and stored alpha. The bits tell
    // which parts follow the picture; the picture itself has no bit among them.
    EXPECT_EQ(0x1Eu, r.Dword());
    EXPECT_EQ(0xFFFFFFFFu, r.Dword()); // reserved, -1
    EXPECT_EQ(0u, r.Dword());          // edge blur
    EXPECT_EQ(1u, r.Dword());          // alpha render
    EXPECT_EQ(1u, r.Dword());          // JPEG form
    const DWORD jpegBytes = r.Dword();
    // This has to be fatal, since the next lines index the bytes directly. FF D8 is the marker
    // that opens a JPEG.
    ASSERT_TRUE(r.Has(jpegBytes));
    EXPECT_EQ(0xFF, bytes[r.pos]);
    EXPECT_EQ(0xD8, bytes[r.pos + 1]);
    r.pos += jpegBytes;
    EXPECT_EQ(CSize(64, 48), r.Bitmap());
    EXPECT_EQ(7u, r.Dword());
    EXPECT_EQ(640u, r.Dword());
    EXPECT_EQ(480u, r.Dword());
    EXPECT_EQ(128u, r.Dword());
    EXPECT_EQ(11u, r.Dword()); // left, right, top, bottom
    EXPECT_EQ(33u, r.Dword());
    EXPECT_EQ(22u, r.Dword());
    EXPECT_EQ(44u, r.Dword());
    EXPECT_EQ(CSize(20, 10), r.Bitmap());
    EXPECT_EQ(1u, r.Dword());
    // Ending exactly at the size proves that no part was missed and that nothing trails the frame
    // flag.
    EXPECT_EQ(bytes.size(), r.pos);

    CImageDoc* back = m_loaded->m_pDoc;
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(CSize(64, 48), back->GetImageSize());
    ASSERT_NE(nullptr, back->GetAlpha());
    EXPECT_EQ(200u, back->GetAlpha()->GetPointColor(5, 5) & 0xFF);
    ASSERT_NE(nullptr, back->m_pBlend);
    EXPECT_EQ(CRect(11, 22, 33, 44), back->m_pBlend->m_rect);
    EXPECT_EQ(128, back->m_pBlend->m_nAlpha);
    ASSERT_NE(nullptr, back->m_pBlend->m_pMask);
    EXPECT_EQ(20, back->m_pBlend->m_pMask->GetImgWidth());
    EXPECT_TRUE(back->m_bFrame);
    EXPECT_FALSE(m_loaded->m_bEdgeBlur);
    // The loaded picture gets a working file of its own when asked.
    EXPECT_FALSE(m_loaded->GetImageFile().IsEmpty());
}

TEST_F(SavedState, AThirtyTwoBitPictureIsStoredRawAndReadsBackExactly)
{
    LoadPicture(37, 21, 32);
    m_ctl->SetCompressMode(1); // not even when asked to compress
    ASSERT_EQ(32, m_ctl->m_pDoc->m_pImage->GetBitCount());
    ASSERT_EQ(S_OK, RoundTrip());
    const std::vector<BYTE> bytes = StreamBytes(m_stg);
    Reader r(bytes);
    // Skips the control's part, and further down 12 bytes for the reserved value, the edge blur
    // and the alpha render flag.
    r.pos = 16;
    EXPECT_EQ(0x08u, r.Dword());
    r.pos += 12;
    EXPECT_EQ(0u, r.Dword()); // raw form
    EXPECT_EQ(CSize(37, 21), r.Bitmap());
    EXPECT_EQ(0u, r.Dword()); // frame flag
    EXPECT_EQ(bytes.size(), r.pos);
    ASSERT_NE(nullptr, m_loaded->m_pDoc);
    // The raw form loses nothing, so sampled pixels are compared for equality, which a JPEG would
    // not allow.
    const CDib* back = m_loaded->m_pDoc->m_pImage;
    for (int y = 0; y < 21; y += 5)
        for (int x = 0; x < 37; x += 6)
            EXPECT_EQ(m_ctl->m_pDoc->m_pImage->GetPointColor(x, y), back->GetPointColor(x, y));
}

TEST_F(SavedState, RegionAlphaIsScaledAndGreyAndAStoredAlphaWinsOverIt)
{
    // Selects the left half of a 10 x 5 region. The picture is 40 x 20, so the region has to grow
    // four times in each direction to serve as its alpha.
    auto regionAlpha = [](CArchive& ar) {
        CDibRegion region;
        region.InitRegion(10, 5, 255);
        region.AddSelect(RECT{0, 0, 5, 5}, RGN_SHAPE_RECT);
        region.Serialize(ar);
    };
    PutStream(m_stg, Record([&](CArchive& ar) {
                  ar << DWORD(0x01) << LONG(-1) << LONG(1) << LONG(1);
                  Picture(ar, 40, 20);
                  regionAlpha(ar);
              }));
    ASSERT_EQ(S_OK, LoadInto());
    ASSERT_NE(nullptr, m_loaded->m_pDoc);
    const CDib* alpha = m_loaded->m_pDoc->GetAlpha();
    ASSERT_NE(nullptr, alpha);
    EXPECT_EQ(40, alpha->GetImgWidth());
    EXPECT_EQ(20, alpha->GetImgHeight());
    EXPECT_EQ(8, alpha->GetBitCount());
    // Scaled back, x = 5 falls in region column 1, which is selected, and x = 35 in column 8,
    // which is not.
    EXPECT_NE(alpha->GetPointColor(5, 10), alpha->GetPointColor(35, 10));

    PutStream(m_stg, Record([&](CArchive& ar) {
                  // 0x11 announces both the region and a stored alpha. The region still has to be
                  // read, because the stored alpha comes after it in the stream.
                  ar << DWORD(0x11) << LONG(-1) << LONG(1) << LONG(1);
                  Picture(ar, 40, 20);
                  regionAlpha(ar);
                  CDib stored;
                  stored.InitDibData(8, 40, 20, 77);
                  stored.Serialize(ar);
              }));
    ASSERT_EQ(S_OK, LoadInto());
    ASSERT_NE(nullptr, m_loaded->m_pDoc);
    EXPECT_EQ(77u, m_loaded->m_pDoc->GetAlpha()->GetPointColor(5, 10) & 0xFF);
}

TEST_F(SavedState, AMaskFlagWithoutABlendReadsNoMask)
{
    PutStream(m_stg, Record([&](CArchive& ar) {
                  // The mask bit 0x04 is set without the blend bit 0x02, and no mask bytes are
                  // written. A load that tried to read a mask would use up the frame flag that
                  // follows the picture, and the last check would fail.
                  ar << DWORD(0x04 | 0x08) << LONG(-1) << LONG(1) << LONG(1);
                  Picture(ar, 8, 8);
                  ar << LONG(1);
              }));
    ASSERT_EQ(S_OK, LoadInto());
    ASSERT_NE(nullptr, m_loaded->m_pDoc);
    EXPECT_EQ(nullptr, m_loaded->m_pDoc->m_pBlend);
    EXPECT_TRUE(m_loaded->m_pDoc->m_bFrame);
}

TEST_F(SavedState, AControlWithoutAPictureStoresItsOwnPartOnlyAndLoadsBackWithout)
{
    ASSERT_EQ(S_OK, RoundTrip());
    EXPECT_EQ(16u, StreamBytes(m_stg).size());
    EXPECT_EQ(nullptr, m_loaded->m_pDoc);
}

TEST_F(SavedState, DamagedRecordsLeaveAControlWithoutAPicture)
{
    auto raw = [](DWORD offBits, LONG w, LONG h, std::size_t pixelBytes) {
        // The captures are copies because the returned function is called after raw has ended and
        // its parameters are gone.
        return [=](CArchive& ar) {
            ar << DWORD(0x08) << LONG(-1) << LONG(1) << LONG(1) << DWORD(0);
            BITMAPFILEHEADER fh{};
            // Stored low byte first, 0x4D42 gives the letters B and M.
            fh.bfType = 0x4D42;
            fh.bfOffBits = offBits;
            BITMAPINFOHEADER ih{};
            ih.biSize = sizeof(ih);
            ih.biWidth = w;
            ih.biHeight = h;
            ih.biPlanes = 1;
            ih.biBitCount = 24;
            ar.Write(&fh, sizeof(fh));
            ar.Write(&ih, sizeof(ih));
            std::vector<BYTE> pixels(pixelBytes, 0x33);
            ar.Write(pixels.data(), static_cast<UINT>(pixels.size()));
            ar << LONG(0);
        };
    };
    // A sound 4 x 4 picture has a row of 12 bytes and so 48 pixel bytes, with the pixels at offset
    // 54. The records break one thing at a time: offsets of 10 and 40 point into the headers, then
    // come negative sizes, sizes whose product overflows, too few pixels and an unknown form
    // number.
    std::vector<std::vector<BYTE>> records = {
        Record(raw(10, 4, 4, 48)),
        Record(raw(40, 4, 4, 48)),
        Record(raw(54, -4, 4, 48)),
        Record(raw(54, 4, -2000000000, 48)),
        Record(raw(54, 0x7FFFFFF, 0x7FFFFFF, 48)),
        Record(raw(54, 4, 4, 20)), // fewer pixel bytes than the header asks for
        Record([](CArchive& ar) { ar << DWORD(0x08) << LONG(-1) << LONG(1) << LONG(1) << DWORD(2); }),
    };
    // The sound JPEG record, cut short at several places.
    LoadPicture(30, 20);
    ASSERT_EQ(S_OK, m_ctl->Save(m_stg, TRUE));
    const std::vector<BYTE> whole = StreamBytes(m_stg);
    // A cut at 18 falls inside the flag word at 16 to 19 and one at 30 inside the alpha render
    // flag at 28 to 31. The last cut loses a single byte of the frame flag, so a picture that was
    // already read must be dropped too.
    for (std::size_t cut : {std::size_t(18), std::size_t(30), whole.size() / 2, whole.size() - 1})
        records.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    for (std::size_t i = 0; i < records.size(); ++i) {
        PutStream(m_stg, records[i]);
        // The result is ignored on purpose: the rule under test is that no document is left,
        // whatever Load returns.
        LoadInto();
        // Records 0 to 6 are the built ones and 7 to 10 the cut ones.
        EXPECT_EQ(nullptr, m_loaded->m_pDoc) << "record " << i;
    }
    // The sound record still reads.
    PutStream(m_stg, whole);
    ASSERT_EQ(S_OK, LoadInto());
    EXPECT_NE(nullptr, m_loaded->m_pDoc);
}

} // namespace imagestate
