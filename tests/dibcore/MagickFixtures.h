// Picture fixtures for the tests, written by GraphicsMagick itself (independent of our encoder).
#pragma once

#include <string>
#include <vector>

namespace dibtest {

// Writes top-down RGBA pixels as a picture file of the given GraphicsMagick format name
// ("BMP3", "GIF", "JPEG", "PNG", "TIFF", "TGA", "PCX"). alpha: keep the fourth channel.
bool WriteFixture(const std::string& path, const char* format, int width, int height,
                  const std::vector<unsigned char>& rgba, bool alpha, int quality = 95);

} // namespace dibtest
