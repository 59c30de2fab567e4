// Device contexts: creation, state, objects, mapping and clipping.
#include "platform/gdi/Dc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include "platform/gdi/GdiImpl.h"

namespace mvgdi {

namespace {
std::mutex& DcRegistryMutex()
{
    static std::mutex m;
    return m;
}
// The set is allocated once and not freed, so it still exists when contexts are destroyed during
// static destruction.
std::unordered_set<const MvDc*>& DcRegistry()
{
    static auto* s = new std::unordered_set<const MvDc*>;
    return *s;
}
// Holds the factory that CDC::CreateDC calls; until MvSetCreateDcHook fills it, CreateDC returns
// FALSE.
MvCreateDcHook& CreateDcHook()
{
    static MvCreateDcHook hook;
    return hook;
}
} // namespace

void RegisterDc(MvDc* dc)
{
    std::lock_guard<std::mutex> g(DcRegistryMutex());
    DcRegistry().insert(dc);
}
void UnregisterDc(MvDc* dc)
{
    std::lock_guard<std::mutex> g(DcRegistryMutex());
    DcRegistry().erase(dc);
}
// Compares the address only and never reads through it, so a handle to a deleted context can be
// tested. The lock ends with the call, so the answer does not keep the context alive afterwards.
bool IsLiveDc(const MvDc* dc)
{
    std::lock_guard<std::mutex> g(DcRegistryMutex());
    return dc && DcRegistry().count(dc);
}

// round(n / d) with halves rounded up (toward +infinity), the same at every position.
long long RoundDiv(__int128 n, __int128 d)
{
    // Coordinates and extents of every day fit 64 bits with room to spare: the same quotient
    // without the slow wide division.
    constexpr __int128 kNarrow = __int128(1) << 60;
    // With both values below 2^60 in magnitude, 2 * nn + dd stays below 3 × 2^60 and fits a signed
    // 64-bit integer.
    if (n > -kNarrow && n < kNarrow && d > -kNarrow && d < kNarrow && d != 0) {
        long long nn = (long long)n, dd = (long long)d;
        // The sign moves to the numerator, because the rounding below relies on a positive
        // divisor.
        if (dd < 0) {
            nn = -nn;
            dd = -dd;
        }
        // floor(n / d + 1/2) written as floor((2n + d) / 2d), which needs no fractions. For 3 / 2
        // this is 8 / 4 = 2, and for -3 / 2 it is -4 / 4 = -1: both halves go up.
        const long long num = 2 * nn + dd, den = 2 * dd;
        long long q = num / den;
        // C++ division truncates toward zero, so an inexact negative quotient is one too high for
        // a floor. For -5 / 3, -7 / 6 truncates to -1 and is lowered to -2.
        if (num % den != 0 && num < 0)
            --q;
        return std::clamp<long long>(q, -2147483647LL - 1, 2147483647LL);
    }
    if (d < 0) {
        n = -n;
        d = -d;
    }
    // The same steps in 128 bits, for values outside the narrow range.
    __int128 num = 2 * n + d, den = 2 * d;
    __int128 q = num / den;
    if (num % den != 0 && num < 0)
        --q;
    constexpr __int128 kLo = -2147483647LL - 1, kHi = 2147483647LL;
    return (long long)std::clamp(q, kLo, kHi);
}

} // namespace mvgdi

using mvgdi::RoundDiv;

// ---- MvDc ----------------------------------------------------------------------------------------

MvDc* MvDc::From(HDC h)
{
    // An HDC is the address of its MvDc. The pointer may be stale here, so it must not be followed
    // until the registry has confirmed it.
    MvDc* d = reinterpret_cast<MvDc*>(h);
    return mvgdi::IsLiveDc(d) ? d : nullptr;
}

// Makes the surface of a memory context follow the selected bitmap; call it after every change of
// st.bitmap. The surface points at the image inside the bitmap object, so that object must stay
// selected for as long as the surface draws on it. Contexts that are not memory contexts keep the
// surface they were given.
void MvDc::BindBitmap()
{
    if (!memory)
        return;
    auto* bm = st.bitmap.as<mvgdi::BitmapObj>();
    if (!bm) {
        surface.reset();
        return;
    }
    // The surface is replaced only when the image differs, so selecting the same bitmap again
    // keeps the current one.
    if (!surface || surface->image != &bm->image) {
        auto s = std::make_shared<MvSurface>();
        s->image = &bm->image;
        s->caps = refCaps;
        surface = s;
    }
}

// Maps a logical point to device units: subtract the window origin, scale by viewport over window
// extent, add the viewport origin. During playback the player's scale and offset are applied on
// top of that result.
QPoint MvDc::ToDevice(LONG x, LONG y) const
{
    long long dx, dy;
    if (st.mapMode == MM_TEXT) {
        dx = (long long)x - st.wOrg.x() + st.vOrg.x();
        dy = (long long)y - st.wOrg.y() + st.vOrg.y();
    } else {
        // The difference can need 33 bits and the extent 32, so the product is formed in 128 bits.
        // With window extent 1440 and viewport extents 96 and -96, and both origins at 0, the
        // point (720, 720) becomes (48, -48).
        dx = RoundDiv(__int128((long long)x - st.wOrg.x()) * st.vExt.width(), st.wExt.width()) + st.vOrg.x();
        dy =
            RoundDiv(__int128((long long)y - st.wOrg.y()) * st.vExt.height(), st.wExt.height()) + st.vOrg.y();
    }
    if (playing) {
        // floor(v + 0.5) rounds halves upward, as RoundDiv does, so a shape rounds the same way on
        // either side of zero.
        dx = (long long)std::floor(double(dx) * playSx + playDx + 0.5);
        dy = (long long)std::floor(double(dy) * playSy + playDy + 0.5);
    }
    // The limit of 2^30 leaves room to add small offsets, such as right + 1, without overflowing
    // an int.
    auto clamp = [](long long v) { return int(std::clamp<long long>(v, -(1LL << 30), 1LL << 30)); };
    return QPoint(clamp(dx), clamp(dy));
}

// Undoes ToDevice in reverse order: first the playback transform, then the viewport origin, the
// extents and the window origin. Both directions round, so a point taken there and back may not
// return exactly.
QPoint MvDc::ToLogical(LONG x, LONG y) const
{
    long long dx = x, dy = y;
    if (playing) {
        dx = (long long)std::floor((double(dx) - playDx) / playSx + 0.5);
        dy = (long long)std::floor((double(dy) - playDy) / playSy + 0.5);
    }
    long long lx, ly;
    if (st.mapMode == MM_TEXT) {
        lx = dx - st.vOrg.x() + st.wOrg.x();
        ly = dy - st.vOrg.y() + st.wOrg.y();
    } else {
        lx = RoundDiv(__int128(dx - st.vOrg.x()) * st.wExt.width(), st.vExt.width()) + st.wOrg.x();
        ly = RoundDiv(__int128(dy - st.vOrg.y()) * st.wExt.height(), st.vExt.height()) + st.wOrg.y();
    }
    auto clamp = [](long long v) { return int(std::clamp<long long>(v, -2147483647LL - 1, 2147483647LL)); };
    return QPoint(clamp(lx), clamp(ly));
}

// The magnitude of the horizontal scale; a mirrored axis gives the same value as an upright one.
// It is meant for lengths, not positions.
double MvDc::ScaleX() const
{
    double s = st.mapMode == MM_TEXT ? 1.0 : std::fabs(double(st.vExt.width()) / st.wExt.width());
    return playing ? s * std::fabs(playSx) : s;
}

double MvDc::ScaleY() const
{
    double s = st.mapMode == MM_TEXT ? 1.0 : std::fabs(double(st.vExt.height()) / st.wExt.height());
    return playing ? s * std::fabs(playSy) : s;
}

int MvDc::WidthToDevice(int w) const
{
    if (w <= 0)
        return 0;
    return std::max(1, int(std::min(std::floor(w * ScaleX() + 0.5), 1e6)));
}

// In MM_ISOTROPIC both axes must have the same scale, so the viewport axis with the larger scale
// is shrunk to match the other. The window extents are left alone and the signs of the viewport
// extents are kept.
void MvDc::FixIsotropic()
{
    if (st.mapMode != MM_ISOTROPIC)
        return;
    long long vx = st.vExt.width(), vy = st.vExt.height(), wx = st.wExt.width(), wy = st.wExt.height();
    // Compares |vx / wx| with |vy / wy| by cross-multiplying, which avoids fractions. With window
    // 100 × 100 and viewport 200 × 100, xs is 20000 and ys is 10000, so the viewport width becomes
    // 100.
    long long xs = std::llabs(vx) * std::llabs(wy), ys = std::llabs(vy) * std::llabs(wx);
    if (xs < ys) {
        long long ny = MulDiv(int(std::llabs(vx)), int(std::llabs(wy)), int(std::llabs(wx)));
        st.vExt.setHeight(int(vy < 0 ? -ny : ny));
    } else if (ys < xs) {
        long long nx = MulDiv(int(std::llabs(vy)), int(std::llabs(wx)), int(std::llabs(wy)));
        st.vExt.setWidth(int(vx < 0 ? -nx : nx));
    }
}

// The returned pointer shares ownership, so the surface outlives the context for as long as the
// caller holds it.
std::shared_ptr<MvSurface> MvGetSurface(HDC hdc)
{
    MvDc* d = MvDc::From(hdc);
    return d ? d->surface : nullptr;
}

void MvSetCreateDcHook(MvCreateDcHook hook)
{
    mvgdi::CreateDcHook() = std::move(hook);
}

// ---- creation ----------------------------------------------------------------------------------------

namespace {
// Makes a registered context with the stock pen, brush, font and palette selected. The bitmap and
// surface stay unset, and the caller has to store the handle in its CDC.
MvDc* NewDc(CDC* owner)
{
    auto* d = new MvDc;
    d->owner = owner;
    d->st.pen = mvgdi::Ref(mvgdi::StockObject(BLACK_PEN));
    d->st.brush = mvgdi::Ref(mvgdi::StockObject(WHITE_BRUSH));
    d->st.font = mvgdi::Ref(mvgdi::StockObject(SYSTEM_FONT));
    d->st.palette = mvgdi::Ref(mvgdi::StockObject(DEFAULT_PALETTE));
    mvgdi::RegisterDc(d);
    return d;
}
// Unregistering comes first, so that lookups stop finding the context before it is destroyed.
void FreeDc(MvDc* d)
{
    mvgdi::UnregisterDc(d);
    // The wrapper is destroyed together with d and its destructor calls DeleteDC, which does
    // nothing once the handle is null.
    if (d->wrapper)
        d->wrapper->m_hDC = nullptr;
    delete d;
}
} // namespace

// Looks the handle up on every call, so it gives null as soon as the context has been deleted
// through any other object or handle. Each method tests for that before using it.
MvDc* CDC::Impl() const
{
    return MvDc::From(m_hDC);
}

CDC::~CDC()
{
    DeleteDC();
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    DeleteDC();
    MvDc* d = NewDc(this);
    // Must be set before BindBitmap, which returns at once for other contexts.
    d->memory = true;
    // The capabilities of the reference context also have to be in place before BindBitmap, which
    // copies them into the new surface. Without a live reference the defaults remain.
    if (MvDc* ref = dc ? dc->Impl() : nullptr)
        d->refCaps = ref->Caps();
    d->st.bitmap = mvgdi::Ref(mvgdi::DefaultBitmap());
    d->BindBitmap();
    m_hDC = m_hAttribDC = d->Handle();
    return TRUE;
}

BOOL CDC::CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* devMode)
{
    auto& hook = mvgdi::CreateDcHook();
    if (!hook)
        return FALSE;
    std::shared_ptr<MvSurface> s = hook(driver, device, output, devMode);
    return s ? AttachSurface(std::move(s)) : FALSE;
}

// Draws on the given surface from now on. An ordinary context is kept with its pens, mapping and
// other state, while a memory or recording context is replaced by a fresh one. A null surface, or
// one without an image, is refused and changes nothing.
BOOL CDC::AttachSurface(std::shared_ptr<MvSurface> surface)
{
    if (!surface || !surface->image)
        return FALSE;
    MvDc* d = Impl();
    if (!d || d->memory || d->recording) {
        DeleteDC();
        d = NewDc(this);
        m_hDC = m_hAttribDC = d->Handle();
    }
    // The printing flag is read here and on the next line, before the surface is moved away.
    d->printing = surface->printing;
    m_bPrinting = surface->printing ? TRUE : FALSE;
    d->surface = std::move(surface);
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    MvDc* d = Impl();
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    // Nothing to free: FALSE when no handle was held, TRUE when the handle had already gone stale.
    if (!d)
        return h == nullptr ? FALSE : TRUE;
    // Only the owner frees the context. Any other CDC holding the same handle merely lets go of
    // it.
    if (d->owner == this) {
        FreeDc(d);
        return TRUE;
    }
    return TRUE;
}

// Takes ownership only of a context that has no owner. Otherwise this object becomes a second
// view, and the context is still freed by its first owner.
BOOL CDC::Attach(HDC hDC)
{
    MvDc* d = MvDc::From(hDC);
    if (!d)
        return FALSE;
    // Without this test, attaching the handle already held would delete the very context being
    // attached.
    if (m_hDC != hDC)
        DeleteDC();
    m_hDC = m_hAttribDC = hDC;
    if (!d->owner)
        d->owner = this;
    m_bPrinting = d->printing ? TRUE : FALSE;
    return TRUE;
}

// Gives up ownership, so this object's destructor no longer frees the context. The caller must
// later pass the handle to the global DeleteDC or to another Attach.
HDC CDC::Detach()
{
    HDC h = m_hDC;
    if (MvDc* d = Impl())
        if (d->owner == this)
            d->owner = nullptr;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

// Gives the owning CDC when there is one, otherwise a wrapper that is made once and kept inside
// the context. The wrapper is not registered as owner and is destroyed with the context, so
// callers must neither delete it nor keep it longer.
CDC* CDC::FromHandle(HDC hDC)
{
    MvDc* d = MvDc::From(hDC);
    if (!d)
        return nullptr;
    if (d->owner)
        return d->owner;
    if (!d->wrapper) {
        d->wrapper = std::make_unique<CDC>();
        d->wrapper->m_hDC = d->wrapper->m_hAttribDC = hDC;
        d->wrapper->m_bPrinting = d->printing ? TRUE : FALSE;
    }
    return d->wrapper.get();
}

HDC CreateCompatibleDC(HDC hdc)
{
    CDC tmp;
    if (!tmp.CreateCompatibleDC(CDC::FromHandle(hdc)))
        return nullptr;
    // Detach makes the context ownerless, or the destructor of tmp would free it on return.
    return tmp.Detach();
}

BOOL DeleteDC(HDC hdc)
{
    MvDc* d = MvDc::From(hdc);
    if (!d)
        return FALSE;
    // Clears the owner's handles, so that its own destructor finds nothing left to free.
    if (d->owner)
        d->owner->m_hDC = d->owner->m_hAttribDC = nullptr;
    FreeDc(d);
    return TRUE;
}

// Null for a memory context, even when it was made compatible with that of a window.
HWND WindowFromDC(HDC hdc)
{
    MvDc* d = MvDc::From(hdc);
    return (d && d->surface && !d->memory) ? d->surface->hwnd : nullptr;
}

int CDC::SaveDC()
{
    MvDc* d = Impl();
    if (!d)
        return 0;
    mvgdi::Record(d, [](CDC& t) { t.SaveDC(); });
    // Copies the whole state, including its counted references, so selected objects stay alive
    // while they are saved. The result is the 1-based depth that RestoreDC accepts.
    d->saved.push_back(d->st);
    return int(d->saved.size());
}

BOOL CDC::RestoreDC(int savedDC)
{
    MvDc* d = Impl();
    if (!d)
        return FALSE;
    int n = int(d->saved.size());
    // A negative number counts back from the newest state: with three saved, -1 means state 3 and
    // -3 means state 1. Zero gives target 0 or n + 1 only by sign, so it is refused below as out
    // of range.
    int target = savedDC < 0 ? n + savedDC + 1 : savedDC;
    if (target < 1 || target > n)
        return FALSE;
    mvgdi::Record(d, [savedDC](CDC& t) { t.RestoreDC(savedDC); });
    d->st = d->saved[size_t(target - 1)];
    // Drops the restored state and all those saved after it: restoring state 1 of 3 leaves none.
    d->saved.resize(size_t(target - 1));
    // The restored state may name another bitmap, and the surface has to follow it.
    d->BindBitmap();
    return TRUE;
}

int CDC::GetDeviceCaps(int index) const
{
    MvDc* d = Impl();
    if (!d)
        return 0;
    const MvDeviceCaps& c = d->Caps();
    bool printer = c.technology == DT_RASPRINTER;
    // A resolution that is not set falls back to that of the screen.
    int horz = c.horzRes > 0 ? c.horzRes : GetSystemMetrics(SM_CXSCREEN);
    int vert = c.vertRes > 0 ? c.vertRes : GetSystemMetrics(SM_CYSCREEN);
    switch (index) {
    case TECHNOLOGY:
        return d->recording ? DT_METAFILE : c.technology;
    case LOGPIXELSX:
        return c.logPixelsX;
    case LOGPIXELSY:
        return c.logPixelsY;
    case HORZRES:
        return horz;
    case VERTRES:
        return vert;
    case HORZSIZE:
        // Millimetres are pixels × 25.4 / dpi, with numerator and denominator multiplied by 10 to
        // stay in integers: 1920 pixels at 96 dpi give 1920 × 254 / 960 = 508.
        return c.horzSizeMM > 0 ? c.horzSizeMM : MulDiv(horz, 254, c.logPixelsX * 10);
    case VERTSIZE:
        return c.vertSizeMM > 0 ? c.vertSizeMM : MulDiv(vert, 254, c.logPixelsY * 10);
    case PHYSICALWIDTH:
        // Page dimensions exist only for printers, and other devices report 0. A printer without a
        // physical size reports its printable one.
        return printer ? (c.physicalWidth > 0 ? c.physicalWidth : horz) : 0;
    case PHYSICALHEIGHT:
        return printer ? (c.physicalHeight > 0 ? c.physicalHeight : vert) : 0;
    case PHYSICALOFFSETX:
        return printer ? c.physicalOffsetX : 0;
    case PHYSICALOFFSETY:
        return printer ? c.physicalOffsetY : 0;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        // By convention -1 means more colours than a palette device can count.
        return -1;
    case SIZEPALETTE:
        return 0;
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP | RC_STRETCHDIB;
    default:
        return 0;
    }
}

int GetDeviceCaps(HDC hdc, int index)
{
    CDC* dc = CDC::FromHandle(hdc);
    return dc ? dc->GetDeviceCaps(index) : 0;
}

// ---- objects -----------------------------------------------------------------------------------------

HGDIOBJ CDC::SelectObject(HGDIOBJ h)
{
    MvDc* d = Impl();
    mvgdi::Obj* o = mvgdi::Lookup(h);
    if (!d || !o)
        return nullptr;
    // A region is copied into the clip and not held in a slot, so there is no previous object to
    // return: success gives back h itself.
    if (o->kind == OBJ_REGION)
        return SelectClipRgn(CRgn::FromHandle(HRGN(h))) == ERROR ? nullptr : h;
    mvgdi::Ref* slot = nullptr;
    switch (o->kind) {
    case OBJ_PEN:
        slot = &d->st.pen;
        break;
    case OBJ_BRUSH:
        slot = &d->st.brush;
        break;
    case OBJ_FONT:
        slot = &d->st.font;
        break;
    case OBJ_BITMAP:
        // Only memory contexts draw on a bitmap; the others have a surface of their own.
        if (!d->memory)
            return nullptr;
        slot = &d->st.bitmap;
        break;
    default:
        return nullptr;
    }
    // This reference is also captured by the recorded call, so the object still exists at replay
    // even if the program has deleted it by then.
    mvgdi::Ref keep(o);
    mvgdi::Record(d, [keep](CDC& t) { t.SelectObject(HGDIOBJ(keep.get())); });
    mvgdi::Ref prev = *slot;
    *slot = keep;
    if (o->kind == OBJ_BITMAP)
        d->BindBitmap();
    // The previous object may go away with this reference; its handle is still what GDI returns.
    return prev.get();
}

namespace {
// Selects h and gives the wrapper of the previous object, or null when nothing but this context
// kept that object (it is gone after the call).
CGdiObject* DcSelectGivingPrevious(CDC* dc, HGDIOBJ h)
{
    MvDc* d = MvDc::From(dc->GetSafeHdc());
    mvgdi::Obj* o = mvgdi::Lookup(h);
    if (!d || !o)
        return nullptr;
    // Holds the previous object while its wrapper is looked up.
    mvgdi::Ref prevRef;
    // The outgoing object must be taken before SelectObject below replaces it. Kinds without a
    // slot here leave prevRef empty.
    switch (o->kind) {
    case OBJ_PEN:
        prevRef = d->st.pen;
        break;
    case OBJ_BRUSH:
        prevRef = d->st.brush;
        break;
    case OBJ_FONT:
        prevRef = d->st.font;
        break;
    case OBJ_BITMAP:
        prevRef = d->st.bitmap;
        break;
    default:
        break;
    }
    HGDIOBJ prev = dc->SelectObject(h);
    if (!prev)
        return nullptr;
    mvgdi::Obj* p = prevRef.get();
    // A count of 1 means that prevRef is the last reference and the object dies on return, so no
    // wrapper is given. A saved state holding the object raises the count. Stock objects are
    // exempt.
    if (p && !p->stock && p->refs.load() == 1)
        return nullptr;
    return CGdiObject::FromHandle(prev);
}
} // namespace

// In this and the three overloads below, null does not prove that the selection failed: the
// previous object may have been kept by this context alone, or its wrapper may be of another
// class.
CPen* CDC::SelectObject(CPen* obj)
{
    return obj ? dynamic_cast<CPen*>(DcSelectGivingPrevious(this, obj->m_hObject)) : nullptr;
}
CBrush* CDC::SelectObject(CBrush* obj)
{
    return obj ? dynamic_cast<CBrush*>(DcSelectGivingPrevious(this, obj->m_hObject)) : nullptr;
}
CFont* CDC::SelectObject(CFont* obj)
{
    return obj ? dynamic_cast<CFont*>(DcSelectGivingPrevious(this, obj->m_hObject)) : nullptr;
}
CBitmap* CDC::SelectObject(CBitmap* obj)
{
    return obj ? dynamic_cast<CBitmap*>(DcSelectGivingPrevious(this, obj->m_hObject)) : nullptr;
}

CGdiObject* CDC::SelectObject(CGdiObject* obj)
{
    if (!obj)
        return nullptr;
    // Regions go to the clip, and success returns the region passed in rather than a previous one.
    if (auto* r = dynamic_cast<CRgn*>(obj))
        return SelectClipRgn(r) == ERROR ? nullptr : obj;
    return DcSelectGivingPrevious(this, obj->m_hObject);
}

CGdiObject* CDC::SelectStockObject(int index)
{
    HGDIOBJ h = GetStockObject(index);
    return h ? DcSelectGivingPrevious(this, h) : nullptr;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    CDC* dc = CDC::FromHandle(hdc);
    return dc ? dc->SelectObject(h) : nullptr;
}

CPalette* CDC::SelectPalette(CPalette* palette, BOOL)
{
    MvDc* d = Impl();
    mvgdi::Obj* o = palette ? mvgdi::Lookup(palette->m_hObject) : nullptr;
    if (!d || !o || o->kind != OBJ_PAL)
        return nullptr;
    // Keeps the outgoing palette alive while its wrapper is looked up. The unnamed BOOL argument
    // has no effect.
    mvgdi::Ref prev = d->st.palette;
    d->st.palette = mvgdi::Ref(o);
    return prev ? CPalette::FromHandle(HPALETTE(prev.get())) : nullptr;
}

UINT CDC::RealizePalette()
{
    return 0;
} // true-colour surfaces: nothing to map

CPen* CDC::GetCurrentPen() const
{
    MvDc* d = Impl();
    return d ? CPen::FromHandle(HPEN(d->st.pen.get())) : nullptr;
}
CBrush* CDC::GetCurrentBrush() const
{
    MvDc* d = Impl();
    return d ? CBrush::FromHandle(HBRUSH(d->st.brush.get())) : nullptr;
}
CFont* CDC::GetCurrentFont() const
{
    MvDc* d = Impl();
    return d ? CFont::FromHandle(HFONT(d->st.font.get())) : nullptr;
}
CBitmap* CDC::GetCurrentBitmap() const
{
    MvDc* d = Impl();
    // Outside memory contexts this is null, because NewDc selects no bitmap and SelectObject
    // refuses one.
    return (d && d->st.bitmap) ? CBitmap::FromHandle(HBITMAP(d->st.bitmap.get())) : nullptr;
}

// ---- attributes ------------------------------------------------------------------------------------------

namespace {
// Shared tail of the simple setters: passes on a callable that repeats the call, then stores the
// value and returns the old one. Callers check the value first, so a rejected one is neither
// stored nor recorded. Field and value must have exactly the same type for T to be deduced, hence
// the casts at some calls.
template <typename T, typename Setter> T DcSetAttr(MvDc* d, T& field, T value, Setter replay)
{
    mvgdi::Record(d, replay);
    T old = field;
    field = value;
    return old;
}
} // namespace

int CDC::SetROP2(int mode)
{
    MvDc* d = Impl();
    // Valid modes start at 1, which leaves 0 free as the failure value.
    if (!d || mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return DcSetAttr(d, d->st.rop2, mode, [mode](CDC& t) { t.SetROP2(mode); });
}
int CDC::GetROP2() const
{
    return Impl() ? Impl()->st.rop2 : 0;
}

int CDC::SetBkMode(int mode)
{
    MvDc* d = Impl();
    if (!d || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    return DcSetAttr(d, d->st.bkMode, mode, [mode](CDC& t) { t.SetBkMode(mode); });
}
int CDC::GetBkMode() const
{
    return Impl() ? Impl()->st.bkMode : 0;
}

COLORREF CDC::SetBkColor(COLORREF c)
{
    MvDc* d = Impl();
    if (!d)
        return CLR_INVALID;
    // The top byte is cleared, so a stored colour can never equal the CLR_INVALID returned on
    // failure. The replay passes c unmasked, and it is masked again there.
    return DcSetAttr(d, d->st.bkColor, COLORREF(c & 0xFFFFFF), [c](CDC& t) { t.SetBkColor(c); });
}
COLORREF CDC::GetBkColor() const
{
    return Impl() ? Impl()->st.bkColor : CLR_INVALID;
}

COLORREF CDC::SetTextColor(COLORREF c)
{
    MvDc* d = Impl();
    if (!d)
        return CLR_INVALID;
    return DcSetAttr(d, d->st.textColor, COLORREF(c & 0xFFFFFF), [c](CDC& t) { t.SetTextColor(c); });
}
COLORREF CDC::GetTextColor() const
{
    return Impl() ? Impl()->st.textColor : CLR_INVALID;
}

// The flags are stored unchecked; only a missing context gives GDI_ERROR.
UINT CDC::SetTextAlign(UINT flags)
{
    MvDc* d = Impl();
    if (!d)
        return GDI_ERROR;
    return DcSetAttr(d, d->st.textAlign, flags, [flags](CDC& t) { t.SetTextAlign(flags); });
}
UINT CDC::GetTextAlign() const
{
    return Impl() ? Impl()->st.textAlign : GDI_ERROR;
}

int CDC::SetStretchBltMode(int mode)
{
    MvDc* d = Impl();
    if (!d || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return DcSetAttr(d, d->st.stretchMode, mode, [mode](CDC& t) { t.SetStretchBltMode(mode); });
}
int CDC::GetStretchBltMode() const
{
    return Impl() ? Impl()->st.stretchMode : 0;
}

int CDC::SetPolyFillMode(int mode)
{
    MvDc* d = Impl();
    if (!d || (mode != ALTERNATE && mode != WINDING))
        return 0;
    return DcSetAttr(d, d->st.polyFillMode, mode, [mode](CDC& t) { t.SetPolyFillMode(mode); });
}
int CDC::GetPolyFillMode() const
{
    return Impl() ? Impl()->st.polyFillMode : 0;
}

CPoint CDC::SetBrushOrg(int x, int y)
{
    MvDc* d = Impl();
    if (!d)
        return CPoint{0, 0};
    QPoint old = DcSetAttr(d, d->st.brushOrg, QPoint(x, y), [x, y](CDC& t) { t.SetBrushOrg(x, y); });
    return CPoint{old.x(), old.y()};
}
CPoint CDC::GetBrushOrg() const
{
    MvDc* d = Impl();
    return d ? CPoint{d->st.brushOrg.x(), d->st.brushOrg.y()} : CPoint{0, 0};
}

// ---- mapping
// -----------------------------------------------------------------------------------------------

int CDC::SetMapMode(int mode)
{
    MvDc* d = Impl();
    if (!d || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    mvgdi::Record(d, [mode](CDC& t) { t.SetMapMode(mode); });
    int old = d->st.mapMode;
    d->st.mapMode = mode;
    const MvDeviceCaps& c = d->Caps();
    auto fixed = [&](int unitsPerInch) {
        d->st.wExt = QSize(unitsPerInch, unitsPerInch);
        // One inch of logical units maps to one inch of pixels. The negative height makes y grow
        // upward: in MM_TWIPS at 96 dpi, 1440 units right and up are 96 pixels right and -96 down.
        d->st.vExt = QSize(c.logPixelsX, -c.logPixelsY);
    };
    switch (mode) {
    case MM_TEXT:
        // ToDevice ignores the extents in MM_TEXT, but a later switch to MM_ANISOTROPIC starts
        // from these.
        d->st.wExt = d->st.vExt = QSize(1, 1);
        break;
    case MM_LOMETRIC:
        fixed(254);
        break;
    case MM_HIMETRIC:
        fixed(2540);
        break;
    case MM_LOENGLISH:
        fixed(100);
        break;
    case MM_HIENGLISH:
        fixed(1000);
        break;
    case MM_TWIPS:
        fixed(1440);
        break;
    case MM_ISOTROPIC:
        // The extents of the previous mode are kept and only evened out. MM_ANISOTROPIC, in the
        // default case, keeps them untouched.
        d->FixIsotropic();
        break;
    default:
        break;
    }
    return old;
}
int CDC::GetMapMode() const
{
    return Impl() ? Impl()->st.mapMode : 0;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    MvDc* d = Impl();
    if (!d)
        return CPoint{0, 0};
    QPoint old = DcSetAttr(d, d->st.wOrg, QPoint(x, y), [x, y](CDC& t) { t.SetWindowOrg(x, y); });
    return CPoint{old.x(), old.y()};
}
CPoint CDC::GetWindowOrg() const
{
    MvDc* d = Impl();
    return d ? CPoint{d->st.wOrg.x(), d->st.wOrg.y()} : CPoint{0, 0};
}
// Goes through SetWindowOrg, so a recording receives the resulting absolute origin, not the
// offset.
CPoint CDC::OffsetWindowOrg(int dx, int dy)
{
    CPoint p = GetWindowOrg();
    return SetWindowOrg(p.x + dx, p.y + dy);
}
CPoint CDC::SetViewportOrg(int x, int y)
{
    MvDc* d = Impl();
    if (!d)
        return CPoint{0, 0};
    QPoint old = DcSetAttr(d, d->st.vOrg, QPoint(x, y), [x, y](CDC& t) { t.SetViewportOrg(x, y); });
    return CPoint{old.x(), old.y()};
}
CPoint CDC::GetViewportOrg() const
{
    MvDc* d = Impl();
    return d ? CPoint{d->st.vOrg.x(), d->st.vOrg.y()} : CPoint{0, 0};
}
CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    CPoint p = GetViewportOrg();
    return SetViewportOrg(p.x + dx, p.y + dy);
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    MvDc* d = Impl();
    if (!d)
        return CSize{0, 0};
    CSize old{d->st.wExt.width(), d->st.wExt.height()};
    // The other modes have fixed extents: the call changes and records nothing, but still reports
    // the current value.
    if (d->st.mapMode != MM_ISOTROPIC && d->st.mapMode != MM_ANISOTROPIC)
        return old;
    // A zero extent would be a divisor in ToDevice or ToLogical, so it is refused before anything
    // changes.
    if (cx == 0 || cy == 0)
        return CSize{0, 0};
    mvgdi::Record(d, [cx, cy](CDC& t) { t.SetWindowExt(cx, cy); });
    d->st.wExt = QSize(cx, cy);
    // In MM_ISOTROPIC this may shrink the viewport extent. Set the window extent first and the
    // viewport extent second, because only SetViewportExt supplies a fresh value to fit.
    d->FixIsotropic();
    return old;
}
CSize CDC::GetWindowExt() const
{
    MvDc* d = Impl();
    return d ? CSize{d->st.wExt.width(), d->st.wExt.height()} : CSize{0, 0};
}
CSize CDC::SetViewportExt(int cx, int cy)
{
    MvDc* d = Impl();
    if (!d)
        return CSize{0, 0};
    CSize old{d->st.vExt.width(), d->st.vExt.height()};
    if (d->st.mapMode != MM_ISOTROPIC && d->st.mapMode != MM_ANISOTROPIC)
        return old;
    if (cx == 0 || cy == 0)
        return CSize{0, 0};
    mvgdi::Record(d, [cx, cy](CDC& t) { t.SetViewportExt(cx, cy); });
    d->st.vExt = QSize(cx, cy);
    d->FixIsotropic();
    return old;
}
CSize CDC::GetViewportExt() const
{
    MvDc* d = Impl();
    return d ? CSize{d->st.vExt.width(), d->st.vExt.height()} : CSize{0, 0};
}

void CDC::LPtoDP(LPPOINT pts, int count) const
{
    MvDc* d = Impl();
    if (!d || !pts)
        return;
    for (int i = 0; i < count; ++i) {
        QPoint p = d->ToDevice(pts[i].x, pts[i].y);
        pts[i] = POINT{p.x(), p.y()};
    }
}
void CDC::LPtoDP(LPRECT r) const
{
    // The corners are converted independently and not reordered, so with an upward y axis top can
    // come out greater than bottom.
    if (r)
        LPtoDP(reinterpret_cast<LPPOINT>(r), 2);
}
// Sizes scale by the extents' magnitudes, keeping their sign, rounded as MulDiv rounds.
namespace {
int DcScaleSize(int v, int num, int den, double play)
{
    // Magnitudes of the extents keep a mirrored axis from flipping a size; the sign of v survives.
    // In MM_TWIPS at 96 dpi, 1440 gives 96 and -1440 gives -96.
    int r = MulDiv(v, std::abs(num), std::abs(den));
    return play == 1.0 ? r : int(std::lround(r * play));
}
} // namespace

void CDC::LPtoDP(LPSIZE s) const
{
    MvDc* d = Impl();
    if (!d || !s)
        return;
    // MM_TEXT scales by 1 / 1. The origins play no part, since a size has no position.
    bool text = d->st.mapMode == MM_TEXT;
    double px = d->playing ? std::fabs(d->playSx) : 1.0, py = d->playing ? std::fabs(d->playSy) : 1.0;
    s->cx = DcScaleSize(s->cx, text ? 1 : d->st.vExt.width(), text ? 1 : d->st.wExt.width(), px);
    s->cy = DcScaleSize(s->cy, text ? 1 : d->st.vExt.height(), text ? 1 : d->st.wExt.height(), py);
}
void CDC::DPtoLP(LPPOINT pts, int count) const
{
    MvDc* d = Impl();
    if (!d || !pts)
        return;
    for (int i = 0; i < count; ++i) {
        QPoint p = d->ToLogical(pts[i].x, pts[i].y);
        pts[i] = POINT{p.x(), p.y()};
    }
}
void CDC::DPtoLP(LPRECT r) const
{
    if (r)
        DPtoLP(reinterpret_cast<LPPOINT>(r), 2);
}
void CDC::DPtoLP(LPSIZE s) const
{
    MvDc* d = Impl();
    if (!d || !s)
        return;
    bool text = d->st.mapMode == MM_TEXT;
    // The reciprocal of the playback scale, as this direction undoes it.
    double px = d->playing ? 1.0 / std::fabs(d->playSx) : 1.0,
           py = d->playing ? 1.0 / std::fabs(d->playSy) : 1.0;
    s->cx = DcScaleSize(s->cx, text ? 1 : d->st.wExt.width(), text ? 1 : d->st.vExt.width(), px);
    s->cy = DcScaleSize(s->cy, text ? 1 : d->st.wExt.height(), text ? 1 : d->st.vExt.height(), py);
}

// ---- clipping
// ------------------------------------------------------------------------------------------------

namespace mvgdi {
// The area that exists to draw on, in device coordinates, before the context's own clip. A
// recording without a surface uses its frame or the whole device; any other context without an
// image has nothing visible.
QRegion Visible(const MvDc* d)
{
    if (!d->surface || !d->surface->image) {
        if (!d->recording)
            return QRegion();
        return QRegion(d->recordFrame ? *d->recordFrame : kWholeDevice);
    }
    // The window may resize its image or move the origin from another thread.
    std::unique_lock<std::recursive_mutex> lock;
    if (d->surface->lock)
        lock = std::unique_lock<std::recursive_mutex>(*d->surface->lock);
    // Device point (0, 0) lies at Origin() within the image, so the image starts at minus that:
    // with origin (10, 20) the region begins at (-10, -20).
    QRegion r(QRect(-d->surface->Origin(), MvImagePoints(*d->surface->image)));
    if (d->surface->clip)
        r &= *d->surface->clip;
    return r;
}
// An unset clip means no restriction, whereas a clip that is set but empty lets nothing through.
// The two must not be confused.
QRegion Drawable(const MvDc* d)
{
    return d->st.clip ? (*d->st.clip & Visible(d)) : Visible(d);
}
// Maps a rectangle whose right and bottom edges are excluded, ordering the corners because the
// mapping may mirror. QRect includes its last pixel, hence the - 1: edges 10 and 20 become pixels
// 10 to 19. Without width or height the result is empty.
QRect DeviceRect(const MvDc* d, LONG x1, LONG y1, LONG x2, LONG y2)
{
    QPoint a = d->ToDevice(x1, y1), b = d->ToDevice(x2, y2);
    int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    int t = std::min(a.y(), b.y()), bt = std::max(a.y(), b.y());
    return (r > l && bt > t) ? QRect(QPoint(l, t), QPoint(r - 1, bt - 1)) : QRect();
}
} // namespace mvgdi

int CDC::SelectClipRgn(CRgn* rgn)
{
    return SelectClipRgn(rgn, RGN_COPY);
}

int CDC::SelectClipRgn(CRgn* rgn, int mode)
{
    MvDc* d = Impl();
    if (!d)
        return ERROR;
    if (mode < RGN_AND || mode > RGN_COPY)
        return ERROR;
    auto* ro = rgn ? mvgdi::LookupAs<mvgdi::RgnObj>(rgn->m_hObject, OBJ_REGION) : nullptr;
    if (rgn && !ro)
        return ERROR;
    // Only RGN_COPY accepts a null region, as the request to remove the clip.
    if (!ro && mode != RGN_COPY)
        return ERROR;
    QRegion r = ro ? ro->rgn : QRegion();
    // The recorded call owns a copy of the region, so later changes to rgn do not reach it. The
    // flag tells no region at all from an empty region.
    mvgdi::Record(d, [r, mode, has = ro != nullptr](CDC& t) {
        if (!has) {
            t.SelectClipRgn(nullptr, mode);
            return;
        }
        CRgn tmp;
        tmp.m_hObject = MvCreateRgn(r);
        t.SelectClipRgn(&tmp, mode);
    });
    if (d->playing && ro) {
        // A recorded clip region: into the player's device space, inside the player's clip.
        QRegion mapped;
        for (const QRect& q : r) {
            // Regions are already in device units, so only the playback transform applies here and
            // not the mapping mode.
            QPoint a(int(std::floor(q.left() * d->playSx + d->playDx + 0.5)),
                     int(std::floor(q.top() * d->playSy + d->playDy + 0.5)));
            // right() and bottom() name the last pixel, so the edge after it is mapped and 1 is
            // taken off again below. At scale 2 with no offset, pixels 0 to 9 become 0 to 19;
            // mapping 9 itself would end at 18 and leave gaps between neighbours.
            QPoint b(int(std::floor((q.right() + 1) * d->playSx + d->playDx + 0.5)),
                     int(std::floor((q.bottom() + 1) * d->playSy + d->playDy + 0.5)));
            QRect m(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                    QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1));
            mapped |= m;
        }
        r = d->playClip ? (mapped & *d->playClip) : mapped;
    }
    // Without a clip, the combining modes start from the whole device.
    QRegion cur = d->st.clip ? *d->st.clip : QRegion(mvgdi::kWholeDevice);
    switch (mode) {
    case RGN_COPY:
        // Removing the clip during playback returns to the player's clip, so a recording cannot
        // draw outside it.
        if (ro)
            d->st.clip = r;
        else if (d->playing)
            d->st.clip = d->playClip;
        else
            d->st.clip.reset();
        break;
    case RGN_AND:
        d->st.clip = cur & r;
        break;
    case RGN_OR:
        d->st.clip = cur | r;
        break;
    case RGN_XOR:
        d->st.clip = cur ^ r;
        break;
    case RGN_DIFF:
        d->st.clip = cur - r;
        break;
    }
    // Describes what can really be drawn on, the clip together with the surface's bounds, and not
    // the clip alone.
    return mvgdi::RegionKind(mvgdi::Drawable(d));
}

int SelectClipRgn(HDC hdc, HRGN rgn)
{
    CDC* dc = CDC::FromHandle(hdc);
    if (!dc)
        return ERROR;
    return dc->SelectClipRgn(rgn ? CRgn::FromHandle(rgn) : nullptr);
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    MvDc* d = Impl();
    if (!d)
        return ERROR;
    mvgdi::Record(d, [=](CDC& t) { t.IntersectClipRect(x1, y1, x2, y2); });
    QRegion cur = d->st.clip ? *d->st.clip : QRegion(mvgdi::kWholeDevice);
    // The rectangle is in logical units. An empty one leaves an empty clip, so nothing is drawn
    // any more.
    d->st.clip = cur & QRegion(mvgdi::DeviceRect(d, x1, y1, x2, y2));
    return mvgdi::RegionKind(mvgdi::Drawable(d));
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
    MvDc* d = Impl();
    if (!d)
        return ERROR;
    mvgdi::Record(d, [=](CDC& t) { t.ExcludeClipRect(x1, y1, x2, y2); });
    QRegion cur = d->st.clip ? *d->st.clip : QRegion(mvgdi::kWholeDevice);
    // An empty rectangle takes nothing away, but the clip is still set afterwards, to the whole
    // device if there was none.
    d->st.clip = cur - QRegion(mvgdi::DeviceRect(d, x1, y1, x2, y2));
    return mvgdi::RegionKind(mvgdi::Drawable(d));
}

int CDC::OffsetClipRgn(int dx, int dy)
{
    MvDc* d = Impl();
    if (!d)
        return ERROR;
    mvgdi::Record(d, [=](CDC& t) { t.OffsetClipRgn(dx, dy); });
    if (d->st.clip) {
        // Mapping both (0, 0) and the offset and subtracting cancels the origins and leaves only
        // the scaled distance. In MM_TWIPS at 96 dpi with zero origins, (1440, 1440) moves the
        // clip by (96, -96). Without a clip there is nothing to move.
        QPoint a = d->ToDevice(0, 0), b = d->ToDevice(dx, dy);
        d->st.clip->translate(b - a);
    }
    return mvgdi::RegionKind(mvgdi::Drawable(d));
}

int CDC::GetClipBox(LPRECT rect) const
{
    MvDc* d = Impl();
    if (!d || !rect)
        return ERROR;
    QRegion r = mvgdi::Drawable(d);
    if (r.isEmpty()) {
        *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    QRect b = r.boundingRect();
    // The edge just past the last pixel is converted, so the result excludes right and bottom as a
    // RECT does. The corners are then ordered, because an upward y axis swaps them.
    QPoint p = d->ToLogical(b.left(), b.top()), q = d->ToLogical(b.right() + 1, b.bottom() + 1);
    *rect =
        RECT{std::min(p.x(), q.x()), std::min(p.y(), q.y()), std::max(p.x(), q.x()), std::max(p.y(), q.y())};
    return mvgdi::RegionKind(r);
}

int GetClipBox(HDC hdc, LPRECT rect)
{
    CDC* dc = CDC::FromHandle(hdc);
    return dc ? dc->GetClipBox(rect) : ERROR;
}

// Gives 1 with a copy of the clip in device units, 0 when none is set, leaving rgn untouched, and
// -1 for a bad handle. The bounds of the surface are not included, unlike in GetClipBox.
int GetClipRgn(HDC hdc, HRGN rgn)
{
    MvDc* d = MvDc::From(hdc);
    auto* ro = mvgdi::LookupAs<mvgdi::RgnObj>(rgn, OBJ_REGION);
    if (!d || !ro)
        return -1;
    if (!d->st.clip)
        return 0;
    ro->rgn = *d->st.clip;
    return 1;
}

BOOL CDC::PtVisible(int x, int y) const
{
    MvDc* d = Impl();
    if (!d)
        return FALSE;
    QPoint p = d->ToDevice(x, y);
    QRegion r = mvgdi::Drawable(d);
    return r.contains(p) ? TRUE : FALSE;
}

BOOL CDC::RectVisible(LPCRECT rect) const
{
    MvDc* d = Impl();
    if (!d || !rect)
        return FALSE;
    // The corners may come in any order. A rectangle without area is never visible.
    QRect q = mvgdi::DeviceRect(d, rect->left, rect->top, rect->right, rect->bottom);
    return mvgdi::Drawable(d).intersects(q) ? TRUE : FALSE;
}

// ---- printing --------------------------------------------------------------------------------------------

int CDC::StartDoc(LPDOCINFO info)
{
    MvDc* d = Impl();
    if (!d || !info || !d->surface)
        return SP_ERROR;
    // The printing calls keep no page state here: the surface does the work and its result is
    // passed on. Without a surface they give SP_ERROR.
    return d->surface->StartDoc(info->lpszDocName, info->lpszOutput);
}

int CDC::StartDoc(LPCTSTR docName)
{
    // The first field holds the structure's own size. With no output name, the surface receives
    // null for it.
    DOCINFO info{int(sizeof(DOCINFO)), docName, nullptr, nullptr, 0};
    return StartDoc(&info);
}

int CDC::StartPage()
{
    MvDc* d = Impl();
    return (d && d->surface) ? d->surface->StartPage() : SP_ERROR;
}

int CDC::EndPage()
{
    MvDc* d = Impl();
    return (d && d->surface) ? d->surface->EndPage() : SP_ERROR;
}

int CDC::EndDoc()
{
    MvDc* d = Impl();
    return (d && d->surface) ? d->surface->EndDoc() : SP_ERROR;
}

int CDC::AbortDoc()
{
    MvDc* d = Impl();
    return (d && d->surface) ? d->surface->AbortDoc() : SP_ERROR;
}
