// The files a drop of the control's selection leaves for its receiver.
#include <cstdio>

#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibRegion.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"

BOOL CImageCtrl::WriteDragFile(const char* path)
{
    if (!path || !*path || !m_pDoc || !m_pDoc->m_pImage || !m_pDoc->HasSelection())
        return FALSE;
    const CDib* image = m_pDoc->m_pImage;
    const CDibRegion* selection = m_pDoc->GetSelection();
    const CRect part = selection->GetBouder(1);
    const CString companion = ConRgnFileName(path);
    auto fail = [&] {
        std::remove(path);
        std::remove(companion.GetString());
        return FALSE;
    };
    if (!m_pDoc->SaveSelectionToFile(path))
        return fail();

    // The alpha is cut through the selection grown twice, for a soft edge, but kept over the
    // part's own rectangle: a companion of another size would load shifted and shrunk.
    CDib alpha;
    const BOOL copied = m_pDoc->GetAlpha() ? alpha.CopyDib(m_pDoc->GetAlpha())
                                           : alpha.InitDibData(8, image->GetImgWidth(), image->GetImgHeight(), 255);
    CDibRegion grown;
    if (!copied || !grown.CopyRegion(selection) || !grown.InflateRegion() || !grown.InflateRegion())
        return fail();
    CDib cut, fitted;
    const CRect grownBox = grown.GetBouder(1);
    CRect inCut(part);
    inCut.OffsetRect(-grownBox.left, -grownBox.top);
    if (!alpha.GetSubImg(&cut, &grown, 0) || !cut.CopyPart(inCut, 0, &fitted) ||
        !fitted.SaveDibData(companion.GetString()))
        return fail();

    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    const double shownW = static_cast<double>(image->GetImgWidth()) * m_fZoomRate;
    const double shownH = static_cast<double>(image->GetImgHeight()) * m_fZoomRate;
    if (shownW > 0 && shownH > 0) {
        s_sizeDragOut = CSize(static_cast<int>(client.Width() * part.Width() / shownW),
                              static_cast<int>(client.Height() * part.Height() / shownH));
        s_strDragOutFile = path;
    }
    return TRUE;
}
