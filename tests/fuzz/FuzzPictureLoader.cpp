// Fuzz target for the picture loaders: arbitrary bytes through the header reader and the decoder
// under every type hint, then into a picture, the way the library loads files.
#include "dibcore/Dib.h"
#include "dibcore/DibInternal.h"
#include "dibcore/PictureIo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the type hint (used when the content has no signature) and the size
    // hint of a reduced decode; the rest is the file.
    const int typeHint = data[0] % 9;
    const int hint = (data[0] & 0x80) ? 16 : 0;
    int width = 0, height = 0, bits = 0;
    dibcore_io::PingBuffer(data + 1, size - 1, typeHint, width, height, bits);
    dibcore_io::Decoded decoded;
    if (!dibcore_io::DecodeBuffer(data + 1, size - 1, typeHint, decoded, hint, hint))
        return 0;
    CDib pic;
    CDib alpha;
    if (dibcore_internal::DibFromDecoded(decoded, pic, nullptr)) {
        pic.ConvertTo24Bit();
        pic.GetPointColor(0, 0);
    }
    dibcore_internal::DibFromDecoded(decoded, pic, &alpha);
    return 0;
}
