// The embedded item that hosts a control in the document and hears its events: a kind, a
// connection to the control's default outgoing interface, and OnControlEvent, through which
// every event reaches the derived item.
#pragma once

#include "platform/Afx.h"
#include "platform/ole/ClientItem.h"
#include "platform/ole/Connection.h"

class CControlItem : public COleClientItem {
    DECLARE_SERIAL(CControlItem)
public:
    // Kinds as the page objects number them.
    static constexpr int kKindText = 6;
    static constexpr int kKindImage = 7;
    static constexpr int kKindUnset = 8;
    static constexpr int kKindOther = 9;

    explicit CControlItem(COleDocument* pContainerDoc = nullptr);
    ~CControlItem() override;

    // The control's events arrive by this interface id, answered by the event sink.
    LPUNKNOWN GetInterfaceHook(const void* piid) override;
    // Kinds 6 and 7: closes a running object without saving and disconnects first.
    void Release(OLECLOSE dwCloseOption = OLECLOSE_NOSAVE) override;
    // The framework's result, whatever connecting the events did.
    BOOL FinishCreate(SCODE sc) override;
    // A record of a picture or text item names the class of its kind, nothing else.
    BOOL IsAcceptableClass(REFCLSID clsid) override;
    virtual void OnControlEvent(LONG dispid, DISPPARAMS* pParams);

    int m_nKind = kKindUnset;
    IID m_iidEvents = GUID_NULL;
    LPCONNECTIONPOINT m_pConnPt = nullptr;
    DWORD m_dwCookie = 0;

protected:
    // Finds the default source interface of the object's class (flags default and source, not
    // restricted); FALSE when the object tells none.
    BOOL FindEventInterface();
    void ConnectEvents();
    BOOL IsControlKind() const { return m_nKind == kKindText || m_nKind == kKindImage; }

    // No state of its own: it lives and is counted as the item.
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
        CControlItem* m_pItem = nullptr;
    } m_xEventSink;
    friend class XEventSink;
};
