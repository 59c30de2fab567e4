#include "dibcore/ImageCodec.h"

#include "dibcore/DibFile.h"
#include "dibcore/DibInternal.h"
#include "dibcore/PictureIo.h"

#include <vector>

CImageCodec::CImageCodec() = default;

CImageCodec::CImageCodec(LPCTSTR pszPath, int nType)
{
    Load(pszPath, nType);
}

bool CImageCodec::Load(LPCTSTR pszPath, int nType)
{
    m_pic.Free();
    m_alpha.Free();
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

bool CImageCodec::Save(LPCTSTR pszPath, int nType) const
{
    if (!IsValid() || nType == DIB_TYPE_UNKNOWN)
        return false;
    return dibcore_internal::WritePicture(pszPath, nType, m_pic, m_alpha.IsValid() ? &m_alpha : nullptr,
                                          m_quality);
}
