// JPEG files made and read by the reference codec itself, independent of the library's own
// reader and writer: fixtures of a chosen colour sampling and orientation tag, the sampling a file
// was written with, and a decode that turns exactly with its blocks.
#pragma once

#include <string>
#include <vector>

namespace jpegtest {

struct Rgb {
    int w = 0, h = 0;
    std::vector<unsigned char> px; // top-down R, G, B
};

// A colourful picture with smooth parts and sharp colour edges.
Rgb Pattern(int w, int h);

// Floating-point inverse transform and plain chroma replication: no rounding that depends on the
// direction of a row or a column, so a turn of the coded blocks gives exactly the turned pixels.
Rgb DecodeSymmetric(const std::string& bytes);

// The picture as a JPEG at quality, the brightness channel sampled lumaH x lumaV times as often as
// the colour channels (1 x 1 keeps every pixel's colour), or as one grey channel.
std::string Encode(const Rgb& pic, int quality, int lumaH, int lumaV, bool grey = false);

// How a JPEG's channels are sampled: their count and the first channel's factors over the second's.
struct Sampling {
    int components = 0;
    int lumaH = 0, lumaV = 0;
    bool operator==(const Sampling&) const = default;
};
Sampling ReadSampling(const std::string& bytes);

// The file with an Exif block after its start marker whose orientation tag says tag (1..8).
std::string WithOrientation(const std::string& jpeg, int tag);

// The picture a viewer shows for pixels stored under orientation tag (1..8).
Rgb Shown(const Rgb& stored, int tag);

// Peak signal-to-noise ratio of b against a in decibels; 0 when the sizes differ, 99 when equal.
double Psnr(const Rgb& a, const Rgb& b);

} // namespace jpegtest
