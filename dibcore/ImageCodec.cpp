#include "dibcore/ImageCodec.h"

#include "dibcore/DibFile.h"
#include "dibcore/DibInternal.h"
#include "dibcore/PictureIo.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace dibcore_codec {

// A plain bottom-up 24-bit BMP, as the page renderer writes it, read straight into the picture's
// rows: an export's rendering can be hundreds of megabytes, which a decoder would hold several
// times over. false for any other file (the decoder reads those), and for one whose rows are cut
// short.
bool ReadPlainBmp(const char* path, CDib& out)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path, "rb"), &std::fclose);
    BITMAPFILEHEADER fh;
    BITMAPINFOHEADER ih;
    if (!f || std::fread(&fh, sizeof fh, 1, f.get()) != 1 || std::fread(&ih, sizeof ih, 1, f.get()) != 1)
        return false;
    if (fh.bfType != DIB_HEADER_MARKER || ih.biSize != sizeof ih || ih.biPlanes != 1 || ih.biBitCount != 24 ||
        ih.biCompression != BI_RGB || ih.biClrUsed != 0 || ih.biWidth <= 0 || ih.biHeight <= 0 ||
        ih.biWidth > DIB_MAX_SIDE || ih.biHeight > DIB_MAX_SIDE ||
        static_cast<long long>(ih.biWidth) * ih.biHeight > DIB_MAX_PIXELS ||
        fh.bfOffBits < sizeof fh + sizeof ih)
        return false;
    struct stat st {};
    const std::size_t stride = WIDTHBYTES(static_cast<DWORD>(ih.biWidth) * 24);
    const std::size_t rows = stride * static_cast<std::size_t>(ih.biHeight);
    if (::fstat(::fileno(f.get()), &st) != 0 ||
        static_cast<unsigned long long>(st.st_size) < fh.bfOffBits + rows)
        return false;
    CDib pic;
    if (!pic.InitDibData(24, ih.biWidth, ih.biHeight, 0) ||
        static_cast<std::size_t>(pic.GetLineBytes()) != stride ||
        std::fseek(f.get(), static_cast<long>(fh.bfOffBits), SEEK_SET) != 0 ||
        std::fread(pic.m_pBits, 1, rows, f.get()) != rows)
        return false;
    pic.m_pBMI->bmiHeader.biXPelsPerMeter = ih.biXPelsPerMeter;
    pic.m_pBMI->bmiHeader.biYPelsPerMeter = ih.biYPelsPerMeter;
    out.Swap(pic);
    return true;
}

} // namespace dibcore_codec

CImageCodec::CImageCodec() = default;

CImageCodec::CImageCodec(LPCTSTR pszPath, int nType)
{
    Load(pszPath, nType);
}

bool CImageCodec::Load(LPCTSTR pszPath, int nType)
{
    m_pic.Free();
    m_alpha.Free();
    if ((nType == DIB_TYPE_BMP || nType == DIB_TYPE_UNKNOWN) && pszPath != nullptr &&
        dibcore_codec::ReadPlainBmp(pszPath, m_pic))
        return true;
    std::vector<BYTE> bytes;
    if (!dibcore_io::ReadWholeFile(pszPath, bytes))
        return false;
    const int found = dibcore_io::TypeFromContent(bytes.data(), bytes.size());
    // A file is loaded by a type only when it holds that type (TGA has no signature to check).
    if (nType != DIB_TYPE_UNKNOWN && found != nType && !(nType == DIB_TYPE_TGA && found == DIB_TYPE_UNKNOWN))
        return false;
    dibcore_io::Decoded decoded;
    if (!dibcore_io::DecodeBuffer(bytes.data(), bytes.size(), nType ? nType : ThFindType(pszPath), decoded))
        return false;
    CDib pic;
    if (decoded.hasAlpha) {
        if (!dibcore_internal::DibFromDecoded(decoded, pic, &m_alpha))
            return false;
    } else if (!dibcore_internal::DibFromDecoded(decoded, pic, nullptr)) {
        return false;
    }
    m_pic.Swap(pic);
    return true;
}

bool CImageCodec::IncreaseBpp(WORD nBits)
{
    return IsValid() && nBits == 24 && m_pic.ConvertTo24Bit();
}

bool CImageCodec::DecreaseBpp(WORD nBits)
{
    if (!IsValid())
        return false;
    if (nBits == 8)
        return m_pic.ConvertToGray(1) != FALSE;
    if (nBits == 1)
        return m_pic.ConvertToBW() != FALSE;
    return false;
}

bool CImageCodec::AlphaSet(const CImageCodec& grey)
{
    if (!IsValid() || !grey.IsValid())
        return false;
    CDib alpha;
    if (!alpha.CopyDib(&grey.m_pic) || !alpha.ConvertToGray(1) ||
        !alpha.Scale(m_pic.GetImgWidth(), m_pic.GetImgHeight(), DIB_SCALE_SMOOTH))
        return false;
    m_alpha.Swap(alpha);
    return true;
}

bool CImageCodec::AlphaFromPasses(const CImageCodec& blackPass)
{
    if (!IsValid() || !blackPass.IsValid())
        return false;
    const int w = m_pic.GetImgWidth();
    const int h = m_pic.GetImgHeight();
    if (blackPass.m_pic.GetImgWidth() != w || blackPass.m_pic.GetImgHeight() != h)
        return false;
    // Both passes as 24-bit rows, the white one changed in place (an export can be hundreds of
    // megabytes); the black one is copied only when it is not 24-bit already.
    CDib blackCopy, alpha;
    const CDib* black = &blackPass.m_pic;
    if (black->GetBitCount() != 24) {
        if (!blackCopy.CopyDib(black) || !blackCopy.ConvertTo24Bit())
            return false;
        black = &blackCopy;
    }
    if (!alpha.InitDibData(8, w, h, 0) || (m_pic.GetBitCount() != 24 && !m_pic.ConvertTo24Bit()))
        return false;
    for (int y = 0; y < h; ++y) {
        BYTE* wr = m_pic.RowBits(y);
        const BYTE* br = black->RowBits(y);
        BYTE* ar = alpha.RowBits(y);
        for (int x = 0; x < w; ++x, wr += 3, br += 3) {
            int diff = 0;
            for (int c = 0; c < 3; ++c)
                diff = std::max(diff, std::abs(int(wr[c]) - int(br[c])));
            const int a = 255 - diff;
            ar[x] = static_cast<BYTE>(a);
            // Drawn with opacity a over black, the colour came out as colour * a / 255.
            if (a > 0 && a < 255)
                for (int c = 0; c < 3; ++c)
                    wr[c] = static_cast<BYTE>(std::min(255, (int(br[c]) * 255 + a / 2) / a));
        }
    }
    m_alpha.Swap(alpha);
    return true;
}

bool CImageCodec::Save(LPCTSTR pszPath, int nType) const
{
    if (!IsValid() || nType == DIB_TYPE_UNKNOWN)
        return false;
    return dibcore_internal::WritePicture(pszPath, nType, m_pic, m_alpha.IsValid() ? &m_alpha : nullptr,
                                          m_quality);
}
