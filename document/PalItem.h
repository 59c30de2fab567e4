// The embedded item of one hosted-control page object: keeps the object's rectangle and the
// control's extent in step, places the control in the view when it is active, turns the controls'
// events into view actions and undo records, and is the one road by which the editor calls the
// controls of page objects (a typed forwarder per method).
#pragma once

#include "document/ControlItem.h"
#include "document/PalUndo.h"
#include "platform/Afx.h"

class CPalDoc;
class CPalOleObj;
class CPalView;
class CDib;

// The main frame's active page view, if there is one.
CPalView* PalActiveView();

class CPalItem : public CControlItem, public CPalItemLink {
    DECLARE_SERIAL(CPalItem)
public:
    // The number of the container's rectangle-conversion message the image control sends.
    static constexpr LONG kMapRectMessage = 32838;

    CPalItem(CPalDoc* pContainer = nullptr, CPalOleObj* pOwner = nullptr);
    ~CPalItem() override;

    CPalDoc* GetDocument() const;
    CPalOleObj* GetOwner() const { return m_pOwner; }
    void SetOwner(CPalOleObj* pOwner) { m_pOwner = pOwner; }
    CPalObj* GetPalObj() const override;

    // ---- framework overrides ----
    void Serialize(CArchive& ar) override;
    void OnChange(OLE_NOTIFICATION nCode, DWORD dwParam) override;
    void OnGetItemPosition(CRect& rPosition) override;
    void OnDeactivateUI(BOOL bUndoable) override;
    void OnActivate() override;
    BOOL OnChangeItemPosition(const CRect& rectPos) override;
    void OnControlEvent(LONG dispid, DISPPARAMS* pParams) override;

    // ---- extent ----
    void ApplyExtentChange(int cx, int cy);
    BOOL UpdateFromExtent();
    static int HimetricToPage(int n) { return MulDiv(n, 10, 254); }
    static int PageToHimetric(int n) { return MulDiv(n, 254, 10); }

    // ---- calls into the control ----
    // The hosted object's interface (one more reference, caller releases), null without one.
    LPUNKNOWN GetControlDispatch(REFIID iid);
    BOOL DrawItem(CDC* pDC, LPCRECT lpRect, DVASPECT nAspect);

    LONG_PTR CallMenuCom(LONG code, LONG p1, LONG p2, LONG p3);
    CString GetImageFile();
    CDib* GetDibPointer();
    BOOL ExploreFile(LPCTSTR lpszPath);
    void SetRotateAngle(double dRadians);
    void SetZoomRate(float fZoom);
    LONG_PTR GetCRgnPointer(LPRECT pRect);
    void SetSrcRectSize(LONG cx, LONG cy);
    BOOL SetLanguageDllName(LPCTSTR lpszPath);
    BOOL IsTransparent();
    BOOL InitImageOcx(LPCTSTR lpszPath, BOOL bDeleteInside, BOOL bFrame);
    void SetCompressMode(LONG nMode);
    void SetDrawDCType(LPCTSTR lpszType);
    void SetViewStatus(LONG nStatus);
    void SetTransformID();
    void GetImageSize(LONG* pWidth, LONG* pHeight);
    void ChangeImage(LPCTSTR lpszPath);
    void SetBlendFile(LONG_PTR pMaskDib, LONG_PTR pBlend);
    BOOL HasOutLine();
    LONG_PTR GetBlend();
    BOOL SetTextZoom(float fPercent);
    BOOL SetTextMaskDraw(BOOL bMask);
    void GetTextScrollDelta(LONG pair[2]);
    LONG TextCommand(LONG code, LONG_PTR p1 = 0, LONG_PTR p2 = 0, LONG_PTR p3 = 0, LONG_PTR p4 = 0);
    // Tells a text control the size of its object, so that its next layout has the right width.
    void SyncTextExtent();

    // Counts the changes of what the control shows (its reports, its state, every call that may
    // change its content): a rendering of the control made at another count is stale.
    UINT GetViewRevision() const { return m_nViewRevision; }
    void NoteViewChanged() { ++m_nViewRevision; }

protected:
    CPalOleObj* m_pOwner;
    UINT m_nViewRevision = 0;
    CSize m_sizeTextExtent; // the text control's extent as last set from the object's rectangle
    BOOL m_bSyncingExtent = FALSE;
    // Repaints the owner through its page.
    void RepaintOwner();
    int OwnerKind() const;
};
