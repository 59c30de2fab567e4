#include <gtest/gtest.h>

#include "dibcore/Dib.h"
#include "dibcore/DibInternal.h"
#include "dibcore/PictureIo.h"
#include "tests/common/TestSupport.h"

#include <filesystem>
#include <string>

namespace {

// Inputs are stored as the fuzz target takes them: one byte of type hint, then the file.
bool Decode(const std::string& bytes, bool reduced)
{
    if (bytes.empty())
        return false;
    dibcore_io::Decoded decoded;
    const BYTE* data = reinterpret_cast<const BYTE*>(bytes.data());
    const int hint = reduced ? 16 : 0;
    if (!dibcore_io::DecodeBuffer(data + 1, bytes.size() - 1, data[0] % 9, decoded, hint, hint))
        return false;
    CDib pic;
    return dibcore_internal::DibFromDecoded(decoded, pic, nullptr) && pic.GetImgWidth() == decoded.width;
}

// tests/fuzz beside this folder.
const std::string kFuzzDir = (std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz").string();

} // namespace

// Every seed of the fuzz corpus is a sound small picture and loads.
TEST(FuzzInputs, SeedsLoad)
{
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kFuzzDir + "/corpus")) {
        const std::string bytes = mvtest::ReadFile(entry.path().string());
        EXPECT_TRUE(Decode(bytes, false)) << entry.path();
        EXPECT_TRUE(Decode(bytes, true)) << entry.path();
        ++seen;
    }
    EXPECT_GT(seen, 0);
}

// Inputs the fuzzer found harmful fail cleanly, without a crash or a huge allocation.
TEST(FuzzInputs, FoundProblemsFailCleanly)
{
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kFuzzDir + "/regressions")) {
        const std::string bytes = mvtest::ReadFile(entry.path().string());
        EXPECT_FALSE(Decode(bytes, false)) << entry.path();
        ++seen;
    }
    EXPECT_GT(seen, 0);
}
