// Copying, moving, renaming and deleting files and folders as the desktop's shell does, with
// new names on collision, the freedesktop trash for deletes that can be undone, and the
// dropped-file block that carries file lists through the clipboard and drag and drop.
#pragma once

#include <vector>

#include "platform/base/Memory.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

constexpr UINT FO_MOVE = 0x0001;
constexpr UINT FO_COPY = 0x0002;
constexpr UINT FO_DELETE = 0x0003;
constexpr UINT FO_RENAME = 0x0004;

using FILEOP_FLAGS = WORD;
constexpr FILEOP_FLAGS FOF_MULTIDESTFILES = 0x0001; // pTo holds one destination per source
constexpr FILEOP_FLAGS FOF_SILENT = 0x0004;         // no progress window
constexpr FILEOP_FLAGS FOF_RENAMEONCOLLISION = 0x0008;
constexpr FILEOP_FLAGS FOF_NOCONFIRMATION = 0x0010; // "yes" to every question
constexpr FILEOP_FLAGS FOF_WANTMAPPINGHANDLE = 0x0020;
constexpr FILEOP_FLAGS FOF_ALLOWUNDO = 0x0040; // deletes go to the trash
constexpr FILEOP_FLAGS FOF_NOCONFIRMMKDIR = 0x0200;
constexpr FILEOP_FLAGS FOF_NOERRORUI = 0x0400;

// SHFileOperation's result besides 0: the user stopped the operation.
constexpr int ERROR_CANCELLED = 1223;

// pFrom and pTo are lists of paths, each followed by one zero byte, the whole by one more.
struct SHFILEOPSTRUCT {
    HWND hwnd = nullptr;
    UINT wFunc = 0;
    LPCTSTR pFrom = nullptr;
    LPCTSTR pTo = nullptr;
    FILEOP_FLAGS fFlags = 0;
    BOOL fAnyOperationsAborted = FALSE; // out: the user cancelled some or all of it
    HANDLE hNameMappings = nullptr;     // out with FOF_WANTMAPPINGHANDLE; SHFreeNameMappings frees it
    LPCTSTR lpszProgressTitle = nullptr;
};
using LPSHFILEOPSTRUCT = SHFILEOPSTRUCT*;

// Runs the operation on every source in list order; 0 when all of it was done, otherwise an
// error number (ERROR_CANCELLED when the user stopped it). Copy and move put the sources into
// the destination when it is a folder (made when several sources go to a name that does not
// exist), or give the one source that name. An item that fails is left as it was and the others
// go on; one message at the end names every item not done and why. With FOF_NOERRORUI the first
// failure stops the operation instead, for the caller to report. Either way what was done stays
// done, nothing is left half written, a source is removed only once its copy is on disk. Names
// are bytes: one that is not UTF-8 is copied, moved, renamed and trashed as it is. Unless
// FOF_SILENT, a progress window (the modal hook's MV_MODAL_FILEOPPROGRESS question, IDCANCEL
// stops) shows each item; the confirmation, the replace question and the error box are message
// boxes, so the hook answers them too.
int SHFileOperation(LPSHFILEOPSTRUCT lpFileOp);

// The name of the file that goes with the file or folder at path wherever it goes (the alpha
// data beside a picture).
using MvCompanionName = CString (*)(LPCTSTR path);
// SHFileOperation in which every item done takes its companion, when it has one, in the same
// pass: to the companion name of the item's final path, without a question, over a file that
// holds that name (it would pass for the new item's companion). A companion that cannot follow
// stops the operation like a failed item, and its item is put back as it was (a new copy
// removed, a moved or renamed one returned), so that the two are never parted. The name
// mappings list the items only.
int MvFileOperation(LPSHFILEOPSTRUCT lpFileOp, MvCompanionName companion);

// The name a file or folder arriving at path takes when something holds path already:
// "name (2).ext", "name (3).ext", ... the first that nothing holds (path itself when free).
CString MvCollisionName(LPCTSTR path, BOOL folder);

// A path as a trash entry holds it: percent-encoded, '/' and the unreserved characters kept.
CString MvEncodeTrashPath(LPCTSTR path);
// The path of a trash entry's value, percent-encoded or (as older writers left it) plain.
CString MvDecodeTrashPath(LPCTSTR value);
// The original path a ".trashinfo" file names (as written, relative paths kept relative); empty
// when it names none.
CString MvReadTrashInfoPath(LPCTSTR infoFile);

// The final path of every source the operation completed (empty for a deleted one), in order.
UINT MvGetNameMappingCount(HANDLE hNameMappings);
BOOL MvGetNameMapping(HANDLE hNameMappings, UINT index, CString& from, CString& to);
void SHFreeNameMappings(HANDLE hNameMappings);

// The question the progress window puts to the modal hook before each item: caption the
// operation's title, fileName the item, text its destination.
constexpr int MV_MODAL_FILEOPPROGRESS = 204;

// The head of a dropped-file block (CF_HDROP); the file list follows at pFiles.
struct DROPFILES {
    DWORD pFiles;
    POINT pt;
    BOOL fNC;
    BOOL fWide;
};
static_assert(sizeof(DROPFILES) == 20, "the dropped-file head is 20 bytes");

// The clipboard and drag format of a dropped-file block. On the clipboard it travels in the
// desktop's own forms too (a URI list and the file managers' copied-files list), so that file
// managers paste what the program copied and the program pastes what they copied.
constexpr UINT CF_HDROP = 15;

// A dropped-file block (global memory, the caller's) of the paths; null for none.
HGLOBAL MvMakeDropFiles(const std::vector<CString>& paths);
// The paths of a dropped-file block of size bytes (narrow or wide); none for a malformed block.
std::vector<CString> MvReadDropFiles(const void* block, SIZE_T size);
// DragQueryFile: with index 0xFFFFFFFF the number of files; without a buffer the path's length;
// with one the path copied into it (cut to cch - 1) and the characters copied.
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPTSTR lpszFile, UINT cch);
// Frees the block.
void DragFinish(HDROP hDrop);
