// The files a browser panel lists: the listing filter, the sort table and folder names.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/FileItem.h"
#include "browser/ThumbMaker.h"
#include "tests/browser/BrowserFixtures.h"
#include "tests/common/PictureTypes.h"
#include "tests/common/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Gives the names in the list's present order, so one comparison checks both which files are
// listed and how they are sorted.
std::vector<std::string> Names(const CBrowserFiles& files)
{
    std::vector<std::string> out;
    for (int i = 0; i < files.GetCount(); ++i)
        out.emplace_back(files.GetAt(i)->m_pszName);
    return out;
}

TEST(BrowserFiles, OnlyPictureFilesAreListed)
{
    // Touch writes the single letter x into each file, so none of these holds a real picture. The
    // ones that are listed get in by their extension, in either case, and a.jpg.rgn shows that
    // only the last extension counts.
    const std::string dir = mvtest::MakeTempDir("list");
    for (const char* name : {"a.jpg", "b.png", "a.jpg.rgn", "a.aph", "notes.txt", ".hidden.bmp", "UP.JPG", "noext"})
        browsertest::Touch(dir + "/" + name);
    // Two decoys with picture extensions, a folder and a link to it, must stay out of the list.
    // The link to b.png must get in, so a link is judged by what it points to.
    fs::create_directories(dir + "/folder.jpg");
    fs::create_directory_symlink(dir + "/folder.jpg", dir + "/linked.png");
    fs::create_symlink(dir + "/b.png", dir + "/alias.png");

    CBrowserFiles files;
    ASSERT_TRUE(files.ScanFolder(dir.c_str(), sortName, TRUE));
    // The expected order goes by byte value: '.' is 46, 'U' is 85 and 'a' is 97.
    EXPECT_EQ(Names(files), (std::vector<std::string>{".hidden.bmp", "UP.JPG", "a.jpg", "alias.png", "b.png"}));
    for (int i = 0; i < files.GetCount(); ++i)
        EXPECT_EQ(files.GetAt(i)->m_nSlot, -1);
    // The sort puts .hidden.bmp at index 0, so this check depends on the order tested above. The
    // leading dot is what makes the file hidden.
    EXPECT_TRUE(files.GetAt(0)->m_dwAttributes & FILE_ATTRIBUTE_HIDDEN);

    // A trailing slash lists the same files; a missing folder and an empty name list none.
    CBrowserFiles again;
    ASSERT_TRUE(again.ScanFolder((dir + "/").c_str(), sortName, TRUE));
    EXPECT_EQ(Names(again), Names(files));
    EXPECT_FALSE(again.ScanFolder((dir + "/missing").c_str(), sortName, TRUE));
    // The same object held five names from the scan before, so a failed scan must also empty the
    // list.
    EXPECT_EQ(again.GetCount(), 0);
    EXPECT_FALSE(again.ScanFolder("", sortName, TRUE));
    // Only success is checked for the root, because what lies there differs between machines.
    EXPECT_TRUE(again.ScanFolder("/", sortName, TRUE));
}

TEST(BrowserFiles, EachColumnSortsBothWays)
{
    const std::string dir = mvtest::MakeTempDir("sort");
    // Sizes and times are all different, so neither the size order nor the date order has ties to
    // settle.
    struct File {
        const char* name;
        size_t size;
        long long time;
    } made[] = {{"b.png", 30, 300}, {"a.tif", 10, 200}, {"C.jpg", 20, 100}, {"d.BMP", 40, 400}};
    for (const File& f : made) {
        ASSERT_TRUE(mvtest::WriteFile(dir + "/" + f.name, std::string(f.size, 'x')));
        // Fixed times keep the date order independent of how fast the files are written. For d.BMP
        // this gives 1600000000 + 400, the value checked at the end.
        ASSERT_TRUE(browsertest::SetModified(dir + "/" + f.name, 1600000000 + f.time));
    }
    using V = std::vector<std::string>;
    struct Case {
        int column;
        BOOL ascending;
        V order;
    } cases[] = {
        {sortName, TRUE, {"C.jpg", "a.tif", "b.png", "d.BMP"}}, // byte order in the C locale: capitals first
        {sortName, FALSE, {"d.BMP", "b.png", "a.tif", "C.jpg"}},
        {sortSize, TRUE, {"a.tif", "C.jpg", "b.png", "d.BMP"}},
        {sortSize, FALSE, {"d.BMP", "b.png", "C.jpg", "a.tif"}},
        {sortType, TRUE, {"d.BMP", "C.jpg", "b.png", "a.tif"}},
        {sortType, FALSE, {"a.tif", "b.png", "C.jpg", "d.BMP"}},
        {sortDate, TRUE, {"C.jpg", "a.tif", "b.png", "d.BMP"}},
        {sortDate, FALSE, {"d.BMP", "b.png", "a.tif", "C.jpg"}},
    };
    // The name order is the locale's collation; the C locale's is byte order.
    const std::string collation = std::setlocale(LC_COLLATE, nullptr);
    // The old collation name was copied into a string first, since a later setlocale call may
    // overwrite the text that the returned pointer refers to.
    std::setlocale(LC_COLLATE, "C");
    CBrowserFiles files;
    for (const Case& c : cases) {
        // One object serves all eight cases, so each scan has to replace the list and not add to
        // it.
        ASSERT_TRUE(files.ScanFolder(dir.c_str(), c.column, c.ascending));
        EXPECT_EQ(Names(files), c.order) << c.column << (c.ascending ? " up" : " down");
    }
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    std::setlocale(LC_COLLATE, collation.c_str());
    // A column outside 0-3 keeps the order.
    const V before = Names(files);
    files.SortItems(7, TRUE);
    EXPECT_EQ(Names(files), before);
    // The last case sorted by date downwards, which leaves d.BMP first with its 40 bytes.
    EXPECT_EQ(files.GetAt(0)->m_dwSize, 40u);
    EXPECT_EQ(files.GetAt(0)->m_time.GetTime(), 1600000400);
}

TEST(BrowserFiles, FolderNamesJoinWithoutDoubledSlashes)
{
    // A slash is added only when the folder does not already end in one. Normalizing drops
    // trailing slashes but must keep a lone "/", which would otherwise become an empty name.
    EXPECT_EQ(BrJoinPath("/", "a.jpg"), "/a.jpg");
    EXPECT_EQ(BrJoinPath("/pics", "a.jpg"), "/pics/a.jpg");
    EXPECT_EQ(BrJoinPath("/pics/", "a.jpg"), "/pics/a.jpg");
    EXPECT_EQ(BrNormalizeFolder("/"), "/");
    EXPECT_EQ(BrNormalizeFolder("/pics//"), "/pics");
    EXPECT_EQ(BrNormalizeFolder("/pics"), "/pics");
}

} // namespace

namespace browserfiles_types {

// Pictures of the newer types, made by the library, are listed by what they hold and get thumbnails
// of their own colour; a PNG under another name is listed too, words under any name are not.
TEST(BrowserFiles, EveryTypeTheLibraryReadsIsListedWithItsThumbnail)
{
    const std::string dir = mvtest::MakeTempDir("types");
    const std::string root = mvtest::MakeTempDir("root") + "/ThumDB";
    constexpr int kW = 60, kH = 40;
    const browsertest::Bgr colour{40, 150, 200};
    std::vector<unsigned char> flat;
    // The pixels go in as red, green, blue, the reverse of the field order in Bgr: 200, 150, 40
    // for each of the 2400 pixels.
    for (int i = 0; i < kW * kH; ++i)
        flat.insert(flat.end(), {colour.r, colour.g, colour.b});
    std::vector<std::string> pictures;
    for (const auto& kind : picturetypes::kModernKinds) {
        const std::string name = std::string("photo.") + kind.ext;
        ASSERT_TRUE(picturetypes::WritePicture(dir + "/" + name, kind.format, kW, kH, flat)) << name;
        pictures.push_back(name);
    }
    // PNG data goes under a misleading and an unrelated extension. The second file can be listed
    // only by its contents.
    ASSERT_TRUE(picturetypes::WritePicture(dir + "/png named.jpg", "PNG", kW, kH, flat));
    ASSERT_TRUE(picturetypes::WritePicture(dir + "/saved.dat", "PNG", kW, kH, flat));
    pictures.insert(pictures.end(), {"png named.jpg", "saved.dat"});
    ASSERT_TRUE(mvtest::WriteFile(dir + "/notes.txt", "words"));
    // The kinds come in table order and the two extra names were added at the end, so the expected
    // list needs sorting before it can match a scan by name.
    std::sort(pictures.begin(), pictures.end());

    CBrowserFiles files;
    ASSERT_TRUE(files.ScanFolder(dir.c_str(), sortName, TRUE));
    EXPECT_EQ(Names(files), pictures);
    const CThumbMaker maker = browsertest::MakeMaker(root);
    const CString cache = maker.GetThumbCacheFolder(dir.c_str());
    for (const std::string& name : pictures) {
        SCOPED_TRACE(name);
        ThumbCell cell;
        // The tolerance of 4 in the middle leaves room for types that store colours with loss. The
        // corner is never part of the stored picture, so it must match the frame exactly.
        ASSERT_TRUE(maker.MakeThumbnail((dir + "/" + name).c_str(), cache, cell));
        // The middle of the cell shows the picture, the corner the empty frame.
        EXPECT_TRUE(browsertest::Near(browsertest::PixelAt(cell.rows, cell.width, cell.height, cell.width / 2,
                                                           cell.height / 2),
                                      colour, 4));
        EXPECT_TRUE(browsertest::Near(browsertest::PixelAt(cell.rows, cell.width, cell.height, 0, 0),
                                      browsertest::kFrame, 0));
    }
}

} // namespace browserfiles_types
