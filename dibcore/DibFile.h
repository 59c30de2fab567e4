// Picture files: types, conversions, headers, companion names and the fitted loader.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

class CDib;
struct JpegMake;

// Picture type codes of ThFindType.
constexpr int DIB_TYPE_UNKNOWN = 0;
constexpr int DIB_TYPE_BMP = 1;
constexpr int DIB_TYPE_GIF = 2;
constexpr int DIB_TYPE_JPEG = 3;
constexpr int DIB_TYPE_PNG = 4;
constexpr int DIB_TYPE_ICO = 5;
constexpr int DIB_TYPE_TIFF = 6;
constexpr int DIB_TYPE_TGA = 7;
constexpr int DIB_TYPE_PCX = 8;
constexpr int DIB_TYPE_WEBP = 9;
constexpr int DIB_TYPE_HEIF = 10; // HEIC and other HEIF pictures
constexpr int DIB_TYPE_AVIF = 11;
constexpr int DIB_TYPE_JXL = 12;
constexpr int DIB_TYPE_COUNT = 13;

// A file's picture type from its name's extension (also for files still to be written).
int ThFindType(LPCTSTR pszPath);
// What a file is, the one rule of every place that reads a picture: the type its content holds as
// the image library detects it; the name decides only for a TGA, whose content has no signature.
// DIB_TYPE_UNKNOWN when the file holds no picture of a type the installed library reads.
int ThFindFileType(LPCTSTR pszPath);
// Whether a file is one the program lists and opens as a picture: ThFindFileType names a type,
// and it is no alpha companion of another picture.
BOOL ThIsPictureFile(LPCTSTR pszPath);
// What the installed image library does with a type.
BOOL ThCanReadType(int nType);
BOOL ThCanWriteType(int nType);
// A type's name for people ("JPEG", "HEIC/HEIF") and its extensions, the usual first ("jpg;jpeg").
CString ThTypeLabel(int nType);
CString ThTypeExtensions(int nType);
// The extensions of every type the installed library reads, as "bmp;dib;gif;...".
CString ThReadableExtensions();
// The same as an open dialog's patterns, "*.bmp;*.dib;*.gif;...".
CString ThReadablePatterns();
// An open dialog's filter entries for the types the installed library reads, one a type, as
// "Name (*.a;*.b)|*.a;*.b|" pieces; nCount receives how many.
CString ThReadableFilter(int* nCount = nullptr);
// Reads the source (with its alpha, when it has one) and writes the target in the type of the
// target's extension; JPEG with quality 1..100. 1 on success; otherwise nothing is written.
int ThConvertFileToFile(LPCTSTR pszSource, LPCTSTR pszTarget, int nQuality);
// The same into a JPEG file made as make says: its quality, colour sampling and channels.
int ThConvertFileToJpeg(LPCTSTR pszSource, LPCTSTR pszTarget, const JpegMake& make);
// The source as an 8-bit grey picture written to the target (a JPEG at quality 90, or at
// nQuality). 1 on success.
int ThConvertTo8BitGray(LPCTSTR pszSource, LPCTSTR pszTarget);
int ThConvertTo8BitGray(LPCTSTR pszSource, LPCTSTR pszTarget, int nQuality);
// Turns for ThTurnPaletteFile, as the EXIF orientation that stands for each.
constexpr int DIB_TURN_RIGHT = 6; // a quarter turn clockwise
constexpr int DIB_TURN_LEFT = 8;
constexpr int DIB_TURN_HALF = 3;
constexpr int DIB_MIRROR_LEFT_RIGHT = 2;
constexpr int DIB_MIRROR_TOP_BOTTOM = 4;
// A palette picture (of at most 256 colours, also with one colour shown transparent) mirrored or
// turned in its colour numbers and written to the target as a GIF, PNG or TIFF, as the target's
// extension says: its palette, every pixel's index and the transparent index stay. 1 when written;
// 0 when the source is no such picture or the target's type is another (the caller turns it
// another way); -1 when it could not be written.
int ThTurnPaletteFile(LPCTSTR pszSource, LPCTSTR pszTarget, int turn);
// Why the picture file at the path could not be opened, as words that follow its name: the file is
// gone, cannot be read (and the system's reason), is empty or a folder, is not a picture, is a
// picture of a type this system cannot read (named), or is a damaged picture of a type it reads.
CString ThWhyUnreadable(LPCTSTR pszPath);
// Writes the picture as a BMP file (as CDib::SaveDibData) unless the file already holds exactly
// those bytes; TRUE when the file holds them afterwards.
BOOL ThSaveDibDataUnlessSame(const CDib& dib, LPCTSTR pszPath);
// Writes the picture as a BMP file as CDib::SaveDibData does, without waiting for it to reach the
// disk: for scratch files that are deleted at exit and never read after a crash.
BOOL ThSaveScratchDib(const CDib& dib, LPCTSTR pszPath);
// Free bytes for the user on the file system holding the path; 0 when unknown.
ULONGLONG ThGetDiskFreeSpace(LPCTSTR pszPath);
// A picture file's header: fills a BITMAPINFOHEADER (width, height, bits per pixel of the file and
// the size of its rows at that depth) at pInfo, which must hold 1064 bytes. 0 on success, -1 on failure.
int ThReadBmpInfo(LPCTSTR pszPath, BITMAPINFO* pInfo);
// Name of a picture file's alpha companion: the path with ".rgn" appended. Both names follow the
// same rule so that every caller finds the same file.
CString ConRgnFileName(LPCTSTR pszPath);
CString ConAphpaFileName(LPCTSTR pszPath);

// Flags of ThLoadFittedDib.
constexpr int DIB_FIT_ENLARGE = 1; // small pictures are enlarged to the box as well

// A picture file fitted into box (proportions kept, never enlarged unless DIB_FIT_ENLARGE),
// transparent parts over background, as a 24-bit bottom-up picture: pFitted (1064 bytes)
// receives its header, *ppBits its rows (free them with ThFreeDibBits), pFileInfo (1064 bytes, may
// be NULL) the file's header as ThReadBmpInfo gives it. crop is a part of the file's picture,
// (-1, -1, -1, -1) for all of it. JPEG files are decoded at a reduced size. Non-zero on success.
int ThLoadFittedDib(BITMAPINFO* pFitted, BYTE** ppBits, BITMAPINFO* pFileInfo, LPCTSTR pszPath, SIZE box,
                    RECT crop, int nFlags, COLORREF background);
void ThFreeDibBits(BYTE* pBits);
