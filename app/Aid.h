// Small stateless helpers for paths, names, extension lists, folder keys, type names and numbers.
// Paths use '/' as the only separator; a backslash is an ordinary character.
#pragma once

#include "platform/Afx.h"

class CAid : public CObject {
    DECLARE_SERIAL(CAid)
public:
    void Serialize(CArchive& ar) override;

    static CString GetFolder(const CString& path);
    static CString GetFolderWithSlash(const CString& path);
    static CString GetFileName(const CString& path);
    static CString GetFileTitle(const CString& path);
    static CString GetFileExt(const CString& path);
    static void SplitPathEx(const CString& path, CString& folder, CString& title, CString& ext);
    static CString MakeFilePath(const CString& folder, const CString& name, const CString& defExt);
    static BOOL MatchExtList(const CString& path, const CString& extList);
    static CString GetModuleFolder();
    static CString CombinePath(const CString& folder, const CString& path);
    static CString GetTitleNoDigits(const CString& path);
    static CString GetDotExtLower(const CString& path);
    static CString GetPathNoExtNoDigits(const CString& path);
    static CString GetFolderKey(const CString& folder);
    // Both return a static buffer that the next call overwrites.
    static LPCTSTR GetFileTypeName(const CString& path);
    static LPCTSTR FormatThousandsU(DWORD value);
    static CString FormatNumberPadded(int value, int digits);

    // Files through the shell; each picture's alpha companion goes with it.
    static BOOL SetFileReadOnly(const CString& path, int mode);
    static BOOL ForceDeleteFile(const CString& path);
    static void DeleteFolderFiles(const CString& folder);
    // A dropped-file block the caller owns; null for an empty list.
    static HGLOBAL MakeDropFiles(const CStringList& paths);
    // A double-zero path list the caller frees with delete[].
    static LPTSTR MakeDoubleNulList(const CStringList& paths);
    static BOOL ShellOpRegionFile(const CString& source, const CString& target, int operation, int flags);
    static BOOL ShellFileOp(const CString& source, const CString& target, int operation, int flags);
    static BOOL ShellFileOpList(const CStringList& paths, const CString& target, int operation, int flags);
    // Empty when the user cancels or refuses.
    static CString GetWritablePath(const CString& path);
    // The same question, leaving the chosen file as it is (the caller makes it writable when it
    // writes).
    static CString AskWritablePath(const CString& path);
    static CString GetWritableFolder(const CString& folder);
};
