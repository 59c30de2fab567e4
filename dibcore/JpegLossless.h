// Quarter turns and mirrors of JPEG files done on their coded blocks, so that turning a photo
// loses nothing, and the quality a JPEG file was made with, so that any other rewrite keeps it.
#pragma once

#include <vector>

#include "platform/base/WinTypes.h"

// The turns that a JPEG file's blocks can take as they are.
enum JpegQuarterTurn {
    jpegRotateRight = 0, // a quarter turn clockwise
    jpegRotateLeft,
    jpegMirrorH, // left and right exchanged
    jpegMirrorV, // top and bottom exchanged
};

// Outcomes of ThJpegLosslessTransform.
constexpr int JPEG_LOSSLESS_DONE = 1;
constexpr int JPEG_LOSSLESS_NOT_POSSIBLE = 0; // edge blocks in the way, or an orientation tag
constexpr int JPEG_LOSSLESS_UNREADABLE = -1;

// The JPEG file at path turned or mirrored block by block into out, with its quantisation tables
// and its other markers (comments, EXIF, colour profile) as they were. Refused (NOT_POSSIBLE,
// out empty) when a partial block at an edge would have to move inside the picture, which cannot
// be done without loss or without cutting the edge off, and when the file carries an orientation
// tag other than upright, whose meaning would change under the turn.
int ThJpegLosslessTransform(LPCTSTR path, JpegQuarterTurn turn, std::vector<BYTE>& out);

// The quality (1..100) that the standard scaled tables closest to the file's quantisation
// tables stand for; 0 when the file is no JPEG that can be read.
int ThJpegQuality(LPCTSTR path);
int ThJpegQualityOf(const BYTE* data, std::size_t size);
