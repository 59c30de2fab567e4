// CArchive: the binary, little-endian stream of values and objects written to and read from a
// CFile.
//
// Encodings: integers 1, 2, 4 or 8 bytes as their type; double 8 bytes and float 4 bytes IEEE 754;
// a string is its length (one byte below 255; else 0xFF and 16 bits below 0xFFFE; else 0xFF,
// 0xFFFF and 32 bits) and its bytes; a count is 16 bits, or 0xFFFF and 32 bits from 0xFFFF on.
// An object is a 16-bit tag: 0 for null; 0xFFFF for a class not yet seen, followed by its schema
// (16 bits), the length of its name (16 bits) and the name; 0x8000|n for the class numbered n;
// n (below 0x7FFF) for the object numbered n, which is not written again. Classes and objects are
// numbered together from 1 in the order they are first written (a new object after its class
// tag, before its own fields). From 0x7FFF on, the tag 0x7FFF is followed by the 32-bit number,
// with the top bit set for a class. A new object's fields follow its tag.
//
// Loading is defensive, because archives also come from other programs through the clipboard:
// every object read must be of the class the reader names or derived from it, counts and lengths
// must fit in the bytes that are left, nesting is limited, an object whose reading fails is
// deleted, and every fault raises CArchiveException (CFileException for the file itself).
#pragma once

#include <bit>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/File.h"
#include "platform/base/Object.h"
#include "platform/base/String.h"

class CDocument;

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2 };
    // The deepest nesting of objects inside objects that loading accepts.
    static constexpr int kMaxObjectDepth = 512;

    CArchive(CFile* file, UINT mode, int bufSize = 4096, void* buf = nullptr);
    // A storing archive is flushed unless bNoFlushOnDelete was given or an exception is on its way.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_mode & load) != 0; }
    BOOL IsStoring() const { return !IsLoading(); }
    // The file; call Flush first to use it directly.
    CFile* GetFile() const { return m_file; }

    // Storing: writes what is buffered to the file. Loading: puts the file back at the first
    // byte not yet read.
    void Flush();
    void Close();
    // Ends the archive without writing what is buffered.
    void Abort();

    // Raw bytes. Read returns fewer than count at the end of the data.
    UINT Read(void* buf, UINT count);
    void Write(const void* buf, UINT count);
    // Loading: bytes that can still be read.
    ULONGLONG GetBytesLeft() const;

    DWORD_PTR ReadCount();
    void WriteCount(DWORD_PTR count);
    // Reads a string; the length must fit in the bytes left.
    CString ReadCString();
    void WriteCString(const CString& s);

    // Reads one object that must be of class expected or derived from it (null is allowed).
    CObject* ReadObject(const CRuntimeClass* expected);
    void WriteObject(const CObject* obj);
    // Whether the last object read was created by that read (not null, not a reference back).
    BOOL LastObjectWasNew() const { return m_lastReadNew; }
    // Loading refuses references back to objects read before, because the program's objects each
    // have one owner and a second reference would make a second owner (freeing the object twice).
    // A reader whose objects may be shared allows them with FALSE; a reference to an object that
    // is still being read (a cycle) is refused even then.
    void SetUniqueObjects(BOOL unique) { m_uniqueObjects = unique != FALSE; }

    CArchive& operator<<(char v) { return Put(v); }
    CArchive& operator<<(signed char v) { return Put(v); }
    CArchive& operator<<(BYTE v) { return Put(v); }
    CArchive& operator<<(SHORT v) { return Put(v); }
    CArchive& operator<<(WORD v) { return Put(v); }
    CArchive& operator<<(int v) { return Put(v); }
    CArchive& operator<<(UINT v) { return Put(v); }
    CArchive& operator<<(LONGLONG v) { return Put(v); }
    CArchive& operator<<(ULONGLONG v) { return Put(v); }
    CArchive& operator<<(float v) { return Put(v); }
    CArchive& operator<<(double v) { return Put(v); }
    CArchive& operator<<(const CString& s)
    {
        WriteCString(s);
        return *this;
    }
    CArchive& operator<<(LPCTSTR s)
    {
        WriteCString(CString(s));
        return *this;
    }
    // Pointers other than objects and strings have no encoding.
    CArchive& operator<<(const void*) = delete;

    CArchive& operator>>(char& v) { return Get(v); }
    CArchive& operator>>(signed char& v) { return Get(v); }
    CArchive& operator>>(BYTE& v) { return Get(v); }
    CArchive& operator>>(SHORT& v) { return Get(v); }
    CArchive& operator>>(WORD& v) { return Get(v); }
    CArchive& operator>>(int& v) { return Get(v); }
    CArchive& operator>>(UINT& v) { return Get(v); }
    CArchive& operator>>(LONGLONG& v) { return Get(v); }
    CArchive& operator>>(ULONGLONG& v) { return Get(v); }
    CArchive& operator>>(float& v) { return Get(v); }
    CArchive& operator>>(double& v) { return Get(v); }
    CArchive& operator>>(CString& s)
    {
        s = ReadCString();
        return *this;
    }

    // The document that objects being loaded belong to.
    CDocument* m_pDocument = nullptr;

private:
    template <typename T> CArchive& Put(T v)
    {
        static_assert(std::endian::native == std::endian::little, "the archive is little-endian");
        Write(&v, sizeof v);
        return *this;
    }
    template <typename T> CArchive& Get(T& v)
    {
        ReadExact(&v, sizeof v);
        return *this;
    }
    void ReadExact(void* buf, UINT count);
    void CheckLoading() const;
    void CheckStoring() const;
    void FillBuffer();
    void WriteClass(const CRuntimeClass* cls);
    void DrainBuffer();
    void WriteTag(DWORD index, bool isClass);
    [[noreturn]] void Fail(int cause);

    struct LoadEntry {
        bool isClass;
        CRuntimeClass* cls;
        CObject* obj;
        bool reading = false; // its fields are being read
    };

    CFile* m_file;
    UINT m_mode;
    std::vector<BYTE> m_buf;
    size_t m_cur = 0; // loading: next byte; storing: bytes buffered
    size_t m_lim = 0; // loading: bytes buffered
    int m_uncaughtAtStart;
    bool m_broken = false;
    bool m_uniqueObjects = true;
    bool m_lastReadNew = false;
    int m_depth = 0;
    DWORD m_nextIndex = 1;
    std::unordered_map<const void*, DWORD> m_storeMap;
    std::vector<LoadEntry> m_loadMap;
};

CArchive& operator<<(CArchive& ar, const CObject* obj);
CArchive& operator>>(CArchive& ar, CObject*& obj);
CArchive& operator>>(CArchive& ar, const CObject*& obj);
