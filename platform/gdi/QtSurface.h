// Internal to platform/: the surface a device context draws on, and conversions between the
// drawing objects and Qt. Included only by platform/**/*.cpp.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/gdi/Dc.h"

// What GetDeviceCaps reports for a surface. Zero sizes mean "the image's size".
struct MvDeviceCaps {
    int technology = DT_RASDISPLAY;
    int logPixelsX = 96;
    int logPixelsY = 96;
    int horzRes = 0;    // printable width in pixels
    int vertRes = 0;    // printable height in pixels
    int horzSizeMM = 0; // printable width in millimetres (from the pixels and the resolution when 0)
    int vertSizeMM = 0;
    int physicalWidth = 0; // whole sheet in pixels (printers)
    int physicalHeight = 0;
    int physicalOffsetX = 0; // unprintable margin in pixels (printers)
    int physicalOffsetY = 0;
};

// A window's image may hold more pixels than its client area has points: it is drawn at the
// screen's scale (its device pixel ratio), so that text and lines come out at the screen's own
// resolution. Device coordinates stay in points; point x covers image columns
// MvImageColumn(x) .. MvImageColumn(x + 1) - 1.
inline int MvImageColumn(qreal scale, int x)
{
    return scale == 1.0 ? x : int(std::floor(x * scale + 0.5));
}
// The image's size in points.
inline QSize MvImagePoints(const QImage& image)
{
    const qreal s = image.devicePixelRatio();
    if (s == 1.0)
        return image.size();
    return QSize(int(std::floor(image.width() / s + 1e-6)), int(std::floor(image.height() / s + 1e-6)));
}
// The image pixels that cover a rectangle of points (inside the image).
inline QRect MvImagePixels(const QImage& image, const QRect& points)
{
    const qreal s = image.devicePixelRatio();
    if (s == 1.0)
        return points.intersected(image.rect());
    return QRect(QPoint(MvImageColumn(s, points.left()), MvImageColumn(s, points.top())),
                 QPoint(MvImageColumn(s, points.right() + 1) - 1, MvImageColumn(s, points.bottom() + 1) - 1))
        .intersected(image.rect());
}
// An image of a size in points at a scale: as many pixels as its points cover.
inline QImage MvScaledImage(const QSize& points, qreal scale)
{
    QImage image(QSize(int(std::ceil(points.width() * scale - 1e-6)), int(std::ceil(points.height() * scale - 1e-6))),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    return image;
}
// A rectangle of points of the image at one pixel a point (each point's first pixel).
QImage MvImagePointsCopy(const QImage& image, const QRect& points);

// A drawing target. The image must stay at the same address while a context draws on it; its
// format must be QImage::Format_RGB32 or Format_ARGB32(_Premultiplied) (drawing writes opaque
// pixels). While a context draws it holds *lock (when set), so a window may resize or present
// its backing image under the same lock from another thread.
struct MvSurface {
    QImage* image = nullptr;
    std::recursive_mutex* lock = nullptr;
    QPoint origin;               // image pixel of the context's device point (0, 0)
    // A window's image holds only the part of its client area that can be seen, from this client
    // point on; the window moves it (from another thread too) when that part changes, so it is read
    // under *lock at each drawing. Null: origin alone places the image.
    const QPoint* imageOrigin = nullptr;
    // The image pixel of device point (0, 0) now; read it under *lock.
    QPoint Origin() const { return imageOrigin ? origin - *imageOrigin : origin; }
    std::optional<QRegion> clip; // device coordinates; nothing outside it is ever touched
    HWND hwnd = nullptr;         // answered by WindowFromDC
    bool printing = false;       // the context's m_bPrinting
    MvDeviceCaps caps;
    // Called after drawing with the touched part of the image (image coordinates), lock held.
    std::function<void(const QRect&)> changed;

    // A printer surface runs the print job (CDC::StartDoc ... EndDoc); results as the platform's:
    // > 0 (a job number for StartDoc) on success, SP_ERROR or <= 0 on failure.
    virtual int StartDoc(const char* docName, const char* output) { return SP_ERROR; }
    virtual int StartPage() { return SP_ERROR; }
    virtual int EndPage() { return SP_ERROR; }
    virtual int EndDoc() { return SP_ERROR; }
    virtual int AbortDoc() { return SP_ERROR; }

    virtual ~MvSurface() = default;
};

// The surface a context draws on now (null for a context without one).
std::shared_ptr<MvSurface> MvGetSurface(HDC hdc);

// Creates printer contexts for CDC::CreateDC (installed by the printing layer); devMode is the
// printer's DEVMODE or null for its defaults.
using MvCreateDcHook = std::function<std::shared_ptr<MvSurface>(const char* driver, const char* device,
                                                                const char* output, const void* devMode)>;
void MvSetCreateDcHook(MvCreateDcHook hook);

// ---- conversions ---------------------------------------------------------------------------------
inline QColor MvToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF MvFromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}
inline QRect MvToQRect(const RECT& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}
inline RECT MvFromQRect(const QRect& r)
{
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// The region of a region handle (empty for an invalid one); a region handle from a QRegion.
QRegion MvToQRegion(HRGN rgn);
HRGN MvCreateRgn(const QRegion& region);
void MvSetRgn(HRGN rgn, const QRegion& region);

// The font of a font handle at a pixel height for the screen (96 pixels per inch); the stock GUI
// font when the handle is null or invalid. Needs the application object.
QFont MvToQFont(HFONT font);
QFont MvLogFontToQFont(const LOGFONT& lf, double pixelsPerLogicalUnit = 1.0);

// The pixels of a bitmap handle (a shared copy; null image for an invalid handle) and a new
// bitmap handle holding a copy of an image.
QImage MvBitmapImage(HBITMAP bitmap);
HBITMAP MvCreateBitmap(const QImage& image);

// Icons: an image with alpha, drawn by CDC::DrawIcon.
HICON MvCreateIcon(const QImage& image);
QImage MvIconImage(HICON icon);
BOOL DestroyIcon(HICON icon);
