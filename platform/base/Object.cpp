/*
 * Keeps a linked list of run-time classes and answers questions about an object's class. An
 * AFX_CLASSINIT links its class in when constructed and takes it out when destroyed. FromName
 * searches that list under its mutex, while IsDerivedFrom follows the base pointers and needs no
 * registry.
 */
#include "platform/base/Object.h"

#include <cstring>
#include <mutex>

namespace mvobject {

// The registry outlives every module's static objects, so it is never destroyed.
struct Registry {
    std::mutex lock;
    CRuntimeClass* head = nullptr;
};

Registry& TheRegistry()
{
    static Registry* r = new Registry;
    return *r;
}

} // namespace mvobject

CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), MV_NO_SCHEMA, nullptr, nullptr, nullptr};
static const AFX_CLASSINIT mv_classinit_CObject(&CObject::classCObject);

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &CObject::classCObject;
}

void CObject::Serialize(CArchive&) {}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    if (!base)
        return FALSE;
    // Starts with this class, so a class counts as derived from itself. Descriptors are compared
    // by address, not by name.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR className)
{
    if (!className)
        return nullptr;
    auto& reg = mvobject::TheRegistry();
    std::lock_guard<std::mutex> hold(reg.lock);
    // Classes are entered at the head, so of two with the same name the one registered last is
    // found.
    for (CRuntimeClass* c = reg.head; c; c = c->m_pNextClass)
        if (std::strcmp(c->m_lpszClassName, className) == 0)
            return c;
    return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR className)
{
    CRuntimeClass* c = FromName(className);
    // The registry's lock is already released here, so a constructor may look up classes itself.
    return c ? c->CreateObject() : nullptr;
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* cls) : m_pClass(cls)
{
    auto& reg = mvobject::TheRegistry();
    std::lock_guard<std::mutex> hold(reg.lock);
    cls->m_pNextClass = reg.head;
    reg.head = cls;
}

AFX_CLASSINIT::~AFX_CLASSINIT()
{
    auto& reg = mvobject::TheRegistry();
    std::lock_guard<std::mutex> hold(reg.lock);
    // Walking the links rather than the classes lets the head be removed like any other entry.
    for (CRuntimeClass** link = &reg.head; *link; link = &(*link)->m_pNextClass)
        if (*link == m_pClass) {
            *link = m_pClass->m_pNextClass;
            break;
        }
}
