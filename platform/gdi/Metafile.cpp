// Metafile contexts: the drawing calls are recorded and replayed through the same drawing code,
// so a replay at the recorded size gives the pixels that drawing directly gives.
#include <cmath>

#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiImpl.h"

namespace mvgdi {
// A finished recording, registered as a handle object. CreateEnhanced prepares a recording
// context, CloseEnhanced moves its commands and frame in here, and MetaPlay runs the commands on a
// target. Without a frame, playback moves the drawing but never scales it.
struct MetaObj : Obj {
    std::vector<Command> commands;
    bool hasFrame = false;
    QRect frame; // device pixels of the reference context
    MetaObj() : Obj(OBJ_ENHMETAFILE) {}
};
} // namespace mvgdi

BOOL CMetaFileDC::CreateEnhanced(CDC* refDC, LPCTSTR fileName, LPCRECT bounds, LPCTSTR)
{
    // Recordings are kept in memory only, so a file name is refused before the current context is
    // touched.
    if (fileName && *fileName)
        return FALSE;
    DeleteDC();
    CDC tmp;
    if (!tmp.CreateCompatibleDC(refDC))
        return FALSE;
    HDC h = tmp.Detach();
    MvDc* d = MvDc::From(h);
    // A recording context keeps commands instead of pixels, so the surface and bitmap are dropped.
    d->memory = false;
    d->surface.reset();
    d->st.bitmap = mvgdi::Ref();
    d->recording = true;
    d->owner = this;
    m_hDC = m_hAttribDC = h;
    if (bounds) {
        // 0.01 mm to pixels of the reference device.
        const MvDeviceCaps& c = d->Caps();
        // An inch is 2540 units, so at 96 dpi a bound of 2540 gives 96 pixels.
        auto px = [](LONG v, int dpi) { return int(std::lround(double(v) * dpi / 2540.0)); };
        QPoint a(px(bounds->left, c.logPixelsX), px(bounds->top, c.logPixelsY));
        QPoint b(px(bounds->right, c.logPixelsX), px(bounds->bottom, c.logPixelsY));
        d->refCaps.horzRes = std::abs(b.x() - a.x());
        d->refCaps.vertRes = std::abs(b.y() - a.y());
        // QRect includes both corners, hence the 1 taken off: 0 to 96 gives a width of 96.
        QRect frame = QRect(a, b - QPoint(1, 1)).normalized();
        // At least one pixel each way, since MetaPlay divides by both sizes.
        if (frame.isEmpty())
            frame.setSize(QSize(std::max(1, frame.width()), std::max(1, frame.height())));
        d->recordFrame = frame;
    }
    return TRUE;
}

HENHMETAFILE CMetaFileDC::CloseEnhanced()
{
    MvDc* d = Impl();
    if (!d || !d->recording)
        return nullptr;
    auto* m = new mvgdi::MetaObj;
    mvgdi::Register(m);
    // Commands and frame are taken before DeleteDC ends the context that holds them.
    m->commands = std::move(d->commands);
    if (d->recordFrame) {
        m->hasFrame = true;
        m->frame = *d->recordFrame;
    }
    DeleteDC();
    return reinterpret_cast<HENHMETAFILE>(static_cast<mvgdi::Obj*>(m));
}

HMETAFILE CMetaFileDC::Close()
{
    return reinterpret_cast<HMETAFILE>(CloseEnhanced());
}

namespace {
BOOL MetaPlay(HDC hdc, mvgdi::MetaObj* m, const RECT* rect)
{
    MvDc* d = MvDc::From(hdc);
    CDC* dc = CDC::FromHandle(hdc);
    if (!d || !dc || !m)
        return FALSE;
    // Mapped with the caller's mapping mode and origins, so this must precede the change of state
    // below.
    QPoint a = rect ? d->ToDevice(rect->left, rect->top) : d->ToDevice(0, 0);
    QPoint b = rect ? d->ToDevice(rect->right, rect->bottom) : a;
    // Keep an outer playback (a recording played inside another) composed with this one.
    bool wasPlaying = d->playing;
    double osx = d->playSx, osy = d->playSy, odx = d->playDx, ody = d->playDy;
    std::optional<QRegion> oclip = d->playClip;
    int saved = dc->SaveDC();
    // Playback starts from stock pen, brush and font, whatever the target had selected; palette,
    // bitmap and clip stay the target's.
    mvgdi::DcState fresh;
    fresh.pen = mvgdi::Ref(mvgdi::StockObject(BLACK_PEN));
    fresh.brush = mvgdi::Ref(mvgdi::StockObject(WHITE_BRUSH));
    fresh.font = mvgdi::Ref(mvgdi::StockObject(SYSTEM_FONT));
    fresh.palette = d->st.palette;
    fresh.bitmap = d->st.bitmap;
    fresh.clip = d->st.clip;
    d->playClip = d->st.clip;
    d->playing = false;
    double sx = 1, sy = 1, dx = a.x(), dy = a.y();
    // With a frame at left 10, width 100, and a target from 50 to 250, sx is 2 and dx is 30, so
    // recorded x 10 lands on 50.
    if (m->hasFrame && rect) {
        sx = double(b.x() - a.x()) / m->frame.width();
        sy = double(b.y() - a.y()) / m->frame.height();
        dx = a.x() - m->frame.left() * sx;
        dy = a.y() - m->frame.top() * sy;
    }
    d->st = fresh;
    d->playing = true;
    d->playSx = sx;
    d->playSy = sy;
    d->playDx = dx;
    d->playDy = dy;
    for (const mvgdi::Command& c : m->commands)
        c(*dc);
    // Recorded saves that were not restored are dropped with ours.
    dc->RestoreDC(saved);
    // These fields lie outside d->st, so they are put back by hand for an outer playback to
    // continue.
    d->playing = wasPlaying;
    d->playSx = osx;
    d->playSy = osy;
    d->playDx = odx;
    d->playDy = ody;
    d->playClip = oclip;
    return TRUE;
}
} // namespace

BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE hmf, LPCRECT rect)
{
    return MetaPlay(hdc, mvgdi::LookupAs<mvgdi::MetaObj>(hmf, OBJ_ENHMETAFILE), rect);
}

BOOL PlayMetaFile(HDC hdc, HMETAFILE hmf)
{
    // Without a rectangle the recording plays unscaled, offset to the target's logical origin.
    return MetaPlay(hdc, mvgdi::LookupAs<mvgdi::MetaObj>(hmf, OBJ_ENHMETAFILE), nullptr);
}

BOOL DeleteEnhMetaFile(HENHMETAFILE hmf)
{
    return DeleteObject(hmf);
}
BOOL DeleteMetaFile(HMETAFILE hmf)
{
    return DeleteObject(hmf);
}
