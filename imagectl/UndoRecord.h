// One record of the control's undo and redo lists, with what it puts back: copies of a region
// before and after a step, or the control's frame rectangle before and after.
#pragma once

#include <memory>

#include "platform/base/Geometry.h"

class CBlend;
class CDibRegion;

enum UndoKind : int {
    IMGUNDO_IMAGE = 0,           // steps the picture history
    IMGUNDO_FRAME = 1,           // FrameRectPair
    IMGUNDO_FRAME_IMAGE = 2,     // FrameRectPair, then the picture history
    IMGUNDO_SELECTION = 3,       // RegionPair of the selection
    IMGUNDO_SELECTION_IMAGE = 4, // RegionPair of the selection, then the picture history
    IMGUNDO_FG_MARKER = 5,       // RegionPair of the foreground marker
    IMGUNDO_BG_MARKER = 6,       // RegionPair of the background marker
    IMGUNDO_BLEND = 7,           // BlendPair
    IMGUNDO_MARKERS = 8,         // MarkerSetPair: both markers and the selection (the marks cleared)
};

// Owned copies of a region before and after a step; a null side stands for no region.
struct RegionPair {
    // Each stores a new copy (or nothing for a null region) in place of the one held.
    void SetBefore(const CDibRegion* region);
    void SetAfter(const CDibRegion* region);
    CDibRegion* GetBefore() const { return m_before.get(); }
    CDibRegion* GetAfter() const { return m_after.get(); }

private:
    std::unique_ptr<CDibRegion> m_before;
    std::unique_ptr<CDibRegion> m_after;
};

// Both markers and the selection they cut out, before and after a step that changes all three.
struct MarkerSetPair {
    RegionPair foreground;
    RegionPair background;
    RegionPair selection;
};

// Owned copies of the blend record (mask included) before and after a step; null for none.
struct BlendPair {
    BlendPair();
    ~BlendPair();
    BlendPair(const BlendPair&) = delete;
    BlendPair& operator=(const BlendPair&) = delete;
    // Each stores a new copy of the record; false when the copy could not be made.
    bool SetBefore(const CBlend* blend);
    bool SetAfter(const CBlend* blend);
    // A new copy of one side, owned by the caller; null for a side without a record or short of memory.
    CBlend* CopyOfSide(bool bBefore) const;
    bool HasSide(bool bBefore) const { return (bBefore ? m_before : m_after) != nullptr; }

private:
    std::unique_ptr<CBlend> m_before;
    std::unique_ptr<CBlend> m_after;
};

// The control's frame rectangle before and after a step, in the host's coordinates.
struct FrameRectPair {
    CRect before;
    CRect after;
};

struct UndoRecord {
    // Takes the parameter: a FrameRectPair for kinds 1 and 2, a RegionPair for 3 to 6, a BlendPair for
    // 7, a MarkerSetPair for 8, null for 0.
    UndoRecord(int nKind, void* pParam);
    virtual ~UndoRecord();
    UndoRecord(const UndoRecord&) = delete;
    UndoRecord& operator=(const UndoRecord&) = delete;

    static bool IsPictureBearing(int nKind)
    {
        return nKind == IMGUNDO_IMAGE || nKind == IMGUNDO_FRAME_IMAGE || nKind == IMGUNDO_SELECTION_IMAGE;
    }
    bool IsPictureBearing() const { return IsPictureBearing(m_nKind); }
    FrameRectPair* GetFrame() const;
    RegionPair* GetRegions() const;
    BlendPair* GetBlends() const;
    MarkerSetPair* GetMarkerSet() const;

    int m_nKind;
    void* m_pParam;
    // The selection around a frame step (rotations), owned; null unless set.
    RegionPair* m_pSelectionPair = nullptr;
};
