// The ellipse of the page: a rectangle object drawn as the ellipse inscribed in it, with a
// 361-point outline that stands in for the ellipse where it is turned or transformed.
#pragma once

#include "document/PalObj.h"

class CPalEllipse : public CPalObj {
    DECLARE_SERIAL(CPalEllipse)
public:
    static constexpr int kOutlinePoints = 361;

    CPalEllipse();
    CPalEllipse(int x, int y, CPalPaper* pPaper);

    void Serialize(CArchive& ar) override;
    int GetKind() const override { return kKindEllipse; }
    void DrawShape(CDC* pDC, const CRect& rect) override;
    void GetShapePoints(std::vector<CPoint>& pts, BOOL bCurrent) override;
    void GetHitRgn(CRgn& rgn) override;
    void Transform(const CPalMatrix& m, const CRect& rect) override;

    static void BuildOutline(POINT out[kOutlinePoints], const RECT& r, double dAngle)
    {
        PalGeo::BuildEllipseOutline(out, r, dAngle);
    }

    POINT m_ptOutline[kOutlinePoints];
};
