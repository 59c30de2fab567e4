// GUID text forms and the value conversions of dispatch calls.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "platform/ole/Ole.h"

namespace {

constexpr GUID kImageClass = {0x8205FBA8, 0x07EA, 0x45BB, {0xBA, 0x24, 0x49, 0xC4, 0x01, 0x7F, 0xB6, 0x1A}};

TEST(Guid, PrintsAndParsesTheBracedForm)
{
    char text[GUID_STRING_CHARS + 1];
    // The returned count includes the closing zero, so it is one more than the characters of the
    // braced form.
    ASSERT_EQ(GUID_STRING_CHARS + 1, StringFromGUID2(kImageClass, text, sizeof text));
    EXPECT_STREQ("{8205FBA8-07EA-45BB-BA24-49C4017FB61A}", text);

    // Starts as the null GUID, so the comparison below proves that parsing filled it. The text is
    // in lower case to show that the case of hex digits does not matter.
    CLSID back = GUID_NULL;
    ASSERT_EQ(S_OK, CLSIDFromString("{8205fba8-07ea-45bb-ba24-49c4017fb61a}", &back));
    EXPECT_EQ(kImageClass, back);
    EXPECT_FALSE(back != kImageClass);
    EXPECT_EQ(0, StringFromGUID2(kImageClass, text, GUID_STRING_CHARS)); // no room for the zero
}

TEST(Guid, RejectsMalformedTextAndLeavesTheTargetAlone)
{
    const char* bad[] = {
        "8205FBA8-07EA-45BB-BA24-49C4017FB61A",    // no braces
        "{8205FBA8-07EA-45BB-BA24-49C4017FB61}",   // one digit short
        "{8205FBA8-07EA-45BB-BA24-49C4017FB61A}x", // text after the brace
        "{8205FBA8-07EA-45BB-BA24+49C4017FB61A}",  // wrong separator
        "{8205FBA8-07EA-45BB-BA24-49C4017FB6G1}",  // not a hex digit
        "{ 205FBA8-07EA-45BB-BA24-49C4017FB61A}",  // blank inside
        "",
    };
    for (const char* s : bad) {
        // Preset to a known value, so that a rejected text can be seen to leave the caller's
        // variable unchanged.
        CLSID out = kImageClass;
        EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromString(s, &out)) << s;
        EXPECT_EQ(kImageClass, out) << s;
    }
    CLSID out = kImageClass;
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromString(nullptr, &out));
}

TEST(Guid, NewGuidsDifferAndCarryVersionFour)
{
    std::set<GUID> seen;
    for (int i = 0; i < 200; ++i) {
        GUID g;
        ASSERT_EQ(S_OK, CoCreateGuid(&g));
        // The top four bits of Data3 hold the version, 4 for random GUIDs. The top two bits of
        // Data4[0] are the variant and must be binary 10, so that byte lies between 0x80 and 0xBF.
        EXPECT_EQ(0x4000, g.Data3 & 0xF000);
        EXPECT_EQ(0x80, g.Data4[0] & 0xC0);
        seen.insert(g);
    }
    EXPECT_EQ(200u, seen.size());
}

TEST(Bstr, KeepsItsLengthAndInnerZerosAndUtf8Text)
{
    // The length is passed because a copy that stops at the first zero would keep only "ab".
    BSTR b = SysAllocStringLen("ab\0cd", 5);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(5u, SysStringLen(b));
    // A zero follows the counted characters and is not part of the length.
    EXPECT_EQ(0, b[5]);
    CString s = AfxStringFromBSTR(b);
    EXPECT_EQ(5, s.GetLength());
    SysFreeString(b);

    // The text takes 9 bytes in UTF-8: three for each Chinese character, one for the blank, two
    // for the last letter. Both string types must count it alike.
    CString chinese("图片 ü");
    BSTR c = AfxAllocSysString(chinese);
    EXPECT_EQ(static_cast<UINT>(chinese.GetLength()), SysStringLen(c));
    EXPECT_EQ(chinese, AfxStringFromBSTR(c));
    SysFreeString(c);

    // A null BSTR stands for an empty string in all three calls.
    EXPECT_EQ(0u, SysStringLen(nullptr));
    EXPECT_TRUE(AfxStringFromBSTR(nullptr).IsEmpty());
    SysFreeString(nullptr);
}

TEST(Variant, CopyDuplicatesTextSoBothSidesCanBeCleared)
{
    VARIANT a, b;
    VariantInit(&a);
    VariantInit(&b);
    a.vt = VT_BSTR;
    a.bstrVal = SysAllocString("first");
    ASSERT_EQ(S_OK, VariantCopy(&b, &a));
    ASSERT_NE(a.bstrVal, b.bstrVal);
    // Writing to one text and finding the other unchanged proves that they are separate
    // allocations, so clearing both below does not free one block twice.
    a.bstrVal[0] = 'F';
    EXPECT_STREQ("first", b.bstrVal);
    VariantClear(&a);
    VariantClear(&b);
    EXPECT_EQ(VT_EMPTY, a.vt);
}

// One row of the conversion table below; expected is compared only when hr is S_OK.
struct Conversion {
    VARTYPE from;
    double value; // integers are exact in a double at these sizes
    VARTYPE to;
    HRESULT hr;
    double expected;
};

VARIANT Make(VARTYPE vt, double v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = vt;
    switch (vt) {
    case VT_I2:
        x.iVal = static_cast<SHORT>(v);
        break;
    case VT_I4:
        x.lVal = static_cast<LONG>(v);
        break;
    case VT_I8:
        x.llVal = static_cast<LONGLONG>(v);
        break;
    case VT_R4:
        x.fltVal = static_cast<float>(v);
        break;
    case VT_R8:
        x.dblVal = v;
        break;
    case VT_BOOL:
        // VARIANT_TRUE is -1, so a true value reads back as -1 and not as 1.
        x.boolVal = v != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    }
    return x;
}

double Read(const VARIANT& x)
{
    switch (x.vt) {
    case VT_I2:
        return x.iVal;
    case VT_I4:
        return x.lVal;
    case VT_I8:
        return static_cast<double>(x.llVal);
    case VT_R4:
        return x.fltVal;
    case VT_R8:
        return x.dblVal;
    case VT_BOOL:
        return x.boolVal;
    }
    // NaN equals nothing, not even itself, so a result of an unlisted type fails the comparison
    // instead of passing by chance.
    return std::nan("");
}

TEST(Variant, ConvertsNumbersWithoutTruncating)
{
    // Cut to its low 32 bits this would be 0x80000000, a wrong but plausible LONG; the conversion
    // must report an overflow instead.
    const double big = 6442450944.0; // 0x180000000: a pointer above 4 GB
    // The rows sit at the edges of the ranges: -2147483649 is one below the smallest LONG, 40000
    // is above the SHORT limit of 32767, and 1e300 is far beyond the largest float.
    const Conversion table[] = {
        {VT_I8, big, VT_I4, DISP_E_OVERFLOW, 0},
        {VT_I8, big, VT_I8, S_OK, big},
        {VT_I8, 2147483647.0, VT_I4, S_OK, 2147483647.0},
        {VT_I8, -2147483649.0, VT_I4, DISP_E_OVERFLOW, 0},
        {VT_I4, 40000, VT_I2, DISP_E_OVERFLOW, 0},
        {VT_I4, -32768, VT_I2, S_OK, -32768},
        {VT_R8, 2.5, VT_I4, S_OK, 2}, // halves go to even
        {VT_R8, 3.5, VT_I4, S_OK, 4},
        {VT_R8, -2.5, VT_I2, S_OK, -2},
        {VT_R8, 3e10, VT_I4, DISP_E_OVERFLOW, 0},
        {VT_R8, 1e300, VT_R4, DISP_E_OVERFLOW, 0},
        {VT_R4, 0.25, VT_R8, S_OK, 0.25},
        {VT_BOOL, 1, VT_I4, S_OK, -1}, // true is all bits set
        {VT_I4, 7, VT_BOOL, S_OK, -1},
        {VT_I4, 0, VT_BOOL, S_OK, 0},
        {VT_I2, -5, VT_I8, S_OK, -5},
    };
    for (const auto& c : table) {
        VARIANT src = Make(c.from, c.value), dst;
        VariantInit(&dst);
        HRESULT hr = VariantChangeType(&dst, &src, 0, c.to);
        EXPECT_EQ(c.hr, hr) << "from vt " << c.from << " value " << c.value << " to vt " << c.to;
        if (hr == S_OK) {
            EXPECT_EQ(c.to, dst.vt);
            EXPECT_EQ(c.expected, Read(dst)) << "from vt " << c.from << " value " << c.value;
        } else {
            // A failed conversion leaves the empty target empty, with no half-made value in it.
            EXPECT_EQ(VT_EMPTY, dst.vt);
        }
    }
    // Comparisons with NaN are all false, so a range check written as "too small or too large"
    // would let it through.
    VARIANT nan = Make(VT_R8, std::numeric_limits<double>::quiet_NaN()), dst;
    VariantInit(&dst);
    EXPECT_EQ(DISP_E_OVERFLOW, VariantChangeType(&dst, &nan, 0, VT_I4));
}

TEST(Variant, TextDoesNotTurnIntoNumbersAndByRefIsReadThrough)
{
    VARIANT text, dst;
    VariantInit(&text);
    VariantInit(&dst);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString("12");
    EXPECT_EQ(DISP_E_TYPEMISMATCH, VariantChangeType(&dst, &text, 0, VT_I4));
    // Asking for the type it already has gives the target a text of its own, so both variants are
    // cleared.
    ASSERT_EQ(S_OK, VariantChangeType(&dst, &text, 0, VT_BSTR));
    EXPECT_STREQ("12", dst.bstrVal);
    VariantClear(&dst);
    VariantClear(&text);

    LONG value = 99;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_I4 | VT_BYREF;
    // The variant only points at the local value and owns nothing, so it needs no VariantClear.
    ref.plVal = &value;
    ASSERT_EQ(S_OK, VariantChangeType(&dst, &ref, 0, VT_R8));
    EXPECT_EQ(99.0, dst.dblVal);

    // A reference to nothing is refused, not followed.
    for (VARTYPE vt : {VT_I2, VT_I4, VT_I8, VT_R4, VT_R8, VT_BOOL, VT_BSTR}) {
        VARIANT nowhere;
        VariantInit(&nowhere);
        nowhere.vt = static_cast<VARTYPE>(vt | VT_BYREF);
        VariantInit(&dst);
        // Text is asked for as text, since text to a number would be a type mismatch anyway and
        // prove nothing about the reference. VT_I4 goes to VT_R8 so that its target type differs
        // from its source.
        const VARTYPE to = vt == VT_BSTR ? VT_BSTR : vt == VT_I4 ? VT_R8 : VT_I4;
        EXPECT_EQ(DISP_E_TYPEMISMATCH, VariantChangeType(&dst, &nowhere, 0, to)) << vt;
        EXPECT_EQ(VT_EMPTY, dst.vt) << vt;
    }
}

} // namespace
