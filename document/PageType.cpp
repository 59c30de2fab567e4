/*
 * Moves the paper and desktop settings between memory, the editor's profile and documents.
 * Construction reads the profile, and SaveProfile writes it back with or without the extent, the
 * group of sizes, margins and visibility that GetExtent and SetExtent copy as one value.
 * WriteExtent and ReadExtent carry that value through an archive as a tagged record with its
 * length in front. The object owns four cached pictures, which are discarded when the sizes are
 * reloaded or the extent is replaced. The last two methods turn a printer's device figures into
 * margins in page units.
 */
#include "document/PageType.h"

#include <cstdlib>
#include <cstring>

#include "app/PalApp.h"
#include "dibcore/Dib.h"

IMPLEMENT_SERIAL(CPageType, CObject, 0)

namespace pagetype_impl {

// Both sections hold an entry called "Stretch Mode", so the section name is what keeps the paper's
// value apart from the desktop's.
constexpr const char* kPaper = "Paper";
constexpr const char* kDesktop = "Desktop";

// The profile of the running editor; without one the defaults stand and nothing is written.
CPalApp* App()
{
    return PalGetApp();
}

int GetInt(LPCTSTR section, LPCTSTR entry, int def)
{
    CPalApp* app = App();
    return app ? static_cast<int>(app->GetProfileInt(section, entry, def)) : def;
}

CString GetString(LPCTSTR section, LPCTSTR entry, const CString& def)
{
    CPalApp* app = App();
    return app ? app->GetProfileString(section, entry, def) : def;
}

void PutInt(LPCTSTR section, LPCTSTR entry, int value)
{
    if (CPalApp* app = App())
        app->WriteProfileInt(section, entry, value);
}

void PutString(LPCTSTR section, LPCTSTR entry, const CString& value)
{
    if (CPalApp* app = App())
        app->WriteProfileString(section, entry, value);
}

// "MVPX" and the record's version; the length that follows lets a reader skip later additions.
constexpr UINT kExtentTag = 0x5850564D;
constexpr WORD kExtentVersion = 1;
// In the order written: two shorts, two paper sides, four short margins, two desktop sides and the
// show flag, so 4 + 8 + 8 + 8 + 4 = 32 bytes. It has to match what WriteExtent stores after the
// header.
constexpr UINT kExtentBytesV1 = 2 * 2 + 2 * 4 + 4 * 2 + 2 * 4 + 4;

BOOL SideOk(int side)
{
    return side > 0 && side <= CPageType::kMaxExtentSide;
}

CString ExeFolder()
{
    CPalApp* app = App();
    return app ? app->m_strExeFolder : CString();
}

} // namespace pagetype_impl

CPageType::CPageType()
    : m_pPaperDib(nullptr), m_pFrameDib(nullptr), m_pFrameAlpha(nullptr), m_pDesktopDib(nullptr)
{
    // LoadProfile sets only the five effect fields that have profile entries; this clears whatever
    // else the structure holds.
    std::memset(&m_paperEffect, 0, sizeof m_paperEffect);
    // The picture pointers must already be null here, because loading the sizes ends in FreeCache,
    // which deletes them.
    LoadProfile();
    // Overrides the "Show Paper" value just loaded: a new object starts with the paper hidden
    // until SetExtent, a later LoadProfile or a direct assignment changes that.
    m_bShowPaper = FALSE;
}

CPageType::~CPageType()
{
    FreeCache();
}

void CPageType::LoadProfile()
{
    using namespace pagetype_impl;
    // The default picture names are appended to this folder as it stands, with no separator added;
    // without an application they are bare file names.
    const CString exe = ExeFolder();
    LoadSizesProfile();
    m_nPaperContent = GetInt(kPaper, "Paper Content Type", 1);
    // Colours are kept as plain integers: the default RGB(252, 255, 255) is 0xFFFFFC, stored as
    // 16777212.
    m_crPaper = static_cast<COLORREF>(GetInt(kPaper, "Paper Color", static_cast<int>(RGB(252, 255, 255))));
    m_strPaperImage = GetString(kPaper, "Paper Image", exe + "paperbk.jpg");
    m_nPaperStretch = GetInt(kPaper, "Stretch Mode", 0);
    m_bShowPaper = GetInt(kPaper, "Show Paper", 1);
    m_strPaperFrame = GetString(kPaper, "Paper Frame", CString());
    m_bShowPaperFrame = GetInt(kPaper, "Show Paper Frame", 1);
    m_paperEffect.crBegin = static_cast<COLORREF>(
        GetInt(kPaper, "Paper Color Effect Begin Color", static_cast<int>(RGB(255, 0, 0))));
    m_paperEffect.crEnd = static_cast<COLORREF>(
        GetInt(kPaper, "Paper Color Effect End Color", static_cast<int>(RGB(0, 0, 255))));
    m_paperEffect.nFillStyle = GetInt(kPaper, "Paper Color Effect Fill Style", 0);
    m_paperEffect.nFillMode = GetInt(kPaper, "Paper Color Effect Fill Mode", 0);
    m_paperEffect.nFillOrientation = GetInt(kPaper, "Paper Color Effect Fill Orientation", 0);
    m_nDesktopContent = GetInt(kDesktop, "Content Type", 3);
    m_crDesktop = static_cast<COLORREF>(GetInt(kDesktop, "Color", static_cast<int>(RGB(0, 0, 255))));
    m_strDesktopImage = GetString(kDesktop, "Image", exe + "desktopbk.jpg");
    m_nDesktopStretch = GetInt(kDesktop, "Stretch Mode", 0);
}

// Leaves the colours, pictures and m_bShowPaper as they are, so a new page can take up the chosen
// sizes without losing its look.
void CPageType::LoadSizesProfile()
{
    using namespace pagetype_impl;
    m_nOrientation = static_cast<short>(GetInt(kPaper, "Paper Orientation", 1));
    m_nPaperType = static_cast<short>(GetInt(kPaper, "Paper Type", 9));
    // Page units are hundredths of an inch, so the defaults give a sheet of 6.4 by 4.8 inches with
    // margins of a quarter inch.
    m_nPaperWidth = GetInt(kPaper, "Paper Size X", 640);
    m_nPaperHeight = GetInt(kPaper, "Paper Size Y", 480);
    m_nMarginLeft = static_cast<short>(GetInt(kPaper, "Paper Margin Left", 25));
    m_nMarginTop = static_cast<short>(GetInt(kPaper, "Paper Margin Top", 25));
    m_nMarginRight = static_cast<short>(GetInt(kPaper, "Paper Margin Right", 25));
    m_nMarginBottom = static_cast<short>(GetInt(kPaper, "Paper Margin Bottom", 25));
    m_nDesktopWidth = GetInt(kDesktop, "TableWidth", 800);
    m_nDesktopHeight = GetInt(kDesktop, "TableHeight", 600);
    // The cached pictures were built for the previous settings, so they go and have to be built
    // again.
    FreeCache();
}

void CPageType::SaveProfile(BOOL bExtent)
{
    using namespace pagetype_impl;
    CPalApp* app = App();
    if (!app)
        return;
    // The settings reach the file together: one rewrite and one wait for the disk.
    CProfile::Batch batch(app->GetProfile());
    // With bExtent FALSE these entries keep their stored values, so saving the look of an opened
    // document does not make its page size the user's default.
    if (bExtent) {
        PutInt(kPaper, "Paper Orientation", m_nOrientation);
        PutInt(kPaper, "Paper Type", m_nPaperType);
        PutInt(kPaper, "Paper Size X", m_nPaperWidth);
        PutInt(kPaper, "Paper Size Y", m_nPaperHeight);
        PutInt(kPaper, "Paper Margin Left", m_nMarginLeft);
        PutInt(kPaper, "Paper Margin Top", m_nMarginTop);
        PutInt(kPaper, "Paper Margin Right", m_nMarginRight);
        PutInt(kPaper, "Paper Margin Bottom", m_nMarginBottom);
        // Visibility is saved with the sizes because it belongs to Extent, unlike "Show Paper
        // Frame", which is part of the look.
        PutInt(kPaper, "Show Paper", m_bShowPaper);
        PutInt(kDesktop, "TableWidth", m_nDesktopWidth);
        PutInt(kDesktop, "TableHeight", m_nDesktopHeight);
    }
    PutInt(kPaper, "Paper Content Type", m_nPaperContent);
    PutInt(kPaper, "Paper Color", static_cast<int>(m_crPaper));
    PutString(kPaper, "Paper Image", m_strPaperImage);
    PutInt(kPaper, "Stretch Mode", m_nPaperStretch);
    PutString(kPaper, "Paper Frame", m_strPaperFrame);
    PutInt(kPaper, "Show Paper Frame", m_bShowPaperFrame);
    PutInt(kPaper, "Paper Color Effect Begin Color", static_cast<int>(m_paperEffect.crBegin));
    PutInt(kPaper, "Paper Color Effect End Color", static_cast<int>(m_paperEffect.crEnd));
    PutInt(kPaper, "Paper Color Effect Fill Style", m_paperEffect.nFillStyle);
    PutInt(kPaper, "Paper Color Effect Fill Mode", m_paperEffect.nFillMode);
    PutInt(kPaper, "Paper Color Effect Fill Orientation", m_paperEffect.nFillOrientation);
    PutInt(kDesktop, "Content Type", m_nDesktopContent);
    PutInt(kDesktop, "Color", static_cast<int>(m_crDesktop));
    PutString(kDesktop, "Image", m_strDesktopImage);
    PutInt(kDesktop, "Stretch Mode", m_nDesktopStretch);
}

// A field added to Extent has to be added here, in SetExtent and in the record as well. The record
// may only grow at its end.
CPageType::Extent CPageType::GetExtent() const
{
    Extent e;
    e.nOrientation = m_nOrientation;
    e.nPaperType = m_nPaperType;
    e.nPaperWidth = m_nPaperWidth;
    e.nPaperHeight = m_nPaperHeight;
    e.nMarginLeft = m_nMarginLeft;
    e.nMarginTop = m_nMarginTop;
    e.nMarginRight = m_nMarginRight;
    e.nMarginBottom = m_nMarginBottom;
    e.nDesktopWidth = m_nDesktopWidth;
    e.nDesktopHeight = m_nDesktopHeight;
    e.bShowPaper = m_bShowPaper;
    return e;
}

// Takes the values unchecked; a record from a document gets its range checks in ReadExtent before
// it comes here.
void CPageType::SetExtent(const Extent& e)
{
    m_nOrientation = e.nOrientation;
    m_nPaperType = e.nPaperType;
    m_nPaperWidth = e.nPaperWidth;
    m_nPaperHeight = e.nPaperHeight;
    m_nMarginLeft = e.nMarginLeft;
    m_nMarginTop = e.nMarginTop;
    m_nMarginRight = e.nMarginRight;
    m_nMarginBottom = e.nMarginBottom;
    m_nDesktopWidth = e.nDesktopWidth;
    m_nDesktopHeight = e.nDesktopHeight;
    m_bShowPaper = e.bShowPaper;
    FreeCache();
}

void CPageType::WriteExtent(CArchive& ar, const Extent& e)
{
    using namespace pagetype_impl;
    // The header takes 4 + 2 + 4 = 10 bytes, which makes the whole record 42. The length counts
    // only what follows the header.
    ar << kExtentTag << kExtentVersion << kExtentBytesV1;
    ar << e.nOrientation << e.nPaperType << e.nPaperWidth << e.nPaperHeight;
    ar << e.nMarginLeft << e.nMarginTop << e.nMarginRight << e.nMarginBottom;
    // Any nonzero BOOL is written as 1, because ReadExtent refuses a flag other than 0 or 1.
    ar << e.nDesktopWidth << e.nDesktopHeight << static_cast<int>(e.bShowPaper ? 1 : 0);
}

BOOL CPageType::ReadExtent(CArchive& ar, Extent& extent)
{
    using namespace pagetype_impl;
    UINT tag = 0, length = 0;
    WORD version = 0;
    // Fewer than ten bytes left means there is no header; the archive is then not advanced. The
    // later refusals leave it past the bytes already read.
    if (ar.GetBytesLeft() < sizeof tag + sizeof version + sizeof length)
        return FALSE;
    ar >> tag >> version >> length;
    // A newer version is accepted as long as it holds at least the 32 known bytes. Checking the
    // length against the bytes left stops a damaged length from driving the skip loop beyond the
    // data.
    if (tag != kExtentTag || version < 1 || length < kExtentBytesV1 || length > ar.GetBytesLeft())
        return FALSE;
    // Fields are gathered in a local copy so that the caller's extent stays untouched until the
    // last check has passed.
    Extent e;
    int show = 0;
    ar >> e.nOrientation >> e.nPaperType >> e.nPaperWidth >> e.nPaperHeight;
    ar >> e.nMarginLeft >> e.nMarginTop >> e.nMarginRight >> e.nMarginBottom;
    ar >> e.nDesktopWidth >> e.nDesktopHeight >> show;
    // What a later version appends is passed over.
    for (UINT rest = length - kExtentBytesV1; rest > 0;) {
        BYTE skip[256];
        // Skips in pieces of at most 256 bytes: a length of 600 leaves 568 to pass over, read as
        // 256, 256 and 56.
        const UINT n = rest < sizeof skip ? rest : static_cast<UINT>(sizeof skip);
        if (ar.Read(skip, n) != n)
            return FALSE;
        rest -= n;
    }
    // Orientation, paper type and margins only steer printing, which copes with any of them.
    if (!SideOk(e.nPaperWidth) || !SideOk(e.nPaperHeight) || !SideOk(e.nDesktopWidth) ||
        !SideOk(e.nDesktopHeight) || (show != 0 && show != 1))
        return FALSE;
    e.bShowPaper = show;
    extent = e;
    return TRUE;
}

// Can be called repeatedly and with nothing cached: deleting null does nothing, and resetting each
// pointer prevents a second delete. Pointers to these pictures held elsewhere are invalid
// afterwards.
void CPageType::FreeCache()
{
    delete m_pPaperDib;
    m_pPaperDib = nullptr;
    delete m_pFrameDib;
    m_pFrameDib = nullptr;
    delete m_pFrameAlpha;
    m_pFrameAlpha = nullptr;
    delete m_pDesktopDib;
    m_pDesktopDib = nullptr;
}

// The result holds four margin widths, not the corners of a rectangle. For a sheet of 11906 by
// 16838 twips, offsets of 240 and a printable area of 201 by 289 mm, the area is 11394 by 16383
// twips. That leaves 272 on the right and 215 at the bottom, and the margins become 16, 16, 18 and
// 14 units.
CRect CPageType::MarginsFromTwips(CSize physicalTwips, CSize offsetTwips, int horzMM, int vertMM)
{
    const int printableWidth = static_cast<int>(horzMM * kTwipsPerMM);
    const int printableHeight = static_cast<int>(vertMM * kTwipsPerMM);
    CRect twips(offsetTwips.cx, offsetTwips.cy, physicalTwips.cx - printableWidth - offsetTwips.cx,
                physicalTwips.cy - printableHeight - offsetTwips.cy);
    // Multiplying before dividing keeps the integer precision; the fraction is dropped, so 240
    // twips give 24000 / 1440 = 16.
    return CRect(twips.left * kUnitsPerInch / kTwipsPerInch, twips.top * kUnitsPerInch / kTwipsPerInch,
                 twips.right * kUnitsPerInch / kTwipsPerInch, twips.bottom * kUnitsPerInch / kTwipsPerInch);
}

CRect CPageType::GetPrintableArea(CDC* pDC)
{
    // In MM_TWIPS a logical unit is 1/1440 inch, so DPtoLP does the conversion from the printer's
    // own resolution. The old mode is restored below, before the context goes back to the caller.
    const int oldMode = pDC->SetMapMode(MM_TWIPS);
    CSize physical(pDC->GetDeviceCaps(PHYSICALWIDTH), pDC->GetDeviceCaps(PHYSICALHEIGHT));
    CSize offset(pDC->GetDeviceCaps(PHYSICALOFFSETX), pDC->GetDeviceCaps(PHYSICALOFFSETY));
    pDC->DPtoLP(&physical);
    pDC->DPtoLP(&offset);
    // HORZSIZE and VERTSIZE are in millimetres whatever the mapping mode, so they need no DPtoLP.
    const int horzMM = pDC->GetDeviceCaps(HORZSIZE);
    const int vertMM = pDC->GetDeviceCaps(VERTSIZE);
    pDC->SetMapMode(oldMode);
    // The y axis points up in MM_TWIPS, so converted heights can come out negative; only their
    // magnitude matters here.
    return MarginsFromTwips(CSize(std::abs(physical.cx), std::abs(physical.cy)),
                            CSize(std::abs(offset.cx), std::abs(offset.cy)), horzMM, vertMM);
}
