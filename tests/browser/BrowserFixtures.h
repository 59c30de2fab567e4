// Pictures, frames and file times for the browser tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "browser/ThumbMaker.h"
#include "platform/Afx.h"

class QWidget;

namespace browsertest {

struct Bgr {
    uint8_t b, g, r;
};
constexpr Bgr kFrame{10, 200, 30}; // the empty cell of the tests
constexpr Bgr kRed{0, 0, 255};
constexpr Bgr kBlue{255, 0, 0};

// A w x h picture of one colour as a 24-bit BMP file; false on failure.
bool WriteBmp(const std::string& path, int w, int h, Bgr colour);
// The same picture as a JPEG (through a temporary BMP beside it).
bool WriteJpeg(const std::string& path, int w, int h, Bgr colour);
// Writes a small file, making its folders.
void Touch(const std::string& path);
// Sets a file's modification time.
bool SetModified(const std::string& path, long long seconds, long nanoseconds = 0);
// A 24-bit bottom-up cell of one colour.
std::vector<uint8_t> SolidRows(int w, int h, Bgr colour);
// The pixel at (x, y) from the top of a 24-bit bottom-up picture.
Bgr PixelAt(const std::vector<uint8_t>& rows, int w, int h, int x, int y);
bool Near(Bgr a, Bgr b, int tolerance = 6);
// A maker whose empty cell is all kFrame, with its cache under root.
CThumbMaker MakeMaker(const std::string& root, CSize cell = CSize(103, 103), CSize box = CSize(98, 98));

// A folder of the test's own holding the picture p.bmp (w x h of one colour), with a cache root
// beside it and a maker using that root.
struct CacheScene {
    CacheScene(const char* hint, int w, int h, Bgr colour);
    std::string dir;
    std::string pic;
    std::string root;
    CThumbMaker maker;
    CString cache; // the folder's cache subfolder, made
};

// The pixels of picture i of an image list drawn over a background (16 x 16 from the top left).
std::vector<COLORREF> IconPixels(CImageList& list, int i, COLORREF background);
// Whether picture i shows anything over both a white and a black background.
bool HasPicture(CImageList& list, int i);

// A key pressed and released on a toolkit widget, as the user types it (Qt key and modifiers).
void PressKey(QWidget* widget, int key, int modifiers = 0);

} // namespace browsertest
