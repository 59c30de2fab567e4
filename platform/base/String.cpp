/*
 * Implements the longer CString operations on top of one std::string. Positions and counts are
 * bytes held in int, and most out-of-range values are clamped before they reach the standard
 * library, which would throw or wrap. Null text arguments are mostly treated as empty. Substring
 * calls build new strings, while the editing calls change the object in place, and those that
 * return a reference can be chained.
 */
#include "platform/base/String.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace mvstring {

constexpr const char* kWhitespace = " \t\n\r\v\f";

// Bytes outside 'a' to 'z', including those of multi-byte characters, come back unchanged,
// whatever the locale.
char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// strcmp promises only the sign of its result; this narrows it to -1, 0 or 1.
int Sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace mvstring

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    int len = GetLength();
    // first is clamped before count, because the room left depends on it. For "Hello", Mid(3, 10)
    // gives first 3 and count 2, so "lo".
    first = std::clamp(first, 0, len);
    count = std::clamp(count, 0, len - first);
    return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const
{
    return Mid(0, count);
}

CString CString::Right(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

CString CString::SpanIncluding(LPCTSTR set) const
{
    // When every character is in the set, n is npos and substr takes the whole string. An empty
    // set gives an empty result.
    size_t n = m_s.find_first_not_of(set ? set : "");
    return CString(m_s.substr(0, n));
}

CString CString::SpanExcluding(LPCTSTR set) const
{
    // "key=value" with "=" gives "key"; with no hit, or an empty set, the whole string is
    // returned.
    size_t n = m_s.find_first_of(set ? set : "");
    return CString(m_s.substr(0, n));
}

int CString::Find(char ch, int start) const
{
    if (start < 0)
        start = 0;
    if (start >= GetLength())
        return -1;
    size_t p = m_s.find(ch, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(LPCTSTR sub, int start) const
{
    if (start < 0)
        start = 0;
    // A start equal to the length is allowed, so an empty sub is found there; the character search
    // above returns -1 for the same start.
    if (!sub || start > GetLength())
        return -1;
    size_t p = m_s.find(sub, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char ch) const
{
    size_t p = m_s.rfind(ch);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(LPCTSTR set) const
{
    if (!set || !*set)
        return -1;
    size_t p = m_s.find_first_of(set);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

CString& CString::MakeUpper()
{
    for (char& c : m_s)
        c = mvstring::UpperAscii(c);
    return *this;
}

CString& CString::MakeLower()
{
    for (char& c : m_s)
        c = mvstring::LowerAscii(c);
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

int CString::Replace(char from, char to)
{
    int n = 0;
    for (char& c : m_s)
        if (c == from) {
            c = to;
            ++n;
        }
    return n;
}

// Works in one pass from left to right and does not search the inserted text again, so a
// replacement that contains the pattern still ends. "aaa" with "aa" replaced by "b" gives "ba" and
// returns 1.
int CString::Replace(LPCTSTR from, LPCTSTR to)
{
    if (!from || !*from)
        return 0;
    std::string_view f(from);
    std::string_view t(to ? to : "");
    // The result is built aside and m_s stays unchanged until the end, so from and to may point
    // into this string.
    std::string out;
    int n = 0;
    size_t pos = 0;
    for (;;) {
        size_t hit = m_s.find(f, pos);
        if (hit == std::string::npos)
            break;
        out.append(m_s, pos, hit - pos);
        out.append(t);
        pos = hit + f.size();
        ++n;
    }
    if (n) {
        out.append(m_s, pos, std::string::npos);
        m_s = std::move(out);
    }
    return n;
}

int CString::Remove(char ch)
{
    size_t before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
    return static_cast<int>(before - m_s.size());
}

int CString::Insert(int index, char ch)
{
    index = std::clamp(index, 0, GetLength());
    m_s.insert(static_cast<size_t>(index), 1, ch);
    return GetLength();
}

int CString::Insert(int index, LPCTSTR s)
{
    index = std::clamp(index, 0, GetLength());
    if (s)
        m_s.insert(static_cast<size_t>(index), s);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // A negative index becomes 0 and count is not shortened; erase itself stops at the end.
    // "Hello" with Delete(3, 10) becomes "Hel" and returns 3.
    if (index < 0)
        index = 0;
    if (index < GetLength() && count > 0)
        m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

CString& CString::Trim()
{
    return TrimRight().TrimLeft();
}
CString& CString::Trim(char ch)
{
    return TrimRight(ch).TrimLeft(ch);
}
CString& CString::Trim(LPCTSTR set)
{
    return TrimRight(set).TrimLeft(set);
}
CString& CString::TrimLeft()
{
    return TrimLeft(mvstring::kWhitespace);
}

CString& CString::TrimLeft(char ch)
{
    // The single character becomes a set of one; a zero character would be an empty set, so it
    // trims nothing.
    char set[2] = {ch, 0};
    return ch ? TrimLeft(set) : *this;
}

CString& CString::TrimLeft(LPCTSTR set)
{
    size_t n = m_s.find_first_not_of(set ? set : "");
    m_s.erase(0, n);
    return *this;
}

CString& CString::TrimRight()
{
    return TrimRight(mvstring::kWhitespace);
}

CString& CString::TrimRight(char ch)
{
    char set[2] = {ch, 0};
    return ch ? TrimRight(set) : *this;
}

CString& CString::TrimRight(LPCTSTR set)
{
    size_t n = m_s.find_last_not_of(set ? set : "");
    // n is the last character to keep. For "ab  " it is 1 and the erase starts at 2; npos means
    // that all of it goes.
    m_s.erase(n == std::string::npos ? 0 : n + 1);
    return *this;
}

// Stops at the first zero byte, whereas == between two CStrings compares the full stored length.
int CString::Compare(LPCTSTR s) const
{
    return mvstring::Sign(std::strcmp(m_s.c_str(), s ? s : ""));
}

int CString::CompareNoCase(LPCTSTR s) const
{
    const char* a = m_s.c_str();
    const char* b = s ? s : "";
    for (;; ++a, ++b) {
        // Unsigned bytes make non-ASCII characters sort after ASCII ones. At the end of the
        // shorter string its 0 is the smaller byte, so "Ab" against "abc" gives -1.
        unsigned char ca = static_cast<unsigned char>(mvstring::LowerAscii(*a));
        unsigned char cb = static_cast<unsigned char>(mvstring::LowerAscii(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (!ca)
            return 0;
    }
}

void CString::FormatRaw(LPCTSTR fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list again;
    // The first vsnprintf only measures and uses up args, so the second needs its own copy.
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, fmt ? fmt : "", args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        m_s.clear();
        return;
    }
    // "%d items" with 12 measures 8; the string gets 8 characters and the terminator goes into its
    // own final slot. m_s is replaced last, so an argument may point to this string's text.
    std::string out(static_cast<size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, fmt ? fmt : "", again);
    va_end(again);
    m_s = std::move(out);
}

// Growing pads with zero bytes, and GetLength counts them until ReleaseBuffer. "abc" after
// GetBuffer(100) has length 100; ReleaseBuffer(-1) finds the first zero and returns it to 3.
LPTSTR CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        m_s.resize(static_cast<size_t>(minLength), '\0');
    return m_s.data();
}

LPTSTR CString::GetBufferSetLength(int length)
{
    m_s.resize(static_cast<size_t>(std::max(length, 0)), '\0');
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        newLength = static_cast<int>(strnlen(m_s.c_str(), m_s.size()));
    // Can only shorten: a newLength beyond the current length is cut to it.
    m_s.resize(static_cast<size_t>(std::min(newLength, GetLength())));
}
