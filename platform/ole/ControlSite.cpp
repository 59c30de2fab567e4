#include "platform/ole/ControlSite.h"

#include "platform/ole/Module.h"

COleControlSite::COleControlSite(CWnd* pContainer) : m_pContainer(pContainer) {}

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
    hr = m_pObject->DoVerb(OLEIVERB_INPLACEACTIVATE, this);
    if (FAILED(hr) || !m_pControlWnd) {
        DestroyControl();
        return FAILED(hr) ? hr : E_FAIL;
    }
    IDispatch* disp = nullptr;
    if (SUCCEEDED(m_pObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))))
        m_dispDriver.AttachDispatch(disp, TRUE);
    m_pControlWnd->SetDlgCtrlID(static_cast<int>(nID));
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
    m_dispDriver.ReleaseDispatch();
    if (!m_pObject)
        return;
    LPOLEOBJECT obj = m_pObject;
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
    try {
        InvokeHelperV(dwDispID, wFlags, vtRet, pvRet, pbParamInfo, ap);
    } catch (...) {
        va_end(ap);
        throw;
    }
    va_end(ap);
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
