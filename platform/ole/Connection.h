// Outgoing interfaces: an object's connection points, to which callers Advise their event
// sinks; firing an event calls every advised sink's Invoke synchronously, in advise order.
#pragma once

#include <map>

#include "platform/ole/Dispatch.h"

constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202u);

class IConnectionPointContainer;

class IConnectionPoint : public IUnknown {
public:
    virtual HRESULT GetConnectionInterface(IID* pIID) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
    // The sink is asked for the outgoing interface; the answer is held until Unadvise.
    virtual HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
    virtual HRESULT Unadvise(DWORD dwCookie) = 0;

protected:
    ~IConnectionPoint() = default;
};
using LPCONNECTIONPOINT = IConnectionPoint*;

class IConnectionPointContainer : public IUnknown {
public:
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;

protected:
    ~IConnectionPointContainer() = default;
};
using LPCONNECTIONPOINTCONTAINER = IConnectionPointContainer*;

// A connection point for one dispatch-based outgoing interface, held by its owner as a member:
// its references are the owner's.
class CConnectionPoint : public IConnectionPoint {
public:
    CConnectionPoint(COleObjectRoot* pOwner, IConnectionPointContainer* pContainer, REFIID iid);
    ~CConnectionPoint();
    CConnectionPoint(const CConnectionPoint&) = delete;
    CConnectionPoint& operator=(const CConnectionPoint&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetConnectionInterface(IID* pIID) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    HRESULT Unadvise(DWORD dwCookie) override;

    REFIID GetIID() const { return m_iid; }
    // Calls Invoke(dispid, DISPATCH_METHOD) on every sink before returning, with arguments as
    // for COleDispatchDriver::InvokeHelper. A sink unadvised meanwhile (even by an earlier
    // sink's handler) is not called; a sink's failure does not stop the others.
    void FireEvent(DISPID dispid, const BYTE* pbParams, ...);
    void FireEventV(DISPID dispid, const BYTE* pbParams, va_list argList);
    // Releases every sink (when the owner goes away).
    void UnadviseAll();

private:
    COleObjectRoot* m_pOwner;
    IConnectionPointContainer* m_pContainer;
    IID m_iid;
    DWORD m_nextCookie = 1;
    std::map<DWORD, IDispatch*> m_sinks;
};
