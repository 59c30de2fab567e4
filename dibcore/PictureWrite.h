// Picture files written row by row through the replace step; no GraphicsMagick or codec header
// reaches the rest of the library.
#pragma once

#include "dibcore/JpegLossless.h"
#include "platform/base/WinTypes.h"

#include <vector>

class CDib;

namespace dibcore_write {

// Writes a picture file of a type (BMP, PNG, JPEG with quality, TGA, PCX, GIF, TIFF, and WebP and
// JPEG XL with quality where the library writes them). PNG, TGA and WebP keep the
// alpha (alpha's grey level, scaled to the picture, or a 32-bit picture's own), a BMP with a
// separate alpha becomes 32-bit; otherwise a transparent picture is shown over white. false,
// with the earlier file kept, on failure (errno set).
// A JPEG has the default colour sampling (one colour for each square of four pixels); a grey
// picture (8 bits with the grey ramp) becomes a one-channel JPEG.
bool WritePictureFile(const char* path, int type, const CDib& pic, const CDib* alpha, int quality);
// The same with a JPEG made as make says: its quality, its colour sampling, one channel when grey.
bool WritePictureFile(const char* path, int type, const CDib& pic, const CDib* alpha, const JpegMake& make);
// A palette picture (palette indexes, one a pixel, top row first) written with its palette as it
// stands, so that no colour number changes: GIF, TIFF and PNG (8 bits a pixel), the transparent
// index (-1 none) kept. false for other types.
bool WriteIndexedFile(const char* path, int type, int width, int height, const std::vector<RGBQUAD>& palette,
                      const std::vector<BYTE>& indexes, int transparent);
// The picture as a BMP file as it is (depth and colour table kept).
// With sync false the file is not forced to disk (a scratch file that nothing reads after a crash).
bool WriteBmpFile(const char* path, const CDib& pic, bool sync = true);
// The file and info headers and colour table of that BMP file.
bool BmpHeader(const CDib& pic, std::vector<BYTE>& head);

} // namespace dibcore_write
