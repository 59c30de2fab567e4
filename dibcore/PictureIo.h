// Picture files: decoding and encoding through GraphicsMagick, kept behind a small interface so
// that no GraphicsMagick header reaches the rest of the library.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace dibcore_io {

// Picture type codes.
enum PictureType : int {
    kTypeUnknown = 0,
    kTypeBmp = 1,
    kTypeGif = 2,
    kTypeJpeg = 3,
    kTypePng = 4,
    kTypeIco = 5,
    kTypeTiff = 6,
    kTypeTga = 7,
    kTypePcx = 8,
};

// One decoded frame. Rows are top-down here; the caller turns them into bottom-up storage.
struct Decoded {
    int width = 0;
    int height = 0;
    int fileBitCount = 24;        // bits per pixel of the file, as far as it tells
    bool hasAlpha = false;        // the file's pixels carry a real alpha channel
    std::vector<BYTE> bgra;       // width * height * 4
    std::vector<RGBQUAD> palette; // set when the picture is paletted and has no alpha
    std::vector<BYTE> indexes;    // width * height palette indexes when palette is set
};

int TypeFromName(const char* path);
int TypeFromContent(const BYTE* data, std::size_t size);

// Reads a whole file, refusing files larger than the largest picture could need.
bool ReadWholeFile(const char* path, std::vector<BYTE>& bytes);
// Writes through a temporary file in the same folder and renames it, so a failure leaves no
// partial target behind and an existing target untouched.
bool WriteFileAtomic(const char* path, const void* data, std::size_t size);

// The first frame of a picture. hintWidth/hintHeight > 0 let JPEG decode at a reduced size no
// smaller than the hint. typeHint is used when the content has no signature (TGA).
bool DecodeBuffer(const BYTE* data, std::size_t size, int typeHint, Decoded& out, int hintWidth = 0,
                  int hintHeight = 0);
bool DecodeFile(const char* path, Decoded& out, int hintWidth = 0, int hintHeight = 0);

// Width, height and bit depth from the file's header, without decoding the pixels.
bool PingFile(const char* path, int& width, int& height, int& bitCount);
bool PingBuffer(const BYTE* data, std::size_t size, int typeHint, int& width, int& height, int& bitCount);

// Encodes top-down BGRA pixels; alpha is written only when withAlpha and the type carries it
// (PNG, TGA); other types get the pixels over white. quality applies to JPEG (1..100).
bool EncodeBuffer(int type, int width, int height, const BYTE* bgra, bool withAlpha, int quality,
                  std::vector<BYTE>& out);

} // namespace dibcore_io
