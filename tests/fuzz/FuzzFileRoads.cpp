// Fuzz target for the file roads: the bytes become a picture file and its alpha companion on disk,
// read through the frame loader, the region loader and the fitted loader with its resampling.
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string& Folder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/fuzz-roads-XXXXXX";
        const char* made = ::mkdtemp(name);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

bool Put(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    // Byte 0: the file's extension and whether a companion follows; bytes 1-2: the fitted box and
    // crop; byte 3 .. split: the picture, the rest: its companion.
    static const char* const kExt[] = {".bmp", ".gif", ".jpg", ".png", ".ico", ".tif", ".tga", ".pcx"};
    const std::string path = Folder() + "/pic" + kExt[data[0] % 8];
    const std::string companion = ConAphpaFileName(path.c_str()).GetString();
    const std::size_t body = size - 3;
    const std::size_t split = (data[0] & 0x08) ? body / 2 : body;
    if (!Put(path, data + 3, split))
        return 0;
    if (split < body)
        Put(companion, data + 3 + split, body - split);
    else
        std::remove(companion.c_str());

    CDib pic;
    CDib* alpha = nullptr;
    if (pic.InitFrameDib(alpha, path.c_str()) == 1)
        pic.GetPointColor(0, 0);
    delete alpha;

    CDib region;
    region.InitRgnDib(companion.c_str());

    BYTE infoBlock[1064 * 2] = {};
    auto* fitted = reinterpret_cast<BITMAPINFO*>(infoBlock);
    auto* fileInfo = reinterpret_cast<BITMAPINFO*>(infoBlock + 1064);
    BYTE* bits = nullptr;
    const SIZE box{1 + data[1] % 97, 1 + data[2] % 89};
    const RECT crop = (data[1] & 0x80) ? RECT{data[2] % 7, data[1] % 5, 3 + data[2] % 40, 2 + data[1] % 30}
                                       : RECT{-1, -1, -1, -1};
    if (ThLoadFittedDib(fitted, &bits, fileInfo, path.c_str(), box, crop, (data[2] & 1) ? DIB_FIT_ENLARGE : 0,
                        RGB(data[1], data[2], 0)))
        ThFreeDibBits(bits);
    return 0;
}
