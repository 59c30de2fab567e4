// The one step by which the program writes a file: the bytes go into a temporary file of the
// target's folder, created exclusively (nothing planted there is followed or reused), reach the
// disk, and only then take the target's name in one rename, after which the folder is synced.
// A failure at any point, a full disk or a killed process, leaves the earlier file as it was. A
// temporary file that a killed process left with a name (".<name>.<16 hex digits>~") is removed
// by a later save into the same folder once it is a minute old and no live writer holds it.
// A target without write permission is refused (EACCES): the user makes it writable first.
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
    // in *error; a read-only target is refused with access denied. With sync FALSE the file is not forced to disk at Commit (a caller that syncs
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
    // With TRUE (before OpenReplacement) a link at the path is itself replaced, not followed.
    void SetReplaceLinks(BOOL replace) { m_bReplaceLinks = replace; }
    // The permissions the file takes at Commit instead of the replaced file's.
    void SetPermissions(unsigned mode) { m_mode = static_cast<int>(mode & 07777); }
    // The open file's descriptor, for copying into it with the system's own calls.
    int MvDescriptor() const { return m_fd; }

private:
    BOOL Fail(int err);

    CString m_strTarget;
    CString m_strTempName; // empty while the file has no name of its own
    BOOL m_bSync = TRUE;
    BOOL m_bReplaceLinks = FALSE;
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

// Whether a file name has the shape of the replace step's temporary files.
BOOL MvIsReplacementName(LPCTSTR name);
// Removes the temporary files of the replace step in folder that are older than a minute and
// that no live process holds open for writing (each writer holds a lock on its temporary file).
// The replace step calls it for a folder at most once a minute; returns how many it removed.
int MvRemoveStaleReplacements(LPCTSTR folder);

// Steps of a replacement, for tests that stop a writer at each of them.
enum MvReplaceStep {
    mvReplaceOpened,  // the temporary file is open and locked (unnamed where the system allows)
    mvReplaceWritten, // its bytes are written, just before it is named
    mvReplaceNamed,   // it has its temporary name, just before the rename
};
using MvReplaceStepHook = void (*)(MvReplaceStep step);
void MvSetReplaceStepHook(MvReplaceStepHook hook);
// Named temporary files from the start, as on a file system without unnamed files (for tests).
void MvUseNamedReplacements(BOOL named);
