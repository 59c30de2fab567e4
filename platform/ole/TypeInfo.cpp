/*
 * Builds type descriptions in memory for coclasses and dispatch interfaces, and finds an object's
 * default event interface through them. A coclass description carries a list of implemented types;
 * a caller takes an index from that list, turns it into a reference and asks for the type info
 * behind it, which is created on demand. A dispatch description can instead be tied to a live
 * object, whose dispatch map supplies the member counts and name lookups.
 * AfxOleGetDefaultSourceIID walks the coclass side using only the ITypeInfo interface.
 */
#include "platform/ole/TypeInfo.h"

#include <new>

namespace mvole_typeinfo {

// A coclass (with its implemented types) or one of its interfaces (without).
class TypeInfo final : public COleObjectRoot, public ITypeInfo {
public:
    TypeInfo(REFGUID guid, TYPEKIND kind, std::vector<OLE_IMPLTYPE> impl, COleObjectRoot* pMembers = nullptr)
        : m_guid(guid), m_kind(kind), m_impl(std::move(impl)), m_pMembers(pMembers)
    {
        // The reference keeps the member object alive as long as this type info. If that object in
        // turn held this type info for good, neither count would reach zero.
        if (m_pMembers)
            m_pMembers->InternalAddRef();
    }
    ~TypeInfo() override
    {
        if (m_pMembers)
            m_pMembers->InternalRelease();
    }
    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;

    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITypeInfo) {
            *ppv = static_cast<ITypeInfo*>(this);
            InternalAddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return InternalQueryInterface(riid, ppv); }
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalRelease(); }

    HRESULT GetTypeAttr(TYPEATTR** ppTypeAttr) override
    {
        if (!ppTypeAttr)
            return E_POINTER;
        // The braces zero the structure, so the counts below start at 0. The caller must give it
        // back through ReleaseTypeAttr, which deletes it.
        auto* a = new (std::nothrow) TYPEATTR{};
        if (!a)
            return E_OUTOFMEMORY;
        a->guid = m_guid;
        a->typekind = m_kind;
        a->cImplTypes = static_cast<WORD>(m_impl.size());
        // An entry with a parameter string counts as a function, one without as a variable: three
        // entries of which two have parameters give cFuncs 2 and cVars 1.
        if (m_pMembers)
            for (const AFX_DISPMAP_ENTRY* e : m_pMembers->DispEntries())
                ++(e->lpszParams ? a->cFuncs : a->cVars);
        a->wMajorVerNum = 1;
        *ppTypeAttr = a;
        return S_OK;
    }
    void ReleaseTypeAttr(TYPEATTR* pTypeAttr) override { delete pTypeAttr; }

    HRESULT GetImplTypeFlags(UINT index, INT* pFlags) override
    {
        if (!pFlags)
            return E_POINTER;
        if (index >= m_impl.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *pFlags = m_impl[index].flags;
        return S_OK;
    }
    // The reference of implemented type i is i itself.
    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) override
    {
        if (!pRefType)
            return E_POINTER;
        if (index >= m_impl.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *pRefType = index;
        return S_OK;
    }
    HRESULT GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) override
    {
        if (!ppTInfo)
            return E_POINTER;
        *ppTInfo = nullptr;
        if (hRefType >= m_impl.size())
            return TYPE_E_ELEMENTNOTFOUND;
        // Each call makes a new object that knows only its IID and kind. It has no member object,
        // so its counts are zero and it resolves no names.
        auto* t = new (std::nothrow) TypeInfo(m_impl[hRefType].iid, TKIND_DISPATCH, {});
        if (!t)
            return E_OUTOFMEMORY;
        *ppTInfo = t;
        return S_OK;
    }

    HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) override
    {
        if (m_pMembers)
            return m_pMembers->IDsOfNamesFromMap(rgszNames, cNames, pMemId);
        if (!rgszNames || !pMemId)
            return E_POINTER;
        // Without a member object no name can be known: every id is set to DISPID_UNKNOWN and the
        // call fails, except that asking for zero names succeeds.
        for (UINT i = 0; i < cNames; ++i)
            pMemId[i] = DISPID_UNKNOWN;
        return cNames ? DISP_E_UNKNOWNNAME : S_OK;
    }

private:
    GUID m_guid;
    TYPEKIND m_kind;
    std::vector<OLE_IMPLTYPE> m_impl;
    COleObjectRoot* m_pMembers; // a dispatch interface's members, null for other kinds
};

} // namespace mvole_typeinfo

HRESULT AfxOleCreateCoclassTypeInfo(REFCLSID clsid, const std::vector<OLE_IMPLTYPE>& implTypes,
                                    ITypeInfo** ppTI)
{
    if (!ppTI)
        return E_POINTER;
    // The constructor takes the list by value, so the caller's vector may change or go away
    // afterwards.
    auto* t = new (std::nothrow) mvole_typeinfo::TypeInfo(clsid, TKIND_COCLASS, implTypes);
    if (!t)
        return E_OUTOFMEMORY;
    *ppTI = t;
    return S_OK;
}

HRESULT AfxOleCreateDispatchTypeInfo(REFIID iid, COleObjectRoot* pObject, ITypeInfo** ppTI)
{
    if (!ppTI)
        return E_POINTER;
    *ppTI = nullptr;
    if (!pObject)
        return E_INVALIDARG;
    auto* t = new (std::nothrow) mvole_typeinfo::TypeInfo(iid, TKIND_DISPATCH, {}, pObject);
    if (!t)
        return E_OUTOFMEMORY;
    *ppTI = t;
    return S_OK;
}

HRESULT AfxOleGetDefaultSourceIID(IUnknown* pObject, IID* piid)
{
    if (!pObject || !piid)
        return E_POINTER;
    IProvideClassInfo* pci = nullptr;
    if (FAILED(pObject->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&pci))))
        return E_NOINTERFACE;
    ITypeInfo* coclass = nullptr;
    HRESULT hr = pci->GetClassInfo(&coclass);
    // The provider is no longer needed once GetClassInfo has returned, so it is released before
    // the result is checked, on success and failure alike.
    pci->Release();
    if (FAILED(hr))
        return hr;
    TYPEATTR* attr = nullptr;
    hr = coclass->GetTypeAttr(&attr);
    if (FAILED(hr)) {
        coclass->Release();
        return hr;
    }
    // This stays the result when no implemented type matches, or when the matching one cannot be
    // resolved to its attributes; *piid is then left unwritten.
    hr = E_FAIL;
    // Restricted is part of the mask so that it can rule a type out: default and source together
    // match, but default, source and restricted do not. Flags outside the mask are ignored.
    constexpr INT kFlagMask = IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE | IMPLTYPEFLAG_FRESTRICTED;
    for (UINT i = 0; i < attr->cImplTypes; ++i) {
        INT flags = 0;
        if (FAILED(coclass->GetImplTypeFlags(i, &flags)) ||
            (flags & kFlagMask) != (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE))
            continue;
        HREFTYPE ref = 0;
        ITypeInfo* source = nullptr;
        if (SUCCEEDED(coclass->GetRefTypeOfImplType(i, &ref)) &&
            SUCCEEDED(coclass->GetRefTypeInfo(ref, &source))) {
            TYPEATTR* sattr = nullptr;
            if (SUCCEEDED(source->GetTypeAttr(&sattr))) {
                *piid = sattr->guid;
                source->ReleaseTypeAttr(sattr);
                hr = S_OK;
            }
            source->Release();
        }
        // The first match ends the search even if reading its type info failed; later entries are
        // not tried.
        break;
    }
    // The attributes go back to the type info that allocated them, so this must come before its
    // Release.
    coclass->ReleaseTypeAttr(attr);
    coclass->Release();
    return hr;
}
