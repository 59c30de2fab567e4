// The clipboard under a virtual X display, with another program (xclip) on the other side: what
// we put is listed and read by it, and what it puts is read by us. The outer test starts this
// program again under a virtual display to run the inner ones there, in their order: ours are put first,
// as a program without user input keeps the time of its last event and cannot take the
// clipboard back from a later owner.
#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/Afx.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/TestSupport.h"
#include "tests/window/ClipboardTestSupport.h"
#include "tests/window/WindowTestSupport.h"

namespace clipdisplaytest {

using namespace cliptest;

std::string Quoted(const std::string& s)
{
    return "'" + s + "'";
}

// Runs a command on a thread and returns its output; meanwhile this thread dispatches its
// messages, which serves the clipboard to the command.
std::string RunServing(const std::string& cmd)
{
    std::string out;
    std::atomic<bool> done{false};
    std::thread t([&] {
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, p)) > 0)
                out.append(buf, n);
            pclose(p);
        }
        done = true;
    });
    wintest::PumpUntil([&] { return done.load(); }, 20000);
    t.join();
    return out;
}

std::vector<std::string> Lines(const std::string& s)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < s.size()) {
        size_t end = s.find('\n', at);
        out.push_back(s.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? s.size() : end + 1;
    }
    return out;
}

// Another program puts a file on the clipboard under a type and keeps serving it. Its claim
// reaches the display a moment after it returns.
bool PutByXclip(const std::string& type, const std::string& path)
{
    std::string cmd =
        "xclip -selection clipboard -t " + Quoted(type) + " -i " + Quoted(path) + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Waits, without dispatching anything, until the condition holds; what it reads then cannot have
// been brought up to date by the toolkit's notices.
bool WaitUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 2000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

const std::vector<BYTE> kObjects = {'M', 'V', 0, 1, 0xFF, 0xFE, '\n', 0x80, 7};

class ClipboardOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!mvtest::OnTestDisplay())
            GTEST_SKIP() << "runs under a display (ClipboardUnderX starts it)";
    }
    const UINT m_format = RegisterClipboardFormat("Mirovel");
};

TEST_F(ClipboardOnDisplay, ARegisteredFormatIsListedByItsNameAndReadByOthers)
{
    ASSERT_NE(PutBlock(m_format, kObjects), nullptr);
    std::vector<std::string> targets = Lines(RunServing("xclip -o -selection clipboard -t TARGETS"));
    EXPECT_NE(std::find(targets.begin(), targets.end(), "Mirovel"), targets.end());
    std::string bytes = RunServing("xclip -o -selection clipboard -t Mirovel");
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.end()), kObjects);
}

TEST_F(ClipboardOnDisplay, OurPictureIsOfferedToOthersAsPng)
{
    const int w = 7, h = 5;
    ASSERT_NE(PutBlock(CF_DIB, Packed24(w, h)), nullptr);
    std::vector<std::string> targets = Lines(RunServing("xclip -o -selection clipboard -t TARGETS"));
    EXPECT_NE(std::find(targets.begin(), targets.end(), "image/png"), targets.end());
    std::string png = RunServing("xclip -o -selection clipboard -t image/png");
    QImage got = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), qsizetype(png.size()), "PNG");
    ASSERT_EQ(got.width(), w);
    ASSERT_EQ(got.height(), h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF c = PatternAt(x, y);
            EXPECT_EQ(got.pixel(x, y) & 0xFFFFFF,
                      (QRgb(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c));
        }
}

TEST_F(ClipboardOnDisplay, BytesPutByAnotherProgramAreReadBack)
{
    // Ours are on the clipboard and were read once; the other program's replace them.
    ASSERT_NE(PutBlock(m_format, kObjects), nullptr);
    EXPECT_EQ(ReadBlock(m_format), kObjects);
    const std::vector<BYTE> theirs(kObjects.rbegin(), kObjects.rend());
    std::string path = mvtest::MakeTempDir("clip") + "/objects.bin";
    ASSERT_TRUE(mvtest::WriteFile(path, std::string(theirs.begin(), theirs.end())));
    ASSERT_TRUE(PutByXclip("Mirovel", path));
    // The handle read before belongs to our contents: theirs come once their claim is in.
    EXPECT_TRUE(WaitUntil([&] { return ReadBlock(m_format) == theirs; }));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
}

TEST_F(ClipboardOnDisplay, APngPutByAnotherProgramReadsAsPicture)
{
    const int w = 9, h = 6;
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF c = PatternAt(x, y);
            img.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    std::string path = mvtest::MakeTempDir("clip") + "/picture.png";
    ASSERT_TRUE(img.save(QString::fromStdString(path), "PNG"));
    ASSERT_TRUE(PutByXclip("image/png", path));
    // One other program replacing another shows only through the toolkit's notices.
    ASSERT_TRUE(wintest::PumpUntil([] { return IsClipboardFormatAvailable(CF_DIB) != FALSE; }, 10000));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_FALSE(IsClipboardFormatAvailable(m_format));
    int pw = 0, ph = 0;
    EXPECT_EQ(PixelsOfPacked(ReadBlock(CF_DIB), pw, ph), Pattern(w, h));
    ASSERT_TRUE(OpenClipboard(nullptr));
    int bw = 0, bh = 0;
    EXPECT_EQ(PixelsOf(static_cast<HBITMAP>(GetClipboardData(CF_BITMAP)), bw, bh), Pattern(w, h));
    CloseClipboard();
}

TEST(ClipboardUnderX, XclipAndThisProgramShareTheClipboard)
{
    if (mvtest::OnTestDisplay())
        GTEST_SKIP() << "already under a display";
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb", "xclip"}));
    EXPECT_TRUE(mvtest::PassesUnderDisplay("ClipboardOnDisplay.*", "[  PASSED  ] 4 tests."));
}

} // namespace clipdisplaytest
