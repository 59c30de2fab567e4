/*
 * Embeds OLE objects in a document: an item creates or loads its object, shows and activates it,
 * and a document lists the items and saves them. An item hands its object the nested site m_xSite;
 * the object's calls on it come back as On... handlers that move the item state and mark the
 * document modified. Item state travels two ways: into a storage named by the item number when the
 * document is saved to its file, or whole inside the archive otherwise. m_bWritingStorage and
 * m_lpLoadingStg select the way, so they must be right while an archive runs.
 */
#include "platform/ole/ClientItem.h"

#include <algorithm>
#include <set>
#include <vector>

#include "platform/base/Archive.h"
#include "platform/gdi/Dc.h"
#include "platform/ole/Module.h"
#include "platform/ole/Persist.h"
#include "platform/ole/StreamFile.h"
#include "platform/window/Menu.h"

IMPLEMENT_DYNAMIC(CDocItem, CCmdTarget)
IMPLEMENT_DYNAMIC(COleClientItem, CDocItem)
IMPLEMENT_DYNAMIC(COleDocument, CDocument)

namespace mvole_item {

constexpr int kPixelsPerInch = 96;
constexpr LONG kHimetricPerInch = 2540;
constexpr const char* kContentsStream = "Contents";

// MulDiv rounds to the nearest pixel: 2540 gives 96, 1270 gives 48, and 100 gives 4 (3.78 rounded
// up).
int HimetricToPixels(LONG hm)
{
    return MulDiv(hm, kPixelsPerInch, kHimetricPerInch);
}

// Saving and loading both take the name from here, so item 3 is written to and found again in
// "Embedding 3". A changed format would orphan the storages of existing files.
CString StorageName(DWORD number)
{
    CString name;
    name.Format("Embedding %u", static_cast<unsigned>(number));
    return name;
}

// A count and that many bytes, read as they arrive, so a damaged count cannot ask for memory the
// archive does not hold.
std::vector<BYTE> ReadSizedBlock(CArchive& ar)
{
    UINT size = 0;
    ar >> size;
    std::vector<BYTE> bytes;
    constexpr UINT kChunk = 64 * 1024;
    // A size of 150000 is read as 65536, 65536 and 18928 bytes. A short read throws before the
    // next chunk is allocated, and a size of 0 gives an empty vector.
    while (bytes.size() < size) {
        const UINT want = std::min<UINT>(kChunk, size - static_cast<UINT>(bytes.size()));
        const size_t at = bytes.size();
        bytes.resize(at + want);
        if (ar.Read(bytes.data() + at, want) != want)
            AfxThrowArchiveException(CArchiveException::endOfFile);
    }
    return bytes;
}

// The verb lists AfxOleSetEditMenu made and still owns (handles are never reused).
std::set<HMENU>& VerbMenus()
{
    // Allocated once and not freed, so the set stays usable even while static objects are being
    // destroyed.
    static auto* menus = new std::set<HMENU>;
    return *menus;
}

// "<type> Object", or the plain "Object"; a '&' of the type name is shown, not underlined.
CString ObjectItemText(const CString& type)
{
    constexpr const char* kObject = "O&bject";
    if (type.IsEmpty())
        return kObject;
    // For example "R&D Sheet" becomes "R&&D Sheet O&bject", which leaves the b of Object as the
    // mnemonic.
    CString shown = type;
    shown.Replace("&", "&&");
    return shown + " " + kObject;
}

CView* MainActiveView()
{
    // The cast gives null both for a missing main window and for one that is not a frame; callers
    // then find no selected item.
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    return frame ? frame->GetActiveView() : nullptr;
}

} // namespace mvole_item

// ---- the item ---------------------------------------------------------------------------------

COleClientItem::COleClientItem(COleDocument* pContainerDoc)
{
    // The site needs its way back to the item before an object can call it. Joining the document
    // through AddItem also gives the item its number.
    m_xSite.m_pItem = this;
    if (pContainerDoc)
        pContainerDoc->AddItem(this);
}

// The object goes first, while the item is still in its document, since closing it can call back
// through the site. After Delete the document pointer is already null and the last step is
// skipped.
COleClientItem::~COleClientItem()
{
    Release(OLECLOSE_NOSAVE);
    if (m_hCache)
        DeleteEnhMetaFile(m_hCache);
    if (m_pDocument)
        m_pDocument->RemoveItem(this);
}

// Creates a fresh object for an empty item; one that already holds an object is refused and left
// unchanged. The outcome passes through FinishCreate, which empties the item again on failure.
BOOL COleClientItem::CreateNewItem(REFCLSID clsid)
{
    if (m_lpObject)
        return FALSE;
    LPOLEOBJECT obj = nullptr;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                  reinterpret_cast<void**>(&obj));
    if (SUCCEEDED(hr)) {
        m_lpObject = obj;
        // The site is set before InitNew, so the object knows its container while it initialises.
        m_lpObject->SetClientSite(&m_xSite);
        LPPERSISTSTORAGE persist = nullptr;
        if (SUCCEEDED(m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist)))) {
            persist->InitNew(nullptr);
            persist->Release();
        }
        SetState(loadedState);
        UpdateCache();
    }
    return FinishCreate(hr);
}

BOOL COleClientItem::FinishCreate(SCODE sc)
{
    if (FAILED(sc)) {
        Release(OLECLOSE_NOSAVE);
        return FALSE;
    }
    return TRUE;
}

// LoadObject asks this before it creates a class named by archive or storage data. The default
// accepts every class; an override can narrow that, and a FALSE makes the load throw.
BOOL COleClientItem::IsAcceptableClass(REFCLSID)
{
    return TRUE;
}

BOOL COleClientItem::IsModified() const
{
    if (!m_lpObject)
        return FALSE;
    LPPERSISTSTORAGE persist = nullptr;
    if (FAILED(m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist))))
        return FALSE;
    // IsDirty answers S_FALSE for an unchanged object, which is also a success code, so the test
    // must be for S_OK and not SUCCEEDED.
    BOOL dirty = persist->IsDirty() == S_OK;
    persist->Release();
    return dirty;
}

BOOL COleClientItem::DoVerb(LONG nVerb, CView* pView, MSG*)
{
    if (!m_lpObject)
        return FALSE;
    // The view is remembered because the site's GetWindowContext takes the parent window from it.
    // A null pView keeps the view of an earlier call.
    if (pView)
        m_pView = pView;
    if (!m_pView && (nVerb == OLEIVERB_PRIMARY || nVerb == OLEIVERB_SHOW || nVerb == OLEIVERB_UIACTIVATE ||
                     nVerb == OLEIVERB_INPLACEACTIVATE))
        return FALSE; // in-place activation needs a view to live in
    return SUCCEEDED(m_lpObject->DoVerb(nVerb, &m_xSite)) ? TRUE : FALSE;
}

std::vector<OLEVERB> COleClientItem::GetVerbs() const
{
    std::vector<OLEVERB> verbs;
    // A failed enumeration may have filled part of the list, so it is emptied: callers get the
    // full list or none.
    if (!m_lpObject || FAILED(m_lpObject->EnumVerbs(&verbs)))
        verbs.clear();
    return verbs;
}

CString COleClientItem::GetUserType(DWORD nFormOfType) const
{
    CString type;
    if (!m_lpObject || FAILED(m_lpObject->GetUserType(nFormOfType, &type)))
        type.Empty();
    return type;
}

void COleClientItem::Close(OLECLOSE dwCloseOption)
{
    if (m_lpObject)
        m_lpObject->Close(dwCloseOption);
}

// Asks the object to leave in-place activation and keeps it loaded. The item state is not changed
// here but in OnDeactivate, when the object calls the site back.
void COleClientItem::Deactivate()
{
    if (!m_lpObject)
        return;
    LPOLEINPLACEOBJECT ip = nullptr;
    if (SUCCEEDED(m_lpObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&ip)))) {
        ip->InPlaceDeactivate();
        ip->Release();
    }
}

CWnd* COleClientItem::GetInPlaceWindow()
{
    if (!m_lpObject || !IsInPlaceActive())
        return nullptr;
    LPOLEINPLACEOBJECT ip = nullptr;
    HWND hwnd = nullptr;
    if (SUCCEEDED(m_lpObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&ip)))) {
        if (FAILED(ip->GetWindow(&hwnd)))
            hwnd = nullptr;
        ip->Release();
    }
    return hwnd ? CWnd::FromHandle(hwnd) : nullptr;
}

void COleClientItem::DeactivateUI()
{
    if (!m_lpObject)
        return;
    LPOLEINPLACEOBJECT ip = nullptr;
    if (SUCCEEDED(m_lpObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&ip)))) {
        ip->UIDeactivate();
        ip->Release();
    }
}

// Lets go of the OLE object; despite the name it does not touch the item's own reference count.
// Clearing the site makes the object drop its reference to the item, which would otherwise keep
// the two alive together.
void COleClientItem::Release(OLECLOSE dwCloseOption)
{
    if (!m_lpObject)
        return;
    LPOLEOBJECT obj = m_lpObject;
    // Close runs while m_lpObject is still set, so callbacks made during deactivation find a
    // complete item.
    if (IsInPlaceActive())
        obj->Close(dwCloseOption);
    // Cleared before the last calls into the object, so code they re-enter sees an empty item and
    // a nested Release returns at once.
    m_lpObject = nullptr;
    obj->SetClientSite(nullptr);
    obj->Release();
    // Assigned directly and not through SetState, so becoming empty sends no OnChange.
    m_nItemState = emptyState;
    m_pView = nullptr;
}

// Takes the item out of its document. With bAutoDelete FALSE the caller still holds the item and
// may add it again, under its old number.
void COleClientItem::Delete(BOOL bAutoDelete)
{
    Release(OLECLOSE_NOSAVE);
    if (m_pDocument)
        m_pDocument->RemoveItem(this);
    // This may destroy the item, so nothing may touch a member afterwards.
    if (bAutoDelete)
        InternalRelease();
}

BOOL COleClientItem::GetCachedExtent(LPSIZE lpSize, DVASPECT)
{
    // A size that is not positive means UpdateCache has not yet obtained a usable extent.
    if (!lpSize || m_sizeCache.cx <= 0 || m_sizeCache.cy <= 0)
        return FALSE;
    *lpSize = m_sizeCache;
    return TRUE;
}

BOOL COleClientItem::GetExtent(LPSIZE lpSize, DVASPECT nDrawAspect)
{
    if (!lpSize || !m_lpObject)
        return FALSE;
    SIZEL s{};
    if (FAILED(m_lpObject->GetExtent(nDrawAspect, &s)))
        return FALSE;
    lpSize->cx = s.cx;
    lpSize->cy = s.cy;
    return TRUE;
}

// The live object draws first; the cached metafile steps in when there is no object, no
// IViewObject, or the drawing fails. FALSE means neither could draw.
BOOL COleClientItem::Draw(CDC* pDC, LPCRECT lpBounds, DVASPECT nDrawAspect)
{
    if (!pDC || !lpBounds)
        return FALSE;
    LPVIEWOBJECT view = nullptr;
    if (m_lpObject && SUCCEEDED(m_lpObject->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)))) {
        const HRESULT hr = view->Draw(nDrawAspect, pDC->GetSafeHdc(), lpBounds);
        view->Release();
        if (SUCCEEDED(hr))
            return TRUE;
    }
    if (!m_hCache)
        return FALSE;
    return PlayEnhMetaFile(pDC->GetSafeHdc(), m_hCache, lpBounds);
}

// Passes new rectangles to an object active in place and does nothing otherwise. Without a
// position the item's own is used; without a clip rectangle the position doubles as the clip.
void COleClientItem::SetItemRects(LPCRECT lpPosRect, LPCRECT lpClipRect)
{
    if (!m_lpObject || !IsInPlaceActive())
        return;
    CRect pos;
    if (lpPosRect)
        pos = *lpPosRect;
    else
        OnGetItemPosition(pos);
    LPOLEINPLACEOBJECT ip = nullptr;
    if (SUCCEEDED(m_lpObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&ip)))) {
        ip->SetObjectRects(&pos, lpClipRect ? lpClipRect : static_cast<LPCRECT>(&pos));
        ip->Release();
    }
}

// Remembers the object's extent in HIMETRIC. A failed call or an empty extent leaves the previous
// size standing, so an object that momentarily reports 0 by 0 does not erase it.
void COleClientItem::UpdateCache()
{
    SIZEL ext{};
    if (m_lpObject && SUCCEEDED(m_lpObject->GetExtent(DVASPECT_CONTENT, &ext)) && ext.cx > 0 && ext.cy > 0)
        m_sizeCache = CSize(ext.cx, ext.cy);
}

void COleClientItem::SetState(UINT nState)
{
    if (m_nItemState == nState)
        return;
    // Stored before the notification, so an OnChange override that reads the state sees the new
    // one. Setting the same state twice notifies once.
    m_nItemState = nState;
    OnChange(OLE_CHANGED_STATE, nState);
}

void COleClientItem::OnChange(OLE_NOTIFICATION nCode, DWORD)
{
    if (nCode == OLE_SAVED && m_pDocument)
        m_pDocument->SetModifiedFlag(TRUE);
    // A content change both dirties the document and repaints its views, while OLE_CHANGED_STATE
    // does neither: activating an item alone does not ask for a save.
    if (nCode == OLE_CHANGED && m_pDocument) {
        m_pDocument->SetModifiedFlag(TRUE);
        m_pDocument->UpdateAllViews(nullptr);
    }
}

// The default places the item at the origin in its natural size: 2540 by 1270 HIMETRIC gives a
// rectangle of 96 by 48 pixels. Without an object, ext stays zero and the rectangle is empty.
void COleClientItem::OnGetItemPosition(CRect& rPosition)
{
    SIZEL ext{};
    if (m_lpObject)
        m_lpObject->GetExtent(DVASPECT_CONTENT, &ext);
    rPosition = CRect(0, 0, mvole_item::HimetricToPixels(ext.cx), mvole_item::HimetricToPixels(ext.cy));
}

BOOL COleClientItem::OnChangeItemPosition(const CRect& rectPos)
{
    SetItemRects(&rectPos);
    return TRUE;
}

void COleClientItem::OnActivate()
{
    SetState(activeState);
}
void COleClientItem::OnActivateUI()
{
    SetState(activeUIState);
    // Bars marked to hide while an item is edited in place make room for the item's own.
    if (m_pView && m_pView->GetSafeHwnd())
        if (CFrameWnd* pFrame = m_pView->GetParentFrame())
            pFrame->MvHideInPlaceBars(TRUE);
}
void COleClientItem::OnDeactivateUI(BOOL)
{
    // Losing the UI leaves the object active in place, so the state steps back to activeState and
    // the view is kept for the frame lookup below.
    SetState(activeState);
    if (m_pView && m_pView->GetSafeHwnd())
        if (CFrameWnd* pFrame = m_pView->GetParentFrame())
            pFrame->MvHideInPlaceBars(FALSE);
}

void COleClientItem::OnDeactivate()
{
    SetState(loadedState);
    // Forgotten after the state change, so OnChange can still reach the view. The next activating
    // verb must bring a view again.
    m_pView = nullptr;
}

// The record starts with a number. Saved to a file, item 3 writes just 3, and its state lies in
// "Embedding 3"; on the clipboard the same 3 is followed by the flat state. Reading must make the
// same choice as writing did, or the archive position is lost.
void COleClientItem::Serialize(CArchive& ar)
{
    CDocItem::Serialize(ar);
    auto* doc = dynamic_cast<COleDocument*>(ar.m_pDocument);
    if (ar.IsStoring()) {
        // Into a file the number names the item's storage; an item without object has none and
        // goes whole after the number 0, which names no storage.
        const bool inStorage = m_pDocument && m_pDocument->m_bWritingStorage;
        ar << static_cast<UINT>(inStorage && IsBlank() ? 0 : m_dwItemNumber);
        if (!inStorage || IsBlank())
            WriteItemFlat(ar);
        return;
    }
    UINT number = 0;
    ar >> number;
    // The number counts as a storage name just while the document loads from a storage. A pasted
    // record carries a number too, but that belongs to the source document.
    const bool fromFile = doc && doc->m_lpLoadingStg && number != 0;
    // A copy gets a number of its own in the document it joins; an item read from a file keeps
    // the one that names its storage there.
    if (!m_pDocument && doc) {
        // Zero makes AddItem hand out a fresh number, so a pasted copy cannot overwrite the
        // storage of an item already here.
        m_dwItemNumber = fromFile ? number : 0;
        doc->AddItem(this);
    }
    if (fromFile)
        ReadItemFromStorage(doc->m_lpLoadingStg, number);
    else
        ReadItemFlat(ar);
}

// Opens the item's storage for reading and builds the object from the class id kept in it. A
// missing storage or class id counts as a damaged file and throws.
void COleClientItem::ReadItemFromStorage(IStorage* pRoot, DWORD number)
{
    IStorage* stg = nullptr;
    if (FAILED(pRoot->OpenStorage(mvole_item::StorageName(number), STGM_READ, &stg)))
        AfxThrowArchiveException(CArchiveException::genericException);
    CLSID clsid = GUID_NULL;
    try {
        if (FAILED(ReadClassStg(stg, &clsid)))
            AfxThrowArchiveException(CArchiveException::genericException);
        LoadObject(clsid, stg);
    } catch (...) {
        // LoadObject reports failure by throwing, so the storage is released here before the
        // exception goes on.
        stg->Release();
        throw;
    }
    stg->Release();
}

// A leading UINT tells the kind of record: kStaticRecord for a picture, 1 for an object with class
// id and sized state, 0 for an item with nothing. ReadItemFlat depends on exactly this order.
void COleClientItem::WriteItemFlat(CArchive& ar)
{
    if (IsStatic()) {
        ar << static_cast<UINT>(kStaticRecord);
        ar << static_cast<UINT>(m_staticPicture.size());
        ar.Write(m_staticPicture.data(), static_cast<UINT>(m_staticPicture.size()));
        return;
    }
    ar << static_cast<UINT>(m_lpObject ? 1 : 0);
    if (!m_lpObject)
        return;
    CLSID clsid = GUID_NULL;
    HRESULT hr = m_lpObject->GetUserClassID(&clsid);
    std::vector<BYTE> bytes;
    if (SUCCEEDED(hr))
        hr = SaveObjectState(bytes);
    if (FAILED(hr))
        AfxThrowOleException(hr);
    ar.Write(&clsid, sizeof clsid);
    ar << static_cast<UINT>(bytes.size());
    ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

HRESULT COleClientItem::SaveObjectState(std::vector<BYTE>& bytes) const
{
    if (!m_lpObject)
        return E_FAIL;
    LPPERSISTSTORAGE persist = nullptr;
    HRESULT hr = m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist));
    if (FAILED(hr))
        return hr;
    IStorage* mem = nullptr;
    // The object can save only into a storage, so it gets one in memory, whose contents then
    // become the byte block.
    hr = StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE, 0, &mem);
    if (SUCCEEDED(hr)) {
        hr = persist->Save(mem, FALSE);
        if (SUCCEEDED(hr))
            hr = StgSaveToBytes(mem, &bytes);
        mem->Release();
    }
    persist->Release();
    return hr;
}

// Replaces the state of the object already here and creates none. Failure returns FALSE and does
// not throw, and an empty block is refused before the object is asked.
BOOL COleClientItem::LoadObjectState(const std::vector<BYTE>& bytes)
{
    if (!m_lpObject || bytes.empty())
        return FALSE;
    LPPERSISTSTORAGE persist = nullptr;
    if (FAILED(m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist))))
        return FALSE;
    IStorage* stg = nullptr;
    HRESULT hr = StgOpenFromBytes(bytes.data(), bytes.size(), &stg);
    if (SUCCEEDED(hr)) {
        hr = persist->Load(stg);
        stg->Release();
    }
    persist->Release();
    if (FAILED(hr))
        return FALSE;
    UpdateCache();
    return TRUE;
}

void COleClientItem::ReadItemFlat(CArchive& ar)
{
    using mvole_item::ReadSizedBlock;
    UINT present = 0;
    ar >> present;
    // kStaticRecord is the highest kind known, so a larger value means a damaged or misaligned
    // archive and is rejected before more is read.
    if (present > kStaticRecord)
        AfxThrowArchiveException(CArchiveException::genericException);
    if (!present)
        return;
    if (present == kStaticRecord) {
        // A static picture may not land on an item that already holds an object, and a picture
        // SetStaticPicture refuses makes the record invalid.
        if (m_lpObject || !SetStaticPicture(ReadSizedBlock(ar)))
            AfxThrowArchiveException(CArchiveException::genericException);
        return;
    }
    CLSID clsid;
    if (ar.Read(&clsid, sizeof clsid) != sizeof clsid)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    std::vector<BYTE> bytes = ReadSizedBlock(ar);
    IStorage* stg = nullptr;
    if (FAILED(StgOpenFromBytes(bytes.data(), bytes.size(), &stg)))
        AfxThrowArchiveException(CArchiveException::genericException);
    try {
        LoadObject(clsid, stg);
    } catch (...) {
        stg->Release();
        throw;
    }
    stg->Release();
}

// Builds the new object completely before giving up the current one, so a failed load throws and
// leaves the item as it was. The caller keeps ownership of stg.
void COleClientItem::LoadObject(REFCLSID clsid, IStorage* stg)
{
    // The bytes may come from anywhere (the clipboard, a file): they do not choose what gets created.
    if (!IsAcceptableClass(clsid))
        AfxThrowArchiveException(CArchiveException::genericException);
    LPOLEOBJECT obj = nullptr;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                  reinterpret_cast<void**>(&obj));
    LPPERSISTSTORAGE persist = nullptr;
    if (SUCCEEDED(hr)) {
        obj->SetClientSite(&m_xSite);
        hr = obj->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist));
    }
    // Separates two failures: Load rejecting the data becomes an archive exception, while a class
    // that cannot be created or lacks IPersistStorage becomes an OLE exception with its own code.
    bool refused = false;
    if (SUCCEEDED(hr)) {
        hr = persist->Load(stg);
        persist->Release();
        refused = FAILED(hr);
    }
    if (FAILED(hr)) {
        if (obj) {
            // The object already knows the site, so that link is cut before its last reference
            // goes. obj is still null when creation itself failed.
            obj->SetClientSite(nullptr);
            obj->Release();
        }
        // A state its own object refuses is a damaged record; a class that cannot be made is not.
        if (refused)
            AfxThrowArchiveException(CArchiveException::genericException);
        AfxThrowOleException(hr);
    }
    // Also resets the state to emptyState, so the SetState below notifies even if the item was
    // loaded before.
    Release(OLECLOSE_NOSAVE);
    m_lpObject = obj;
    SetState(loadedState);
    UpdateCache();
    // Like every creation, so a copy is connected as its original was.
    FinishCreate(S_OK);
}

// An override returns a pointer without a reference of its own, since ExternalQueryInterface adds
// the one the caller receives.
LPUNKNOWN COleClientItem::GetInterfaceHook(const void*)
{
    return nullptr;
}

DWORD COleClientItem::ExternalAddRef()
{
    return InternalAddRef();
}
DWORD COleClientItem::ExternalRelease()
{
    return InternalRelease();
}

DWORD COleClientItem::ExternalQueryInterface(const void* iid, LPVOID* ppvObj)
{
    if (!ppvObj)
        return static_cast<DWORD>(E_POINTER);
    // The hook is asked first, so an override can also replace interfaces the item itself
    // provides.
    if (LPUNKNOWN hooked = GetInterfaceHook(iid)) {
        hooked->AddRef();
        *ppvObj = hooked;
        return S_OK;
    }
    return static_cast<DWORD>(InternalQueryInterface(*static_cast<const IID*>(iid), ppvObj));
}

// Answers with the embedded site, not the item, and counts the reference on the item. Unknown
// interfaces set the result to null.
HRESULT COleClientItem::InternalQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
        *ppv = static_cast<IOleClientSite*>(&m_xSite);
        InternalAddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// ---- the site ---------------------------------------------------------------------------------

HRESULT COleClientItem::XSite::QueryInterface(REFIID riid, void** ppv)
{
    // The site has no count of its own: its three IUnknown methods forward to the item, so a
    // reference the object holds on its site keeps the item alive.
    return static_cast<HRESULT>(Item()->ExternalQueryInterface(&riid, ppv));
}
ULONG COleClientItem::XSite::AddRef()
{
    return Item()->ExternalAddRef();
}
ULONG COleClientItem::XSite::Release()
{
    return Item()->ExternalRelease();
}

// Saves the object into the document's current root storage at the object's own request. It needs
// a document that has such a storage; the file changes when the document is saved.
HRESULT COleClientItem::XSite::SaveObject()
{
    COleClientItem* item = Item();
    if (!item->m_pDocument || !item->m_pDocument->m_lpRootStg)
        return E_FAIL;
    if (!item->m_pDocument->SaveItem(item, item->m_pDocument->m_lpRootStg))
        return STG_E_WRITEFAULT;
    // Saved into the document, not yet into its file.
    item->OnChange(OLE_SAVED, 0);
    return S_OK;
}

// Tells the object where to live: the window of the view stored by DoVerb and the position from
// OnGetItemPosition. Without a live view it fails, and the object has no parent window.
HRESULT COleClientItem::XSite::GetWindowContext(HWND* phwndParent, RECT* prcPosRect)
{
    COleClientItem* item = Item();
    if (!phwndParent || !prcPosRect)
        return E_POINTER;
    if (!item->m_pView || !item->m_pView->GetSafeHwnd())
        return E_FAIL;
    *phwndParent = item->m_pView->GetSafeHwnd();
    CRect pos;
    item->OnGetItemPosition(pos);
    *prcPosRect = pos;
    return S_OK;
}

HRESULT COleClientItem::XSite::OnInPlaceActivate()
{
    Item()->OnActivate();
    return S_OK;
}

HRESULT COleClientItem::XSite::OnUIActivate()
{
    Item()->OnActivateUI();
    return S_OK;
}

HRESULT COleClientItem::XSite::OnUIDeactivate(BOOL fUndoable)
{
    Item()->OnDeactivateUI(fUndoable);
    return S_OK;
}

HRESULT COleClientItem::XSite::OnInPlaceDeactivate()
{
    Item()->OnDeactivate();
    return S_OK;
}

HRESULT COleClientItem::XSite::OnPosRectChange(LPCRECT lprcPosRect)
{
    if (!lprcPosRect)
        return E_POINTER;
    return Item()->OnChangeItemPosition(CRect(*lprcPosRect)) ? S_OK : E_FAIL;
}

void COleClientItem::XSite::OnViewChange(DVASPECT dwAspect)
{
    COleClientItem* item = Item();
    // The size is refreshed first, because OnChange makes the views repaint and they may ask for
    // the cached extent.
    item->UpdateCache();
    item->OnChange(OLE_CHANGED, dwAspect);
}

void COleClientItem::XSite::OnDataChange()
{
    COleClientItem* item = Item();
    item->UpdateCache();
    item->OnChange(OLE_CHANGED, DVASPECT_CONTENT);
}

// ---- the document -----------------------------------------------------------------------------

COleDocument::COleDocument() = default;

COleDocument::~COleDocument()
{
    // Items are destroyed while the document is still whole, and their objects let go before the
    // root storage is released.
    DeleteContents();
    if (m_lpRootStg)
        m_lpRootStg->Release();
}

void COleDocument::AddItem(CDocItem* pItem)
{
    if (!pItem || m_docItemList.Find(pItem))
        return;
    m_docItemList.AddTail(pItem);
    pItem->m_pDocument = this;
    // An item that comes back (or was read from a file) keeps its number.
    if (auto* client = dynamic_cast<COleClientItem*>(pItem)) {
        // Zero means no number yet. Otherwise the counter is raised to the item's number if it
        // lags: with the counter at 2, an item read as 7 moves it to 7.
        if (client->m_dwItemNumber == 0)
            client->m_dwItemNumber = GetNewItemNumber();
        else
            m_dwNextItemNumber = mv_max(m_dwNextItemNumber, client->m_dwItemNumber);
    }
}

// Unlinks without deleting, so ownership passes to the caller. The back pointer is cleared only if
// it names this document, which leaves an item that has joined another one alone.
void COleDocument::RemoveItem(CDocItem* pItem)
{
    POSITION pos = m_docItemList.Find(pItem);
    if (pos)
        m_docItemList.RemoveAt(pos);
    if (pItem && pItem->m_pDocument == this)
        pItem->m_pDocument = nullptr;
}

POSITION COleDocument::GetStartPosition() const
{
    return m_docItemList.GetHeadPosition();
}

// Advances pos to the next entry, or to null at the end; it must not be called with a null pos.
CDocItem* COleDocument::GetNextItem(POSITION& pos) const
{
    return static_cast<CDocItem*>(m_docItemList.GetNext(pos));
}

// Skips items that are not client items. A null result ends the loop of the callers even when such
// items close the list.
COleClientItem* COleDocument::GetNextClientItem(POSITION& pos) const
{
    while (pos) {
        if (auto* item = dynamic_cast<COleClientItem*>(GetNextItem(pos)))
            return item;
    }
    return nullptr;
}

COleClientItem* COleDocument::GetInPlaceActiveItem(CWnd* pWnd)
{
    POSITION pos = GetStartPosition();
    // A null pWnd accepts an active item in whichever view it lives; otherwise the item's view
    // must be that window.
    while (COleClientItem* item = GetNextClientItem(pos))
        if (item->IsInPlaceActive() && (!pWnd || item->GetActiveView() == pWnd))
            return item;
    return nullptr;
}

COleClientItem* COleDocument::GetPrimarySelectedItem(CView* pView)
{
    if (!pView)
        return nullptr;
    COleClientItem* found = nullptr;
    POSITION pos = GetStartPosition();
    while (COleClientItem* item = GetNextClientItem(pos)) {
        if (!pView->IsSelected(item))
            continue;
        // A second selected item makes the choice ambiguous, so the answer is null, as for none.
        // Verb commands therefore need exactly one selected item.
        if (found)
            return nullptr;
        found = item;
    }
    return found;
}

void COleDocument::OnUpdateObjectVerbMenu(CCmdUI* pCmdUI)
{
    COleClientItem* item = GetPrimarySelectedItem(mvole_item::MainActiveView());
    // The first verb of an open verb list shares the command; the list itself stays as it is.
    if (pCmdUI->m_pMenu && !AfxOleIsVerbMenu(pCmdUI->m_pMenu)) {
        AfxOleSetEditMenu(item, pCmdUI->m_pMenu, pCmdUI->m_nIndex, ID_OLE_VERB_FIRST, ID_OLE_VERB_LAST);
        // The item is this handler's to grey, also when it opens the verb list.
        pCmdUI->m_pSubMenu = nullptr;
    }
    pCmdUI->Enable(item != nullptr);
}

BOOL COleDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The command id carries the verb number: ID_OLE_VERB_FIRST + 2 runs verb 2, matching the ids
    // AfxOleSetEditMenu assigns. Without a single selected item the command goes on to the base
    // class.
    if (nCode == CN_COMMAND && nID >= ID_OLE_VERB_FIRST && nID <= ID_OLE_VERB_LAST) {
        CView* view = mvole_item::MainActiveView();
        if (COleClientItem* item = GetPrimarySelectedItem(view)) {
            // With pHandlerInfo the caller merely asks who would handle the command, so the target
            // is reported and the verb does not run.
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                return TRUE;
            }
            DoObjectVerb(item, static_cast<LONG>(nID - ID_OLE_VERB_FIRST), view);
            return TRUE;
        }
    }
    return CDocument::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL COleDocument::DoObjectVerb(COleClientItem* pItem, LONG nVerb, CView* pView)
{
    return pItem->DoVerb(nVerb, pView);
}

// ---- the object item of an Edit menu ---------------------------------------------------------------

BOOL AfxOleIsVerbMenu(const CMenu* pMenu)
{
    return pMenu && mvole_item::VerbMenus().count(pMenu->GetSafeHmenu()) ? TRUE : FALSE;
}

// Turns one menu item into the object's entry: greyed without an item, a plain command when the
// item lists no verbs, or a popup with its verbs. VerbMenus remembers which popups were made here,
// so a later call can tell them from foreign ones.
void AfxOleSetEditMenu(COleClientItem* pClient, CMenu* pMenu, UINT iMenuItem, UINT nIDVerbMin,
                       UINT nIDVerbMax)
{
    if (!pMenu || pMenu->GetMenuState(iMenuItem, MF_BYPOSITION) == static_cast<UINT>(-1))
        return;
    std::vector<OLEVERB> verbs;
    CString type;
    if (pClient) {
        for (const OLEVERB& verb : pClient->GetVerbs())
            if (verb.lVerb >= 0 && nIDVerbMin + static_cast<UINT>(verb.lVerb) <= nIDVerbMax)
                verbs.push_back(verb);
        type = pClient->GetUserType(USERCLASSTYPE_SHORT);
    }
    auto& lists = mvole_item::VerbMenus();
    HMENU list = ::GetSubMenu(pMenu->GetSafeHmenu(), static_cast<int>(iMenuItem));
    if (list && !lists.count(list))
        list = nullptr; // a submenu of someone else's: not ours to refill or destroy
    const CString text = mvole_item::ObjectItemText(type);
    if (!pClient || verbs.empty()) {
        // The plain command carries the id of verb 0, so an object that lists no verbs can still
        // be opened by its primary one.
        pMenu->ModifyMenu(iMenuItem, MF_BYPOSITION | MF_STRING | (pClient ? MF_ENABLED : MF_GRAYED),
                          nIDVerbMin, text);
        if (list) {
            // The handle leaves the set before the menu is destroyed, so the set does not name a
            // dead menu.
            lists.erase(list);
            ::DestroyMenu(list);
        }
        return;
    }
    // The list is refilled in place, so a shown menu keeps its handle.
    if (list) {
        while (::GetMenuItemCount(list) > 0)
            ::DeleteMenu(list, 0, MF_BYPOSITION);
    } else {
        list = ::CreatePopupMenu();
        lists.insert(list);
    }
    // The mask lets through the greyed, disabled and checked states; other flags from the object
    // could change the kind of entry and are dropped.
    for (const OLEVERB& verb : verbs)
        ::AppendMenu(list, MF_STRING | (verb.fuFlags & (MF_GRAYED | MF_DISABLED | MF_CHECKED)),
                     nIDVerbMin + static_cast<UINT>(verb.lVerb), verb.strName);
    pMenu->ModifyMenu(iMenuItem, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(list), text);
}

BOOL COleDocument::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    // Letting go of the old root also forgets its path, so the next save under a name creates a
    // file and does not write into the previous document's.
    if (m_lpRootStg) {
        m_lpRootStg->Release();
        m_lpRootStg = nullptr;
    }
    // A storage without a file: saving into it keeps the document in memory only.
    return SUCCEEDED(
        StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_TRANSACTED, 0, &m_lpRootStg));
}

void COleDocument::DeleteContents()
{
    CDocument::DeleteContents();
    // Works from the head because both branches take the item out of the list, which is what ends
    // the loop. Client items are reference counted and leave through Delete(TRUE); other items are
    // deleted outright.
    while (!m_docItemList.IsEmpty()) {
        auto* item = static_cast<CDocItem*>(m_docItemList.GetHead());
        if (auto* client = dynamic_cast<COleClientItem*>(item))
            client->Delete(TRUE);
        else {
            RemoveItem(item);
            delete item;
        }
    }
}

// Writes the number of items that are not blank and then those items. Both loops must apply the
// same test, or a reader would expect a wrong number of objects. Loading is not supported here and
// throws.
void COleDocument::Serialize(CArchive& ar)
{
    if (!ar.IsStoring())
        AfxThrowNotSupportedException();
    UINT count = 0;
    POSITION pos = GetStartPosition();
    while (CDocItem* item = pos ? GetNextItem(pos) : nullptr)
        if (!item->IsBlank())
            ++count;
    ar << count;
    pos = GetStartPosition();
    while (CDocItem* item = pos ? GetNextItem(pos) : nullptr)
        if (!item->IsBlank())
            ar << static_cast<const CObject*>(item);
}

// A hook for streams of a derived document. It runs after the contents stream is closed and before
// the commit, so what it writes into the root joins the same save.
void COleDocument::SaveDocumentStreams(IStorage*) {}

// Writes one object into its own numbered storage under pRoot. bCompleted tells the object at once
// that the save is final; OnSaveDocument passes FALSE and does that itself after the commit.
BOOL COleDocument::SaveItem(COleClientItem* pItem, IStorage* pRoot, BOOL bCompleted)
{
    if (!pItem || !pItem->m_lpObject || !pRoot)
        return FALSE;
    LPPERSISTSTORAGE persist = nullptr;
    if (FAILED(pItem->m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist))))
        return FALSE;
    IStorage* stg = nullptr;
    CString name = mvole_item::StorageName(pItem->GetItemNumber());
    // STGM_CREATE replaces a storage of the same name, so saving an item again leaves no remains
    // of its earlier state.
    HRESULT hr = pRoot->CreateStorage(name, STGM_CREATE | STGM_READWRITE, &stg);
    if (SUCCEEDED(hr)) {
        hr = persist->Save(stg, FALSE);
        if (SUCCEEDED(hr) && bCompleted)
            persist->SaveCompleted(nullptr);
        stg->Release();
    }
    persist->Release();
    return SUCCEEDED(hr);
}

BOOL COleDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    IStorage* root = nullptr;
    // With a root at "/a/x.doc", saving to "/a/x.doc" reuses it, while "/a/y.doc" makes a new
    // file. The paths are compared as text, and a null or empty path means the current root.
    const bool newFile = lpszPathName && *lpszPathName &&
                         (!m_lpRootStg || m_lpRootStg->GetFilePath() != CString(lpszPathName));
    if (newFile) {
        HRESULT hr = StgCreateDocfile(lpszPathName, STGM_CREATE | STGM_READWRITE | STGM_TRANSACTED, 0, &root);
        if (FAILED(hr)) {
            CFileException fe(CFileException::genericException, hr, lpszPathName);
            ReportSaveLoadException(lpszPathName, &fe, TRUE, 0);
            return FALSE;
        }
    } else {
        if (!m_lpRootStg && FAILED(StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE, 0, &m_lpRootStg)))
            return FALSE;
        root = m_lpRootStg;
        // The extra reference lets both branches own root alike, so the error path can release it
        // without asking which branch ran.
        root->AddRef();
        // Storages of items deleted since the last save go.
        std::vector<CString> streams, storages;
        root->GetElementNames(&streams, &storages);
        for (const CString& n : storages)
            root->DestroyElement(n);
    }

    HRESULT hr = S_OK;
    try {
        COleStreamFile file;
        CFileException error;
        if (!file.CreateStream(root, mvole_item::kContentsStream, STGM_READWRITE | STGM_CREATE, &error))
            AfxThrowFileException(error.m_cause, error.m_lOsError, mvole_item::kContentsStream);
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = this;
        // Makes the items write their numbers in place of their full state. It is reset on the
        // error path too, since a later clipboard copy would otherwise name storages its reader
        // does not have.
        m_bWritingStorage = TRUE;
        try {
            Serialize(ar);
        } catch (...) {
            m_bWritingStorage = FALSE;
            throw;
        }
        m_bWritingStorage = FALSE;
        // Closing flushes what the archive still buffers into the stream, so it must come before
        // the commit.
        ar.Close();
        SaveDocumentStreams(root);
        POSITION pos = GetStartPosition();
        while (COleClientItem* item = GetNextClientItem(pos))
            if (!item->IsBlank() && !SaveItem(item, root, FALSE))
                AfxThrowFileException(CFileException::genericException, -1, lpszPathName);
        hr = root->Commit(0);
        if (FAILED(hr))
            AfxThrowFileException(MvFileCauseOfStorageError(hr), hr, lpszPathName);
    } catch (CException* e) {
        // m_lpRootStg has not been replaced yet, so after a failed save under a new name the
        // document remains attached to its previous storage.
        root->Release();
        ReportSaveLoadException(lpszPathName, e, TRUE, 0);
        e->Delete();
        return FALSE;
    }
    if (newFile) {
        if (m_lpRootStg)
            m_lpRootStg->Release();
        // The reference from StgCreateDocfile passes to the document, so root is not released in
        // this branch.
        m_lpRootStg = root;
    } else {
        root->Release();
    }
    // Only now that the file holds them do the objects count as saved.
    POSITION pos = GetStartPosition();
    while (COleClientItem* item = GetNextClientItem(pos)) {
        LPPERSISTSTORAGE persist = nullptr;
        if (item->m_lpObject && SUCCEEDED(item->m_lpObject->QueryInterface(
                                    IID_IPersistStorage, reinterpret_cast<void**>(&persist)))) {
            // Ends the save begun with SaveItem's bCompleted FALSE. Told any earlier, an object
            // would count as unchanged although a failed commit had lost its data.
            persist->SaveCompleted(nullptr);
            persist->Release();
        }
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}
