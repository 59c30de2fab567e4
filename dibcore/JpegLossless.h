// Quarter turns and mirrors of JPEG files done on their coded blocks, so that turning a photo
// loses nothing, and how a JPEG file was made (quality, colour sampling), so that any other
// rewrite keeps it.
#pragma once

#include <vector>

#include "platform/base/WinTypes.h"

// The turns that a JPEG file's blocks can take as they are.
enum JpegQuarterTurn {
    jpegRotateRight = 0, // a quarter turn clockwise
    jpegRotateLeft,
    jpegMirrorH,    // left and right exchanged
    jpegMirrorV,    // top and bottom exchanged
    jpegRotateHalf, // turned half round
};

// Outcomes of ThJpegLosslessTransform.
constexpr int JPEG_LOSSLESS_DONE = 1;
constexpr int JPEG_LOSSLESS_NOT_POSSIBLE = 0; // partial edge blocks in the way
constexpr int JPEG_LOSSLESS_UNREADABLE = -1;

// The JPEG file at path turned or mirrored, as it is shown, block by block into out, with its
// quantisation tables and its other markers (comments, EXIF, colour profile) as they were. A file
// whose orientation tag turns it for showing has its blocks turned by the tag's turn and the
// asked one together, and its tag then says upright. Refused (NOT_POSSIBLE, out empty) when a
// partial block at an edge would have to move inside the picture, which cannot be done without
// loss or without cutting the edge off.
int ThJpegLosslessTransform(LPCTSTR path, JpegQuarterTurn turn, std::vector<BYTE>& out);

// The descriptions of the JPEG in from (EXIF, XMP, colour profile, comments and the other
// application blocks, in their order) put after the header of the JPEG in to, which was encoded
// anew from its picture and stands upright: the EXIF orientation then says upright and the EXIF
// thumbnail, a small copy of the old picture, is dropped. Blocks that say how the new file's own
// pixels are coded (its JFIF header, an Adobe colour block) stay the new file's. False, to
// unchanged, when either is no JPEG that reads.
bool ThJpegCarryDescriptions(const BYTE* from, std::size_t fromSize, std::vector<BYTE>& to);

// The quality (1..100) that the standard scaled tables closest to the file's quantisation
// tables stand for; 0 when the file is no JPEG that can be read.
int ThJpegQuality(LPCTSTR path);
int ThJpegQualityOf(const BYTE* data, std::size_t size);

// How a JPEG file was made: what a rewrite needs to keep the picture's quality and colour detail.
struct JpegMake {
    int quality = 75;
    // The brightness channel's sampling factors over the colour channels': 1 x 1 keeps the colour
    // of every pixel, 2 x 2 one colour for each square of four.
    int lumaH = 2;
    int lumaV = 2;
    bool grey = false; // one channel only
};
// The make of the JPEG file at path; false (make unchanged) when it is no JPEG that can be read.
bool ThJpegMakeOf(LPCTSTR path, JpegMake& make);
bool ThJpegMakeOfBytes(const BYTE* data, std::size_t size, JpegMake& make);
