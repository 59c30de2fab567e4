// A file over a stream of a compound file, so that a CArchive can read and write a storage's
// stream as it does a file on disk.
#pragma once

#include "platform/base/File.h"
#include "platform/ole/Storage.h"

class COleStreamFile : public CFile {
    DECLARE_DYNAMIC(COleStreamFile)
public:
    // Holds a reference on lpStream when given.
    explicit COleStreamFile(LPSTREAM lpStream = nullptr);
    ~COleStreamFile() override;

    // Works on lpStream (a reference is taken) / gives it up without releasing it.
    void Attach(LPSTREAM lpStream);
    LPSTREAM Detach();
    LPSTREAM GetStream() const { return m_lpStream; }

    // Opens or creates a stream of the storage; FALSE with the cause in *pError on failure.
    BOOL OpenStream(LPSTORAGE lpStorage, LPCTSTR lpszStreamName, DWORD nOpenFlags = STGM_READWRITE,
                    CFileException* pError = nullptr);
    BOOL CreateStream(LPSTORAGE lpStorage, LPCTSTR lpszStreamName,
                      DWORD nOpenFlags = STGM_READWRITE | STGM_CREATE, CFileException* pError = nullptr);

    // A stream refusing a write throws CFileException (diskFull when out of room, else
    // accessDenied or genericException).
    UINT Read(void* buf, UINT count) override;
    void Write(const void* buf, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG newLength) override;
    ULONGLONG GetPosition() const override;
    void Flush() override {}
    void Close() override;
    void Abort() override;
    BOOL IsOpen() const override { return m_lpStream != nullptr; }

private:
    [[noreturn]] void ThrowFailure(HRESULT hr) const;
    // Keeps a stream just opened or created (its reference passes to this file), or reports hr.
    BOOL TakeStream(HRESULT hr, LPSTREAM lpStream, LPCTSTR lpszStreamName, CFileException* pError);

    LPSTREAM m_lpStream = nullptr;
};

// The CFileException cause that a storage or stream failure stands for.
int MvFileCauseOfStorageError(HRESULT hr);
