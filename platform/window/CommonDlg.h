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
constexpr DWORD OFN_EXPLORER = 0x00080000;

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
    CString defExt;
    CString initialDir;
    int filterIndex = 1; // 1-based, in and out
    std::vector<CString> files;
    COLORREF color = 0;
    COLORREF* customColors = nullptr; // 16 entries
};
// The common-dialog question behind a hook's question, or null when it is another kind.
MvCommonDialogQuestion* MvAsCommonDialog(MvModalQuestion& question);

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    LPCTSTR lpstrFilter; // pairs separated by '\0' here, as "|" in the constructor
    DWORD nFilterIndex;
    LPCTSTR lpstrInitialDir;
    LPCTSTR lpstrTitle;
    DWORD Flags;
    LPCTSTR lpstrDefExt;
};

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

// Asks for a folder, starting at lpszInitial; TRUE with the folder in chosen, FALSE when cancelled.
BOOL MvBrowseForFolder(CWnd* pOwner, LPCTSTR lpszTitle, LPCTSTR lpszInitial, CString& chosen);
