// Internal: file lists on the clipboard in the desktop's forms, a URI list and the file managers'
// copied-files list ("copy" or "cut", then one URI a line).
#pragma once

#include <QMimeData>

#include <cstddef>

#include "platform/base/Memory.h"
#include "platform/base/String.h"

namespace mvclipfiles {

// Puts the paths of a dropped-file block as copied files; false for a malformed or empty block.
bool PutFiles(QMimeData& md, const void* block, std::size_t size);
// The contents name local files.
bool HasFiles(const QMimeData& md);
// A dropped-file block of the local files the contents name; null when there are none.
HGLOBAL FilesBlock(const QMimeData& md);

// The registered format "Preferred DropEffect" (a DWORD: move 2, copy 1) travels as the first line
// of the copied-files list, so that files cut here are moved by a file manager's paste and the
// other way round.
bool IsDropEffectFormat(const CString& name);
bool HasDropEffect(const QMimeData& md);
HGLOBAL DropEffectBlock(const QMimeData& md);
// Marks the copied files as cut or copied; false when no files are on the clipboard yet.
bool PutDropEffect(QMimeData& md, const void* block, std::size_t size);

} // namespace mvclipfiles
