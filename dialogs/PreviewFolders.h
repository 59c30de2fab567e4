// The folders of generated preview pictures ("Effects", "ColorEffect", "Layers"). Each running
// editor has its own set, in the user's private temporary folder: two editors never empty or fill
// each other's folders, and the program's own folder need not be writable. The set is removed when
// the editor ends.
#pragma once

#include "platform/Afx.h"

// The folder of that name in this editor's set (no trailing '/'), made when missing; empty when
// it cannot be made.
CString MvPreviewFolder(LPCTSTR name);
// This editor's set of folders (no trailing '/'); it may not exist yet.
CString MvPreviewFolderRoot();
// Removes this editor's whole set; done by itself when the editor ends.
void MvRemovePreviewFolders();
// Deletes one folder of the set with its files, then the set's folder when nothing else is left in it.
void MvRemovePreviewFolder(const CString& folder);
// Removes the sets, folders and files alike, that editors which are gone (killed, crashed) left
// in the temporary folder; the set of an editor that still runs is never touched.
void MvRemoveGoneEditorsPreviewFolders();
