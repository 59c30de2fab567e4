// The demo program under a virtual X display: its screenshot is written beside the build and shows
// the menu bar, the scroll bars and the shapes the view draws.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/DisplayRun.h"
#include "tests/common/TestSupport.h"

namespace {

// Runs the demo on a virtual display, dumps the whole screen and judges the drawing by counting
// pixels of exact colours. ReadXwd decodes the dump into a Shot, which holds its pixels row by row
// from the top left. WriteBmp stores that picture for people to look at, and the checks read it
// through At and CountColour. At tests no bounds, so its callers keep x and y inside the picture.
// The shell command must have ended before the dump is read.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb; // 0xRRGGBB
    uint32_t At(int x, int y) const
    {
        return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// The header's fields have their most significant byte first, whatever order the pixels use.
// Without the step through unsigned char, a byte of 0x80 or more could be sign-extended over the
// higher bits.
uint32_t Be32(const std::string& s, size_t at)
{
    auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(s[at + i])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

int MaskShift(uint32_t mask)
{
    int s = 0;
    // An empty mask has no set bit to stop at, so it is tested first and gives 0. For 0x00FF00 the
    // loop runs 8 times.
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Reads the screen dump of the X window dumper (true colour, 24 or 32 bits per pixel).
bool ReadXwd(const std::string& bytes, Shot& out, std::string& why)
{
    // The last field read below ends at byte 80, so the header reads stay inside the string.
    if (bytes.size() < 100) {
        why = "file too short";
        return false;
    }
    uint32_t headerSize = Be32(bytes, 0), version = Be32(bytes, 4);
    uint32_t width = Be32(bytes, 16), height = Be32(bytes, 20), byteOrder = Be32(bytes, 28);
    uint32_t bpp = Be32(bytes, 44), bytesPerLine = Be32(bytes, 48);
    uint32_t redMask = Be32(bytes, 56), greenMask = Be32(bytes, 60), blueMask = Be32(bytes, 64);
    uint32_t ncolors = Be32(bytes, 76);
    uint32_t pixelBytes = bpp / 8;
    // A row must hold width pixels, or the reads below would run on into the next one. With the
    // cap of 10000, width * pixelBytes is at most 40000.
    if (version != 7 || (bpp != 24 && bpp != 32) || width == 0 || height == 0 || width > 10000 ||
        height > 10000 || bytesPerLine < width * pixelBytes) {
        why = "unexpected dump format";
        return false;
    }
    // The colour map lies between the header and the pixels, 12 bytes an entry, and is skipped.
    size_t start = headerSize + static_cast<size_t>(ncolors) * 12;
    if (bytes.size() < start + static_cast<size_t>(bytesPerLine) * height) {
        why = "pixels missing";
        return false;
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.rgb.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            size_t at = start + static_cast<size_t>(y) * bytesPerLine + x * pixelBytes;
            uint32_t v = 0;
            for (uint32_t i = 0; i < pixelBytes; ++i) {
                uint32_t byte = static_cast<unsigned char>(bytes[at + i]);
                // The bytes 28 28 DC 00 with the low byte first make 0x00DC2828; with the high
                // byte first that pixel is stored as 00 DC 28 28.
                v |= byteOrder ? byte << (8 * (pixelBytes - 1 - i)) : byte << (8 * i);
            }
            // Brings the channels down to bit 0, so the result is 0xRRGGBB wherever the dump keeps
            // them. This counts on channels of eight bits.
            uint32_t r = (v & redMask) >> MaskShift(redMask);
            uint32_t g = (v & greenMask) >> MaskShift(greenMask);
            uint32_t bl = (v & blueMask) >> MaskShift(blueMask);
            out.rgb[static_cast<size_t>(y) * width + x] = (r << 16) | (g << 8) | bl;
        }
    return true;
}

bool WriteBmp(const std::string& path, const Shot& s)
{
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    uint32_t stride = (static_cast<uint32_t>(s.width) * 3 + 3) & ~3u;
    uint32_t imageSize = stride * static_cast<uint32_t>(s.height);
    // A file header of 14 bytes and an info header of 40. Fields not set below stay zero, which
    // for the compression field means none.
    std::string out(54, '\0');
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    out[0] = 'B';
    out[1] = 'M';
    put(2, 54 + imageSize, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(s.width), 4);
    put(22, static_cast<uint32_t>(s.height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, imageSize, 4);
    // A positive height in the header means that the bottom row comes first.
    for (int y = s.height - 1; y >= 0; --y) {
        std::string row(stride, '\0');
        for (int x = 0; x < s.width; ++x) {
            uint32_t c = s.At(x, y);
            row[static_cast<size_t>(x) * 3] = static_cast<char>(c & 0xFF);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<char>((c >> 8) & 0xFF);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<char>((c >> 16) & 0xFF);
        }
        out += row;
    }
    return mvtest::WriteFile(path, out);
}

int CountColour(const Shot& s, uint32_t rgb)
{
    int n = 0;
    for (uint32_t v : s.rgb)
        n += v == rgb;
    return n;
}

} // namespace

TEST(Screenshot, DemoFrameShowsMenuScrollBarsAndShapes)
{
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb", "xwd", "xdotool", "xprop", "xwininfo"}));
    std::string dir = mvtest::MakeTempDir("shot");
    std::string ready = dir + "/ready", dump = dir + "/screen.xwd";
    // The screen is taken once the demo's window is drawn at its size (before, it shows what lay
    // beneath it).
    std::string script = std::string(mvtest::kDrawnShell) + "\"" MIROVEL_WINDOW_DEMO "\" --ready-file '" + ready +
                         "' --quit-after 20000 & pid=$!; "
                         "for i in $(seq 1200); do [ -f '" +
                         ready +
                         "' ] && drawn $pid && break; kill -0 $pid 2>/dev/null || break; sleep 0.1; done; "
                         "xwd -root -silent -out '" +
                         dump + "'; kill $pid 2>/dev/null; wait $pid 2>/dev/null; true";
    std::string cmd = mvtest::DisplayCommand("800x600x24") + "sh -c \"";
    // The script stands in double quotes for another sh. Unescaped, $pid and $! would be expanded
    // by the outer shell before the demo has started, and a quote would end the argument early.
    for (char c : script)
        cmd += (c == '"' || c == '$' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    cmd += "\" >/dev/null 2>&1";
    // The script ends in true, so the killed demo's own status does not count; the ready file and
    // the dump tell how it went.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_TRUE(std::filesystem::exists(ready)) << "the demo never showed its window";
    Shot shot;
    std::string why;
    ASSERT_TRUE(ReadXwd(mvtest::ReadFile(dump), shot, why)) << why;
    std::filesystem::create_directories(MIROVEL_BUILD_DIR "/screenshots");
    ASSERT_TRUE(WriteBmp(MIROVEL_BUILD_DIR "/screenshots/window-demo.bmp", shot));

    // The shapes, in their fill colours, each mostly visible at the initial scroll position.
    EXPECT_GT(CountColour(shot, 0xDC2828), 20000) << "red rectangle";
    EXPECT_GT(CountColour(shot, 0x285ADC), 20000) << "blue ellipse";
    EXPECT_GT(CountColour(shot, 0x28AA46), 12000) << "green triangle";
    // The frame sits at the screen's corner (no window manager): 720 × 520. The menu bar's row and
    // the scroll bars' strips are not the canvas colour; the canvas is under them.
    constexpr uint32_t kCanvas = 0xFAFAF5;
    // The right and bottom edges are left out: x from 708 to 714 covers the columns 708 to 713.
    auto stripWithoutCanvas = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (shot.At(x, y) == kCanvas)
                    return false;
        return true;
    };
    EXPECT_TRUE(stripWithoutCanvas(0, 2, 700, 6)) << "menu bar";
    EXPECT_TRUE(stripWithoutCanvas(708, 60, 714, 480)) << "vertical scroll bar";
    EXPECT_TRUE(stripWithoutCanvas(60, 508, 680, 514)) << "horizontal scroll bar";
    // Without this a screen with no canvas at all would pass the strip checks above.
    EXPECT_GT(CountColour(shot, kCanvas), 50000) << "canvas";
    // The menu's titles are drawn in dark text on the bar.
    int dark = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 160; ++x)
            dark += (shot.At(x, y) & 0xFFFFFF) < 0x404040;
    EXPECT_GT(dark, 20) << "menu titles";
}
