// Helpers shared by the library's own files; not part of its interface.
#pragma once

#include "dibcore/Dib.h"
#include "dibcore/PictureIo.h"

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
// Checks a header; on success gives the size, row order and colour count.
bool CheckHeader(const BITMAPINFOHEADER& h, int& width, int& height, bool& topDown, int& colours);
// The grey level of a colour.
inline BYTE Grey(BYTE r, BYTE g, BYTE b)
{
    return static_cast<BYTE>((r * 77 + g * 150 + b * 29 + 128) >> 8);
}
// Whether an 8-bit picture's palette is the identity grey ramp.
bool IsGreyRamp(const CDib& pic);

} // namespace dibcore_internal
