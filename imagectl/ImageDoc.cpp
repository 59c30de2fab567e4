#include "imagectl/ImageDoc.h"

#include "cutout/CutoutError.h"
#include "dibcore/Blend.h"
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibRegion.h"
#include "imagectl/ImageCtrl.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileSystem.h"
#include "platform/window/MessageBox.h"

namespace imagedoc {

bool FileExists(const CString& path)
{
    return !path.IsEmpty() && _access(path, 0) == 0;
}

} // namespace imagedoc

CImageDoc::CImageDoc(CImageCtrl* pOwner) : m_pOwner(pOwner) {}

CImageDoc::~CImageDoc()
{
    // A preparation the host started on its worker thread, or a copy for the cut-out, still reads the picture.
    m_engine.WaitPresegment();
    DropCutoutCopy();
    DropRegions({&m_pSelection, &m_pForeground, &m_pBackground}, true);
    m_pOwner->ClearAllUndo();

    delete m_pTraceBase;
    delete m_pSelectionBorder;
    delete m_pForegroundBorder;
    delete m_pBackgroundBorder;
    delete m_pImage;
    delete m_pAlpha;
    delete m_pRenderCopy;
    delete m_pRenderBlend; // with its mask
    delete m_pDisplayCopy;
    delete m_pRenderAlpha;
    delete m_pBlend;
    DeleteTempFiles();
}

BOOL CImageDoc::HasImage() const
{
    return m_pImage && m_pImage->m_pBMI && m_pImage->m_pBits;
}

CSize CImageDoc::GetImageSize() const
{
    if (!HasImage())
        return CSize(0, 0);
    return CSize(m_pImage->GetImgWidth(), m_pImage->GetImgHeight());
}

BOOL CImageDoc::Load(const char* pszPath)
{
    DropKeptState();
    try {
        delete m_pAlpha;
        m_pAlpha = nullptr;
        delete m_pImage;
        m_pImage = new CDib;
        if (m_pImage->InitFrameDib(m_pAlpha, pszPath) == 0) {
            delete m_pImage;
            m_pImage = nullptr;
            delete m_pAlpha;
            m_pAlpha = nullptr;
            return FALSE;
        }
        const CString companion = ConRgnFileName(pszPath);
        if (!m_bFrame && !m_pAlpha && imagedoc::FileExists(companion)) {
            m_pAlpha = new CDib;
            if (m_pAlpha->InitRgnDib(companion) == 0) {
                delete m_pAlpha;
                m_pAlpha = nullptr;
            }
        }
        const int width = m_pImage->GetImgWidth();
        const int height = m_pImage->GetImgHeight();
        if (m_pAlpha) {
            m_pAlpha->Scale(width, height, DIB_SCALE_SMOOTH);
            m_pAlpha->ConvertToGray(1);
            // Keeping a companion in step is a courtesy: a folder that refuses it does not stop the
            // load, and one that already holds these bytes is not written again. Loading never
            // makes a new file beside the picture.
            if (imagedoc::FileExists(companion))
                ThSaveDibDataUnlessSame(*m_pAlpha, companion);
        }
        const long long stride = (static_cast<long long>(width) * m_pImage->GetBitCount() + 31) / 32 * 4;
        const long long hint = stride * height;
        m_nSizeHint = hint > INT_MAX ? INT_MAX : static_cast<int>(hint);
        m_strFileName = pszPath;
        m_strCurrentFileName = pszPath;
        // The painters' copies show the picture that was there before.
        m_bRenderDirty = TRUE;
        m_bDisplayDirty = TRUE;
    } catch (CFileException* e) {
        e->ReportError(MB_OK, 0);
        e->Delete();
        delete m_pImage;
        m_pImage = nullptr;
        delete m_pAlpha;
        m_pAlpha = nullptr;
        return FALSE;
    }
    m_pImage->ConvertTo24Bit();
    return TRUE;
}

// ---- regions ------------------------------------------------------------------------------------

BOOL CImageDoc::HasSelection() const
{
    // Asked by every command update and every outline pass: stop at the first selected pixel.
    return m_pSelection && m_pSelection->AnySelected() ? TRUE : FALSE;
}

void CImageDoc::DropRegions(std::initializer_list<CDibRegion**> regions, bool bOutlines)
{
    // The outline thread reads these regions under the lock.
    m_pOwner->m_regionLock.Lock();
    m_pOwner->m_nOutlineValid = 0;
    for (CDibRegion** region : regions) {
        delete *region;
        *region = nullptr;
    }
    if (bOutlines) {
        m_outlines.clear();
        ++m_nOutlineGeneration;
    }
    m_pOwner->m_regionLock.Unlock();
}

void CImageDoc::Deselect()
{
    DropRegions({&m_pSelection, &m_pTraceBase}, false);
}

void CImageDoc::ClearMarkers()
{
    DropRegions({&m_pForeground, &m_pBackground}, false);
}

BOOL CImageDoc::PrepareCutout()
{
    if (!HasImage())
        return FALSE;
    if (!m_pImage->ConvertTo24Bit())
        return FALSE;
    try {
        m_engine.Presegment(m_pImage);
    } catch (const CCutoutError&) {
        return FALSE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

void CImageDoc::Print(CDC*, CRect, double, int, int, const CString&) {}
