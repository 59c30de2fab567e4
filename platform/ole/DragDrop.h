// Drag and drop between windows and with other programs, on the toolkit's: a window registers a
// drop target that hears a drag passing over it and takes the drop; a data source runs a drag of
// its data, with a drop source deciding at every change of keys and buttons whether it goes on.
// Data travels as it does on the clipboard, so the source's formats are read back unchanged by a
// target in the program, and as file URLs and text by other programs.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ole/DataObject.h"
#include "platform/ole/Variant.h"
#include "platform/window/CmdTarget.h"
#include "platform/window/Messages.h"

class CWnd;

using DROPEFFECT = DWORD;
constexpr DROPEFFECT DROPEFFECT_NONE = 0;
constexpr DROPEFFECT DROPEFFECT_COPY = 1;
constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
constexpr DROPEFFECT DROPEFFECT_LINK = 4;
constexpr DROPEFFECT DROPEFFECT_SCROLL = 0x80000000u;

constexpr SCODE DRAGDROP_S_DROP = 0x00040100;
constexpr SCODE DRAGDROP_S_CANCEL = 0x00040101;
constexpr SCODE DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;

// The Alt key in a drag's key state (the other MK_ flags are the mouse messages').
constexpr DWORD MK_ALT = 0x0020;

class COleDropSource : public CCmdTarget {
    DECLARE_DYNAMIC(COleDropSource)
public:
    COleDropSource() = default;

    // Asked at every change of keys and buttons: Escape or the other button cancels, releasing
    // the button that drags drops, otherwise the drag goes on (S_OK).
    virtual SCODE QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState);
    // Told the effect the target under the pointer answered.
    virtual SCODE GiveFeedback(DROPEFFECT dropEffect);
    // Whether the drag starts; the caller has already seen the pointer move with the button down.
    virtual BOOL OnBeginDrag(CWnd* pWnd);

    // The button whose release drops and the one whose press cancels (MK_ flags), set when the
    // drag starts from the buttons then held.
    DWORD m_dwButtonDrop = MK_LBUTTON;
    DWORD m_dwButtonCancel = MK_RBUTTON;
};

class COleDropTarget : public CCmdTarget {
    DECLARE_DYNAMIC(COleDropTarget)
public:
    COleDropTarget();
    ~COleDropTarget() override;
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;

    // Drags over the window's client area come here from now on; FALSE for a window that is not
    // live or a target already registered.
    BOOL Register(CWnd* pWnd);
    // The window takes no more drops (also when the target goes).
    virtual void Revoke();

    // Points are in the window's client pixels, key states MK_ flags.
    virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    // Called with the effect the last drag-over answered (brought within what the source allows);
    // FALSE when nothing was taken.
    virtual BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    virtual void OnDragLeave(CWnd* pWnd);
    // Asked before each drag-over; an effect other than none replaces the drag-over's.
    virtual DROPEFFECT OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point);

    struct Impl;

private:
    std::unique_ptr<Impl> m_p;
};

// A drag run by steps instead of the pointer, for displays without one: each step puts the
// pointer at a screen point with the key state (MK_ flags; a step without the dragging button is
// its release) and Escape pressed or not. Targets hear the steps as the toolkit's drag events on
// their windows. The next DoDragDrop of the thread runs them; a drag whose steps run out without a
// drop is cancelled.
struct MvDragStep {
    POINT pt;
    DWORD keyState;
    BOOL escape;
};
void MvScriptNextDrag(std::vector<MvDragStep> steps);
