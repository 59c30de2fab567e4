// Compound files: a storage holds named streams and sub-storages. A storage opened here lives
// in memory; committing the root writes the whole file at once, into a temporary file beside
// the target that is then renamed over it, so a failed save leaves the previous file whole.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/String.h"
#include "platform/ole/Unknown.h"

constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002u);
constexpr HRESULT STG_E_PATHNOTFOUND = static_cast<HRESULT>(0x80030003u);
constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005u);
constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009u);
constexpr HRESULT STG_E_INSUFFICIENTMEMORY = static_cast<HRESULT>(0x80030008u);
constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
constexpr HRESULT STG_E_WRITEFAULT = static_cast<HRESULT>(0x8003001Du);
constexpr HRESULT STG_E_READFAULT = static_cast<HRESULT>(0x8003001Eu);
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);
constexpr HRESULT STG_E_FILEALREADYEXISTS = static_cast<HRESULT>(0x80030050u);
constexpr HRESULT STG_E_INVALIDNAME = static_cast<HRESULT>(0x800300FCu);
constexpr HRESULT STG_E_INVALIDHEADER = static_cast<HRESULT>(0x800300FBu);
constexpr HRESULT STG_E_TOOMANYOPENFILES = static_cast<HRESULT>(0x80030004u);

// Open modes.
constexpr DWORD STGM_READ = 0x00000000;
constexpr DWORD STGM_WRITE = 0x00000001;
constexpr DWORD STGM_READWRITE = 0x00000002;
constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
constexpr DWORD STGM_TRANSACTED = 0x00010000;
constexpr DWORD STGM_CREATE = 0x00001000;
constexpr DWORD STGM_FAILIFTHERE = 0x00000000;

constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;

// Longest element name a compound file stores (in characters).
constexpr int STG_MAX_NAME_CHARS = 31;

class IStream : public IUnknown {
public:
    // Reads up to cb bytes; *pcbRead (may be null) gets the count, fewer at the end.
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
    virtual HRESULT Seek(LONGLONG dlibMove, DWORD dwOrigin, ULONGLONG* plibNewPosition) = 0;
    virtual HRESULT SetSize(ULONGLONG libNewSize) = 0;
    virtual ULONGLONG GetSize() const = 0;

protected:
    ~IStream() = default;
};
using LPSTREAM = IStream*;

class IStorage : public IUnknown {
public:
    // STG_E_FILEALREADYEXISTS when the name exists and STGM_CREATE is not given; with it the
    // old element is replaced.
    virtual HRESULT CreateStream(LPCTSTR pwcsName, DWORD grfMode, IStream** ppstm) = 0;
    virtual HRESULT OpenStream(LPCTSTR pwcsName, DWORD grfMode, IStream** ppstm) = 0;
    virtual HRESULT CreateStorage(LPCTSTR pwcsName, DWORD grfMode, IStorage** ppstg) = 0;
    virtual HRESULT OpenStorage(LPCTSTR pwcsName, DWORD grfMode, IStorage** ppstg) = 0;
    virtual HRESULT DestroyElement(LPCTSTR pwcsName) = 0;
    // Names of the streams and of the sub-storages, each sorted.
    virtual void GetElementNames(std::vector<CString>* pStreams, std::vector<CString>* pStorages) = 0;
    virtual HRESULT SetClass(REFCLSID clsid) = 0;
    virtual CLSID GetClass() const = 0;
    // The root writes its file (when it has one); a sub-storage has nothing to do, since its
    // changes are already part of the root.
    virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
    // The file the root writes, empty for a sub-storage or a storage without file.
    virtual CString GetFilePath() const = 0;
    // Makes the root write to another file from now on (its content stays).
    virtual HRESULT SetFilePath(LPCTSTR lpszPath) = 0;

protected:
    ~IStorage() = default;
};
using LPSTORAGE = IStorage*;

// A new, empty root storage for the file at pwcsName (null: kept in memory only). Nothing is
// written before Commit; STGM_CREATE is needed to replace an existing file at Commit, else
// STG_E_FILEALREADYEXISTS here.
HRESULT StgCreateDocfile(LPCTSTR pwcsName, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen);
// Reads a compound file whole: STG_E_FILENOTFOUND, STG_E_ACCESSDENIED, or STG_E_INVALIDHEADER
// for a file that is not a readable compound file.
HRESULT StgOpenStorage(LPCTSTR pwcsName, IStorage* pstgPriority, DWORD grfMode, void* snbExclude,
                       DWORD reserved, IStorage** ppstgOpen);
// A storage and everything below it as the bytes of a compound file, and back: how an object's
// state travels inside another archive.
HRESULT StgSaveToBytes(IStorage* pStg, std::vector<BYTE>* pBytes);
HRESULT StgOpenFromBytes(const BYTE* pBytes, size_t cb, IStorage** ppstgOpen);
// Whether the file begins like a compound file.
HRESULT StgIsStorageFile(LPCTSTR pwcsName);
// Writes the storage's class id / reads it.
HRESULT WriteClassStg(IStorage* pStg, REFCLSID rclsid);
HRESULT ReadClassStg(IStorage* pStg, CLSID* pclsid);
