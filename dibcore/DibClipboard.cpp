// A picture onto the desktop's clipboard as a packed bitmap: header, colour table, rows.
#include <cstring>

#include "dibcore/Dib.h"
#include "platform/base/Memory.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Wnd.h"

BOOL CDib::SetDataToClip(CWnd* pOwner) const
{
    if (!IsValid())
        return FALSE;
    const std::size_t header = sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * static_cast<std::size_t>(GetColorCount());
    const std::size_t rows = static_cast<std::size_t>(GetLineBytes()) * GetImgHeight();
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, header + rows);
    if (!block)
        return FALSE;
    auto* bytes = static_cast<BYTE*>(::GlobalLock(block));
    std::memcpy(bytes, m_pBMI, header);
    std::memcpy(bytes + header, m_pBits, rows);
    ::GlobalUnlock(block);
    if (!::OpenClipboard(pOwner ? pOwner->GetSafeHwnd() : nullptr)) {
        ::GlobalFree(block);
        return FALSE;
    }
    // The clipboard owns the block once it takes it; a refusal leaves it ours.
    const bool taken = ::EmptyClipboard() && ::SetClipboardData(CF_DIB, block) != nullptr;
    ::CloseClipboard();
    if (!taken)
        ::GlobalFree(block);
    return taken ? TRUE : FALSE;
}
