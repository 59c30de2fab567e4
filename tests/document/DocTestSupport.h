// Stand-ins for the document and the page view that the page and its objects talk to: a
// document with a paper size and an undo list that records steps, and a view that maps page
// units to pixels at 96 pixels per inch and a zoom, drawing into a memory device context.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/PalObj.h"
#include "document/PalPaper.h"
#include "document/PalSite.h"
#include "platform/Afx.h"

namespace doctest {

class TestDoc : public IPalDocSite {
public:
    TestDoc();
    ~TestDoc() override;

    CSize GetPaperSize() override { return m_paperSize; }
    void SetModifiedFlag(BOOL bModified) override { m_nModified += bModified ? 1 : 0; }
    void UpdatePageViews(IPalViewSite* pSender, LPARAM lHint, CObject* pHint) override;
    void PushUndo(CPalUndoStep& step) override;
    CPalPaper* GetCurrentPaper() override { return m_pPaper.get(); }

    CPalPaper& Paper() { return *m_pPaper; }

    CSize m_paperSize{850, 1100};
    int m_nModified = 0;
    std::vector<LPARAM> m_hints;
    std::vector<CPalUndoStep> m_undo;

private:
    std::unique_ptr<CPalPaper> m_pPaper;
    std::vector<CPalObj*> m_ownedGroups; // dissolved groups, as an undo record would keep them
};

// A memory picture with a device context selected into it, white to begin with.
class MemCanvas {
public:
    MemCanvas(int width, int height);
    ~MemCanvas();
    CDC& DC() { return m_dc; }
    COLORREF Pixel(int x, int y) { return m_dc.GetPixel(x, y); }
    // All pixels, row by row.
    std::vector<COLORREF> Pixels();
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    int m_width, m_height;
    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_pOld = nullptr;
};

class TestView : public IPalViewSite {
public:
    // zoom in percent; the page origin in client pixels.
    TestView(int width, int height, int zoom = 100, CPoint origin = CPoint(0, 0));
    ~TestView() override;

    void PageToClient(CPoint& pt) override;
    void PageToClient(CRect& rect) override;
    void ClientToPage(CPoint& pt) override;
    void ClientToPage(CRect& rect) override;
    CDC* GetPreparedDC() override;
    void ReleasePreparedDC(CDC* pDC) override;
    void InvalidatePalObj(CPalObj* pObj, BOOL bErase, BOOL bHandlesOnly) override;
    CObList& GetSelection() override { return m_selection; }
    void SelectPalObj(CPalObj* pObj, BOOL bAdd, BOOL bFullRedraw) override;
    void DeselectPalObj(CPalObj* pObj, BOOL bFullRedraw) override;
    BOOL IsDragScrolling() override { return m_bDragScrolling; }
    BOOL IsDrawingTool() override { return FALSE; }

    // Sets up page-unit mapping on a device context.
    void Prepare(CDC& dc);
    MemCanvas& Canvas() { return m_canvas; }
    // Keeps the selection in page order, bottom first, as the real view does.
    void SetPage(CPalPaper* pPaper) { m_pPaper = pPaper; }

    BOOL m_bDragScrolling = FALSE;
    std::vector<CPalObj*> m_invalidated;

private:
    MemCanvas m_canvas;
    CDC m_mapDC; // conversions go through a DC of their own, whatever is drawn on the canvas
    int m_zoom;
    CPoint m_origin;
    CObList m_selection;
    CPalPaper* m_pPaper = nullptr;
    int m_nPrepared = 0;
    int m_nSaved = 0;
};

// A picture object as the page's culling sees it: kind 7, covering its rectangle; counts draws.
class StandInPicture : public CPalObj {
public:
    StandInPicture(int l, int t, int r, int b, BOOL bOpaque = TRUE);
    int GetKind() const override { return kKindImage; }
    BOOL IsOpaqueContent() const override { return m_bOpaque; }
    void DrawShape(CDC* pDC, const CRect& rect) override;
    BOOL m_bOpaque;
    int m_nDraws = 0;
};

// A rectangle at the given place, as the tools make it.
CPalObj* MakeRect(CPalPaper* pPaper, int l, int t, int r, int b);

} // namespace doctest
