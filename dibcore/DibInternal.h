// Helpers shared by the library's own files; not part of its interface.
#pragma once

#include "dibcore/Dib.h"
#include "dibcore/PictureIo.h"

#include <algorithm>
#include <string>
#include <vector>

namespace dibcore_internal {

// Builds the picture (and, when pAlpha is given, a 24-bit picture plus an 8-bit alpha that is
// left empty for a file without alpha) from a decoded frame.
bool DibFromDecoded(const dibcore_io::Decoded& in, CDib& pic, CDib* pAlpha);
// Top-down blue, green, red, alpha pixels of a picture; alpha from pAlpha (its grey level,
// scaled to the picture when its size differs) or from a 32-bit picture's own fourth byte, else 255.
bool DibToBgra(const CDib& pic, const CDib* pAlpha, std::vector<BYTE>& bgra);
// The bytes of a BMP file holding the picture as it is.
bool BuildBmpFile(const CDib& pic, std::vector<BYTE>& bytes);
// Writes a picture file of the given type (BMP through BuildBmpFile, others encoded).
bool WritePicture(const char* path, int type, const CDib& pic, const CDib* pAlpha, int quality);
// A plain bottom-up 24-bit BMP file (withGrey: or 8-bit with a full colour table) read as it is;
// false, out unchanged, for any other or a short file.
bool ReadPlainBmp(const char* path, CDib& out, bool withGrey);
// Checks a header; on success gives the size, row order and colour count.
bool CheckHeader(const BITMAPINFOHEADER& h, int& width, int& height, bool& topDown, int& colours);
// The grey level of a colour: integer luma weights that sum to 256.
inline BYTE Grey(BYTE r, BYTE g, BYTE b)
{
    return static_cast<BYTE>((r * 77 + g * 150 + b * 29 + 128) >> 8);
}
// Whether an 8-bit picture's palette is the identity grey ramp.
bool IsGreyRamp(const CDib& pic);
// The part of a w x h area that clip names, cut to the area; (-1, -1, -1, -1) names all of it.
// False when nothing of the area is left.
inline bool ClipPart(const RECT& clip, int w, int h, RECT& part)
{
    part = RECT{0, 0, w, h};
    if (clip.left == -1 && clip.top == -1 && clip.right == -1 && clip.bottom == -1)
        return true;
    part.left = std::max<LONG>(clip.left, 0);
    part.top = std::max<LONG>(clip.top, 0);
    part.right = std::min<LONG>(clip.right, w);
    part.bottom = std::min<LONG>(clip.bottom, h);
    return part.right > part.left && part.bottom > part.top;
}
// The size of a w x h picture fitted into box with its proportions, rounded, at least 1 x 1.
inline SIZE FitSize(long long w, long long h, SIZE box)
{
    long long fw = box.cx;
    long long fh = box.cy;
    if (w * box.cy > h * box.cx)
        fh = (h * box.cx + w / 2) / w;
    else
        fw = (w * box.cy + h / 2) / h;
    return SIZE{static_cast<LONG>(std::max<long long>(fw, 1)), static_cast<LONG>(std::max<long long>(fh, 1))};
}

// CDib::Allocate without clearing the rows, for rows about to be read over whole.
bool AllocateUncleared(int nBitCount, int nWidth, int nHeight, BITMAPINFO*& pBMI, BYTE*& pBits);

} // namespace dibcore_internal
