/*
 * Loads a picture file into a colour picture and a separate alpha, changes either one, and saves
 * both together. Loading tries a direct BMP read first and otherwise goes through reading the
 * bytes, recognising their type and decoding them. The methods that change the picture or alpha
 * need a loaded picture and answer false without one. New alphas are built in a local picture and
 * swapped in last, so a step that fails on the way leaves the old alpha in place.
 */
#include "dibcore/ImageCodec.h"

#include "dibcore/DibFile.h"
#include "dibcore/DibInternal.h"
#include "dibcore/PictureIo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>


CImageCodec::CImageCodec() = default;

CImageCodec::CImageCodec(LPCTSTR pszPath, int nType)
{
    Load(pszPath, nType);
}

bool CImageCodec::Load(LPCTSTR pszPath, int nType)
{
    // Both go before anything is read, so a failed load does not keep the earlier picture, and a
    // new picture without alpha does not inherit the old one.
    m_pic.Free();
    m_alpha.Free();
    if ((nType == DIB_TYPE_BMP || nType == DIB_TYPE_UNKNOWN) && pszPath != nullptr &&
        dibcore_internal::ReadPlainBmp(pszPath, m_pic, false))
        return true;
    std::vector<BYTE> bytes;
    if (!dibcore_io::ReadPictureFile(pszPath, nType ? nType : ThFindType(pszPath), bytes))
        return false;
    const int found = dibcore_io::TypeFromContent(bytes.data(), bytes.size());
    // A file is loaded by a type only when it holds that type (TGA has no signature to check).
    if (nType != DIB_TYPE_UNKNOWN && found != nType && !(nType == DIB_TYPE_TGA && found == DIB_TYPE_UNKNOWN))
        return false;
    dibcore_io::Decoded decoded;
    if (!dibcore_io::DecodeBuffer(bytes.data(), bytes.size(), nType ? nType : ThFindType(pszPath), decoded))
        return false;
    // Decoded into a local picture, so m_pic receives only a finished one.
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
    // Works on a copy: the other codec's picture stays as it is, and the scaling runs on grey
    // levels.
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
    // The last step that can fail; from here on the colours are overwritten in place, so the alpha
    // must already be allocated.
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
            // An untouched desktop pixel is 255 in one pass and 0 in the other, giving alpha 0; an
            // opaque pixel is equal in both, giving 255. Between them, a colour of 100 at alpha
            // 128 shows as 50 over black, and (50 * 255 + 64) / 128 brings back 100. Alpha 0 has
            // nothing to divide by and keeps the white pass's colour.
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
    // A null alpha pointer tells the writer there is none.
    return dibcore_internal::WritePicture(pszPath, nType, m_pic, m_alpha.IsValid() ? &m_alpha : nullptr,
                                          m_quality);
}
