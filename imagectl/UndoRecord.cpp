#include "imagectl/UndoRecord.h"

#include "dibcore/DibRegion.h"

namespace imagectl_undo_record {

std::unique_ptr<CDibRegion> CopyOf(const CDibRegion* region)
{
    if (!region)
        return nullptr;
    auto copy = std::make_unique<CDibRegion>();
    if (!copy->CopyRegion(region))
        return nullptr;
    return copy;
}

} // namespace imagectl_undo_record

void RegionPair::SetBefore(const CDibRegion* region)
{
    m_before = imagectl_undo_record::CopyOf(region);
}

void RegionPair::SetAfter(const CDibRegion* region)
{
    m_after = imagectl_undo_record::CopyOf(region);
}

UndoRecord::UndoRecord(int nKind, void* pParam) : m_nKind(nKind), m_pParam(pParam) {}

UndoRecord::~UndoRecord()
{
    delete GetFrame();
    delete GetRegions();
    delete m_pSelectionPair;
}

FrameRectPair* UndoRecord::GetFrame() const
{
    return m_nKind == IMGUNDO_FRAME || m_nKind == IMGUNDO_FRAME_IMAGE ? static_cast<FrameRectPair*>(m_pParam)
                                                                      : nullptr;
}

RegionPair* UndoRecord::GetRegions() const
{
    return m_nKind >= IMGUNDO_SELECTION && m_nKind <= IMGUNDO_BG_MARKER ? static_cast<RegionPair*>(m_pParam)
                                                                        : nullptr;
}
