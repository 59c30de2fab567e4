/*
 * Turns one picture file into another: the source is loaded whole into memory, one operation
 * changes it, and the result is written in the type found from the target's path. Each public
 * method only supplies the operation as a lambda that answers whether it worked; Transform does
 * the loading, checking and writing, and no state outlives a call.
 */
#include "dibcore/FileDib.h"

#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibInternal.h"

namespace dibcore_filedib {

template <typename Op> BOOL Transform(LPCTSTR pszSource, LPCTSTR pszTarget, Op op)
{
    const int type = ThFindType(pszTarget);
    CDib pic;
    // The tests run left to right, so an unknown target type ends the call before the source is
    // read, and a failed operation ends it before the target is touched.
    if (type == DIB_TYPE_UNKNOWN || pic.InitDibData(pszSource) != 1 || !op(pic))
        return FALSE;
    // The null pointer means no alpha is passed on; 90 is the quality.
    return dibcore_internal::WritePicture(pszTarget, type, pic, nullptr, 90) ? TRUE : FALSE;
}

} // namespace dibcore_filedib

BOOL CFileDib::MirrorH(LPCTSTR s, LPCTSTR t)
{
    return dibcore_filedib::Transform(s, t, [](CDib& d) { return d.Mirror(DIB_MIRROR_HORZ) != FALSE; });
}

BOOL CFileDib::MirrorV(LPCTSTR s, LPCTSTR t)
{
    return dibcore_filedib::Transform(s, t, [](CDib& d) { return d.Mirror(DIB_MIRROR_VERT) != FALSE; });
}

BOOL CFileDib::RotateFree(LPCTSTR s, LPCTSTR t, double angle)
{
    return dibcore_filedib::Transform(s, t, [angle](CDib& d) { return d.Rotate(angle, 255) != FALSE; });
}

BOOL CFileDib::ConvertToBW(LPCTSTR s, LPCTSTR t)
{
    return dibcore_filedib::Transform(s, t, [](CDib& d) { return d.ConvertToBW() != FALSE; });
}

BOOL CFileDib::CreateThumbnail(LPCTSTR s, LPCTSTR t, SIZE box)
{
    return dibcore_filedib::Transform(s, t, [box](CDib& d) { return d.CreateThumbail(box) != FALSE; });
}

BOOL CFileDib::Scale(LPCTSTR s, LPCTSTR t, int w, int h, int mode)
{
    return dibcore_filedib::Transform(s, t, [=](CDib& d) { return d.Scale(w, h, mode) != FALSE; });
}
