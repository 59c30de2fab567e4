// The toolkit's painter on a device context's surface.
#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiImpl.h"
#include "platform/gdi/QtPainter.h"

namespace mvgdi_painter {

// Logical units to device pixels as MvDc::ToDevice maps them, as an affine map.
QTransform LogicalToDevice(const MvDc* d)
{
    const mvgdi::DcState& st = d->st;
    double sx = 1.0, sy = 1.0;
    if (st.mapMode != MM_TEXT) {
        sx = double(st.vExt.width()) / st.wExt.width();
        sy = double(st.vExt.height()) / st.wExt.height();
    }
    QTransform t = QTransform::fromTranslate(-st.wOrg.x(), -st.wOrg.y()) * QTransform::fromScale(sx, sy) *
                   QTransform::fromTranslate(st.vOrg.x(), st.vOrg.y());
    if (d->playing)
        t = t * QTransform::fromScale(d->playSx, d->playSy) * QTransform::fromTranslate(d->playDx, d->playDy);
    return t;
}

} // namespace mvgdi_painter

BOOL MvPaintOnDC(CDC* pDC, const MvPaintFunction& paint)
{
    MvDc* d = pDC ? MvDc::From(pDC->GetSafeHdc()) : nullptr;
    if (!d || !paint)
        return FALSE;
    if (mvgdi::Record(d, [paint](CDC& target) { MvPaintOnDC(&target, paint); }))
        return TRUE;
    if (!d->surface || !d->surface->image || d->surface->image->isNull())
        return FALSE;
    mvgdi::Drawing dr(d);
    if (!dr.Ok())
        return TRUE; // nothing of the context is visible: nothing to draw
    QPainter p(dr.Image());
    p.translate(dr.Origin());
    p.setClipRegion(dr.Region());
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QTransform toDevice = mvgdi_painter::LogicalToDevice(d);
    p.save();
    paint(p, toDevice);
    p.restore();
    p.end();
    dr.Touched(dr.Box());
    return TRUE;
}
