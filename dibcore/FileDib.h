// Operations from one picture file to another; the target's type follows its extension.
// Each returns FALSE, with nothing written, when the source cannot be read or the target written.
#pragma once

#include "platform/base/WinTypes.h"

class CFileDib {
public:
    static BOOL MirrorH(LPCTSTR pszSource, LPCTSTR pszTarget);
    static BOOL MirrorV(LPCTSTR pszSource, LPCTSTR pszTarget);
    // Turned by angle radians, clockwise; the picture grows, uncovered corners are white.
    static BOOL RotateFree(LPCTSTR pszSource, LPCTSTR pszTarget, double angle);
    static BOOL ConvertToBW(LPCTSTR pszSource, LPCTSTR pszTarget);
    // The picture fitted into box, proportions kept.
    static BOOL CreateThumbnail(LPCTSTR pszSource, LPCTSTR pszTarget, SIZE box);
    static BOOL Scale(LPCTSTR pszSource, LPCTSTR pszTarget, int nWidth, int nHeight, int nMode);
};
