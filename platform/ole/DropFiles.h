// Lists of dropped files (CF_HDROP): a global block holding a DROPFILES head and the names, each
// ended by a zero, the list by a second one. The list made here is sized from its names; the list
// read here may come from anywhere and is read only inside its block.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Memory.h"
#include "platform/base/WinTypes.h"
#include "platform/shell/FileOp.h"
#include "platform/window/Clipboard.h"

constexpr CLIPFORMAT CF_HDROP = 15;

// A new block (GMEM_DDESHARE) listing the names as 8-bit text; null when none is given, a name is
// empty or the memory runs out. The caller, or the data source it is handed to, frees it.
HGLOBAL MvMakeDropFileList(const std::vector<std::string>& names);

// With iFile 0xFFFFFFFF: how many names the list holds. Otherwise, without a buffer, the length of
// name iFile; with one, the name copied into it, cut to cch - 1 characters and ended, and the
// characters copied. 0 for a list that is
// not well formed (head, offset or names outside the block, wide names) or an index past its end.
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPTSTR lpszFile, UINT cch);
// Frees the list.
void DragFinish(HDROP hDrop);
