// Internal: file lists on the clipboard in the desktop's forms, a URI list and the file managers'
// copied-files list ("copy" or "cut", then one URI a line).
#pragma once

#include <QMimeData>

#include <cstddef>

#include "platform/base/Memory.h"

namespace mvclipfiles {

// Puts the paths of a dropped-file block as copied files; false for a malformed or empty block.
bool PutFiles(QMimeData& md, const void* block, std::size_t size);
// The contents name local files.
bool HasFiles(const QMimeData& md);
// A dropped-file block of the local files the contents name; null when there are none.
HGLOBAL FilesBlock(const QMimeData& md);

} // namespace mvclipfiles
