// WebP, HEIF and AVIF read by their own codecs (libwebp, libheif) rather than through the image
// library's generic reader: a WebP decodes straight at a reduced size, a HEIF picture gives its
// embedded thumbnail, and a full picture reaches our frame without the library's 16-bit copy.
#pragma once

#include "dibcore/PictureIo.h"

namespace dibcore_io {

// Whether the type's own codec reads it here.
bool DecodedDirectly(int type);

// Width and height of the stored picture (a HEIF's after its own turns) and whether it has alpha,
// from the header; false when the codec does not take the bytes.
bool DirectPing(const BYTE* data, std::size_t size, int type, unsigned long& width, unsigned long& height,
                bool& alpha);

enum class DirectResult { NotHandled, Done, Failed };
// Decodes a WebP (turned as its Exif says), HEIF or AVIF into out, with its embedded ICC profile
// converted to sRGB. hintWidth/hintHeight > 0 (of the upright picture): a WebP is decoded scaled
// to them, a HEIF gives its smallest embedded thumbnail at least that large, else its full picture.
// NotHandled for what the codec leaves to the image library (an animated WebP).
DirectResult DecodeDirect(const BYTE* data, std::size_t size, int type, Decoded& out, int hintWidth,
                          int hintHeight);

// Converts top-down BGRA pixels from an embedded ICC profile of RGB to sRGB; pixels with a profile
// of another colour space or one the colour engine refuses are left as they are (taken as sRGB).
void ConvertBgraToSrgb(const BYTE* icc, std::size_t iccBytes, Decoded& frame);

} // namespace dibcore_io
