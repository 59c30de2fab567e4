// The page object that hosts a control: a picture (image control), a text (text control) or any
// other embedded object. It owns its item, draws the control (directly when upright, otherwise
// turned by the control or rendered off screen), renders itself to a picture and opens the
// control for editing with an undo record.
#pragma once

#include "document/PalObj.h"
#include "document/PalUndo.h"

class CPalItem;

class CPalOleObj : public CPalObj, public CPalHostedControl {
    DECLARE_SERIAL(CPalOleObj)
public:
    // Icon of the lock marks in the resource library.
    static constexpr UINT IDI_LOCK_MARK = 2367;
    // Extra height kept under a text's content when its rectangle is cut to it.
    static constexpr int kTextMargin = 10;

    CPalOleObj();
    CPalOleObj(const CRect& rect, CPalPaper* pPaper);
    ~CPalOleObj() override;

    void Serialize(CArchive& ar) override;

    int GetKind() const override { return m_nKind; }
    void SetKind(int nKind);
    CPalItem* GetItem() const { return m_pItem; }
    // Takes the item (owned from now on).
    void SetItem(CPalItem* pItem);

    BOOL ActivateItem(CPalView* pView);
    void FreeCache();
    BOOL RenderItem(const CRect& part, CDib*& pPicture, BOOL bMask);
    void RenderToDib(CDib*& pPicture);
    void NotifyChanged();

    // ---- overrides of the page object ----
    void DrawShape(CDC* pDC, const CRect& rect) override;
    void GetHitRgn(CRgn& rgn) override;
    void Flip(BOOL bH, BOOL bV) override;
    void MoveBy(int dx, int dy, CPalView* pView) override;
    BOOL IsOpaqueContent() const override;
    BOOL IsInPlaceActive() const override;

    // ---- what undo records ask of a hosted control ----
    BOOL IsItemInPlaceActive(CPalView* pView) override;
    void DoPrimaryVerb(CPalView* pView) override;
    void CloseWithoutSaving() override;
    void CallMenuCom(int nCode) override;
    void DropCachedRendering() override;
    void DropRendering() override { DropCachedRendering(); }
    BOOL SaveState(CPalControlState& state) override;
    BOOL RestoreState(const CPalControlState& state) override;

    // The text's height in page units at the view's zoom (the control answers in pixels); 0
    // without an answer.
    int TextHeightInPage(CPalView* pView);
    // The text's height in page units with the view at a zoom, which comes back afterwards.
    int TextHeightAt(CPalView* pView, float fZoom);
    // The text at a zoom: part (page units from the object's corner; its size is the layout's) as
    // a 24-bit picture and a mask (255 where the text is), mirrored as the object is, owned by
    // the caller. FALSE, with nothing made, when either render fails or part is empty.
    BOOL RenderText(CPalView* pView, float fZoom, const CRect& part, CDib*& pPicture, CDib*& pMask);
    // The fill of a text's picture: its gradient, or a single colour as a gradient.
    void FillPicture(CDC* pDC, CDib* pPicture);
    // A text's picture (white where there is no text) and mask (255 where there is text) become
    // what the page shows: the fill painted in, the shadow (shadowOffset pixels, none when null)
    // laid under the text on white and added to the mask. FALSE, both as they were, when a
    // picture could not be made.
    BOOL BurnInEffects(CDC* pDC, CDib* pPicture, CDib* pMask, const CSize* pShadowOffset);

public:
    CPalItem* m_pItem;
    CSize m_sizeExtent; // HIMETRIC
    int m_nKind;
    CDib* m_pPicture;
    CDib* m_pMask;

protected:
    // What the kept picture and mask of a text were rendered from: the same again draws the same
    // pixels, so they are painted as they are.
    struct TextRenderKey {
        UINT revision = 0;
        float zoom = 0;
        CSize layout;  // the (shortened) rectangle's size, page units
        CRect part;    // the rendered part, relative to that rectangle, mirrored as the object is
        double angle = 0;
        BOOL flipH = FALSE;
        BOOL flipV = FALSE;
        bool fill = false;
        int fillType = 0;
        COLORREF crFill = 0;
        _FillEffect gradient{};
        bool operator==(const TextRenderKey& o) const;
    };
    // The text's height in page units as last measured after a drawing.
    struct TextHeight {
        bool valid = false;
        UINT revision = 0;
        float zoom = 0;
        int width = 0;
        int height = 0;
    };
    TextRenderKey m_renderKey;
    TextHeight m_textHeight;
    // The box of the kept mask's levels above 0 (its own pixels); empty when the mask has none.
    CRect m_rectInk;
    // The kept rendering may be used: the control is neither open nor active.
    BOOL IsRenderingKept() const;
    // The control lays the text out for a rendering of r at the view's zoom, so that it measures
    // it as it will draw it.
    void LayTextOut(CPalView* pView, const CRect& r);
    // Renders part (relative to r, mirrored) of a text laid out in r into the picture and mask,
    // with its fill, mirrored and turned as the object is. FALSE when either render fails.
    BOOL RenderPart(CDC* pDC, const CRect& r, const CRect& rel, double dAngle);
    // Paints the kept picture through its mask where part lies, turned about centre, with the shadow.
    void PaintRendered(CDC* pDC, CPalView* pView, const CRect& part, CPoint centre, double dAngle);

    void DrawLockMarks(CDC* pDC);
    // Renders the visible part of a text object and paints it with its fill, turn and shadow.
    void DrawRendered(CDC* pDC, CRect rect, double dAngle);
    // The shadow margin at a zoom: with the shadow flag the offset times zoom / 100, else 0.
    CSize ShadowMargin(float fZoom) const;
};
