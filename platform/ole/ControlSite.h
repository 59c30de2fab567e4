// A control created as a child window of a container window (a dialog or a pane) by class id:
// the site the control talks to, the control's window and its IDispatch for calls by DISPID.
#pragma once

#include "platform/ole/Control.h"

class COleControlSite : public COleObjectRoot, public IOleClientSite {
public:
    explicit COleControlSite(CWnd* pContainer);
    ~COleControlSite() override;
    COleControlSite(const COleControlSite&) = delete;
    COleControlSite& operator=(const COleControlSite&) = delete;

    // Creates the control of a registered class, active in place as a child of the container
    // at rect (client pixels) with the given id; S_OK or the failure's status.
    HRESULT CreateControl(REFCLSID clsid, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, UINT nID);
    // The control's window; null before creation and after DestroyControl.
    CWnd* GetControlWnd() const { return m_pControlWnd; }
    // Calls by DISPID, as COleDispatchDriver::InvokeHelper (throws on failure).
    void InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                       va_list argList);
    void InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...);
    // Deactivates and releases the control (its window goes).
    void DestroyControl();

    LPOLEOBJECT m_pObject = nullptr;
    COleDispatchDriver m_dispDriver;

    // COM
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override;
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // IOleClientSite
    HRESULT SaveObject() override;
    HRESULT GetWindowContext(HWND* phwndParent, RECT* prcPosRect) override;
    BOOL MessageReflect() override { return TRUE; }
    HRESULT OnInPlaceActivate() override;
    HRESULT OnUIActivate() override;
    HRESULT OnUIDeactivate(BOOL fUndoable) override;
    HRESULT OnInPlaceDeactivate() override;
    HRESULT OnPosRectChange(LPCRECT lprcPosRect) override;
    void OnViewChange(DVASPECT dwAspect) override;
    void OnDataChange() override;

protected:
    // The site lives as long as its owner keeps it; references only count.
    void OnFinalRelease() override {}

    CWnd* m_pContainer;
    CWnd* m_pControlWnd = nullptr;
    CRect m_rect;
};
