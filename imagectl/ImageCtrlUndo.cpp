// The control's undo lists: the main pair for picture, frame and selection steps, announced to the
// host by Operation, and the marker pair for marker strokes.
#include <algorithm>
#include <memory>
#include <utility>

#include "dibcore/Blend.h"
#include "dibcore/DibRegion.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/UndoRecord.h"

namespace imagectl_undo {

constexpr UINT kSwapSpaceMessage = 32886;

// Copies both markers and the selection into one side of the step.
void KeepMarks(MarkerSetPair& set, const CImageDoc& doc, bool bBefore)
{
    for (auto [pair, region] : {std::pair{&set.foreground, doc.GetForegroundMarker()},
                                std::pair{&set.background, doc.GetBackgroundMarker()},
                                std::pair{&set.selection, doc.GetSelection()}}) {
        if (bBefore)
            pair->SetBefore(region);
        else
            pair->SetAfter(region);
    }
}

} // namespace imagectl_undo

void CImageCtrl::FreeRecord(UndoRecord* pRecord)
{
    if (!pRecord)
        return;
    // Nothing may point into a record once it is gone.
    if (pRecord == m_pActivationMark)
        m_pActivationMark = nullptr;
    if (m_pPendingRegions &&
        (pRecord->GetRegions() == m_pPendingRegions || pRecord->m_pSelectionPair == m_pPendingRegions))
        m_pPendingRegions = nullptr;
    delete pRecord;
}

void CImageCtrl::FreeRecords(std::vector<UndoRecord*>& list)
{
    for (UndoRecord* r : list)
        FreeRecord(r);
    list.clear();
}

void CImageCtrl::ClearAllUndo()
{
    for (auto* list : {&m_undo, &m_redo, &m_markerUndo, &m_markerRedo})
        FreeRecords(*list);
    m_pActivationMark = nullptr;
    m_pPendingRegions = nullptr;
}

void CImageCtrl::ClearRedo()
{
    if (HasPicture())
        FreeRecords(m_redo);
}

void CImageCtrl::PushUndo(UndoRecord* pRecord)
{
    if (!HasPicture()) {
        delete pRecord;
        return;
    }
    FireOperation();
    if (!pRecord) {
        pRecord = new UndoRecord(IMGUNDO_IMAGE, nullptr);
        m_pDoc->m_bRenderDirty = TRUE;
        m_pDoc->m_bDisplayDirty = TRUE;
        SetModifiedFlag(TRUE);
    } else if (pRecord->m_nKind == IMGUNDO_FRAME_IMAGE || pRecord->m_nKind == IMGUNDO_SELECTION_IMAGE) {
        m_pDoc->m_bRenderDirty = TRUE;
        m_pDoc->m_bDisplayDirty = TRUE;
        if (pRecord->m_nKind == IMGUNDO_FRAME_IMAGE)
            SetModifiedFlag(TRUE);
    }
    m_undo.push_back(pRecord);

    // No more picture steps than the history can step back, and whatever is older goes with them.
    int pictures = 0;
    for (std::size_t i = m_undo.size(); i-- > 0;) {
        if (m_undo[i]->IsPictureBearing() && ++pictures > m_pDoc->m_nHistoryLimit) {
            for (std::size_t j = 0; j <= i; ++j)
                FreeRecord(m_undo[j]);
            m_undo.erase(m_undo.begin(), m_undo.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            break;
        }
    }
    while (static_cast<int>(m_undo.size()) > m_nUndoDepth) {
        FreeRecord(m_undo.front());
        m_undo.erase(m_undo.begin());
    }
    FreeRecords(m_redo);
}

void CImageCtrl::PushMarkerUndo(UndoRecord* pRecord)
{
    if (!HasPicture()) {
        delete pRecord;
        return;
    }
    m_markerUndo.push_back(pRecord);
    while (static_cast<int>(m_markerUndo.size()) > m_nUndoDepth) {
        FreeRecord(m_markerUndo.front());
        m_markerUndo.erase(m_markerUndo.begin());
    }
    FreeRecords(m_markerRedo);
}

void CImageCtrl::RecordSelectionUndo()
{
    if (!HasPicture())
        return;
    auto* pair = new RegionPair;
    pair->SetBefore(m_pDoc->GetSelection());
    PushUndo(new UndoRecord(IMGUNDO_SELECTION, pair));
    m_pPendingRegions = pair;
}

void CImageCtrl::CommitRegionUndo()
{
    if (!HasPicture())
        return;
    const int mode = m_pDoc->m_nRegionMode;
    CDibRegion* region = m_pDoc->GetCurrentRegion();
    if (m_pPendingRegions) {
        m_pPendingRegions->SetAfter(region);
    } else if (region) {
        auto* pair = new RegionPair;
        pair->SetAfter(region);
        if (mode == imagectl::REGION_SELECTION)
            PushUndo(new UndoRecord(IMGUNDO_SELECTION, pair));
        else
            PushMarkerUndo(new UndoRecord(
                mode == imagectl::REGION_FOREGROUND ? IMGUNDO_FG_MARKER : IMGUNDO_BG_MARKER, pair));
    }
    InvalidateAll();
}

BOOL CImageCtrl::SwapSpaceRefused()
{
    if (EstimateNeededSpace(nullptr) > FreeSwapSpace()) {
        ShowMessage(imagectl_undo::kSwapSpaceMessage);
        return TRUE;
    }
    return FALSE;
}

BOOL CImageCtrl::StepMain(bool bUndo)
{
    if (SwapSpaceRefused() || !HasPicture())
        return FALSE;
    std::vector<UndoRecord*>& from = bUndo ? m_undo : m_redo;
    std::vector<UndoRecord*>& to = bUndo ? m_redo : m_undo;
    if (from.empty())
        return FALSE;
    UndoRecord* record = from.back();
    // The blend the step puts back, copied first: a copy that fails leaves the step where it is.
    std::unique_ptr<CBlend> blend;
    BlendPair* blends = record->GetBlends();
    if (blends) {
        blend.reset(blends->CopyOfSide(bUndo));
        if (!blend && blends->HasSide(bUndo))
            return FALSE;
    }
    // A picture step that cannot be loaded stays where it is: the picture did not change.
    if (record->IsPictureBearing() && !(bUndo ? m_pDoc->UndoImage() : m_pDoc->RedoImage()))
        return FALSE;
    m_nTraceUndoOffset += bUndo ? -1 : 1;
    from.pop_back();
    to.push_back(record);
    auto side = [bUndo](const RegionPair* pair) { return bUndo ? pair->GetBefore() : pair->GetAfter(); };
    if (FrameRectPair* frame = record->GetFrame()) {
        CRect rect = bUndo ? frame->before : frame->after;
        CWnd* grandparent = GetParent() ? GetParent()->GetParent() : nullptr;
        if (grandparent) {
            if (m_nTransformID == -1)
                grandparent->ScreenToClient(&rect);
            else
                grandparent->SendMessage(static_cast<UINT>(m_nTransformID), 1,
                                         reinterpret_cast<LPARAM>(&rect));
        }
        SetRectInContainer(&rect);
        if (record->m_pSelectionPair)
            m_pDoc->SetSelection(side(record->m_pSelectionPair));
        if (record->m_nKind == IMGUNDO_FRAME)
            return TRUE;
    }
    if (blends) {
        delete m_pDoc->m_pBlend;
        m_pDoc->m_pBlend = blend.release();
        SetModifiedFlag(TRUE);
    }
    if (const MarkerSetPair* set = record->GetMarkerSet()) {
        PutMarkerSet(*set, bUndo);
        return TRUE;
    }
    if (record->m_nKind == IMGUNDO_SELECTION || record->m_nKind == IMGUNDO_SELECTION_IMAGE) {
        m_pDoc->SetSelection(side(record->GetRegions()));
        if (record->m_nKind == IMGUNDO_SELECTION) {
            InvalidateAll();
            return TRUE;
        }
    }
    m_pDoc->m_bRenderDirty = TRUE;
    m_pDoc->m_bDisplayDirty = TRUE;
    InvalidateAll();
    return TRUE;
}

BOOL CImageCtrl::Undo()
{
    return StepMain(true);
}

BOOL CImageCtrl::Redo()
{
    return StepMain(false);
}

BOOL CImageCtrl::StepMarker(bool bUndo)
{
    if (SwapSpaceRefused() || !HasPicture())
        return FALSE;
    std::vector<UndoRecord*>& from = bUndo ? m_markerUndo : m_markerRedo;
    std::vector<UndoRecord*>& to = bUndo ? m_markerRedo : m_markerUndo;
    if (from.empty())
        return FALSE;
    UndoRecord* record = from.back();
    from.pop_back();
    to.push_back(record);
    if (const MarkerSetPair* set = record->GetMarkerSet()) {
        PutMarkerSet(*set, bUndo);
        return TRUE;
    }
    const RegionPair* pair = record->GetRegions();
    const CDibRegion* region = pair ? (bUndo ? pair->GetBefore() : pair->GetAfter()) : nullptr;
    if (record->m_nKind == IMGUNDO_FG_MARKER)
        m_pDoc->SetForegroundMarker(region);
    else
        m_pDoc->SetBackgroundMarker(region);
    FollowMarkers();
    return TRUE;
}

void CImageCtrl::FollowMarkers()
{
    // Keep marks alone cut out too: the picture's border stands in for the background's.
    if (m_pDoc->HasForeground())
        m_pDoc->RunCutout();
    else
        ResetTrace();
    InvalidateAll();
}

void CImageCtrl::DeleteMarker()
{
    if (!HasPicture())
        return;
    const int mode = m_pDoc->m_nRegionMode;
    const bool foreground = mode == imagectl::REGION_FOREGROUND;
    CDibRegion* marker = m_pDoc->GetCurrentRegion();
    // The pending pair belongs to the last gesture, which is over.
    m_pPendingRegions = nullptr;
    if (!marker)
        return;
    // One step keeps both kinds of marks and the outline before and after, so that its undo gives
    // back the outline the deletion took rather than cutting out again.
    auto* set = new MarkerSetPair;
    imagectl_undo::KeepMarks(*set, *m_pDoc, true);
    if (foreground)
        m_pDoc->SetForegroundMarker(nullptr);
    else
        m_pDoc->SetBackgroundMarker(nullptr);
    FollowMarkers();
    imagectl_undo::KeepMarks(*set, *m_pDoc, false);
    PushMarkerUndo(new UndoRecord(IMGUNDO_MARKERS, set));
}

void CImageCtrl::PutMarkerSet(const MarkerSetPair& set, bool bBefore)
{
    // The marks and the outline come back as they were, without cutting out again.
    auto side = [bBefore](const RegionPair& pair) { return bBefore ? pair.GetBefore() : pair.GetAfter(); };
    m_pDoc->SetForegroundMarker(side(set.foreground));
    m_pDoc->SetBackgroundMarker(side(set.background));
    if (const CDibRegion* selection = side(set.selection))
        m_pDoc->SetSelection(selection);
    else
        ResetTrace();
    InvalidateAll();
}

void CImageCtrl::ClearMarks()
{
    if (!HasPicture())
        return;
    // The pending pair belongs to the last gesture, which is over.
    m_pPendingRegions = nullptr;
    if (m_pDoc->HasForeground() || m_pDoc->HasBackground() || m_pDoc->HasSelection()) {
        // One step keeps both kinds of marks and the outline they cut out, in the lists that the
        // undo of the region mode steps through.
        auto* set = new MarkerSetPair;
        imagectl_undo::KeepMarks(*set, *m_pDoc, true);
        auto* record = new UndoRecord(IMGUNDO_MARKERS, set);
        if (m_pDoc->m_nRegionMode == imagectl::REGION_SELECTION)
            PushUndo(record);
        else
            PushMarkerUndo(record);
    }
    m_pDoc->ClearMarkers();
    ResetTrace();
    InvalidateAll();
}

BOOL CImageCtrl::UndoMarker()
{
    return StepMarker(true);
}

BOOL CImageCtrl::RedoMarker()
{
    return StepMarker(false);
}

void CImageCtrl::RevertToActivation()
{
    BeginWaitCursor();
    if (!SwapSpaceRefused() && HasPicture()) {
        // A step that is refused or cannot be taken ends the revert.
        while (!m_undo.empty() && m_undo.back() != m_pActivationMark)
            if (!Undo())
                break;
    }
    EndWaitCursor();
}

LONG CImageCtrl::UndoCommand(LONG code)
{
    using namespace imagectl;
    if (!HasPicture())
        return 0;
    const bool markers = m_pDoc->m_nRegionMode != REGION_SELECTION;
    switch (code) {
    case CMD_UNDO:
        return markers ? UndoMarker() : Undo();
    case CMD_REDO:
        return markers ? RedoMarker() : Redo();
    case CMD_REVERT:
        RevertToActivation();
        return 1;
    case CMD_CLEAR_REDO:
        ClearRedo();
        return 1;
    default:
        return 0;
    }
}
