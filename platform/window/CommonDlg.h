// The common dialogs: file open and save, colour and folder choice. Tests answer them through the
// modal hook of the message boxes (MvSetModalHook), with the richer question below.
#pragma once

#include <vector>

#include "platform/base/Collections.h"
#include "platform/window/Dialog.h"
#include "platform/window/MessageBox.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// What the file dialog tells the hook of its child dialog (WM_NOTIFY, code in hdr.code; hdr.hwndFrom
// is the file dialog, the child's parent).
constexpr UINT CDN_FIRST = 0U - 601U;
constexpr UINT CDN_INITDONE = CDN_FIRST - 0x0000;
constexpr UINT CDN_FILEOK = CDN_FIRST - 0x0005;

constexpr DWORD CC_RGBINIT = 0x1;
constexpr DWORD CC_FULLOPEN = 0x2;
constexpr DWORD CC_PREVENTFULLOPEN = 0x4;
constexpr DWORD CC_ANYCOLOR = 0x100;

constexpr int MV_MODAL_COLORDIALOG = 101;
constexpr int MV_MODAL_FOLDERDIALOG = 102;

// The question a common dialog asks the hook. kind is MV_MODAL_FILEDIALOG (fileName: the initial
// name, set by the hook to the chosen path; files: further paths of a multiple selection),
// MV_MODAL_COLORDIALOG (color in and out) or MV_MODAL_FOLDERDIALOG (fileName: the folder).
struct MvCommonDialogQuestion : MvModalQuestion {
    DWORD flags = 0;
    // A file dialog with a child dialog (template or hook): the child, whose controls the hook may
    // work before it answers. Refused by the hook's CDN_FILEOK, the question is asked again.
    HWND childDialog = nullptr;
    CString defExt;
    CString initialDir;
    int filterIndex = 1; // 1-based, in and out
    std::vector<CString> files;
    COLORREF color = 0;
    COLORREF* customColors = nullptr; // 16 entries
};
// The common-dialog question behind a hook's question, or null when it is another kind.
MvCommonDialogQuestion* MvAsCommonDialog(MvModalQuestion& question);

// The hook of an explorer-style file dialog: the child dialog's messages come to it first
// (WM_INITDIALOG with the OPENFILENAME as lParam, its controls' WM_COMMAND, WM_NOTIFY with an
// OFNOTIFY). Non-zero answers CDN_FILEOK with a refusal: the dialog stays open.
using LPOFNHOOKPROC = UINT_PTR (*)(HWND hdlg, UINT message, WPARAM wParam, LPARAM lParam);

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance; // the module of lpTemplateName (null: the resource module in force)
    LPCTSTR lpstrFilter; // pairs separated by '\0' here, as "|" in the constructor
    DWORD nFilterIndex;
    LPCTSTR lpstrInitialDir;
    LPCTSTR lpstrTitle;
    DWORD Flags;
    LPCTSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCTSTR lpTemplateName; // MAKEINTRESOURCE of a child dialog template (WS_CHILD)
};

struct OFNOTIFY {
    NMHDR hdr;
    OPENFILENAME* lpOFN;
    LPTSTR pszFile; // CDN_FILEOK: the chosen path
};
using LPOFNOTIFY = OFNOTIFY*;

class CFileDialog;
// Runs a file dialog with its child dialog and hook (FileDlgChild.cpp).
INT_PTR MvRunFileDialogWithChild(CFileDialog& dlg);

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // lpszFilter: "description|patterns|description|patterns||".
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);
    INT_PTR DoModal() override;

    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    OPENFILENAME m_ofn{};
    BOOL m_bOpenFileDialog;

private:
    friend INT_PTR MvRunFileDialogWithChild(CFileDialog& dlg);
    MvCommonDialogQuestion MakeQuestion() const;
    // Adds the default extension and checks the flags' conditions; FALSE when the choice is refused,
    // with what the user is told in refusal (left empty when nothing was chosen).
    BOOL CompleteChoice(MvCommonDialogQuestion& q, CString& refusal) const;
    void TakeChoice(const MvCommonDialogQuestion& q);

    CString m_strFilter; // as given, with '|'
    CString m_strDefExt;
    CString m_strFileName; // initial name, then the chosen path
    CString m_strInitialDir;
    CString m_strTitle;
    std::vector<CString> m_files;
};

class CColorDialog : public CDialog {
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_color; }
    void SetCurrentColor(COLORREF clr) { m_color = clr; }
    static COLORREF* GetSavedCustomColors();

    struct {
        DWORD Flags;
        COLORREF rgbResult;
        COLORREF* lpCustColors;
    } m_cc{};

private:
    COLORREF m_color;
};

// The folder a file dialog starts in: lpszRemembered when it is a folder that is still there and
// not lpszNotThis (a folder that stands for none), or the folder of lpszRemembered when that is a
// file that is still there; else the user's pictures, documents or home folder (a remembered path
// that is gone may have been a folder: its parent is no better a guess); never the folder the
// program happened to be started from.
CString MvFileDialogStartFolder(LPCTSTR lpszRemembered, LPCTSTR lpszNotThis = nullptr);

// Asks for a folder, starting at lpszInitial; TRUE with the folder in chosen, FALSE when cancelled.
BOOL MvBrowseForFolder(CWnd* pOwner, LPCTSTR lpszTitle, LPCTSTR lpszInitial, CString& chosen);
