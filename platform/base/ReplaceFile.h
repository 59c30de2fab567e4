// The one step by which the program writes a file: the bytes go into a temporary file of the
// target's folder, created exclusively (nothing planted there is followed or reused), reach the
// disk, and only then take the target's name in one rename, after which the folder is synced.
// A failure at any point, a full disk or a killed process, leaves the earlier file as it was and
// no temporary file behind.
#pragma once

#include <cstddef>

#include "platform/base/File.h"

class CReplaceFile : public CFile {
    DECLARE_DYNAMIC(CReplaceFile)
public:
    // How the new file takes its name.
    enum CommitMode {
        replaceTarget, // over an existing file of that name
        newNameOnly,   // only when nothing has the name yet (ERROR: EEXIST)
    };

    CReplaceFile() = default;
    ~CReplaceFile() override; // an uncommitted replacement leaves nothing behind

    // Opens the replacement of path for writing; a link at path is followed to its final target
    // (MvReplacementTarget), so that saving through a link keeps the link. FALSE with the cause
    // in *error. With sync FALSE the file is not forced to disk at Commit (a caller that syncs
    // a whole batch of files at once).
    BOOL OpenReplacement(LPCTSTR path, CFileException* error = nullptr, BOOL sync = TRUE);
    BOOL Open(LPCTSTR path, UINT, CFileException* error = nullptr) override
    {
        return OpenReplacement(path, error);
    }
    // Makes the written bytes the file at the target path; the file is closed either way. The
    // replaced file's permissions are kept (a new file gets those of a newly created one). FALSE
    // with errno set when the target was left as it was.
    BOOL Commit(CommitMode mode = replaceTarget);
    // Drops the replacement; closing without Commit does the same.
    void Abort() override;
    void Close() override { Abort(); }

    CString GetTargetPath() const { return m_strTarget; }
    // The permissions the file takes at Commit instead of the replaced file's.
    void SetPermissions(unsigned mode) { m_mode = static_cast<int>(mode & 07777); }
    // The open file's descriptor, for copying into it with the system's own calls.
    int MvDescriptor() const { return m_fd; }

private:
    BOOL Fail(int err);

    CString m_strTarget;
    CString m_strTempName; // empty while the file has no name of its own
    BOOL m_bSync = TRUE;
    int m_mode = -1; // -1: the replaced file's
};

// Writes size bytes as the new content of path through CReplaceFile; FALSE (errno set) when the
// earlier file was kept.
BOOL MvWriteFileReplacing(LPCTSTR path, const void* data, std::size_t size);

// Copies the bytes, permissions and modification time of the file from into to through
// CReplaceFile, so that to never holds part of a copy; with sync FALSE the copy is not forced to
// disk (its source still holds the bytes). FALSE with errno set.
BOOL MvCopyFileWhole(LPCTSTR from, LPCTSTR to, CReplaceFile::CommitMode mode, BOOL sync);

// The name the next temporary file beside target would try. The names follow a sequence that a
// seed fixes, so that a test can put something in the way of the next one.
CString MvNextReplacementName(LPCTSTR target);
void MvSeedReplacementNames(unsigned long long seed);

// Syncs the folder that holds path, so that a rename in it survives a crash.
BOOL MvSyncFolderOf(LPCTSTR path);
