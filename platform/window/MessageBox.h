// Message boxes, and the hook through which tests answer modal questions without a person.
#pragma once

#include <functional>

#include "platform/base/String.h"
#include "platform/window/Messages.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a message box over the main window; the answer is the ID of the button pressed.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text is the string of that number in the current resource module.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));
int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType);

// A modal question the layer is about to ask the user.
constexpr int MV_MODAL_MESSAGEBOX = 1;
constexpr int MV_MODAL_POPUPMENU = 2;
constexpr int MV_MODAL_FILEDIALOG = 3;
struct MvModalQuestion {
    int kind = 0;
    CString text;    // message box text
    CString caption; // message box caption, file dialog title
    UINT type = 0;   // MB_ flags
    HMENU menu = nullptr;
    POINT pt{0, 0};
    BOOL openFile = TRUE; // file dialogs: open (TRUE) or save
    CString fileName;     // file dialogs: the initial name; the hook sets the chosen path
    CString filter;
    HWND owner = nullptr; // message boxes: the window the box belongs to
};
// Answers questions instead of the user: returns the answer (a button ID, a command ID, IDOK or
// IDCANCEL for a file dialog), or MV_MODAL_ASK_USER to let the user answer after all.
constexpr int MV_MODAL_ASK_USER = -1;
using MvModalHook = std::function<int(MvModalQuestion& question)>;
void MvSetModalHook(MvModalHook hook);
// Asks the hook; FALSE when there is none or it passed the question on.
BOOL MvAskModalHook(MvModalQuestion& question, int* answer);
// The answer without a display (offscreen): the default button, so nothing waits for a person.
int MvDefaultMessageBoxAnswer(UINT type);
