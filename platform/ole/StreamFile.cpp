/*
 * Forwards CFile calls to one IStream and turns failed HRESULTs into CFileException. Attach takes
 * a reference of its own, while OpenStream and CreateStream keep the one the storage returned; it
 * is held until Detach hands it out or Abort releases it. Reading, writing, seeking and length
 * calls throw when no stream is held, whereas a failed open returns FALSE.
 */
#include "platform/ole/StreamFile.h"

IMPLEMENT_DYNAMIC(COleStreamFile, CFile)

int MvFileCauseOfStorageError(HRESULT hr)
{
    // Codes without a case, such as STG_E_WRITEFAULT or the E_UNEXPECTED used when no stream is
    // held, become genericException.
    switch (hr) {
    case STG_E_MEDIUMFULL:
        return CFileException::diskFull;
    case STG_E_ACCESSDENIED:
        return CFileException::accessDenied;
    case STG_E_FILENOTFOUND:
        return CFileException::fileNotFound;
    case STG_E_PATHNOTFOUND:
    case STG_E_INVALIDNAME:
        return CFileException::badPath;
    case STG_E_INVALIDFUNCTION:
        return CFileException::badSeek;
    case STG_E_TOOMANYOPENFILES:
        return CFileException::tooManyOpenFiles;
    default:
        return CFileException::genericException;
    }
}

COleStreamFile::COleStreamFile(LPSTREAM lpStream)
{
    Attach(lpStream);
}

COleStreamFile::~COleStreamFile()
{
    Abort();
}

void COleStreamFile::Attach(LPSTREAM lpStream)
{
    // The new reference is taken before the old one is dropped, so attaching the stream already
    // held cannot destroy it in between.
    if (lpStream)
        lpStream->AddRef();
    Abort();
    m_lpStream = lpStream;
}

LPSTREAM COleStreamFile::Detach()
{
    // The reference moves to the caller, who must release it; clearing the member keeps the
    // destructor from doing so too.
    LPSTREAM s = m_lpStream;
    m_lpStream = nullptr;
    return s;
}

BOOL COleStreamFile::OpenStream(LPSTORAGE lpStorage, LPCTSTR lpszStreamName, DWORD nOpenFlags,
                                CFileException* pError)
{
    LPSTREAM s = nullptr;
    HRESULT hr = lpStorage ? lpStorage->OpenStream(lpszStreamName, nOpenFlags, &s) : STG_E_INVALIDPOINTER;
    return TakeStream(hr, s, lpszStreamName, pError);
}

BOOL COleStreamFile::CreateStream(LPSTORAGE lpStorage, LPCTSTR lpszStreamName, DWORD nOpenFlags,
                                  CFileException* pError)
{
    LPSTREAM s = nullptr;
    HRESULT hr = lpStorage ? lpStorage->CreateStream(lpszStreamName, nOpenFlags, &s) : STG_E_INVALIDPOINTER;
    return TakeStream(hr, s, lpszStreamName, pError);
}

BOOL COleStreamFile::TakeStream(HRESULT hr, LPSTREAM lpStream, LPCTSTR lpszStreamName, CFileException* pError)
{
    if (FAILED(hr)) {
        if (pError) {
            pError->m_cause = MvFileCauseOfStorageError(hr);
            pError->m_lOsError = hr;
            pError->m_strFileName = lpszStreamName;
        }
        return FALSE;
    }
    // Reached only on success, so a failed open or create leaves the earlier stream in place.
    Abort();
    m_lpStream = lpStream;
    m_strFileName = lpszStreamName;
    return TRUE;
}

void COleStreamFile::ThrowFailure(HRESULT hr) const
{
    throw new CFileException(MvFileCauseOfStorageError(hr), hr, m_strFileName);
}

UINT COleStreamFile::Read(void* buf, UINT count)
{
    if (!m_lpStream)
        ThrowFailure(E_UNEXPECTED);
    ULONG got = 0;
    HRESULT hr = m_lpStream->Read(buf, count, &got);
    if (FAILED(hr))
        ThrowFailure(hr);
    return got;
}

void COleStreamFile::Write(const void* buf, UINT count)
{
    if (!m_lpStream)
        ThrowFailure(E_UNEXPECTED);
    ULONG written = 0;
    HRESULT hr = m_lpStream->Write(buf, count, &written);
    if (FAILED(hr))
        ThrowFailure(hr);
    // A stream may succeed yet take fewer bytes: 60 of 100 throws diskFull, as the caller gets no
    // count back.
    if (written != count)
        ThrowFailure(STG_E_MEDIUMFULL);
}

ULONGLONG COleStreamFile::Seek(LONGLONG offset, UINT from)
{
    if (!m_lpStream)
        ThrowFailure(E_UNEXPECTED);
    ULONGLONG pos = 0;
    HRESULT hr = m_lpStream->Seek(offset, from, &pos);
    if (FAILED(hr))
        ThrowFailure(hr);
    return pos;
}

ULONGLONG COleStreamFile::GetLength() const
{
    if (!m_lpStream)
        ThrowFailure(E_UNEXPECTED);
    return m_lpStream->GetSize();
}

void COleStreamFile::SetLength(ULONGLONG newLength)
{
    if (!m_lpStream)
        ThrowFailure(E_UNEXPECTED);
    HRESULT hr = m_lpStream->SetSize(newLength);
    if (FAILED(hr))
        ThrowFailure(hr);
}

ULONGLONG COleStreamFile::GetPosition() const
{
    if (!m_lpStream)
        ThrowFailure(E_UNEXPECTED);
    ULONGLONG pos = 0;
    // Moving by zero from the current position reports it without changing it.
    m_lpStream->Seek(0, STREAM_SEEK_CUR, &pos);
    return pos;
}

void COleStreamFile::Close()
{
    Abort();
}

void COleStreamFile::Abort()
{
    if (m_lpStream) {
        // The member is cleared before Release, so a second call, such as the destructor's after
        // Close, does nothing.
        LPSTREAM s = m_lpStream;
        m_lpStream = nullptr;
        s->Release();
    }
}
