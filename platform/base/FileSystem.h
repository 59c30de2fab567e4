// Files and folders by name, and CFileFind. Paths use '/'; there are no drive letters.
#pragma once

#include <vector>

#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/base/Time.h"

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Each returns FALSE on failure.
BOOL DeleteFile(LPCTSTR path);                      // files only, never a folder
BOOL CreateDirectory(LPCTSTR path, void* security); // FALSE when it exists already
BOOL RemoveDirectory(LPCTSTR path);                 // an empty folder only
// Never replaces an existing file; moves across file systems by copying (the copy is on disk
// before the source goes; a failure leaves the source and no part of the copy).
BOOL MoveFile(LPCTSTR from, LPCTSTR to);
// Copies bytes, permissions and modification time; the target never holds part of a copy.
BOOL CopyFile(LPCTSTR from, LPCTSTR to, BOOL failIfExists);

// Files are saved by writing a temporary file beside the target and renaming it over the target
// (CReplaceFile and MvWriteFileReplacing in ReplaceFile.h do the whole step).
// The target to write beside: a link's final target, so that saving through a link keeps the link.
CString MvReplacementTarget(LPCTSTR path);
// Syncs the temporary file, gives it the permissions of the file it replaces (or those of a new
// file), renames it over the target and syncs the folder; on failure the temporary file is
// removed, errno kept, FALSE returned.
BOOL MvReplaceFile(LPCTSTR tempPath, LPCTSTR target);
// Opens a file for reading only when it is a regular file, checked on the opened descriptor: the
// open never waits on a FIFO or a device. The descriptor (close-on-exec, blocking reads), or -1
// with errno set (EINVAL for a file that is not regular); *size, when given, gets its size.
int MvOpenRegularFile(LPCTSTR path, unsigned long long* size = nullptr);
BOOL SetCurrentDirectory(LPCTSTR path);
// The length copied, or the size needed (with the terminator) when buf is too small; 0 on failure.
DWORD GetCurrentDirectory(DWORD size, LPTSTR buf);
// The absolute, lexically normalised path (links are not resolved); filePart, when given, points
// at the name after the last '/' in buf. Same results as GetCurrentDirectory.
DWORD GetFullPathName(LPCTSTR name, DWORD size, LPTSTR buf, LPTSTR* filePart);
// FILE_ATTRIBUTE_* bits (read-only from the write permission, hidden for a name starting with
// '.'), INVALID_FILE_ATTRIBUTES when the path does not exist.
DWORD GetFileAttributes(LPCTSTR path);
// Only the read-only bit has an effect: it takes the write permission away or gives it back.
BOOL SetFileAttributes(LPCTSTR path, DWORD attributes);

// 0 when the path exists with the access asked (0 existence, 2 write, 4 read, 6 both), else -1.
// A file without any write bit is not writable even for the superuser (read-only binds everyone).
int _access(const char* path, int mode);

constexpr int _MAX_DRIVE = 3;
constexpr int _MAX_DIR = 256;
constexpr int _MAX_FNAME = 256;
constexpr int _MAX_EXT = 256;
// Splits a path into drive (always empty here), folder with its trailing '/', name and
// extension with its dot (the text from the last dot of the last component). Any output may be
// null; each is cut to its _MAX_ size.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);

// Lists the entries of one folder that match a name pattern with '*' and '?' (letter case is
// ignored; "*.*" matches every name), in name order, "." and ".." included.
class CFileFind : public CObject {
    DECLARE_DYNAMIC(CFileFind)
public:
    CFileFind() = default;
    ~CFileFind() override = default;

    // FALSE when nothing matches or the folder cannot be read. A null pattern means "*.*" in the
    // current folder.
    BOOL FindFile(LPCTSTR pattern = nullptr, DWORD unused = 0);
    // Moves to the next entry; FALSE when this one is the last (its data is still valid).
    BOOL FindNextFile();
    void Close();

    CString GetFileName() const;
    CString GetFilePath() const;
    CString GetFileTitle() const;
    CString GetRoot() const { return m_strRoot; }
    ULONGLONG GetLength() const;
    BOOL GetLastWriteTime(CTime& time) const;
    BOOL GetCreationTime(CTime& time) const;
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
    BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
    BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
    BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
    BOOL IsDots() const;
    BOOL MatchesMask(DWORD mask) const;

private:
    struct Entry {
        CString name;
        DWORD attributes;
        ULONGLONG size;
        CTime written;
        CTime created;
    };
    const Entry* Current() const;

    CString m_strRoot; // the folder, with its trailing '/'
    std::vector<Entry> m_entries;
    size_t m_next = 0; // entries handed out so far
};
