// An embedded item through data objects: the formats it offers on the clipboard, and an item made
// from an embedded object that a data object offers.
#include "platform/ole/ClientItem.h"

#include <cstring>

#include "platform/base/Archive.h"
#include "platform/ole/DataObject.h"

namespace clientitem_data {

constexpr UINT kArchiveBuffer = 4096;

// What "Object Descriptor" holds: the object's class, the aspect it is shown in and its extent.
struct ObjectDescriptor {
    DWORD cbSize;
    CLSID clsid;
    DWORD dwDrawAspect;
    SIZE sizel; // HIMETRIC
    POINT pointl;
    DWORD dwStatus;
};

HGLOBAL BlockOf(const void* data, size_t size)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    if (!h)
        AfxThrowMemoryException();
    std::memcpy(GlobalLock(h), data, size);
    GlobalUnlock(h);
    return h;
}

} // namespace clientitem_data

CLIPFORMAT COleClientItem::EmbeddedObjectFormat()
{
    static const auto cf = static_cast<CLIPFORMAT>(RegisterClipboardFormat("Embedded Object"));
    return cf;
}

CLIPFORMAT COleClientItem::ObjectDescriptorFormat()
{
    static const auto cf = static_cast<CLIPFORMAT>(RegisterClipboardFormat("Object Descriptor"));
    return cf;
}

void COleClientItem::GetClipboardData(COleDataSource* pDataSource, BOOL /*bIncludeLink*/, LPPOINT lpOffset,
                                      LPSIZE lpSize)
{
    using namespace clientitem_data;
    if (!pDataSource || !m_lpObject)
        AfxThrowOleException(E_UNEXPECTED);
    CSharedFile file(GMEM_MOVEABLE | GMEM_DDESHARE, kArchiveBuffer);
    {
        CArchive ar(&file, CArchive::store, kArchiveBuffer);
        WriteItemFlat(ar);
        ar.Close();
    }
    HGLOBAL hEmbedded = file.Detach();
    if (!hEmbedded)
        AfxThrowMemoryException();

    ObjectDescriptor od{};
    od.cbSize = sizeof od;
    m_lpObject->GetUserClassID(&od.clsid);
    od.dwDrawAspect = DVASPECT_CONTENT;
    SIZE extent{0, 0};
    if (lpSize)
        extent = *lpSize;
    else if (!GetCachedExtent(&extent))
        GetExtent(&extent);
    od.sizel = extent;
    if (lpOffset)
        od.pointl = *lpOffset;
    HGLOBAL hDescriptor = nullptr;
    try {
        hDescriptor = BlockOf(&od, sizeof od);
        pDataSource->CacheGlobalData(EmbeddedObjectFormat(), hEmbedded);
    } catch (CException*) {
        GlobalFree(hEmbedded);
        if (hDescriptor)
            GlobalFree(hDescriptor);
        throw;
    }
    try {
        pDataSource->CacheGlobalData(ObjectDescriptorFormat(), hDescriptor);
    } catch (CException*) {
        GlobalFree(hDescriptor);
        throw;
    }
}

BOOL COleClientItem::CanCreateFromData(COleDataObject* pDataObject)
{
    return pDataObject && pDataObject->IsDataAvailable(EmbeddedObjectFormat());
}

BOOL COleClientItem::CreateFromData(COleDataObject* pDataObject)
{
    using namespace clientitem_data;
    if (m_lpObject || !pDataObject)
        return FALSE;
    CFile* pFile = pDataObject->GetFileData(EmbeddedObjectFormat());
    if (!pFile)
        return FALSE;
    BOOL bMade = FALSE;
    try {
        CArchive ar(pFile, CArchive::load, kArchiveBuffer);
        ReadItemFlat(ar);
        ar.Close();
        bMade = m_lpObject != nullptr;
    } catch (CException* e) {
        e->Delete();
        Release(OLECLOSE_NOSAVE);
    }
    delete pFile;
    return bMade;
}
