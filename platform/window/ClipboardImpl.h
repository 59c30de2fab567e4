// Internal: clipboard formats in the toolkit's transfer data, shared by the clipboard and by drag
// and drop.
#pragma once

#include <QMimeData>

#include "platform/base/Memory.h"
#include "platform/window/Clipboard.h"

namespace mvclip {

// desktopForms: also the forms other programs use for text and rich text (text/plain, text/rtf),
// which a drop from them carries.
bool HasFormatIn(const QMimeData& md, UINT format, bool desktopForms);
// A new handle of the data (an HBITMAP for CF_BITMAP, else a global block), the caller's; null
// when it is not there.
HANDLE HandleFrom(const QMimeData& md, UINT format, bool desktopForms);
// Puts a global block's bytes in the form of its format; false when the block does not hold what
// its format says. The block stays the caller's.
bool PutBlock(QMimeData& md, UINT format, HGLOBAL hMem);

} // namespace mvclip
