// The desktop's clipboard: pictures as CF_BITMAP and CF_DIB, and formats registered by name, whose
// name is the clipboard type other programs see. Open it, read or empty and write, close it; the
// clipboard owns the handles handed to it and those it hands out (valid until its contents
// change). Only the user-interface thread reaches the clipboard.
#pragma once

#include "platform/base/Memory.h"
#include "platform/base/WinTypes.h"

using CLIPFORMAT = WORD;

constexpr CLIPFORMAT CF_TEXT = 1;
constexpr CLIPFORMAT CF_BITMAP = 2;
constexpr CLIPFORMAT CF_DIB = 8;
// Registered formats are numbered from here.
constexpr UINT MV_FIRST_REGISTERED_FORMAT = 0xC000;

// The number of the format of that name (names compare without case); the same number for the
// same name for the whole run. 0 for an empty name or when no number is left. Callable before
// the program's entry.
UINT RegisterClipboardFormat(LPCTSTR lpszFormat);
// The name of a registered format copied into the buffer (cut to cchMaxCount - 1); its length, or
// 0 for a format that was not registered.
int GetClipboardFormatName(UINT format, LPTSTR lpszFormatName, int cchMaxCount);

// TRUE on the user-interface thread, which alone reaches the clipboard.
BOOL MvClipboardReachable();
// FALSE when the clipboard is open already, or on another thread than the user interface's.
BOOL OpenClipboard(HWND hWndNewOwner);
// Publishes what was put since EmptyClipboard.
BOOL CloseClipboard();
// Starts new contents (shown to others at CloseClipboard); needs the clipboard open.
BOOL EmptyClipboard();
BOOL IsClipboardFormatAvailable(UINT format);
// The data in that format: an HBITMAP for CF_BITMAP, a global memory block for the others (a
// packed picture for CF_DIB: header, colours, rows). Null when the clipboard is not open or has
// no such data.
HANDLE GetClipboardData(UINT format);
// Puts the data (see GetClipboardData) after EmptyClipboard; the clipboard then owns hMem.
// Standard formats other than the pictures travel as global blocks under a type of this layer's
// own, so between programs on this layer only. Null, with hMem still the caller's, when the
// clipboard is not open and emptied, the format is 0 or the data does not hold what its format
// says (a picture, a bitmap, a block).
HANDLE SetClipboardData(UINT format, HANDLE hMem);
