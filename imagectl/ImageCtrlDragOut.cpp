// The drag of the control's selection out of it, the files its drop leaves for the receiver, and
// a dropped file taken in.
#include <cstdio>
#include <vector>

#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibRegion.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/SelectTool.h"
#include "platform/ole/DataObject.h"
#include "platform/shell/FileOp.h"

namespace imagedragout {
constexpr int kDragFileBytes = 0x600000;
constexpr UINT kNoDiskSpaceMessage = 32877;
} // namespace imagedragout

void CImageCtrl::BeginDragOut()
{
    if (!m_pDoc || !m_pDoc->m_pImage || !m_pDoc->HasSelection())
        return;
    const CString name = MakeTempFileName(imagedragout::kDragFileBytes, TRUE, "drag.bmp");
    if (name.IsEmpty()) {
        ShowMessage(imagedragout::kNoDiskSpaceMessage);
        return;
    }
    // The list is sized from the name, so a long one is not cut or overrun.
    HGLOBAL list = MvMakeDropFiles(std::vector<CString>{name});
    if (!list)
        return;
    COleDataSource source;
    source.CacheGlobalData(CF_HDROP, list);
    CImageDropSource dropSource(name, m_pDoc, this);
    CRect client;
    GetClientRect(&client);
    m_dropTarget.m_bDraggingFromSelf = TRUE;
    source.DoDragDrop(DROPEFFECT_COPY, &client, &dropSource);
    m_dropTarget.m_bDraggingFromSelf = FALSE;
    // The file stays on the clean-up list until the control goes.
}

BOOL CImageCtrl::LoadDroppedFile(const char* path)
{
    Cleanup();
    m_pTool = CreateTool(imagectl::CMD_TOOL_RECT);
    CRect rc;
    GetRectInContainer(&rc);
    if (!InitImageOcx(path, FALSE, FALSE))
        return FALSE;
    const CDib* image = m_pDoc ? m_pDoc->m_pImage : nullptr;
    if (!image)
        return FALSE;
    rc.right = rc.left + static_cast<int>(image->GetImgWidth() * m_fZoomRate);
    rc.bottom = rc.top + static_cast<int>(image->GetImgHeight() * m_fZoomRate);
    SetRectInContainer(&rc);
    return TRUE;
}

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
