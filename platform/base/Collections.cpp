/*
 * Stores a list of object pointers in an archive and loads it back, appending to what the list
 * already holds and undoing its own additions when loading fails.
 */
#include "platform/base/Collections.h"

#include <vector>

#include "platform/base/Archive.h"

IMPLEMENT_SERIAL(CObList, CObject, 0)

void CObList::Serialize(CArchive& ar)
{
    Serialize(ar, RUNTIME_CLASS(CObject));
}

void CObList::Serialize(CArchive& ar, const CRuntimeClass* elementClass)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(GetCount()));
        for (POSITION pos = GetHeadPosition(); pos;)
            ar << GetNext(pos);
        return;
    }
    std::vector<POSITION> created;
    try {
        DWORD_PTR count = ar.ReadCount();
        for (DWORD_PTR i = 0; i < count; ++i) {
            CObject* obj = ar.ReadObject(elementClass);
            POSITION pos = AddTail(obj);
            // An object that is not new is left out, so the rollback below deletes each created
            // object once.
            if (ar.LastObjectWasNew())
                created.push_back(pos);
        }
    } catch (...) {
        for (POSITION pos : created) {
            delete GetAt(pos);
            RemoveAt(pos);
        }
        throw;
    }
}
