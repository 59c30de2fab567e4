// Thumbnail records, cells and the cache folder, on real files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>

#include "app/Aid.h"
#include "browser/ThumbMaker.h"
#include "dibcore/DibFile.h"
#include "tests/browser/BrowserFixtures.h"
#include "tests/common/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace browsertest;

// Exercises the thumbnail cache on real files: how a picture becomes a framed cell, how its pixels
// are stored in a fixed-size record, and when that record is trusted again. The picture's
// modification time links the two, because it is copied onto the record file and compared on
// reading. MakeThumbnail decodes a picture and writes its record, while LoadOrMakeCell takes a
// matching record first and decodes otherwise. Later tests damage records, block the cache folder,
// cut a write short and race two writers, checking that a reader gets a whole record or none.
ThumbStamp StampOf(const std::string& path)
{
    ThumbStamp s;
    EXPECT_TRUE(ThGetPictureStamp(path.c_str(), s)) << path;
    return s;
}

// The record file of a picture in a cache folder as bytes.
std::string RecordBytes(const CString& cache, const char* name)
{
    return mvtest::ReadFile(CThumbMaker::GetRecordPath(cache, name).GetString());
}

// Copies the four bytes instead of casting a pointer, since the offset in a string's data need not
// be aligned. The value is read in the machine's own byte order.
int32_t Int32At(const std::string& bytes, size_t offset)
{
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// The top-left corner and size of the part of a cell that is not frame.
struct Placement {
    int x, y, w, h;
};
// Finds the bounding box of the pixels that differ from the frame colour, with no tolerance. The
// limits start inverted, so a cell of nothing but frame gives a negative size: 103 wide gives w =
// -1 - 103 + 1 = -103, which no expected size matches.
Placement FindPicture(const ThumbCell& cell)
{
    int x0 = cell.width, y0 = cell.height, x1 = -1, y1 = -1;
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x)
            if (!browsertest::Near(browsertest::PixelAt(cell.rows, cell.width, cell.height, x, y), kFrame, 0)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

TEST(ThumbCache, CellsPlaceThePictureInsideTheFrame)
{
    // The expected corner is 2 plus half the room left in the picture area, rounded down. In a 103
    // cell with a 98 area, a height of 60 gives 2 + 38 / 2 = 21, and a 1x1 picture gives 2 + 97 /
    // 2 = 50. Centring in the whole cell would give 51 for the latter.
    struct Case {
        CSize cell;
        int w, h, x, y;
    } cases[] = {
        {{103, 103}, 98, 60, 2, 21}, {{103, 103}, 60, 98, 21, 2}, {{103, 103}, 98, 98, 2, 2},
        {{73, 73}, 68, 68, 2, 2},    {{103, 103}, 1, 1, 50, 50},
    };
    for (const Case& c : cases) {
        // The picture area is 5 less than the cell each way, so the frame is 2 wide on the left
        // and top and 3 on the right and bottom.
        const CThumbMaker maker = MakeMaker("/nonexistent", c.cell, CSize(c.cell.cx - 5, c.cell.cy - 5));
        const std::vector<uint8_t> rows = browsertest::SolidRows(c.w, c.h, kRed);
        ThumbCell cell;
        maker.MakeCellBitmap(cell, rows.data(), c.w, c.h);
        ASSERT_EQ(cell.width, c.cell.cx);
        ASSERT_EQ(cell.height, c.cell.cy);
        const Placement p = FindPicture(cell);
        EXPECT_EQ(p.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(p.y, c.y) << c.w << "x" << c.h;
        EXPECT_EQ(p.w, c.w);
        EXPECT_EQ(p.h, c.h);
    }
    // Rows run bottom-up in both pictures: the picture's top row lands at the cell's top edge.
    const CThumbMaker maker = MakeMaker("/nonexistent");
    std::vector<uint8_t> rows = browsertest::SolidRows(98, 60, kRed);
    // Row 59 is the last of 60 stored rows and so the top one. It starts at 59 * 296 = 17464; 98 *
    // 3 = 294 bytes are pixels and the other 2 of the stride are padding.
    std::memset(rows.data() + 59 * ThumbRecord::Stride(98), 0xFF, 98 * 3); // last stored = top row
    ThumbCell cell;
    maker.MakeCellBitmap(cell, rows.data(), 98, 60);
    // The picture starts at y = 21, so the white row must be exactly there and red must follow at
    // 22. A flipped copy would put the white row at y = 80.
    EXPECT_TRUE(browsertest::Near(browsertest::PixelAt(cell.rows, 103, 103, 10, 21), Bgr{255, 255, 255}, 0));
    EXPECT_TRUE(browsertest::Near(browsertest::PixelAt(cell.rows, 103, 103, 10, 22), kRed, 0));
}

TEST(ThumbCache, ARecordHoldsTheThumbnailStampedWithThePicturesTime)
{
    const std::string dir = mvtest::MakeTempDir("Pets");
    const std::string root = mvtest::MakeTempDir("root") + "/ThumDB";
    const std::string cat = dir + "/cat.jpg";
    ASSERT_TRUE(browsertest::WriteJpeg(cat, 200, 100, kBlue));
    // A time with a nanosecond part, so that a stamp cut to whole seconds would fail the
    // comparison below.
    ASSERT_TRUE(browsertest::SetModified(cat, 1500000000, 123456789));
    const CThumbMaker maker = MakeMaker(root);

    const CString cache = maker.GetThumbCacheFolder(dir.c_str());
    EXPECT_EQ(cache, CString((root + "/").c_str()) + CAid::GetFolderKey(dir.c_str()));
    EXPECT_TRUE(fs::is_directory(cache.GetString()));
    ThumbCell cell;
    ASSERT_TRUE(maker.MakeThumbnail(cat.c_str(), cache, cell));

    const std::string bytes = RecordBytes(cache, "cat.jpg");
    // Eight bytes of width and height plus a full 98x98 block: 8 + 98 * 296 = 29016. The size is
    // the same for smaller thumbnails, so a reader can tell a cut file by its length.
    ASSERT_EQ(bytes.size(), 29016u);
    // 200x100 fitted into 98x98 keeps its shape and becomes 98x49.
    EXPECT_EQ(Int32At(bytes, 0), 98);
    EXPECT_EQ(Int32At(bytes, 4), 49);
    // The block holds what the picture library made of the file, then zeros.
    alignas(8) BYTE info[1064] = {};
    BYTE* bits = nullptr;
    // Runs the same loader directly with the maker's limits, so the stored pixels are compared
    // exactly and not within a JPEG tolerance.
    ASSERT_TRUE(ThLoadFittedDib(reinterpret_cast<BITMAPINFO*>(info), &bits, nullptr, cat.c_str(), SIZE{98, 98},
                                RECT{-1, -1, -1, -1}, 0, kThumbBackground));
    // 49 rows of 296 bytes make 14504, so the zero filling must run from offset 14512 to the end.
    const size_t used = 49u * ThumbRecord::Stride(98);
    EXPECT_EQ(std::memcmp(bytes.data() + 8, bits, used), 0);
    // The loader's pixel buffer belongs to the caller and is released after the last comparison
    // that needs it.
    ThFreeDibBits(bits);
    EXPECT_EQ(bytes.find_first_not_of('\0', 8 + used), std::string::npos);
    struct stat st {};
    // The stamp is kept in the record file's own modification time and not in its bytes, so
    // copying a record without its time makes it stale.
    ASSERT_EQ(::stat(CThumbMaker::GetRecordPath(cache, "cat.jpg").GetString(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
    // Nothing but the record is left in the cache folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(cache.GetString()), fs::directory_iterator()), 1);

    ThumbRecord record;
    ASSERT_TRUE(record.ReadThumbCache(CThumbMaker::GetRecordPath(cache, "cat.jpg"), StampOf(cat)));
    EXPECT_EQ(record.width, 98);
    EXPECT_EQ(record.height, 49);
    BITMAPINFOHEADER header;
    record.GetBitmapInfo(header);
    EXPECT_EQ(header.biSizeImage, used);
    EXPECT_EQ(header.biXPelsPerMeter, 3937);
    EXPECT_EQ(header.biBitCount, 24);

    // The drive-like root keeps one subfolder of its own.
    EXPECT_EQ(maker.GetThumbCacheFolder("/"), CString((root + "/root").c_str()));
}

TEST(ThumbCache, AReplacedPictureIsMadeAgainAndAnUnchangedOneComesFromItsRecord)
{
    CacheScene scene("Trip", 40, 40, kRed);
    const std::string& pic = scene.pic;
    ASSERT_TRUE(browsertest::SetModified(pic, 1600000000));
    const CThumbMaker& maker = scene.maker;
    const CString& cache = scene.cache;
    ThumbCell cell;
    ASSERT_TRUE(maker.LoadOrMakeCell(pic.c_str(), cache, cell));
    EXPECT_TRUE(browsertest::Near(browsertest::PixelAt(cell.rows, 103, 103, 51, 51), kRed));

    // Same time, other contents: the record is taken, the picture is not decoded again.
    ASSERT_TRUE(browsertest::WriteBmp(pic, 40, 40, kBlue));
    // Setting the old time again is what makes this case: the stamp is the sole link between
    // picture and record, so the red cell still comes back.
    ASSERT_TRUE(browsertest::SetModified(pic, 1600000000));
    ASSERT_TRUE(maker.LoadOrMakeCell(pic.c_str(), cache, cell));
    EXPECT_TRUE(browsertest::Near(browsertest::PixelAt(cell.rows, 103, 103, 51, 51), kRed));

    // A picture written again (a name reused after a delete or a rename) has another time.
    ASSERT_TRUE(browsertest::SetModified(pic, 1600000001));
    ASSERT_TRUE(maker.LoadOrMakeCell(pic.c_str(), cache, cell));
    EXPECT_TRUE(browsertest::Near(browsertest::PixelAt(cell.rows, 103, 103, 51, 51), kBlue));
    ThumbRecord record;
    EXPECT_TRUE(record.ReadThumbCache(CThumbMaker::GetRecordPath(cache, "p.bmp"), StampOf(pic)));
    // The record was rewritten with the new time, so the earlier stamp no longer opens it.
    EXPECT_FALSE(record.ReadThumbCache(CThumbMaker::GetRecordPath(cache, "p.bmp"), ThumbStamp{1600000000, 0}));
}

TEST(ThumbCache, OnlyAWholeRegularRecordIsReadAndABadOneIsMadeAgain)
{
    CacheScene scene("Bad", 30, 20, kRed);
    const std::string& dir = scene.dir;
    const std::string& pic = scene.pic;
    const CThumbMaker& maker = scene.maker;
    const CString& cache = scene.cache;
    const std::string record = CThumbMaker::GetRecordPath(cache, "p.bmp").GetString();
    const ThumbStamp stamp = StampOf(pic);

    ThumbCell cell;
    ASSERT_TRUE(maker.MakeThumbnail(pic.c_str(), cache, cell));
    // The reference for this test: the cases are made from these bytes, and repaired records are
    // compared with them.
    const std::string good = mvtest::ReadFile(record);
    ASSERT_EQ(good.size(), 29016u);

    const std::string victim = dir + "/victim.txt";
    // Works on a copy of the good bytes, so each damaged record differs in one field. Offset 0 is
    // the width and 4 the height.
    auto withInt = [&](size_t offset, int32_t v) {
        std::string s = good;
        std::memcpy(s.data() + offset, &v, 4);
        return s;
    };
    struct Case {
        // Printed with a failing check to tell which case it was.
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"width 500", [&] { mvtest::WriteFile(record, withInt(0, 500)); }},
        {"height 0", [&] { mvtest::WriteFile(record, withInt(4, 0)); }},
        {"negative width", [&] { mvtest::WriteFile(record, withInt(0, -3)); }},
        {"short", [&] { mvtest::WriteFile(record, good.substr(0, 29015)); }},
        {"long", [&] { mvtest::WriteFile(record, good + "x"); }},
        {"empty", [&] { mvtest::WriteFile(record, ""); }},
        {"a directory", [&] { fs::create_directory(record); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(record.c_str(), 0600), 0); }},
        {"a link to a good record", [&] {
             mvtest::WriteFile(victim, good);
             // The target has good bytes and the right time, leaving the link itself as the one
             // reason for refusal.
             browsertest::SetModified(victim, stamp.seconds, stamp.nanoseconds);
             fs::create_symlink(victim, record);
         }},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        // Clears whatever the case before left, be it file, directory or FIFO. The error code
        // keeps a failed removal from throwing.
        fs::remove_all(record, ec);
        c.make();
        // symlink_status looks at the entry itself and does not follow a link. Regular files get
        // the matching time, so that they are refused for their size or contents and not for a
        // wrong stamp.
        if (fs::is_regular_file(fs::symlink_status(record))) {
            ASSERT_TRUE(browsertest::SetModified(record, stamp.seconds, stamp.nanoseconds)) << c.what;
        }
        ThumbRecord r;
        EXPECT_FALSE(r.ReadThumbCache(record.c_str(), stamp)) << c.what;
        // The cell is made from the picture all the same; a record is written where it can be.
        ASSERT_TRUE(maker.LoadOrMakeCell(pic.c_str(), cache, cell)) << c.what;
        EXPECT_TRUE(browsertest::Near(browsertest::PixelAt(cell.rows, 103, 103, 51, 51), kRed)) << c.what;
        // A directory cannot be replaced by renaming a file over it, so that case keeps its
        // directory and is checked for the cell alone. In the others a regular file with the good
        // bytes must have taken the bad one's place.
        if (!fs::is_directory(fs::symlink_status(record))) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(record))) << c.what;
            EXPECT_EQ(mvtest::ReadFile(record), good) << c.what;
        }
    }
    // The link was replaced, its target left as it was.
    EXPECT_EQ(mvtest::ReadFile(victim), good);
    // A record of the right size and time whose contents are what a good record holds is read.
    ThumbRecord r;
    // Reads what the link case left behind, which is by now a regular file made by LoadOrMakeCell.
    EXPECT_TRUE(r.ReadThumbCache(record.c_str(), stamp));
    // No temporary file is left behind by any of the cases.
    for (const auto& e : fs::directory_iterator(cache.GetString()))
        EXPECT_EQ(e.path().filename().string(), "p.bmptb");
}

TEST(ThumbCache, AnUnreadablePictureMakesNoRecord)
{
    CacheScene scene("Broken", 1, 1, kRed);
    const std::string& dir = scene.dir;
    // The explicit length of 15 takes in the literal's closing zero after its 14 characters. The
    // file begins like a JPEG and ends before any picture data.
    ASSERT_TRUE(mvtest::WriteFile(dir + "/broken.jpg", std::string("\xFF\xD8\xFF\xE0 truncated", 15)));
    const CThumbMaker& maker = scene.maker;
    const CString& cache = scene.cache;
    ThumbCell cell;
    EXPECT_FALSE(maker.LoadOrMakeCell((dir + "/broken.jpg").c_str(), cache, cell));
    EXPECT_FALSE(maker.LoadOrMakeCell((dir + "/missing.jpg").c_str(), cache, cell));
    // The scene's own picture is not loaded in this test, so even one entry here would come from
    // the two failed attempts.
    EXPECT_TRUE(fs::is_empty(cache.GetString()));
}

TEST(ThumbCache, ACacheRootThatCannotBeMadeStillGivesThumbnails)
{
    const std::string dir = mvtest::MakeTempDir("Show");
    const std::string blocker = mvtest::MakeTempDir("blk") + "/file";
    ASSERT_TRUE(mvtest::WriteFile(blocker, "not a folder"));
    ASSERT_TRUE(browsertest::WriteBmp(dir + "/p.bmp", 20, 20, kRed));
    // The root lies below a regular file, so creating the folder fails whatever the user's rights
    // are, even for root.
    const CThumbMaker maker = MakeMaker(blocker + "/ThumDB");
    const CString cache = maker.GetThumbCacheFolder(dir.c_str());
    ThumbCell cell;
    ASSERT_TRUE(maker.LoadOrMakeCell((dir + "/p.bmp").c_str(), cache, cell));
    EXPECT_TRUE(browsertest::Near(browsertest::PixelAt(cell.rows, 103, 103, 51, 51), kRed));
    // Making the cell must not have replaced or changed the file that stands in the way.
    EXPECT_EQ(mvtest::ReadFile(blocker), "not a folder");
}

TEST(ThumbCache, AWriteCutByAFileSizeLimitKeepsTheEarlierRecord)
{
    CacheScene scene("Full", 50, 50, kRed);
    const std::string& pic = scene.pic;
    const CThumbMaker& maker = scene.maker;
    const CString& cache = scene.cache;
    ThumbCell cell;
    ASSERT_TRUE(maker.MakeThumbnail(pic.c_str(), cache, cell));
    const std::string record = CThumbMaker::GetRecordPath(cache, "p.bmp").GetString();
    const std::string before = mvtest::ReadFile(record);

    // The picture turns blue while the record stays red, so any successful write would change the
    // bytes compared at the end.
    ASSERT_TRUE(browsertest::WriteBmp(pic, 50, 50, kBlue));
    // The limit is set in a child because it holds for the whole process, and a lowered hard limit
    // cannot be raised again without privilege.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process. Ignored, it lets the write fail with an error
        // that the code can handle.
        signal(SIGXFSZ, SIG_IGN);
        // 1000 bytes are far below the 29016 of a record, so the write stops partway.
        struct rlimit limit = {1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        ThumbRecord r;
        r.Init(50, 50, browsertest::SolidRows(50, 50, kBlue).data());
        const BOOL written = r.WriteThumbCache(record.c_str(), StampOf(pic));
        // Made anyway: the cell shows, only the record is missing.
        ThumbCell c;
        const BOOL made = maker.MakeThumbnail(pic.c_str(), cache, c);
        // Exit code 0 needs both results: the write reported failure and the cell was still made.
        // _exit skips the test framework's exit handling, which belongs to the parent.
        _exit(!written && made ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(mvtest::ReadFile(record), before);
    // The earlier record is the sole entry, so the cut temporary file was removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(cache.GetString()), fs::directory_iterator()), 1);
}

TEST(ThumbCache, WritersInTwoProcessesNeverShowAReaderAMixedRecord)
{
    const std::string dir = mvtest::MakeTempDir("Race");
    const std::string record = dir + "/x.jpgtb";
    // Both writers use one stamp, so the reader accepts a record from either and the contents
    // alone tell them apart.
    const ThumbStamp stamp{1700000000, 5};
    auto writer = [&](BYTE fill) {
        ThumbRecord r;
        // 98 * 296 = 29008 bytes fill the whole block, padding included, so one differing byte
        // anywhere shows a mixed record.
        std::vector<BYTE> rows(98u * 296u, fill);
        r.Init(98, 98, rows.data());
        int failures = 0;
        for (int i = 0; i < 1000; ++i)
            failures += !r.WriteThumbCache(record.c_str(), stamp);
        // Ends the child here, so it does not go on to fork or run the parent's reading loop.
        _exit(failures == 0 ? 0 : 1);
    };
    pid_t writers[2];
    for (int i = 0; i < 2; ++i) {
        writers[i] = fork();
        ASSERT_GE(writers[i], 0);
        if (writers[i] == 0)
            writer(static_cast<BYTE>(i == 0 ? 0x11 : 0xEE));
    }
    int whole = 0;
    int mixed = 0;
    int statuses[2] = {};
    bool ended[2] = {false, false};
    while (!ended[0] || !ended[1]) {
        ThumbRecord r;
        // A failed read counts as neither whole nor mixed, as the record does not exist until the
        // first write is done.
        if (r.ReadThumbCache(record.c_str(), stamp)) {
            const BYTE first = r.block[0];
            const bool same = std::all_of(r.block, r.block + kThumbBlockBytes, [&](BYTE b) { return b == first; });
            ++(same ? whole : mixed);
        }
        // WNOHANG returns 0 while a child runs, so reading goes on meanwhile. A child already
        // collected is skipped, since waiting for it again would fail.
        for (int i = 0; i < 2; ++i)
            if (!ended[i] && waitpid(writers[i], &statuses[i], WNOHANG) == writers[i])
                ended[i] = true;
    }
    for (int status : statuses)
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(mixed, 0);
    // Without this check a run that read nothing would pass with zero mixed records.
    EXPECT_GT(whole, 0);
    // Only the record remains: every temporary file was renamed.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

} // namespace
