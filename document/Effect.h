// The appearance of one page object: pen, line ends, fill, edge, shadow and their outset.
#pragma once

#include "platform/Afx.h"
#include "platform/gdi/Dc.h"
#include "dibcore/Dib.h"
#include "dibcore/FillEffect.h"

class CEffect : public CObject {
    DECLARE_SERIAL(CEffect)
public:
    // Sections present in the record.
    static constexpr int kFlagFill = 0x2;
    static constexpr int kFlagEdge = 0x8;
    static constexpr int kFlagShadow = 0x10;
    static constexpr int kNoFill = -1;
    static constexpr int kFillColour = 0;
    static constexpr int kFillTexture = 1;
    static constexpr int kFillGradient = 2;
    static constexpr int kEdgePicture = 1;

    CEffect();
    ~CEffect() override;
    CEffect(const CEffect&) = delete;
    CEffect& operator=(const CEffect&) = delete;

    void Serialize(CArchive& ar) override;
    // Exchanges every field with another appearance (undo of a style step).
    void Swap(CEffect& other);
    // Takes every field of another appearance, pictures included.
    void CopyFrom(const CEffect& other);

    int GetFlags() const { return m_nFlags; }
    CSize GetOutset() const { return m_sizeOutset; }
    // Grows a shape, given as its polygon, by the outset: scaled so that its box grows by the
    // outset on each side, with the box centre kept. FALSE (points unchanged) for a shape
    // without extent.
    BOOL GrowRegion(POINT* pts, int count) const;
    BOOL HasFill() const { return m_nFillType != kNoFill; }

    int m_nReserved1;
    int m_nFlags;
    _FillEffect m_fillGradient;
    int m_nFillType;
    COLORREF m_crFill;
    int m_nTexture;
    CDib m_dibTexture;
    int m_nEdgeKind;
    int m_nEdgeWidth;
    COLORREF m_crEdge;
    CDib m_dibEdge;
    int m_nShadowKind;
    COLORREF m_crShadow;
    CSize m_sizeShadow;
    CSize m_sizeOutset;
    BOOL m_bPen;
    int m_nLineFlag;
    LOGPEN m_logPen;
    int m_nLineStart;
    int m_nLineEnd;
    CSize m_sizeLineEnd;
    int m_nReserved2;
};
