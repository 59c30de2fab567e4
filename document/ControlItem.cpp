/*
 * Hosts an embedded control as an OLE client item and passes the events it fires to a virtual
 * handler. Once the framework has finished creating a text or image item, the control's type
 * information is searched for its default event interface, whose id is kept in m_iidEvents, and
 * the embedded sink is then advised on the matching connection point. The order matters, because
 * the interface hook recognises the sink by that id. Release undoes the connection before the base
 * class lets go of the object.
 */
#include "document/ControlItem.h"

#include "imagectl/ImageCommands.h"
#include "platform/ole/TypeInfo.h"
#include "textctl/TextCommands.h"

IMPLEMENT_SERIAL(CControlItem, COleClientItem, 0)

namespace controlitem_impl {

// Default and source, not restricted.
constexpr INT kImplTypeMask = IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE | IMPLTYPEFLAG_FRESTRICTED;
constexpr INT kDefaultSource = IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE;

} // namespace controlitem_impl

CControlItem::CControlItem(COleDocument* pContainerDoc) : COleClientItem(pContainerDoc)
{
    // The sink forwards its reference counting and events through this pointer, so it must be set
    // before anything can be connected.
    m_xEventSink.m_pItem = this;
}

CControlItem::~CControlItem()
{
    // The base's destructor would release without disconnecting.
    Release(OLECLOSE_NOSAVE);
}

LPUNKNOWN CControlItem::GetInterfaceHook(const void* piid)
{
    const IID& iid = *static_cast<const IID*>(piid);
    // Until an event interface is found the id is GUID_NULL, and a query for that must not hand
    // out the sink.
    if (m_iidEvents != GUID_NULL && iid == m_iidEvents)
        return &m_xEventSink;
    return nullptr;
}

void CControlItem::Release(OLECLOSE dwCloseOption)
{
    if (IsControlKind()) {
        const UINT state = GetItemState();
        if (state == openState || state == activeState || state == activeUIState)
            Close(OLECLOSE_NOSAVE);
    }
    // Whatever the kind is now: a connection left behind would hold the item alive through its sink.
    if (m_pConnPt) {
        LPCONNECTIONPOINT point = m_pConnPt;
        // Cleared before the calls out, so a Release re-entered from Unadvise finds nothing left
        // to disconnect.
        m_pConnPt = nullptr;
        point->Unadvise(m_dwCookie);
        point->Release();
        m_dwCookie = 0;
    }
    COleClientItem::Release(dwCloseOption);
}

BOOL CControlItem::FinishCreate(SCODE sc)
{
    const BOOL result = COleClientItem::FinishCreate(sc);
    // The m_pConnPt test keeps a repeated call from advising a second time and losing the first
    // cookie.
    if (result && IsControlKind() && m_lpObject && !m_pConnPt && FindEventInterface())
        ConnectEvents();
    return result;
}

BOOL CControlItem::IsAcceptableClass(REFCLSID clsid)
{
    if (m_nKind == kKindImage)
        return clsid == imagectl::CLSID_Image;
    if (m_nKind == kKindText)
        return clsid == textctl::CLSID_TextCtrl;
    return TRUE;
}

// Ignores the event; derived items override it to react.
void CControlItem::OnControlEvent(LONG, DISPPARAMS*) {}

// Goes from the object to its coclass description and looks through the implemented interfaces for
// the event one. On success m_iidEvents holds its id.
BOOL CControlItem::FindEventInterface()
{
    CInterfacePtr<IProvideClassInfo> info;
    if (FAILED(m_lpObject->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&info))))
        return FALSE;
    CInterfacePtr<ITypeInfo> coclass;
    if (FAILED(info->GetClassInfo(&coclass)) || !coclass)
        return FALSE;
    TYPEATTR* attr = nullptr;
    if (FAILED(coclass->GetTypeAttr(&attr)) || !attr)
        return FALSE;
    BOOL found = FALSE;
    for (UINT i = 0; i < attr->cImplTypes; ++i) {
        INT flags = 0;
        // The mask includes the restricted bit so that it must be clear, while other bits are
        // ignored: flags 3 and 11 match, 7 does not.
        if (FAILED(coclass->GetImplTypeFlags(i, &flags)) ||
            (flags & controlitem_impl::kImplTypeMask) != controlitem_impl::kDefaultSource)
            continue;
        // The first default source decides, whether or not its description can be read.
        HREFTYPE ref = 0;
        CInterfacePtr<ITypeInfo> source;
        if (SUCCEEDED(coclass->GetRefTypeOfImplType(i, &ref)) &&
            SUCCEEDED(coclass->GetRefTypeInfo(ref, &source)) && source) {
            TYPEATTR* sourceAttr = nullptr;
            if (SUCCEEDED(source->GetTypeAttr(&sourceAttr)) && sourceAttr) {
                m_iidEvents = sourceAttr->guid;
                found = TRUE;
                source->ReleaseTypeAttr(sourceAttr);
            }
        }
        break;
    }
    // Reached from the loop's break as well, since attributes obtained with GetTypeAttr must be
    // given back.
    coclass->ReleaseTypeAttr(attr);
    return found;
}

void CControlItem::ConnectEvents()
{
    CInterfacePtr<IConnectionPointContainer> container;
    if (FAILED(m_lpObject->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))))
        return;
    LPCONNECTIONPOINT point = nullptr;
    if (FAILED(container->FindConnectionPoint(m_iidEvents, &point)) || !point)
        return;
    // A point that refused the sink is not kept: there would be nothing to unadvise.
    if (FAILED(point->Advise(&m_xEventSink, &m_dwCookie))) {
        point->Release();
        m_dwCookie = 0;
        return;
    }
    // Takes over the reference from FindConnectionPoint; Release gives it up after Unadvise.
    m_pConnPt = point;
}

// ---- the event sink -----------------------------------------------------------------------------------

HRESULT CControlItem::XEventSink::QueryInterface(REFIID riid, void** ppv)
{
    return static_cast<HRESULT>(m_pItem->ExternalQueryInterface(&riid, ppv));
}
ULONG CControlItem::XEventSink::AddRef()
{
    return m_pItem->ExternalAddRef();
}
ULONG CControlItem::XEventSink::Release()
{
    return m_pItem->ExternalRelease();
}

HRESULT CControlItem::XEventSink::GetTypeInfoCount(UINT* pctinfo)
{
    if (pctinfo)
        *pctinfo = 0;
    return S_OK;
}

HRESULT CControlItem::XEventSink::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams,
                                         VARIANT*, EXCEPINFO*, UINT*)
{
    // Runs inside the control's own call. The control gets S_OK whatever the handler does, and no
    // result value is filled in.
    m_pItem->OnControlEvent(dispIdMember, pDispParams);
    return S_OK;
}
