// Basic types, structures and macros of the desktop platform, as the program's code uses them.
// File structures keep their exact on-disk layouts; handles and message parameters are
// pointer-sized because the build is 64-bit.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- integer types ------------------------------------------------------------------------
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using CHAR = char;
using UCHAR = unsigned char;
using BOOL = std::int32_t;
using BOOLEAN = std::uint8_t;
using FLOAT = float;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using DWORDLONG = std::uint64_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using HRESULT = std::int32_t;
using COLORREF = DWORD;
using ATOM = WORD;
using WCHAR = char16_t;
using TCHAR = char;

using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;
using LPWORD = WORD*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPTSTR = char*;
using LPCTSTR = const char*;
using PBYTE = BYTE*;

#ifndef TRUE
// BOOL is a 32-bit integer and any nonzero value tests as true, but only 1 compares equal to TRUE.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef CONST
#define CONST const
#endif

// Text literals are 8-bit.
#define _T(x) x
#define TEXT(x) x

// ---- handles --------------------------------------------------------------------------------
// Opaque pointer types; each kind is distinct so that overloads stay unambiguous.
#define MV_DECLARE_HANDLE(name) \
    struct name##__ {           \
        int unused;             \
    };                          \
    using name = name##__*
// Each handle is a pointer to its own struct type, so one kind does not convert to another without
// a cast, yet all of them convert to the void* types HANDLE and HGDIOBJ.
MV_DECLARE_HANDLE(HWND);
MV_DECLARE_HANDLE(HINSTANCE);
MV_DECLARE_HANDLE(HDC);
MV_DECLARE_HANDLE(HMENU);
MV_DECLARE_HANDLE(HBITMAP);
MV_DECLARE_HANDLE(HBRUSH);
MV_DECLARE_HANDLE(HPEN);
MV_DECLARE_HANDLE(HFONT);
MV_DECLARE_HANDLE(HRGN);
MV_DECLARE_HANDLE(HPALETTE);
MV_DECLARE_HANDLE(HICON);
MV_DECLARE_HANDLE(HKEY);
MV_DECLARE_HANDLE(HACCEL);
// The trailing underscore leaves the name HGLOBAL free for the void* alias below.
MV_DECLARE_HANDLE(HGLOBAL_);
MV_DECLARE_HANDLE(HIMAGELIST);
MV_DECLARE_HANDLE(HTREEITEM);
MV_DECLARE_HANDLE(HMETAFILE);
MV_DECLARE_HANDLE(HENHMETAFILE);
MV_DECLARE_HANDLE(HDROP);
#undef MV_DECLARE_HANDLE
using HANDLE = void*;
using HGDIOBJ = void*;
using HMODULE = HINSTANCE;
using HCURSOR = HICON;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;

// All bits set and therefore not null: a test for null does not catch it.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

// ---- geometry -----------------------------------------------------------------------------
struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
// The members must stay in this order: CDC::LPtoDP and DPtoLP read a RECT as an array of two
// POINTs, (left, top) and (right, bottom). The right and bottom edges lie just outside the area.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
struct POINTS {
    SHORT x;
    SHORT y;
};
using LPPOINT = POINT*;
using LPSIZE = SIZE*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPCPOINT = const POINT*;

// ---- colours --------------------------------------------------------------------------------
constexpr COLORREF RGB(int r, int g, int b)
{
    // Each component is cut to its low 8 bits, not clamped, so 256 becomes 0. Red takes the lowest
    // byte: RGB(255, 128, 0) is 0x000080FF.
    return static_cast<COLORREF>((static_cast<BYTE>(r)) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) |
                                 (static_cast<DWORD>(static_cast<BYTE>(b)) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
// RGB leaves the top byte zero, so no colour it builds can equal this value or the two below.
// CLR_INVALID and CLR_NONE are the same number, and only the context tells them apart.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// ---- word helpers ---------------------------------------------------------------------------
constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
// Bits 16 to 31 only; the upper half of a 64-bit argument is dropped. 0x12345678 gives 0x1234.
constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(DWORD_PTR v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
// The high word is widened to DWORD before the shift. A WORD would be promoted to a signed int,
// which 0xFFFF << 16 overflows.
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return static_cast<WORD>(lo | (hi << 8)); }
// The 32-bit value is zero-extended to 64 bits, so a high word of 0x8000 or more does not make the
// result negative: MAKELPARAM(0, 0xFFFF) is 0xFFFF0000. Unpack signed coordinates with
// GET_X_LPARAM and GET_Y_LPARAM.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(MAKELONG(lo, hi)); }
constexpr LRESULT MAKELRESULT(WORD lo, WORD hi) { return static_cast<LRESULT>(MAKELONG(lo, hi)); }
// Signed coordinates packed in an LPARAM (mouse messages).
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp))); }
// The cast to SHORT restores the sign: a packed 0xFFFB reads as -5, where HIWORD alone would give
// 65531.
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lp))); }

// The number itself becomes the pointer value. Such a pointer must never be read as text; test it
// with IS_INTRESOURCE first.
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPCTSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
// True when nothing is set above the low 16 bits, which includes a null pointer.
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)

// Both arguments must have the same type, or T cannot be deduced. Equal values give a.
template <typename T>
constexpr T mv_min(T a, T b) { return b < a ? b : a; }
template <typename T>
constexpr T mv_max(T a, T b) { return a < b ? b : a; }

// ---- picture file structures (packed, little-endian, as stored in BMP files) ----------------
#pragma pack(push, 1)
struct BITMAPFILEHEADER {
    // With 1-byte packing the size follows at offset 2. Natural alignment would move it to offset
    // 4 and make the structure 16 bytes instead of 14.
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)

#pragma pack(push, 2)
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // Positive when the rows are stored bottom up, negative when they are stored top down.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
// The older, 12-byte header with 16-bit dimensions. bcSize sits where biSize does, so the first
// DWORD tells the two headers apart.
struct BITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};
#pragma pack(pop)

// Blue comes first, the reverse of a COLORREF, whose lowest byte is red. Copying one onto the
// other as raw bytes swaps red and blue.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
struct RGBTRIPLE {
    BYTE rgbtBlue;
    BYTE rgbtGreen;
    BYTE rgbtRed;
};
// bmiColors stands for a table of varying length, so a picture with n colours needs 40 + 4n bytes:
// 1064 for 256 colours, not sizeof(BITMAPINFO).
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
using LPBITMAPINFO = BITMAPINFO*;
using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;
using PBITMAPINFOHEADER = BITMAPINFOHEADER*;

// These checks stop the build when a change of packing or type would shift the fields away from
// the stored layout.
static_assert(sizeof(BITMAPFILEHEADER) == 14, "BMP file header is 14 bytes");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BMP info header is 40 bytes");
static_assert(sizeof(RGBQUAD) == 4, "colour table entries are 4 bytes");
static_assert(sizeof(BITMAPINFO) == 44, "BITMAPINFO is the header and one colour");

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
// The low byte 0x42 is 'B', which comes first in a little-endian file.
constexpr WORD DIB_HEADER_MARKER = 0x4D42;  // "BM"
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

// Bytes in one row of a picture, padded to 4 bytes.
constexpr DWORD WIDTHBYTES(DWORD bits) { return ((bits + 31) / 32) * 4; }

// ---- result codes ---------------------------------------------------------------------------
constexpr HRESULT S_OK = 0;
// Counts as success in SUCCEEDED, so code that must tell it from S_OK has to compare the value.
constexpr HRESULT S_FALSE = 1;
// Written as unsigned and then cast, because the top bit is set; as an HRESULT the value is
// negative, which is what FAILED tests.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);
constexpr HRESULT SELFREG_E_TYPELIB = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// ---- waits ----------------------------------------------------------------------------------
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
// The same number as INFINITE, but this one is a result and INFINITE is a time-out argument.
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

constexpr int MAX_PATH = 260;

// a × b / c with a 64-bit product, rounded half away from zero; -1 when c is 0 or the result
// does not fit in 32 bits.
int MulDiv(int a, int b, int c);
