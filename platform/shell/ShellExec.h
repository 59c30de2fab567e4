// Opening documents and addresses with the desktop's own handlers.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/window/MessageBox.h"

// ShellExecute's results: above 32 is success, these are the failures it gives here.
constexpr INT_PTR SE_ERR_FNF = 2;      // the file does not exist
constexpr INT_PTR SE_ERR_NOASSOC = 31; // nothing on the desktop opens it (or the verb is not "open")
constexpr INT_PTR MV_SHELL_OPENED = 33;

// The request the modal hook sees before the desktop is asked: caption is the verb ("open"),
// fileName the address or the file's absolute path, text the parameters. IDOK stands for "opened";
// any other answer for "nothing opens it".
constexpr int MV_MODAL_SHELLOPEN = 201;

// Opens lpFile with the verb "open" (or a null verb): an address with a scheme ("http://…",
// "mailto:…") goes to the desktop's handler of that scheme, anything else is a file (relative to
// lpDirectory when given) that must exist and opens in its desktop application. Parameters and
// the show command do not apply to documents. Without a display nothing can be shown, so the
// request fails unless the hook takes it.
HINSTANCE ShellExecute(HWND hwnd, LPCTSTR lpVerb, LPCTSTR lpFile, LPCTSTR lpParameters, LPCTSTR lpDirectory,
                       INT nShowCmd);

// The desktop file manager's properties window of a file or folder: the file manager's
// ShowItemProperties call (org.freedesktop.FileManager1) on the session bus. The modal hook sees
// the request first (caption "properties", fileName the absolute path). FALSE, nothing shown,
// when the path does not exist or no file manager on the bus offers the call.
BOOL MvShowItemProperties(HWND owner, LPCTSTR path);

// Starts another run of a program with one argument and goes on without waiting for it. FALSE when
// it could not be started.
BOOL MvStartProgram(LPCTSTR program, LPCTSTR argument);
