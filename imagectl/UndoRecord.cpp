/*
 * Makes and releases the copies that undo records hold. The Set methods of both pairs go through
 * CopyOf, so a pair keeps its own object apart from the caller's, and CopyOfSide copies once more
 * when it hands a side out. UndoRecord holds its parameter as an untyped pointer whose type
 * follows from m_nKind alone, so the two must agree for as long as the record lives.
 */
#include "imagectl/UndoRecord.h"

#include "dibcore/Blend.h"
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

// A copy of a blend record with its own copy of the mask; null when there is none to copy or the
// copy fails.
std::unique_ptr<CBlend> CopyOf(const CBlend* blend)
{
    if (!blend)
        return nullptr;
    auto copy = std::make_unique<CBlend>();
    copy->CopyFields(*blend);
    if (blend->m_pMask) {
        copy->m_pMask = new CDib;
        if (!copy->m_pMask->CopyDib(blend->m_pMask))
            return nullptr;
    }
    return copy;
}

} // namespace imagectl_undo_record

// Defaulted here because the header only declares CBlend, and unique_ptr needs the complete type
// to delete it.
BlendPair::BlendPair() = default;
BlendPair::~BlendPair() = default;

bool BlendPair::SetBefore(const CBlend* blend)
{
    m_before = imagectl_undo_record::CopyOf(blend);
    // An empty side counts as success only when there was no record to copy.
    return !blend || m_before;
}

bool BlendPair::SetAfter(const CBlend* blend)
{
    m_after = imagectl_undo_record::CopyOf(blend);
    return !blend || m_after;
}

CBlend* BlendPair::CopyOfSide(bool bBefore) const
{
    return imagectl_undo_record::CopyOf(bBefore ? m_before.get() : m_after.get()).release();
}

void RegionPair::SetBefore(const CDibRegion* region)
{
    // The new copy is finished before the old one is released, so the region passed in may be the
    // one held here.
    m_before = imagectl_undo_record::CopyOf(region);
}

void RegionPair::SetAfter(const CDibRegion* region)
{
    m_after = imagectl_undo_record::CopyOf(region);
}

UndoRecord::UndoRecord(int nKind, void* pParam) : m_nKind(nKind), m_pParam(pParam) {}

UndoRecord::~UndoRecord()
{
    // A getter returns null unless the kind is its own, so at most one of these four deletes has
    // an effect, and it runs the destructor of the right type.
    delete GetFrame();
    delete GetRegions();
    delete GetBlends();
    delete GetMarkerSet();
    delete m_pSelectionPair;
}

FrameRectPair* UndoRecord::GetFrame() const
{
    return m_nKind == IMGUNDO_FRAME || m_nKind == IMGUNDO_FRAME_IMAGE ? static_cast<FrameRectPair*>(m_pParam)
                                                                      : nullptr;
}

RegionPair* UndoRecord::GetRegions() const
{
    // Relies on kinds 3 to 6 being consecutive and all carrying a RegionPair.
    return m_nKind >= IMGUNDO_SELECTION && m_nKind <= IMGUNDO_BG_MARKER ? static_cast<RegionPair*>(m_pParam)
                                                                        : nullptr;
}

BlendPair* UndoRecord::GetBlends() const
{
    return m_nKind == IMGUNDO_BLEND ? static_cast<BlendPair*>(m_pParam) : nullptr;
}

MarkerSetPair* UndoRecord::GetMarkerSet() const
{
    return m_nKind == IMGUNDO_MARKERS ? static_cast<MarkerSetPair*>(m_pParam) : nullptr;
}
