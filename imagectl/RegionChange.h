// Guards of one change of the image document: the control's region lock with the outlines marked
// stale, and the wait cursor of a long operation.
#pragma once

#include "imagectl/ImageCtrl.h"

namespace imagedoc_regions {

// Holds the control's region lock and marks the outlines stale for the lifetime of one change.
class RegionChange {
public:
    explicit RegionChange(CImageCtrl* owner) : m_owner(owner)
    {
        m_owner->m_regionLock.Lock();
        m_owner->m_nOutlineValid = 0;
    }
    ~RegionChange() { m_owner->m_regionLock.Unlock(); }
    RegionChange(const RegionChange&) = delete;
    RegionChange& operator=(const RegionChange&) = delete;

private:
    CImageCtrl* m_owner;
};

class WaitCursor {
public:
    explicit WaitCursor(CImageCtrl* owner) : m_owner(owner) { m_owner->BeginWaitCursor(); }
    ~WaitCursor() { m_owner->EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    CImageCtrl* m_owner;
};

} // namespace imagedoc_regions
