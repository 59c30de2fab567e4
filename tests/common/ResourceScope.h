// Makes a resource module the one resources come from, for as long as the object lives.
#pragma once

#include "platform/Afx.h"

namespace mvtest {

class ResourceScope {
public:
    explicit ResourceScope(const char* modulePath)
    {
        m_module = LoadLibrary(modulePath);
        m_previous = AfxGetResourceHandle();
        if (m_module)
            AfxSetResourceHandle(m_module);
    }
    ~ResourceScope()
    {
        AfxSetResourceHandle(m_previous);
        if (m_module)
            FreeLibrary(m_module);
    }
    ResourceScope(const ResourceScope&) = delete;
    ResourceScope& operator=(const ResourceScope&) = delete;
    bool Loaded() const { return m_module != nullptr; }

private:
    HINSTANCE m_module = nullptr;
    HINSTANCE m_previous = nullptr;
};

} // namespace mvtest
