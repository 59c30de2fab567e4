// The editor's two wrappers of the image control's dispatch interface: CImage (and CImageWnd)
// creates the control as a child window and calls it through the window's control site;
// CImageDispatch calls it through an attached IDispatch. Each method is one call by DISPID with
// the argument types the control declares (imagectl/ImageCommands.h).
#pragma once

#include "platform/Afx.h"

class CImage : public CWnd {
    DECLARE_DYNCREATE(CImage)
public:
    static const CLSID& GetClsid();
    // Creates the control by its class id with no saved state.
    virtual BOOL Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    LONG_PTR CallMenuCom(LONG code, LONG param1, LONG param2, LONG param3);
    CString GetImageFile();
    LONG_PTR GetDibPointer();
    BOOL ExploreFile(LPCTSTR lpszFileName);
    BOOL InitImageOcx(LPCTSTR lpszFileName, BOOL bDeleteInside, BOOL bFrame);
    void SetViewStatus(LONG nStatus);
    SHORT DoEffect(SHORT nType, SHORT nIndex, SHORT nAction);
    void GetImageSize(LONG* pWidth, LONG* pHeight);
    void MovePosition(LONG left, LONG top, LONG right, LONG bottom);
    SHORT GetSelRect(LONG* pLeft, LONG* pTop, LONG* pRight, LONG* pBottom);
};

// The image control's window as panes and dialogs hold it: it paints its whole client area
// itself, so its background is never erased.
class CImageWnd : public CImage {
public:
    CImageWnd();
    ~CImageWnd() override;

protected:
    BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};

class CImageDispatch : public COleDispatchDriver {
public:
    CImageDispatch() = default;
    explicit CImageDispatch(LPDISPATCH pDispatch) : COleDispatchDriver(pDispatch) {}

    LONG_PTR CallMenuCom(LONG code, LONG param1, LONG param2, LONG param3);
    CString GetImageFile();
    LONG_PTR GetDibPointer();
    BOOL ExploreFile(LPCTSTR lpszFileName);
    void SetRotateAngle(double dRadians);
    void SetZoomRate(float fZoom);
    LONG_PTR GetCRgnPointer(LONG_PTR pRect);
    void SetSrcRectSize(LONG cx, LONG cy);
    BOOL SetLanguageDllName(LPCTSTR lpszPath);
    BOOL IsTransparent();
    BOOL InitImageOcx(LPCTSTR lpszFileName, BOOL bDeleteInside, BOOL bFrame);
    void SetCompressMode(LONG nMode);
    void SetDrawDCType(LPCTSTR lpszType);
    void SetViewStatus(LONG nStatus);
    void SetTransformID(LONG nMessage);
    void GetImageSize(LONG* pWidth, LONG* pHeight);
    void ChangeImage(LPCTSTR lpszFileName);
    void SetBlendFile(LONG_PTR pMaskDib, LONG_PTR pBlend);
    BOOL HasOutLine();
    LONG_PTR GetBlend();
};
