// Pictures of the types phones and the web make, written at test time by the image library itself
// (GraphicsMagick for WebP and JPEG XL, libheif beneath it for HEIC and AVIF, which it only reads),
// the library's own decode of a file as the reference, and wide-gamut colour profiles made by the
// colour engine with their conversion to sRGB as an independent oracle.
#pragma once

#include <string>
#include <vector>

namespace picturetypes {

// A type to make: the library's format name and a file extension.
struct Kind {
    const char* format; // "WEBP", "JXL", "HEIC", "AVIF"
    const char* ext;    // "webp", "jxl", "heic", "avif"
};
// Every type read beside the older ones.
inline constexpr Kind kModernKinds[] = {{"WEBP", "webp"}, {"JXL", "jxl"}, {"HEIC", "heic"}, {"AVIF", "avif"}};

// RGB pixels (top-down, three bytes a pixel) of a smooth picture with some detail.
std::vector<unsigned char> TestRgb(int width, int height);
// Writes the pixels as a file of the kind's format at a quality (1..100; WEBP at 100 is lossless).
// thumbnailBox > 0: a HEIC or AVIF also holds a thumbnail fitted into that square, as phones make
// (libheif keeps none of a side below 64).
bool WritePicture(const std::string& path, const char* format, int width, int height,
                  const std::vector<unsigned char>& rgb, int quality = 90, int thumbnailBox = 0);
// A HEIC whose embedded thumbnail (fitted into thumbnailBox) is made from other pixels of the same
// size (thumbRgb), to tell which one a reader took. Libheif keeps no thumbnail of a side below 64.
bool WriteHeicWithOwnThumbnail(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb,
                               const std::vector<unsigned char>& thumbRgb, int thumbnailBox);
// Adds an Exif block saying the stored pixels need the orientation (1..8) to a WebP file.
bool TagWebpOrientation(const std::string& path, int orientation);
// The library's own decode of a file as top-down RGB; false when it cannot read it.
bool ReferenceDecode(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgb);

// Colour profiles made by the colour engine: Adobe RGB (1998) and Display P3.
enum class Gamut { AdobeRgb, DisplayP3 };
std::vector<unsigned char> MakeProfile(Gamut gamut);
// The sRGB colour of an RGB colour in a profile, by the colour engine (relative colorimetric).
void ProfileToSrgb(const std::vector<unsigned char>& profile, const unsigned char in[3], unsigned char out[3]);
// A flat picture of one colour written as a PNG, JPEG, WebP or HEIC (format "PNG", "JPEG", "WEBP",
// "HEIC") carrying the profile (none when empty); a HEIC with a thumbnail as WritePicture makes.
bool WriteFlatWithProfile(const std::string& path, const char* format, int width, int height,
                          const unsigned char rgb[3], const std::vector<unsigned char>& profile,
                          int thumbnailBox = 0);

} // namespace picturetypes
