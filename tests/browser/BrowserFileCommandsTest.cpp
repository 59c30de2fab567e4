// The browser's file commands on real files: transforms with region companions, conversion,
// renaming, deleting, dropping files in, and what a failure leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "browser/BrowserFileOps.h"
#include "browser/ChoiceDlg.h"
#include "browser/ImageBrowserDlg.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibRegion.h"
#include "dibcore/JpegLossless.h"
#include "dibcore/PictureIo.h"
#include "imagectl/RotateAngleDlg.h"
#include "platform/shell/FileOp.h"
#include "tests/common/PictureTypes.h"
#include "tests/app/AppTestSupport.h"
#include "tests/browser/BrowserFixtures.h"
#include "tests/common/JpegTestSupport.h"
#include "tests/common/TestSupport.h"
#include "tests/dibcore/DibTestUtil.h"

namespace {

namespace fs = std::filesystem;
using namespace browsertest;

// A w x h picture whose left half is red and right half blue.
bool WriteHalves(const std::string& path, int w, int h)
{
    // Every row starts solid red and the loop below paints only the columns from w / 2 on. All
    // rows are alike, so it does not matter here that the file stores them bottom-up.
    std::vector<uint8_t> rows = SolidRows(w, h, kRed);
    // Rows of a 24-bit bitmap are padded to a multiple of four bytes: a width of 30 has 90 bytes
    // of colour and (90 + 3) & ~3 = 92 bytes of row. The buffer from SolidRows must use the same
    // stride, since p is computed from it.
    const int stride = (w * 3 + 3) & ~3;
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x) {
            uint8_t* p = rows.data() + static_cast<size_t>(y) * stride + x * 3;
            p[0] = kBlue.b, p[1] = kBlue.g, p[2] = kBlue.r;
        }
    // The scratch name is the whole target name with a suffix, so it differs from path even when
    // the target is itself a .bmp, and source and result of the conversion are two files.
    const std::string bmp = path + ".src.bmp";
    if (!WriteBmp(bmp, w, h, kRed))
        return false;
    // Put the halves into the file: the rows follow the 54-byte head.
    std::string bytes = mvtest::ReadFile(bmp);
    // This swaps pixel bytes for as many pixel bytes, so the file keeps its length and its head
    // stays right. It depends on WriteBmp writing 24-bit rows straight after a 14-byte file header
    // and a 40-byte info header, with no palette between them.
    bytes.replace(54, rows.size(), reinterpret_cast<const char*>(rows.data()), rows.size());
    // The conversion runs only if the patched bitmap was written, and the scratch file is removed
    // on either outcome, so a failed call leaves no extra file to upset the tests that count a
    // folder's entries.
    bool ok = mvtest::WriteFile(bmp, bytes) && ThConvertFileToFile(bmp.c_str(), path.c_str(), 75) == 1;
    fs::remove(bmp);
    return ok;
}

// A companion selecting the left quarter of a w x h picture.
bool WriteLeftRegion(const std::string& picture, int w, int h)
{
    CDibRegion region;
    // Each step needs the one before it: the size must be set before a rectangle can be selected,
    // and the companion is saved only when both worked. A 40 x 20 picture gets the rectangle from
    // x = 0 to x = 10, a 400 x 300 one from 0 to 100.
    return region.InitRegion(w, h) && region.AddSelect(CRect(0, 0, w / 4, h), RGN_SHAPE_RECT) &&
           region.SaveRgnData(ConRgnFileName(picture.c_str()));
}

// A loaded picture, brought to 24 bits a pixel whatever the file held. A width of 0 means that
// loading failed. The depth in bits is that of the file and says nothing about rows, whose lines
// are padded to four bytes.
struct Picture {
    int w = 0, h = 0, bits = 0;
    std::vector<uint8_t> rows; // 24-bit bottom-up
};

// Reads a picture through the library's own loader, so a test sees what the program would show and
// not raw file bytes. On failure it returns the empty Picture; callers check the size first or
// compare pixels that an empty result could not match.
Picture Load(const std::string& path)
{
    Picture pic;
    // Two headers of 40 + 256 * 4 = 1064 bytes each, room for a BITMAPINFOHEADER and a full
    // palette. The first receives the description of the returned pixels, the second that of the
    // stored picture.
    std::vector<BYTE> fitted(1064), info(1064);
    BYTE* bits = nullptr;
    auto* f = reinterpret_cast<BITMAPINFO*>(fitted.data());
    // The 4000 x 4000 box is larger than every picture these tests make, so the fitting leaves the
    // size as it is; the exact widths and heights compared later count on that.
    if (!ThLoadFittedDib(f, &bits, reinterpret_cast<BITMAPINFO*>(info.data()), path.c_str(), SIZE{4000, 4000},
                         RECT{-1, -1, -1, -1}, 0, 0xFFFFFF))
        return pic;
    pic.w = f->bmiHeader.biWidth;
    // A DIB height may be negative, which marks top-down rows, so the magnitude is taken before it
    // serves as a row count.
    pic.h = std::abs(static_cast<int>(f->bmiHeader.biHeight));
    pic.bits = reinterpret_cast<BITMAPINFO*>(info.data())->bmiHeader.biBitCount;
    // The pixels are copied out before ThFreeDibBits releases the loader's buffer, so the Picture
    // owns its rows and can be returned and kept.
    pic.rows.assign(bits, bits + static_cast<size_t>((pic.w * 3 + 3) & ~3) * pic.h);
    ThFreeDibBits(bits);
    return pic;
}

// The companion file is itself readable as a picture: a pixel whose green is above 128 counts as
// selected. A missing or unreadable companion gives false, the same answer as an unselected pixel,
// so a check for false proves something only beside a check for true on the same picture, as the
// callers have it.
bool Selected(const std::string& picture, int x, int y)
{
    const Picture rgn = Load(ConRgnFileName(picture.c_str()).GetString());
    return rgn.w > 0 && PixelAt(rgn.rows, rgn.w, rgn.h, x, y).g > 128;
}

// The process's file-size limit while it lives: a full disk for every file written.
struct FileSizeLimit {
    // By default SIGXFSZ ends the process when a write goes past the limit. Ignored, the signal
    // lets the write fail with an error instead, which is what a full disk looks like to the code
    // under test. It is ignored before the limit is lowered, so there is no moment at which a
    // write could kill the test run.
    explicit FileSizeLimit(rlim_t bytes) : handler(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &old);
        // Only the soft limit is changed. The hard one is carried over from the old values, since
        // an ordinary process that lowered it could not raise it again in the destructor.
        rlimit small = old;
        small.rlim_cur = bytes;
        set = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    // The undoing runs in the reverse order: first the old limit, then the old signal handler. The
    // other way round, a write between the two lines could still end the process.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, handler);
    }
    void (*handler)(int);
    rlimit old{};
    // Tells whether the limit really took hold. Tests assert it first, because without the limit
    // the large file would simply be written and the test would check nothing.
    bool set = false;
};

// The names the panel lists, in its order.
std::vector<std::string> ListedNames(CImageBrowserDlg& panel)
{
    std::vector<std::string> names;
    for (int i = 0; i < panel.m_files.GetCount(); ++i)
        names.push_back(panel.m_files.GetAt(i)->m_pszName);
    return names;
}

// Modes that take no angle or size leave those fields at zero, so a call such as
// Request(BROWSER_GRAY) states everything that matters to it.
CTransformRequest Request(int mode, int angle = 0, int w = 0, int h = 0, BOOL keep = FALSE)
{
    CTransformRequest r;
    r.mode = mode, r.angle = angle, r.width = w, r.height = h, r.keepRatio = keep;
    return r;
}

// Source and target are the same path here, so the picture and its companion are both replaced in
// place.
TEST(BrowserFileOps, MirrorTakesTheRegionAlong)
{
    const std::string dir = mvtest::MakeTempDir("mirror");
    const std::string pic = dir + "/m.bmp";
    ASSERT_TRUE(WriteHalves(pic, 40, 20));
    ASSERT_TRUE(WriteLeftRegion(pic, 40, 20));
    CString reason;
    ASSERT_TRUE(CBrowserFileOps::TransformPicture(pic.c_str(), pic.c_str(), Request(BROWSER_MIRROR_HORZ), reason))
        << reason.GetString();
    const Picture out = Load(pic);
    ASSERT_EQ(out.w, 40);
    // Mirroring sends column x to 39 - x, so the samples at 2 and 37 trade colours. Both lie well
    // away from the border between the halves at column 20.
    EXPECT_TRUE(Near(PixelAt(out.rows, 40, 20, 2, 10), kBlue));
    EXPECT_TRUE(Near(PixelAt(out.rows, 40, 20, 37, 10), kRed));
    // The selected columns 0 to 9 become 30 to 39: 38 is now inside and 2 outside. Checking both
    // sides rules out a companion that was left as it was as well as one that selects everything.
    EXPECT_TRUE(Selected(pic, 38, 10)) << "the region follows the picture to the right";
    EXPECT_FALSE(Selected(pic, 2, 10));
    // Nothing is left in the temporary folder.
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
        EXPECT_EQ(e.path().filename().string().find("mvtransform-"), std::string::npos) << e.path();
}

TEST(BrowserFileOps, EachModeGivesItsPicture)
{
    const std::string dir = mvtest::MakeTempDir("modes");
    // One row for each mode: the file name, whose extension sets the format, the request, and what
    // the 40 x 20 source should become. A quarter turn swaps the sides to 20 x 40. A depth of 0
    // means that the depth is not compared.
    struct Case {
        const char* name;
        CTransformRequest request;
        int w, h, bits;
    } cases[] = {
        {"r.bmp", Request(BROWSER_ROTATE_90), 20, 40, 24},
        {"l.bmp", Request(BROWSER_ROTATE_MINUS_90), 20, 40, 24},
        {"g.bmp", Request(BROWSER_GRAY), 40, 20, 8},
        {"bw.jpg", Request(BROWSER_BW), 40, 20, 0}, // grey: checked below
        {"bw.bmp", Request(BROWSER_BW), 40, 20, 1},
        {"s.bmp", Request(BROWSER_RESIZE, 0, 10, 30, FALSE), 10, 30, 24},
    };
    for (const Case& c : cases) {
        const std::string pic = dir + "/" + c.name;
        ASSERT_TRUE(WriteHalves(pic, 40, 20));
        CString reason;
        ASSERT_TRUE(CBrowserFileOps::TransformPicture(pic.c_str(), pic.c_str(), c.request, reason)) << c.name;
        const Picture out = Load(pic);
        EXPECT_NEAR(out.w, c.w, 1) << c.name;
        EXPECT_NEAR(out.h, c.h, 1) << c.name;
        if (c.bits)
            EXPECT_EQ(out.bits, c.bits) << c.name;
    }
    // JPEG holds no one-bit pictures: black and white is stored as grey, black or white.
    const Picture bw = Load(dir + "/bw.jpg");
    // One sample from each half, in 8-pixel JPEG blocks of a single colour: the border at column
    // 20 falls into the block from 16 to 23, where compression may blur it, while 5 and 35 lie in
    // the blocks from 0 and from 32. The tolerance of 12 allows for the remaining JPEG loss.
    for (int x : {5, 35}) {
        const Bgr p = PixelAt(bw.rows, bw.w, bw.h, x, 10);
        EXPECT_TRUE(Near(p, Bgr{0, 0, 0}, 12) || Near(p, Bgr{255, 255, 255}, 12)) << x;
    }
    // A right turn puts the left (red) half on top, a left turn at the bottom.
    const Picture r = Load(dir + "/r.bmp"), l = Load(dir + "/l.bmp");
    EXPECT_TRUE(Near(PixelAt(r.rows, r.w, r.h, r.w / 2, 2), kRed));
    EXPECT_TRUE(Near(PixelAt(l.rows, l.w, l.h, l.w / 2, l.h - 3), kRed));
}

TEST(BrowserFileOps, KeepRatioResizeScalesTheRegionToThePicture)
{
    const std::string dir = mvtest::MakeTempDir("resize");
    const std::string pic = dir + "/big.bmp";
    ASSERT_TRUE(WriteHalves(pic, 400, 300));
    ASSERT_TRUE(WriteLeftRegion(pic, 400, 300));
    CString reason;
    ASSERT_TRUE(CBrowserFileOps::TransformPicture(pic.c_str(), pic.c_str(),
                                                  Request(BROWSER_RESIZE, 0, 200, 200, TRUE), reason));
    const Picture out = Load(pic), rgn = Load(ConRgnFileName(pic.c_str()).GetString());
    // With the ratio kept, 400 x 300 goes into the 200 x 200 box at the smaller of 200 / 400 and
    // 200 / 300, which is one half, giving 200 x 150. The companion must come out at the same
    // size, or its pixels would no longer match those of the picture.
    EXPECT_EQ(out.w, 200);
    EXPECT_EQ(out.h, 150);
    EXPECT_EQ(rgn.w, 200);
    EXPECT_EQ(rgn.h, 150);
    // The selected quarter, columns 0 to 99 of 400, shrinks to 0 to 49 of 200, so x = 10 is inside
    // and x = 100 outside.
    EXPECT_TRUE(Selected(pic, 10, 75));
    EXPECT_FALSE(Selected(pic, 100, 75));
}

TEST(BrowserFileOps, AFailedTransformLeavesPictureAndCompanionAsTheyWere)
{
    const std::string dir = mvtest::MakeTempDir("fail");
    // An unreadable picture, and a readable one whose companion is broken.
    const std::string junk = dir + "/junk.jpg", pic = dir + "/p.bmp";
    ASSERT_TRUE(mvtest::WriteFile(junk, "not a picture"));
    ASSERT_TRUE(WriteHalves(pic, 40, 20));
    ASSERT_TRUE(mvtest::WriteFile(ConRgnFileName(pic.c_str()).GetString(), "broken"));
    const std::string picBytes = mvtest::ReadFile(pic);
    // The two paths fail at different points, one at its own pixels and one at its companion, and
    // both must end alike: a reason for the user and the same bytes as before.
    for (const std::string& path : {junk, pic}) {
        const std::string before = mvtest::ReadFile(path);
        CString reason;
        EXPECT_FALSE(CBrowserFileOps::TransformPicture(path.c_str(), path.c_str(), Request(BROWSER_MIRROR_VERT),
                                                       reason));
        EXPECT_FALSE(reason.IsEmpty());
        EXPECT_EQ(mvtest::ReadFile(path), before);
    }
    EXPECT_EQ(mvtest::ReadFile(ConRgnFileName(pic.c_str()).GetString()), "broken");
    EXPECT_EQ(fs::directory_iterator(dir) == fs::directory_iterator(), false);
    // The three entries are junk.jpg, p.bmp and p.bmp.rgn. A half-written result or a backup left
    // beside them would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3) << "no stray files";
}

TEST(BrowserFileOps, ATurnOfATypeTheLibraryOnlyReadsSaysWhyAndKeepsTheFile)
{
    const std::string dir = mvtest::MakeTempDir("readonly-turn");
    const std::string heic = dir + "/phone.heic";
    // The helper writes a real HEIC file, so the refusal below comes from the missing ability to
    // write the type and not from content that cannot be read.
    ASSERT_TRUE(picturetypes::WritePicture(heic, "HEIC", 32, 24, picturetypes::TestRgb(32, 24)));
    const std::string before = mvtest::ReadFile(heic);
    for (const CTransformRequest& request : {Request(BROWSER_ROTATE_90), Request(BROWSER_MIRROR_HORZ)}) {
        CString reason;
        EXPECT_FALSE(CBrowserFileOps::TransformPicture(heic.c_str(), heic.c_str(), request, reason));
        // The whole sentence is compared, so a change of its wording in the library has to be made
        // here as well.
        EXPECT_EQ(reason, "HEIC/HEIF pictures are read but not written by this system");
        EXPECT_EQ(mvtest::ReadFile(heic), before);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no stray files";
}

TEST(BrowserFileOps, ConversionKeepsEveryPicture)
{
    const std::string dir = mvtest::MakeTempDir("convert");
    ASSERT_TRUE(WriteBmp(dir + "/a.bmp", 30, 20, kRed));
    ASSERT_TRUE(WriteLeftRegion(dir + "/a.bmp", 30, 20));
    ASSERT_TRUE(WriteBmp(dir + "/photo.bmp", 30, 20, kBlue));
    ASSERT_TRUE(WriteJpeg(dir + "/photo.JPG", 10, 10, kRed));
    ASSERT_TRUE(WriteJpeg(dir + "/same.jpg", 10, 10, kRed));
    ASSERT_TRUE(mvtest::WriteFile(dir + "/junk.bmp", "junk"));
    // Both JPEG files are remembered before the first conversion, because each later step shares
    // their folder and target type and could overwrite them.
    const std::string otherJpeg = mvtest::ReadFile(dir + "/photo.JPG"), same = mvtest::ReadFile(dir + "/same.jpg");

    CString result, reason;
    ASSERT_TRUE(CBrowserFileOps::ConvertPicture((dir + "/a.bmp").c_str(), dir.c_str(), "JPG", result, reason));
    // The new extension is taken as it was passed, in capitals, and result carries the full path
    // of the file made.
    EXPECT_EQ(result, CString((dir + "/a.JPG").c_str()));
    EXPECT_FALSE(fs::exists(dir + "/a.bmp"));
    EXPECT_FALSE(fs::exists(dir + "/a.bmp.rgn"));
    EXPECT_TRUE(fs::exists(dir + "/a.JPG.rgn")) << "the companion follows the converted picture";
    EXPECT_EQ(Load(dir + "/a.JPG").w, 30);

    ASSERT_TRUE(CBrowserFileOps::ConvertPicture((dir + "/photo.bmp").c_str(), dir.c_str(), "JPG", result, reason));
    // The wanted name photo.JPG is taken by another picture, so the converted one gets the first
    // free numbered name.
    EXPECT_EQ(result, CString((dir + "/photo (2).JPG").c_str()));
    EXPECT_EQ(mvtest::ReadFile(dir + "/photo.JPG"), otherJpeg) << "another picture of that name is kept";

    // The file is already a JPEG, so the conversion succeeds and leaves the very bytes; encoding
    // them again would lose quality for nothing.
    ASSERT_TRUE(CBrowserFileOps::ConvertPicture((dir + "/same.jpg").c_str(), dir.c_str(), "JPG", result, reason));
    EXPECT_EQ(mvtest::ReadFile(dir + "/same.jpg"), same);

    // A source that cannot be read must survive, since a successful conversion removes it. The
    // target must not be left behind either.
    EXPECT_FALSE(CBrowserFileOps::ConvertPicture((dir + "/junk.bmp").c_str(), dir.c_str(), "PNG", result, reason));
    EXPECT_EQ(mvtest::ReadFile(dir + "/junk.bmp"), "junk");
    EXPECT_FALSE(fs::exists(dir + "/junk.PNG"));
}

TEST(BrowserFileOps, BatchRenameNumbersAndStopsAtATakenName)
{
    const std::string dir = mvtest::MakeTempDir("rename");
    for (const char* n : {"x.jpg", "y.png", "z.bmp"})
        Touch(dir + "/" + n);
    Touch(dir + "/y.png.rgn");
    std::vector<CString> paths{(dir + "/x.jpg").c_str(), (dir + "/y.png").c_str(), (dir + "/z.bmp").c_str()};
    CString failed, reason;
    // Numbering starts at 8 with two digits, so the names run 08, 09 and 10. Each file keeps its
    // extension, the companion of y.png goes along with it, and the result counts pictures, not
    // files: three, though four files change their names.
    EXPECT_EQ(CBrowserFileOps::BatchRename(paths, "aaa", 8, 2, failed, reason), 3);
    for (const char* n : {"aaa08.jpg", "aaa09.png", "aaa09.png.rgn", "aaa10.bmp"})
        EXPECT_TRUE(fs::exists(dir + "/" + n)) << n;

    // Digit count 0 gives every file the same name: the second one stops the batch, named.
    std::vector<CString> again{(dir + "/aaa08.jpg").c_str(), (dir + "/aaa09.png").c_str(), (dir + "/aaa10.bmp").c_str()};
    Touch(dir + "/aaa09.jpg");
    std::vector<CString> jpegs{(dir + "/aaa08.jpg").c_str(), (dir + "/aaa09.jpg").c_str()};
    // Both files are .jpg on purpose: with no digits both want to be b.jpg, while different
    // extensions would give different names. The first takes the name, so the count is 1, and the
    // second keeps the name it had.
    EXPECT_EQ(CBrowserFileOps::BatchRename(jpegs, "b", 0, 0, failed, reason), 1);
    EXPECT_EQ(failed, jpegs[1]);
    EXPECT_TRUE(fs::exists(dir + "/b.jpg"));
    EXPECT_TRUE(fs::exists(dir + "/aaa09.jpg"));

    // A companion that cannot follow gives its picture the old name back.
    Touch(dir + "/c.png.rgn");
    std::vector<CString> blocked{(dir + "/aaa09.png").c_str()};
    // The name c.png is free, but c.png.rgn, made just above, stands in the way of the companion.
    // The picture and its region must stay a pair, so the rename counts as not done and returns 0.
    EXPECT_EQ(CBrowserFileOps::BatchRename(blocked, "c", 0, 0, failed, reason), 0);
    EXPECT_TRUE(fs::exists(dir + "/aaa09.png"));
    EXPECT_TRUE(fs::exists(dir + "/aaa09.png.rgn"));
    EXPECT_FALSE(fs::exists(dir + "/c.png"));

    // A rename onto an existing name is refused and changes nothing.
    EXPECT_FALSE(CBrowserFileOps::RenameInFolder(dir.c_str(), "aaa10.bmp", "b.jpg", reason));
    EXPECT_TRUE(fs::exists(dir + "/aaa10.bmp"));
    EXPECT_NE(reason.Find("b.jpg"), -1);
}

// The fixture runs a real browser panel inside a host window. A modal hook stands in for the user:
// it records the text of each message box and choice dialog in m_questions, answers choice dialogs
// from m_choices and gives message boxes their default answer, so a test can count and read what
// was asked. Other dialogs really open.
class BrowserFileCommandsTest : public testing::Test {
protected:
    BrowserFileCommandsTest() : m_app(apptest::MakeInstallation())
    {
        // The application must be set up before the first window is registered and created below.
        m_app.SetUpWithoutWindows();
        m_host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr);
        m_panel = new CImageBrowserDlg(&m_host);
        // The cache root is set before Create and lies in a fresh temporary folder, so no test
        // finds thumbnails that another one stored.
        m_panel->m_strCacheRoot = (mvtest::MakeTempDir("root") + "/ThumDB").c_str();
        m_panel->Create(&m_host);
        m_panel->ShowWindow(SW_SHOW);
        MvSetModalHook([this](MvModalQuestion& q) {
            if (q.kind == MV_MODAL_MESSAGEBOX || q.kind == MV_MODAL_CHOICEDIALOG)
                m_questions.push_back(q.text.GetString());
            if (q.kind == MV_MODAL_CHOICEDIALOG) {
                // With no answer left, a choice dialog is cancelled, so a question the test did
                // not expect ends the command instead of running off the end of the list.
                if (m_choices.empty())
                    return IDCANCEL;
                const int a = m_choices.front();
                m_choices.erase(m_choices.begin());
                return a;
            }
            // Anything other than these two kinds is handed on, which lets the rotation dialog
            // come up for real and be driven by its subclass.
            return q.kind == MV_MODAL_MESSAGEBOX ? MvDefaultMessageBoxAnswer(q.type) : MV_MODAL_ASK_USER;
        });
    }
    ~BrowserFileCommandsTest() override
    {
        // The hook holds a pointer to this fixture, so it is taken down first. The host window
        // then goes, and its child windows with it, before the panel object is deleted: the C++
        // object has to outlive its window.
        MvSetModalHook(nullptr);
        if (m_host.m_hWnd)
            m_host.DestroyWindow();
        delete m_panel;
    }
    // An ASSERT inside a helper returns from the helper alone. A folder that cannot be shown marks
    // the test as failed, yet the test goes on with its next line.
    void Show(const std::string& dir) { ASSERT_TRUE(m_panel->SetFolder(dir.c_str())); }
    // The last argument FALSE adds to the selection: each call keeps the items selected before it.
    void SelectAll()
    {
        for (int i = 0; i < m_panel->m_files.GetCount(); ++i)
            m_panel->SelectItem(i, TRUE, FALSE);
    }

    // Declared first and so destroyed last: the application outlives the host window object.
    apptest::TestApp m_app;
    CWnd m_host;
    CImageBrowserDlg* m_panel;
    std::vector<std::string> m_questions;
    // Answers for coming choice dialogs, used up from the front, one for each dialog.
    std::vector<int> m_choices;
};

TEST_F(BrowserFileCommandsTest, DeleteGoesToTheTrashOrForGood)
{
    const std::string dir = mvtest::MakeTempDir("del");
    ASSERT_TRUE(WriteBmp(dir + "/a.bmp", 4, 4, kRed));
    ASSERT_TRUE(WriteLeftRegion(dir + "/a.bmp", 4, 4));
    ASSERT_TRUE(WriteBmp(dir + "/b.bmp", 4, 4, kRed));
    Show(dir);
    m_panel->SelectItem(0, TRUE, FALSE);
    ASSERT_TRUE(m_panel->DeleteSelectedFiles(FALSE));
    // XDG_DATA_HOME has to be set when this runs, since a std::string cannot be built from a null
    // pointer. The trash follows the desktop layout: the file goes under files, and a record of
    // the same name with .trashinfo added goes under info.
    const std::string trash = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash";
    EXPECT_TRUE(fs::exists(trash + "/files/a.bmp"));
    EXPECT_TRUE(fs::exists(trash + "/files/a.bmp.rgn"));
    EXPECT_TRUE(fs::exists(trash + "/info/a.bmp.trashinfo"));
    EXPECT_FALSE(fs::exists(dir + "/a.bmp"));
    // One picture is left, b.bmp. Companions are not listed as items of their own.
    ASSERT_EQ(m_panel->m_files.GetCount(), 1);

    // The list has closed up, so index 0 is now b.bmp. TRUE deletes for good, which is why the
    // file may not turn up in the trash either.
    m_panel->SelectItem(0, TRUE, FALSE);
    ASSERT_TRUE(m_panel->DeleteSelectedFiles(TRUE));
    EXPECT_FALSE(fs::exists(dir + "/b.bmp"));
    EXPECT_FALSE(fs::exists(trash + "/files/b.bmp"));
    EXPECT_EQ(m_panel->m_files.GetCount(), 0);
}

TEST_F(BrowserFileCommandsTest, DroppedFilesArriveWithCompanionsUnderFreeNames)
{
    const std::string from = mvtest::MakeTempDir("from"), dir = mvtest::MakeTempDir("into");
    ASSERT_TRUE(WriteBmp(from + "/a.bmp", 4, 4, kRed));
    ASSERT_TRUE(WriteLeftRegion(from + "/a.bmp", 4, 4));
    ASSERT_TRUE(WriteBmp(from + "/b.bmp", 4, 4, kRed));
    // A different picture already has the name in the target folder. Its size and colour differ
    // from the dropped one, so an overwrite would show in its bytes.
    ASSERT_TRUE(WriteBmp(dir + "/a.bmp", 6, 6, kBlue));
    const std::string mine = mvtest::ReadFile(dir + "/a.bmp");
    Show(dir);
    CStringList paths;
    paths.AddTail((from + "/a.bmp").c_str());
    // FALSE copies and TRUE, further down, moves. The companion takes the number of its picture, a
    // (2).bmp.rgn, because it is found by the picture's full name.
    ASSERT_TRUE(m_panel->DropFileList(paths, FALSE));
    EXPECT_EQ(mvtest::ReadFile(dir + "/a.bmp"), mine);
    EXPECT_TRUE(fs::exists(dir + "/a (2).bmp"));
    EXPECT_TRUE(fs::exists(dir + "/a (2).bmp.rgn"));
    EXPECT_TRUE(fs::exists(from + "/a.bmp")) << "a copy keeps the source";

    paths.RemoveAll();
    paths.AddTail((from + "/b.bmp").c_str());
    ASSERT_TRUE(m_panel->DropFileList(paths, TRUE));
    EXPECT_TRUE(fs::exists(dir + "/b.bmp"));
    EXPECT_FALSE(fs::exists(from + "/b.bmp"));
    // The list holds a.bmp, a (2).bmp and b.bmp without the folder being shown again.
    EXPECT_EQ(m_panel->m_files.GetCount(), 3);
}

TEST_F(BrowserFileCommandsTest, ABatchCutByTheFileSizeLimitStopsAtTheFileAndNamesIt)
{
    const std::string dir = mvtest::MakeTempDir("cut");
    // Files 1, 2, 4 and 5 are small; the third is larger than the limit.
    for (const char* n : {"p1.bmp", "p2.bmp", "p4.bmp", "p5.bmp"})
        ASSERT_TRUE(WriteHalves(dir + "/" + n, 20, 10));
    // The 400 x 300 bitmap takes 54 + 1200 * 300 = 360054 bytes and a 20 x 10 one 54 + 60 * 10 =
    // 654, so a limit of 100000 stops p3.bmp alone. It must be written before the limit is set.
    ASSERT_TRUE(WriteHalves(dir + "/p3.bmp", 400, 300));
    ASSERT_TRUE(WriteLeftRegion(dir + "/p3.bmp", 400, 300));
    std::vector<std::string> before;
    for (const char* n : {"p1.bmp", "p2.bmp", "p3.bmp", "p3.bmp.rgn", "p4.bmp", "p5.bmp"})
        before.push_back(mvtest::ReadFile(dir + "/" + n));
    Show(dir);
    SelectAll();

    {
        // The limit holds for the whole process, so it lives in a block of its own and is gone
        // before the checks begin.
        FileSizeLimit limit(100000);
        ASSERT_TRUE(limit.set);
        m_panel->BatchTransform(BROWSER_MIRROR_HORZ, 0, 0, FALSE);
    }

    // The halves differ in colour, so a mirrored file cannot have its old bytes. Unequal bytes
    // show that p1 and p2 were done before the failure, and the equal ones below that nothing from
    // p3 on was touched.
    EXPECT_NE(mvtest::ReadFile(dir + "/p1.bmp"), before[0]);
    EXPECT_NE(mvtest::ReadFile(dir + "/p2.bmp"), before[1]);
    EXPECT_EQ(mvtest::ReadFile(dir + "/p3.bmp"), before[2]);
    EXPECT_EQ(mvtest::ReadFile(dir + "/p3.bmp.rgn"), before[3]);
    EXPECT_EQ(mvtest::ReadFile(dir + "/p4.bmp"), before[4]);
    EXPECT_EQ(mvtest::ReadFile(dir + "/p5.bmp"), before[5]);
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_NE(m_questions[0].find("p3.bmp"), std::string::npos) << m_questions[0];
    // The six are five pictures and one companion; a temporary file cut off by the limit would be
    // a seventh.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 6) << "no stray files";
}

TEST_F(BrowserFileCommandsTest, AReadOnlyTargetIsAskedAbout)
{
    const std::string dir = mvtest::MakeTempDir("ro");
    for (const char* n : {"a.bmp", "b.bmp", "c.bmp"})
        ASSERT_TRUE(WriteHalves(dir + "/" + n, 20, 10));
    for (const char* n : {"a.bmp", "b.bmp", "c.bmp"})
        fs::permissions(dir + "/" + n, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::vector<std::string> before;
    for (const char* n : {"a.bmp", "b.bmp", "c.bmp"})
        before.push_back(mvtest::ReadFile(dir + "/" + n));
    Show(dir);

    // The answers are given in list order. In the first row a.bmp is skipped, b.bmp is written and
    // the question about c.bmp is cancelled: three questions, one change. In the second row the
    // answer for all settles the remaining files too, so there is one question and three changes.
    struct Case {
        std::vector<int> answers;
        std::vector<bool> changed;
        size_t asked;
    } cases[] = {
        {{CChoiceDlg::IDC_SKIP, CChoiceDlg::IDC_THIS, IDCANCEL}, {false, true, false}, 3},
        {{CChoiceDlg::IDC_ALL}, {true, true, true}, 1},
    };
    for (const Case& c : cases) {
        // Each round starts from the same state. The owner's write permission is added so that the
        // old bytes can be put back, then all write permissions are removed again, or the second
        // round would have nothing to ask about.
        for (int i = 0; i < 3; ++i) {
            const std::string path = dir + "/" + std::string(1, static_cast<char>('a' + i)) + ".bmp";
            fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
            ASSERT_TRUE(mvtest::WriteFile(path, before[static_cast<size_t>(i)]));
            fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        }
        m_questions.clear();
        m_choices = c.answers;
        // Selected anew in each round, as the batch before it may have changed the selection.
        SelectAll();
        m_panel->BatchTransform(BROWSER_MIRROR_HORZ, 0, 0, FALSE);
        EXPECT_EQ(m_questions.size(), c.asked) << (m_questions.empty() ? "" : m_questions.back());
        for (int i = 0; i < 3; ++i) {
            const std::string path = dir + "/" + std::string(1, static_cast<char>('a' + i)) + ".bmp";
            EXPECT_EQ(mvtest::ReadFile(path) != before[static_cast<size_t>(i)], c.changed[static_cast<size_t>(i)])
                << path;
        }
    }
}

TEST_F(BrowserFileCommandsTest, RenameInPlaceRefusesATakenName)
{
    const std::string dir = mvtest::MakeTempDir("ren");
    ASSERT_TRUE(WriteBmp(dir + "/a.bmp", 4, 4, kRed));
    ASSERT_TRUE(WriteBmp(dir + "/b.bmp", 4, 4, kRed));
    Show(dir);
    // A refused rename leaves the item under its old name and tells the user once.
    EXPECT_FALSE(m_panel->RenameItem(0, "b.bmp"));
    EXPECT_STREQ(m_panel->m_files.GetAt(0)->m_pszName, "a.bmp");
    EXPECT_EQ(m_questions.size(), 1u);
    // The new name takes its place in the name order.
    EXPECT_TRUE(m_panel->RenameItem(0, "c.bmp"));
    EXPECT_EQ(ListedNames(*m_panel), (std::vector<std::string>{"b.bmp", "c.bmp"}));
    EXPECT_TRUE(fs::exists(dir + "/c.bmp"));
    EXPECT_FALSE(fs::exists(dir + "/a.bmp"));
    // Spaces typed at either end are not kept; only spaces is no name.
    EXPECT_TRUE(m_panel->RenameItem(1, " d.bmp  "));
    EXPECT_EQ(ListedNames(*m_panel), (std::vector<std::string>{"b.bmp", "d.bmp"}));
    EXPECT_TRUE(fs::exists(dir + "/d.bmp"));
    EXPECT_FALSE(m_panel->RenameItem(1, "   "));
    EXPECT_TRUE(fs::exists(dir + "/d.bmp"));
}

// A clipboard type as another program on the desktop writes it.
void PutOnClipboard(const char* type, const std::string& bytes)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // SetClipboardData wants a moveable block and takes it over when it succeeds, so the block is
    // not freed here. It holds exactly the given bytes, with no terminating zero.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(mem), bytes.data(), bytes.size());
    GlobalUnlock(mem);
    EXPECT_TRUE(SetClipboardData(RegisterClipboardFormat(type), mem));
    CloseClipboard();
}

// Returns a clipboard type as raw bytes. A type that is not there and a clipboard that cannot be
// opened both give the empty string. The text is copied while the clipboard is open, since the
// block belongs to the clipboard and may go once it is closed.
std::string ClipboardText(const char* type)
{
    std::string out;
    if (!OpenClipboard(nullptr))
        return out;
    if (HGLOBAL mem = GetClipboardData(RegisterClipboardFormat(type))) {
        out.assign(static_cast<const char*>(GlobalLock(mem)), GlobalSize(mem));
        GlobalUnlock(mem);
    }
    CloseClipboard();
    return out;
}

TEST_F(BrowserFileCommandsTest, CopiedFilesPasteHereAndInFileManagers)
{
    const std::string from = mvtest::MakeTempDir("copyfrom"), into = mvtest::MakeTempDir("copy into");
    ASSERT_TRUE(WriteBmp(from + "/a.bmp", 4, 4, kRed));
    ASSERT_TRUE(WriteLeftRegion(from + "/a.bmp", 4, 4));
    ASSERT_TRUE(WriteBmp(into + "/a.bmp", 6, 6, kBlue));
    Show(from);
    m_panel->SelectItem(0, TRUE, FALSE);
    ASSERT_TRUE(m_panel->CopySelected());
    // The file managers' form: the operation, then one address a line.
    EXPECT_EQ(ClipboardText("x-special/gnome-copied-files"), "copy\nfile://" + from + "/a.bmp");
    // Searched and not compared whole, because this type may end its lines or add to them in its
    // own way; the address has to be in it.
    EXPECT_NE(ClipboardText("text/uri-list").find("file://" + from + "/a.bmp"), std::string::npos);

    Show(into);
    ASSERT_TRUE(m_panel->PasteFiles());
    // The target folder has its own a.bmp, so the pasted one is numbered and the count below comes
    // to two.
    EXPECT_TRUE(fs::exists(into + "/a (2).bmp"));
    EXPECT_TRUE(fs::exists(into + "/a (2).bmp.rgn"));
    EXPECT_TRUE(fs::exists(from + "/a.bmp")) << "a paste copies";
    EXPECT_EQ(m_panel->m_files.GetCount(), 2);

    // What a file manager copied: an address list, spaces escaped.
    ASSERT_TRUE(WriteBmp(from + "/b c.bmp", 4, 4, kRed));
    // This replaces what the panel itself had copied, so the next paste can take its files only
    // from the address list: %20 has to become a space, and the line end must not become part of
    // the name.
    PutOnClipboard("text/uri-list", "file://" + from + "/b%20c.bmp\r\n");
    ASSERT_TRUE(m_panel->PasteFiles());
    EXPECT_TRUE(fs::exists(into + "/b c.bmp"));
    EXPECT_EQ(m_panel->m_files.GetCount(), 3);

    // Nothing to paste: nothing happens.
    PutOnClipboard("text/plain", "hello");
    // Plain text is no list of files, even though the clipboard is not empty.
    EXPECT_FALSE(m_panel->PasteFiles());
}

// Names are bytes: copied to the clipboard and pasted, each arrives under the very name it had,
// and the file managers' list carries the stray bytes escaped.
TEST_F(BrowserFileCommandsTest, PastedFilesKeepTheBytesOfTheirNames)
{
    const std::string from = mvtest::MakeTempDir("oddfrom"), into = mvtest::MakeTempDir("oddinto");
    // The names hold two bytes that are not UTF-8, a space, a percent sign that must not be read
    // as an escape, a line break that would split a list kept by lines, and valid UTF-8 beyond
    // ASCII.
    const std::vector<std::string> names = {"bad\xff\xfeutf.bmp", "two words.bmp", "100%.bmp",
                                            "line\nbreak.bmp", "\xe6\x97\xa5\xe6\x9c\xac.bmp"};
    // Each picture is one pixel wider than the one before, 4 to 8, so the byte comparison at the
    // end would notice two files that had swapped names.
    for (size_t i = 0; i < names.size(); ++i)
        ASSERT_TRUE(WriteBmp(from + "/" + names[i], 4 + static_cast<int>(i), 4, kRed));
    Show(from);
    ASSERT_EQ(m_panel->m_files.GetCount(), static_cast<int>(names.size()));
    SelectAll();
    ASSERT_TRUE(m_panel->CopySelected());
    EXPECT_NE(ClipboardText("x-special/gnome-copied-files").find("/bad%FF%FEutf.bmp"), std::string::npos);
    Show(into);
    ASSERT_TRUE(m_panel->PasteFiles());
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(m_questions.empty()) << m_questions.front();
    std::set<std::string> arrived;
    for (const auto& e : fs::directory_iterator(into))
        arrived.insert(e.path().filename().string());
    // Comparing sets catches a lost name, a changed one and an extra one at once, whatever order
    // the folder is read in.
    EXPECT_EQ(arrived, std::set<std::string>(names.begin(), names.end()));
    for (const std::string& n : names)
        EXPECT_EQ(mvtest::ReadFile(into + "/" + n), mvtest::ReadFile(from + "/" + n)) << n;
    EXPECT_EQ(m_panel->m_files.GetCount(), static_cast<int>(names.size()));
}

// Cut files (Ctrl+X) move with the paste, once; file managers see them as cut.
TEST_F(BrowserFileCommandsTest, CutFilesMoveWithThePaste)
{
    const std::string from = mvtest::MakeTempDir("movefrom"), into = mvtest::MakeTempDir("move into");
    ASSERT_TRUE(WriteBmp(from + "/a.bmp", 4, 4, kRed));
    ASSERT_TRUE(WriteLeftRegion(from + "/a.bmp", 4, 4));
    Show(from);
    m_panel->SelectItem(0, TRUE, FALSE);
    ASSERT_TRUE(m_panel->CopySelected(TRUE));
    // The same form as for a copy, with the first word telling a file manager to move the files.
    EXPECT_EQ(ClipboardText("x-special/gnome-copied-files"), "cut\nfile://" + from + "/a.bmp");
    Show(into);
    ASSERT_TRUE(m_panel->PasteFiles());
    EXPECT_TRUE(fs::exists(into + "/a.bmp"));
    EXPECT_TRUE(fs::exists(into + "/a.bmp.rgn"));
    EXPECT_FALSE(fs::exists(from + "/a.bmp")) << "a cut file moves";
    EXPECT_FALSE(fs::exists(from + "/a.bmp.rgn"));
    EXPECT_EQ(m_panel->m_files.GetCount(), 1);
    // The sources are gone after the first paste, so a second one would have nothing to move.
    EXPECT_FALSE(m_panel->PasteFiles()) << "moved once, the clipboard lets the files go";
}

TEST_F(BrowserFileCommandsTest, APasteCutByTheFileSizeLimitKeepsEarlierCopiesWhole)
{
    const std::string from = mvtest::MakeTempDir("cutfrom"), into = mvtest::MakeTempDir("cutinto");
    ASSERT_TRUE(WriteBmp(from + "/1.bmp", 10, 10, kRed));
    ASSERT_TRUE(WriteBmp(from + "/2.bmp", 10, 10, kRed));
    ASSERT_TRUE(WriteBmp(from + "/3.bmp", 400, 300, kRed));
    ASSERT_TRUE(WriteBmp(from + "/4.bmp", 10, 10, kRed));
    // Files 1, 2 and 4 have the same size and colour and therefore the same bytes, so one sample
    // serves for all three. It must not be empty, or comparing with it would say nothing.
    const std::string small1 = mvtest::ReadFile(from + "/1.bmp");
    ASSERT_FALSE(small1.empty());
    Show(into);
    CStringList paths;
    for (const char* n : {"1.bmp", "2.bmp", "3.bmp", "4.bmp"})
        paths.AddTail((from + "/" + n).c_str());
    {
        FileSizeLimit limit(100000);
        ASSERT_TRUE(limit.set);
        // The return value is left alone, since part of the files arrive and one does not; the
        // checks below look at the folder.
        m_panel->DropFileList(paths, FALSE);
    }
    EXPECT_EQ(mvtest::ReadFile(into + "/1.bmp"), small1);
    EXPECT_EQ(mvtest::ReadFile(into + "/2.bmp"), small1);
    EXPECT_FALSE(fs::exists(into + "/3.bmp"));
    // Files of one drop do not depend on each other, so it carries on, unlike the transform batch,
    // which stops at its first failure.
    EXPECT_EQ(mvtest::ReadFile(into + "/4.bmp"), small1) << "the paste goes on past the failure";
    ASSERT_EQ(m_questions.size(), 1u) << "one message at the end";
    EXPECT_NE(m_questions[0].find("3.bmp"), std::string::npos) << m_questions[0];
    EXPECT_EQ(m_questions[0].find("4.bmp"), std::string::npos) << m_questions[0];
    // The source stays complete: 400 * 3 = 1200 bytes a row needs no padding, so the file has 1200
    // * 300 + 54 bytes.
    EXPECT_EQ(fs::file_size(from + "/3.bmp"), 400u * 300u * 3u + 54u);
    EXPECT_EQ(std::distance(fs::directory_iterator(into), fs::directory_iterator()), 3) << "no partial file";
}

// A progress window whose Cancel is pressed as soon as it shows.
class CCancelledProgress : public CProgressDlg {
protected:
    BOOL OnInitDialog() override
    {
        const BOOL r = CProgressDlg::OnInitDialog();
        // The click is posted and not sent, so it waits in the queue until the dialog has finished
        // its setup and messages are being handled. It has the form of a real button click: the
        // control's number with BN_CLICKED, and the button's window handle.
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_CANCEL_BUTTON, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(IDC_CANCEL_BUTTON)->m_hWnd));
        return r;
    }
};

class CCancellingPanel : public CImageBrowserDlg {
public:
    using CImageBrowserDlg::CImageBrowserDlg;
    // The panel asks this function for its progress window, which is how the test gets its own
    // window into an otherwise unchanged batch.
    CProgressDlg* NewBatchProgress() override { return new CCancelledProgress; }
};

TEST_F(BrowserFileCommandsTest, CancelStopsTheBatchAfterTheFileInHand)
{
    const std::string dir = mvtest::MakeTempDir("cancel");
    for (const char* n : {"a.bmp", "b.bmp", "c.bmp"})
        ASSERT_TRUE(WriteBmp(dir + "/" + n, 8, 8, kRed));
    // The fixture's own panel cannot be given another class, so this test puts a second one on the
    // same host and lets it use the same cache folder.
    auto* panel = new CCancellingPanel(&m_host);
    panel->m_strCacheRoot = m_panel->m_strCacheRoot;
    ASSERT_TRUE(panel->Create(&m_host));
    panel->ShowWindow(SW_SHOW);
    ASSERT_TRUE(panel->SetFolder(dir.c_str()));
    for (int i = 0; i < 3; ++i)
        panel->SelectItem(i, TRUE, FALSE);
    panel->BatchConvert("PNG");
    // The first file is complete on both counts, the PNG written and its source removed. The
    // cancel takes effect between files, so b and c are untouched.
    EXPECT_TRUE(fs::exists(dir + "/a.PNG"));
    EXPECT_FALSE(fs::exists(dir + "/a.bmp"));
    EXPECT_TRUE(fs::exists(dir + "/b.bmp"));
    EXPECT_TRUE(fs::exists(dir + "/c.bmp"));
    EXPECT_FALSE(fs::exists(dir + "/b.PNG"));
    // The list shows a.PNG, b.bmp and c.bmp.
    EXPECT_EQ(panel->m_files.GetCount(), 3);
    // The window is destroyed before its object is deleted, and before the fixture takes down the
    // host.
    panel->DestroyWindow();
    delete panel;
}

TEST(DropFilesBlock, PathsComeBackAndMalformedBlocksGiveNone)
{
    std::vector<CString> paths{"/a/b.jpg", "/c d/é.png"};
    HGLOBAL block = MvMakeDropFiles(paths);
    ASSERT_TRUE(block);
    // Index 0xFFFFFFFF asks for the number of files instead of a path.
    EXPECT_EQ(DragQueryFile(reinterpret_cast<HDROP>(block), 0xFFFFFFFFu, nullptr, 0), 2u);
    char buf[8];
    // The path has 11 bytes, as the accented letter takes two in UTF-8. A buffer of 8 receives 7
    // of them and a terminating zero, and the cut falls just behind that letter.
    EXPECT_EQ(DragQueryFile(reinterpret_cast<HDROP>(block), 1, buf, sizeof buf), 7u);
    EXPECT_STREQ(buf, "/c d/é");
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    // The bytes are copied out before DragFinish frees the block; the checks below work on this
    // copy.
    const std::string whole(bytes, GlobalSize(block));
    GlobalUnlock(block);
    DragFinish(reinterpret_cast<HDROP>(block));
    EXPECT_EQ(MvReadDropFiles(whole.data(), whole.size()), paths);

    // Wide paths, as other programs write them.
    DROPFILES head{};
    head.pFiles = sizeof head;
    head.fWide = TRUE;
    std::string wide(reinterpret_cast<const char*>(&head), sizeof head);
    // The text goes in as UTF-16, low byte first. The last character lies beyond the 16-bit range
    // and takes two units, which the reader must join again into the four UTF-8 bytes f0 9f 98 80.
    for (char16_t c : std::u16string(u"/x\u00e9\U0001F600"))
        wide += static_cast<char>(c & 0xFF), wide += static_cast<char>(c >> 8);
    // Two zero bytes end the path and two more end the list.
    wide += std::string(4, '\0');
    EXPECT_EQ(MvReadDropFiles(wide.data(), wide.size()), (std::vector<CString>{"/x\xc3\xa9\xf0\x9f\x98\x80"}));

    // Each block breaks a different bound: the head itself, the end of the last path, and the
    // offset at which the paths begin. All have to give an empty list, with no read past the given
    // size.
    struct Case {
        const char* what;
        std::string block;
    } bad[] = {
        {"shorter than its head", whole.substr(0, 10)},
        {"a path without its end", whole.substr(0, whole.size() - 3)},
        {"files beyond the block", [&] {
             std::string b = whole;
             // The first byte of the head is the low byte of the offset to the paths. Set to 0xF0
             // it points 240 bytes in, beyond the end of this short block.
             b[0] = static_cast<char>(0xF0);
             return b;
         }()},
    };
    for (const Case& c : bad)
        EXPECT_TRUE(MvReadDropFiles(c.block.data(), c.block.size()).empty()) << c.what;
}

} // namespace

namespace {

// The real rotation dialog that, once up, notes whether it got a preview and either types an
// angle and presses OK or cancels.
class AnsweredRotateDlg : public CRotateAngleDlg {
public:
    // The dialog keeps the pointer and not a copy, so the text must live as long as the dialog. A
    // null pointer means that the dialog is cancelled.
    AnsweredRotateDlg(CWnd* parent, const char* typed) : CRotateAngleDlg(parent), m_typed(typed) {}
    BOOL OnInitDialog() override
    {
        // The base class sets up its controls and the preview first; without that there would be
        // no edit field to type into and no preview to look for.
        const BOOL r = CRotateAngleDlg::OnInitDialog();
        m_bHadPreview = m_pPreview != nullptr;
        if (m_typed) {
            SetDlgItemText(kAngleEdit, m_typed);
            // The answer is given while the dialog is still being set up, so it closes without
            // waiting for any input.
            OnOK();
        } else {
            OnCancel();
        }
        return r;
    }
    const char* m_typed;
    bool m_bHadPreview = false;
};

} // namespace

TEST_F(BrowserFileCommandsTest, RotateByAChosenAngleTurnsThePictureAndItsCompanion)
{
    const std::string dir = mvtest::MakeTempDir("angle");
    // Three equal pictures: a is turned through the dialog, b is first left alone and then turned
    // freely, and ref is turned by the quarter-turn command as the measure for a.
    for (const char* n : {"a.bmp", "b.bmp", "ref.bmp"}) {
        ASSERT_TRUE(WriteHalves(dir + "/" + n, 40, 20));
        ASSERT_TRUE(WriteLeftRegion(dir + "/" + n, 40, 20));
    }
    CString reason;
    ASSERT_TRUE(CBrowserFileOps::TransformPicture((dir + "/ref.bmp").c_str(), (dir + "/ref.bmp").c_str(),
                                                  Request(BROWSER_ROTATE_90), reason));
    const std::string before = mvtest::ReadFile(dir + "/b.bmp");
    const std::string beforeRgn = mvtest::ReadFile(dir + "/b.bmp.rgn");
    Show(dir);
    ASSERT_EQ(m_panel->m_files.GetCount(), 3);

    // 90 typed turns a.bmp exactly as the quarter-turn command turned ref.bmp, region and all.
    m_panel->m_nCurrentItem = 0;
    AnsweredRotateDlg ninety(m_panel, "90");
    EXPECT_TRUE(m_panel->RotateByChosenAngle(ninety));
    EXPECT_TRUE(ninety.m_bHadPreview);
    const Picture turned = Load(dir + "/a.bmp"), ref = Load(dir + "/ref.bmp");
    // The sizes are asserted before pixels are read, so the coordinates below are known to fit
    // both pictures.
    ASSERT_EQ(turned.w, ref.w);
    ASSERT_EQ(turned.h, ref.h);
    EXPECT_EQ(turned.w, 20);
    // The turned picture is 20 x 40 with the border between the colours at row 20, so the two
    // points take one sample from each half.
    for (const POINT p : {POINT{10, 3}, POINT{10, 36}})
        EXPECT_TRUE(Near(PixelAt(turned.rows, turned.w, turned.h, p.x, p.y), PixelAt(ref.rows, ref.w, ref.h, p.x, p.y)))
            << p.x << "," << p.y;
    EXPECT_EQ(mvtest::ReadFile(dir + "/a.bmp.rgn"), mvtest::ReadFile(dir + "/ref.bmp.rgn"));

    // Cancel leaves the picture and its companion byte for byte.
    m_panel->m_nCurrentItem = 1;
    AnsweredRotateDlg cancelled(m_panel, nullptr);
    EXPECT_FALSE(m_panel->RotateByChosenAngle(cancelled));
    EXPECT_EQ(mvtest::ReadFile(dir + "/b.bmp"), before);
    EXPECT_EQ(mvtest::ReadFile(dir + "/b.bmp.rgn"), beforeRgn);

    // A free angle widens the picture to the turned outline: 40 x 20 by 30 degrees is about 45 x 37.
    AnsweredRotateDlg thirty(m_panel, "30");
    EXPECT_TRUE(m_panel->RotateByChosenAngle(thirty));
    const Picture wide = Load(dir + "/b.bmp");
    // The outline of a turned 40 x 20 rectangle is 40 * cos 30 + 20 * sin 30 = 34.6 + 10 = 44.6
    // wide and 40 * sin 30 + 20 * cos 30 = 20 + 17.3 = 37.3 high. The tolerance leaves room for
    // rounding at the edges.
    EXPECT_NEAR(wide.w, 45, 2);
    EXPECT_NEAR(wide.h, 37, 2);
    EXPECT_NE(mvtest::ReadFile(dir + "/b.bmp.rgn"), beforeRgn);
    // Neither the turns nor the cancel raised a message; for a bitmap there is no loss to ask
    // about.
    EXPECT_TRUE(m_questions.empty());
}

TEST_F(BrowserFileCommandsTest, RotateByAChosenAngleOfABrokenPictureSaysSoAndKeepsIt)
{
    const std::string dir = mvtest::MakeTempDir("anglebad");
    ASSERT_TRUE(WriteHalves(dir + "/c.bmp", 40, 20));
    std::string bytes = mvtest::ReadFile(dir + "/c.bmp");
    bytes.resize(60); // the head and a few bytes of the first row
    ASSERT_TRUE(mvtest::WriteFile(dir + "/c.bmp", bytes));
    Show(dir);
    ASSERT_EQ(m_panel->m_files.GetCount(), 1);
    m_panel->m_nCurrentItem = 0;
    AnsweredRotateDlg dlg(m_panel, "45");
    EXPECT_FALSE(m_panel->RotateByChosenAngle(dlg));
    // The flag starts out false, so this holds both when the dialog came up without a preview and
    // when it did not come up at all.
    EXPECT_FALSE(dlg.m_bHadPreview);
    EXPECT_EQ(mvtest::ReadFile(dir + "/c.bmp"), bytes);
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_NE(m_questions[0].find("c.bmp"), std::string::npos) << m_questions[0];
}

namespace {

std::string TestPhoto(const char* name)
{
    return std::string(MIROVEL_TEST_DATA) + "/" + name;
}

// A JPEG of w x h made at quality q from a two-coloured picture.
bool WriteJpeg(const std::string& path, int w, int h, int q)
{
    // The calls further up pass a colour in the last place and reach another WriteJpeg; this one
    // is chosen when the last argument is an int, the quality. The scratch bitmap is removed
    // whether or not the conversion worked.
    const std::string bmp = path + ".bmp";
    const bool ok = WriteHalves(bmp, w, h) && ThConvertFileToFile(bmp.c_str(), path.c_str(), q) == 1;
    fs::remove(bmp);
    return ok;
}

TEST(BrowserFileOps, JpegQuarterTurnsMoveItsBlocksAndOtherRewritesKeepItsQuality)
{
    const std::string dir = mvtest::MakeTempDir("jpeg turns");
    CString reason;
    // A photo's whole blocks: each turn is the block-wise one, and four right turns give back its
    // very pixels.
    const std::string photo = dir + "/lady bird.jpg";
    // The test works on a copy, since every transform below writes over its file.
    fs::copy_file(TestPhoto("LadyBirdCrop160x96.jpg"), photo);
    const Picture before = Load(photo);
    ASSERT_EQ(before.w, 160);
    // The twelve steps form four groups, and each ends where it began: four right turns, two
    // mirrorings across, two mirrorings top to bottom and four left turns. The sides 160 and 96
    // are multiples of 16, and stay so when swapped, so no step meets a partial block.
    for (int mode : {BROWSER_ROTATE_90, BROWSER_ROTATE_90, BROWSER_ROTATE_90, BROWSER_ROTATE_90, BROWSER_MIRROR_HORZ,
                     BROWSER_MIRROR_HORZ, BROWSER_MIRROR_VERT, BROWSER_MIRROR_VERT, BROWSER_ROTATE_MINUS_90,
                     BROWSER_ROTATE_MINUS_90, BROWSER_ROTATE_MINUS_90, BROWSER_ROTATE_MINUS_90}) {
        SCOPED_TRACE(mode);
        std::vector<BYTE> expected;
        const JpegQuarterTurn turn = mode == BROWSER_ROTATE_90         ? jpegRotateRight
                                     : mode == BROWSER_ROTATE_MINUS_90 ? jpegRotateLeft
                                     : mode == BROWSER_MIRROR_HORZ     ? jpegMirrorH
                                                                       : jpegMirrorV;
        // The expected bytes are made from the file as it stands before the step and go into
        // memory, not to disk. They have to be worked out first, because the transform on the next
        // line replaces that file.
        ASSERT_EQ(ThJpegLosslessTransform(photo.c_str(), turn, expected), JPEG_LOSSLESS_DONE);
        ASSERT_TRUE(CBrowserFileOps::TransformPicture(photo.c_str(), photo.c_str(), Request(mode), reason))
            << reason.GetString();
        EXPECT_EQ(mvtest::ReadFile(photo), std::string(expected.begin(), expected.end()));
    }
    const Picture after = Load(photo);
    EXPECT_EQ(after.w, 160);
    EXPECT_EQ(after.h, 96);
    EXPECT_TRUE(after.rows == before.rows) << "turned round and back, not one pixel changed";
    EXPECT_EQ(ThJpegQuality(photo.c_str()), 85);

    // Partial edge blocks: turned by decoding, and written at the photo's own quality.
    const std::string edge = dir + "/edge.jpg";
    // 150 is 18 * 8 + 6 and 90 is 11 * 8 + 2, so both sides end in a partial block, which cannot
    // be moved inside the picture as a whole.
    fs::copy_file(TestPhoto("LadyBirdCrop150x90.jpg"), edge);
    ASSERT_TRUE(CBrowserFileOps::TransformPicture(edge.c_str(), edge.c_str(), Request(BROWSER_ROTATE_90), reason));
    const Picture turned = Load(edge);
    EXPECT_EQ(turned.w, 90);
    EXPECT_EQ(turned.h, 150);
    // The quality is estimated from a newly encoded file here, so it may be off by a little; the
    // block-wise turns above have to give 85 exactly.
    EXPECT_NEAR(ThJpegQuality(edge.c_str()), 85, 2);

    // The other transforms of a JPEG keep its quality too.
    const struct {
        CTransformRequest request;
        const char* what;
    } others[] = {
        {Request(BROWSER_GRAY), "grey"},
        {Request(BROWSER_BW), "black and white"},
        {Request(BROWSER_RESIZE, 0, 30, 20), "resize"},
        {Request(BROWSER_ROTATE_ANGLE, 30), "free angle"},
    };
    for (const auto& o : others) {
        SCOPED_TRACE(o.what);
        const std::string made = dir + "/made.jpg";
        // The JPEG is made anew for each transform, so every one starts from quality 60 and none
        // builds on the result of another. 60 differs from the 75 used elsewhere in these tests,
        // so a fixed default would be noticed.
        ASSERT_TRUE(WriteJpeg(made, 50, 30, 60));
        ASSERT_TRUE(CBrowserFileOps::TransformPicture(made.c_str(), made.c_str(), o.request, reason));
        EXPECT_NEAR(ThJpegQuality(made.c_str()), 60, 2);
    }
}

TEST_F(BrowserFileCommandsTest, FilesIntoAFolderRemovedWhileShownAreRefusedAndNothingIsWritten)
{
    const std::string from = mvtest::MakeTempDir("gone-from"), parent = mvtest::MakeTempDir("gone-parent");
    ASSERT_TRUE(WriteBmp(from + "/a.bmp", 4, 4, kRed));
    ASSERT_TRUE(WriteLeftRegion(from + "/a.bmp", 4, 4));
    ASSERT_TRUE(WriteBmp(from + "/b.bmp", 4, 4, kBlue));
    std::vector<std::string> told;
    m_panel->m_onFolderGone = [&](const CString& folder) { told.emplace_back(folder.GetString()); };
    // Copied from the panel, for the paste.
    Show(from);
    m_panel->SelectItem(0, TRUE, FALSE);
    // The clipboard is filled once, while the source folder is shown; the paste in the first round
    // uses it after the panel has moved on to another folder.
    ASSERT_TRUE(m_panel->CopySelected());

    CStringList one, two;
    one.AddTail((from + "/a.bmp").c_str());
    two.AddTail((from + "/a.bmp").c_str());
    two.AddTail((from + "/b.bmp").c_str());
    // All five ways in share the same checks. Single files and pairs are both tried, and moves as
    // well as copies, as each could take its own path through the code.
    const struct {
        const char* what;
        std::function<BOOL()> run;
    } operations[] = {
        {"paste", [&] { return m_panel->PasteFiles(); }},
        {"copy dropped", [&] { return m_panel->DropFileList(one, FALSE); }},
        {"move dropped", [&] { return m_panel->DropFileList(one, TRUE); }},
        {"two copied", [&] { return m_panel->DropFileList(two, FALSE); }},
        {"two moved", [&] { return m_panel->DropFileList(two, TRUE); }},
    };
    for (const auto& op : operations) {
        SCOPED_TRACE(op.what);
        const std::string folder = parent + "/X";
        fs::create_directory(folder);
        Show(folder);
        // This call removes a directory only when it is empty and throws otherwise, so it also
        // shows that merely displaying the folder wrote nothing into it.
        fs::remove(folder); // removed from the shell while the panel shows it
        m_questions.clear();
        told.clear();
        EXPECT_FALSE(op.run());
        EXPECT_FALSE(fs::exists(folder)) << "no file, and no folder made again, in its place";
        // The sources must all be there after the moves too: a file may leave its place only once
        // it has arrived.
        EXPECT_TRUE(fs::exists(from + "/a.bmp") && fs::exists(from + "/a.bmp.rgn") && fs::exists(from + "/b.bmp"));
        ASSERT_EQ(m_questions.size(), 1u);
        EXPECT_NE(m_questions[0].find(folder), std::string::npos) << m_questions[0];
        EXPECT_NE(m_questions[0].find("is gone"), std::string::npos) << m_questions[0];
        // Exactly one notice with exactly this folder. The list was cleared before the operation,
        // so nothing from an earlier round can stand in for it.
        EXPECT_EQ(told, std::vector<std::string>{folder});
        EXPECT_EQ(m_panel->m_files.GetCount(), 0);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(parent), fs::directory_iterator()), 0);
}

TEST_F(BrowserFileCommandsTest, MessagesNameTheFileAndSayWhatIsWrongWithIt)
{
    const std::string dir = mvtest::MakeTempDir("says");
    ASSERT_TRUE(WriteHalves(dir + "/gone.jpg", 16, 8));
    ASSERT_TRUE(WriteHalves(dir + "/renamed.jpg", 16, 8));
    ASSERT_TRUE(mvtest::WriteFile(dir + "/junk.jpg", "no picture here"));
    ASSERT_TRUE(mvtest::WriteFile(dir + "/empty.jpg", ""));
    // Changed by others after the panel listed them: the list then follows the disk.
    const struct {
        const char* name;
        const char* cause;
        std::function<void()> meanwhile;
        const char* listedAfter; // the name the list shows in its place, empty when none
    } cases[] = {
        {"gone.jpg", "is gone", [&] { fs::remove(dir + "/gone.jpg"); }, ""},
        {"renamed.jpg", "is gone", [&] { fs::rename(dir + "/renamed.jpg", dir + "/other name.jpg"); },
         "other name.jpg"},
        {"junk.jpg", "is not a picture", [] {}, "junk.jpg"},
        {"empty.jpg", "is empty", [] {}, "empty.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is shown first and changed after that, so at the moment of the command the
        // panel still lists what is no longer on the disk.
        Show(dir);
        c.meanwhile();
        // The item is looked up by name, because the files before it change from case to case and
        // with them the positions. The -1 makes a missing name fail at the assertion below instead
        // of turning some other file.
        m_panel->m_nCurrentItem = -1;
        for (int i = 0; i < m_panel->m_files.GetCount(); ++i)
            if (std::string(m_panel->m_files.GetAt(i)->m_pszName) == c.name)
                m_panel->m_nCurrentItem = i;
        ASSERT_GE(m_panel->m_nCurrentItem, 0);
        m_questions.clear();
        // The result is the number of files changed, none here.
        EXPECT_EQ(m_panel->TransformFile(BROWSER_ROTATE_90, 0, 0, 0, FALSE, FALSE), 0);
        ASSERT_EQ(m_questions.size(), 1u);
        EXPECT_NE(m_questions[0].find(dir + "/" + c.name), std::string::npos) << m_questions[0];
        EXPECT_NE(m_questions[0].find(c.cause), std::string::npos) << m_questions[0];
        const std::vector<std::string> listed = ListedNames(*m_panel);
        // The old name is expected once when the file is still there under it, and not at all when
        // it was removed or renamed. Counting also catches an entry that is listed twice.
        EXPECT_EQ(std::count(listed.begin(), listed.end(), c.name), std::string(c.listedAfter) == c.name ? 1 : 0);
        if (*c.listedAfter)
            EXPECT_EQ(std::count(listed.begin(), listed.end(), c.listedAfter), 1);
    }
    EXPECT_EQ(mvtest::ReadFile(dir + "/junk.jpg"), "no picture here");
    EXPECT_EQ(mvtest::ReadFile(dir + "/empty.jpg"), "");
    EXPECT_FALSE(fs::exists(dir + "/gone.jpg"));
}

TEST_F(BrowserFileCommandsTest, RenamingToTheSameNameSaysNothingAndTheHeadingsAreEnglish)
{
    const std::string dir = mvtest::MakeTempDir("same");
    ASSERT_TRUE(WriteBmp(dir + "/a.bmp", 4, 4, kRed));
    ASSERT_TRUE(WriteLeftRegion(dir + "/a.bmp", 4, 4));
    Show(dir);
    CString reason;
    // The target name exists, but it is the file itself, so the check for a taken name must not
    // refuse it or the companion.
    EXPECT_TRUE(CBrowserFileOps::RenameInFolder(dir.c_str(), "a.bmp", "a.bmp", reason)) << reason.GetString();
    EXPECT_TRUE(m_panel->RenameItem(0, "a.bmp"));
    EXPECT_TRUE(m_questions.empty());
    EXPECT_TRUE(fs::exists(dir + "/a.bmp") && fs::exists(dir + "/a.bmp.rgn"));

    std::vector<std::string> headings;
    // The number of columns is not assumed: the loop ends when GetColumn fails for the first index
    // past the last, so an extra column would show up in the comparison.
    for (int i = 0;; ++i) {
        char text[64] = {};
        LVCOLUMN col{};
        col.mask = LVCF_TEXT;
        col.pszText = text;
        col.cchTextMax = sizeof text;
        if (!m_panel->m_listReport.GetColumn(i, &col))
            break;
        headings.emplace_back(text);
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"Name", "Size", "Type", "Date Modified"}));
}

} // namespace

namespace {

// The size the report list shows for an item, as a plain number.
std::string ListedSize(CImageBrowserDlg& panel, int item)
{
    // Column 1 is the size. Its thousands separators are removed so that the text can be compared
    // with a plain number: 12,345 becomes 12345.
    std::string text = panel.m_listReport.GetItemText(item, 1).GetString();
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    return text;
}

std::set<uint32_t> Colours(const Picture& pic)
{
    std::set<uint32_t> colours;
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) {
            const Bgr c = PixelAt(pic.rows, pic.w, pic.h, x, y);
            // The three bytes are packed into one number, blue lowest and red highest, so that the
            // set counts each distinct colour once.
            colours.insert(c.b | (c.g << 8) | (static_cast<uint32_t>(c.r) << 16));
        }
    return colours;
}

} // namespace

// A turn to the right and back to the left through the browser's commands, on JPEGs of each
// colour sampling, of whole blocks or not, tagged with an orientation or not, and on a GIF, a PNG
// and a TIFF: where the format allows it the pictures come back pixel for pixel without a word;
// otherwise the user is asked first and the file keeps its colour sampling and quality. The list
// shows each file's size on disk after every turn.
TEST_F(BrowserFileCommandsTest, TurnsKeepEveryPixelWhereTheyCanAndTheQualityWhereTheyCannot)
{
    // Sides of 64 and 48 are multiples of both 8 and 16, so they hold whole blocks in every
    // sampling used here, while 61 and 45 leave a remainder either way. A lossy count of 2 means
    // that both the turn and the turn back have to encode again.
    const struct Case {
        const char* name;
        int w, h;
        int lumaH, lumaV; // colour sampling; 0 for the other formats
        int tag;          // orientation tag, 1 upright
        int lossy;        // turns that must encode the picture again
    } cases[] = {
        {"444 whole blocks.jpg", 64, 48, 1, 1, 1, 0},
        {"420 whole blocks.jpg", 64, 48, 2, 2, 1, 0},
        {"444 edge blocks.jpg", 61, 45, 1, 1, 1, 2},
        {"420 edge blocks.jpg", 61, 45, 2, 2, 1, 2},
        {"422 edge blocks.jpg", 61, 45, 2, 1, 1, 2},
        {"444 whole blocks tagged.jpg", 64, 48, 1, 1, 6, 0},
        {"420 whole blocks tagged.jpg", 64, 48, 2, 2, 3, 0},
        // Stored turned left: the right turn only makes the tag upright; the left one must re-encode.
        {"420 edge blocks tagged.jpg", 61, 45, 2, 2, 8, 1},
        {"palette.gif", 32, 16, 0, 0, 1, 0},
        {"photo.png", 61, 45, 0, 0, 1, 0},
        {"photo.tif", 61, 45, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = mvtest::MakeTempDir("turns");
        const std::string path = dir + "/" + c.name;
        const bool jpeg = c.lumaH > 0;
        // For the other formats the sampling fields are 0, which no encoder could use, so 2 x 2
        // stands in. The JPEG made with it is then only the source for the conversion further
        // down.
        const std::string stored =
            jpegtest::Encode(jpegtest::Pattern(c.w, c.h), 90, c.lumaH ? c.lumaH : 2, c.lumaV ? c.lumaV : 2);
        if (jpeg) {
            ASSERT_TRUE(mvtest::WriteFile(path, jpegtest::WithOrientation(stored, c.tag)));
        } else if (ThFindType(path.c_str()) == DIB_TYPE_GIF) {
            ASSERT_TRUE(mvtest::WriteFile(path, dibtest::FullPaletteGif()));
        } else {
            ASSERT_TRUE(mvtest::WriteFile(dir + "/made.jpg", stored));
            ASSERT_EQ(ThConvertFileToFile((dir + "/made.jpg").c_str(), path.c_str(), 90), 1);
            // The scratch JPEG is removed before the folder is shown, as the panel must list
            // exactly one file.
            fs::remove(dir + "/made.jpg");
        }
        const std::string original = mvtest::ReadFile(path);
        const Picture before = Load(path);
        // What the viewer sees and not what is stored: the decoded pixels are brought upright by
        // the orientation tag. This is the measure at the end, when the tag has to read 1.
        const jpegtest::Rgb shownBefore =
            jpeg ? jpegtest::Shown(jpegtest::DecodeSymmetric(original), c.tag) : jpegtest::Rgb{};
        // Makes sure that the picture really uses a full palette, which leaves no free entry for a
        // colour added on the way.
        if (ThFindType(path.c_str()) == DIB_TYPE_GIF)
            ASSERT_EQ(Colours(before).size(), 256u);

        Show(dir);
        // ListedSize reads the report list, so the panel is switched to the details view first.
        m_panel->SendMessage(WM_COMMAND, CImageBrowserDlg::ID_BROWSER_VIEW_DETAILS, 0);
        ASSERT_EQ(m_panel->m_files.GetCount(), 1);
        m_questions.clear();
        for (UINT command :
             {CImageBrowserDlg::ID_BROWSER_ROTATE_90, CImageBrowserDlg::ID_BROWSER_ROTATE_MINUS_90}) {
            m_panel->m_nCurrentItem = 0;
            m_panel->SendMessage(WM_COMMAND, command, 0);
            EXPECT_EQ(ListedSize(*m_panel, 0), std::to_string(fs::file_size(path)));
            if (jpeg) {
                // Turned a quarter, the colour detail lies across where it lay along.
                const bool turned = command == CImageBrowserDlg::ID_BROWSER_ROTATE_90;
                // A right turn swaps the two sampling factors and the turn back restores them.
                // Only the 4:2:2 case can show it: 2 x 1 becomes 1 x 2 and then 2 x 1 again, while
                // the others are the same both ways.
                EXPECT_EQ(jpegtest::ReadSampling(mvtest::ReadFile(path)),
                          (jpegtest::Sampling{3, turned ? c.lumaV : c.lumaH, turned ? c.lumaH : c.lumaV}));
                EXPECT_EQ(ThJpegQuality(path.c_str()), 90);
            }
        }
        // Asked exactly before each turn that loses, and the question names the file.
        EXPECT_EQ(static_cast<int>(m_questions.size()), c.lossy);
        for (const std::string& q : m_questions)
            EXPECT_NE(q.find(c.name), std::string::npos) << q;
        if (jpeg) {
            const std::string bytes = mvtest::ReadFile(path);
            const jpegtest::Rgb after = jpegtest::DecodeSymmetric(bytes);
            EXPECT_EQ(dibcore_io::FileOrientation(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(),
                                                  DIB_TYPE_JPEG),
                      1);
            if (c.lossy == 0) {
                EXPECT_TRUE(after.px == shownBefore.px && after.w == shownBefore.w)
                    << "not one pixel changed";
            } else {
                // Standing as it stood: far nearer the picture than to it mirrored or upside down.
                const double psnr = jpegtest::Psnr(shownBefore, after);
                for (int wrong : {2, 3, 4})
                    EXPECT_GT(psnr, jpegtest::Psnr(jpegtest::Shown(shownBefore, wrong), after) + 3) << wrong;
            }
        } else {
            const Picture after = Load(path);
            EXPECT_EQ(after.w, before.w);
            EXPECT_TRUE(after.rows == before.rows) << "not one pixel changed";
        }
    }
}

// Declining the question leaves the file byte for byte.
TEST_F(BrowserFileCommandsTest, ALossyTurnThatIsDeclinedChangesNothing)
{
    const std::string dir = mvtest::MakeTempDir("declined");
    const std::string path = dir + "/edge.jpg";
    ASSERT_TRUE(mvtest::WriteFile(path, jpegtest::Encode(jpegtest::Pattern(61, 45), 85, 1, 1)));
    const std::string original = mvtest::ReadFile(path);
    Show(dir);
    int asked = 0;
    // This hook takes the place of the fixture's, so m_questions stays empty and the test counts
    // for itself. It answers No, which the fixture's hook has no means of doing for a message box.
    MvSetModalHook([&](MvModalQuestion& q) {
        asked += q.kind == MV_MODAL_MESSAGEBOX;
        return q.kind == MV_MODAL_MESSAGEBOX ? IDNO : MV_MODAL_ASK_USER;
    });
    m_panel->m_nCurrentItem = 0;
    EXPECT_EQ(m_panel->TransformFile(BROWSER_MIRROR_VERT, 0, 0, 0, FALSE, FALSE), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(mvtest::ReadFile(path), original);
}

// After the browser's own commands change a file, the list stands as the files on disk do: its
// sizes and its order, with the changed file still selected.
TEST_F(BrowserFileCommandsTest, TheListFollowsTheFilesItsOwnCommandsChange)
{
    const std::string dir = mvtest::MakeTempDir("follows");
    ASSERT_TRUE(WriteBmp(dir + "/a.bmp", 8, 8, kRed));
    ASSERT_TRUE(WriteBmp(dir + "/b.bmp", 16, 16, kBlue));
    Show(dir);
    m_panel->SendMessage(WM_COMMAND, CImageBrowserDlg::ID_BROWSER_VIEW_DETAILS, 0);
    m_panel->SendMessage(WM_COMMAND, CImageBrowserDlg::ID_BROWSER_SORT_SIZE, 0);
    auto listed = [this] { return ListedNames(*m_panel); };
    // The lookup goes by name because the rows change places; an index would tell about whichever
    // file happens to be there now.
    auto selected = [this](const std::string& name) {
        for (int i = 0; i < m_panel->m_listReport.GetItemCount(); ++i)
            if (name == m_panel->m_listReport.GetItemText(i, 0).GetString())
                return (m_panel->m_listReport.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) != 0;
        return false;
    };
    ASSERT_EQ(listed(), (std::vector<std::string>{"a.bmp", "b.bmp"}));

    // a.bmp grows past b.bmp: the size sort puts it last.
    m_panel->SelectItem(0, TRUE, FALSE);
    m_panel->m_nCurrentItem = 0;
    // The 8 x 8 bitmap has 54 + 24 * 8 = 246 bytes and the 16 x 16 one 54 + 48 * 16 = 822. At 40 x
    // 40 the first grows to 54 + 120 * 40 = 4854 and has to pass the second.
    ASSERT_EQ(m_panel->TransformFile(BROWSER_RESIZE, 0, 40, 40, FALSE, FALSE), 1);
    EXPECT_EQ(listed(), (std::vector<std::string>{"b.bmp", "a.bmp"}));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(ListedSize(*m_panel, i), std::to_string(fs::file_size(dir + "/" + listed()[i])));
    EXPECT_TRUE(selected("a.bmp"));
    EXPECT_FALSE(selected("b.bmp"));
    EXPECT_EQ(m_panel->m_nCurrentItem, 1) << "the current item follows its file";

    // Renamed in place under the name sort, b.bmp takes its new name's place.
    m_panel->SendMessage(WM_COMMAND, CImageBrowserDlg::ID_BROWSER_SORT_NAME, 0);
    ASSERT_EQ(listed(), (std::vector<std::string>{"a.bmp", "b.bmp"}));
    // A digit sorts before a letter, so the renamed item has to move from the second row to the
    // first.
    ASSERT_TRUE(m_panel->RenameItem(1, "0.bmp"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"0.bmp", "a.bmp"}));
}

namespace {

// Writes 16 bits in either byte order: 0x1234 gives 34 12 when le is true and 12 34 otherwise. The
// EXIF block uses the first, JPEG lengths the second. Higher bits are dropped.
void AddShort(std::string& s, unsigned v, bool le = true)
{
    s += static_cast<char>(le ? v & 0xFF : (v >> 8) & 0xFF);
    s += static_cast<char>(le ? (v >> 8) & 0xFF : v & 0xFF);
}

// The same for 32 bits. The PNG code further down uses it with the high byte first.
void AddLong(std::string& s, uint32_t v, bool le = true)
{
    for (int k = 0; k < 4; ++k)
        s += static_cast<char>(le ? (v >> (8 * k)) & 0xFF : (v >> (8 * (3 - k))) & 0xFF);
}

// A JPEG segment: marker, length, body.
std::string Segment(unsigned char marker, const std::string& body)
{
    std::string s("\xFF", 1);
    s += static_cast<char>(marker);
    // The length counts its own two bytes but not the marker, and stands high byte first: a body
    // of 10 bytes gives 00 0C. As it has 16 bits, a body may have at most 65533 bytes.
    AddShort(s, static_cast<unsigned>(body.size() + 2), false);
    return s + body;
}

// A little-endian EXIF block: orientation, date taken, artist and description in the first
// directory, a second directory naming a thumbnail (a small JPEG of its own).
std::string ExifBlock(int orientation, const std::string& thumbnail)
{
    // EXIF text fields are stored and counted with their closing zero, which has to be added by
    // hand since std::string does not count it. The three take 20, 9 and 20 bytes.
    const std::string date = std::string("2024:05:06 07:08:09") + '\0', artist = std::string("Ada Lens") + '\0',
                      description = std::string("Garden path at dawn") + '\0';
    const uint32_t ifd0 = 8, entries0 = 4;
    // All offsets are counted from the byte order mark, not from the Exif prefix. A directory has
    // a 2-byte count, 12 bytes for each entry and a 4-byte link. So the texts begin at 8 + 2 + 48
    // + 4 = 62, the second directory at 62 + 49 = 111 and the thumbnail at 111 + 2 + 24 + 4 = 141.
    const uint32_t data0 = ifd0 + 2 + entries0 * 12 + 4;
    const uint32_t ifd1 = data0 + static_cast<uint32_t>(date.size() + artist.size() + description.size());
    const uint32_t thumbAt = ifd1 + 2 + 2 * 12 + 4;
    std::string t("II*\0", 4);
    AddLong(t, ifd0);
    AddShort(t, entries0);
    // An entry is 12 bytes: tag, type, count and a last field that holds the value itself when it
    // fits into four bytes and otherwise the offset of the data.
    auto entry = [&t](unsigned tag, unsigned type, uint32_t count, uint32_t value) {
        AddShort(t, tag);
        AddShort(t, type);
        AddLong(t, count);
        AddLong(t, value);
    };
    // Entries stand in rising order of their tags, as the format asks, which is not the order of
    // the texts behind them. The description comes first here but last in the data, at 62 + 20 + 9
    // = 91.
    entry(0x010E, 2, static_cast<uint32_t>(description.size()), data0 + static_cast<uint32_t>(date.size() + artist.size()));
    entry(0x0112, 3, 1, static_cast<uint32_t>(orientation));
    entry(0x0132, 2, static_cast<uint32_t>(date.size()), data0);
    entry(0x013B, 2, static_cast<uint32_t>(artist.size()), data0 + static_cast<uint32_t>(date.size()));
    AddLong(t, ifd1);
    // The texts have to follow in this very order, since the offsets above were worked out from
    // it.
    t += date + artist + description;
    AddShort(t, 2);
    // The two entries give the thumbnail's offset and its length in bytes. The zero after them
    // says that no further directory follows.
    entry(0x0201, 4, 1, thumbAt);
    entry(0x0202, 4, 1, static_cast<uint32_t>(thumbnail.size()));
    AddLong(t, 0);
    t += thumbnail;
    return std::string("Exif\0\0", 6) + t;
}

// The descriptions a JPEG's header holds, as the file has them.
struct JpegDescriptions {
    std::string exif, icc, xmp, comment;
    // The starting value means that no link was read, which differs from 0, a directory that was
    // read and names no successor.
    uint32_t nextDirectory = 0xFFFFFFFF; // the first EXIF directory's link to the thumbnail's
};

// Message boxes answered with answer as it stands when each comes up, their texts kept in asked.
void AnswerMessages(std::vector<std::string>& asked, const int& answer)
{
    // Both arguments are held by reference, so they must outlive the hook's use and a plain
    // constant must not be passed for answer. In return a test can change its variable between two
    // commands and the next box gets the new answer.
    MvSetModalHook([&asked, &answer](MvModalQuestion& q) {
        if (q.kind != MV_MODAL_MESSAGEBOX)
            return MV_MODAL_ASK_USER;
        asked.push_back(q.text.GetString());
        return answer;
    });
}

JpegDescriptions ReadDescriptions(const std::string& jpeg)
{
    JpegDescriptions d;
    // The walk starts behind the two bytes that open a JPEG and goes from marker to marker. It
    // ends at anything that does not begin with 0xFF, or when fewer than the four bytes of marker
    // and length remain.
    for (size_t i = 2; i + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[i]) == 0xFF;) {
        const unsigned char marker = static_cast<unsigned char>(jpeg[i + 1]);
        // 0xDA starts the compressed picture data, which is not divided into segments with
        // lengths, so the walk cannot go on past it.
        if (marker == 0xDA)
            break;
        const size_t len = (static_cast<unsigned char>(jpeg[i + 2]) << 8) | static_cast<unsigned char>(jpeg[i + 3]);
        const std::string body = jpeg.substr(i + 4, len - 2);
        // EXIF and XMP share the marker 0xE1 and are told apart by how the body begins; rfind with
        // position 0 tests for a prefix. Should a kind occur twice, the last one is kept.
        if (marker == 0xE1 && body.rfind(std::string("Exif\0\0", 6), 0) == 0)
            d.exif = body;
        else if (marker == 0xE1)
            d.xmp = body;
        else if (marker == 0xE2)
            d.icc = body;
        else if (marker == 0xFE)
            d.comment = body;
        // The stored length includes its own two bytes, so the step is the marker's two plus len,
        // while the body taken above is len - 2.
        i += 2 + len;
    }
    if (d.exif.size() > 16) {
        // Skips the 6-byte Exif prefix, so that offsets in the block can be used as indexes into
        // t. The numbers are read low byte first, as ExifBlock writes them.
        const auto* t = reinterpret_cast<const unsigned char*>(d.exif.data() + 6);
        const uint32_t ifd0 = t[4] | (t[5] << 8) | (t[6] << 16) | (static_cast<uint32_t>(t[7]) << 24);
        // The link to the next directory stands right behind the entries. For the block built here
        // that is 8 + 2 + 4 * 12 = 58, where ExifBlock has put 111.
        const size_t next = ifd0 + 2 + (t[ifd0] | (t[ifd0 + 1] << 8)) * 12;
        if (next + 4 <= d.exif.size() - 6)
            d.nextDirectory = t[next] | (t[next + 1] << 8) | (t[next + 2] << 16) | (static_cast<uint32_t>(t[next + 3]) << 24);
    }
    return d;
}

} // namespace

// A turn that has to encode a JPEG again keeps what the file says about the picture: every EXIF
// field, the comment, the colour profile and the XMP block; the orientation then says upright and
// the thumbnail of the old picture is left out. The question says so before anything changes.
TEST_F(BrowserFileCommandsTest, AReencodedTurnKeepsTheDescriptionsOfTheJpeg)
{
    const std::string dir = mvtest::MakeTempDir("descriptions");
    const std::string path = dir + "/dawn.jpg";
    const jpegtest::Rgb stored = jpegtest::Pattern(61, 45);
    const std::string plain = jpegtest::Encode(stored, 90, 2, 2);
    const std::string thumbnail = jpegtest::Encode(jpegtest::Pattern(8, 6), 50, 2, 2);
    // The profile's prefix is its name with a closing zero, 12 bytes, then the number of this
    // piece and the number of pieces, both 1. The length of 14 has to be given, as the text
    // contains a zero.
    std::string icc = std::string("ICC_PROFILE\0\x01\x01", 14);
    // Since 7 is odd, 256 steps in a row give every byte value once, so 300 bytes include zeros
    // and 0xFF, which careless copying would alter.
    for (int i = 0; i < 300; ++i)
        icc += static_cast<char>(i * 7 + 3);
    const std::string xmp = std::string("http://ns.adobe.com/xap/1.0/\0", 29) +
                            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:Description rating=\"4\"/></x:xmpmeta>";
    const std::string comment = "shot from the east gate";
    // The segments go in right behind the two opening bytes, before those that the encoder wrote.
    // Orientation 6 makes the stored picture one that is shown turned.
    const std::string original = plain.substr(0, 2) + Segment(0xE1, ExifBlock(6, thumbnail)) + Segment(0xE2, icc) +
                                 Segment(0xE1, xmp) + Segment(0xFE, comment) + plain.substr(2);
    ASSERT_TRUE(mvtest::WriteFile(path, original));
    const JpegDescriptions before = ReadDescriptions(original);
    // Confirms that the source does name a thumbnail directory; otherwise the zero expected after
    // the turn would prove nothing.
    ASSERT_NE(before.nextDirectory, 0u);
    Show(dir);
    std::vector<std::string> asked;
    // A named variable, because the hook keeps a reference to it.
    const int yes = IDYES;
    AnswerMessages(asked, yes);
    m_panel->m_nCurrentItem = 0;
    // Stored turned right, mirrored top to bottom: the blocks at the edges would move inside.
    ASSERT_EQ(m_panel->TransformFile(BROWSER_MIRROR_VERT, 0, 0, 0, FALSE, FALSE), 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("dawn.jpg"), std::string::npos);
    EXPECT_NE(asked[0].find("EXIF"), std::string::npos) << "the question names what changes: " << asked[0];

    const std::string turned = mvtest::ReadFile(path);
    ASSERT_NE(turned, original);
    const JpegDescriptions after = ReadDescriptions(turned);
    for (const char* field : {"2024:05:06 07:08:09", "Ada Lens", "Garden path at dawn"})
        EXPECT_NE(after.exif.find(field), std::string::npos) << field;
    EXPECT_EQ(after.icc, before.icc);
    EXPECT_EQ(after.xmp, before.xmp);
    EXPECT_EQ(after.comment, comment);
    EXPECT_EQ(after.nextDirectory, 0u) << "the old thumbnail is no longer named";
    EXPECT_EQ(dibcore_io::FileOrientation(reinterpret_cast<const BYTE*>(turned.data()), turned.size(), DIB_TYPE_JPEG),
              1);
    // Shown as it was shown, mirrored: far nearer that than the unmirrored picture.
    const jpegtest::Rgb shownMirrored = jpegtest::Shown(jpegtest::Shown(stored, 6), 4);
    const jpegtest::Rgb now = jpegtest::DecodeSymmetric(turned);
    EXPECT_GT(jpegtest::Psnr(shownMirrored, now), jpegtest::Psnr(jpegtest::Shown(stored, 6), now) + 3);
    EXPECT_EQ(jpegtest::ReadSampling(turned), (jpegtest::Sampling{3, 2, 2}));
}

// Rotate by an angle asks before it encodes a JPEG again, as the other turns do; No keeps the file.
TEST_F(BrowserFileCommandsTest, RotateByAnAngleAsksBeforeItEncodesAJpegAgain)
{
    const std::string dir = mvtest::MakeTempDir("angle-asks");
    const std::string path = dir + "/whole.jpg";
    ASSERT_TRUE(mvtest::WriteFile(path, jpegtest::Encode(jpegtest::Pattern(64, 48), 90, 2, 2)));
    const std::string original = mvtest::ReadFile(path);
    Show(dir);
    std::vector<std::string> asked;
    // Not a constant: the hook reads it each time a box comes up, so setting it to IDYES further
    // down changes the later answers.
    int answer = IDNO;
    AnswerMessages(asked, answer);
    m_panel->m_nCurrentItem = 0;
    AnsweredRotateDlg declined(m_panel, "30");
    EXPECT_FALSE(m_panel->RotateByChosenAngle(declined));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("whole.jpg"), std::string::npos) << asked[0];
    EXPECT_EQ(mvtest::ReadFile(path), original);

    // A whole quarter turn typed as an angle moves the blocks: nothing to ask.
    asked.clear();
    AnsweredRotateDlg quarter(m_panel, "90");
    EXPECT_TRUE(m_panel->RotateByChosenAngle(quarter));
    EXPECT_TRUE(asked.empty()) << asked.front();
    // The sides are swapped: 64 x 48 is now 48 x 64, the starting point for the last rotation.
    EXPECT_EQ(jpegtest::DecodeSymmetric(mvtest::ReadFile(path)).w, 48);

    answer = IDYES;
    AnsweredRotateDlg agreed(m_panel, "30");
    EXPECT_TRUE(m_panel->RotateByChosenAngle(agreed));
    EXPECT_EQ(asked.size(), 1u);
    // Turned by 30 degrees, 48 x 64 needs about 48 * 0.87 + 64 * 0.5 = 74 columns, so a width
    // above 48 shows that the file was written this time.
    EXPECT_GT(jpegtest::DecodeSymmetric(mvtest::ReadFile(path)).w, 48);
}

// A read-only file says so before any dialog; the loss question answered No leaves it exactly as it
// was, its mode and its modification and change times to the nanosecond included. Yes then writes it.
TEST_F(BrowserFileCommandsTest, AReadOnlyFileDeclinedKeepsItsModeAndTimes)
{
    const std::string dir = mvtest::MakeTempDir("ro-times");
    const std::string path = dir + "/edge.jpg";
    ASSERT_TRUE(mvtest::WriteFile(path, jpegtest::Encode(jpegtest::Pattern(61, 45), 85, 2, 2)));
    const std::string original = mvtest::ReadFile(path);
    // Times in the past with odd nanoseconds, so that both a fresh write and a copy rounded to
    // whole seconds or microseconds would show.
    const timespec times[2] = {{1600000000, 123456789}, {1600000100, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    struct stat before {};
    // Taken after chmod, because chmod itself moves the change time; from here on nothing but the
    // command may touch the file.
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    Show(dir);
    int answer = IDNO;
    std::vector<std::string> seen; // what came up, in order
    // One list for both kinds, so that the order in which they come up can be checked along with
    // the texts. Boxes with Yes and No get the current answer and plain notices get OK.
    MvSetModalHook([&](MvModalQuestion& q) {
        if (q.kind == MV_MODAL_FILEDIALOG) {
            seen.push_back("file dialog");
            q.fileName = path.c_str(); // the same name: replace it
            return IDOK;
        }
        if (q.kind != MV_MODAL_MESSAGEBOX)
            return MV_MODAL_ASK_USER;
        seen.push_back(q.text.GetString());
        return (q.type & MB_YESNO) ? answer : IDOK;
    });
    m_panel->m_nCurrentItem = 0;
    EXPECT_EQ(m_panel->TransformFile(BROWSER_MIRROR_VERT, 0, 0, 0, FALSE, FALSE), 0);
    // First the notice that the file is read-only, then the dialog asking where to save, and last
    // the question about the loss.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NE(seen[0].find("edge.jpg is read-only"), std::string::npos) << seen[0];
    EXPECT_EQ(seen[1], "file dialog");
    EXPECT_NE(seen[2].find("without loss"), std::string::npos) << seen[2];
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // The mask drops the bits for the kind of file and leaves the permissions.
    EXPECT_EQ(after.st_mode & 07777, 0444u);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // The change time cannot be set by a program, unlike the modification time. If it is
    // unchanged, the mode was not switched even for a moment.
    EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec) << "not even chmod-ed and back";
    EXPECT_EQ(mvtest::ReadFile(path), original);

    answer = IDYES;
    seen.clear();
    m_panel->m_nCurrentItem = 0;
    EXPECT_EQ(m_panel->TransformFile(BROWSER_MIRROR_VERT, 0, 0, 0, FALSE, FALSE), 1);
    EXPECT_EQ(seen.size(), 3u);
    // Choosing the file's own name and agreeing to the loss replaces it, and the result can be
    // written to afterwards.
    EXPECT_NE(mvtest::ReadFile(path), original);
    EXPECT_EQ(::access(path.c_str(), W_OK), 0);
}

namespace {

// The CRC that PNG uses, one bit at a time from the low end. The bracket 0 - (c & 1) is all ones
// when the lowest bit is set and zero otherwise, so the polynomial is applied without a branch.
uint32_t Crc32(const std::string& s)
{
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// The length counts the data alone, while the checksum covers the type and the data. Both are
// stored high byte first, and type must have four characters.
std::string PngChunk(const char* type, const std::string& data)
{
    std::string s;
    AddLong(s, static_cast<uint32_t>(data.size()), false);
    const std::string body = std::string(type, 4) + data;
    s += body;
    AddLong(s, Crc32(body), false);
    return s;
}

// An 8-bit palette PNG of the indexes (w x h, top row first), its rows stored without compression.
std::string PalettePng(int w, int h, const std::vector<unsigned char>& rgb, const std::vector<int>& indexes)
{
    std::string raw;
    for (int y = 0; y < h; ++y) {
        // Each row begins with a filter byte, and 0 means the bytes are stored as they are. A 7 x
        // 4 picture thus gives (1 + 7) * 4 = 32 bytes.
        raw += '\0';
        for (int x = 0; x < w; ++x)
            raw += static_cast<char>(indexes[static_cast<size_t>(y) * w + x]);
    }
    // The Adler-32 sum that closes a zlib stream, taken over the uncompressed bytes. b goes into
    // the upper half and a into the lower one.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    std::string z("\x78\x01", 2);
    z += '\x01'; // one final stored block
    // A stored block gives its length and then the same number with all bits inverted, both low
    // byte first: 32 is 20 00 followed by DF FF. With 16 bits the rows may take at most 65535
    // bytes.
    AddShort(z, static_cast<unsigned>(raw.size()));
    AddShort(z, static_cast<unsigned>(~raw.size() & 0xFFFF));
    z += raw;
    AddLong(z, (b << 16) | a, false);
    std::string ihdr;
    AddLong(ihdr, static_cast<uint32_t>(w), false);
    AddLong(ihdr, static_cast<uint32_t>(h), false);
    // Depth 8, colour type 3 for a palette, then the standard compression and filter methods and
    // no interlacing.
    ihdr += std::string("\x08\x03\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) +
           PngChunk("PLTE", std::string(rgb.begin(), rgb.end())) + PngChunk("IDAT", z) + PngChunk("IEND", "");
}

// The raw palette and transparent index a GIF or PNG file holds, and its pixel depth (PNG).
struct StoredPalette {
    // The palette's bytes as the file stores them, three for each colour. A transparent index of
    // -1 means there is none, and a colour type of -1 means that the bytes were no PNG, which the
    // test uses to leave out the PNG checks for a GIF.
    std::string colours;
    int transparent = -1;
    int pngDepth = 0, pngColourType = -1;
};

// Reads the bytes directly and not through the picture library, so the library's own handling of
// palettes cannot hide a change.
StoredPalette ReadStoredPalette(const std::string& bytes)
{
    StoredPalette p;
    if (bytes.rfind("GIF8", 0) == 0) {
        const unsigned flags = static_cast<unsigned char>(bytes[10]);
        // The flags tell whether there is a global palette and how large it is: low bits of 2 mean
        // 3 << 3 = 24 bytes, eight colours. It starts at byte 13, behind the 6-byte signature and
        // the 7-byte screen description.
        const size_t size = (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0;
        p.colours = bytes.substr(13, size);
        // The search begins behind the palette, whose colours could happen to contain the same
        // three bytes. In the block found, bit 0 of the flags says whether the index three bytes
        // further on counts.
        const size_t gce = bytes.find(std::string("\x21\xF9\x04", 3), 13 + size);
        if (gce != std::string::npos && (bytes[gce + 3] & 1))
            p.transparent = static_cast<unsigned char>(bytes[gce + 6]);
        return p;
    }
    // Chunks follow the 8-byte signature. Each has 12 bytes around its data: length, type and
    // checksum.
    for (size_t i = 8; i + 12 <= bytes.size();) {
        const auto* q = reinterpret_cast<const unsigned char*>(bytes.data() + i);
        const size_t len = (static_cast<size_t>(q[0]) << 24) | (q[1] << 16) | (q[2] << 8) | q[3];
        const std::string type = bytes.substr(i + 4, 4), data = bytes.substr(i + 8, len);
        if (type == "IHDR")
            p.pngDepth = data[8], p.pngColourType = data[9];
        else if (type == "PLTE")
            p.colours = data;
        else if (type == "tRNS")
            for (size_t k = 0; k < data.size(); ++k)
                if (static_cast<unsigned char>(data[k]) == 0)
                    p.transparent = static_cast<int>(k);
        i += 12 + len;
    }
    return p;
}

std::set<std::string> FolderNames(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

} // namespace

// Turns and mirrors of palette pictures move their colour numbers: the palette in its order, every
// pixel's index and the transparent index stay, a PNG stays a palette PNG of 8 bits, and nothing
// but the file turned is written (no companion beside it).
TEST_F(BrowserFileCommandsTest, PalettePicturesKeepTheirColourNumbersThroughEveryTurn)
{
    std::vector<unsigned char> eight = {10, 20, 30, 200, 0, 0, 0, 200, 0, 0, 0, 200, 250, 250, 0, 0, 250, 250,
                                        250, 0, 250, 128, 128, 128, 77, 66, 55};
    // The sides are unequal, so a turn that forgot to swap them would be noticed.
    const int w = 7, h = 4;
    std::vector<int> grid(w * h);
    // Steps of 5 with a shift in each row give 0 5 2 7 4 1 6 and then 4 1 6 3 0 5 2. All eight
    // numbers occur and no row reads the same backwards, so every wrong turn or mirroring changes
    // the grid.
    for (int i = 0; i < w * h; ++i)
        grid[i] = (i * 5 + i / w) % 8;
    const struct Case {
        const char* name;
        std::string bytes;
        int transparent;
    } cases[] = {
        {"clear at 7.gif", dibtest::GifFile(eight, w, h, 0, 0, w, h, grid, 7), 7},
        {"clear at 3.gif", dibtest::GifFile(eight, w, h, 0, 0, w, h, grid, 3), 3},
        {"opaque.gif", dibtest::GifFile(eight, w, h, 0, 0, w, h, grid), -1},
        {"palette.png", PalettePng(w, h, std::vector<unsigned char>(eight.begin(), eight.begin() + 24), grid), -1},
    };
    const struct Turn {
        int mode;
        bool swaps;
        // Where the pixel at (x, y) of the result lies in a cw x ch picture before the turn.
        std::function<int(int x, int y, int cw, int ch)> from;
    } turns[] = {
        {BROWSER_MIRROR_HORZ, false, [](int x, int y, int cw, int) { return y * cw + (cw - 1 - x); }},
        {BROWSER_MIRROR_VERT, false, [](int x, int y, int cw, int ch) { return (ch - 1 - y) * cw + x; }},
        {BROWSER_ROTATE_90, true, [](int x, int y, int cw, int ch) { return (ch - 1 - x) * cw + y; }},
        {BROWSER_ROTATE_MINUS_90, true, [](int x, int y, int cw, int) { return x * cw + (cw - 1 - y); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = mvtest::MakeTempDir("palette");
        const std::string path = dir + "/" + c.name;
        ASSERT_TRUE(mvtest::WriteFile(path, c.bytes));
        const StoredPalette stored = ReadStoredPalette(c.bytes);
        ASSERT_EQ(stored.transparent, c.transparent);
        Show(dir);
        // The turns build on each other, in the file as in this grid, so an error in one of them
        // also shows in all that follow.
        std::vector<int> expected = grid;
        int cw = w, ch = h;
        for (const Turn& t : turns) {
            SCOPED_TRACE(t.mode);
            m_panel->m_nCurrentItem = 0;
            ASSERT_EQ(m_panel->TransformFile(t.mode, 0, 0, 0, FALSE, FALSE), 1);
            // Computed before cw and ch are replaced below, as the mapping still needs the old
            // sides.
            const int nw = t.swaps ? ch : cw, nh = t.swaps ? cw : ch;
            std::vector<int> next(expected.size());
            for (int y = 0; y < nh; ++y)
                for (int x = 0; x < nw; ++x)
                    next[static_cast<size_t>(y) * nw + x] = expected[static_cast<size_t>(t.from(x, y, cw, ch))];
            expected.swap(next);
            cw = nw, ch = nh;

            const std::string bytes = mvtest::ReadFile(path);
            const StoredPalette now = ReadStoredPalette(bytes);
            EXPECT_EQ(now.colours, stored.colours);
            EXPECT_EQ(now.transparent, c.transparent);
            if (stored.pngColourType >= 0) {
                EXPECT_EQ(now.pngColourType, 3) << "still a palette PNG";
                EXPECT_EQ(now.pngDepth, 8);
            }
            // The indexes are compared and not the colours, so a palette entry swapped for another
            // of the same colour would still be found.
            dibcore_io::Decoded decoded;
            ASSERT_TRUE(dibcore_io::DecodeBuffer(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(),
                                                 DIB_TYPE_UNKNOWN, decoded));
            ASSERT_EQ(decoded.width, cw);
            ASSERT_EQ(decoded.height, ch);
            ASSERT_EQ(decoded.indexes.size(), expected.size());
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), decoded.indexes.begin()))
                << "every pixel keeps its colour number";
        }
        // One name in the folder rules out a companion, a backup or a temporary file beside the
        // picture.
        EXPECT_EQ(FolderNames(dir), (std::set<std::string>{c.name}));
        EXPECT_TRUE(m_questions.empty());
    }
}

// What a file holds decides how it is turned, whatever its name says: PNG data named .jpg is
// turned as a PNG and stays one, JPEG data named .png is turned block by block and stays a JPEG.
TEST_F(BrowserFileCommandsTest, TheContentNotTheNameDecidesHowAFileIsTurned)
{
    const std::string dir = mvtest::MakeTempDir("content");
    const std::string made = dir + "/made.png";
    ASSERT_TRUE(WriteHalves(made, 40, 30));
    const std::string png = mvtest::ReadFile(made);
    fs::remove(made);
    const std::string jpeg = jpegtest::Encode(jpegtest::Pattern(64, 48), 90, 2, 2);
    const struct Case {
        const char* name;
        std::string bytes;
        const char* signature;
        int w, h; // after a quarter turn
    } cases[] = {
        {"png inside.jpg", png, "\x89PNG", 30, 40},
        {"jpeg inside.png", jpeg, "\xFF\xD8\xFF", 48, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own, named by its position in the table, so the panel
        // lists a single file. The check at the end relies on the first being called 0.
        const std::string sub = dir + "/" + std::to_string(&c - cases);
        fs::create_directories(sub);
        const std::string path = sub + "/" + c.name;
        ASSERT_TRUE(mvtest::WriteFile(path, c.bytes));
        Show(sub);
        m_questions.clear();
        m_panel->m_nCurrentItem = 0;
        ASSERT_EQ(m_panel->TransformFile(BROWSER_ROTATE_90, 0, 0, 0, FALSE, FALSE), 1);
        EXPECT_TRUE(m_questions.empty()) << m_questions.front();
        const std::string bytes = mvtest::ReadFile(path);
        // Finding the signature at position 0 is a test for how the file begins; any other outcome
        // gives a different number.
        EXPECT_EQ(bytes.rfind(c.signature, 0), 0u) << "written as what it was";
        EXPECT_LT(bytes.size(), c.bytes.size() * 2);
        int w = 0, h = 0, bits = 0;
        // The type is passed as unknown, so the size is read by what the bytes say, just as the
        // turn has to decide.
        ASSERT_TRUE(dibcore_io::PingBuffer(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(),
                                           DIB_TYPE_UNKNOWN, w, h, bits));
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    // The PNG's pixels are the turned ones, exactly: the left half (red) is now on top.
    const Picture turned = Load(dir + "/0/png inside.jpg");
    ASSERT_EQ(turned.w, 30);
    // The picture is now 30 x 40 with its border at row 20, so rows 5 and 35 lie well inside the
    // two halves.
    EXPECT_TRUE(Near(PixelAt(turned.rows, turned.w, turned.h, 15, 5), kRed));
    EXPECT_TRUE(Near(PixelAt(turned.rows, turned.w, turned.h, 15, 35), kBlue));
}
