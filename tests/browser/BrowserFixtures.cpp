/*
 * Makes the pictures, thumbnail makers and key events that the browser tests work with. SolidRows,
 * PixelAt and WriteBmp share one layout, 24-bit blue-green-red rows stored bottom-up and padded by
 * Stride, so a change to it must reach them all. WriteJpeg builds on WriteBmp, and MakeMaker takes
 * its empty cell from SolidRows, which lets a test tell the frame from the picture by colour.
 */
#include "tests/browser/BrowserFixtures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <sys/stat.h>
#include <fcntl.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>

#include "dibcore/DibFile.h"
#include "tests/common/TestSupport.h"

namespace browsertest {

namespace {

// Rounds a row up to a multiple of four bytes. A width of 103 needs 309 bytes of pixels and gets
// (2472 + 31) / 32 * 4 = 312.
int Stride(int w)
{
    return (w * 24 + 31) / 32 * 4;
}

void Put32(std::string& s, uint32_t v)
{
    // Writes the low byte first whatever the machine's own byte order, as BMP requires: 54 becomes
    // 36 00 00 00 in hex.
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
}

void Put16(std::string& s, uint16_t v)
{
    s.push_back(static_cast<char>(v));
    s.push_back(static_cast<char>(v >> 8));
}

} // namespace

std::vector<uint8_t> SolidRows(int w, int h, Bgr colour)
{
    std::vector<uint8_t> rows(static_cast<size_t>(Stride(w)) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = rows.data() + static_cast<size_t>(y) * Stride(w) + x * 3;
            p[0] = colour.b;
            p[1] = colour.g;
            p[2] = colour.r;
        }
    return rows;
}

bool WriteBmp(const std::string& path, int w, int h, Bgr colour)
{
    const std::vector<uint8_t> rows = SolidRows(w, h, colour);
    std::string s = "BM";
    // The 54 bytes are the 14-byte file header and the 40-byte info header. A 2 x 2 picture has
    // two rows of 8 bytes, so its file size is 70.
    Put32(s, static_cast<uint32_t>(54 + rows.size()));
    Put32(s, 0);
    Put32(s, 54);
    Put32(s, 40);
    Put32(s, static_cast<uint32_t>(w));
    // A positive height tells readers that the rows run bottom-up, matching PixelAt.
    Put32(s, static_cast<uint32_t>(h));
    Put16(s, 1);
    Put16(s, 24);
    Put32(s, 0);
    Put32(s, static_cast<uint32_t>(rows.size()));
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, 0);
    Put32(s, 0);
    s.append(reinterpret_cast<const char*>(rows.data()), rows.size());
    return mvtest::WriteFile(path, s);
}

bool WriteJpeg(const std::string& path, int w, int h, Bgr colour)
{
    const std::string bmp = path + ".src.bmp";
    // The conversion runs only if the BMP was written, and the temporary file is removed on either
    // outcome.
    const bool ok = WriteBmp(bmp, w, h, colour) && ThConvertFileToFile(bmp.c_str(), path.c_str(), 90) == 1;
    std::remove(bmp.c_str());
    return ok;
}

void Touch(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    mvtest::WriteFile(path, "x");
}

bool SetModified(const std::string& path, long long seconds, long nanoseconds)
{
    // UTIME_OMIT leaves the access time as it was; the second entry is the modification time.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), nanoseconds}};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

Bgr PixelAt(const std::vector<uint8_t>& rows, int w, int h, int x, int y)
{
    // Row 0 in memory is the bottom one, so with h = 103 the top line y = 0 is read from row 102.
    const uint8_t* p = rows.data() + static_cast<size_t>(h - 1 - y) * Stride(w) + x * 3;
    return {p[0], p[1], p[2]};
}

bool Near(Bgr a, Bgr b, int tolerance)
{
    return std::abs(a.b - b.b) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.r - b.r) <= tolerance;
}

CThumbMaker MakeMaker(const std::string& root, CSize cell, CSize box)
{
    return CThumbMaker(cell, box, SolidRows(cell.cx, cell.cy, kFrame), root.c_str());
}

// Each member is built from earlier ones, and C++ initialises them in the order the struct
// declares them. Moving cache before maker, or root after it, would use an object not yet built.
CacheScene::CacheScene(const char* hint, int w, int h, Bgr colour)
    : dir(mvtest::MakeTempDir(hint)), pic(dir + "/p.bmp"), root(mvtest::MakeTempDir("root") + "/ThumDB"), maker(MakeMaker(root)),
      cache(maker.GetThumbCacheFolder(dir.c_str()))
{
    WriteBmp(pic, w, h, colour);
}

std::vector<COLORREF> IconPixels(CImageList& list, int i, COLORREF background)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap target;
    target.CreateBitmap(16, 16, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&target);
    dc.FillSolidRect(0, 0, 16, 16, background);
    // Transparent drawing leaves the background visible wherever the icon has no pixels.
    list.Draw(&dc, i, CPoint(0, 0), ILD_TRANSPARENT);
    std::vector<COLORREF> out;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            out.push_back(dc.GetPixel(x, y));
    // The target bitmap must be out of the device context before both are destroyed.
    dc.SelectObject(old);
    return out;
}

bool HasPicture(CImageList& list, int i)
{
    // Something drawn differs from at least one of the two backgrounds somewhere.
    for (COLORREF bg : {RGB(255, 255, 255), RGB(0, 0, 0)})
        for (COLORREF c : IconPixels(list, i, bg))
            if (c != bg)
                return true;
    // One background would not do: an all-white icon vanishes on white and shows only on black.
    return false;
}

void PressKey(QWidget* widget, int key, int modifiers)
{
    const auto mods = static_cast<Qt::KeyboardModifiers>(modifiers);
    QKeyEvent down(QEvent::KeyPress, key, mods);
    // sendEvent delivers at once and does not take ownership, so the events can live on the stack.
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(widget, &up);
}

} // namespace browsertest
