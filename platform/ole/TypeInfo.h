// Type information, as much as a container needs to find a control's default outgoing
// interface: a coclass lists its implemented interfaces with their flags, and each of them
// names its interface id.
#pragma once

#include <vector>

#include "platform/ole/Dispatch.h"

using HREFTYPE = DWORD;
using MEMBERID = DISPID;

constexpr INT IMPLTYPEFLAG_FDEFAULT = 0x1;
constexpr INT IMPLTYPEFLAG_FSOURCE = 0x2;
constexpr INT IMPLTYPEFLAG_FRESTRICTED = 0x4;

enum TYPEKIND { TKIND_ENUM, TKIND_RECORD, TKIND_MODULE, TKIND_INTERFACE, TKIND_DISPATCH, TKIND_COCLASS };

struct TYPEATTR {
    GUID guid;
    LCID lcid;
    TYPEKIND typekind;
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
};
using LPTYPEATTR = TYPEATTR*;

constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = static_cast<HRESULT>(0x8002802Bu);

class ITypeInfo : public IUnknown {
public:
    virtual HRESULT GetTypeAttr(TYPEATTR** ppTypeAttr) = 0;
    virtual void ReleaseTypeAttr(TYPEATTR* pTypeAttr) = 0;
    virtual HRESULT GetImplTypeFlags(UINT index, INT* pImplTypeFlags) = 0;
    virtual HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) = 0;
    virtual HRESULT GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) = 0;
    // The member ids of names, as IDispatch::GetIDsOfNames gives them; a type without
    // members knows none (DISP_E_UNKNOWNNAME).
    virtual HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) = 0;

protected:
    ~ITypeInfo() = default;
};
using LPTYPEINFO = ITypeInfo*;

class IProvideClassInfo : public IUnknown {
public:
    virtual HRESULT GetClassInfo(ITypeInfo** ppTI) = 0;

protected:
    ~IProvideClassInfo() = default;
};

// One interface a coclass implements.
struct OLE_IMPLTYPE {
    IID iid;
    INT flags; // IMPLTYPEFLAG_ bits
};

// A new coclass type description with one reference held by the caller.
HRESULT AfxOleCreateCoclassTypeInfo(REFCLSID clsid, const std::vector<OLE_IMPLTYPE>& implTypes,
                                    ITypeInfo** ppTI);

// A new description of an object's dispatch interface iid with one reference held by the caller:
// its members are the object's dispatch map (cFuncs methods, cVars properties). It holds a
// reference on the object.
HRESULT AfxOleCreateDispatchTypeInfo(REFIID iid, COleObjectRoot* pObject, ITypeInfo** ppTI);

// The id of the object's default outgoing interface, from its class information: the first
// implemented type flagged default and source and not restricted. E_NOINTERFACE when the
// object gives no class information, E_FAIL when it names no such interface.
HRESULT AfxOleGetDefaultSourceIID(IUnknown* pObject, IID* piid);
