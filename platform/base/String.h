// CString: an 8-bit (UTF-8) string with value semantics and the operations the program uses.
// Case conversion and comparisons without case touch ASCII letters only, so multi-byte
// characters pass through unchanged.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/base/WinTypes.h"

class CString {
public:
    CString() = default;
    CString(const char* s) : m_s(s ? s : "") {}
    CString(const char* s, int n)
        : m_s(s ? std::string(s, n > 0 ? static_cast<size_t>(n) : 0) : std::string())
    {
    }
    CString(char ch, int repeat = 1) : m_s(repeat > 0 ? static_cast<size_t>(repeat) : 0, ch) {}
    CString(const unsigned char* s) : CString(reinterpret_cast<const char*>(s)) {}
    CString(std::string s) : m_s(std::move(s)) {}
    CString(std::string_view s) : m_s(s) {}

    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }

    char GetAt(int i) const { return m_s.at(static_cast<size_t>(i)); }
    void SetAt(int i, char ch) { m_s.at(static_cast<size_t>(i)) = ch; }
    char operator[](int i) const { return GetAt(i); }

    operator LPCTSTR() const { return m_s.c_str(); }
    LPCTSTR GetString() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }

    // Substrings; counts and positions outside the string are clamped, never an error.
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(LPCTSTR set) const;
    CString SpanExcluding(LPCTSTR set) const;

    // Searches return the zero-based position or -1.
    int Find(char ch, int start = 0) const;
    int Find(LPCTSTR sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCTSTR set) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    int Replace(char from, char to);
    int Replace(LPCTSTR from, LPCTSTR to);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, LPCTSTR s);
    int Delete(int index, int count = 1);

    CString& Trim();
    CString& Trim(char ch);
    CString& Trim(LPCTSTR set);
    CString& TrimLeft();
    CString& TrimLeft(char ch);
    CString& TrimLeft(LPCTSTR set);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(LPCTSTR set);

    // <0, 0, >0 like strcmp; CompareNoCase folds ASCII letters.
    int Compare(LPCTSTR s) const;
    int CompareNoCase(LPCTSTR s) const;

    // printf-style formatting. CString arguments may be passed directly: they travel as
    // their character pointers, which a plain variadic call could not do safely.
    template <typename... Args> void Format(LPCTSTR fmt, const Args&... args)
    {
        FormatRaw(fmt, PassArg(args)...);
    }
    template <typename... Args> void AppendFormat(LPCTSTR fmt, const Args&... args)
    {
        CString tail;
        tail.Format(fmt, args...);
        m_s += tail.m_s;
    }

    // The string of that number from the current resource module (AfxGetResourceHandle);
    // FALSE and an empty string when it has none.
    BOOL LoadString(UINT id);

    // Direct access to the characters: GetBuffer gives room for at least minLength characters
    // and a terminator; ReleaseBuffer(-1) takes the length from the terminator.
    LPTSTR GetBuffer(int minLength = 0);
    LPTSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    CString& operator=(const char* s)
    {
        m_s = s ? s : "";
        return *this;
    }
    CString& operator=(char ch)
    {
        m_s.assign(1, ch);
        return *this;
    }
    CString& operator+=(const CString& s)
    {
        m_s += s.m_s;
        return *this;
    }
    CString& operator+=(const char* s)
    {
        if (s)
            m_s += s;
        return *this;
    }
    CString& operator+=(char ch)
    {
        m_s += ch;
        return *this;
    }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.m_s + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.m_s); }
    friend CString operator+(const CString& a, char b) { return CString(a.m_s + b); }
    friend CString operator+(char a, const CString& b) { return CString(a + b.m_s); }

    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(a == b); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }
    friend bool operator>(const CString& a, const CString& b) { return b.m_s < a.m_s; }
    friend bool operator<=(const CString& a, const CString& b) { return !(b.m_s < a.m_s); }
    friend bool operator>=(const CString& a, const CString& b) { return !(a.m_s < b.m_s); }

private:
    void FormatRaw(LPCTSTR fmt, ...);

    static LPCTSTR PassArg(const CString& s) { return s.GetString(); }
    template <typename T> static const T& PassArg(const T& v)
    {
        static_assert(std::is_trivially_copyable_v<std::decay_t<T>>, "only plain values can be formatted");
        return v;
    }

    std::string m_s;
};

// Hash for CString keys in the standard containers.
template <> struct std::hash<CString> {
    size_t operator()(const CString& s) const noexcept { return std::hash<std::string>()(s.str()); }
};
