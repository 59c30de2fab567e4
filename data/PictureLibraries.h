// The picture libraries the installation carries beside bin/: frames/, blend/ and Background/,
// each a folder of categories, drawn here pixel by pixel (deterministic, no outside pictures).
#pragma once

#include <string>

namespace makedata {

// Makes the three libraries under stage; false (with a message) when a file cannot be written.
bool MakePictureLibraries(const std::string& stage);

} // namespace makedata
