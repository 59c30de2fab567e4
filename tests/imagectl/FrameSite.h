// A container for one control active in place in a top-level window: it places the control's
// frame where the control asks and keeps every place asked for.
#pragma once

#include <vector>

#include "platform/ole/Control.h"
#include "platform/ole/OleObject.h"
#include "platform/window/Wnd.h"

namespace imagetest {

class FrameSite : public IOleClientSite {
public:
    // The container's window and the control's first place in its client area.
    FrameSite(CWnd* container, CRect place) : m_container(container), m_place(place) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
            *ppv = static_cast<IOleClientSite*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the test's stack.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT SaveObject() override { return S_OK; }
    HRESULT GetWindowContext(HWND* phwndParent, RECT* prcPosRect) override
    {
        *phwndParent = m_container->GetSafeHwnd();
        *prcPosRect = m_place;
        return S_OK;
    }
    BOOL MessageReflect() override { return FALSE; }
    HRESULT OnInPlaceActivate() override { return S_OK; }
    HRESULT OnUIActivate() override { return S_OK; }
    HRESULT OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT OnInPlaceDeactivate() override { return S_OK; }
    HRESULT OnPosRectChange(LPCRECT rc) override
    {
        asked.push_back(CRect(*rc));
        if (refuse)
            return E_FAIL;
        m_place = *rc;
        if (m_control)
            m_control->SetObjectRects(rc, rc);
        return S_OK;
    }
    void OnViewChange(DVASPECT) override {}
    void OnDataChange() override {}

    // Puts the control in place (UI-active when asked).
    HRESULT Activate(COleControl* control, bool bUIActive)
    {
        m_control = control;
        control->SetClientSite(this);
        return control->DoVerb(bUIActive ? OLEIVERB_UIACTIVATE : OLEIVERB_INPLACEACTIVATE, this);
    }
    CRect Place() const { return m_place; }

    std::vector<CRect> asked;
    bool refuse = false;

private:
    CWnd* m_container;
    CRect m_place;
    COleControl* m_control = nullptr;
};

} // namespace imagetest
