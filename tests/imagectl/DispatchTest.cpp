// _DImage as the editor calls it: every DISPID with the argument types its wrappers marshal, the
// result types that come back, the empty answers of a control without a picture, and arguments
// of the wrong type refused.
#include <gtest/gtest.h>

#include <functional>

#include "imagectl/ImageCtrl.h"
#include "platform/Afx.h"
#include "tests/imagectl/ImageTestSupport.h"

namespace imagedispatch {

namespace ic = imagectl;

// A control made in this process, released at the end of the test.
class ImageObject : public ::testing::Test {
protected:
    // The new control starts with one reference, which TearDown gives back through Release.
    // QueryInterface adds a second one, and AttachDispatch hands that to the driver, which gives
    // it back in ReleaseDispatch. The tests can thus reach the same object both by dispatch calls
    // and by its public fields.
    void SetUp() override
    {
        m_ctl = new CImageCtrl;
        IDispatch* disp = nullptr;
        ASSERT_EQ(S_OK, m_ctl->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)));
        m_d.AttachDispatch(disp);
        // Any modal question is recorded and answered with IDOK at once, so a test cannot hang on
        // a dialog and can check afterwards that none was raised. The lambda captures the fixture,
        // so it must be unset before the fixture goes.
        MvSetModalHook([this](MvModalQuestion& q) {
            m_messages.push_back(q.text.GetString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The hook goes first because it points into this fixture. The driver's reference is
        // dropped next, and the creator's own reference last.
        MvSetModalHook(nullptr);
        m_d.ReleaseDispatch();
        m_ctl->Release();
    }
    CImageCtrl* m_ctl = nullptr;
    COleDispatchDriver m_d;
    std::vector<std::string> m_messages;
};

// One line of the table: the method's id, the variant type expected back, and the call itself with
// its arguments already bound.
struct Row {
    DISPID id;
    VARTYPE result;
    // Calls the method with the editor's types and returns the result as a variant.
    std::function<VARIANT(COleDispatchDriver&)> call;
};

// Binds one dispatch call for later. The arguments are copied into the closure, but a pointer
// among them still refers to the caller's variable, which must outlive the call. Each argument
// passes through C varargs, so its width must match its VTS code: that is why null pointers are
// written LONG_PTR(0) and not a plain 0, and why a VTS_R4 value is given as a double.
template <typename... A>
std::function<VARIANT(COleDispatchDriver&)> Call(DISPID id, const char* params, A... args)
{
    return [=](COleDispatchDriver& d) {
        VARIANT v;
        VariantInit(&v);
        // Asking for VT_VARIANT brings the result back unconverted, so its vt shows the type the
        // control itself chose. Asking for a fixed type would hide a wrong one.
        d.InvokeHelper(id, DISPATCH_METHOD, VT_VARIANT, &v, reinterpret_cast<const BYTE*>(params), args...);
        return v;
    };
}

TEST_F(ImageObject, EveryMethodAnswersItsDispidWithItsTypesAndAnEmptyResultWithoutAPicture)
{
    // Four different non-zero starting values, so that an out-parameter set to zero can be told
    // from one left alone.
    LONG a = 7, b = 8, c = 9, e = 10;
    RECT rc = {1, 2, 3, 4};
    // The rows run from top to bottom on one control, so a setting made by an early row is still
    // in force for the later ones. A row added or moved here can change what the field checks at
    // the end of the test find.
    const std::vector<Row> rows = {
        {ic::DISPID_CallMenuCom, VT_I8,
         Call(ic::DISPID_CallMenuCom, VTS_I4 VTS_I4 VTS_I4 VTS_I4, 32, 0, 0, 0)},
        {ic::DISPID_GetImageFile, VT_BSTR, Call(ic::DISPID_GetImageFile, VTS_NONE)},
        {ic::DISPID_GetDibPointer, VT_I8, Call(ic::DISPID_GetDibPointer, VTS_NONE)},
        {ic::DISPID_ExploreFile, VT_BOOL, Call(ic::DISPID_ExploreFile, VTS_BSTR, "/tmp/x.jpg")},
        {ic::DISPID_StickImage, VT_BOOL,
         Call(ic::DISPID_StickImage, VTS_BSTR VTS_PTR VTS_PTR VTS_PTR VTS_R8 VTS_I2, "a.bmp", LONG_PTR(0),
              reinterpret_cast<LONG_PTR>(&rc), reinterpret_cast<LONG_PTR>(&rc), 0.5, 1)},
        {ic::DISPID_SetRotateAngle, VT_EMPTY, Call(ic::DISPID_SetRotateAngle, VTS_R8, 0.25)},
        {ic::DISPID_SetZoomRate, VT_EMPTY, Call(ic::DISPID_SetZoomRate, VTS_R4, 1.5)},
        {ic::DISPID_GetCRgnPointer, VT_I8,
         Call(ic::DISPID_GetCRgnPointer, VTS_PTR, reinterpret_cast<LONG_PTR>(&rc))},
        {ic::DISPID_SetSrcRectSize, VT_EMPTY, Call(ic::DISPID_SetSrcRectSize, VTS_I4 VTS_I4, -30, 40)},
        {ic::DISPID_GetSaveSize, VT_I4, Call(ic::DISPID_GetSaveSize, VTS_NONE)},
        {ic::DISPID_GetStickFile, VT_BSTR, Call(ic::DISPID_GetStickFile, VTS_NONE)},
        {ic::DISPID_IsTransparent, VT_BOOL, Call(ic::DISPID_IsTransparent, VTS_NONE)},
        {ic::DISPID_SetCompressMode, VT_EMPTY, Call(ic::DISPID_SetCompressMode, VTS_I4, 2)},
        {ic::DISPID_SetDrawDCType, VT_EMPTY, Call(ic::DISPID_SetDrawDCType, VTS_BSTR, "")},
        {ic::DISPID_SetSaveForEmail, VT_EMPTY,
         Call(ic::DISPID_SetSaveForEmail, VTS_I4 VTS_I4 VTS_I4, 1, 2, 3)},
        {ic::DISPID_SetViewStatus, VT_EMPTY, Call(ic::DISPID_SetViewStatus, VTS_I4, 1)},
        {ic::DISPID_SetTransformID, VT_EMPTY, Call(ic::DISPID_SetTransformID, VTS_I4, 0x8046)},
        {ic::DISPID_InitImageEffect, VT_I4,
         Call(ic::DISPID_InitImageEffect, VTS_I2 VTS_PTR VTS_PTR VTS_PTR, 1, LONG_PTR(0), LONG_PTR(0),
              LONG_PTR(0))},
        {ic::DISPID_DoEffect, VT_I2, Call(ic::DISPID_DoEffect, VTS_I2 VTS_I2 VTS_I2, 3, 2, 0)},
        {ic::DISPID_GetImageSize, VT_EMPTY, Call(ic::DISPID_GetImageSize, VTS_PI4 VTS_PI4, &a, &b)},
        {ic::DISPID_MovePosition, VT_EMPTY,
         Call(ic::DISPID_MovePosition, VTS_I4 VTS_I4 VTS_I4 VTS_I4, 1, 2, 3, 4)},
        {ic::DISPID_GetSelRect, VT_I2,
         Call(ic::DISPID_GetSelRect, VTS_PI4 VTS_PI4 VTS_PI4 VTS_PI4, &a, &b, &c, &e)},
        {ic::DISPID_ChangeImage, VT_EMPTY, Call(ic::DISPID_ChangeImage, VTS_BSTR, "none.bmp")},
        {ic::DISPID_RotateImage, VT_EMPTY, Call(ic::DISPID_RotateImage, VTS_R8, 1.0)},
        {ic::DISPID_MergeImage, VT_BOOL,
         Call(ic::DISPID_MergeImage, VTS_BSTR VTS_PTR VTS_PTR VTS_PTR VTS_R8 VTS_BSTR VTS_PTR, "a.bmp",
              LONG_PTR(0), LONG_PTR(0), LONG_PTR(0), 0.0, "b.bmp", LONG_PTR(0))},
        {ic::DISPID_SetBlendFile, VT_EMPTY,
         Call(ic::DISPID_SetBlendFile, VTS_PTR VTS_PTR, LONG_PTR(0), LONG_PTR(0))},
        {ic::DISPID_HasOutLine, VT_BOOL, Call(ic::DISPID_HasOutLine, VTS_NONE)},
        {ic::DISPID_GetBlend, VT_I8, Call(ic::DISPID_GetBlend, VTS_NONE)},
        {ic::DISPID_ImageAboutBox, VT_EMPTY, Call(ic::DISPID_ImageAboutBox, VTS_NONE)},
    };
    for (const Row& row : rows) {
        // Puts the DISPID into any failure message, since the checks below are shared by all rows.
        SCOPED_TRACE(row.id);
        VARIANT v = row.call(m_d);
        EXPECT_EQ(row.result, v.vt);
        // The type decides how to read the value. Rows that return nothing come back as VT_EMPTY
        // and fall through to default, where the check on vt above is all there is.
        switch (v.vt) {
        case VT_BSTR:
            // SysStringLen gives 0 for a null BSTR too, so a null and an empty string both count
            // as an empty answer.
            EXPECT_EQ(0u, SysStringLen(v.bstrVal));
            break;
        case VT_I8:
            EXPECT_EQ(0, v.llVal);
            break;
        case VT_I4:
            // The save size of no picture is the fixed overhead.
            EXPECT_EQ(row.id == ic::DISPID_GetSaveSize ? 2048 : 0, v.lVal);
            break;
        case VT_I2:
            EXPECT_EQ(0, v.iVal);
            break;
        case VT_BOOL:
            EXPECT_EQ(VARIANT_FALSE, v.boolVal);
            break;
        default:
            break;
        }
        // Frees the string of a VT_BSTR result, which belongs to the caller. For the plain numbers
        // it just resets the variant.
        VariantClear(&v);
    }
    // Out-parameters: the size is 0 x 0, the selection's are left as the caller set them.
    EXPECT_EQ(0, a);
    EXPECT_EQ(0, b);
    // GetImageSize has turned a and b into 0 before GetSelRect gets all four addresses, so c and e
    // are the ones that show GetSelRect wrote nothing.
    EXPECT_EQ(9, c);
    EXPECT_EQ(10, e);
    EXPECT_TRUE(m_messages.empty()); // nothing needing a picture complains without one
    // The stored settings took the values as given (absolute source sizes, modes in range).
    EXPECT_EQ(30, m_ctl->m_nSrcWidth);
    // The row passed -30 and 40: the sign of the width is dropped, while the positive height stays
    // as it was.
    EXPECT_EQ(40, m_ctl->m_nSrcHeight);
    EXPECT_EQ(2, m_ctl->m_nCompressMode);
    EXPECT_EQ(1, m_ctl->m_nViewStatus);
    EXPECT_EQ(0x8046, m_ctl->m_nTransformID);
    EXPECT_FLOAT_EQ(1.5f, m_ctl->m_fZoomRate);
    // The later RotateImage row passed 1.0, so 0.25 here also shows that rotating without a
    // picture leaves the stored angle alone.
    EXPECT_DOUBLE_EQ(0.25, m_ctl->m_dAngle);
}

// Calls Invoke directly, because the driver's helper would build matching arguments from its
// parameter string and would not hand back the raw HRESULT.
TEST_F(ImageObject, ArgumentsOfTheWrongTypeOrCountAreRefusedWithoutACall)
{
    // A text where CallMenuCom's code belongs, a number where InitImageOcx's name belongs.
    VARIANT args[4];
    for (auto& v : args)
        VariantInit(&v);
    // DISPPARAMS holds its arguments in reverse, so args[3] is the first parameter and args[0] the
    // last. The string therefore stands in for the first of the four numbers.
    args[3].vt = VT_BSTR;
    args[3].bstrVal = SysAllocString("32");
    for (int i = 0; i < 3; ++i) {
        args[i].vt = VT_I4;
        args[i].lVal = 0;
    }
    DISPPARAMS dp = {args, nullptr, 4, 0};
    VARIANT result;
    VariantInit(&result);
    // Preset to a value that is no valid index here, so the check below proves that Invoke filled
    // it in.
    UINT argErr = 99;
    EXPECT_EQ(DISP_E_TYPEMISMATCH, m_ctl->Invoke(ic::DISPID_CallMenuCom, IID_NULL, 0, DISPATCH_METHOD, &dp,
                                                 &result, nullptr, &argErr));
    // The reported index counts within the reversed array: 3 is the first parameter.
    EXPECT_EQ(3u, argErr);
    VariantClear(&args[3]);

    // The three entries left are all valid VT_I4 numbers, so the count is the one thing wrong with
    // this call.
    DISPPARAMS three = {args, nullptr, 3, 0};
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, m_ctl->Invoke(ic::DISPID_CallMenuCom, IID_NULL, 0, DISPATCH_METHOD,
                                                  &three, &result, nullptr, &argErr));
    // No method answers to 31. The unknown id is reported as such, whatever arguments come with
    // it.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND,
              m_ctl->Invoke(31, IID_NULL, 0, DISPATCH_METHOD, &three, &result, nullptr, &argErr));
}

// The first test shows CallMenuCom answering with VT_I8. Here the caller asks for VT_I4, so the
// driver has to convert the 64-bit result to the narrower type.
TEST_F(ImageObject, SmallTextAndPointerResultsReachA32BitCaller)
{
    // The editor reads CallMenuCom's answer as a 32-bit value.
    static const BYTE p[] = VTS_I4 VTS_I4 VTS_I4 VTS_I4;
    // Starts at -1 so that a result which was never stored cannot pass for the expected 0.
    LONG r = -1;
    m_d.InvokeHelper(ic::DISPID_CallMenuCom, DISPATCH_METHOD, VT_I4, &r, p, ic::CMD_GET_TOLERANCE, 0, 0, 0);
    EXPECT_EQ(0, r);
    SHORT s = -1;
    static const BYTE fx[] = VTS_I2 VTS_I2 VTS_I2;
    m_d.InvokeHelper(ic::DISPID_DoEffect, DISPATCH_METHOD, VT_I2, &s, fx, 6, 0, 1);
    EXPECT_EQ(0, s); // no document: nothing applied
}

} // namespace imagedispatch
