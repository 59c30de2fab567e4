// Embedding: what a container and an embedded object ask of each other. The object is drawn,
// sized in HIMETRIC (0.01 mm), activated in place inside a container window and closed; the
// container gives the window and the place, and hears about changes.
#pragma once

#include <vector>

#include "platform/base/String.h"
#include "platform/ole/Unknown.h"

inline constexpr IID IID_IOleObject = {0x00000112, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleClientSite = {0x00000118, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceObject = {0x00000113, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IViewObject = {0x0000010D, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct SIZEL {
    LONG cx;
    LONG cy;
};
using LPSIZEL = SIZEL*;

// Verbs.
constexpr LONG OLEIVERB_PRIMARY = 0;
constexpr LONG OLEIVERB_SHOW = -1;
constexpr LONG OLEIVERB_OPEN = -2;
constexpr LONG OLEIVERB_HIDE = -3;
constexpr LONG OLEIVERB_UIACTIVATE = -4;
constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
constexpr LONG OLEIVERB_PROPERTIES = -7;

// One verb an object offers for its container's menu: its number for DoVerb, the item's text
// and the item's MF_ state.
struct OLEVERB {
    LONG lVerb = 0;
    CString strName;
    UINT fuFlags = 0;
};

// Which of an object's type names: the full one, or the short one a menu shows.
constexpr DWORD USERCLASSTYPE_FULL = 1;
constexpr DWORD USERCLASSTYPE_SHORT = 2;

using OLECLOSE = DWORD;
constexpr OLECLOSE OLECLOSE_SAVEIFDIRTY = 0;
constexpr OLECLOSE OLECLOSE_NOSAVE = 1;
constexpr OLECLOSE OLECLOSE_PROMPTSAVE = 2;

using DVASPECT = DWORD;
constexpr DVASPECT DVASPECT_CONTENT = 1;

constexpr HRESULT OLE_E_NOTRUNNING = static_cast<HRESULT>(0x80040005u);
constexpr HRESULT OLE_E_NOCONNECTION = static_cast<HRESULT>(0x80040004u);
constexpr HRESULT OLEOBJ_S_INVALIDVERB = static_cast<HRESULT>(0x00040180u);
constexpr HRESULT OLEOBJ_E_NOVERBS = static_cast<HRESULT>(0x80040180u);

// The container's side, one per embedded object.
class IOleClientSite : public IUnknown {
public:
    // The object asks to have its state saved (a close that keeps changes).
    virtual HRESULT SaveObject() = 0;
    // In-place activation: the window to become a child of, and the place in its client area.
    virtual HRESULT GetWindowContext(HWND* phwndParent, RECT* prcPosRect) = 0;
    // TRUE: the container takes the object's window as its own child (a control on a dialog);
    // FALSE: the object puts a window of its own in between, placed where the container says,
    // so the container window is the object window's grandparent (an item in a view).
    virtual BOOL MessageReflect() = 0;
    virtual HRESULT OnInPlaceActivate() = 0;
    virtual HRESULT OnUIActivate() = 0;
    virtual HRESULT OnUIDeactivate(BOOL fUndoable) = 0;
    virtual HRESULT OnInPlaceDeactivate() = 0;
    // The object asks for another place (client pixels of the container window).
    virtual HRESULT OnPosRectChange(LPCRECT lprcPosRect) = 0;
    // What the object shows changed / its extent or state changed.
    virtual void OnViewChange(DVASPECT dwAspect) = 0;
    virtual void OnDataChange() = 0;

protected:
    ~IOleClientSite() = default;
};
using LPOLECLIENTSITE = IOleClientSite*;

class IOleObject : public IUnknown {
public:
    virtual HRESULT SetClientSite(IOleClientSite* pClientSite) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** ppClientSite) = 0;
    // Primary, show and UI-activate activate in place and take the user interface; in-place
    // activate leaves the user interface to the container; hide hides the window.
    virtual HRESULT DoVerb(LONG iVerb, IOleClientSite* pActiveSite) = 0;
    // Deactivates; with OLECLOSE_SAVEIFDIRTY a modified object asks its site to be saved first.
    virtual HRESULT Close(OLECLOSE dwSaveOption) = 0;
    virtual HRESULT SetExtent(DVASPECT dwDrawAspect, SIZEL* psizel) = 0;
    virtual HRESULT GetExtent(DVASPECT dwDrawAspect, SIZEL* psizel) = 0;
    virtual HRESULT GetMiscStatus(DVASPECT dwAspect, DWORD* pdwStatus) = 0;
    virtual HRESULT GetUserClassID(CLSID* pClsid) = 0;
    // The verbs for the container's menu, in the order to show them; OLEOBJ_E_NOVERBS when none.
    virtual HRESULT EnumVerbs(std::vector<OLEVERB>* pVerbs) = 0;
    // The name of the object's type as users read it; E_FAIL when it has none.
    virtual HRESULT GetUserType(DWORD dwFormOfType, CString* pstrUserType) = 0;

protected:
    ~IOleObject() = default;
};
using LPOLEOBJECT = IOleObject*;

class IOleInPlaceObject : public IUnknown {
public:
    // Gives up the user interface, then (InPlaceDeactivate) the window.
    virtual HRESULT UIDeactivate() = 0;
    virtual HRESULT InPlaceDeactivate() = 0;
    // The container moved the object: new place in the container window's client area.
    virtual HRESULT SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) = 0;
    // The object's own window while it is active in place; E_FAIL without one.
    virtual HRESULT GetWindow(HWND* phwnd) = 0;

protected:
    ~IOleInPlaceObject() = default;
};
using LPOLEINPLACEOBJECT = IOleInPlaceObject*;

class IViewObject : public IUnknown {
public:
    // Draws the object into the context, scaled to the bounds (logical units of hdcDraw).
    virtual HRESULT Draw(DVASPECT dwDrawAspect, HDC hdcDraw, LPCRECT lprcBounds) = 0;

protected:
    ~IViewObject() = default;
};
using LPVIEWOBJECT = IViewObject*;
