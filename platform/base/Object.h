// CObject and run-time classes: class names, base-class tests, creation by name and the schema
// number that archives record for a serializable class.
#pragma once

#include "platform/base/WinTypes.h"

class CObject;
class CArchive;

// Schema of a class that cannot be archived.
constexpr UINT MV_NO_SCHEMA = 0xFFFF;

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;                  // MV_NO_SCHEMA unless the class is serializable
    CObject* (*m_pfnCreateObject)(); // null unless the class can be created dynamically
    CRuntimeClass* m_pBaseClass;
    CRuntimeClass* m_pNextClass; // link of the registry of loaded classes

    // A new object of this class, or null when the class cannot be created dynamically.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
    BOOL IsSerializable() const { return m_wSchema != MV_NO_SCHEMA && m_pfnCreateObject != nullptr; }

    // The registered class of that name, or null.
    static CRuntimeClass* FromName(LPCSTR className);
    // A new object of the named class, or null when there is no such class or it cannot be created.
    static CObject* CreateObject(LPCSTR className);
};

// Enters a class in the registry of loaded classes for as long as its module stays loaded.
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* cls);
    ~AFX_CLASSINIT();
    AFX_CLASSINIT(const AFX_CLASSINIT&) = delete;
    AFX_CLASSINIT& operator=(const AFX_CLASSINIT&) = delete;
    CRuntimeClass* m_pClass;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

class CObject {
public:
    virtual ~CObject() = default;
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const {}

    BOOL IsKindOf(const CRuntimeClass* cls) const;
    BOOL IsSerializable() const { return GetRuntimeClass()->IsSerializable(); }

    static CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define DECLARE_DYNAMIC(class_name)                                                                          \
public:                                                                                                      \
    static CRuntimeClass class##class_name;                                                                  \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                        \
    DECLARE_DYNAMIC(class_name)                                                                              \
    static CObject* CreateObject();

// A serializable class: `ar >> p` for a pointer of this class reads only objects of this class
// or a class derived from it.
#define DECLARE_SERIAL(class_name)                                                                           \
    DECLARE_DYNCREATE(class_name)                                                                            \
    friend CArchive& operator>>(CArchive& ar, class_name*& pOb)                                              \
    {                                                                                                        \
        pOb = static_cast<class_name*>(MvReadObjectOf(ar, RUNTIME_CLASS(class_name)));                       \
        return ar;                                                                                           \
    }

#define MV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, create)                               \
    CRuntimeClass class_name::class##class_name = {                                                          \
        #class_name, sizeof(class_name), schema, create, RUNTIME_CLASS(base_class_name), nullptr};           \
    static const AFX_CLASSINIT mv_classinit_##class_name(&class_name::class##class_name);                    \
    CRuntimeClass* class_name::GetRuntimeClass() const                                                       \
    {                                                                                                        \
        return RUNTIME_CLASS(class_name);                                                                    \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                       \
    MV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, MV_NO_SCHEMA, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                     \
    CObject* class_name::CreateObject()                                                                      \
    {                                                                                                        \
        return new class_name;                                                                               \
    }                                                                                                        \
    MV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, MV_NO_SCHEMA, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                                               \
    CObject* class_name::CreateObject()                                                                      \
    {                                                                                                        \
        return new class_name;                                                                               \
    }                                                                                                        \
    MV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject)

// Reads one object that must be of the given class or derived from it (see CArchive::ReadObject);
// declared here so that DECLARE_SERIAL needs no more than this header.
CObject* MvReadObjectOf(CArchive& ar, const CRuntimeClass* expected);

// The checked downcast: null when the object is not of that class.
template <typename T> T* MvDowncast(CObject* p, const CRuntimeClass* cls)
{
    return (p && p->IsKindOf(cls)) ? static_cast<T*>(p) : nullptr;
}
#define DYNAMIC_DOWNCAST(class_name, object) MvDowncast<class_name>(object, RUNTIME_CLASS(class_name))
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))
