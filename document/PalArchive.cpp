#include "document/PalArchive.h"

#include <utility>
#include <vector>

namespace PalArchive {

// Archives being loaded on this thread and the documents their objects belong to.
thread_local std::vector<std::pair<CArchive*, IPalDocSite*>> t_docSites;

DocSiteScope::DocSiteScope(CArchive& ar, IPalDocSite* pSite) : m_pArchive(&ar)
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

IPalDocSite* DocSiteOf(CArchive& ar)
{
    for (auto it = t_docSites.rbegin(); it != t_docSites.rend(); ++it) {
        if (it->first == &ar)
            return it->second;
    }
    return nullptr;
}

} // namespace PalArchive
