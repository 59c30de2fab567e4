/*
 * Moves values and objects between a CFile and one buffer, in either direction. Storing fills the
 * buffer and drains it when full; loading refills it once it is used up. Objects go through
 * WriteObject and ReadObject, which recurse through Serialize and number classes and objects in a
 * single sequence: the store map finds the number for an address, the load map finds the entry for
 * a number. Both sides must hand out numbers at the same points, or later references resolve to
 * the wrong entry. Fail marks the archive broken, after which ReadObject refuses to go on.
 */
#include "platform/base/Archive.h"

#include <algorithm>
#include <exception>

namespace mvarchive {

constexpr WORD kNullTag = 0;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kBigClassTag = 0x80000000;
constexpr DWORD kMaxIndex = 0x7FFFFFFE;
constexpr BYTE kByteLengthEscape = 0xFF;
constexpr WORD kWordLengthLimit = 0xFFFE; // 0xFFFE marks wide text, which this archive does not carry
constexpr WORD kWordLengthEscape = 0xFFFF;
constexpr WORD kCountEscape = 0xFFFF;
constexpr size_t kMaxClassName = 64;

} // namespace mvarchive

// The buffer has at least 16 bytes whatever bufSize says; with an empty one, the loop in Write
// would never advance.
CArchive::CArchive(CFile* file, UINT mode, int bufSize, void*)
    : m_file(file), m_mode(mode), m_buf(static_cast<size_t>(std::max(bufSize, 16))),
      m_uncaughtAtStart(std::uncaught_exceptions())
{
    m_loadMap.push_back(LoadEntry{false, nullptr, nullptr}); // number 0 is the null object
}

CArchive::~CArchive()
{
    if (!m_file)
        return;
    // The count of exceptions in flight is compared with the one at construction, so an archive
    // created during unwinding is still flushed, while one that is itself being unwound is not. A
    // loading archive does not put the file back here; that takes Flush or Close.
    if (IsStoring() && !(m_mode & bNoFlushOnDelete) && std::uncaught_exceptions() <= m_uncaughtAtStart) {
        try {
            Flush();
        } catch (CException* e) {
            e->Delete(); // a destructor cannot report it; Close() reports it
        }
    }
    m_file = nullptr;
}

void CArchive::Fail(int cause)
{
    m_broken = true;
    AfxThrowArchiveException(cause, m_file ? m_file->GetFilePath().GetString() : nullptr);
}

void CArchive::CheckLoading() const
{
    if (!IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    if (!m_file)
        AfxThrowArchiveException(CArchiveException::genericException);
}

void CArchive::CheckStoring() const
{
    if (!IsStoring())
        AfxThrowArchiveException(CArchiveException::readOnly);
    // The file is null after Close or Abort, so later use raises an exception instead of reaching
    // a null pointer.
    if (!m_file)
        AfxThrowArchiveException(CArchiveException::genericException);
}

void CArchive::Flush()
{
    if (!m_file)
        return;
    if (IsStoring()) {
        DrainBuffer();
        m_file->Flush();
    } else {
        // The file stands at the end of what was buffered, so it goes back by the unread part:
        // with 4096 bytes buffered and 100 consumed, by 3996.
        size_t unread = m_lim - m_cur;
        m_cur = m_lim = 0;
        if (unread)
            m_file->Seek(-static_cast<LONGLONG>(unread), CFile::current);
    }
}

// Hands the buffered bytes to the file; a full buffer goes this way without syncing the file.
void CArchive::DrainBuffer()
{
    size_t n = m_cur;
    // Emptied before the write, so that if the write throws, the flush in the destructor does not
    // send the same bytes again.
    m_cur = 0;
    if (n)
        m_file->Write(m_buf.data(), static_cast<UINT>(n));
}

void CArchive::Close()
{
    Flush();
    m_file = nullptr;
}

void CArchive::Abort()
{
    // With the file gone, the destructor returns at once and the buffered bytes are dropped.
    m_cur = m_lim = 0;
    m_file = nullptr;
}

void CArchive::Write(const void* buf, UINT count)
{
    CheckStoring();
    const BYTE* p = static_cast<const BYTE*>(buf);
    while (count) {
        if (m_cur == m_buf.size())
            DrainBuffer();
        size_t n = std::min<size_t>(count, m_buf.size() - m_cur);
        std::memcpy(m_buf.data() + m_cur, p, n);
        m_cur += n;
        p += n;
        count -= static_cast<UINT>(n);
    }
}

void CArchive::FillBuffer()
{
    // Unread bytes move to the front and the file's data is added behind them. If m_lim still
    // equals m_cur afterwards, the file had nothing more to give.
    size_t keep = m_lim - m_cur;
    std::memmove(m_buf.data(), m_buf.data() + m_cur, keep);
    m_cur = 0;
    m_lim = keep + m_file->Read(m_buf.data() + keep, static_cast<UINT>(m_buf.size() - keep));
}

UINT CArchive::Read(void* buf, UINT count)
{
    CheckLoading();
    BYTE* p = static_cast<BYTE*>(buf);
    UINT done = 0;
    while (done < count) {
        if (m_cur == m_lim) {
            FillBuffer();
            if (m_cur == m_lim)
                break;
        }
        size_t n = std::min<size_t>(count - done, m_lim - m_cur);
        std::memcpy(p + done, m_buf.data() + m_cur, n);
        m_cur += n;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CArchive::ReadExact(void* buf, UINT count)
{
    if (Read(buf, count) != count)
        Fail(CArchiveException::endOfFile);
}

ULONGLONG CArchive::GetBytesLeft() const
{
    CheckLoading();
    ULONGLONG len = m_file->GetLength();
    ULONGLONG pos = m_file->GetPosition();
    // Bytes buffered but not consumed plus those still in the file: with 1000 bytes in the file,
    // 400 buffered and 100 of them consumed, 300 + 600 = 900. A position past the end adds 0
    // instead of wrapping round.
    return (m_lim - m_cur) + (len > pos ? len - pos : 0);
}

DWORD_PTR CArchive::ReadCount()
{
    WORD w = 0;
    *this >> w;
    DWORD_PTR count = w;
    if (w == mvarchive::kCountEscape) {
        DWORD d = 0;
        *this >> d;
        count = d;
    }
    // Every element takes at least one byte, so a larger count cannot be genuine.
    if (count > GetBytesLeft())
        Fail(CArchiveException::endOfFile);
    return count;
}

void CArchive::WriteCount(DWORD_PTR count)
{
    // 65534 still fits in 16 bits; 65535 equals the escape itself and so takes the long form, 6
    // bytes in all.
    if (count < mvarchive::kCountEscape) {
        *this << static_cast<WORD>(count);
    } else {
        if (count > 0xFFFFFFFFu)
            Fail(CArchiveException::genericException);
        *this << mvarchive::kCountEscape << static_cast<DWORD>(count);
    }
}

CString CArchive::ReadCString()
{
    BYTE b = 0;
    *this >> b;
    ULONGLONG len = b;
    if (b == mvarchive::kByteLengthEscape) {
        WORD w = 0;
        *this >> w;
        len = w;
        if (w == mvarchive::kWordLengthLimit)
            Fail(CArchiveException::badSchema);
        if (w == mvarchive::kWordLengthEscape) {
            DWORD d = 0;
            *this >> d;
            len = d;
        }
    }
    // Checked before the buffer is sized, so a damaged length cannot cause a huge allocation.
    if (len > GetBytesLeft())
        Fail(CArchiveException::endOfFile);
    CString s;
    if (len) {
        char* p = s.GetBufferSetLength(static_cast<int>(len));
        ReadExact(p, static_cast<UINT>(len));
        s.ReleaseBuffer(static_cast<int>(len));
    }
    return s;
}

void CArchive::WriteCString(const CString& s)
{
    size_t len = static_cast<size_t>(s.GetLength());
    // Each form stops short of the values reserved as marks: 254 takes one length byte, 255 takes
    // three, and 65534 takes seven, because 0xFFFE in the 16-bit form is refused on reading.
    if (len < mvarchive::kByteLengthEscape) {
        *this << static_cast<BYTE>(len);
    } else if (len < mvarchive::kWordLengthLimit) {
        *this << mvarchive::kByteLengthEscape << static_cast<WORD>(len);
    } else {
        *this << mvarchive::kByteLengthEscape << mvarchive::kWordLengthEscape << static_cast<DWORD>(len);
    }
    Write(s.GetString(), static_cast<UINT>(len));
}

void CArchive::WriteTag(DWORD index, bool isClass)
{
    // Class 5 becomes 0x8005 and object 5 becomes 0x0005. Number 0x7FFF must take the long form:
    // as an object it would equal the escape, and as a class 0xFFFF, the mark of a new class.
    if (index < mvarchive::kBigObjectTag) {
        *this << static_cast<WORD>(isClass ? (mvarchive::kClassTag | index) : index);
    } else {
        *this << mvarchive::kBigObjectTag
              << static_cast<DWORD>(isClass ? (mvarchive::kBigClassTag | index) : index);
    }
}

void CArchive::WriteClass(const CRuntimeClass* cls)
{
    if (!cls->IsSerializable())
        Fail(CArchiveException::badClass);
    auto it = m_storeMap.find(cls);
    if (it != m_storeMap.end()) {
        WriteTag(it->second, true);
        return;
    }
    size_t nameLen = std::strlen(cls->m_lpszClassName);
    *this << mvarchive::kNewClassTag << static_cast<WORD>(cls->m_wSchema) << static_cast<WORD>(nameLen);
    Write(cls->m_lpszClassName, static_cast<UINT>(nameLen));
    // The class takes its number before the object that follows, as in ReadObject: the first class
    // is 1, its first object 2, and a second object of that class is written with tag 0x8001 and
    // becomes 3.
    m_storeMap.emplace(cls, m_nextIndex++);
}

void CArchive::WriteObject(const CObject* obj)
{
    CheckStoring();
    if (!obj) {
        *this << mvarchive::kNullTag;
        return;
    }
    // Objects are recognised by address, so they must stay alive until storing ends; another
    // object at a reused address would be written as a reference to the first.
    auto it = m_storeMap.find(obj);
    if (it != m_storeMap.end()) {
        WriteTag(it->second, false);
        return;
    }
    WriteClass(obj->GetRuntimeClass());
    if (m_nextIndex > mvarchive::kMaxIndex)
        Fail(CArchiveException::genericException);
    // Numbered before its fields are written, so a reference back to it from inside Serialize
    // becomes a number instead of endless recursion.
    m_storeMap.emplace(obj, m_nextIndex++);
    const_cast<CObject*>(obj)->Serialize(*this);
}

CObject* CArchive::ReadObject(const CRuntimeClass* expected)
{
    CheckLoading();
    // After a failure the numbering may refer to objects that were deleted.
    if (m_broken)
        Fail(CArchiveException::genericException);
    if (!expected)
        expected = &CObject::classCObject;
    m_lastReadNew = false;

    WORD tag = 0;
    *this >> tag;
    CRuntimeClass* cls = nullptr;
    if (tag == mvarchive::kNewClassTag) {
        WORD schema = 0, nameLen = 0;
        *this >> schema >> nameLen;
        if (nameLen == 0 || nameLen > mvarchive::kMaxClassName)
            Fail(CArchiveException::badClass);
        // The extra zeroed byte ends the name, which is stored without a terminator, even at the
        // full 64 bytes.
        char name[mvarchive::kMaxClassName + 1] = {};
        ReadExact(name, nameLen);
        cls = CRuntimeClass::FromName(name);
        if (!cls || !cls->IsSerializable())
            Fail(CArchiveException::badClass);
        if (schema != cls->m_wSchema)
            Fail(CArchiveException::badSchema);
        if (m_loadMap.size() > mvarchive::kMaxIndex)
            Fail(CArchiveException::badIndex);
        m_loadMap.push_back(LoadEntry{true, cls, nullptr});
    } else {
        DWORD index = 0;
        bool isClass = false;
        if (tag == mvarchive::kBigObjectTag) {
            DWORD big = 0;
            *this >> big;
            isClass = (big & mvarchive::kBigClassTag) != 0;
            index = big & ~mvarchive::kBigClassTag;
        } else {
            isClass = (tag & mvarchive::kClassTag) != 0;
            index = tag & ~mvarchive::kClassTag;
        }
        if (!isClass && index == 0)
            return nullptr;
        // Number 0 gets this far only as a class tag (0x8000). The kind must match too, since the
        // entry's other pointer is null.
        if (index == 0 || index >= m_loadMap.size() || m_loadMap[index].isClass != isClass)
            Fail(CArchiveException::badIndex);
        if (!isClass) {
            CObject* obj = m_loadMap[index].obj;
            if (m_uniqueObjects || m_loadMap[index].reading)
                Fail(CArchiveException::badIndex);
            if (!obj->IsKindOf(expected))
                Fail(CArchiveException::badClass);
            return obj;
        }
        cls = m_loadMap[index].cls;
    }

    // A new object of class cls follows.
    if (!cls->IsDerivedFrom(expected))
        Fail(CArchiveException::badClass);
    if (m_depth >= kMaxObjectDepth)
        Fail(CArchiveException::badIndex);
    CObject* obj = cls->CreateObject();
    if (!obj)
        Fail(CArchiveException::badClass);
    // An index is kept, not a reference, because nested reads append to the map and may move its
    // entries.
    size_t number = m_loadMap.size();
    m_loadMap.push_back(LoadEntry{false, nullptr, obj, true});
    ++m_depth;
    try {
        obj->Serialize(*this);
    } catch (...) {
        // The object is half read: it goes, and nothing may refer to it any more.
        --m_depth;
        m_loadMap[number].obj = nullptr;
        // Set here as well, since the exception may come from the file or from Serialize and not
        // from Fail. Each enclosing ReadObject does the same as the exception passes, so the outer
        // half-read objects go too.
        m_broken = true;
        delete obj;
        throw;
    }
    --m_depth;
    m_loadMap[number].reading = false;
    // Set after Serialize, because nested reads change the flag.
    m_lastReadNew = true;
    return obj;
}

CObject* MvReadObjectOf(CArchive& ar, const CRuntimeClass* expected)
{
    return ar.ReadObject(expected);
}

CArchive& operator<<(CArchive& ar, const CObject* obj)
{
    ar.WriteObject(obj);
    return ar;
}

CArchive& operator>>(CArchive& ar, CObject*& obj)
{
    // Accepts every serialisable class; a caller that needs a particular one names it to
    // ReadObject. The pointer is assigned only after a successful read, so a failure leaves it as
    // it was.
    obj = ar.ReadObject(RUNTIME_CLASS(CObject));
    return ar;
}

CArchive& operator>>(CArchive& ar, const CObject*& obj)
{
    obj = ar.ReadObject(RUNTIME_CLASS(CObject));
    return ar;
}
