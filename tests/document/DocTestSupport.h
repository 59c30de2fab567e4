// Stand-ins for the document and the page view that the page and its objects talk to: a
// document with a paper size and an undo list that records steps, and a view that maps page
// units to pixels at 96 pixels per inch and a zoom, drawing into a memory device context.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/PalObj.h"
#include "document/PalPaper.h"
#include "document/PalDoc.h"
#include "view/PalView.h"
#include "platform/Afx.h"

namespace doctest {

// The editor's document with one page of 850 x 1100; counts the changes it is told of.
class TestDoc : public CPalDoc {
public:
    TestDoc();
    ~TestDoc() override;

    void SetModifiedFlag(BOOL bModified = TRUE) override
    {
        m_nModified += bModified ? 1 : 0;
        CPalDoc::SetModifiedFlag(bModified);
    }
    CPalPaper& Paper() { return *m_pCurPaper; }
    void SetPaperSize(CSize size);
    // Records oldest first.
    int UndoCount() { return GetUndoCount(); }
    CPalUndo& UndoAt(int i) { return *GetUndoRecord(GetUndoCount() - 1 - i); }
    std::vector<CPalObj*> UndoObjects(int i);

    int m_nModified = 0;
    // The document the next view is made for.
    static TestDoc* s_pLatest;
};

// The device context of a window's client picture, mapped as the page view maps it; white to
// begin with. Pixels are read in device pixels whatever the mapping.
class MemCanvas {
public:
    MemCanvas(CPalView* pView, int width, int height);
    ~MemCanvas();
    CDC& DC() { return m_dc; }
    COLORREF Pixel(int x, int y);
    // All pixels, row by row.
    std::vector<COLORREF> Pixels();
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    int m_width, m_height;
    CClientDC m_dc;
};

class TestView {
public:
    TestView(int width, int height, int zoom = 100, CPoint origin = CPoint(0, 0));
    ~TestView();
    TestView(const TestView&) = delete;
    TestView& operator=(const TestView&) = delete;

    operator CPalView*() { return m_pView; }
    CPalView* operator&() { return m_pView; }
    CPalView* operator->() { return m_pView; }
    CObList& GetSelection() { return m_pView->m_selection; }
    void SelectPalObj(CPalObj* pObj, BOOL bAdd, BOOL bFullRedraw) { m_pView->SelectPalObj(pObj, bAdd, bFullRedraw); }
    void SetPage(CPalPaper* /*pPaper*/) {}
    MemCanvas& Canvas() { return *m_pCanvas; }

private:
    CFrameWnd* m_pFrame = nullptr;
    CPalView* m_pView = nullptr;
    std::unique_ptr<MemCanvas> m_pCanvas;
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
