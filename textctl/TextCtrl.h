// The text control: a formatted text drawn for its container at the container's zoom, edited in
// place in its window with the toolkit's text editor, driven by DISPID and heard through its
// two events.
#pragma once

#include <memory>

#include "platform/ole/ClassRegistry.h"
#include "platform/ole/Control.h"
#include "textctl/TextCommands.h"

namespace textctl {
class TextContent;
class TextEditor;
} // namespace textctl

class CTextCtrl : public COleControl {
    DECLARE_DYNCREATE(CTextCtrl)
public:
    static constexpr DWORD kMiscStatus = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST |
                                         OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE |
                                         OLEMISC_RECOMPOSEONRESIZE;
    static constexpr UINT kUserTypeNameId = 1;
    static constexpr const char* kUserTypeName = "KORVEN Text Control";
    static constexpr int kDefaultWidthPixels = 240;
    static constexpr int kDefaultHeightPixels = 64;
    static constexpr DWORD kStateVersion = 0x00010000;

    CTextCtrl();
    ~CTextCtrl() override;

    // ---- dispatch interface (DISPIDs in textctl/TextCommands.h) ----
    float GetZoom();
    void SetZoom(float zoom);
    LONG GetMaskDraw();
    void SetMaskDraw(LONG mask);
    void GetScrollDelta(LONG_PTR pPair);
    LONG Command(LONG code, LONG_PTR p1, LONG_PTR p2, LONG_PTR p3, LONG_PTR p4);

    // ---- events ----
    void FireScrollRequest();
    void FireFillLost();

    // ---- overrides ----
    HRESULT GetClassID(CLSID* pClsid) override;
    DWORD GetMiscStatus() override { return kMiscStatus; }
    CString GetUserTypeName() override { return kUserTypeName; }
    // Edit and Properties, as the base class runs them.
    void OnEnumVerbs(std::vector<OLEVERB>& verbs) override { AddStandardVerbs(verbs); }
    void OnDraw(CDC* pDC, const CRect& rcBounds, const CRect& rcInvalid) override;
    void Serialize(CArchive& ar) override;
    HRESULT OnActivateInPlace(BOOL bUIActivate, MSG* pMsg) override;
    void OnShowToolBars() override;
    HRESULT InPlaceDeactivate() override;
    HRESULT SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) override;
    BOOL OnSetExtent(LPSIZEL lpSizeL) override;

    // ---- used by the editor ----
    const textctl::TextContent& Content() const { return *m_pContent; }
    double Zoom() const { return m_fZoom; }
    // The editor changed the text: take it over, ask for room when it outgrew the box.
    void OnEditorChanged();
    // The caret moved: when it left the container's view, remember the scroll and tell the host.
    void OnCaretMoved();
    // Only the text tests read it: the editor while the control is active.
    textctl::TextEditor* Editor() const { return m_pEditor.get(); }

protected:
    void ChooseColour();
    void ContentChanged();
    // The text as it stands (also while it is being edited) written to a file; FALSE when the
    // format is not one the control writes or the file could not be written.
    BOOL WriteContentFile(LPCTSTR lpszPath, LONG_PTR nFormat) const;

    // The text to change: a recording that still draws the text as it was keeps its own.
    textctl::TextContent& MutableContent();

    std::shared_ptr<textctl::TextContent> m_pContent;
    std::unique_ptr<textctl::TextEditor> m_pEditor;
    float m_fZoom = 100.0f;
    BOOL m_bMask = FALSE;
    // Codes 14 and 15 for the next drawing.
    BOOL m_bLayoutGiven = FALSE;
    CRect m_rectLayout;
    BOOL m_bPartGiven = FALSE;
    CRect m_rectPart;
    // The object's width in pixels at 100 percent, from the last layout (code 18 lays out at it).
    double m_dWidth100 = kDefaultWidthPixels;
    POINT m_scrollDelta{0, 0};

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
};
