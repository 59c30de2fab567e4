// Persistence of an object into a storage of its container's compound file.
#pragma once

#include "platform/ole/Storage.h"

inline constexpr IID IID_IPersistStorage = {0x0000010A, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class IPersistStorage : public IUnknown {
public:
    virtual HRESULT GetClassID(CLSID* pClassID) = 0;
    // S_OK when the object changed since it was last saved, S_FALSE otherwise.
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT InitNew(IStorage* pStg) = 0;
    virtual HRESULT Load(IStorage* pStg) = 0;
    // Writes the object's state into pStg (its own storage); fSameAsLoad when pStg is the
    // storage it was loaded from.
    virtual HRESULT Save(IStorage* pStgSave, BOOL fSameAsLoad) = 0;
    virtual HRESULT SaveCompleted(IStorage* pStgNew) = 0;

protected:
    ~IPersistStorage() = default;
};
using LPPERSISTSTORAGE = IPersistStorage*;
