// The module's control with a window: it fills itself with one colour, keeps that colour as
// its saved state and fires Operation before each change.
#include "platform/base/Archive.h"
#include "platform/gdi/Dc.h"
#include "platform/ole/Control.h"
#include "platform/ole/Module.h"
#include "tests/olemodule/TestCtlIds.h"

namespace testocx {

// Shared by every control of the module: how the coclass lists its events, and how often its
// class information was asked for.
LONG g_sourceFlags = IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE;
LONG g_classInfoCalls = 0;

// The base class handles windowing, persistence and events and calls back into the overrides here;
// the dispatch map leads to the protected methods.
class CTestOcx : public COleControl {
    DECLARE_DYNCREATE(CTestOcx)
public:
    CTestOcx()
    {
        // Tells the base class which dispatch and event interfaces the control has.
        InitializeIIDs(&IID_DTestOcx, &IID_DTestOcxEvents);
        SetInitialSize(40, 20);
    }

    HRESULT GetClassID(CLSID* pClsid) override
    {
        if (!pClsid)
            return E_POINTER;
        *pClsid = CLSID_TestOcx;
        return S_OK;
    }
    DWORD GetMiscStatus() override { return kMiscStatus; }
    HRESULT GetClassInfo(ITypeInfo** ppTI) override
    {
        // Counted before the type information is built, so a request that fails counts as well.
        // The source flags are read anew each time, so SetSourceFlags affects the next request to
        // any control of the module.
        ++g_classInfoCalls;
        return AfxOleCreateCoclassTypeInfo(
            CLSID_TestOcx, {{IID_DTestOcx, IMPLTYPEFLAG_FDEFAULT}, {IID_DTestOcxEvents, INT(g_sourceFlags)}}, ppTI);
    }

    void OnDraw(CDC* pDC, const CRect& rcBounds, const CRect&) override
    {
        // Fills the full bounds and ignores the invalid rectangle.
        pDC->FillSolidRect(rcBounds, m_color);
    }
    void OnShowToolBars() override { m_toolBars = TRUE; }
    void OnHideToolBars() override { m_toolBars = FALSE; }
    // Recomputed at each notification, so removing the site clears the flag again.
    void OnSetClientSite() override { m_site = m_pClientSite != nullptr; }

    void Serialize(CArchive& ar) override
    {
        // Storing and loading share this order: version, extent, stock properties, colour.
        // Changing it would make saved states unreadable.
        SerializeVersion(ar, kStateVersion);
        SerializeExtent(ar);
        SerializeStockProps(ar);
        if (ar.IsStoring())
            ar << static_cast<UINT>(m_color);
        else {
            UINT c = 0;
            ar >> c;
            m_color = c;
        }
    }

protected:
    void SetColor(LONG color)
    {
        static const BYTE none[] = VTS_NONE;
        // Fired before the assignment, so a handler that calls GetColor still gets the old colour.
        FireEvent(DISPID_Operation, none);
        m_color = static_cast<COLORREF>(color);
        SetModifiedFlag(TRUE);
        // Requests the repaint that brings the new colour to the screen through OnDraw.
        InvalidateControl();
    }
    LONG GetColor() { return static_cast<LONG>(m_color); }
    void SetPixelSize(LONG cx, LONG cy)
    {
        // Converts pixels to HIMETRIC units: OLE_PIXELS_PER_INCH pixels become HIMETRIC_PER_INCH,
        // one inch. MulDiv keeps the wide intermediate product and rounds to nearest.
        SIZEL s = {MulDiv(cx, HIMETRIC_PER_INCH, OLE_PIXELS_PER_INCH),
                   MulDiv(cy, HIMETRIC_PER_INCH, OLE_PIXELS_PER_INCH)};
        OnSetExtent(&s);
    }
    LONG GetFlags()
    {
        // A control with a site and tool bars but no window yet reports 1 + 4 = 5.
        return (m_toolBars ? kFlagToolBars : 0) | (m_hWnd ? kFlagWindow : 0) | (m_site ? kFlagSite : 0);
    }

    void FireMismatched()
    {
        // The list matches the argument passed, so FireEvent reads it correctly; the mismatch is
        // with the event map below, which declares Operation with VTS_NONE.
        static const BYTE oneLong[] = VTS_I4;
        FireEvent(DISPID_Operation, oneLong, 5);
    }

    void SetSourceFlags(LONG flags) { g_sourceFlags = flags; }
    LONG ClassInfoCalls() { return g_classInfoCalls; }

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

private:
    // Blue until SetColor or a loaded state replaces it.
    COLORREF m_color = RGB(0, 0, 255);
    BOOL m_toolBars = FALSE;
    BOOL m_site = FALSE;
};

IMPLEMENT_DYNCREATE(CTestOcx, COleControl)

// clang-format off
BEGIN_DISPATCH_MAP(CTestOcx, COleControl)
    DISP_FUNCTION_ID(CTestOcx, "SetColor", DISPID_SetColor, SetColor, VT_EMPTY, VTS_I4)
    DISP_FUNCTION_ID(CTestOcx, "GetColor", DISPID_GetColor, GetColor, VT_I4, VTS_NONE)
    DISP_FUNCTION_ID(CTestOcx, "SetPixelSize", DISPID_SetPixelSize, SetPixelSize, VT_EMPTY, VTS_I4 VTS_I4)
    DISP_FUNCTION_ID(CTestOcx, "GetFlags", DISPID_GetFlags, GetFlags, VT_I4, VTS_NONE)
    DISP_FUNCTION_ID(CTestOcx, "FireMismatched", DISPID_FireMismatched, FireMismatched, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CTestOcx, "SetSourceFlags", DISPID_SetSourceFlags, SetSourceFlags, VT_EMPTY, VTS_I4)
    DISP_FUNCTION_ID(CTestOcx, "ClassInfoCalls", DISPID_ClassInfoCalls, ClassInfoCalls, VT_I4, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CTestOcx, COleControl)
    EVENT_CUSTOM_ID("Operation", DISPID_Operation, FireOperation, VTS_NONE)
END_EVENT_MAP()
// clang-format on

class CTestOcxFactory : public COleObjectFactory {
public:
    CTestOcxFactory() : COleObjectFactory(CLSID_TestOcx, RUNTIME_CLASS(CTestOcx), FALSE, kProgID) {}
    BOOL UpdateRegistry(BOOL bRegister) override
    {
        if (!bRegister)
            return AfxOleUnregisterClass(m_clsid, m_strProgID);
        // Registers under the type library of testctl, as both classes belong to one module.
        return AfxOleRegisterControlClass(GetModule(), m_clsid, m_strProgID, 1, 1,
                                          afxRegInsertable | afxRegApartmentThreading, kMiscStatus,
                                          testctl::LIBID_TestCtl, 1, 0);
    }
};

// DllRegisterServer does not name this factory; it reaches it through UpdateRegistryAll.
CTestOcxFactory g_ocxFactory;

} // namespace testocx
