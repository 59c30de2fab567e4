// Data offered in several formats at once, and read back: a data source collects global memory
// blocks by clipboard format and puts them on the clipboard together; a data object reads what the
// clipboard offers.
#pragma once

#include <vector>

#include "platform/base/File.h"
#include "platform/window/Clipboard.h"
#include "platform/window/CmdTarget.h"

constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD TYMED_GDI = 16;

constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
constexpr HRESULT DV_E_TYMED = static_cast<HRESULT>(0x80040069u);
constexpr HRESULT CLIPBRD_E_CANT_OPEN = static_cast<HRESULT>(0x800401D0u);

// Which form of a format is meant; only global memory blocks of the content aspect travel here.
struct FORMATETC {
    CLIPFORMAT cfFormat;
    void* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};
using LPFORMATETC = FORMATETC*;

using DROPEFFECT = DWORD;
class COleDropSource;

class COleDataSource : public CCmdTarget {
    DECLARE_DYNAMIC(COleDataSource)
public:
    COleDataSource() = default;
    ~COleDataSource() override;
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // The source takes the block; a second block of a format replaces the first. A format other
    // than a global block's (lpFormatEtc->tymed without TYMED_HGLOBAL) is refused with
    // COleException, the block staying the caller's.
    void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc = nullptr);
    // Frees every block the source holds.
    void Empty();
    BOOL IsCached(CLIPFORMAT cfFormat) const;

    // Replaces the clipboard's contents by every format of the source, and hands the source (made
    // with new) to the clipboard, which keeps it until the next source takes its place: the caller
    // no longer touches it. When the clipboard cannot be opened or refuses a format, COleException
    // is thrown, the clipboard is left as it was and the source stays the caller's.
    void SetClipboard();
    // Runs a drag of the source's data (DragDrop.cpp): the effect the drop took, none when it was
    // cancelled or dropped where nothing took it. The source stays the caller's.
    DROPEFFECT DoDragDrop(DROPEFFECT dwEffects = 7, LPCRECT lpRectStartDrag = nullptr,
                          COleDropSource* pDropSource = nullptr);
    // The source that last put its data on the clipboard (even if another program has put its
    // own since), or null.
    static COleDataSource* GetClipboardOwner();

    // The formats and blocks held, in the order they were cached.
    template <typename F> void ForEachEntry(F f) const
    {
        for (const Entry& e : m_entries)
            f(e.format, e.block);
    }

private:
    struct Entry {
        CLIPFORMAT format;
        HGLOBAL block;
    };
    std::vector<Entry> m_entries;
};

class COleDataObject {
public:
    COleDataObject() = default;
    ~COleDataObject() { Release(); }
    COleDataObject(const COleDataObject&) = delete;
    COleDataObject& operator=(const COleDataObject&) = delete;

    // Reads the clipboard from now on (each read opens it for a moment); FALSE when the clipboard
    // cannot be reached from this thread.
    BOOL AttachClipboard();
    void Release();

    // Without a FORMATETC any form counts (CF_BITMAP is a bitmap, the others global blocks).
    BOOL IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    // A new block holding the data, which the caller frees; null when it is not offered as one or
    // the clipboard is held open.
    HGLOBAL GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    // A new memory file holding the data, positioned at its start, which the caller deletes; null
    // when it is not offered.
    CFile* GetFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);

    // Reads the data of a drag under way (the toolkit's transfer data) from now on; the layer's own.
    void AttachDragData(const void* toolkitData);

private:
    BOOL m_bClipboard = FALSE;
    const void* m_pDragData = nullptr;
};
