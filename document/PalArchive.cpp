#include "document/PalArchive.h"
#include "document/PalDoc.h"

#include <utility>
#include <vector>

#if __has_include("platform/window/Window.h")
#include "platform/window/Window.h"
#define MV_PAL_HAS_DOCUMENT 1
#endif

namespace PalArchive {

// Archives being loaded on this thread and the documents their objects belong to.
thread_local std::vector<std::pair<CArchive*, CPalDoc*>> t_docSites;

DocSiteScope::DocSiteScope(CArchive& ar, CPalDoc* pSite) : m_pArchive(&ar)
{
    t_docSites.emplace_back(&ar, pSite);
}

DocSiteScope::~DocSiteScope()
{
    for (auto it = t_docSites.end(); it != t_docSites.begin();) {
        --it;
        if (it->first == m_pArchive) {
            t_docSites.erase(it);
            break;
        }
    }
}

CPalDoc* DocSiteOf(CArchive& ar)
{
    for (auto it = t_docSites.rbegin(); it != t_docSites.rend(); ++it) {
        if (it->first == &ar)
            return it->second;
    }
#ifdef MV_PAL_HAS_DOCUMENT
    // The archive's own document, when it is one that holds pages.
    if (ar.m_pDocument)
        return dynamic_cast<CPalDoc*>(ar.m_pDocument);
#endif
    return nullptr;
}

} // namespace PalArchive
