// Calls by DISPID into the test control, through COleDispatchDriver and through raw Invoke.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/ole/OleTestSupport.h"

namespace {

using namespace testctl;

// Calls one test control, created anew for each test, along two paths that share m_ctl.
// InvokeHelper and the property calls take a type description plus variable arguments and report
// failures as exceptions. Raw builds the DISPPARAMS by hand on the same IDispatch and returns the
// HRESULT and argument index, so a test can send mismatched types, wrong counts or an unnamed
// property put. The tests cover argument types, text, pointer-sized values, errors, properties and
// ownership of the interface.
class Dispatch : public oletest::RegisteredModule {
protected:
    void SetUp() override
    {
        // The base set-up runs before the control is created. A failed ASSERT here keeps the test
        // body from running, so tests use m_lpDispatch without a null check.
        oletest::RegisteredModule::SetUp();
        ASSERT_TRUE(m_ctl.CreateDispatch(CLSID_TestCtl));
    }
    // A raw call with the given arguments (first argument first).
    HRESULT Raw(DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result, UINT* argErr = nullptr,
                bool put = false)
    {
        // Automation expects rgvarg last argument first, so {a, b, c} is sent as {c, b, a} and
        // reported argument indexes count from the end. The VARIANTs are copied shallowly; a
        // string inside still belongs to the caller.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        // A property put carries one named argument, DISPID_PROPERTYPUT, which labels its value.
        // Without put, no names are passed.
        DISPID putId = DISPID_PROPERTYPUT;
        DISPPARAMS dp{reversed.empty() ? nullptr : reversed.data(), put ? &putId : nullptr,
                      static_cast<UINT>(reversed.size()), put ? 1u : 0u};
        EXCEPINFO info{};
        // An arbitrary start value, so that an index the control never wrote cannot pass for a
        // real one.
        UINT err = 12345;
        HRESULT hr = m_ctl.m_lpDispatch->Invoke(id, IID_NULL, 0, flags, &dp, result, &info, &err);
        if (argErr)
            *argErr = err;
        return hr;
    }
    static VARIANT Long(LONG v)
    {
        VARIANT x;
        VariantInit(&x);
        x.vt = VT_I4;
        x.lVal = v;
        return x;
    }
    // The type is VT_I8 even for small numbers, so a test can tell a range failure from a type
    // failure.
    static VARIANT Wide(LONGLONG v)
    {
        VARIANT x;
        VariantInit(&x);
        x.vt = VT_I8;
        x.llVal = v;
        return x;
    }
    COleDispatchDriver m_ctl;
};

TEST_F(Dispatch, MethodsTakeEveryArgumentType)
{
    // The VTS_ literals join into one byte string with an entry per argument. The variable
    // arguments must match it in number and type, since the compiler cannot check them.
    static const BYTE fourLongs[] = VTS_I4 VTS_I4 VTS_I4 VTS_I4;
    LONG combined = 0;
    m_ctl.InvokeHelper(DISPID_Combine, DISPATCH_METHOD, VT_I4, &combined, fourLongs, 7, 3, -4, 5);
    // 7000 + 3 - 20 = 6983. The arguments have unequal roles, so most mix-ups in their order
    // change the result.
    EXPECT_EQ(7 * 1000 + 3 + (-4) * 5, combined);

    static const BYTE mixed[] = VTS_I2 VTS_R4 VTS_R8 VTS_BOOL;
    double mix = 0;
    // Variable arguments promote short and BOOL to int and float to double, so plain literals suit
    // these types. The result is -4.5 + 0.25 = -4.25; with TRUE below, the sum 1 + 10 is negated
    // to -11.
    m_ctl.InvokeHelper(DISPID_Mix, DISPATCH_METHOD, VT_R8, &mix, mixed, -3, 1.5, 0.25, FALSE);
    EXPECT_DOUBLE_EQ(-3 * 1.5 + 0.25, mix);
    m_ctl.InvokeHelper(DISPID_Mix, DISPATCH_METHOD, VT_R8, &mix, mixed, 2, 0.5, 10.0, TRUE);
    EXPECT_DOUBLE_EQ(-(2 * 0.5 + 10.0), mix);

    static const BYTE oneShort[] = VTS_I2;
    SHORT twice = 0;
    // Doubling -16000 gives -32000, still within the 16-bit range that ends at -32768.
    m_ctl.InvokeHelper(DISPID_Short, DISPATCH_METHOD, VT_I2, &twice, oneShort, -16000);
    EXPECT_EQ(-32000, twice);

    static const BYTE twoOut[] = VTS_PI4 VTS_PI4;
    // Starting at -1 shows whether the control really wrote through both pointers; the call itself
    // returns nothing.
    LONG cx = -1, cy = -1;
    m_ctl.InvokeHelper(DISPID_GetSize, DISPATCH_METHOD, VT_EMPTY, nullptr, twoOut, &cx, &cy);
    EXPECT_EQ(640, cx);
    EXPECT_EQ(480, cy);
}

TEST_F(Dispatch, TextGoesInAndComesBackUnchanged)
{
    static const BYTE oneText[] = VTS_BSTR;
    for (const char* text : {"C:/pictures/a b.jpg", "图片.bmp", ""}) {
        // -7 is neither TRUE nor FALSE, so a result left unwritten fails the comparison for either
        // kind of text.
        BOOL nonEmpty = -7;
        m_ctl.InvokeHelper(DISPID_SetText, DISPATCH_METHOD, VT_BOOL, &nonEmpty, oneText, text);
        EXPECT_EQ(*text ? TRUE : FALSE, nonEmpty) << text;
        // The old content must be replaced even when the returned text is empty.
        CString back("stale");
        m_ctl.InvokeHelper(DISPID_GetText, DISPATCH_METHOD, VT_BSTR, &back, nullptr);
        EXPECT_EQ(CString(text), back);
    }
}

TEST_F(Dispatch, PointerSizedValuesSurviveBothWays)
{
    // The control's own buffer, read here through the address it returns.
    LONG_PTR address = 0;
    // VT_I8 stores eight bytes, so the receiving variable must be that wide.
    m_ctl.InvokeHelper(DISPID_GetBuffer, DISPATCH_METHOD, VT_I8, &address, nullptr);
    ASSERT_NE(0, address);
    const LONG* theirs = reinterpret_cast<const LONG*>(address);
    EXPECT_EQ(11, theirs[0]);
    EXPECT_EQ(44, theirs[kBufferLength - 1]);

    // Our buffer, read there through the address we pass.
    LONG ours[3] = {100, 20, 3};
    static const BYTE pointerAndCount[] = VTS_PTR VTS_I4;
    LONG sum = 0;
    m_ctl.InvokeHelper(DISPID_SumAt, DISPATCH_METHOD, VT_I4, &sum, pointerAndCount,
                       reinterpret_cast<LONG_PTR>(ours), 3);
    EXPECT_EQ(123, sum);

    // A value with bits above the low 32, as any heap address here may have.
    static const BYTE onePointer[] = VTS_PTR;
    // Cut to 32 bits this would come back as 0x3456789A, losing the upper 0x7F12.
    const LONG_PTR high = static_cast<LONG_PTR>(0x00007F12'3456'789AULL);
    LONG_PTR echoed = 0;
    m_ctl.InvokeHelper(DISPID_Echo, DISPATCH_METHOD, VT_I8, &echoed, onePointer, high);
    EXPECT_EQ(high, echoed);
}

TEST_F(Dispatch, AWideValueForA32BitParameterFailsInsteadOfBeingCut)
{
    VARIANT result;
    VariantInit(&result);
    // Cut to 32 bits, 0x100000003 becomes 3 and the call would return a believable 1014. Only the
    // error code and the untouched result show that the range was checked.
    UINT argErr = 0;
    // Combine's third argument (index 1 from the end in rgvarg) does not fit 32 bits.
    EXPECT_EQ(DISP_E_OVERFLOW, Raw(DISPID_Combine, DISPATCH_METHOD,
                                   {Long(1), Long(2), Wide(0x100000003LL), Long(4)}, &result, &argErr));
    EXPECT_EQ(1u, argErr);
    EXPECT_EQ(VT_EMPTY, result.vt);
    // In range, a wide value is accepted.
    EXPECT_EQ(S_OK, Raw(DISPID_Combine, DISPATCH_METHOD, {Long(1), Long(2), Wide(3), Long(4)}, &result));
    // 1 * 1000 + 2 + 3 * 4 = 1014.
    EXPECT_EQ(1000 + 2 + 12, result.lVal);
}

TEST_F(Dispatch, BadCallsAreRefusedWithTheirCodes)
{
    VARIANT result;
    VariantInit(&result);
    UINT argErr = 0;
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Raw(999, DISPATCH_METHOD, {}, &result));
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, Raw(DISPID_Combine, DISPATCH_METHOD, {Long(1)}, &result));
    // A by-reference parameter given by value: the control must not write through it.
    EXPECT_EQ(DISP_E_TYPEMISMATCH,
              Raw(DISPID_GetSize, DISPATCH_METHOD, {Long(1), Long(2)}, &result, &argErr));
    // Both arguments are wrong. Index 1 of the reversed pair is the first declared one, so that is
    // the one reported.
    EXPECT_EQ(1u, argErr);
    // Text where a number is declared.
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    // The digits could be read as a number, yet text is still refused. Raw passes only a shallow
    // copy, so this string is freed once, by VariantClear below.
    text.bstrVal = SysAllocString("12");
    EXPECT_EQ(DISP_E_TYPEMISMATCH, Raw(DISPID_Short, DISPATCH_METHOD, {text}, &result, &argErr));
    EXPECT_EQ(0u, argErr);
    VariantClear(&text);
    // A method is not a property.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Raw(DISPID_GetValue, DISPATCH_PROPERTYGET, {}, &result));
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Raw(DISPID_Zoom, DISPATCH_METHOD, {}, &result));

    // Through the driver the failure is an exception carrying the code.
    try {
        m_ctl.InvokeHelper(999, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (COleException* e) {
        EXPECT_EQ(DISP_E_MEMBERNOTFOUND, e->m_sc);
        e->Delete();
    }
    // A driver with no object attached must throw E_UNEXPECTED instead of calling through a null
    // interface.
    COleDispatchDriver empty;
    try {
        empty.InvokeHelper(1, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (COleException* e) {
        EXPECT_EQ(E_UNEXPECTED, e->m_sc);
        e->Delete();
    }
}

TEST_F(Dispatch, AnErrorRaisedByTheControlReachesTheCallerWithItsText)
{
    static const BYTE oneLong[] = VTS_I4;
    try {
        // The argument 1234 returns as the exception's code. An error described by the control
        // arrives as COleDispatchException, whereas a bare failure code above arrives as
        // COleException.
        m_ctl.InvokeHelper(DISPID_Fail, DISPATCH_METHOD, VT_EMPTY, nullptr, oneLong, 1234);
        ADD_FAILURE() << "no exception";
    } catch (COleDispatchException* e) {
        EXPECT_EQ(1234, e->m_wCode);
        EXPECT_EQ(CString(kFailDescription), e->m_strDescription);
        e->Delete();
    }
    // The control is still usable afterwards.
    LONG value = -1;
    m_ctl.InvokeHelper(DISPID_GetValue, DISPATCH_METHOD, VT_I4, &value, nullptr);
    EXPECT_EQ(0, value);
}

TEST_F(Dispatch, PropertiesArePutAndGot)
{
    m_ctl.SetProperty(DISPID_Zoom, VT_R4, 2.5);
    m_ctl.SetProperty(DISPID_Masked, VT_BOOL, TRUE);
    float zoom = 0;
    BOOL masked = FALSE;
    m_ctl.GetProperty(DISPID_Zoom, VT_R4, &zoom);
    m_ctl.GetProperty(DISPID_Masked, VT_BOOL, &masked);
    // 2.5 and the later 0.5 are exact in binary, so float values can be compared for equality.
    EXPECT_EQ(2.5f, zoom);
    EXPECT_EQ(TRUE, masked);

    // A put must name its value as the property's.
    VARIANT result;
    VariantInit(&result);
    VARIANT half;
    VariantInit(&half);
    half.vt = VT_R8;
    half.dblVal = 0.5;
    // The same value is sent twice: without the DISPID_PROPERTYPUT name it is refused, with the
    // name it is accepted. The VT_R8 value also shows that a double is taken for a property read
    // back as VT_R4.
    EXPECT_EQ(DISP_E_PARAMNOTFOUND, Raw(DISPID_Zoom, DISPATCH_PROPERTYPUT, {half}, nullptr));
    EXPECT_EQ(S_OK, Raw(DISPID_Zoom, DISPATCH_PROPERTYPUT, {half}, nullptr, nullptr, true));
    m_ctl.GetProperty(DISPID_Zoom, VT_R4, &zoom);
    EXPECT_EQ(0.5f, zoom);
}

TEST_F(Dispatch, DriverCopiesShareTheObjectAndDetachKeepsIt)
{
    // The copy points at the same object and holds its own reference, so releasing it leaves m_ctl
    // working. The 77 set through one driver and read through the other proves there is one
    // control.
    COleDispatchDriver copy(m_ctl);
    ASSERT_EQ(m_ctl.m_lpDispatch, copy.m_lpDispatch);
    static const BYTE oneLong[] = VTS_I4;
    LONG n = 0;
    copy.InvokeHelper(DISPID_Touch, DISPATCH_METHOD, VT_I4, &n, oneLong, 77);
    copy.ReleaseDispatch();
    LONG value = 0;
    m_ctl.InvokeHelper(DISPID_GetValue, DISPATCH_METHOD, VT_I4, &value, nullptr);
    EXPECT_EQ(77, value);

    // Detaching passes the driver's reference to raw without releasing it, and the cleared pointer
    // keeps m_ctl from releasing it later.
    IDispatch* raw = m_ctl.DetachDispatch();
    EXPECT_EQ(nullptr, m_ctl.m_lpDispatch);
    COleDispatchDriver borrowed;
    // FALSE means the driver does not release the interface when it lets go.
    borrowed.AttachDispatch(raw, FALSE);
    borrowed.InvokeHelper(DISPID_GetValue, DISPATCH_METHOD, VT_I4, &value, nullptr);
    borrowed.ReleaseDispatch(); // not released: we still own it
    // A count of zero shows that this was the last reference: the copy gave its own back and the
    // borrowing driver left none behind.
    EXPECT_EQ(0u, raw->Release());
}

} // namespace
