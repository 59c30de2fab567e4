// Fuzz target for reading pictures and regions back from archives (a saved control state).
#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"
#include "platform/base/Archive.h"
#include "platform/base/Exceptions.h"
#include "platform/base/File.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks what is read; the rest is the archive.
    std::vector<BYTE> bytes(data + 1, data + size);
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    try {
        switch (data[0] % 3) {
        case 0: {
            CDib dib;
            dib.Serialize(ar);
            dib.ConvertTo24Bit();
            break;
        }
        case 1: {
            CDib dib;
            dib.ReadArAsJpeg(ar);
            break;
        }
        default: {
            CDibRegion rgn;
            rgn.Serialize(ar);
            rgn.GetBouder(1);
            break;
        }
        }
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
