/*
 * Implements the GDI object handles and their C++ wrapper classes on top of Qt images, regions and
 * palettes. A handle is the address of a reference-counted Obj, and a mutex-guarded registry of
 * live addresses decides whether a handle is valid before it is dereferenced. Create methods build
 * an Obj through NewObj and pass it to Adopt, which ties it to the calling wrapper; free functions
 * such as CreatePen use a temporary wrapper and detach the handle from it. Deleting gives up the
 * creator's reference, so an object referenced elsewhere outlives the call. System colours and the
 * screen size come from the Qt toolkit when one is running and from fixed values otherwise.
 */
#include "platform/gdi/GdiObjects.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "platform/gdi/GdiImpl.h"
#include "platform/base/Resource.h"
#include "platform/gdi/PicturesImpl.h"
#include "platform/gdi/Raster.h"

namespace mvgdi {

namespace {
std::mutex& RegistryMutex()
{
    static std::mutex m;
    return m;
}
std::unordered_set<const void*>& Registry()
{
    // Allocated once and never freed, so objects released by static destructors at exit still find
    // a live set to erase themselves from.
    static auto* s = new std::unordered_set<const void*>;
    return *s;
}
} // namespace

Obj::~Obj()
{
    // The object owns this wrapper, whose destructor calls DeleteObject. With the handle cleared
    // that call returns at once instead of working on an object that is being destroyed.
    if (wrapper)
        wrapper->m_hObject = nullptr;
}

void Register(Obj* o)
{
    std::lock_guard<std::mutex> g(RegistryMutex());
    Registry().insert(o);
}

// Compares the address with the registered ones without reading through it, so a stale or
// arbitrary value gives nullptr. The result carries no added reference.
Obj* Lookup(const void* handle)
{
    if (!handle)
        return nullptr;
    std::lock_guard<std::mutex> g(RegistryMutex());
    return Registry().count(handle) ? static_cast<Obj*>(const_cast<void*>(handle)) : nullptr;
}

void AddRef(Obj* o)
{
    o->refs.fetch_add(1);
}

// Drops one reference and destroys the object with the last one: fetch_sub returns the count
// before the subtraction, so 2 leaves the object alive with 1 and 1 deletes it. Stock objects
// ignore the call and live until the process ends.
void Release(Obj* o)
{
    if (o->stock)
        return;
    if (o->refs.fetch_sub(1) == 1) {
        {
            // The address leaves the registry before the memory goes, so Lookup cannot return an
            // object already destroyed. The lock ends with this block because the mutex is not
            // recursive and a destructor that used the registry under it would deadlock.
            std::lock_guard<std::mutex> g(RegistryMutex());
            Registry().erase(o);
        }
        delete o;
    }
}

QImage ToRgb32(const QImage& img)
{
    // QImage shares its pixels, so returning the same image costs no copy. A caller that needs
    // pixels of its own must call copy() on the result.
    if (img.format() == QImage::Format_RGB32)
        return img;
    return img.convertToFormat(QImage::Format_RGB32);
}

namespace {
// Registers the object as soon as it exists, so its address is already a valid handle while the
// caller is still filling in the fields.
template <typename T> T* NewObj()
{
    T* o = new T;
    Register(o);
    return o;
}

// Stores the values unchecked; CPen::CreatePen does the range checks before it comes here. The
// width travels in the x part of a POINT, as LOGPEN has it, and y stays 0.
PenObj* MakePen(UINT style, int width, COLORREF color)
{
    PenObj* p = NewObj<PenObj>();
    p->lp.lopnStyle = style;
    p->lp.lopnWidth = POINT{width, 0};
    p->lp.lopnColor = color;
    return p;
}

BrushObj* MakeBrush(UINT style, COLORREF color, ULONG_PTR hatch)
{
    BrushObj* b = NewObj<BrushObj>();
    b->lb = LOGBRUSH{style, color, hatch};
    return b;
}

FontObj* MakeStockFont(bool fixed)
{
    FontObj* f = NewObj<FontObj>();
    // 8 * 96 / 72 is 10.67, rounded to 11. A negative height asks for that character height rather
    // than a cell height.
    f->lf.lfHeight = -11; // 8 points at 96 pixels per inch
    f->lf.lfWeight = FW_NORMAL;
    f->lf.lfCharSet = DEFAULT_CHARSET;
    f->lf.lfPitchAndFamily = fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS;
    std::strncpy(f->lf.lfFaceName, fixed ? "Monospace" : "", LF_FACESIZE - 1);
    return f;
}
} // namespace

// Builds all the stock objects on the first call, whichever index is asked for, and then hands out
// the same pointers. An index out of range or a slot left unfilled gives nullptr.
Obj* StockObject(int index)
{
    static Obj* table[DEFAULT_GUI_FONT + 1] = {};
    static std::once_flag once;
    std::call_once(once, [] {
        table[WHITE_BRUSH] = MakeBrush(BS_SOLID, RGB(255, 255, 255), 0);
        table[LTGRAY_BRUSH] = MakeBrush(BS_SOLID, RGB(192, 192, 192), 0);
        table[GRAY_BRUSH] = MakeBrush(BS_SOLID, RGB(128, 128, 128), 0);
        table[DKGRAY_BRUSH] = MakeBrush(BS_SOLID, RGB(64, 64, 64), 0);
        table[BLACK_BRUSH] = MakeBrush(BS_SOLID, RGB(0, 0, 0), 0);
        table[NULL_BRUSH] = MakeBrush(BS_NULL, 0, 0);
        table[WHITE_PEN] = MakePen(PS_SOLID, 0, RGB(255, 255, 255));
        table[BLACK_PEN] = MakePen(PS_SOLID, 0, RGB(0, 0, 0));
        table[NULL_PEN] = MakePen(PS_NULL, 0, 0);
        table[OEM_FIXED_FONT] = MakeStockFont(true);
        table[ANSI_FIXED_FONT] = MakeStockFont(true);
        table[ANSI_VAR_FONT] = MakeStockFont(false);
        table[SYSTEM_FONT] = MakeStockFont(false);
        table[DEVICE_DEFAULT_FONT] = MakeStockFont(false);
        table[SYSTEM_FIXED_FONT] = MakeStockFont(true);
        table[DEFAULT_GUI_FONT] = MakeStockFont(false);
        table[DEFAULT_PALETTE] = NewObj<PaletteObj>();
        // The stock flag makes Release and DeleteObject refuse these objects, so wrappers can
        // attach to them and be destroyed without harming the shared copy.
        for (Obj* o : table)
            if (o)
                o->stock = true;
    });
    if (index < 0 || index > DEFAULT_GUI_FONT)
        return nullptr;
    return table[index];
}

// One shared 1 by 1 black bitmap that reports a depth of 1 bit, though its pixel is stored as
// RGB32 like those of other bitmaps. The stock flag keeps it from being deleted.
BitmapObj* DefaultBitmap()
{
    static BitmapObj* b = [] {
        BitmapObj* o = NewObj<BitmapObj>();
        o->image = QImage(1, 1, QImage::Format_RGB32);
        o->image.fill(0xFF000000u);
        o->bitsPixel = 1;
        o->stock = true;
        return o;
    }();
    return b;
}

} // namespace mvgdi

using mvgdi::Lookup;

// ---- CGdiObject -----------------------------------------------------------------------------------

CGdiObject::~CGdiObject()
{
    // A wrapper that still holds a handle deletes it here. Call Detach first when the handle must
    // outlive the wrapper.
    DeleteObject();
}

// Checks the new handle before giving up the old one, so an invalid handle returns FALSE and
// leaves the current object in place.
BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    mvgdi::Obj* o = Lookup(hObject);
    if (!o)
        return FALSE;
    DeleteObject();
    m_hObject = hObject;
    // The first wrapper attached stays the owner, the one FromHandle prefers. A later wrapper
    // holds the same handle without taking that place.
    if (!o->owner)
        o->owner = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    // Clears the back pointer only when it names this wrapper, so a second wrapper on the same
    // handle cannot unhook the real owner. The handle itself is returned even if it is no longer
    // registered.
    if (mvgdi::Obj* o = Lookup(h))
        if (o->owner == this)
            o->owner = nullptr;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detaching first leaves the wrapper empty whatever the outcome: for a stock object the global
    // function returns FALSE, yet this wrapper no longer refers to it.
    HGDIOBJ h = Detach();
    return ::DeleteObject(h);
}

BOOL CGdiObject::CreateStockObject(int index)
{
    HGDIOBJ h = ::GetStockObject(index);
    // Attaching a shared object works because its stock flag turns the later DeleteObject from
    // this wrapper into a refusal.
    return h ? Attach(h) : FALSE;
}

int CGdiObject::GetObject(int count, LPVOID buffer) const
{
    return ::GetObject(m_hObject, count, buffer);
}
UINT CGdiObject::GetObjectType() const
{
    return ::GetObjectType(m_hObject);
}

namespace {
// Finds the C++ object to stand for a handle: the attached owner if its dynamic type fits W,
// otherwise a wrapper made on first use and kept inside the object. Later calls return that same
// wrapper, and it is destroyed with the object, so callers must neither delete it nor keep it
// longer.
template <typename W> CGdiObject* WrapperFor(HGDIOBJ h)
{
    mvgdi::Obj* o = Lookup(h);
    if (!o)
        return nullptr;
    // The attached object when it has the handle's class (a plain CGdiObject may hold a pen).
    if (o->owner && dynamic_cast<W*>(o->owner))
        return o->owner;
    if (!o->wrapper) {
        auto w = std::make_unique<W>();
        // Sets the handle directly instead of calling Attach, so this helper wrapper does not
        // register itself as the owner.
        w->m_hObject = h;
        o->wrapper = std::move(w);
    }
    return o->wrapper.get();
}
} // namespace

// Picks the wrapper class from the object's kind, so a pen handle yields a CPen even through this
// base-class call. Kinds without a class of their own get a plain CGdiObject.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ h)
{
    mvgdi::Obj* o = Lookup(h);
    if (!o)
        return nullptr;
    switch (o->kind) {
    case OBJ_PEN:
        return WrapperFor<CPen>(h);
    case OBJ_BRUSH:
        return WrapperFor<CBrush>(h);
    case OBJ_FONT:
        return WrapperFor<CFont>(h);
    case OBJ_BITMAP:
        return WrapperFor<CBitmap>(h);
    case OBJ_REGION:
        return WrapperFor<CRgn>(h);
    case OBJ_PAL:
        return WrapperFor<CPalette>(h);
    default:
        return WrapperFor<CGdiObject>(h);
    }
}
// The dynamic_cast turns a handle of another kind into nullptr, so a brush handle passed here does
// not come back as a CPen. The typed versions below work the same way.
CPen* CPen::FromHandle(HPEN h)
{
    return dynamic_cast<CPen*>(CGdiObject::FromHandle(h));
}
CBrush* CBrush::FromHandle(HBRUSH h)
{
    return dynamic_cast<CBrush*>(CGdiObject::FromHandle(h));
}
CFont* CFont::FromHandle(HFONT h)
{
    return dynamic_cast<CFont*>(CGdiObject::FromHandle(h));
}
CBitmap* CBitmap::FromHandle(HBITMAP h)
{
    return dynamic_cast<CBitmap*>(CGdiObject::FromHandle(h));
}
CRgn* CRgn::FromHandle(HRGN h)
{
    return dynamic_cast<CRgn*>(CGdiObject::FromHandle(h));
}
CPalette* CPalette::FromHandle(HPALETTE h)
{
    return dynamic_cast<CPalette*>(CGdiObject::FromHandle(h));
}

namespace {
// Makes w the owner of a newly built object and deletes what it held before. Callers validate and
// build first, so a refused request returns before this point and leaves the wrapper's old object
// untouched.
BOOL Adopt(CGdiObject* w, mvgdi::Obj* o)
{
    if (!o)
        return FALSE;
    w->DeleteObject();
    w->m_hObject = o;
    o->owner = w;
    return TRUE;
}
} // namespace

// ---- pens, brushes ----------------------------------------------------------------------------------

CPen::CPen(int style, int width, COLORREF color)
{
    // The result is dropped: a style or width that CreatePen refuses is not reported by the
    // constructor.
    CreatePen(style, width, color);
}

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    // Only the bits under PS_STYLE_MASK are compared with the highest style accepted, while the
    // whole style value is stored. Width 0 is allowed.
    if ((style & PS_STYLE_MASK) > PS_INSIDEFRAME || width < 0)
        return FALSE;
    return Adopt(this, mvgdi::MakePen(UINT(style), width, color));
}

BOOL CPen::CreatePenIndirect(const LOGPEN* lp)
{
    // Only the x part of the width counts; y is ignored.
    return lp ? CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : FALSE;
}

int CPen::GetLogPen(LOGPEN* lp) const
{
    return ::GetObject(m_hObject, sizeof(LOGPEN), lp);
}

CBrush::CBrush(COLORREF color)
{
    CreateSolidBrush(color);
}
CBrush::CBrush(int hatchIndex, COLORREF color)
{
    CreateHatchBrush(hatchIndex, color);
}
CBrush::CBrush(CBitmap* bitmap)
{
    CreatePatternBrush(bitmap);
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    return Adopt(this, mvgdi::MakeBrush(BS_SOLID, color, 0));
}

BOOL CBrush::CreateHatchBrush(int index, COLORREF color)
{
    // The range check relies on the hatch constants being consecutive from HS_HORIZONTAL to
    // HS_DIAGCROSS.
    if (index < HS_HORIZONTAL || index > HS_DIAGCROSS)
        return FALSE;
    return Adopt(this, mvgdi::MakeBrush(BS_HATCHED, color, ULONG_PTR(index)));
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    auto* bm = bitmap ? mvgdi::LookupAs<mvgdi::BitmapObj>(bitmap->m_hObject, OBJ_BITMAP) : nullptr;
    if (!bm || bm->image.isNull())
        return FALSE;
    mvgdi::BrushObj* b = mvgdi::MakeBrush(BS_PATTERN, 0, 0);
    // A deep copy, so the brush keeps its pattern when the bitmap is later changed through
    // SetBitmapBits or deleted.
    b->pattern = bm->image.copy();
    return Adopt(this, b);
}

// Handles the styles that a colour and a hatch index can describe. Pattern styles return FALSE and
// need CreatePatternBrush with a bitmap.
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb)
        return FALSE;
    switch (lb->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(lb->lbColor);
    case BS_NULL:
        return Adopt(this, mvgdi::MakeBrush(BS_NULL, 0, 0));
    case BS_HATCHED:
        return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    default:
        return FALSE;
    }
}

BOOL CBrush::CreateSysColorBrush(int index)
{
    // Takes the colour as it is now. The brush does not follow later palette changes, unlike the
    // shared one from GetSysColorBrush.
    return CreateSolidBrush(GetSysColor(index));
}

int CBrush::GetLogBrush(LOGBRUSH* lb) const
{
    return ::GetObject(m_hObject, sizeof(LOGBRUSH), lb);
}

// ---- fonts ---------------------------------------------------------------------------------------------

BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf)
        return FALSE;
    mvgdi::FontObj* f = mvgdi::NewObj<mvgdi::FontObj>();
    f->lf = *lf;
    // The caller's array may be filled to its last character, so the terminator is forced here and
    // a longer name is cut.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return Adopt(this, f);
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCTSTR faceName)
{
    // Starting from zeros gives a null face name an empty string and leaves a terminator behind
    // the at most LF_FACESIZE - 1 characters that strncpy copies.
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int pointSize, LPCTSTR faceName, CDC* dc)
{
    LOGFONT lf{};
    // The size is in tenths of a point, so 120 means 12 points. It rides in lfHeight until
    // CreatePointFontIndirect converts it.
    lf.lfHeight = pointSize;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, dc);
}

// Takes lfHeight in tenths of a point and creates the font with a height in logical units. At 96
// pixels per inch, 120 becomes 120 * 96 / 720 = 16 pixels and, without a context, an lfHeight of
// -16. The divisor is 72 points per inch times 10.
BOOL CFont::CreatePointFontIndirect(const LOGFONT* plf, CDC* dc)
{
    if (!plf)
        return FALSE;
    LOGFONT lf = *plf;
    int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
    // Tenths of a point to device pixels, then to the context's logical units.
    POINT pt{0, MulDiv(lf.lfHeight, dpi, 720)};
    // The origin goes through the same conversion so that subtracting it removes any shift of the
    // context's coordinates and leaves only the scale.
    POINT org{0, 0};
    if (dc) {
        dc->DPtoLP(&pt);
        dc->DPtoLP(&org);
    }
    // The absolute value makes the result independent of the direction of the y axis and of the
    // sign passed in. The minus sign then asks for a character height.
    lf.lfHeight = -std::abs(pt.y - org.y);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* lf) const
{
    return ::GetObject(m_hObject, sizeof(LOGFONT), lf);
}

// ---- bitmaps -------------------------------------------------------------------------------------------

namespace {
// The depth is recorded for GetObject to report and does not change the pixel format of the image.
// A null image returns FALSE and leaves the wrapper as it was.
BOOL AdoptImage(CGdiObject* w, QImage img, int bitsPixel)
{
    if (img.isNull())
        return FALSE;
    mvgdi::BitmapObj* b = mvgdi::NewObj<mvgdi::BitmapObj>();
    b->image = std::move(img);
    b->bitsPixel = bitsPixel;
    return Adopt(w, b);
}
// 32768 pixels a side. At 32 bits per pixel a row then has at most 1,048,576 bits, which keeps the
// stride arithmetic in an int.
constexpr int kMaxBitmapSide = 1 << 15;
bool SaneSize(int w, int h)
{
    return w > 0 && h > 0 && w <= kMaxBitmapSide && h <= kMaxBitmapSide;
}
} // namespace

// Accepts one plane at 1, 24 or 32 bits and converts everything to RGB32 pixels, keeping the
// requested depth only as a number to report. Without bits the bitmap stays black.
BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits)
{
    if (!SaneSize(width, height) || planes != 1 || (bpp != 1 && bpp != 24 && bpp != 32))
        return FALSE;
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(0xFF000000u);
    if (bits) {
        // Source rows are padded to whole 16-bit words. Five pixels at 24 bits are 120 bits, so
        // (120 + 15) / 16 = 8 words, or 16 bytes for 15 bytes of pixels.
        int stride = int(((width * int(bpp) + 15) / 16) * 2);
        const BYTE* src = static_cast<const BYTE*>(bits);
        for (int y = 0; y < height; ++y) {
            // Multiplied as size_t because the offset can pass the int range: 32768 rows of 131072
            // bytes reach 4 GiB.
            const BYTE* row = src + size_t(y) * size_t(stride);
            QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < width; ++x) {
                // The leftmost pixel is the highest bit of its byte: pixel 10 is in byte 1 under
                // mask 0x80 >> 2 = 0x20. A set bit is white and a clear one black.
                if (bpp == 1)
                    out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFFFFu : 0xFF000000u;
                else {
                    // Bytes come in the order blue, green, red. At 32 bits the fourth byte is
                    // skipped, and qRgb makes the pixel opaque.
                    const BYTE* p = row + x * int(bpp / 8);
                    out[x] = qRgb(p[2], p[1], p[0]);
                }
            }
        }
    }
    return AdoptImage(this, img, int(bpp));
}

BOOL CBitmap::CreateBitmapIndirect(const BITMAP* bm)
{
    return bm ? CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits) : FALSE;
}

// The context is ignored: the result has 32 bits per pixel whatever it is, and starts out black.
BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height)
{
    if (!SaneSize(width, height))
        return FALSE;
    QImage img(width, height, QImage::Format_RGB32);
    if (img.isNull())
        return FALSE;
    img.fill(0xFF000000u);
    return AdoptImage(this, img, 32);
}

BOOL CBitmap::LoadBitmap(LPCTSTR name)
{
    // Accepts only an integer id packed into the pointer, as MAKEINTRESOURCE does. A real string
    // is refused without being read.
    return (name && IS_INTRESOURCE(name)) ? LoadBitmap(UINT(reinterpret_cast<ULONG_PTR>(name))) : FALSE;
}

BOOL CBitmap::LoadBitmap(UINT id)
{
    return LoadMappedBitmap(id, 0, nullptr, -1);
}

// Looks for a bitmap resource first and falls back to a picture strip, which needs the toolkit to
// draw it. If neither yields an image the wrapper keeps what it had. The second parameter is
// unused.
BOOL CBitmap::LoadMappedBitmap(UINT id, UINT, const COLORMAP* colorMap, int mapSize)
{
    MvDataResource res;
    QImage img;
    const MvPictureStrip* strip = nullptr;
    if (MvFindBitmap(AfxGetResourceHandle(), id, &res))
        img = mvgdi::BmpFileToImage(res.data, res.size);
    else if ((strip = MvFindPictures(AfxGetResourceHandle(), id)) != nullptr && mvpic::HaveToolkit())
        img = mvpic::StripImage(*strip, AfxGetResourceHandle());
    if (img.isNull())
        return FALSE;
    if (mapSize >= 0) {
        // mapSize -1: a plain load, colours as they are.
        const COLORMAP standard[] = {{RGB(0, 0, 0), GetSysColor(COLOR_BTNTEXT)},
                                     {RGB(128, 128, 128), GetSysColor(COLOR_BTNSHADOW)},
                                     {RGB(192, 192, 192), GetSysColor(COLOR_BTNFACE)},
                                     {RGB(255, 255, 255), GetSysColor(COLOR_BTNHIGHLIGHT)}};
        // Without a caller's map the four standard colours are used and mapSize matters only by
        // not being negative, so 0 with a null map still recolours.
        const COLORMAP* map = colorMap ? colorMap : standard;
        int n = colorMap ? mapSize : 4;
        for (int y = 0; y < img.height(); ++y) {
            // Reads the row as QRgb values, which requires 32-bit pixels from both loaders above.
            QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                for (int i = 0; i < n; ++i)
                    if ((row[x] & 0xFFFFFF) == mvgdi::ToRgb(map[i].from)) {
                        // The first matching entry wins, and leaving the loop keeps a replaced
                        // pixel from being mapped again: if the button shadow colour were RGB(192,
                        // 192, 192), a shadow pixel would otherwise go on to become the button
                        // face.
                        row[x] = 0xFF000000u | mvgdi::ToRgb(map[i].to);
                        break;
                    }
        }
    }
    if (!AdoptImage(this, img, 24))
        return FALSE;
    // The names can be attached only now, because the BitmapObj that holds them was created by
    // AdoptImage. The module is stored with each name, and BitmapPictures hands both out.
    if (strip) {
        auto* b = mvgdi::LookupAs<mvgdi::BitmapObj>(m_hObject, OBJ_BITMAP);
        for (const CString& name : strip->names)
            b->pictures.emplace_back(name, AfxGetResourceHandle());
        b->pictureCell = strip->cellSize;
    }
    return TRUE;
}

// Returns the named pictures behind a bitmap loaded from a strip. For other bitmaps it returns
// false and leaves both outputs untouched; otherwise the old contents of the vector are replaced.
bool mvpic::BitmapPictures(HBITMAP bitmap, std::vector<NamedPicture>* pictures, int* cellSize)
{
    auto* b = mvgdi::LookupAs<mvgdi::BitmapObj>(bitmap, OBJ_BITMAP);
    if (!b || b->pictures.empty())
        return false;
    pictures->clear();
    for (const auto& [name, module] : b->pictures)
        pictures->push_back(NamedPicture{name, module});
    *cellSize = b->pictureCell;
    return true;
}

int CBitmap::GetBitmap(BITMAP* bm) const
{
    return ::GetObject(m_hObject, sizeof(BITMAP), bm);
}

// Copies pixels as 4 bytes each, row after row from the top and without padding, whatever depth
// the bitmap reports. The count is cut to whole pixels: asking for 10 bytes copies 2 pixels and
// returns 8.
DWORD CBitmap::GetBitmapBits(DWORD count, LPVOID bits) const
{
    auto* b = mvgdi::LookupAs<mvgdi::BitmapObj>(m_hObject, OBJ_BITMAP);
    if (!b || !bits)
        return 0;
    DWORD total = DWORD(b->image.width()) * DWORD(b->image.height()) * 4;
    DWORD n = std::min(count, total);
    BYTE* out = static_cast<BYTE*>(bits);
    // The pixel number is split into row and column: with a width of 3, pixel 4 is row 1, column
    // 1. An empty image gives a total of 0, so the divisions by the width are not reached.
    // constScanLine avoids the copy that scanLine would make of shared pixels.
    for (DWORD i = 0; i < n / 4; ++i) {
        QRgb c = reinterpret_cast<const QRgb*>(
            b->image.constScanLine(int(i / DWORD(b->image.width()))))[i % DWORD(b->image.width())];
        out[i * 4] = BYTE(qBlue(c));
        out[i * 4 + 1] = BYTE(qGreen(c));
        out[i * 4 + 2] = BYTE(qRed(c));
        out[i * 4 + 3] = 0;
    }
    return n / 4 * 4;
}

// The counterpart of GetBitmapBits with the same byte layout; the fourth byte of each pixel is
// ignored. Bytes beyond the image or short of a whole pixel are not used, and the return value
// leaves them out.
DWORD CBitmap::SetBitmapBits(DWORD count, const void* bits)
{
    auto* b = mvgdi::LookupAs<mvgdi::BitmapObj>(m_hObject, OBJ_BITMAP);
    if (!b || !bits)
        return 0;
    DWORD total = DWORD(b->image.width()) * DWORD(b->image.height()) * 4;
    DWORD n = std::min(count, total);
    const BYTE* in = static_cast<const BYTE*>(bits);
    for (DWORD i = 0; i < n / 4; ++i) {
        // scanLine gives the bitmap its own pixels if they are shared, so an image handed out
        // earlier by MvBitmapImage keeps the old ones.
        QRgb* row = reinterpret_cast<QRgb*>(b->image.scanLine(int(i / DWORD(b->image.width()))));
        row[i % DWORD(b->image.width())] = qRgb(in[i * 4 + 2], in[i * 4 + 1], in[i * 4]);
    }
    return n / 4 * 4;
}

// ---- regions -------------------------------------------------------------------------------------------

namespace mvgdi {
int RegionKind(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
} // namespace mvgdi
using mvgdi::RegionKind;

namespace {
// Scan-converts the shape row by row within kRegionRowLimit of zero and collects the spans into
// one region.
QRegion ShapeRegion(const mvgdi::Convex& c)
{
    mvgdi::RegionBuilder b;
    mvgdi::ConvexSpans(c, -mvgdi::kRegionRowLimit, mvgdi::kRegionRowLimit,
                       [&](int y, int x0, int x1) { b.Add(y, x0, x1); });
    return b.Finish();
}
// Takes corners in any order and treats the right and bottom edges as exclusive. Two equal sides
// enclose nothing and give an empty region.
QRegion RectRegion(long long l, long long t, long long r, long long b)
{
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    if (r <= l || b <= t)
        return QRegion();
    // This QRect constructor wants inclusive corners, hence the - 1: edges 0 and 10 become pixels
    // 0 to 9, a width of 10.
    return QRegion(QRect(QPoint(int(l), int(t)), QPoint(int(r - 1), int(b - 1))));
}
// The points of all polygons lie in one flat array, and k runs on across them: with counts 3 and
// 4, the first polygon takes points 0 to 2 and the second 3 to 6. They are filled in a single
// pass, so the fill mode also applies where polygons overlap.
QRegion PolyRegion(const POINT* pts, const INT* counts, int polyCount, int mode)
{
    std::vector<std::vector<QPointF>> polys;
    size_t k = 0;
    for (int i = 0; i < polyCount; ++i) {
        std::vector<QPointF> poly;
        for (int j = 0; j < counts[i]; ++j, ++k)
            poly.emplace_back(pts[k].x, pts[k].y);
        polys.push_back(std::move(poly));
    }
    mvgdi::RegionBuilder b;
    mvgdi::PolygonSpans(polys, mode == WINDING, -mvgdi::kRegionRowLimit, mvgdi::kRegionRowLimit,
                        [&](int y, int x0, int x1) { b.Add(y, x0, x1); });
    return b.Finish();
}
mvgdi::RgnObj* RgnOf(const CGdiObject* w)
{
    return w ? mvgdi::LookupAs<mvgdi::RgnObj>(w->m_hObject, OBJ_REGION) : nullptr;
}
// An empty region is a valid object here, so a rectangle without area still creates a region and
// returns TRUE.
BOOL AdoptRegion(CRgn* w, QRegion r)
{
    mvgdi::RgnObj* o = mvgdi::NewObj<mvgdi::RgnObj>();
    o->rgn = std::move(r);
    return Adopt(w, o);
}
void Order(int& a, int& b)
{
    if (a > b)
        std::swap(a, b);
}

// Widened to long long so that the value and the limits have one type for std::clamp; the result
// then lies within kCoordLimit of zero.
int RgnClamp(int v)
{
    return int(std::clamp<long long>(v, -mvgdi::kCoordLimit, mvgdi::kCoordLimit));
}
} // namespace

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    return AdoptRegion(this, RectRegion(x1, y1, x2, y2));
}
BOOL CRgn::CreateRectRgnIndirect(LPCRECT r)
{
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : FALSE;
}
// Corners may come in any order. They are clamped first and sorted afterwards, so the shape code
// receives x1 <= x2 and y1 <= y2.
BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    x1 = RgnClamp(x1), y1 = RgnClamp(y1), x2 = RgnClamp(x2), y2 = RgnClamp(y2);
    Order(x1, x2);
    Order(y1, y2);
    return AdoptRegion(this, ShapeRegion(mvgdi::EllipseShape(x1, y1, x2, y2)));
}
BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT r)
{
    return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : FALSE;
}
BOOL CRgn::CreatePolygonRgn(const POINT* pts, int count, int mode)
{
    if (!pts || count < 2)
        return FALSE;
    // A single polygon is the list of one, so the address of count serves as an array with one
    // element. The mode is checked there.
    return CreatePolyPolygonRgn(pts, &count, 1, mode);
}
BOOL CRgn::CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polyCount, int mode)
{
    if (!pts || !counts || polyCount < 1 || (mode != WINDING && mode != ALTERNATE))
        return FALSE;
    // All counts are checked before anything is built, so a bad one leaves the existing region
    // alone. A count of 0 is accepted and adds an empty polygon.
    for (int i = 0; i < polyCount; ++i)
        if (counts[i] < 0)
            return FALSE;
    return AdoptRegion(this, PolyRegion(pts, counts, polyCount, mode));
}
BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3)
{
    x1 = RgnClamp(x1), y1 = RgnClamp(y1), x2 = RgnClamp(x2), y2 = RgnClamp(y2);
    Order(x1, x2);
    Order(y1, y2);
    return AdoptRegion(this, ShapeRegion(mvgdi::RoundRectShape(x1, y1, x2, y2, x3, y3)));
}
// Changes the region in place, so its handle stays the same, whereas CreateRectRgn replaces the
// object. A wrapper without a region is left as it is.
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2)
{
    if (auto* o = RgnOf(this))
        o->rgn = RectRegion(x1, y1, x2, y2);
}
void CRgn::SetRectRgn(LPCRECT r)
{
    if (r)
        SetRectRgn(r->left, r->top, r->right, r->bottom);
}

// The result goes into the region this wrapper already holds, so one must have been created first,
// even for CopyRgn; otherwise the global function returns ERROR.
int CRgn::CombineRgn(const CRgn* rgn1, const CRgn* rgn2, int mode)
{
    return ::CombineRgn(*this, rgn1 ? HRGN(*rgn1) : nullptr, rgn2 ? HRGN(*rgn2) : nullptr, mode);
}
int CRgn::CopyRgn(const CRgn* src)
{
    return CombineRgn(src, nullptr, RGN_COPY);
}
BOOL CRgn::EqualRgn(const CRgn* rgn) const
{
    auto *a = RgnOf(this), *b = RgnOf(rgn);
    // Two wrappers without regions do not count as equal, while two empty regions do.
    return a && b && a->rgn == b->rgn;
}
int CRgn::OffsetRgn(int x, int y)
{
    return ::OffsetRgn(*this, x, y);
}
int CRgn::OffsetRgn(POINT p)
{
    return ::OffsetRgn(*this, p.x, p.y);
}
int CRgn::GetRgnBox(LPRECT r) const
{
    return ::GetRgnBox(*this, r);
}
BOOL CRgn::PtInRegion(int x, int y) const
{
    return ::PtInRegion(*this, x, y);
}
BOOL CRgn::PtInRegion(POINT p) const
{
    return ::PtInRegion(*this, p.x, p.y);
}
BOOL CRgn::RectInRegion(LPCRECT r) const
{
    auto* o = RgnOf(this);
    if (!o || !r)
        return FALSE;
    // The rectangle is normalised and loses its right and bottom edges, so one that starts at x =
    // 10 does not touch a region that ends at 10.
    return o->rgn.intersects(RectRegion(r->left, r->top, r->right, r->bottom)) ? TRUE : FALSE;
}

int CRgn::GetRegionData(LPRGNDATA data, int count) const
{
    // A negative count would turn into a huge DWORD and pass the size check, so it is stopped
    // here.
    return count < 0 ? 0 : int(::GetRegionData(*this, DWORD(count), data));
}

BOOL CRgn::CreateFromData(const XFORM* xForm, int count, const RGNDATA* data)
{
    HRGN h = count < 0 ? nullptr : ExtCreateRegion(xForm, DWORD(count), data);
    if (!h)
        return FALSE;
    // The new region exists by now, so a failure above has left the old one in place. The
    // static_cast below is valid because MvCreateRgn made the handle from an Obj pointer.
    DeleteObject();
    m_hObject = h;
    static_cast<mvgdi::Obj*>(m_hObject)->owner = this;
    return TRUE;
}

// Works in two steps: with null data it returns the bytes needed, the header plus one RECT for
// each rectangle, and with a buffer it fills that in. A buffer that is too small gets nothing and
// gives 0; success returns the count passed in, even if less was used.
DWORD GetRegionData(HRGN rgn, DWORD count, LPRGNDATA data)
{
    auto* o = mvgdi::LookupAs<mvgdi::RgnObj>(rgn, OBJ_REGION);
    if (!o)
        return 0;
    DWORD n = DWORD(o->rgn.rectCount());
    DWORD need = DWORD(sizeof(RGNDATAHEADER)) + n * DWORD(sizeof(RECT));
    if (!data)
        return need;
    if (count < need)
        return 0;
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = n;
    data->rdh.nRgnSize = n * DWORD(sizeof(RECT));
    data->rdh.rcBound = o->rgn.isEmpty() ? RECT{0, 0, 0, 0} : MvFromQRect(o->rgn.boundingRect());
    RECT* out = reinterpret_cast<RECT*>(data->Buffer);
    DWORD i = 0;
    for (const QRect& q : o->rgn)
        out[i++] = MvFromQRect(q);
    return count;
}

// Builds a region from a header and its rectangles, passing each through the transform if there is
// one. The caller owns the returned handle.
HRGN ExtCreateRegion(const XFORM* xf, DWORD count, const RGNDATA* data)
{
    if (!data || count < sizeof(RGNDATAHEADER) || data->rdh.dwSize != sizeof(RGNDATAHEADER) ||
        data->rdh.iType != RDH_RECTANGLES)
        return nullptr;
    // Dividing the space left avoids the overflow that multiplying a huge nCount could cause. The
    // subtraction cannot wrap because the test above has already required a full header.
    if ((count - sizeof(RGNDATAHEADER)) / sizeof(RECT) < data->rdh.nCount)
        return nullptr; // fewer rectangles than the header announces
    const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
    auto map = [xf](double x, double y) {
        if (!xf)
            return QPointF(x, y);
        return QPointF(xf->eM11 * x + xf->eM21 * y + xf->eDx, xf->eM12 * x + xf->eM22 * y + xf->eDy);
    };
    auto px = [](double v) {
        // Rounds to the nearest integer with halves going up, so 2.5 gives 3 and -2.5 gives -2.
        // Clamping comes before the cast, since converting a double outside the int range is
        // undefined.
        return int(std::clamp(std::floor(v + 0.5), -double(mvgdi::kCoordLimit), double(mvgdi::kCoordLimit)));
    };
    // Without cross terms a rectangle stays a rectangle, so two opposite corners are enough. A
    // mirroring scale swaps them, which RectRegion sorts out: 0 to 10 scaled by -1 becomes -10 to
    // 0.
    bool axisAligned = !xf || (xf->eM12 == 0 && xf->eM21 == 0);
    QRegion out;
    if (axisAligned) {
        for (DWORD i = 0; i < data->rdh.nCount; ++i) {
            QPointF a = map(rects[i].left, rects[i].top), b = map(rects[i].right, rects[i].bottom);
            out |= RectRegion(px(a.x()), px(a.y()), px(b.x()), px(b.y()));
        }
    } else {
        std::vector<std::vector<QPointF>> polys;
        for (DWORD i = 0; i < data->rdh.nCount; ++i) {
            const RECT& r = rects[i];
            polys.push_back(
                {map(r.left, r.top), map(r.right, r.top), map(r.right, r.bottom), map(r.left, r.bottom)});
        }
        mvgdi::RegionBuilder b;
        // Rotated or sheared rectangles are filled as four-sided polygons. The winding rule (true)
        // makes overlapping ones add up; with the alternate rule an overlap would cut a hole.
        mvgdi::PolygonSpans(polys, true, -mvgdi::kRegionRowLimit, mvgdi::kRegionRowLimit,
                            [&](int y, int x0, int x1) { b.Add(y, x0, x1); });
        out = b.Finish();
    }
    return MvCreateRgn(out);
}

// ---- palettes ------------------------------------------------------------------------------------------

BOOL CPalette::CreatePalette(const LOGPALETTE* lp)
{
    if (!lp || lp->palNumEntries == 0)
        return FALSE;
    mvgdi::PaletteObj* p = mvgdi::NewObj<mvgdi::PaletteObj>();
    // Copies the entries, so the caller's LOGPALETTE need not outlive the call.
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return Adopt(this, p);
}
int CPalette::GetEntryCount() const
{
    auto* p = mvgdi::LookupAs<mvgdi::PaletteObj>(m_hObject, OBJ_PAL);
    return p ? int(p->entries.size()) : 0;
}
UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const
{
    auto* p = mvgdi::LookupAs<mvgdi::PaletteObj>(m_hObject, OBJ_PAL);
    // Refusing a start past the end keeps the subtraction below from wrapping. With 256 entries,
    // start 250 and count 20 give 6.
    if (!p || !entries || start >= p->entries.size())
        return 0;
    UINT n = std::min<UINT>(count, UINT(p->entries.size()) - start);
    std::copy_n(p->entries.begin() + start, n, entries);
    return n;
}

// ---- handle functions ------------------------------------------------------------------------------

HGDIOBJ GetStockObject(int index)
{
    return mvgdi::StockObject(index);
}

BOOL DeleteObject(HGDIOBJ h)
{
    mvgdi::Obj* o = Lookup(h);
    if (!o || o->stock || o->ownerDeleted)
        return FALSE;
    // Marks the creator's reference as spent. While a context keeps the object alive its handle
    // still resolves, and without this flag a second call would drop the context's reference. The
    // owner is cleared before Release because the object may be gone afterwards.
    o->ownerDeleted = true;
    o->owner = nullptr;
    mvgdi::Release(o); // a context that still has it selected keeps it alive
    return TRUE;
}

UINT GetObjectType(HGDIOBJ h)
{
    mvgdi::Obj* o = Lookup(h);
    // Icons share the registry but have a private kind, so they report 0 like an invalid handle.
    return (o && o->kind != mvgdi::kObjIcon) ? o->kind : 0;
}

// Copies the description that belongs to the object's kind. A null buffer asks for the size
// needed, and a buffer that is too small gets nothing and returns 0 rather than a partial copy.
int GetObject(HGDIOBJ h, int count, LPVOID buffer)
{
    mvgdi::Obj* o = Lookup(h);
    if (!o)
        return 0;
    auto give = [&](const void* data, int size) {
        if (!buffer)
            return size;
        if (count < size)
            return 0;
        std::memcpy(buffer, data, size_t(size));
        return size;
    };
    switch (o->kind) {
    case OBJ_PEN:
        return give(&static_cast<mvgdi::PenObj*>(o)->lp, sizeof(LOGPEN));
    case OBJ_BRUSH:
        return give(&static_cast<mvgdi::BrushObj*>(o)->lb, sizeof(LOGBRUSH));
    case OBJ_FONT:
        return give(&static_cast<mvgdi::FontObj*>(o)->lf, sizeof(LOGFONT));
    case OBJ_BITMAP: {
        auto* b = static_cast<mvgdi::BitmapObj*>(o);
        BITMAP bm{};
        bm.bmWidth = b->image.width();
        bm.bmHeight = b->image.height();
        bm.bmPlanes = 1;
        bm.bmBitsPixel = WORD(b->bitsPixel);
        // The same rounding to 16-bit words that CreateBitmap expects of its input: 10 pixels at 1
        // bit give (10 + 15) / 16 = 1 word, so 2 bytes. This describes the reported depth, not the
        // RGB32 storage.
        bm.bmWidthBytes = ((bm.bmWidth * b->bitsPixel + 15) / 16) * 2;
        return give(&bm, sizeof(BITMAP));
    }
    case OBJ_PAL: {
        // For a palette the only data is the number of entries; GetPaletteEntries returns the
        // colours.
        WORD n = WORD(static_cast<mvgdi::PaletteObj*>(o)->entries.size());
        return give(&n, sizeof(WORD));
    }
    default:
        return 0;
    }
}

// Uses the wrapper for its checks, then detaches the handle so that the wrapper's destructor does
// not delete it. The caller then owns it, as with the three functions below.
HPEN CreatePen(int style, int width, COLORREF color)
{
    CPen p;
    return p.CreatePen(style, width, color) ? HPEN(p.Detach()) : nullptr;
}
HBRUSH CreateSolidBrush(COLORREF color)
{
    CBrush b;
    return b.CreateSolidBrush(color) ? HBRUSH(b.Detach()) : nullptr;
}
HRGN CreateRectRgn(int x1, int y1, int x2, int y2)
{
    CRgn r;
    return r.CreateRectRgn(x1, y1, x2, y2) ? HRGN(r.Detach()) : nullptr;
}
HRGN CreatePolygonRgn(const POINT* pts, int count, int mode)
{
    CRgn r;
    return r.CreatePolygonRgn(pts, count, mode) ? HRGN(r.Detach()) : nullptr;
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode)
{
    auto* d = mvgdi::LookupAs<mvgdi::RgnObj>(dest, OBJ_REGION);
    auto* a = mvgdi::LookupAs<mvgdi::RgnObj>(src1, OBJ_REGION);
    auto* b = mvgdi::LookupAs<mvgdi::RgnObj>(src2, OBJ_REGION);
    if (!d || !a || (mode != RGN_COPY && !b))
        return ERROR;
    // The result is built in a separate region, so dest may be the same handle as either source.
    // An unknown mode returns before dest is changed.
    QRegion r;
    switch (mode) {
    case RGN_AND:
        r = a->rgn.intersected(b->rgn);
        break;
    case RGN_OR:
        r = a->rgn.united(b->rgn);
        break;
    case RGN_XOR:
        r = a->rgn.xored(b->rgn);
        break;
    case RGN_DIFF:
        r = a->rgn.subtracted(b->rgn);
        break;
    case RGN_COPY:
        r = a->rgn;
        break;
    default:
        return ERROR;
    }
    d->rgn = r;
    return RegionKind(r);
}

int OffsetRgn(HRGN rgn, int x, int y)
{
    auto* o = mvgdi::LookupAs<mvgdi::RgnObj>(rgn, OBJ_REGION);
    if (!o)
        return ERROR;
    o->rgn.translate(x, y);
    return RegionKind(o->rgn);
}

BOOL PtInRegion(HRGN rgn, int x, int y)
{
    auto* o = mvgdi::LookupAs<mvgdi::RgnObj>(rgn, OBJ_REGION);
    return (o && o->rgn.contains(QPoint(x, y))) ? TRUE : FALSE;
}

int GetRgnBox(HRGN rgn, LPRECT rect)
{
    auto* o = mvgdi::LookupAs<mvgdi::RgnObj>(rgn, OBJ_REGION);
    if (!o || !rect)
        return ERROR;
    *rect = o->rgn.isEmpty() ? RECT{0, 0, 0, 0} : MvFromQRect(o->rgn.boundingRect());
    return RegionKind(o->rgn);
}

// ---- system colours and metrics -----------------------------------------------------------------

namespace mvgdi {
namespace {
// Where each system colour comes from in the toolkit's palette; -1: a colour of its own.
struct SysColorRole {
    int role;
    // Takes the colour from the palette's disabled group instead of the active one.
    bool disabled;
};
// The position in this table is the system colour index, so the order must match both the COLOR_
// constants and the fallback table in GetSysColor.
constexpr SysColorRole kSysColorRoles[] = {
    {QPalette::Button, false},          // scroll bar
    {-1, false},                        // desktop
    {QPalette::Highlight, false},       // active caption
    {QPalette::Mid, false},             // inactive caption
    {QPalette::Window, false},          // menu
    {QPalette::Base, false},            // window
    {QPalette::WindowText, false},      // window frame
    {QPalette::WindowText, false},      // menu text
    {QPalette::Text, false},            // window text
    {QPalette::HighlightedText, false}, // caption text
    {QPalette::Window, false},          // active border
    {QPalette::Window, false},          // inactive border
    {QPalette::Dark, false},            // application workspace
    {QPalette::Highlight, false},       // highlight
    {QPalette::HighlightedText, false}, // highlight text
    {QPalette::Window, false},          // button face
    {QPalette::Dark, false},            // button shadow
    {QPalette::WindowText, true},       // grey text
    {QPalette::ButtonText, false},      // button text
    {QPalette::Window, false},          // inactive caption text
    {QPalette::Light, false},           // button highlight
    {QPalette::Shadow, false},          // 3-D dark shadow
    {QPalette::Midlight, false},        // 3-D light
    {QPalette::ToolTipText, false},     // info text
    {QPalette::ToolTipBase, false},     // info background
    {-1, false},                        // (unused)
    {QPalette::Link, false},            // hot light
};
} // namespace

// The toolkit's palette behind the system colours, once there is a toolkit with one.
bool PaletteColor(int index, COLORREF* out)
{
    // The index is checked before it is used on the table. The cast fails without an application
    // object and also for a plain QCoreApplication, which has no palette. In all these cases out
    // is left alone.
    if (index < 0 || index >= int(std::size(kSysColorRoles)) || kSysColorRoles[index].role < 0 ||
        !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QPalette palette = QGuiApplication::palette();
    const QColor c = palette.color(kSysColorRoles[index].disabled ? QPalette::Disabled : QPalette::Active,
                                   static_cast<QPalette::ColorRole>(kSysColorRoles[index].role));
    *out = RGB(c.red(), c.green(), c.blue());
    return true;
}
} // namespace mvgdi

// Reads the palette afresh on each call, so a theme change shows at once. Entries with role -1,
// such as the desktop, use the fixed table even with a toolkit, and an index out of range gives 0,
// which is also black.
COLORREF GetSysColor(int index)
{
    COLORREF fromPalette = 0;
    if (mvgdi::PaletteColor(index, &fromPalette))
        return fromPalette;
    // Without a toolkit: the classic colours.
    static const COLORREF colors[] = {
        RGB(192, 192, 192), // scroll bar
        RGB(0, 128, 128),   // desktop
        RGB(0, 0, 128),     // active caption
        RGB(128, 128, 128), // inactive caption
        RGB(192, 192, 192), // menu
        RGB(255, 255, 255), // window
        RGB(0, 0, 0),       // window frame
        RGB(0, 0, 0),       // menu text
        RGB(0, 0, 0),       // window text
        RGB(255, 255, 255), // caption text
        RGB(192, 192, 192), // active border
        RGB(192, 192, 192), // inactive border
        RGB(128, 128, 128), // application workspace
        RGB(0, 0, 128),     // highlight
        RGB(255, 255, 255), // highlight text
        RGB(192, 192, 192), // button face
        RGB(128, 128, 128), // button shadow
        RGB(128, 128, 128), // grey text
        RGB(0, 0, 0),       // button text
        RGB(192, 192, 192), // inactive caption text
        RGB(255, 255, 255), // button highlight
        RGB(0, 0, 0),       // 3-D dark shadow
        RGB(223, 223, 223), // 3-D light
        RGB(0, 0, 0),       // info text
        RGB(255, 255, 225), // info background
        RGB(180, 180, 180), // (unused)
        RGB(0, 0, 255),     // hot light
    };
    if (index < 0 || index >= int(sizeof(colors) / sizeof(colors[0])))
        return 0;
    return colors[index];
}

// Hands out one shared brush for each index, created on first request. The stock flag makes it
// survive DeleteObject, so callers may treat it like a brush of their own.
HBRUSH GetSysColorBrush(int index)
{
    static std::mutex m;
    static HBRUSH brushes[COLOR_HOTLIGHT + 1] = {};
    if (index < 0 || index > COLOR_HOTLIGHT)
        return nullptr;
    // Guards the table of handles. The registry lock is taken inside this one, so code that holds
    // the registry lock must not call here.
    std::lock_guard<std::mutex> g(m);
    if (!brushes[index]) {
        mvgdi::BrushObj* b = mvgdi::MakeBrush(BS_SOLID, GetSysColor(index), 0);
        b->stock = true;
        brushes[index] = reinterpret_cast<HBRUSH>(static_cast<mvgdi::Obj*>(b));
    } else if (auto* b = mvgdi::LookupAs<mvgdi::BrushObj>(brushes[index], OBJ_BRUSH)) {
        // The brush keeps its handle and takes the colour the palette has now.
        b->lb.lbColor = GetSysColor(index);
    }
    return brushes[index];
}

namespace mvgdi {
namespace {
// The lowest value of MvContrastRatio, which runs from 1 to 21, at which text counts as legible
// here.
constexpr double kLegibleContrast = 4.5;
} // namespace
} // namespace mvgdi

// Undoes the gamma curve of each channel and weights the results by how bright the eye sees them.
// The weights add up to 1, so black gives 0 and white 1; a middle grey of 128 comes to about 0.22.
double MvRelativeLuminance(COLORREF c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
}

double MvContrastRatio(COLORREF a, COLORREF b)
{
    const double la = MvRelativeLuminance(a), lb = MvRelativeLuminance(b);
    // The order of the arguments does not matter. Adding 0.05 keeps black from dividing by zero
    // and sets the range: equal colours give 1, black and white 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Keeps the background if the current window text colour reads on it and otherwise falls back to
// the window colour, so the choice changes with the palette.
COLORREF MvLegibleBackground(COLORREF background)
{
    return MvContrastRatio(GetSysColor(COLOR_WINDOWTEXT), background) >= mvgdi::kLegibleContrast
               ? background
               : GetSysColor(COLOR_WINDOW);
}

COLORREF MvLegibleText(COLORREF text, COLORREF background)
{
    // Text on a light background is returned as it is, since the only remedy below is to lighten
    // it, which would lower the contrast there.
    if (MvContrastRatio(text, background) >= mvgdi::kLegibleContrast ||
        MvRelativeLuminance(background) >= 0.5)
        return text;
    // Mixed with white in small steps; white itself reads on every dark background.
    for (int white = 1; white <= 16; ++white) {
        // Moves a channel white sixteenths of the way to 255: 64 at step 4 becomes 64 + 191 * 4 /
        // 16 = 111, and step 16 gives 255. Stopping at the first step that reads keeps as much of
        // the original colour as possible.
        auto mix = [white](int v) { return v + (255 - v) * white / 16; };
        const COLORREF lighter = RGB(mix(GetRValue(text)), mix(GetGValue(text)), mix(GetBValue(text)));
        if (MvContrastRatio(lighter, background) >= mvgdi::kLegibleContrast)
            return lighter;
    }
    return RGB(255, 255, 255);
}

int GetSystemMetrics(int index)
{
    // Used until a GUI application with a primary screen exists, so callers get a plausible size
    // even without a toolkit.
    QSize screen(1024, 768);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* s = QGuiApplication::primaryScreen())
            screen = s->size();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return screen.width();
    case SM_CYSCREEN:
        return screen.height();
    case SM_CYFULLSCREEN:
        // Leaves out the caption height, the same 18 that SM_CYCAPTION returns, so a height of 768
        // gives 750.
        return screen.height() - 18;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 16;
    case SM_CYCAPTION:
        return 18;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return 19;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    default:
        return 0;
    }
}

// ---- conversions (QtSurface.h) --------------------------------------------------------------------

QRegion MvToQRegion(HRGN rgn)
{
    auto* o = mvgdi::LookupAs<mvgdi::RgnObj>(rgn, OBJ_REGION);
    // An invalid handle and an empty region look the same to the caller.
    return o ? o->rgn : QRegion();
}

HRGN MvCreateRgn(const QRegion& region)
{
    mvgdi::RgnObj* o = mvgdi::NewObj<mvgdi::RgnObj>();
    o->rgn = region;
    // The registry holds Obj addresses, so the pointer is converted to the base class before it
    // becomes a handle. The object has no owner wrapper, and the caller must delete it or attach
    // it.
    return reinterpret_cast<HRGN>(static_cast<mvgdi::Obj*>(o));
}

void MvSetRgn(HRGN rgn, const QRegion& region)
{
    // Replaces the contents under the same handle, so wrappers attached to it see the new region.
    if (auto* o = mvgdi::LookupAs<mvgdi::RgnObj>(rgn, OBJ_REGION))
        o->rgn = region;
}

QImage MvBitmapImage(HBITMAP bitmap)
{
    auto* b = mvgdi::LookupAs<mvgdi::BitmapObj>(bitmap, OBJ_BITMAP);
    // The returned image shares pixels with the bitmap until one of them is written to, so it acts
    // as a snapshot without an immediate copy.
    return b ? b->image : QImage();
}

HBITMAP MvCreateBitmap(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    mvgdi::BitmapObj* b = mvgdi::NewObj<mvgdi::BitmapObj>();
    // ToRgb32 may return the caller's own image, so copy() is what gives the bitmap separate
    // pixels.
    b->image = mvgdi::ToRgb32(image).copy();
    return reinterpret_cast<HBITMAP>(static_cast<mvgdi::Obj*>(b));
}

HICON MvCreateIcon(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    mvgdi::IconObj* i = mvgdi::NewObj<mvgdi::IconObj>();
    // Icons keep an alpha channel for transparency, unlike bitmaps, which are stored as RGB32.
    i->image = image.convertToFormat(QImage::Format_ARGB32);
    return reinterpret_cast<HICON>(static_cast<mvgdi::Obj*>(i));
}

QImage MvIconImage(HICON icon)
{
    auto* i = mvgdi::LookupAs<mvgdi::IconObj>(icon, mvgdi::kObjIcon);
    return i ? i->image : QImage();
}

// Follows the same pattern as DeleteObject: the flag lets the creator's reference go only once,
// and the icon survives while others hold references. Handles of other kinds are refused by the
// typed lookup.
BOOL DestroyIcon(HICON icon)
{
    auto* i = mvgdi::LookupAs<mvgdi::IconObj>(icon, mvgdi::kObjIcon);
    if (!i || i->ownerDeleted)
        return FALSE;
    i->ownerDeleted = true;
    mvgdi::Release(i);
    return TRUE;
}
