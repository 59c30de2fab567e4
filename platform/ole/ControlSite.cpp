/*
 * Hosts one control inside a container window and routes the events it fires to handlers listed by
 * the container's class. CreateControl makes the object and activates it; during that activation
 * the control calls back into the site, which hands out the parent window and learns the control's
 * window. Events come in through the inner sink, go to OnEvent, are looked up by control id and
 * DISPID, and reach the handler with converted arguments. The handler maps sit in one process-wide
 * table behind a lock. DestroyControl also cleans up after a failed activation.
 */
#include "platform/ole/ControlSite.h"

#include "platform/ole/Module.h"

#include <cstring>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace mvole_site {

struct SinkMaps {
    std::mutex lock;
    std::unordered_map<std::type_index, const AFX_EVENTSINKMAP*> maps;
};
SinkMaps& Maps()
{
    // Built on the first call, so a registrar in another source file can use it however early it
    // runs.
    static SinkMaps* maps = new SinkMaps; // outlives every static that registers
    return *maps;
}

const AFX_EVENTSINKMAP* MapOf(const std::type_info& type)
{
    SinkMaps& m = Maps();
    std::lock_guard<std::mutex> guard(m.lock);
    auto it = m.maps.find(std::type_index(type));
    return it == m.maps.end() ? nullptr : it->second;
}

} // namespace mvole_site

mvole::EventSinkRegistrar::EventSinkRegistrar(const std::type_info& type, const AFX_EVENTSINKMAP* map)
{
    mvole_site::SinkMaps& m = mvole_site::Maps();
    std::lock_guard<std::mutex> guard(m.lock);
    m.maps[std::type_index(type)] = map;
}

const AFX_EVENTSINKMAP_ENTRY* mvole::FindEventSinkEntry(CWnd* pContainer, UINT nCtrlID, DISPID dispid)
{
    // typeid on a dereferenced null pointer would throw std::bad_typeid.
    if (!pContainer)
        return nullptr;
    // Walks from the container's own class towards its bases and takes the first match, so a
    // derived class's entry hides its base's. The walk ends at a class that has registered no map.
    for (const AFX_EVENTSINKMAP* map = mvole_site::MapOf(typeid(*pContainer)); map;
         map = map->pBaseType ? mvole_site::MapOf(*map->pBaseType) : nullptr)
        for (const AFX_EVENTSINKMAP_ENTRY* e = map->lpEntries; e && e->nCtrlID; ++e)
            if (e->nCtrlID == nCtrlID && e->dispid == dispid)
                return e;
    return nullptr;
}

COleControlSite::COleControlSite(CWnd* pContainer) : m_pContainer(pContainer)
{
    m_xEventSink.m_pSite = this;
}

COleControlSite::~COleControlSite()
{
    DestroyControl();
}

HRESULT COleControlSite::CreateControl(REFCLSID clsid, LPCTSTR lpszWindowName, DWORD dwStyle,
                                       const RECT& rect, UINT nID)
{
    if (m_pObject)
        return E_UNEXPECTED;
    if (!m_pContainer || !m_pContainer->GetSafeHwnd())
        return E_INVALIDARG;
    // Stored before activation, because GetWindowContext gives it out when the control asks where
    // to go.
    m_rect = rect;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                  reinterpret_cast<void**>(&m_pObject));
    if (FAILED(hr))
        return hr;
    m_pObject->SetClientSite(this);
    LPPERSISTSTORAGE persist = nullptr;
    if (SUCCEEDED(m_pObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist)))) {
        persist->InitNew(nullptr);
        persist->Release();
    }
    // A control on a dialog takes its user interface from the start: what its host sets after
    // creation is not undone by a later activation.
    hr = m_pObject->DoVerb(OLEIVERB_UIACTIVATE, this);
    // OnInPlaceActivate sets m_pControlWnd during DoVerb. A verb that succeeds with the pointer
    // still null means the object did not activate or is no COleControl, which is reported as
    // E_FAIL.
    if (FAILED(hr) || !m_pControlWnd) {
        DestroyControl();
        return FAILED(hr) ? hr : E_FAIL;
    }
    IDispatch* disp = nullptr;
    // The driver takes over the reference from QueryInterface. A control without IDispatch is
    // still created, but InvokeHelper then throws E_UNEXPECTED.
    if (SUCCEEDED(m_pObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))))
        m_dispDriver.AttachDispatch(disp, TRUE);
    m_pControlWnd->SetDlgCtrlID(static_cast<int>(nID));
    // Set before Advise: OnEvent finds handlers by this id, and an id of 0 matches no entry.
    m_nID = nID;
    // Events go to the container's event sink map; a control without events has none to send.
    IConnectionPointContainer* cpc = nullptr;
    if (SUCCEEDED(AfxOleGetDefaultSourceIID(m_pObject, &m_iidEvents)) &&
        SUCCEEDED(m_pObject->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc)))) {
        if (SUCCEEDED(cpc->FindConnectionPoint(m_iidEvents, &m_pEventPoint)) &&
            FAILED(m_pEventPoint->Advise(&m_xEventSink, &m_dwEventCookie))) {
            // Without a connection there is no cookie to give back, so the pointer is cleared to
            // keep DestroyControl from calling Unadvise. Creation goes on, and the control just
            // has no events.
            m_pEventPoint->Release();
            m_pEventPoint = nullptr;
        }
        cpc->Release();
    }
    if (lpszWindowName)
        m_pControlWnd->SetWindowText(lpszWindowName);
    if (!(dwStyle & WS_VISIBLE))
        m_pControlWnd->ShowWindow(SW_HIDE);
    if (dwStyle & WS_DISABLED)
        m_pControlWnd->EnableWindow(FALSE);
    return S_OK;
}

void COleControlSite::DestroyControl()
{
    // Events are cut off first, so that closing the control runs no handler through this sink.
    if (m_pEventPoint) {
        m_pEventPoint->Unadvise(m_dwEventCookie);
        m_pEventPoint->Release();
        m_pEventPoint = nullptr;
    }
    m_dispDriver.ReleaseDispatch();
    if (!m_pObject)
        return;
    LPOLEOBJECT obj = m_pObject;
    // Cleared before Close: a callback such as OnPosRectChange then skips the closing object, and
    // a nested DestroyControl returns early.
    m_pObject = nullptr;
    obj->Close(OLECLOSE_NOSAVE);
    obj->SetClientSite(nullptr);
    obj->Release();
    m_pControlWnd = nullptr;
}

void COleControlSite::InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                    const BYTE* pbParamInfo, va_list argList)
{
    m_dispDriver.InvokeHelperV(dwDispID, wFlags, vtRet, pvRet, pbParamInfo, argList);
}

void COleControlSite::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                   const BYTE* pbParamInfo, ...)
{
    va_list ap;
    va_start(ap, pbParamInfo);
    MvArgListEnd end{ap};
    InvokeHelperV(dwDispID, wFlags, vtRet, pvRet, pbParamInfo, ap);
}

HRESULT COleControlSite::InternalQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
        *ppv = static_cast<IOleClientSite*>(this);
        InternalAddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT COleControlSite::QueryInterface(REFIID riid, void** ppv)
{
    return InternalQueryInterface(riid, ppv);
}
ULONG COleControlSite::AddRef()
{
    return InternalAddRef();
}
ULONG COleControlSite::Release()
{
    return InternalRelease();
}

// A control on a dialog keeps no state in a document.
HRESULT COleControlSite::SaveObject()
{
    return S_OK;
}

HRESULT COleControlSite::GetWindowContext(HWND* phwndParent, RECT* prcPosRect)
{
    if (!phwndParent || !prcPosRect)
        return E_POINTER;
    *phwndParent = m_pContainer->GetSafeHwnd();
    *prcPosRect = m_rect;
    return *phwndParent ? S_OK : E_FAIL;
}

HRESULT COleControlSite::OnInPlaceActivate()
{
    // The control's window exists now; it is the object itself when the object is a control
    // of this layer.
    m_pControlWnd = dynamic_cast<COleControl*>(m_pObject);
    return S_OK;
}

HRESULT COleControlSite::OnUIActivate()
{
    return S_OK;
}
HRESULT COleControlSite::OnUIDeactivate(BOOL)
{
    return S_OK;
}

HRESULT COleControlSite::OnInPlaceDeactivate()
{
    m_pControlWnd = nullptr;
    return S_OK;
}

HRESULT COleControlSite::OnPosRectChange(LPCRECT lprcPosRect)
{
    if (!lprcPosRect)
        return E_POINTER;
    // Kept so that a later GetWindowContext gives the new place. The control's wish is granted
    // unchanged, with the same rectangle for position and clipping.
    m_rect = *lprcPosRect;
    LPOLEINPLACEOBJECT ip = nullptr;
    if (m_pObject &&
        SUCCEEDED(m_pObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&ip)))) {
        ip->SetObjectRects(lprcPosRect, lprcPosRect);
        ip->Release();
    }
    return S_OK;
}

// The control paints its own window; nothing is recorded for it.
void COleControlSite::OnViewChange(DVASPECT) {}
void COleControlSite::OnDataChange() {}

// ---- events -----------------------------------------------------------------------------------

BOOL COleControlSite::OnEvent(DISPID dispid, DISPPARAMS* pDispParams)
{
    const AFX_EVENTSINKMAP_ENTRY* e = mvole::FindEventSinkEntry(m_pContainer, m_nID, dispid);
    if (!e)
        return FALSE;
    // The same conversions as a dispatch call: a handler gets its declared types or nothing.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    const DISPPARAMS* dp = pDispParams ? pDispParams : &none;
    const LPCSTR params = e->lpszParams ? e->lpszParams : "";
    // Each byte of params stands for one argument, so two codes and one argument give FALSE. The
    // check also keeps ConvertArgs from reading past the string.
    if (dp->cArgs != std::strlen(params))
        return FALSE;
    mvole::ConvertedArgs args(dp->cArgs);
    if (FAILED(mvole::ConvertArgs(dp, params, args, nullptr)))
        return FALSE;
    e->pfn(m_pContainer, args.args.data());
    return TRUE;
}

HRESULT COleControlSite::XEventSink::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // Advise may ask the sink for the event interface by its own id, so m_iidEvents gets the
    // IDispatch pointer too.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == m_pSite->m_iidEvents) {
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG COleControlSite::XEventSink::AddRef()
{
    // The sink is a member of the site and shares its count; OnFinalRelease is empty, so a count
    // of zero deletes nothing.
    return m_pSite->InternalAddRef();
}
ULONG COleControlSite::XEventSink::Release()
{
    return m_pSite->InternalRelease();
}

HRESULT COleControlSite::XEventSink::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

HRESULT COleControlSite::XEventSink::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams,
                                            VARIANT*, EXCEPINFO*, UINT*)
{
    // The result is dropped: an event without a fitting handler is no error to the control that
    // fires it.
    m_pSite->OnEvent(dispIdMember, pDispParams);
    return S_OK;
}
