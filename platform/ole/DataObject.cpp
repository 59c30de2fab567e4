/*
 * Offers global memory blocks to the clipboard, one per format, and reads such blocks back from
 * the clipboard or from a drag under way. CacheGlobalData collects blocks in a source;
 * SetClipboard puts copies up, frees the originals and passes the source itself to a process-wide
 * owner slot. A data object must be attached before it can read, and attaching to one input drops
 * the other. GetFileData builds on GetGlobalData, which in turn asks IsDataAvailable first.
 */
#include "platform/ole/DataObject.h"

#include <cstring>
#include <memory>

#include "platform/ole/Dispatch.h"
#include "platform/window/ClipboardImpl.h"

IMPLEMENT_DYNAMIC(COleDataSource, CCmdTarget)

namespace mvdataobj {

namespace {

// The source whose data is on the clipboard; it lives until the next source replaces it.
std::unique_ptr<COleDataSource>& ClipboardSource()
{
    // The holder is never destroyed, so the last source is not deleted while the program's statics
    // are torn down.
    static auto* owner = new std::unique_ptr<COleDataSource>;
    return *owner;
}

bool WantsGlobal(const FORMATETC* fe)
{
    return !fe || (fe->tymed & TYMED_HGLOBAL) != 0;
}

// The form a format travels in on the clipboard.
DWORD FormOf(CLIPFORMAT format)
{
    return format == CF_BITMAP ? TYMED_GDI : TYMED_HGLOBAL;
}

// A new block holding a copy of another's bytes.
HGLOBAL CopyBlock(HGLOBAL source)
{
    const void* p = GlobalLock(source);
    if (!p)
        return nullptr;
    SIZE_T n = GlobalSize(source);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, n);
    if (void* q = GlobalLock(copy)) {
        std::memcpy(q, p, n);
        GlobalUnlock(copy);
    } else {
        GlobalFree(copy);
        copy = nullptr;
    }
    GlobalUnlock(source);
    return copy;
}

} // namespace

} // namespace mvdataobj

// ---- COleDataSource -------------------------------------------------------------------------------
COleDataSource::~COleDataSource()
{
    Empty();
}

void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc)
{
    if (!hGlobal || !mvdataobj::WantsGlobal(lpFormatEtc))
        AfxThrowOleException(DV_E_TYMED);
    for (Entry& e : m_entries)
        if (e.format == cfFormat) {
            // Caching the same handle again must not free the block that stays in use.
            if (e.block != hGlobal)
                GlobalFree(e.block);
            e.block = hGlobal;
            return;
        }
    m_entries.push_back({cfFormat, hGlobal});
}

void COleDataSource::Empty()
{
    for (Entry& e : m_entries)
        GlobalFree(e.block);
    m_entries.clear();
}

BOOL COleDataSource::IsCached(CLIPFORMAT cfFormat) const
{
    for (const Entry& e : m_entries)
        if (e.format == cfFormat)
            return TRUE;
    return FALSE;
}

void COleDataSource::SetClipboard()
{
    // Copies go to the clipboard, so that a refusal half-way leaves the source whole.
    std::vector<std::pair<CLIPFORMAT, HGLOBAL>> copies;
    auto freeCopies = [&copies] {
        for (auto& c : copies)
            GlobalFree(c.second);
    };
    for (const Entry& e : m_entries) {
        HGLOBAL c = mvdataobj::CopyBlock(e.block);
        if (!c) {
            freeCopies();
            AfxThrowOleException(E_OUTOFMEMORY);
        }
        copies.emplace_back(e.format, c);
    }
    // Checked before the clipboard is emptied, so that a refusal leaves it as it was: a bitmap
    // is no global block.
    for (auto& c : copies)
        if (c.first == CF_BITMAP || c.first == 0) {
            freeCopies();
            AfxThrowOleException(DV_E_FORMATETC);
        }
    if (!::OpenClipboard(nullptr)) {
        freeCopies();
        AfxThrowOleException(CLIPBRD_E_CANT_OPEN);
    }
    ::EmptyClipboard();
    // From here on a block that SetClipboardData accepts belongs to the clipboard; only refused
    // ones are freed, so freeCopies must no longer run.
    for (auto& c : copies)
        if (!::SetClipboardData(c.first, c.second))
            GlobalFree(c.second); // a picture block that holds no picture is not offered
    ::CloseClipboard();
    // The copies carry the data now; the source stays behind as owner with no entries.
    Empty();
    auto& owner = mvdataobj::ClipboardSource();
    // Calling reset with the pointer already held would delete this very source when it is put up
    // a second time.
    if (owner.get() != this)
        owner.reset(this);
}

COleDataSource* COleDataSource::GetClipboardOwner()
{
    return mvdataobj::ClipboardSource().get();
}

// ---- COleDataObject -------------------------------------------------------------------------------
BOOL COleDataObject::AttachClipboard()
{
    Release();
    m_bClipboard = MvClipboardReachable();
    return m_bClipboard;
}

void COleDataObject::AttachDragData(const void* toolkitData)
{
    Release();
    // Borrowed: Release only forgets the pointer, so the data has to outlive the attachment.
    m_pDragData = toolkitData;
}

void COleDataObject::Release()
{
    m_bClipboard = FALSE;
    m_pDragData = nullptr;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    // CF_BITMAP asked for with TYMED_HGLOBAL alone fails here: its form is TYMED_GDI, and 1 & 16
    // is 0.
    if (lpFormatEtc && !(lpFormatEtc->tymed & mvdataobj::FormOf(cfFormat)))
        return FALSE;
    if (m_pDragData)
        return mvclip::HasFormatIn(*static_cast<const QMimeData*>(m_pDragData), cfFormat, true);
    return m_bClipboard && ::IsClipboardFormatAvailable(cfFormat);
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    // A bitmap is turned away even without a FORMATETC, as it does not travel as a global block.
    if (mvdataobj::FormOf(cfFormat) != TYMED_HGLOBAL || !mvdataobj::WantsGlobal(lpFormatEtc) ||
        !IsDataAvailable(cfFormat, lpFormatEtc))
        return nullptr;
    if (m_pDragData)
        return mvclip::HandleFrom(*static_cast<const QMimeData*>(m_pDragData), cfFormat, true);
    if (!::OpenClipboard(nullptr))
        return nullptr;
    // The clipboard keeps the handle it returns, so a copy is taken while it is still open.
    HGLOBAL copy = mvdataobj::CopyBlock(::GetClipboardData(cfFormat));
    ::CloseClipboard();
    return copy;
}

CFile* COleDataObject::GetFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    HGLOBAL block = GetGlobalData(cfFormat, lpFormatEtc);
    if (!block)
        return nullptr;
    auto* file = new CSharedFile;
    file->SetHandle(block);
    GlobalFree(block);
    return file;
}
