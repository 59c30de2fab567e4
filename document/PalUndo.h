// One editing step on the page objects, kept by the document so that it can be undone and redone:
// either the record reverses the step itself (objects it took off the page, geometry snapshots to
// swap with) or it asks the hosted control to undo or redo its own step.
#pragma once

#include <vector>

#include "platform/Afx.h"

class CPalDoc;
class CPalObj;
class CPalPaper;
class CPalView;

// Record kinds.
constexpr int UNDO_ADD = 1;
constexpr int UNDO_DELETE = 2;
constexpr int UNDO_PASTE = 3;
constexpr int UNDO_MOVE = 7;
constexpr int UNDO_ROTATE = 8;
constexpr int UNDO_RESIZE = 9;
constexpr int UNDO_GROUP = 10;
constexpr int UNDO_UNGROUP = 11;
constexpr int UNDO_EDIT_IMAGE = 16;
constexpr int UNDO_CLOSE_IMAGE = 17;
constexpr int UNDO_EDIT_TEXT = 18;
constexpr int UNDO_CLOSE_TEXT = 19;
constexpr int UNDO_STYLE = 21;
constexpr int UNDO_TEXT_TO_PICTURE = 22;
constexpr int UNDO_TO_FRONT = 29;
constexpr int UNDO_TO_BACK = 30;
constexpr int UNDO_FORWARD = 31;
constexpr int UNDO_BACKWARD = 32;
constexpr int UNDO_ARRANGE = 34;
constexpr int UNDO_FLIP = 37;
constexpr int UNDO_IMAGE_OPERATION = 38;
// The object properties dialog: place, size, angle and appearance of one object at once.
constexpr int UNDO_PROPERTIES = 39;

// A hosted-control object as it was at one moment: its control's saved state and its box.
struct CPalControlState {
    std::vector<BYTE> bytes; // empty: nothing was kept
    CRect rect;
    CSize extent;
};

// What a record needs of a hosted-control object. The hosting object answers these; a record
// reaches the control through nothing else.
class CPalHostedControl {
public:
    virtual ~CPalHostedControl() = default;
    // The object's item is in-place active in the view.
    virtual BOOL IsItemInPlaceActive(CPalView* pView) = 0;
    // Opens the object in the view with its primary verb.
    virtual void DoPrimaryVerb(CPalView* pView) = 0;
    // Closes the object's control without saving.
    virtual void CloseWithoutSaving() = 0;
    // The control's own menu command by code (27 undo, 28 redo, 35 empty its redo list).
    virtual void CallMenuCom(int nCode) = 0;
    // Drops the rendering cached for the page.
    virtual void DropCachedRendering() = 0;
    // The object as it is now; FALSE when its control cannot tell.
    virtual BOOL SaveState(CPalControlState& state) = 0;
    // The object becomes what it was; FALSE, nothing changed, when its control refuses it.
    virtual BOOL RestoreState(const CPalControlState& state) = 0;
};

// An in-place item of the page names the page object it shows.
class CPalItemLink {
public:
    virtual ~CPalItemLink() = default;
    virtual CPalObj* GetPalObj() const = 0;
};

class CPalUndo : public CObject {
    DECLARE_DYNAMIC(CPalUndo)
public:
    // Codes of the hosted control's menu commands.
    static constexpr int kControlUndo = 27;
    static constexpr int kControlRedo = 28;
    static constexpr int kControlEmptyRedo = 35;

    explicit CPalUndo(int nKind);
    ~CPalUndo() override;
    CPalUndo(const CPalUndo&) = delete;
    CPalUndo& operator=(const CPalUndo&) = delete;

    // The string number of a kind's name; 0 for an unknown kind.
    static int NameOfKind(int nKind);

    BOOL Undo();
    BOOL Redo();
    // Frees what an undone record owns; the document calls it before deleting a dropped record.
    void FreeAsUndone();

    // Fills document, page and page index from the document's current page.
    void SetPageOf(CPalDoc* pDoc);

public:
    int m_nName;
    CPalDoc* m_pDocument;
    int m_nKind;
    int m_nPage;
    CPalObj* m_pObject;
    CObList m_objects;
    CPalPaper* m_pPaper;
    CObList* m_pSnapshots;
    std::vector<int> m_indexes;
    // Kind 18: the text object's state on the other side of its editing.
    CPalControlState m_stateOther;

private:
    BOOL m_bUndone; // the step is undone: the record owns what the undo took off the page
    CPalView* ActiveView() const;
    void SelectPage();
    // Runs swap on each object with its snapshot between two repaints; bSelect adds the objects
    // to the selection.
    template <class Swap>
    void SwapWithSnapshots(CPalView* pView, BOOL bSelect, Swap swap);
    // Kinds 7, 9, 34: swaps each object's geometry with its snapshot.
    void SwapGeometry(CPalView* pView);
    void SwapAngles(CPalView* pView);
    // Kind 39: geometry, angle and appearance together.
    void SwapProperties(CPalView* pView);
    void SwapFlips(CPalView* pView);
    void SwapAppearance(CPalView* pView);
    // Puts the objects back at their recorded indexes, last first, and adds them to the selection.
    void InsertObjects(CPalView* pView);
    void TakeObjectsOff(CPalView* pView);
    // Dissolves the group into its children (undo of a group, redo of an ungroup).
    void DissolveGroup(CPalView* pView, int nFirstChildIndex);
    // Rebuilds the group from the snapshot (redo of a group, undo of an ungroup).
    void RebuildGroup(CPalView* pView);
    void RestoreZOrder(CPalView* pView);
    void RepeatZOrder(CPalView* pView);
    void TextToPicture(CPalView* pView, BOOL bUndo);
    void ControlStep(CPalView* pView, int nCode);
    void OpenControl(CPalView* pView, BOOL bBringIntoView);
    void CloseControl(CPalView* pView, BOOL bInvalidate);
    // Kind 18: the text as it was when its editing opened and the text now trade places, so that
    // undo past the editing gives the text back as it was and redo gives the edit back.
    void SwapEditedText(CPalView* pView);
    CPalHostedControl* Hosted() const;
    // The bodies of Undo and Redo by kind; bUndo tells the direction.
    BOOL Run(BOOL bUndo);
    // Deletes the objects of a list, emptying it.
    static void DeleteObjects(CObList& list);
    // Frees a group's child list and the group, leaving the children alone.
    static void FreeGroupShell(CPalObj* pGroup);
};
