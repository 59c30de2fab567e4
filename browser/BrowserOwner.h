// What the browser panel asks of the windows that embed it. Each embedding window stores itself
// in its slot before creating the panel; a click or a double-click on a file goes to the first
// slot that is set, in the order the panel keeps for that gesture.
#pragma once

#include "platform/Afx.h"

enum BrowserOwnerSlot {
    slotEffectGallery = 0,
    slotFrame,
    slotBlend,
    slotBackground,
    slotPicker,
    slotColorEffect,
    slotLayers,
    slotBrowserPane,
    kBrowserOwnerSlots,
};

class CBrowserOwner {
public:
    virtual ~CBrowserOwner() = default;
    virtual void ApplyVariant(int index) {}                 // effect gallery
    virtual void SetFrameFile(const CString& path) {}       // frame dialog
    virtual void SetMaskFile(const CString& path) {}        // blend dialog
    virtual void SetPickedPath(const CString& path) {}      // background dialog, picker page
    virtual void RefreshPreview() {}                        // background dialog
    virtual void SelectPreview(int index) {}                // colour effect dialog
    virtual void ApplySelectionToView() {}                  // layers pane
    virtual BOOL IsObjectSelected(int index) { return FALSE; } // layers pane: the page's objects
    virtual int FirstSelectedObjectItem() { return -1; }       // layers pane: its item, -1 none
    virtual BOOL HandleShortcutKeys(MSG* pMsg) { return FALSE; } // layers pane: the view's edit keys
    virtual void CloseWithOK() {}                           // the embedding dialog's OK
    // Browser pane: the main window's browse mode, its preview pane and the active view.
    virtual BOOL IsBrowseMode() { return FALSE; }
    virtual void ShowPicture(const CString& path) {}
    // Browser pane: the preview empty (its folder is no longer the one shown).
    virtual void ClearPicture() {}
    virtual void InsertImageFile(const CString& path) {}
    // Browser pane: the picture opened for cutting out, as File > Open opens it.
    virtual void EditPicture(const CString& path) {}
    // Browser pane: the slide show ended (the preview's button too); a line on the status bar.
    virtual void EndSlideShow() {}
    virtual void ShowStatus(const CString& text) {}
};
