/*
 * Forwards C++ calls to the image control by two routes that share one set of call descriptions. A
 * wrapper method picks a Method constant, and Call or Get passes its DISPID, result type and
 * argument codes to the InvokeHelper of the object it was called on. Results come back as Get's
 * return value or through pointers the caller supplies. The arguments travel as C varargs, which
 * the compiler can't check against the codes, so a constant, the casts at its call sites and the
 * type given to Get have to change together.
 */
#include "document/Image.h"

#include "imagectl/ImageCommands.h"

// CImageWnd declares no runtime class of its own, so its objects report CImage's, and creating
// from that class yields a plain CImage without the erase handler.
IMPLEMENT_DYNCREATE(CImage, CWnd)

namespace image_impl {

namespace ic = imagectl;

// One method of _DImage: its DISPID, result type and argument codes, for both wrappers.
struct Method {
    DISPID id;
    // Fixes what pResult must point at: a BOOL for VT_BOOL, a CString for VT_BSTR, a SHORT for
    // VT_I2, a 64-bit integer for VT_I8. VT_EMPTY goes with a null pResult.
    VARTYPE vtRet;
    // The VTS_ literals stand side by side and join into one string with one code per argument.
    // InvokeHelper walks it to learn how many varargs to take and how wide each one is.
    const char* params;
};

// clang-format off
constexpr Method kCallMenuCom{ic::DISPID_CallMenuCom, VT_I8, VTS_I4 VTS_I4 VTS_I4 VTS_I4};
constexpr Method kGetImageFile{ic::DISPID_GetImageFile, VT_BSTR, VTS_NONE};
// VT_I8 holds a whole 64-bit address; a VT_I4 result would lose its upper half.
constexpr Method kGetDibPointer{ic::DISPID_GetDibPointer, VT_I8, VTS_NONE};
constexpr Method kExploreFile{ic::DISPID_ExploreFile, VT_BOOL, VTS_BSTR};
constexpr Method kSetRotateAngle{ic::DISPID_SetRotateAngle, VT_EMPTY, VTS_R8};
constexpr Method kSetZoomRate{ic::DISPID_SetZoomRate, VT_EMPTY, VTS_R4};
constexpr Method kGetCRgnPointer{ic::DISPID_GetCRgnPointer, VT_I8, VTS_PTR};
constexpr Method kSetSrcRectSize{ic::DISPID_SetSrcRectSize, VT_EMPTY, VTS_I4 VTS_I4};
constexpr Method kSetLanguageDllName{ic::DISPID_SetLanguageDllName, VT_BOOL, VTS_BSTR};
constexpr Method kIsTransparent{ic::DISPID_IsTransparent, VT_BOOL, VTS_NONE};
constexpr Method kInitImageOcx{ic::DISPID_InitImageOcx, VT_BOOL, VTS_BSTR VTS_BOOL VTS_BOOL};
constexpr Method kSetCompressMode{ic::DISPID_SetCompressMode, VT_EMPTY, VTS_I4};
constexpr Method kSetDrawDCType{ic::DISPID_SetDrawDCType, VT_EMPTY, VTS_BSTR};
constexpr Method kSetViewStatus{ic::DISPID_SetViewStatus, VT_EMPTY, VTS_I4};
constexpr Method kSetTransformID{ic::DISPID_SetTransformID, VT_EMPTY, VTS_I4};
constexpr Method kDoEffect{ic::DISPID_DoEffect, VT_I2, VTS_I2 VTS_I2 VTS_I2};
constexpr Method kGetImageSize{ic::DISPID_GetImageSize, VT_EMPTY, VTS_PI4 VTS_PI4};
constexpr Method kMovePosition{ic::DISPID_MovePosition, VT_EMPTY, VTS_I4 VTS_I4 VTS_I4 VTS_I4};
constexpr Method kGetSelRect{ic::DISPID_GetSelRect, VT_I2, VTS_PI4 VTS_PI4 VTS_PI4 VTS_PI4};
constexpr Method kChangeImage{ic::DISPID_ChangeImage, VT_EMPTY, VTS_BSTR};
constexpr Method kSetBlendFile{ic::DISPID_SetBlendFile, VT_EMPTY, VTS_PTR VTS_PTR};
constexpr Method kHasOutLine{ic::DISPID_HasOutLine, VT_BOOL, VTS_NONE};
constexpr Method kGetBlend{ic::DISPID_GetBlend, VT_I8, VTS_NONE};
// clang-format on

// One call through either wrapper's InvokeHelper; arguments as InvokeHelper takes them.
template <class Target, class... Args> void Call(Target& target, const Method& m, void* pResult, Args... args)
{
    target.InvokeHelper(m.id, DISPATCH_METHOD, m.vtRet, pResult, reinterpret_cast<const BYTE*>(m.params),
                        args...);
}

template <class R, class Target, class... Args> R Get(Target& target, const Method& m, Args... args)
{
    // Starts as zero, FALSE or the empty string, so a call that returns without storing anything
    // still gives a defined value.
    R result{};
    Call(target, m, &result, args...);
    return result;
}

} // namespace image_impl

// ---- CImage ---------------------------------------------------------------------------------------

const CLSID& CImage::GetClsid()
{
    return imagectl::CLSID_Image;
}

// Has to succeed before the methods below are used, because CWnd's InvokeHelper works through the
// control site that CreateControl sets up.
BOOL CImage::Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(GetClsid(), lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

LONG_PTR CImage::CallMenuCom(LONG code, LONG param1, LONG param2, LONG param3)
{
    // The int casts give each vararg exactly the four bytes VTS_I4 reads, whatever width LONG has
    // on the platform.
    return image_impl::Get<LONG_PTR>(*this, image_impl::kCallMenuCom, int(code), int(param1), int(param2),
                                     int(param3));
}
CString CImage::GetImageFile()
{
    return image_impl::Get<CString>(*this, image_impl::kGetImageFile);
}
LONG_PTR CImage::GetDibPointer()
{
    return image_impl::Get<LONG_PTR>(*this, image_impl::kGetDibPointer);
}
BOOL CImage::ExploreFile(LPCTSTR lpszFileName)
{
    // For VTS_BSTR, InvokeHelper takes an ordinary LPCTSTR and makes and frees the BSTR itself, so
    // callers allocate nothing.
    return image_impl::Get<BOOL>(*this, image_impl::kExploreFile, lpszFileName);
}
BOOL CImage::InitImageOcx(LPCTSTR lpszFileName, BOOL bDeleteInside, BOOL bFrame)
{
    return image_impl::Get<BOOL>(*this, image_impl::kInitImageOcx, lpszFileName, int(bDeleteInside), int(bFrame));
}
void CImage::SetViewStatus(LONG nStatus)
{
    image_impl::Call(*this, image_impl::kSetViewStatus, nullptr, int(nStatus));
}
SHORT CImage::DoEffect(SHORT nType, SHORT nIndex, SHORT nAction)
{
    // A short is widened to int in varargs anyway; InvokeHelper reads each VTS_I2 argument as an
    // int and narrows it for the control.
    return image_impl::Get<SHORT>(*this, image_impl::kDoEffect, int(nType), int(nIndex), int(nAction));
}
void CImage::GetImageSize(LONG* pWidth, LONG* pHeight)
{
    // The method has no result of its own: both numbers arrive through the pointers, which must
    // stay valid during the call.
    image_impl::Call(*this, image_impl::kGetImageSize, nullptr, pWidth, pHeight);
}
void CImage::MovePosition(LONG left, LONG top, LONG right, LONG bottom)
{
    image_impl::Call(*this, image_impl::kMovePosition, nullptr, int(left), int(top), int(right), int(bottom));
}
SHORT CImage::GetSelRect(LONG* pLeft, LONG* pTop, LONG* pRight, LONG* pBottom)
{
    // Get zeroes only the SHORT it returns. A caller that needs defined coordinates even when
    // nothing is stored has to set the four LONGs first.
    return image_impl::Get<SHORT>(*this, image_impl::kGetSelRect, pLeft, pTop, pRight, pBottom);
}

// ---- CImageWnd ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CImageWnd, CImage)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CImageWnd::CImageWnd() = default;
CImageWnd::~CImageWnd() = default;

BOOL CImageWnd::OnEraseBkgnd(CDC*)
{
    // A nonzero result tells Windows the background is done, which prevents the default brush fill
    // and the flicker it would cause before the control paints.
    return TRUE;
}

// ---- CImageDispatch -------------------------------------------------------------------------------

LONG_PTR CImageDispatch::CallMenuCom(LONG code, LONG param1, LONG param2, LONG param3)
{
    return image_impl::Get<LONG_PTR>(*this, image_impl::kCallMenuCom, int(code), int(param1), int(param2),
                                     int(param3));
}
CString CImageDispatch::GetImageFile()
{
    return image_impl::Get<CString>(*this, image_impl::kGetImageFile);
}
LONG_PTR CImageDispatch::GetDibPointer()
{
    return image_impl::Get<LONG_PTR>(*this, image_impl::kGetDibPointer);
}
BOOL CImageDispatch::ExploreFile(LPCTSTR lpszFileName)
{
    return image_impl::Get<BOOL>(*this, image_impl::kExploreFile, lpszFileName);
}
void CImageDispatch::SetRotateAngle(double dRadians)
{
    image_impl::Call(*this, image_impl::kSetRotateAngle, nullptr, dRadians);
}
void CImageDispatch::SetZoomRate(float fZoom)
{
    // InvokeHelper reads a VTS_R4 argument as a double, since varargs widen float, and then stores
    // a float: 1.5f travels as an eight-byte 1.5.
    image_impl::Call(*this, image_impl::kSetZoomRate, nullptr, double(fZoom));
}
LONG_PTR CImageDispatch::GetCRgnPointer(LONG_PTR pRect)
{
    // Argument and result are pointer-sized and go without the int cast used for LONG arguments,
    // which would cut an address.
    return image_impl::Get<LONG_PTR>(*this, image_impl::kGetCRgnPointer, pRect);
}
void CImageDispatch::SetSrcRectSize(LONG cx, LONG cy)
{
    image_impl::Call(*this, image_impl::kSetSrcRectSize, nullptr, int(cx), int(cy));
}
BOOL CImageDispatch::SetLanguageDllName(LPCTSTR lpszPath)
{
    return image_impl::Get<BOOL>(*this, image_impl::kSetLanguageDllName, lpszPath);
}
BOOL CImageDispatch::IsTransparent()
{
    return image_impl::Get<BOOL>(*this, image_impl::kIsTransparent);
}
BOOL CImageDispatch::InitImageOcx(LPCTSTR lpszFileName, BOOL bDeleteInside, BOOL bFrame)
{
    return image_impl::Get<BOOL>(*this, image_impl::kInitImageOcx, lpszFileName, int(bDeleteInside), int(bFrame));
}
void CImageDispatch::SetCompressMode(LONG nMode)
{
    image_impl::Call(*this, image_impl::kSetCompressMode, nullptr, int(nMode));
}
void CImageDispatch::SetDrawDCType(LPCTSTR lpszType)
{
    image_impl::Call(*this, image_impl::kSetDrawDCType, nullptr, lpszType);
}
void CImageDispatch::SetViewStatus(LONG nStatus)
{
    image_impl::Call(*this, image_impl::kSetViewStatus, nullptr, int(nStatus));
}
void CImageDispatch::SetTransformID(LONG nMessage)
{
    image_impl::Call(*this, image_impl::kSetTransformID, nullptr, int(nMessage));
}
void CImageDispatch::GetImageSize(LONG* pWidth, LONG* pHeight)
{
    image_impl::Call(*this, image_impl::kGetImageSize, nullptr, pWidth, pHeight);
}
void CImageDispatch::ChangeImage(LPCTSTR lpszFileName)
{
    image_impl::Call(*this, image_impl::kChangeImage, nullptr, lpszFileName);
}
void CImageDispatch::SetBlendFile(LONG_PTR pMaskDib, LONG_PTR pBlend)
{
    // Both values have the same type, so swapping them would still compile; the mask comes first.
    image_impl::Call(*this, image_impl::kSetBlendFile, nullptr, pMaskDib, pBlend);
}
BOOL CImageDispatch::HasOutLine()
{
    return image_impl::Get<BOOL>(*this, image_impl::kHasOutLine);
}
LONG_PTR CImageDispatch::GetBlend()
{
    return image_impl::Get<LONG_PTR>(*this, image_impl::kGetBlend);
}
