// A control created as a child window of a container window (a dialog or a pane) by class id:
// the site the control talks to, the control's window and its IDispatch for calls by DISPID.
#pragma once

#include <typeinfo>

#include "platform/ole/Control.h"

// Event sink maps: a window that holds controls lists, per control id and event DISPID, the
// member that handles the event; the control's site calls it while the control fires.
struct AFX_EVENTSINKMAP_ENTRY;
namespace mvole {
// Calls one handler with the event's arguments converted to their declared types.
using SinkThunk = void (*)(CWnd* pThis, VARIANT* args);
} // namespace mvole

struct AFX_EVENTSINKMAP_ENTRY {
    UINT nCtrlID; // 0 ends the map
    DISPID dispid;
    LPCSTR lpszParams;
    mvole::SinkThunk pfn;
};
struct AFX_EVENTSINKMAP {
    const std::type_info* pBaseType;
    const AFX_EVENTSINKMAP_ENTRY* lpEntries;
};

namespace mvole {
// Maps are found by the dynamic type of the window holding the control.
struct EventSinkRegistrar {
    EventSinkRegistrar(const std::type_info& type, const AFX_EVENTSINKMAP* map);
};
const AFX_EVENTSINKMAP_ENTRY* FindEventSinkEntry(CWnd* pContainer, UINT nCtrlID, DISPID dispid);

template <auto Pfn, size_t... I> void CallSink(CWnd* pThis, VARIANT* args, std::index_sequence<I...>)
{
    using T = MemberTraits<decltype(Pfn)>;
    auto* obj = static_cast<typename T::Class*>(pThis);
    (obj->*Pfn)(ArgFrom<std::tuple_element_t<I, typename T::Args>>(args[I])...);
}
template <auto Pfn> void SinkThunkOf(CWnd* pThis, VARIANT* args)
{
    using T = MemberTraits<decltype(Pfn)>;
    CallSink<Pfn>(pThis, args, std::make_index_sequence<std::tuple_size_v<typename T::Args>>());
}
// The handler's thunk, checked at compile time against the VTS_ list (its result is ignored).
template <auto Pfn> consteval SinkThunk EventSinkThunk(LPCSTR params)
{
    using T = MemberTraits<decltype(Pfn)>;
    using Args = typename T::Args;
    if (!ArgsFit<Args>(params, std::make_index_sequence<std::tuple_size_v<Args>>()))
        DispatchMapEntryDoesNotFitItsMember();
    return &SinkThunkOf<Pfn>;
}
} // namespace mvole

#define DECLARE_EVENTSINK_MAP()                                                                              \
private:                                                                                                     \
    static const AFX_EVENTSINKMAP_ENTRY _eventsinkEntries[];                                                 \
    static const AFX_EVENTSINKMAP eventsinkMap;                                                              \
    static const mvole::EventSinkRegistrar _eventsinkRegistrar;                                              \
                                                                                                             \
protected:

#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                                             \
    const AFX_EVENTSINKMAP theClass::eventsinkMap = {&typeid(baseClass), &theClass::_eventsinkEntries[0]};   \
    const mvole::EventSinkRegistrar theClass::_eventsinkRegistrar(typeid(theClass),                          \
                                                                  &theClass::eventsinkMap);                  \
    const AFX_EVENTSINKMAP_ENTRY theClass::_eventsinkEntries[] = {

#define ON_EVENT(theClass, id, dispid, pfnHandler, vtsParams)                                                \
    {static_cast<UINT>(id), dispid, vtsParams, mvole::EventSinkThunk<&theClass::pfnHandler>(vtsParams)},

#define END_EVENTSINK_MAP()                                                                                  \
    {                                                                                                        \
        0, DISPID_UNKNOWN, nullptr, nullptr                                                                  \
    }                                                                                                        \
    }                                                                                                        \
    ;

class COleControlSite : public COleObjectRoot, public IOleClientSite {
public:
    explicit COleControlSite(CWnd* pContainer);
    ~COleControlSite() override;
    COleControlSite(const COleControlSite&) = delete;
    COleControlSite& operator=(const COleControlSite&) = delete;

    // Creates the control of a registered class, active in place as a child of the container
    // at rect (client pixels) with the given id; S_OK or the failure's status.
    HRESULT CreateControl(REFCLSID clsid, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, UINT nID);
    // The control's window; null before creation and after DestroyControl.
    CWnd* GetControlWnd() const { return m_pControlWnd; }
    // Calls by DISPID, as COleDispatchDriver::InvokeHelper (throws on failure).
    void InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                       va_list argList);
    void InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...);
    // Deactivates and releases the control (its window goes).
    void DestroyControl();
    // Runs the container's handler for an event of this control; FALSE when it has none.
    BOOL OnEvent(DISPID dispid, DISPPARAMS* pDispParams);

    LPOLEOBJECT m_pObject = nullptr;
    COleDispatchDriver m_dispDriver;

    // COM
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override;
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // IOleClientSite
    HRESULT SaveObject() override;
    HRESULT GetWindowContext(HWND* phwndParent, RECT* prcPosRect) override;
    BOOL MessageReflect() override { return TRUE; }
    HRESULT OnInPlaceActivate() override;
    HRESULT OnUIActivate() override;
    HRESULT OnUIDeactivate(BOOL fUndoable) override;
    HRESULT OnInPlaceDeactivate() override;
    HRESULT OnPosRectChange(LPCRECT lprcPosRect) override;
    void OnViewChange(DVASPECT dwAspect) override;
    void OnDataChange() override;

protected:
    // The site lives as long as its owner keeps it; references only count.
    void OnFinalRelease() override {}

    // Receives the control's events and hands them to OnEvent.
    class XEventSink : public IDispatch {
    public:
        HRESULT QueryInterface(REFIID riid, void** ppv) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT GetTypeInfoCount(UINT* pctinfo) override;
        HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
        HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
        HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                       VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
        COleControlSite* m_pSite = nullptr;
    } m_xEventSink;

    CWnd* m_pContainer;
    CWnd* m_pControlWnd = nullptr;
    CRect m_rect;
    UINT m_nID = 0;
    IID m_iidEvents = GUID_NULL;
    IConnectionPoint* m_pEventPoint = nullptr;
    DWORD m_dwEventCookie = 0;
};
