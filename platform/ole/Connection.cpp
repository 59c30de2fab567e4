/*
 * Keeps the event sinks of one outgoing interface in a map from cookie to sink and calls them when
 * an event is fired. Advise stores the reference it gets from the sink's QueryInterface, and
 * Unadvise gives it back. Firing works on a referenced copy of the map, so handlers may change the
 * list while it runs. The point has no reference count of its own and must not outlive its owner.
 */
#include "platform/ole/Connection.h"

#include <cstring>
#include <vector>

CConnectionPoint::CConnectionPoint(COleObjectRoot* pOwner, IConnectionPointContainer* pContainer, REFIID iid)
    : m_pOwner(pOwner), m_pContainer(pContainer), m_iid(iid)
{
}

CConnectionPoint::~CConnectionPoint()
{
    UnadviseAll();
}

HRESULT CConnectionPoint::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
        *ppvObject = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG CConnectionPoint::AddRef()
{
    return m_pOwner->InternalAddRef();
}
ULONG CConnectionPoint::Release()
{
    return m_pOwner->InternalRelease();
}

HRESULT CConnectionPoint::GetConnectionInterface(IID* pIID)
{
    if (!pIID)
        return E_POINTER;
    *pIID = m_iid;
    return S_OK;
}

HRESULT CConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC)
{
    if (!ppCPC)
        return E_POINTER;
    *ppCPC = m_pContainer;
    if (m_pContainer)
        m_pContainer->AddRef();
    return m_pContainer ? S_OK : E_FAIL;
}

HRESULT CConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie)
{
    if (!pUnkSink || !pdwCookie)
        return E_POINTER;
    *pdwCookie = 0;
    IDispatch* sink = nullptr;
    // The answer is kept as an IDispatch pointer, so m_iid must name a dispatch-based interface.
    // The reference QueryInterface added is the one the map holds.
    if (FAILED(pUnkSink->QueryInterface(m_iid, reinterpret_cast<void**>(&sink))) || !sink)
        return CONNECT_E_CANNOTCONNECT;
    DWORD cookie = m_nextCookie++;
    m_sinks[cookie] = sink;
    *pdwCookie = cookie;
    return S_OK;
}

HRESULT CConnectionPoint::Unadvise(DWORD dwCookie)
{
    auto it = m_sinks.find(dwCookie);
    if (it == m_sinks.end())
        return CONNECT_E_NOCONNECTION;
    IDispatch* sink = it->second;
    // Erased before the release, because releasing may run the sink's own code, which could call
    // back into this point.
    m_sinks.erase(it);
    sink->Release();
    return S_OK;
}

void CConnectionPoint::UnadviseAll()
{
    while (!m_sinks.empty())
        Unadvise(m_sinks.begin()->first);
}

void CConnectionPoint::FireEvent(DISPID dispid, const BYTE* pbParams, ...)
{
    va_list ap;
    va_start(ap, pbParams);
    MvArgListEnd end{ap};
    FireEventV(dispid, pbParams, ap);
}

void CConnectionPoint::FireEventV(DISPID dispid, const BYTE* pbParams, va_list argList)
{
    if (m_sinks.empty())
        return;
    mvole::VarArgs args(pbParams, argList);
    // Handlers may advise or unadvise: walk a snapshot and skip sinks that have gone.
    std::vector<std::pair<DWORD, IDispatch*>> snapshot(m_sinks.begin(), m_sinks.end());
    for (auto& [cookie, sink] : snapshot)
        sink->AddRef();
    // A sink advised by a handler is not in the snapshot and first hears the next event.
    for (auto& [cookie, sink] : snapshot) {
        auto it = m_sinks.find(cookie);
        if (it == m_sinks.end() || it->second != sink)
            continue;
        EXCEPINFO info;
        // Cleared for each sink, so strings it leaves unset are null, which SysFreeString ignores.
        std::memset(&info, 0, sizeof info);
        UINT argErr = 0;
        sink->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, args.Params(), nullptr, &info,
                     &argErr);
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
    }
    for (auto& [cookie, sink] : snapshot)
        sink->Release();
}
