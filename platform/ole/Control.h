// Controls: a window that is also an embedded object. It answers calls through its dispatch
// map, fires events through its connection point, keeps its extent in HIMETRIC, draws itself
// (into its window while active, into the container's context or a recording otherwise), is
// activated in place by its container and keeps its state in a storage through Serialize.
#pragma once

#include <memory>

#include "platform/base/Geometry.h"
#include "platform/ole/Connection.h"
#include "platform/ole/OleObject.h"
#include "platform/ole/Persist.h"
#include "platform/ole/TypeInfo.h"
#include "platform/window/Wnd.h"

class CDC;
class CArchive;

// The events a control declares: name, DISPID and VTS_ argument codes.
struct AFX_EVENTMAP_ENTRY {
    LPCSTR pszName;
    DISPID dispid;
    LPCSTR pbParams;
};
struct AFX_EVENTMAP {
    const AFX_EVENTMAP* pBaseMap;
    const AFX_EVENTMAP_ENTRY* lpEntries;
};

#define DECLARE_EVENT_MAP()                                                                                  \
private:                                                                                                     \
    static const AFX_EVENTMAP_ENTRY _eventEntries[];                                                         \
                                                                                                             \
protected:                                                                                                   \
    static const AFX_EVENTMAP eventMap;                                                                      \
    const AFX_EVENTMAP* GetEventMap() const override;

#define BEGIN_EVENT_MAP(theClass, baseClass)                                                                 \
    const AFX_EVENTMAP* theClass::GetEventMap() const                                                        \
    {                                                                                                        \
        return &theClass::eventMap;                                                                          \
    }                                                                                                        \
    const AFX_EVENTMAP theClass::eventMap = {&baseClass::eventMap, &theClass::_eventEntries[0]};             \
    const AFX_EVENTMAP_ENTRY theClass::_eventEntries[] = {
// pfnFire names the class's firing function; the entry records name, DISPID and arguments.
#define EVENT_CUSTOM_ID(pszName, dispid, pfnFire, vtsParams) {pszName, dispid, vtsParams},
#define END_EVENT_MAP()                                                                                      \
    {                                                                                                        \
        nullptr, DISPID_UNKNOWN, nullptr                                                                     \
    }                                                                                                        \
    }                                                                                                        \
    ;

// Pixels of the screen per inch, for extents given in pixels.
constexpr int OLE_PIXELS_PER_INCH = 96;
constexpr LONG HIMETRIC_PER_INCH = 2540;

class COleControl : public CWnd,
                    public COleObjectRoot,
                    public IDispatch,
                    public IConnectionPointContainer,
                    public IProvideClassInfo,
                    public IPersistStorage,
                    public IOleObject,
                    public IOleInPlaceObject,
                    public IViewObject {
    DECLARE_DYNAMIC(COleControl)
public:
    enum ControlFlags {
        fastBeginPaint = 0x0001,
        clipPaintDC = 0x0002,
        pointerInactive = 0x0004,
        noFlickerActivate = 0x0008,
        windowlessActivate = 0x0010,
        canOptimizeDraw = 0x0020,
    };

    // The verb numbers of the two standard verbs a control declares (DoVerb): Edit opens the control
    // in place with its user interface, Properties shows its property pages.
    static constexpr LONG kVerbEdit = 0;
    static constexpr LONG kVerbProperties = 1;

    COleControl();
    ~COleControl() override;

    // The dispatch interface and the event interface (the default source of the class).
    void InitializeIIDs(const IID* piidPrimary, const IID* piidEvents);
    // Calls every advised sink before returning (arguments as for COleDispatchDriver::InvokeHelper).
    // An event the event map declares with other argument codes is refused with COleException
    // (DISP_E_TYPEMISMATCH) before any argument is read.
    void FireEvent(DISPID dispid, const BYTE* pbParams, ...);
    const AFX_EVENTMAP_ENTRY* FindEvent(DISPID dispid) const;

    void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }
    BOOL IsModified() const { return m_bModified; }
    // Repaints the window while active; otherwise tells the container that the look changed.
    void InvalidateControl(LPCRECT lpRect = nullptr, BOOL bErase = TRUE);

    // Extent in HIMETRIC; the container hears of a change.
    virtual BOOL OnSetExtent(LPSIZEL lpSizeL);
    void SetInitialSize(int cxPixels, int cyPixels);
    void GetControlSize(int* pcx, int* pcy) const;
    // The control's place in the container window (client pixels); FALSE when not active.
    BOOL GetRectInContainer(LPRECT lpRect);
    // Asks the container for another place; FALSE when it refuses or the control is not active.
    BOOL SetRectInContainer(LPCRECT lpRect);
    BOOL IsUIActive() const { return m_bUIActive; }
    BOOL IsInPlaceActive() const { return m_bInPlaceActive; }

    // Overridables.
    virtual void OnDraw(CDC* pDC, const CRect& rcBounds, const CRect& rcInvalid);
    // Drawing into a recording; by default the same as OnDraw.
    virtual void OnDrawMetafile(CDC* pDC, const CRect& rcBounds);
    virtual void OnSetClientSite();
    virtual void OnShowToolBars();
    virtual void OnHideToolBars();
    // Creates the window inside the container (bUIActivate: and takes the user interface).
    virtual HRESULT OnActivateInPlace(BOOL bUIActivate, MSG* pMsg);
    virtual DWORD GetControlFlags();
    virtual DWORD GetMiscStatus();
    // The verbs the control declares for its container's menu; the base declares none.
    virtual void OnEnumVerbs(std::vector<OLEVERB>& verbs);
    // Edit and Properties, run by the base class, for a control to declare.
    static void AddStandardVerbs(std::vector<OLEVERB>& verbs);
    // Shows the control's property pages; without pages there is nothing to show, which is no
    // failure. FALSE when pages could not be shown.
    virtual BOOL OnProperties();
    // The type name users read (the container's menu); empty when the control gives none.
    virtual CString GetUserTypeName();
    // The persistent state; the base writes version, extent and stock properties.
    void Serialize(CArchive& ar) override;
    DWORD SerializeVersion(CArchive& ar, DWORD dwVersionDefault, BOOL bConvert = TRUE);
    void SerializeExtent(CArchive& ar);
    // No stock property is kept: the record holds an empty set, and a record naming any is refused.
    void SerializeStockProps(CArchive& ar);

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override;
    // IDispatch
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                          DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
    // IConnectionPointContainer
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;
    // IProvideClassInfo
    HRESULT GetClassInfo(ITypeInfo** ppTI) override;
    // IPersistStorage (GetClassID is the derived class's)
    HRESULT IsDirty() override;
    HRESULT InitNew(IStorage* pStg) override;
    HRESULT Load(IStorage* pStg) override;
    HRESULT Save(IStorage* pStgSave, BOOL fSameAsLoad) override;
    HRESULT SaveCompleted(IStorage* pStgNew) override;
    // IOleObject
    HRESULT SetClientSite(IOleClientSite* pClientSite) override;
    HRESULT GetClientSite(IOleClientSite** ppClientSite) override;
    HRESULT DoVerb(LONG iVerb, IOleClientSite* pActiveSite) override;
    HRESULT Close(OLECLOSE dwSaveOption) override;
    HRESULT SetExtent(DVASPECT dwDrawAspect, SIZEL* psizel) override;
    HRESULT GetExtent(DVASPECT dwDrawAspect, SIZEL* psizel) override;
    HRESULT GetMiscStatus(DVASPECT dwAspect, DWORD* pdwStatus) override;
    HRESULT GetUserClassID(CLSID* pClsid) override;
    HRESULT EnumVerbs(std::vector<OLEVERB>* pVerbs) override;
    HRESULT GetUserType(DWORD dwFormOfType, CString* pstrUserType) override;
    // IOleInPlaceObject
    HRESULT UIDeactivate() override;
    HRESULT InPlaceDeactivate() override;
    HRESULT SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) override;
    HRESULT GetWindow(HWND* phwnd) override;
    // IViewObject
    HRESULT Draw(DVASPECT dwDrawAspect, HDC hdcDraw, LPCRECT lprcBounds) override;

protected:
    static const AFX_EVENTMAP eventMap;
    virtual const AFX_EVENTMAP* GetEventMap() const;

    void OnPaint();
    void OnFinalRelease() override;
    void DestroyControlWindows();
    // The window the container places: the one in between, or the control's own.
    CWnd* PlacingWindow();
    // Puts the placing window where the container wants the control, its border around.
    void MovePlacingWindow(const CRect& place);
    // While UI-active the control's window has a hatched border, the size of a tracker's handles,
    // outside its place; presses on it are the control's non-client input.
    void ShowActiveBorder(BOOL bShow);
    static constexpr int kActiveBorder = 5;

    SIZEL m_sizeExtent{};
    IOleClientSite* m_pClientSite = nullptr;
    BOOL m_bModified = FALSE;
    BOOL m_bInPlaceActive = FALSE;
    BOOL m_bUIActive = FALSE;
    IID m_iidPrimary{};
    IID m_iidEvents{};
    std::unique_ptr<CConnectionPoint> m_pEvents;
    // While active in place: the window between the container's window and the control's, placed
    // where the container wants the control, so that the container window is the control's
    // grandparent.
    std::unique_ptr<CWnd> m_pReflect;

    DECLARE_MESSAGE_MAP()
};
