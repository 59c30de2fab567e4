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
    kTypeWebp = 9,
    kTypeHeif = 10, // HEIC and other HEIF pictures
    kTypeAvif = 11,
    kTypeJxl = 12,
};
constexpr int kTypeCount = 13;

// One decoded frame. Rows are top-down here; the caller turns them into bottom-up storage.
struct Decoded {
    int width = 0;
    int height = 0;
    int fileBitCount = 24;        // bits per pixel of the file, as far as it tells
    bool hasAlpha = false;        // the file's pixels carry a real alpha channel
    std::vector<BYTE> bgra;       // width * height * 4
    std::vector<RGBQUAD> palette; // set when the picture is paletted and has no alpha
    std::vector<BYTE> indexes;    // width * height palette indexes when palette is set
    // The palette entry shown transparent, -1 none. A picture whose only transparency is one
    // such entry (a GIF's) keeps its palette and indexes with hasAlpha set.
    int transparent = -1;
};

int TypeFromName(const char* path);
// The picture type the bytes hold: the signatures of the older types, then the image library's own
// detection. Says what the file is, whether or not the library here can decode it.
int TypeFromContent(const BYTE* data, std::size_t size);
// The image library's name for what the bytes hold ("PNG", "HEIC", "JP2", ...), empty when it
// knows none; also for types it cannot decode.
std::string FormatFromContent(const BYTE* data, std::size_t size);
// Bytes of a file's start that TypeFromContent needs.
constexpr std::size_t kSignatureBytes = 128;

// What the installed image library does with a type: decode it, encode it.
bool CanDecode(int type);
bool CanEncode(int type);
// A type's name for people ("JPEG", "HEIC/HEIF") and its file name extensions, the usual first
// ("jpg;jpeg;jpe").
const char* TypeLabel(int type);
const char* TypeExtensions(int type);

// Reads a whole regular file (never waiting on a FIFO or a device), refusing files larger than the
// largest picture could need.
bool ReadWholeFile(const char* path, std::vector<BYTE>& bytes);
// Reads a picture file header first: only when the header names a picture that the decode budget
// allows and whose pixels could account for the file's size is the rest read. typeHint, the size
// hints and budget as for DecodeBuffer.
bool ReadPictureFile(const char* path, int typeHint, std::vector<BYTE>& bytes, int hintWidth = 0,
                     int hintHeight = 0, unsigned long long budget = 0);

// Memory a decode may take. Peak bytes of decoding a w x h picture: the decoder's pixels at its
// depth and index, our frame and palette indexes.
unsigned long long DecodeBytes(unsigned long long width, unsigned long long height);
// A full load may take the smaller of a fixed cap and half the memory the machine has free.
unsigned long long DecodeBudget();
// A fitted load (thumbnails, previews) stays within this; a picture needing more than its reduced
// decode allows is refused.
constexpr unsigned long long kFittedDecodeBytes = 384ULL << 20;
// Writes through a temporary file in the same folder and renames it, so a failure leaves no
// partial target behind and an existing target untouched.
bool WriteFileAtomic(const char* path, const void* data, std::size_t size);

// The first frame of a picture. hintWidth/hintHeight > 0 let JPEG decode at a reduced size no
// smaller than the hint. typeHint is used when the content has no signature (TGA).
// Pictures whose decode needs more than budget bytes (0: DecodeBudget()) are refused before any
// pixel is decoded. CMYK and YCCK pictures come back as RGB.
bool DecodeBuffer(const BYTE* data, std::size_t size, int typeHint, Decoded& out, int hintWidth = 0,
                  int hintHeight = 0, unsigned long long budget = 0);
bool DecodeFile(const char* path, Decoded& out, int hintWidth = 0, int hintHeight = 0);

// Width, height and bit depth from the file's header, without decoding the pixels.
bool PingFile(const char* path, int& width, int& height, int& bitCount);
bool PingBuffer(const BYTE* data, std::size_t size, int typeHint, int& width, int& height, int& bitCount);

// Where a file's pixels belong: readers store some pictures turned, mirrored or as a part of a
// larger screen, and every viewer shows them put right. These work on the file and the decoded frame.

// How a file's stored pixels must be turned to stand upright, as an EXIF orientation 1..8: the
// orientation tag of a JPEG (its APP1 Exif block) or a TIFF (the first IFD's field), 2 (mirrored)
// for a TGA whose rows run from the right. 1 when absent, damaged or out of range.
int FileOrientation(const BYTE* data, std::size_t size, int type);
// A copy of a file with orientation other than 1 that says its pixels are stored upright (the tag
// set to 1, a TGA's rows left to right), so a decoder that turns some files itself cannot turn
// them before the library does. False, with copy empty, when the file's orientation is 1 or no
// memory is left for the copy.
bool UprightTaggedCopy(const BYTE* data, std::size_t size, int type, std::vector<BYTE>& copy);
// Orientations 5..8 exchange width and height.
inline bool OrientationSwapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}
// Turns and mirrors a frame from its stored orientation to upright; false when out of memory.
constexpr int kOrientationUpright = 1;
bool ApplyOrientation(Decoded& frame, int orientation);
// Places a frame of a GIF on its logical screen at (left, top); the rest of the screen is
// transparent and the frame is clipped to the screen.
bool PlaceOnScreen(Decoded& frame, int screenWidth, int screenHeight, long left, long top);

// Encodes top-down BGRA pixels; alpha is written only when withAlpha and the type carries it
// (PNG, TGA, WebP); other types get the pixels over white. quality applies to JPEG, WebP
// and JPEG XL (1..100); a WebP at kLosslessQuality is lossless. Types the library only reads fail.
constexpr int kLosslessQuality = 100;
bool EncodeBuffer(int type, int width, int height, const BYTE* bgra, bool withAlpha, int quality,
                  std::vector<BYTE>& out);
// Encodes a GIF or TIFF of palette indexes (top-down, one a pixel) with the palette as it stands,
// so that no colour changes; transparent (a GIF's) names the index shown as transparent, -1 none.
bool EncodeIndexed(int type, int width, int height, const std::vector<RGBQUAD>& palette,
                   const std::vector<BYTE>& indexes, int transparent, std::vector<BYTE>& out);

} // namespace dibcore_io
