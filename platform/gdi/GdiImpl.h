// Internal: the objects behind drawing handles and the state behind a device context.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSize>

#include <atomic>
#include <mutex>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/String.h"
#include "platform/gdi/QtSurface.h"

namespace mvgdi {

// A drawing object. Handles are pointers to these; a registry tells live handles from stale
// ones, and references keep an object alive while a context has it selected.
struct Obj {
    UINT kind = 0;
    std::atomic<int> refs{1};
    bool stock = false;
    bool ownerDeleted = false;           // its creator released it (DeleteObject)
    CGdiObject* owner = nullptr;         // the wrapper that created or attached it
    std::unique_ptr<CGdiObject> wrapper; // made by FromHandle when there is no owner
    explicit Obj(UINT k) : kind(k) {}
    virtual ~Obj();
};

struct PenObj : Obj {
    LOGPEN lp{};
    PenObj() : Obj(OBJ_PEN) {}
};
struct BrushObj : Obj {
    LOGBRUSH lb{};
    QImage pattern; // BS_PATTERN
    BrushObj() : Obj(OBJ_BRUSH) {}
};
struct FontObj : Obj {
    LOGFONT lf{};
    FontObj() : Obj(OBJ_FONT) {}
};
struct BitmapObj : Obj {
    QImage image; // Format_RGB32
    int bitsPixel = 32;
    // Drawn from named pictures: the pictures of its cells, shown at the screen's scale.
    std::vector<std::pair<CString, HINSTANCE>> pictures;
    int pictureCell = 0;
    BitmapObj() : Obj(OBJ_BITMAP) {}
};
struct RgnObj : Obj {
    QRegion rgn;
    RgnObj() : Obj(OBJ_REGION) {}
};
struct PaletteObj : Obj {
    std::vector<PALETTEENTRY> entries;
    PaletteObj() : Obj(OBJ_PAL) {}
};
constexpr UINT kObjIcon = 100;
struct IconObj : Obj {
    QImage image; // ARGB32
    IconObj() : Obj(kObjIcon) {}
};
struct MetaObj;

void Register(Obj* o);
// The live object of a handle, or null.
Obj* Lookup(const void* handle);
template <typename T> T* LookupAs(const void* handle, UINT kind)
{
    Obj* o = Lookup(handle);
    return (o && o->kind == kind) ? static_cast<T*>(o) : nullptr;
}
void AddRef(Obj* o);
void Release(Obj* o);

// A counted reference.
class Ref {
public:
    Ref() = default;
    explicit Ref(Obj* o) : p_(o)
    {
        if (p_)
            AddRef(p_);
    }
    Ref(const Ref& r) : p_(r.p_)
    {
        if (p_)
            AddRef(p_);
    }
    Ref& operator=(const Ref& r)
    {
        if (r.p_)
            AddRef(r.p_);
        if (p_)
            Release(p_);
        p_ = r.p_;
        return *this;
    }
    ~Ref()
    {
        if (p_)
            Release(p_);
    }
    Obj* get() const { return p_; }
    template <typename T> T* as() const { return static_cast<T*>(p_); }
    explicit operator bool() const { return p_ != nullptr; }

private:
    Obj* p_ = nullptr;
};

Obj* StockObject(int index);
int RegionKind(const QRegion& r); // NULLREGION, SIMPLEREGION or COMPLEXREGION
BitmapObj* DefaultBitmap();
QImage ToRgb32(const QImage& img);
// A picture from a header with its colours and rows (null when broken or rows are missing), and
// from the bytes of a BMP file.
QImage DibToImage(const BITMAPINFO* bmi, const void* bits, size_t bitsSize);
QImage BmpFileToImage(const BYTE* data, size_t size);

// ---- device contexts -----------------------------------------------------------------------------
struct DcState {
    Ref pen, brush, font, bitmap, palette;
    int rop2 = R2_COPYPEN;
    int bkMode = OPAQUE;
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    UINT textAlign = TA_LEFT | TA_TOP;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    QPoint brushOrg;
    int mapMode = MM_TEXT;
    QPoint wOrg, vOrg;
    QSize wExt{1, 1}, vExt{1, 1};
    QPoint cur;
    std::optional<QRegion> clip; // device coordinates
};

using Command = std::function<void(CDC&)>;

} // namespace mvgdi

struct MvDc {
    mvgdi::DcState st;
    std::vector<mvgdi::DcState> saved;
    std::shared_ptr<MvSurface> surface;
    MvDeviceCaps refCaps; // a context without a surface (memory, metafile) answers these
    bool memory = false;
    bool printing = false;
    // Recording (metafile context).
    bool recording = false;
    std::vector<mvgdi::Command> commands;
    std::optional<QRect> recordFrame; // device pixels of the reference context
    // Playback: device = mapped point × scale + offset.
    bool playing = false;
    double playSx = 1, playSy = 1, playDx = 0, playDy = 0;
    std::optional<QRegion> playClip; // the clip when playback began (device)

    CDC* owner = nullptr;
    std::unique_ptr<CDC> wrapper;

    static MvDc* From(HDC h);
    HDC Handle() { return reinterpret_cast<HDC>(this); }
    void BindBitmap(); // points the surface at the selected bitmap (memory contexts)
    const MvDeviceCaps& Caps() const { return surface ? surface->caps : refCaps; }

    // ---- mapping (mapping.cpp) ----
    QPoint ToDevice(LONG x, LONG y) const;
    QPoint ToLogical(LONG x, LONG y) const;
    int WidthToDevice(int w) const; // a pen width or length along x, at least 0
    double ScaleY() const;          // device pixels per logical unit vertically
    double ScaleX() const;
    void FixIsotropic();
};

namespace mvgdi {
// A recording context keeps the call for replay instead of drawing; true when it did.
inline bool Record(MvDc* d, Command c)
{
    if (!d || !d->recording)
        return false;
    d->commands.push_back(std::move(c));
    return true;
}
void RegisterDc(MvDc* dc);
const QRect kWholeDevice(QPoint(-(1 << 29), -(1 << 29)), QPoint(1 << 29, 1 << 29));
// What a context can touch (device coordinates): its surface's image and clip; with its own
// clip region too (Drawable).
QRegion Visible(const MvDc* d);
QRegion Drawable(const MvDc* d);
// The device pixels of a logical rectangle given by two corners in any order; empty when it has no area.
QRect DeviceRect(const MvDc* d, LONG x1, LONG y1, LONG x2, LONG y2);
long long RoundDiv(__int128 n, __int128 d);

// Holds a context's surface for one drawing call: the lock, the drawable region, and the
// report of what changed.
class Drawing {
public:
    explicit Drawing(MvDc* d);
    ~Drawing();
    bool Ok() const { return ok_; }
    const QRegion& Region() const { return region_; }
    const QRect& Box() const { return box_; }
    // The image; on a window's image of a finer scale a painter on it works in device points.
    QImage* Image() const { return img_; }
    QPoint Origin() const { return org_; }
    // Pointer to n pixels of row y from device (x, y) on, one a point; they must be inside Region().
    // On an image of a finer scale they are a copy, each point's colour, and what is written there
    // goes to all the image pixels of that point when the drawing ends.
    QRgb* Row(int x, int y, int n)
    {
        if (scaled_)
            return ScaledRow(x, y, n);
        return reinterpret_cast<QRgb*>(bits_ + (y + org_.y()) * stride_) + (x + org_.x());
    }
    void Touched(const QRect& deviceRect) { touched_ |= deviceRect; }
    // The drawing turns every colour it writes by one exclusive-or (an inverting mode): on an image
    // of a finer scale each pixel of a point is turned alike, so drawing again restores it whole.
    void SetInverting(bool inverting) { inverting_ = inverting; }

private:
    QRgb* ScaledRow(int x, int y, int n);
    void WriteBack();
    // Rows of points taken from an image of a finer scale; colours written there have alpha set.
    struct PointRow {
        std::unique_ptr<QRgb[]> px;
        int lo = 0, hi = -1; // device columns taken
    };
    std::vector<PointRow> rows_;
    bool scaled_ = false;
    bool inverting_ = false;
    MvDc* d_;
    std::unique_lock<std::recursive_mutex> lock_;
    QImage* img_ = nullptr;
    // The image's rows, taken once (a row of an image asked for by itself checks sharing each time).
    uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
    QPoint org_;
    QRegion region_;
    QRect box_;
    QRect touched_;
    bool ok_ = false;
};

// The colour of a brush at a device pixel; false where a hatched brush leaves it transparent.
bool BrushPixel(const MvDc* d, const Obj* brush, int x, int y, DWORD& rgb);
// Whether an operation only ever inverts bits of the screen: the result is the screen's colour
// exclusive-or a value that does not depend on it.
bool Rop2Inverts(int rop);
bool Rop3Inverts(DWORD rop);
// Binary raster operation on 0x00RRGGBB values.
DWORD Rop2(int rop, DWORD pen, DWORD dst);
// Whether a ternary raster operation reads the pattern.
inline bool RopUsesPattern(DWORD rop)
{
    unsigned t = (rop >> 16) & 0xFF;
    return ((t & 0xF0) >> 4) != (t & 0x0F);
}
// Ternary raster operation on 0x00RRGGBB values.
DWORD Rop3(DWORD rop, DWORD pat, DWORD src, DWORD dst);
inline DWORD ToRgb(COLORREF c)
{
    return (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c);
}
inline COLORREF FromRgb(DWORD v)
{
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}
void UnregisterDc(MvDc* dc);
bool IsLiveDc(const MvDc* dc);
} // namespace mvgdi
