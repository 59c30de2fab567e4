// The clipboard through the platform's calls, on the toolkit's clipboard: registered formats by
// name, the open/empty/set/close protocol, and pictures as CF_BITMAP and CF_DIB.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/Afx.h"
#include "tests/window/ClipboardTestSupport.h"

namespace cliptest {

// Registered while the program's statics are made, before its entry runs.
const UINT g_registeredEarly = RegisterClipboardFormat("Mirovel Test Early");

// The number was handed out during static initialisation, so this checks that later calls use the
// same table of names: another spelling in capitals finds the same number, and a one-byte block
// makes the round trip under it.
TEST(ClipboardFormats, ANameRegisteredBeforeTheEntryCarriesData)
{
    EXPECT_GE(g_registeredEarly, MV_FIRST_REGISTERED_FORMAT);
    EXPECT_EQ(RegisterClipboardFormat("MIROVEL TEST EARLY"), g_registeredEarly);
    ASSERT_NE(PutBlock(g_registeredEarly, {42}), nullptr);
    EXPECT_EQ(ReadBlock(g_registeredEarly), std::vector<BYTE>{42});
}

TEST(ClipboardFormats, ANameKeepsItsNumberWhateverItsCase)
{
    UINT mine = RegisterClipboardFormat("Mirovel Test Objects");
    EXPECT_GE(mine, MV_FIRST_REGISTERED_FORMAT);
    EXPECT_EQ(RegisterClipboardFormat("Mirovel Test Objects"), mine);
    EXPECT_EQ(RegisterClipboardFormat("MIROVEL test objects"), mine);
    UINT other = RegisterClipboardFormat("Mirovel Test Other");
    EXPECT_NE(other, mine);
    EXPECT_GE(other, MV_FIRST_REGISTERED_FORMAT);
    // An empty or null name gets 0, which PutBlock can't use as a format either.
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    EXPECT_EQ(RegisterClipboardFormat(nullptr), 0u);

    char name[64];
    // The count leaves out the terminating null: 7 + 1 + 4 + 1 + 7 = 20 characters.
    EXPECT_EQ(GetClipboardFormatName(mine, name, sizeof name), 20);
    EXPECT_STREQ(name, "Mirovel Test Objects"); // the first spelling stays
    // A buffer of 8 holds 7 characters and the terminator, so the name is cut after its first word
    // and the count is that of the copied part.
    EXPECT_EQ(GetClipboardFormatName(mine, name, 8), 7);
    EXPECT_STREQ(name, "Mirovel");
    // Only registered formats have a name: a standard format and a number not handed out both
    // answer 0.
    EXPECT_EQ(GetClipboardFormatName(CF_DIB, name, sizeof name), 0);
    EXPECT_EQ(GetClipboardFormatName(0xFFFF, name, sizeof name), 0);
}

TEST(ClipboardProtocol, WritingNeedsTheClipboardOpenAndEmptied)
{
    UINT fmt = RegisterClipboardFormat("Mirovel Test Protocol");
    // One block is offered three times. That works only because each refusal leaves it with the
    // caller, untouched.
    HGLOBAL mem = ToBlock({1, 2, 3});
    // Not open: refused, the block stays the caller's.
    EXPECT_EQ(SetClipboardData(fmt, mem), nullptr);
    EXPECT_EQ(GetClipboardData(fmt), nullptr);
    EXPECT_FALSE(CloseClipboard());
    EXPECT_FALSE(EmptyClipboard());
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr)) << "opened twice";
    // Open but not emptied: nothing to write into.
    EXPECT_EQ(SetClipboardData(fmt, mem), nullptr);
    ASSERT_TRUE(EmptyClipboard());
    // From here the clipboard owns the block, so the test must not free it.
    EXPECT_EQ(SetClipboardData(fmt, mem), mem);
    // The data shows while the clipboard is still open, and the handle comes back as it was.
    EXPECT_TRUE(IsClipboardFormatAvailable(fmt));
    EXPECT_EQ(GetClipboardData(fmt), mem);
    EXPECT_TRUE(CloseClipboard());

    EXPECT_TRUE(IsClipboardFormatAvailable(fmt));
    // ReadBlock opens the clipboard itself and gives an empty vector if it can't, so the close
    // above has to come first.
    EXPECT_EQ(ReadBlock(fmt), (std::vector<BYTE>{1, 2, 3}));
    EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormat("Mirovel Test Absent")));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));

    // Emptying drops every format, also when nothing new is put.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(fmt));
}

TEST(ClipboardProtocol, OnlyTheUserInterfaceThreadReachesIt)
{
    UINT fmt = RegisterClipboardFormat("Mirovel Test Thread");
    ASSERT_NE(PutBlock(fmt, {1, 2}), nullptr); // the toolkit runs on this thread
    // Both start as TRUE, so a FALSE afterwards can only come from the calls on the other thread.
    BOOL opened = TRUE, seen = TRUE;
    std::thread other([&] {
        opened = OpenClipboard(nullptr);
        seen = IsClipboardFormatAvailable(fmt);
    });
    // The join must come before the two plain variables are read: it ends the thread's writes to
    // them.
    other.join();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(seen);
    // The data is still there for this thread, so the other one was refused for being another
    // thread and not for want of data.
    EXPECT_TRUE(IsClipboardFormatAvailable(fmt));
    EXPECT_TRUE(OpenClipboard(nullptr)) << "a refused opening leaves the clipboard closed";
    CloseClipboard();
}

TEST(ClipboardProtocol, OtherStandardFormatsTravelAsBlocks)
{
    constexpr UINT kRecording = 14; // a standard format number no picture type uses here
    ASSERT_NE(PutBlock(kRecording, {3, 1, 4}), nullptr);
    EXPECT_TRUE(IsClipboardFormatAvailable(kRecording));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(ReadBlock(kRecording), (std::vector<BYTE>{3, 1, 4}));
    EXPECT_EQ(PutBlock(0, {1}), nullptr);
}

TEST(ClipboardProtocol, ASecondBlockOfAFormatReplacesTheFirst)
{
    // The blocks differ in length as well as content, 2 bytes against 4, so a mix of the two or a
    // stale size would show. Both go in under one opening, with no emptying between them.
    UINT fmt = RegisterClipboardFormat("Mirovel Test Replace");
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_NE(SetClipboardData(fmt, ToBlock({9, 9})), nullptr);
    ASSERT_NE(SetClipboardData(fmt, ToBlock({4, 5, 6, 7})), nullptr);
    CloseClipboard();
    EXPECT_EQ(ReadBlock(fmt), (std::vector<BYTE>{4, 5, 6, 7}));
}

TEST(ClipboardPictures, APackedPictureReadsAsBitmapAndAsPackedPicture)
{
    // A row takes 13 * 3 = 39 bytes and is padded to 40, so reading rows without the padding would
    // shift the colours.
    const int w = 13, h = 7; // rows padded to 4 bytes
    ASSERT_NE(PutBlock(CF_DIB, Packed24(w, h)), nullptr);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));

    ASSERT_TRUE(OpenClipboard(nullptr));
    auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(GetClipboardData(CF_BITMAP), bitmap) << "the same handle while the data stays";
    CloseClipboard();
    // The handle stays usable after closing, and comes back again while the contents stay.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(GetClipboardData(CF_BITMAP), bitmap);
    CloseClipboard();
    BITMAP bm{};
    ASSERT_EQ(GetObject(bitmap, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, w);
    EXPECT_EQ(bm.bmHeight, h);
    int bw = 0, bh = 0;
    EXPECT_EQ(PixelsOf(bitmap, bw, bh), Pattern(w, h));
    EXPECT_EQ(bw, w);
    EXPECT_EQ(bh, h);

    int pw = 0, ph = 0;
    EXPECT_EQ(PixelsOfPacked(ReadBlock(CF_DIB), pw, ph), Pattern(w, h));
    EXPECT_EQ(pw, w);
    EXPECT_EQ(ph, h);
}

TEST(ClipboardPictures, ABitmapPutReadsAsPackedPicture)
{
    const int w = 5, h = 4;
    std::vector<BYTE> bits; // top row first, 4 bytes a pixel
    // Pattern runs from the top row down, as CreateBitmap expects its rows. A row is 5 * 4 = 20
    // bytes and needs no padding.
    for (COLORREF c : Pattern(w, h))
        bits.insert(bits.end(), {GetBValue(c), GetGValue(c), GetRValue(c), 0});
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateBitmap(w, h, 1, 32, bits.data()));
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    // Detached because the clipboard takes the bitmap over; otherwise the CBitmap's destructor
    // would delete it as well.
    HBITMAP handle = static_cast<HBITMAP>(bmp.Detach());
    EXPECT_EQ(SetClipboardData(CF_BITMAP, handle), handle);
    CloseClipboard();
    int pw = 0, ph = 0;
    // PixelsOfPacked accepts only 24-bit pictures, so this also checks that the 32-bit bitmap is
    // handed out at that depth.
    EXPECT_EQ(PixelsOfPacked(ReadBlock(CF_DIB), pw, ph), Pattern(w, h));
}

TEST(ClipboardPictures, AnEightBitPictureTakesItsColoursFromItsTable)
{
    const int w = 3, h = 2;
    // Three 8-bit pixels are 24 bits, rounded up to 4 bytes a row.
    const DWORD stride = WIDTHBYTES(w * 8);
    std::vector<BYTE> packed(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD) + stride * h, 0);
    // The count of 2 used colours matters: with 0 the table would be taken as 256 entries, and the
    // rows would no longer start right after these two.
    BITMAPINFOHEADER hdr{sizeof hdr, w, h, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
    std::memcpy(packed.data(), &hdr, sizeof hdr);
    // An RGBQUAD holds blue, green, red: {10, 20, 30} is RGB(30, 20, 10).
    RGBQUAD table[2] = {{10, 20, 30, 0}, {200, 100, 50, 0}};
    std::memcpy(packed.data() + sizeof hdr, table, sizeof table);
    BYTE* rows = packed.data() + sizeof hdr + sizeof table;
    rows[0] = 1;          // bottom row, first pixel
    rows[stride + 2] = 1; // top row, last pixel
    ASSERT_NE(PutBlock(CF_DIB, packed), nullptr);
    int pw = 0, ph = 0;
    std::vector<COLORREF> got = PixelsOfPacked(ReadBlock(CF_DIB), pw, ph);
    const COLORREF a = RGB(30, 20, 10), b = RGB(50, 100, 200);
    // Top row a a b, then bottom row b a a.
    EXPECT_EQ(got, (std::vector<COLORREF>{a, a, b, b, a, a}));
}

TEST(ClipboardPictures, DamagedPackedPicturesAreRefusedAndStayTheCallers)
{
    // A row is 12 bytes, so the block has 40 + 3 * 12 = 76.
    std::vector<BYTE> good = Packed24(4, 3);
    // Changes only the header in a copy of the good picture; the block keeps its 76 bytes, so the
    // header no longer fits what follows it.
    auto header = [&](auto&& change) {
        std::vector<BYTE> bytes = good;
        BITMAPINFOHEADER hdr;
        std::memcpy(&hdr, bytes.data(), sizeof hdr);
        change(hdr);
        std::memcpy(bytes.data(), &hdr, sizeof hdr);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    std::vector<Case> cases = {
        {"shorter than a header", std::vector<BYTE>(good.begin(), good.begin() + 20)},
        {"rows cut short", std::vector<BYTE>(good.begin(), good.end() - 5)},
        {"header size beyond the block", header([](BITMAPINFOHEADER& h) { h.biSize = 4000; })},
        {"colour table beyond the block", header([](BITMAPINFOHEADER& h) {
             h.biBitCount = 8;
             // At 4 bytes an entry the table's size wraps to 0xFFFFFFFC in 32 bits, so a sum done
             // in that width could seem to fit the block.
             h.biClrUsed = 0xFFFFFFFF;
         })},
        {"zero width", header([](BITMAPINFOHEADER& h) { h.biWidth = 0; })},
        {"huge height", header([](BITMAPINFOHEADER& h) { h.biHeight = 0x7FFFFFFF; })},
        {"unknown depth", header([](BITMAPINFOHEADER& h) { h.biBitCount = 7; })},
        {"compressed", header([](BITMAPINFOHEADER& h) { h.biCompression = 1; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenClipboard(nullptr));
        // Without this, SetClipboardData would refuse even a good picture, and the cases would
        // prove nothing.
        ASSERT_TRUE(EmptyClipboard());
        HGLOBAL mem = ToBlock(c.bytes);
        EXPECT_EQ(SetClipboardData(CF_DIB, mem), nullptr);
        // GlobalFree answers null on success, which it could not do properly had the clipboard
        // kept the block.
        EXPECT_EQ(GlobalFree(mem), nullptr) << "the block is still the caller's to free";
        CloseClipboard();
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    }
}

} // namespace cliptest
