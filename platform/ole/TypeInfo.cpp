#include "platform/ole/TypeInfo.h"

#include <new>

namespace mvole_typeinfo {

// A coclass (with its implemented types) or one of its interfaces (without).
class TypeInfo final : public COleObjectRoot, public ITypeInfo {
public:
    TypeInfo(REFGUID guid, TYPEKIND kind, std::vector<OLE_IMPLTYPE> impl)
        : m_guid(guid), m_kind(kind), m_impl(std::move(impl))
    {
    }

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
        auto* a = new (std::nothrow) TYPEATTR{};
        if (!a)
            return E_OUTOFMEMORY;
        a->guid = m_guid;
        a->typekind = m_kind;
        a->cImplTypes = static_cast<WORD>(m_impl.size());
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
        auto* t = new (std::nothrow) TypeInfo(m_impl[hRefType].iid, TKIND_DISPATCH, {});
        if (!t)
            return E_OUTOFMEMORY;
        *ppTInfo = t;
        return S_OK;
    }

private:
    GUID m_guid;
    TYPEKIND m_kind;
    std::vector<OLE_IMPLTYPE> m_impl;
};

} // namespace mvole_typeinfo

HRESULT AfxOleCreateCoclassTypeInfo(REFCLSID clsid, const std::vector<OLE_IMPLTYPE>& implTypes,
                                    ITypeInfo** ppTI)
{
    if (!ppTI)
        return E_POINTER;
    auto* t = new (std::nothrow) mvole_typeinfo::TypeInfo(clsid, TKIND_COCLASS, implTypes);
    if (!t)
        return E_OUTOFMEMORY;
    *ppTI = t;
    return S_OK;
}
