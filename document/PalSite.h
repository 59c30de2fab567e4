// What page objects and the page need of the view that shows them and of the document that owns
// them. The page view and the document implement these; the page and its objects call nothing
// else of theirs, so they can be driven by any view or document that answers the same way.
#pragma once

#include <vector>

#include "platform/Afx.h"
#include "platform/gdi/Dc.h"

class CPalObj;
class CPalPaper;

// Update hints the page sends through the document.
constexpr LPARAM HINT_PAGE_LAYOUT = 0;
constexpr LPARAM HINT_OBJECT_CHANGED = 1;
constexpr LPARAM HINT_SELECTION_HANDLES = 2;
constexpr LPARAM HINT_OBJECTS_REMOVED = 3;
constexpr LPARAM HINT_OLE_OBJECTS = 4;

// Undo record kinds the page creates.
constexpr int UNDO_ADD = 1;
constexpr int UNDO_GROUP = 10;
constexpr int UNDO_UNGROUP = 11;
constexpr int UNDO_TO_FRONT = 29;
constexpr int UNDO_TO_BACK = 30;
constexpr int UNDO_FORWARD = 31;
constexpr int UNDO_BACKWARD = 32;

class IPalViewSite {
public:
    virtual ~IPalViewSite() = default;

    // Page units to client pixels and back, at the view's zoom and page origin.
    virtual void PageToClient(CPoint& pt) = 0;
    virtual void PageToClient(CRect& rect) = 0; // normalised afterwards
    virtual void ClientToPage(CPoint& pt) = 0;
    virtual void ClientToPage(CRect& rect) = 0;
    // A client device context prepared for page units; given back with ReleasePreparedDC.
    virtual CDC* GetPreparedDC() = 0;
    virtual void ReleasePreparedDC(CDC* pDC) = 0;
    virtual void InvalidatePalObj(CPalObj* pObj, BOOL bErase, BOOL bHandlesOnly) = 0;

    // The selection, bottom first.
    virtual CObList& GetSelection() = 0;
    virtual void SelectPalObj(CPalObj* pObj, BOOL bAdd, BOOL bFullRedraw) = 0;
    virtual void DeselectPalObj(CPalObj* pObj, BOOL bFullRedraw) = 0;
    // The view scrolls during a drag.
    virtual BOOL IsDragScrolling() = 0;
    // The current tool draws new shapes (rectangle, ellipse or line).
    virtual BOOL IsDrawingTool() = 0;
};

// One step the page hands to the document's undo list. The record takes over the objects it is
// given where they left the page (a dissolved group).
struct CPalUndoStep {
    int nKind = 0;
    CPalPaper* pPaper = nullptr;
    CPalObj* pObject = nullptr;    // the added object, the new group or the dissolved group
    std::vector<CPalObj*> objects; // the objects of a z-order step, in selection order
    std::vector<int> indexes;      // the z-order indexes the record keeps, in its order
};

class IPalDocSite {
public:
    virtual ~IPalDocSite() = default;

    virtual CSize GetPaperSize() = 0;
    virtual void SetModifiedFlag(BOOL bModified = TRUE) = 0;
    // The document's update of all views but the sender, with a hint.
    virtual void UpdatePageViews(IPalViewSite* pSender, LPARAM lHint, CObject* pHint) = 0;
    // Drops the records that were undone, pushes one for the step and keeps at most 20.
    virtual void PushUndo(CPalUndoStep& step) = 0;
    // The page that objects read from an archive of this document belong to.
    virtual CPalPaper* GetCurrentPaper() = 0;
};
