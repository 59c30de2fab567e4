/*
 * Base of an embeddable control: one object that is both a window and the set of interfaces its
 * container drives it through. The container supplies a site, and activation asks that site for a
 * parent window and a place, creates the windows and then notifies it. Deactivation goes the other
 * way: user interface first, then the windows, then the notice. The extent is held in HIMETRIC and
 * becomes pixels only when there is no window to measure. State travels through Serialize to and
 * from a single stream, in one fixed order for both directions.
 */
#include "platform/ole/Control.h"

#include <cstring>

#include "platform/base/Archive.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiDefs.h"
#include "platform/ole/StreamFile.h"
#include "platform/window/WindowDC.h"

IMPLEMENT_DYNAMIC(COleControl, CWnd)

BEGIN_MESSAGE_MAP(COleControl, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace mvole_control {

constexpr SIZEL kDefaultExtentPixels = {100, 50};
constexpr const char* kStateStream = "Contents";

// MulDiv rounds to the nearest unit, so the default 100 by 50 pixels become 2646 by 1323 HIMETRIC,
// and HimetricToPixels turns those back into 100 and 50.
LONG PixelsToHimetric(int px)
{
    return MulDiv(px, HIMETRIC_PER_INCH, OLE_PIXELS_PER_INCH);
}
int HimetricToPixels(LONG hm)
{
    return MulDiv(hm, OLE_PIXELS_PER_INCH, HIMETRIC_PER_INCH);
}

// The status a failed write or read of the state stands for.
HRESULT StorageFailure(CException* e, HRESULT otherwise)
{
    // The cast gives null for exceptions of other kinds, so only a full disk is singled out. The
    // exception stays the caller's to delete.
    auto* fe = dynamic_cast<CFileException*>(e);
    if (fe && fe->m_cause == CFileException::diskFull)
        return STG_E_MEDIUMFULL;
    return otherwise;
}

} // namespace mvole_control

COleControl::COleControl()
{
    // Sets the extent directly rather than through OnSetExtent, which would also notify a site.
    SetInitialSize(mvole_control::kDefaultExtentPixels.cx, mvole_control::kDefaultExtentPixels.cy);
}

COleControl::~COleControl()
{
    // The control's window goes while this class's members still exist, because the in-between
    // window is one of them.
    DestroyControlWindows();
    if (m_pClientSite) {
        IOleClientSite* site = m_pClientSite;
        // Cleared before Release, so that code running from inside that call finds no site here.
        m_pClientSite = nullptr;
        site->Release();
    }
}

void COleControl::OnFinalRelease()
{
    // Sinks go before the object, so none is called on a half-destroyed control.
    if (m_pEvents)
        m_pEvents->UnadviseAll();
    COleObjectRoot::OnFinalRelease();
}

void COleControl::InitializeIIDs(const IID* piidPrimary, const IID* piidEvents)
{
    // GUID_NULL stands for an interface the control does not have; InternalQueryInterface and
    // GetClassInfo test for it.
    m_iidPrimary = piidPrimary ? *piidPrimary : GUID_NULL;
    m_iidEvents = piidEvents ? *piidEvents : GUID_NULL;
    // Without an event interface there is no connection point, which FireEvent and
    // FindConnectionPoint check for. A second call replaces the earlier one.
    m_pEvents = piidEvents ? std::make_unique<CConnectionPoint>(this, this, *piidEvents) : nullptr;
}

namespace mvole_control {
// The null name is the end mark FindEvent stops at, so this table declares no event.
const AFX_EVENTMAP_ENTRY g_noEvents[] = {{nullptr, DISPID_UNKNOWN, nullptr}};
}

// The null base map ends the chain that BEGIN_EVENT_MAP builds from derived classes down to this
// one.
const AFX_EVENTMAP COleControl::eventMap = {nullptr, &mvole_control::g_noEvents[0]};

const AFX_EVENTMAP* COleControl::GetEventMap() const
{
    return &COleControl::eventMap;
}

// Searches from the most derived map towards the base, so a derived class's entry for a DISPID
// hides the base's entry for the same one.
const AFX_EVENTMAP_ENTRY* COleControl::FindEvent(DISPID dispid) const
{
    for (const AFX_EVENTMAP* map = GetEventMap(); map; map = map->pBaseMap)
        for (const AFX_EVENTMAP_ENTRY* e = map->lpEntries; e && e->pszName; ++e)
            if (e->dispid == dispid)
                return e;
    return nullptr;
}

void COleControl::FireEvent(DISPID dispid, const BYTE* pbParams, ...)
{
    // Arguments read with other codes than the sinks expect would be garbage.
    if (const AFX_EVENTMAP_ENTRY* e = FindEvent(dispid)) {
        // Null and empty argument codes count as equal: both mean an event without arguments. A
        // DISPID found in no map skips this comparison and is fired as given.
        const char* given = pbParams ? reinterpret_cast<const char*>(pbParams) : "";
        if (std::strcmp(given, e->pbParams ? e->pbParams : "") != 0)
            AfxThrowOleException(DISP_E_TYPEMISMATCH);
    }
    // Comes after the comparison, so wrong argument codes throw even when the control has no
    // connection point.
    if (!m_pEvents)
        return;
    va_list ap;
    va_start(ap, pbParams);
    MvArgListEnd end{ap};
    m_pEvents->FireEventV(dispid, pbParams, ap);
}

// Without a window the rectangle plays no part: the site is told that the whole content view
// changed. With neither window nor site nothing happens.
void COleControl::InvalidateControl(LPCRECT lpRect, BOOL bErase)
{
    if (m_hWnd)
        InvalidateRect(lpRect, bErase);
    else if (m_pClientSite)
        m_pClientSite->OnViewChange(DVASPECT_CONTENT);
}

BOOL COleControl::OnSetExtent(LPSIZEL lpSizeL)
{
    // A refused size leaves the old extent in place; zero is accepted.
    if (!lpSizeL || lpSizeL->cx < 0 || lpSizeL->cy < 0)
        return FALSE;
    // Stored before the notices, so a container that asks for the extent from inside them gets the
    // new one.
    m_sizeExtent = *lpSizeL;
    if (m_pClientSite) {
        m_pClientSite->OnDataChange();
        m_pClientSite->OnViewChange(DVASPECT_CONTENT);
    }
    return TRUE;
}

void COleControl::SetInitialSize(int cxPixels, int cyPixels)
{
    m_sizeExtent.cx = mvole_control::PixelsToHimetric(cxPixels);
    m_sizeExtent.cy = mvole_control::PixelsToHimetric(cyPixels);
}

void COleControl::GetControlSize(int* pcx, int* pcy) const
{
    // A live window's client area takes precedence over the stored extent, which is converted only
    // when there is no window.
    if (m_hWnd) {
        CRect rc;
        GetClientRect(&rc);
        *pcx = rc.Width();
        *pcy = rc.Height();
        return;
    }
    *pcx = mvole_control::HimetricToPixels(m_sizeExtent.cx);
    *pcy = mvole_control::HimetricToPixels(m_sizeExtent.cy);
}

CWnd* COleControl::PlacingWindow()
{
    // The in-between window exists only when the site does not reflect messages itself; then it,
    // not the control's window, is the direct child of the container's window.
    if (m_pReflect && m_pReflect->GetSafeHwnd())
        return m_pReflect.get();
    return m_hWnd ? this : nullptr;
}

BOOL COleControl::GetRectInContainer(LPRECT lpRect)
{
    CWnd* placing = PlacingWindow();
    if (!placing || !lpRect)
        return FALSE;
    CRect rc;
    // The window rectangle comes in screen coordinates, hence the conversion to the parent's
    // client area. A window at (95,45)-(205,105) there with a border of 5 gives the place
    // (100,50)-(200,100).
    placing->GetWindowRect(&rc);
    CWnd* container = placing->GetParent();
    if (container)
        container->ScreenToClient(&rc);
    // The hatched border lies outside the control's place.
    const int border = m_hWnd ? MvGetFrameBorder(m_hWnd) : 0;
    rc.DeflateRect(border, border);
    *lpRect = rc;
    return TRUE;
}

// Inverse of GetRectInContainer: the place (100,50)-(200,100) with a border of 5 puts the outer
// window at (95,45)-(205,105).
void COleControl::MovePlacingWindow(const CRect& place)
{
    const int border = m_hWnd ? MvGetFrameBorder(m_hWnd) : 0;
    CRect outer(place);
    outer.InflateRect(border, border);
    if (m_pReflect && m_pReflect->GetSafeHwnd()) {
        m_pReflect->MoveWindow(outer, TRUE);
        // The control's window fills the in-between window from its origin, border included, so in
        // that example it is 110 by 60.
        if (m_hWnd)
            MoveWindow(0, 0, outer.Width(), outer.Height(), TRUE);
    } else if (m_hWnd) {
        MoveWindow(outer, TRUE);
    }
}

void COleControl::ShowActiveBorder(BOOL bShow)
{
    CRect place;
    // Only an item active in a view wears the border; a control on a dialog is placed by its host.
    if (!m_pReflect || !m_hWnd || !GetRectInContainer(&place))
        return;
    // The place was read above with the old border still set. Changing the border first would
    // deflate by the wrong width, and the control would shift each time the border is switched.
    MvSetFrameBorder(m_hWnd, bShow ? kActiveBorder : 0, bShow);
    MovePlacingWindow(place);
}

void COleControl::DestroyControlWindows()
{
    // The child goes before the window that holds it, and the object for the in-between window is
    // freed only after its own window is gone.
    if (m_hWnd)
        DestroyWindow();
    if (m_pReflect) {
        if (m_pReflect->GetSafeHwnd())
            m_pReflect->DestroyWindow();
        m_pReflect.reset();
    }
}

// Only passes the request on and moves nothing itself; the windows are moved in SetObjectRects.
BOOL COleControl::SetRectInContainer(LPCRECT lpRect)
{
    if (!m_bInPlaceActive || !m_pClientSite || !lpRect)
        return FALSE;
    return SUCCEEDED(m_pClientSite->OnPosRectChange(lpRect)) ? TRUE : FALSE;
}

void COleControl::OnDraw(CDC*, const CRect&, const CRect&) {}

void COleControl::OnDrawMetafile(CDC* pDC, const CRect& rcBounds)
{
    // A recording has no partly invalid area, so the full bounds are passed as the invalid
    // rectangle too.
    OnDraw(pDC, rcBounds, rcBounds);
}

void COleControl::OnSetClientSite() {}
void COleControl::OnShowToolBars() {}
void COleControl::OnHideToolBars() {}

DWORD COleControl::GetControlFlags()
{
    return clipPaintDC;
}
DWORD COleControl::GetMiscStatus()
{
    return 0;
}

// Works in stages: create the windows if not yet active, take the user interface if asked, then
// take the focus. A repeated call skips the stages already done.
HRESULT COleControl::OnActivateInPlace(BOOL bUIActivate, MSG*)
{
    if (!m_pClientSite)
        return E_UNEXPECTED;
    if (!m_bInPlaceActive) {
        HWND parent = nullptr;
        RECT pos{};
        HRESULT hr = m_pClientSite->GetWindowContext(&parent, &pos);
        if (FAILED(hr))
            return hr;
        CWnd* pParent = CWnd::FromHandle(parent);
        if (!pParent)
            return E_FAIL;
        const CRect place(pos);
        // A site that reflects messages can be the direct parent. Otherwise a plain window is put
        // in between.
        if (m_pClientSite->MessageReflect()) {
            if (!CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, place, pParent, 0))
                return E_FAIL;
        } else {
            // Held locally until its window exists, so a failed creation leaves m_pReflect empty.
            auto reflect = std::make_unique<CWnd>();
            if (!reflect->CreateEx(0, nullptr, nullptr,
                                   WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, place, pParent,
                                   0))
                return E_FAIL;
            m_pReflect = std::move(reflect);
            // The in-between window already sits at the place, so the control starts at its origin
            // with the same width and height.
            if (!CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE,
                          CRect(0, 0, place.Width(), place.Height()), m_pReflect.get(), 0)) {
                // Removes the in-between window as well, so a failed activation leaves no empty
                // child in the container.
                DestroyControlWindows();
                return E_FAIL;
            }
        }
        // Set before the notice, so a site that calls back from it already finds the control
        // active.
        m_bInPlaceActive = TRUE;
        m_pClientSite->OnInPlaceActivate();
    } else if (CWnd* placing = PlacingWindow(); placing && !placing->IsWindowVisible()) {
        // OLEIVERB_HIDE hides the window but keeps the control active, so activating again only
        // has to show it.
        placing->ShowWindow(SW_SHOW);
    }
    // The in-place flag is tested again because the site may have deactivated the control from
    // inside OnInPlaceActivate.
    if (bUIActivate && !m_bUIActive && m_bInPlaceActive) {
        m_bUIActive = TRUE;
        ShowActiveBorder(TRUE);
        m_pClientSite->OnUIActivate();
        OnShowToolBars();
    }
    // The UI-active control takes the keys at once, as it would after any click on it.
    if (bUIActivate && m_bUIActive && m_hWnd && ::GetFocus() != m_hWnd && !::IsChild(m_hWnd, ::GetFocus()))
        SetFocus();
    return S_OK;
}

void COleControl::OnPaint()
{
    // Constructing this begins the paint and validates the update region; without it WM_PAINT
    // would keep coming.
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    OnDraw(&dc, rc, CRect(dc.m_ps.rcPaint));
}

// ---- persistence ------------------------------------------------------------------------------

void COleControl::Serialize(CArchive& ar)
{
    // The order of these calls is the record's layout: version, extent, stock mask. Changing it
    // makes states already saved unreadable.
    SerializeVersion(ar, 0x00010000);
    SerializeExtent(ar);
    SerializeStockProps(ar);
}

// When loading, the default is ignored and the stored version is returned, so a caller can choose
// its layout by it.
DWORD COleControl::SerializeVersion(CArchive& ar, DWORD dwVersionDefault, BOOL)
{
    if (ar.IsStoring()) {
        ar << static_cast<UINT>(dwVersionDefault);
        return dwVersionDefault;
    }
    UINT v = 0;
    ar >> v;
    return v;
}

void COleControl::SerializeExtent(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int>(m_sizeExtent.cx) << static_cast<int>(m_sizeExtent.cy);
        return;
    }
    int cx = 0, cy = 0;
    ar >> cx >> cy;
    // Checked before the member is assigned, so a refused record does not alter the extent.
    if (cx < 0 || cy < 0)
        throw new CArchiveException(CArchiveException::genericException);
    m_sizeExtent = {cx, cy};
}

void COleControl::SerializeStockProps(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<UINT>(0);
        return;
    }
    UINT mask = 0;
    ar >> mask;
    // This exception is not a file exception, so Load reports it as STG_E_READFAULT.
    if (mask != 0)
        throw new CArchiveException(CArchiveException::badSchema);
}

HRESULT COleControl::IsDirty()
{
    // S_FALSE is also a success code, so callers must compare with S_OK instead of using
    // SUCCEEDED.
    return m_bModified ? S_OK : S_FALSE;
}

HRESULT COleControl::InitNew(IStorage*)
{
    m_bModified = FALSE;
    return S_OK;
}

HRESULT COleControl::Load(IStorage* pStg)
{
    COleStreamFile file;
    if (!file.OpenStream(pStg, mvole_control::kStateStream, STGM_READ))
        return STG_E_FILENOTFOUND;
    try {
        CArchive ar(&file, CArchive::load);
        Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        // The status is worked out first, since the exception no longer exists after Delete.
        HRESULT hr = mvole_control::StorageFailure(e, STG_E_READFAULT);
        e->Delete();
        return hr;
    }
    m_bModified = FALSE;
    return S_OK;
}

HRESULT COleControl::Save(IStorage* pStgSave, BOOL)
{
    COleStreamFile file;
    CFileException error;
    if (!file.CreateStream(pStgSave, mvole_control::kStateStream, STGM_READWRITE | STGM_CREATE, &error))
        return STG_E_ACCESSDENIED;
    try {
        CArchive ar(&file, CArchive::store);
        Serialize(ar);
        // Closing flushes the archive's buffer, so a write error may first appear here. It has to
        // stay inside the try block to become a status.
        ar.Close();
    } catch (CException* e) {
        HRESULT hr = mvole_control::StorageFailure(e, STG_E_WRITEFAULT);
        e->Delete();
        return hr;
    }
    CLSID clsid;
    // A control that gives no class id still has its state saved; only the storage's class mark is
    // left out. The modified flag stays as it is until SaveCompleted.
    if (SUCCEEDED(GetClassID(&clsid)))
        WriteClassStg(pStgSave, clsid);
    return S_OK;
}

HRESULT COleControl::SaveCompleted(IStorage*)
{
    m_bModified = FALSE;
    return S_OK;
}

// ---- interfaces -------------------------------------------------------------------------------

HRESULT COleControl::InternalQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // IUnknown is answered with the IDispatch pointer each time, because COM identity needs one
    // fixed address. The GUID_NULL test keeps a control without a primary interface from matching
    // a query for GUID_NULL.
    if (riid == IID_IUnknown || riid == IID_IDispatch || (riid == m_iidPrimary && riid != GUID_NULL))
        *ppv = static_cast<IDispatch*>(this);
    else if (riid == IID_IConnectionPointContainer)
        *ppv = static_cast<IConnectionPointContainer*>(this);
    else if (riid == IID_IProvideClassInfo)
        *ppv = static_cast<IProvideClassInfo*>(this);
    else if (riid == IID_IPersistStorage)
        *ppv = static_cast<IPersistStorage*>(this);
    else if (riid == IID_IOleObject)
        *ppv = static_cast<IOleObject*>(this);
    else if (riid == IID_IOleInPlaceObject)
        *ppv = static_cast<IOleInPlaceObject*>(this);
    else if (riid == IID_IViewObject)
        *ppv = static_cast<IViewObject*>(this);
    else
        return E_NOINTERFACE;
    // This count belongs to the returned pointer, and the caller releases it.
    InternalAddRef();
    return S_OK;
}

HRESULT COleControl::QueryInterface(REFIID riid, void** ppv)
{
    return InternalQueryInterface(riid, ppv);
}
// One override serves all the interface bases, so a reference taken through one interface keeps
// the whole object.
ULONG COleControl::AddRef()
{
    return InternalAddRef();
}
ULONG COleControl::Release()
{
    return InternalRelease();
}

// A control describes one interface: its dispatch interface, whose members are its dispatch map.
HRESULT COleControl::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 1;
    return S_OK;
}

HRESULT COleControl::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo)
{
    if (!ppTInfo)
        return E_POINTER;
    *ppTInfo = nullptr;
    // Zero is the only valid index, matching the count of one given by GetTypeInfoCount.
    if (iTInfo != 0)
        return DISP_E_BADINDEX;
    return AfxOleCreateDispatchTypeInfo(m_iidPrimary, this, ppTInfo);
}

HRESULT COleControl::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId)
{
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    return IDsOfNamesFromMap(rgszNames, cNames, rgDispId);
}

HRESULT COleControl::Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                            VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    return InvokeFromMap(dispIdMember, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
}

HRESULT COleControl::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP)
{
    if (!ppCP)
        return E_POINTER;
    *ppCP = nullptr;
    if (!m_pEvents || riid != m_iidEvents)
        return CONNECT_E_NOCONNECTION;
    *ppCP = m_pEvents.get();
    // The caller receives a counted pointer, though the control itself holds the connection point
    // through m_pEvents.
    m_pEvents->AddRef();
    return S_OK;
}

HRESULT COleControl::GetClassInfo(ITypeInfo** ppTI)
{
    CLSID clsid;
    HRESULT hr = GetClassID(&clsid);
    if (FAILED(hr))
        return hr;
    std::vector<OLE_IMPLTYPE> types;
    // Either interface may be absent. Both carry the default flag without conflict, since the
    // source flag marks the second as the default for outgoing calls.
    if (m_iidPrimary != GUID_NULL)
        types.push_back({m_iidPrimary, IMPLTYPEFLAG_FDEFAULT});
    if (m_iidEvents != GUID_NULL)
        types.push_back({m_iidEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE});
    return AfxOleCreateCoclassTypeInfo(clsid, types, ppTI);
}

HRESULT COleControl::SetClientSite(IOleClientSite* pClientSite)
{
    // The new site is counted before the old one is released, so setting the same site again
    // cannot drop its last reference in between.
    if (pClientSite)
        pClientSite->AddRef();
    if (m_pClientSite)
        m_pClientSite->Release();
    m_pClientSite = pClientSite;
    OnSetClientSite();
    return S_OK;
}

HRESULT COleControl::GetClientSite(IOleClientSite** ppClientSite)
{
    if (!ppClientSite)
        return E_POINTER;
    *ppClientSite = m_pClientSite;
    if (m_pClientSite)
        m_pClientSite->AddRef();
    return S_OK;
}

HRESULT COleControl::DoVerb(LONG iVerb, IOleClientSite* pActiveSite)
{
    // A verb may bring its own site, which replaces the current one before the verb runs; null
    // keeps the current one.
    if (pActiveSite && pActiveSite != m_pClientSite)
        SetClientSite(pActiveSite);
    switch (iVerb) {
    // OLEIVERB_PRIMARY is 0, the same number as kVerbEdit, so the Edit verb arrives here.
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_UIACTIVATE:
        return OnActivateInPlace(TRUE, nullptr);
    case OLEIVERB_INPLACEACTIVATE:
        return OnActivateInPlace(FALSE, nullptr);
    case OLEIVERB_HIDE:
        // Gives up border and focus while the window is still visible. The control stays active in
        // place, merely hidden.
        UIDeactivate();
        if (CWnd* placing = PlacingWindow())
            placing->ShowWindow(SW_HIDE);
        return S_OK;
    case kVerbProperties:
    case OLEIVERB_PROPERTIES:
        return OnProperties() ? S_OK : E_FAIL;
    default:
        return OLEOBJ_S_INVALIDVERB;
    }
}

HRESULT COleControl::Close(OLECLOSE dwSaveOption)
{
    // The windows go whatever the save option is; only OLECLOSE_SAVEIFDIRTY with a modified state
    // then asks the site to save.
    InPlaceDeactivate();
    if (dwSaveOption == OLECLOSE_SAVEIFDIRTY && m_bModified && m_pClientSite)
        return m_pClientSite->SaveObject();
    return S_OK;
}

HRESULT COleControl::SetExtent(DVASPECT, SIZEL* psizel)
{
    if (!psizel)
        return E_POINTER;
    return OnSetExtent(psizel) ? S_OK : E_FAIL;
}

HRESULT COleControl::GetExtent(DVASPECT, SIZEL* psizel)
{
    if (!psizel)
        return E_POINTER;
    *psizel = m_sizeExtent;
    return S_OK;
}

HRESULT COleControl::GetMiscStatus(DVASPECT, DWORD* pdwStatus)
{
    if (!pdwStatus)
        return E_POINTER;
    *pdwStatus = GetMiscStatus();
    return S_OK;
}

HRESULT COleControl::GetUserClassID(CLSID* pClsid)
{
    return GetClassID(pClsid);
}

HRESULT COleControl::EnumVerbs(std::vector<OLEVERB>* pVerbs)
{
    if (!pVerbs)
        return E_POINTER;
    // Cleared first, so entries left by the caller cannot make a control without verbs look as if
    // it had some.
    pVerbs->clear();
    OnEnumVerbs(*pVerbs);
    return pVerbs->empty() ? OLEOBJ_E_NOVERBS : S_OK;
}

HRESULT COleControl::GetUserType(DWORD, CString* pstrUserType)
{
    if (!pstrUserType)
        return E_POINTER;
    *pstrUserType = GetUserTypeName();
    return pstrUserType->IsEmpty() ? E_FAIL : S_OK;
}

void COleControl::OnEnumVerbs(std::vector<OLEVERB>&) {}

void COleControl::AddStandardVerbs(std::vector<OLEVERB>& verbs)
{
    verbs.push_back({kVerbEdit, "&Edit", MF_ENABLED});
    verbs.push_back({kVerbProperties, "&Properties...", MF_ENABLED});
}

BOOL COleControl::OnProperties()
{
    return TRUE; // no property pages of its own
}

CString COleControl::GetUserTypeName()
{
    return CString();
}

HRESULT COleControl::UIDeactivate()
{
    if (!m_bUIActive)
        return S_OK;
    // The flag goes first: the container may deactivate further from inside its notification.
    m_bUIActive = FALSE;
    // A control that has the keys gives them back to the window that holds it once it has left
    // (the container no longer hands them on to it then).
    HWND container = nullptr;
    // The container's window is looked up now, because the site's notice below may lead to the
    // control's windows being destroyed.
    if (const HWND focus = ::GetFocus(); m_hWnd && focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus)))
        if (CWnd* placing = PlacingWindow())
            container = ::GetParent(placing->m_hWnd);
    ShowActiveBorder(FALSE);
    OnHideToolBars();
    if (m_pClientSite)
        m_pClientSite->OnUIDeactivate(FALSE);
    // The notice may have hidden or destroyed the container's window or moved the focus. Focus is
    // handed over only if no window has it or the control still does, so a window that took it
    // meanwhile keeps it.
    if (container && ::IsWindow(container) && ::IsWindowVisible(container))
        if (const HWND focus = ::GetFocus();
            !focus || focus == m_hWnd || (m_hWnd && ::IsChild(m_hWnd, focus)))
            ::SetFocus(container);
    return S_OK;
}

HRESULT COleControl::InPlaceDeactivate()
{
    // Must come while the windows exist, since removing the border and returning the focus both
    // need them.
    UIDeactivate();
    if (!m_bInPlaceActive)
        return S_OK;
    // Cleared before the windows and notices, so a nested call from the site returns at the check
    // above.
    m_bInPlaceActive = FALSE;
    DestroyControlWindows();
    if (m_pClientSite) {
        m_pClientSite->OnInPlaceDeactivate();
        // With its window gone, the control has to be shown by the container through Draw.
        m_pClientSite->OnViewChange(DVASPECT_CONTENT);
    }
    return S_OK;
}

HRESULT COleControl::GetWindow(HWND* phwnd)
{
    if (!phwnd)
        return E_POINTER;
    *phwnd = m_bInPlaceActive ? m_hWnd : nullptr;
    return *phwnd ? S_OK : E_FAIL;
}

HRESULT COleControl::SetObjectRects(LPCRECT lprcPosRect, LPCRECT)
{
    if (!lprcPosRect)
        return E_POINTER;
    // Without a window this moves nothing and the call still succeeds. The clip rectangle is not
    // used.
    MovePlacingWindow(CRect(*lprcPosRect));
    return S_OK;
}

HRESULT COleControl::Draw(DVASPECT, HDC hdcDraw, LPCRECT lprcBounds)
{
    CDC* pDC = CDC::FromHandle(hdcDraw);
    if (!pDC || !lprcBounds)
        return E_INVALIDARG;
    CRect bounds(*lprcBounds);
    // A metafile context records the drawing instead of showing it, so a control can supply
    // separate output for it.
    if (pDC->GetDeviceCaps(TECHNOLOGY) == DT_METAFILE)
        OnDrawMetafile(pDC, bounds);
    else
        OnDraw(pDC, bounds, bounds);
    return S_OK;
}
