// The picture codec as the page export uses it: the alpha from the white and black passes, saving
// by type read back by an independent reader (the Python imaging library), and failures that
// report themselves and leave an existing target as it was.
#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "DibTestUtil.h"
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/ImageCodec.h"
#include "tests/common/TestSupport.h"

namespace exportcodectest {

namespace fs = std::filesystem;

// A pixel of both passes and what the export should make of it.
struct Sample {
    const char* what;
    COLORREF white, black; // as drawn on the white and on the black desktop
    COLORREF colour;       // expected colour where alpha > 0
    int alpha;
};

const Sample kSamples[] = {
    {"desktop", RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255), 0},
    {"black rectangle", RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0), 255},
    {"red text", RGB(200, 10, 20), RGB(200, 10, 20), RGB(200, 10, 20), 255},
    {"half-transparent black shadow", RGB(128, 128, 128), RGB(0, 0, 0), RGB(0, 0, 0), 127},
    {"half-transparent blue", RGB(128, 128, 255), RGB(0, 0, 127), RGB(0, 0, 255), 127},
    {"light grey, opaque", RGB(220, 220, 220), RGB(220, 220, 220), RGB(220, 220, 220), 255},
};
constexpr int kCount = static_cast<int>(sizeof kSamples / sizeof kSamples[0]);

// One block of 16 × 16 pixels per sample (JPEG codes such blocks whole), side by side.
constexpr int kBlock = 16;
void WritePasses(const std::string& dir)
{
    CDib white, black;
    dibtest::Fill24(white, kCount * kBlock, kBlock, [](int x, int) { return kSamples[x / kBlock].white; });
    dibtest::Fill24(black, kCount * kBlock, kBlock, [](int x, int) { return kSamples[x / kBlock].black; });
    ASSERT_TRUE(white.SaveDibData((dir + "/saveasbmp.bmp").c_str()));
    ASSERT_TRUE(black.SaveDibData((dir + "/saveasalpha.bmp").c_str()));
}

// "mode w h" and then "r g b a" of the centre of each block, as the Python imaging library reads it.
std::string ReadIndependently(const std::string& path)
{
    std::string cmd =
        "/usr/bin/python3 -c \"import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
        "print(im.mode, im.size[0], im.size[1])\nrgba = im.convert('RGBA')\n"
        "for x in range(8, im.size[0], 16): print(*rgba.getpixel((x, 8)))\" '" +
        path + "' 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::vector<std::string> TempLeftovers(const std::string& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find('~') != std::string::npos)
            out.push_back(e.path().filename().string());
    return out;
}

TEST(ExportCodec, PassesGiveAClearDesktopAndKeepWhatWasDrawn)
{
    if (access("/usr/bin/python3", X_OK) != 0 ||
        ReadIndependently("/dev/null").find("No module") != std::string::npos)
        GTEST_SKIP() << "needs python3-pil";
    const std::string dir = mvtest::MakeTempDir("passes");
    WritePasses(dir);
    CImageCodec main((dir + "/saveasbmp.bmp").c_str(), DIB_TYPE_BMP);
    CImageCodec black((dir + "/saveasalpha.bmp").c_str(), DIB_TYPE_BMP);
    ASSERT_TRUE(main.IsValid() && black.IsValid());
    ASSERT_TRUE(main.AlphaFromPasses(black));

    struct Target {
        int type;
        const char* name;
        bool alpha;
    };
    for (const Target& t :
         {Target{DIB_TYPE_PNG, "/page.png", true}, Target{DIB_TYPE_TGA, "/page.tga", true},
          Target{DIB_TYPE_JPEG, "/page.jpg", false}, Target{DIB_TYPE_PCX, "/page.pcx", false}}) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(main.Save((dir + t.name).c_str(), t.type));
        std::istringstream in(ReadIndependently(dir + t.name));
        std::string mode;
        int w = 0, h = 0;
        in >> mode >> w >> h;
        EXPECT_EQ(w, kCount * kBlock);
        EXPECT_EQ(h, kBlock);
        EXPECT_EQ(mode == "RGBA" || mode == "LA", t.alpha) << mode;
        for (const Sample& s : kSamples) {
            SCOPED_TRACE(s.what);
            int r = -1, g = -1, b = -1, a = -1;
            in >> r >> g >> b >> a;
            const int tolerance = t.type == DIB_TYPE_JPEG ? 40 : 1;
            if (t.alpha) {
                EXPECT_EQ(a, s.alpha);
                if (s.alpha > 0) {
                    EXPECT_NEAR(r, GetRValue(s.colour), tolerance);
                    EXPECT_NEAR(g, GetGValue(s.colour), tolerance);
                    EXPECT_NEAR(b, GetBValue(s.colour), tolerance);
                }
            } else {
                // Without an alpha channel the picture is the page on the white desktop.
                EXPECT_EQ(a, 255);
                EXPECT_NEAR(r, GetRValue(s.white), tolerance);
                EXPECT_NEAR(g, GetGValue(s.white), tolerance);
                EXPECT_NEAR(b, GetBValue(s.white), tolerance);
            }
        }
    }
}

TEST(ExportCodec, ARenderingReadsAsTheDecoderReadsIt)
{
    const std::string dir = mvtest::MakeTempDir("plain");
    struct Size {
        int w, h;
    };
    // Odd widths pad their rows; a gap before the rows is allowed by the format.
    for (const Size& sz : {Size{1, 1}, Size{2, 3}, Size{3, 2}, Size{5, 4}, Size{13, 7}}) {
        for (int gap : {0, 6}) {
            SCOPED_TRACE(testing::Message() << sz.w << "x" << sz.h << " gap " << gap);
            CDib pic;
            dibtest::Fill24(pic, sz.w, sz.h,
                            [](int x, int y) { return RGB(x * 19 + 3, y * 31 + 5, (x * y) & 0xFF); });
            const std::string path = dir + "/band.bmp";
            ASSERT_TRUE(pic.SaveDibData(path.c_str()));
            if (gap) {
                std::string bytes = mvtest::ReadFile(path);
                DWORD off = 0;
                std::memcpy(&off, bytes.data() + 10, 4);
                bytes.insert(off, std::string(gap, '\0'));
                off += gap;
                std::memcpy(bytes.data() + 10, &off, 4);
                ASSERT_TRUE(mvtest::WriteFile(path, bytes));
            }
            CImageCodec codec(path.c_str(), DIB_TYPE_BMP);
            CDib decoded;
            ASSERT_TRUE(codec.IsValid());
            ASSERT_EQ(decoded.InitDibData(path.c_str()), 1);
            ASSERT_EQ(int(codec.GetWidth()), sz.w);
            ASSERT_EQ(int(codec.GetHeight()), sz.h);
            for (int y = 0; y < sz.h; ++y)
                for (int x = 0; x < sz.w; ++x)
                    EXPECT_EQ(codec.GetDib().GetPointColor(x, y), decoded.GetPointColor(x, y))
                        << x << "," << y;
            EXPECT_FALSE(codec.AlphaIsValid());
            EXPECT_FALSE(CImageCodec(path.c_str(), DIB_TYPE_JPEG).IsValid()) << "not loaded as another type";
        }
    }
}

TEST(ExportCodec, PassesOfDifferentSizesChangeNothing)
{
    CImageCodec main, black;
    const std::string dir = mvtest::MakeTempDir("sizes");
    CDib a, b;
    dibtest::Fill24(a, 4, 3, [](int, int) { return RGB(255, 255, 255); });
    dibtest::Fill24(b, 4, 2, [](int, int) { return RGB(0, 0, 0); });
    ASSERT_TRUE(a.SaveDibData((dir + "/a.bmp").c_str()) && b.SaveDibData((dir + "/b.bmp").c_str()));
    ASSERT_TRUE(main.Load((dir + "/a.bmp").c_str(), DIB_TYPE_BMP));
    ASSERT_TRUE(black.Load((dir + "/b.bmp").c_str(), DIB_TYPE_BMP));
    EXPECT_FALSE(main.AlphaFromPasses(black));
    EXPECT_FALSE(main.AlphaIsValid());
    EXPECT_EQ(main.GetDib().GetPointColor(0, 0), RGB(255, 255, 255));
    EXPECT_FALSE(main.AlphaFromPasses(CImageCodec()));
}

TEST(ExportCodec, ABrokenRenderingLoadsNothing)
{
    const std::string dir = mvtest::MakeTempDir("broken");
    WritePasses(dir);
    const std::string path = dir + "/saveasbmp.bmp";
    std::string bytes = mvtest::ReadFile(path);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string flipped = bytes;
    flipped[0] = 'X';
    const Case cases[] = {
        {"truncated rows", bytes.substr(0, bytes.size() - 7)},
        {"header only", bytes.substr(0, 54)},
        {"not a picture", flipped},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(mvtest::WriteFile(path, c.bytes));
        CImageCodec main(path.c_str(), DIB_TYPE_BMP);
        EXPECT_FALSE(main.IsValid());
        EXPECT_FALSE(main.Save((dir + "/never.png").c_str(), DIB_TYPE_PNG));
        EXPECT_FALSE(fs::exists(dir + "/never.png"));
    }
}

// A finished picture about to replace an existing target.
class ExportSaveFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = mvtest::MakeTempDir("target");
        CDib big;
        unsigned seed = 12345; // noise, so that no type packs it into a few bytes
        dibtest::Fill24(big, 300, 200, [&seed](int, int) {
            seed = seed * 1103515245u + 12345u;
            return COLORREF(seed >> 8) & 0xFFFFFF;
        });
        ASSERT_TRUE(big.SaveDibData((m_dir + "/saveasbmp.bmp").c_str()));
        ASSERT_TRUE(m_main.Load((m_dir + "/saveasbmp.bmp").c_str(), DIB_TYPE_BMP));
        ASSERT_TRUE(mvtest::WriteFile(m_dir + "/page.png", "the user's earlier picture"));
        ASSERT_TRUE(mvtest::WriteFile(m_dir + "/page.bmp", "the user's earlier picture"));
    }
    void ExpectTargetsUntouched()
    {
        EXPECT_EQ(mvtest::ReadFile(m_dir + "/page.png"), "the user's earlier picture");
        EXPECT_EQ(mvtest::ReadFile(m_dir + "/page.bmp"), "the user's earlier picture");
        EXPECT_TRUE(TempLeftovers(m_dir).empty());
    }
    std::string m_dir;
    CImageCodec m_main;
};

TEST_F(ExportSaveFailure, AFullDiskLeavesTheTargetAsItWas)
{
    struct rlimit old {};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
    struct rlimit small = old;
    small.rlim_cur = 4096;
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    const bool png = m_main.Save((m_dir + "/page.png").c_str(), DIB_TYPE_PNG);
    const bool bmp = m_main.Save((m_dir + "/page.bmp").c_str(), DIB_TYPE_BMP);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(png);
    EXPECT_FALSE(bmp);
    ExpectTargetsUntouched();
    // With room again the same picture is written.
    EXPECT_TRUE(m_main.Save((m_dir + "/page.png").c_str(), DIB_TYPE_PNG));
    EXPECT_TRUE(TempLeftovers(m_dir).empty());
}

TEST_F(ExportSaveFailure, AReadOnlyFolderOrAMissingOneIsReported)
{
    EXPECT_FALSE(m_main.Save((m_dir + "/no-such-folder/page.png").c_str(), DIB_TYPE_PNG));
    EXPECT_FALSE(m_main.Save((m_dir + "/page.xyz").c_str(), DIB_TYPE_UNKNOWN));

    // Permissions bind only an unprivileged process: a child that became nobody tries to replace
    // the target in a folder it may read but not write. It writes a BMP, which needs no decoder
    // threads after the fork.
    const passwd* nobody = getpwnam("nobody");
    if (!nobody || getuid() != 0)
        GTEST_SKIP() << "needs to run as root with a user nobody";
    for (fs::path p = m_dir; p != fs::path(mvtest::IsolatedRoot()).parent_path(); p = p.parent_path())
        ASSERT_EQ(0, chmod(p.c_str(), 0755)) << p;
    ASSERT_EQ(0, chmod(m_dir.c_str(), 0555));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
            _exit(3);
        _exit(m_main.Save((m_dir + "/page.bmp").c_str(), DIB_TYPE_BMP) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod(m_dir.c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: written anyway, 3: could not become nobody";
    ExpectTargetsUntouched();
}

} // namespace exportcodectest
