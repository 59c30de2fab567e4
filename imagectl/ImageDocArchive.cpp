// The picture record of the control's saved state: flags, three settings of the control, the
// picture as JPEG (when the container asks to compress) or as a raw bitmap, the optional alpha, blend and mask, and the frame flag.
#include <memory>

#include "dibcore/Blend.h"
#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/base/Archive.h"

namespace imagedoc_archive {

constexpr DWORD kRegionAlpha = 0x01;
constexpr DWORD kBlend = 0x02;
constexpr DWORD kBlendMask = 0x04;
constexpr DWORD kFrameFlag = 0x08;
constexpr DWORD kAlpha = 0x10;
constexpr DWORD kRawForm = 0;
constexpr DWORD kJpegForm = 1;

// The bytes of a picture's rows, each padded to four bytes.
int PixelBytes(const CDib& picture)
{
    const long long row = (static_cast<long long>(picture.GetImgWidth()) * picture.GetBitCount() + 7) / 8;
    const long long bytes = (row + 3) / 4 * 4 * picture.GetImgHeight();
    return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(bytes);
}

} // namespace imagedoc_archive

BOOL CImageDoc::ReadRawImage(CArchive& ar)
{
    // The library reads the bitmap image with its own checks of the header and of the bytes left;
    // a record that breaks them is a picture that cannot be read.
    auto picture = std::make_unique<CDib>();
    try {
        picture->Serialize(ar);
    } catch (CArchiveException* e) {
        e->Delete();
        return FALSE;
    }
    if (!picture->PrepareTrueImg())
        return FALSE;
    m_nSizeHint = imagedoc_archive::PixelBytes(*picture);
    delete m_pImage;
    m_pImage = picture.release();
    return TRUE;
}

BOOL CImageDoc::Serialize(CArchive& ar)
{
    using namespace imagedoc_archive;
    if (ar.IsStoring()) {
        if (!HasImage())
            return FALSE;
        DWORD flags = kFrameFlag;
        if (m_pAlpha)
            flags |= kAlpha;
        if (m_pBlend) {
            flags |= kBlend;
            if (m_pBlend->m_pMask)
                flags |= kBlendMask;
        }
        ar.Flush();
        ar << flags << static_cast<LONG>(m_pOwner->m_nReserved) << static_cast<LONG>(m_pOwner->m_bEdgeBlur)
           << static_cast<LONG>(m_pOwner->m_bAlphaRender);
        // Only a container that asks for compression gets a JPEG: every save of one loses a
        // little more of the picture, so by default the picture goes whole.
        if (m_pOwner->m_nCompressMode == 0 || !m_pImage->SaveArAsJpeg(ar, static_cast<int>(kJpegForm))) {
            ar << kRawForm;
            m_pImage->Serialize(ar);
        }
        if (flags & kAlpha)
            m_pAlpha->Serialize(ar);
        if (flags & kBlend) {
            const CRect& r = m_pBlend->m_rect;
            ar << m_pBlend->m_nMode << m_pBlend->m_nWidth << m_pBlend->m_nHeight << m_pBlend->m_nAlpha;
            ar << static_cast<DWORD>(r.left) << static_cast<DWORD>(r.right) << static_cast<DWORD>(r.top)
               << static_cast<DWORD>(r.bottom);
            if (flags & kBlendMask)
                m_pBlend->m_pMask->Serialize(ar);
        }
        ar << static_cast<LONG>(m_bFrame);
        return TRUE;
    }

    DWORD flags = 0;
    LONG reserved = 0, edgeBlur = 0, alphaRender = 0;
    ar >> flags >> reserved >> edgeBlur >> alphaRender;
    m_pOwner->m_nReserved = reserved;
    m_pOwner->m_bEdgeBlur = edgeBlur;
    m_pOwner->m_bAlphaRender = alphaRender;
    DWORD form = 0;
    ar >> form;
    if (form == kRawForm) {
        if (!ReadRawImage(ar))
            return FALSE;
    } else if (form == kJpegForm) {
        auto picture = std::make_unique<CDib>();
        if (!picture->ReadArAsJpeg(ar))
            return FALSE;
        m_nSizeHint = PixelBytes(*picture);
        delete m_pImage;
        m_pImage = picture.release();
    } else {
        return FALSE;
    }
    const CSize size = GetImageSize();
    if (flags & kRegionAlpha) {
        CDibRegion region;
        region.Serialize(ar);
        if ((region.m_nWidth != size.cx || region.m_nHeight != size.cy) && !region.Scale(size.cx, size.cy))
            return FALSE;
        std::unique_ptr<CDib> alpha(region.Convert2Dib());
        if (!alpha || !alpha->ConvertToGray(1))
            return FALSE;
        delete m_pAlpha;
        m_pAlpha = alpha.release();
    }
    if (flags & kAlpha) {
        auto alpha = std::make_unique<CDib>();
        alpha->Serialize(ar);
        delete m_pAlpha;
        m_pAlpha = alpha.release();
    }
    if (flags & kBlend) {
        auto blend = std::make_unique<CBlend>();
        DWORD left = 0, right = 0, top = 0, bottom = 0;
        ar >> blend->m_nMode >> blend->m_nWidth >> blend->m_nHeight >> blend->m_nAlpha;
        ar >> left >> right >> top >> bottom;
        blend->m_rect.SetRect(static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                              static_cast<LONG>(bottom));
        if (flags & kBlendMask) {
            blend->m_pMask = new CDib;
            blend->m_pMask->Serialize(ar);
        }
        delete m_pBlend;
        m_pBlend = blend.release();
    }
    if (flags & kFrameFlag) {
        LONG frame = 0;
        ar >> frame;
        m_bFrame = frame;
    }
    m_bRenderDirty = TRUE;
    m_bDisplayDirty = TRUE;
    return TRUE;
}

void CImageCtrl::Serialize(CArchive& ar)
{
    COleControl::Serialize(ar);
    if (ar.IsStoring()) {
        if (m_bCtrlUIActive)
            InvalidateAll();
        if (m_pDoc) {
            m_pDoc->Serialize(ar);
            m_nSaveForEmailMode = -1;
        }
        return;
    }
    if (ar.GetBytesLeft() == 0)
        return;
    // The steps recorded belong to the picture that goes.
    ClearAllUndo();
    m_regionLock.Lock();
    CImageDoc* old = m_pDoc;
    m_pDoc = nullptr;
    m_regionLock.Unlock();
    delete old;
    auto doc = std::make_unique<CImageDoc>(this);
    // A record that breaks off midway leaves no half-read document behind.
    if (!doc->Serialize(ar))
        return;
    CSingleLock lock(&m_regionLock, TRUE);
    m_pDoc = doc.release();
}
