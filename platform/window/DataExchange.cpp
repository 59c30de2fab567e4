// Data exchange: numbers and texts in edits, check marks, radio groups, list positions; the
// validations tell the user what is wrong and keep the dialog open.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/window/CtrlImpl.h"
#include "platform/window/DataExchange.h"
#include "platform/window/MessageBox.h"

namespace mvddx {

namespace {

void SetText(HWND h, const CString& s)
{
    // Unchanged text is not set again, so that the edit keeps its caret and sends no change.
    if (mvwin::WindowTextOf(h) != s)
        ::SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.GetString()));
}

// Shows the message first, because Fail() throws and does not come back. Callers rely on that: the
// code after a failed check runs only when the check has passed.
[[noreturn]] void FailWith(CDataExchange* pDX, const CString& text)
{
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
}

// A whole integer (spaces around allowed) within the limits.
bool ParseInteger(const CString& text, long long lo, long long hi, long long* out)
{
    CString t = text;
    t.Trim();
    const char* p = t.GetString();
    // strtoll stops at the terminator of an empty text and returns 0, so without this test a blank
    // edit would be read as the number 0.
    if (!*p)
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success; a stale ERANGE would refuse
    // a good number.
    errno = 0;
    long long v = std::strtoll(p, &end, 10);
    // The whole text must be used up: "12" passes, while "12a" leaves end at the "a" and is
    // refused. *out is written only on success.
    if (*end != '\0' || errno == ERANGE || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

bool ParseReal(const CString& text, double* out)
{
    CString t = text;
    t.Trim();
    const char* p = t.GetString();
    if (!*p)
        return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(p, &end);
    // strtod also accepts words such as "inf" and "nan", which isfinite refuses here.
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

// Saving parses the edit text into value, loading formats value into the edit. FailWith throws on
// bad text, so value then keeps what it had before.
template <class T> void TextInteger(CDataExchange* pDX, int nIDC, T& value, bool isSigned)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long v = 0;
        // An unsigned target starts at 0, so "-1" is refused here instead of wrapping to a huge
        // number in the cast below.
        long long lo = isSigned ? static_cast<long long>(std::numeric_limits<T>::min()) : 0;
        long long hi = static_cast<long long>(std::numeric_limits<T>::max());
        if (!ParseInteger(mvwin::WindowTextOf(h), lo, hi, &v))
            FailWith(pDX, isSigned ? "Please enter an integer." : "Please enter a positive integer.");
        value = static_cast<T>(v);
    } else {
        CString s;
        if (isSigned)
            s.Format("%lld", static_cast<long long>(value));
        else
            s.Format("%llu", static_cast<unsigned long long>(value));
        SetText(h, s);
    }
}

template <class T> void TextReal(CDataExchange* pDX, int nIDC, T& value, int digits)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        double v = 0;
        // The parse is done in double, so a narrower T needs its own range test: "1e39" is a fine
        // double but is refused for a float, whose largest value is about 3.4e38.
        if (!ParseReal(mvwin::WindowTextOf(h), &v) ||
            std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max()))
            FailWith(pDX, "Please enter a number.");
        value = static_cast<T>(v);
    } else {
        CString s;
        // %g with the digits the type can hold keeps conversion noise out of the edit: a float 0.1
        // with 6 digits shows as "0.1", not 0.100000001490116.
        s.Format("%.*g", digits, static_cast<double>(value));
        SetText(h, s);
    }
}

// Both limits are inclusive, and nothing is checked while loading. lo and hi go through variable
// arguments, so format must have two specifiers that fit T.
template <class T> void MinMax(CDataExchange* pDX, T value, T lo, T hi, const char* format)
{
    if (!pDX->m_bSaveAndValidate || (value >= lo && value <= hi))
        return;
    CString text;
    text.Format(format, lo, hi);
    FailWith(pDX, text);
}

} // namespace

} // namespace mvddx

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

// Remembers the control for Fail() and for DDV_MaxChars, so a validation must directly follow the
// exchange of the control it checks; otherwise the focus goes to another one.
HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND h = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), nIDC);
    if (!h) {
        std::fprintf(stderr, "mirovel: the dialog has no control %d\n", nIDC);
        throw MvDataExchangeFailure{};
    }
    m_hWndLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND h = PrepareCtrl(nIDC);
    // Must come after PrepareCtrl, which resets this flag.
    m_bEditLastControl = TRUE;
    return h;
}

// Leaves by exception in both directions; the focus moves only when saving. The window is tested
// again because it may be gone by now.
void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_hWndLastControl && ::IsWindow(m_hWndLastControl)) {
        ::SetFocus(m_hWndLastControl);
        // 0 to -1 selects the whole text, so that typing replaces the refused entry.
        if (m_bEditLastControl)
            ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw MvDataExchangeFailure{};
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    mvddx::TextInteger(pDX, nIDC, value, true);
}
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    mvddx::TextInteger(pDX, nIDC, value, false);
}
void DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
    mvddx::TextInteger(pDX, nIDC, value, true);
}
void DDX_Text(CDataExchange* pDX, int nIDC, float& value)
{
    // FLT_DIG and DBL_DIG are the decimal digits that each type keeps reliably.
    mvddx::TextReal(pDX, nIDC, value, FLT_DIG);
}
void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    mvddx::TextReal(pDX, nIDC, value, DBL_DIG);
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = mvwin::WindowTextOf(h);
    else
        mvddx::SetText(h, value);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(h, BM_GETCHECK, 0, 0));
    else
        ::SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// value is the zero-based position counted from the named button. With buttons A, B, C and A
// named, a checked C gives 2. No checked button gives -1, and loading -1 unchecks them all.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND first = pDX->PrepareCtrl(nIDC);
    std::vector<HWND> group = mvctl::RadioGroupOf(first);
    // The group starts at the named button.
    while (!group.empty() && group.front() != first)
        group.erase(group.begin());
    if (pDX->m_bSaveAndValidate) {
        value = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (::SendMessage(group[i], BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = static_cast<int>(i);
    } else {
        for (size_t i = 0; i < group.size(); ++i)
            ::SendMessage(group[i], BM_SETCHECK, static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED,
                          0);
    }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    // With no selection the answer is CB_ERR, which is -1; loading -1 clears the selection again.
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(h, CB_GETCURSEL, 0, 0));
    else
        ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = mvwin::WindowTextOf(h);
        return;
    }
    // The search starts before the first item, covers the whole list and takes an item that begins
    // with the text. If none does, the text itself is set.
    if (::SendMessage(h, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                      reinterpret_cast<LPARAM>(value.GetString())) == CB_ERR)
        ::SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.GetString()));
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(h, LB_GETCURSEL, 0, 0));
    else
        ::SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(h, SBM_GETPOS, 0, 0));
    else
        ::SendMessage(h, SBM_SETPOS, static_cast<WPARAM>(value), TRUE);
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    // The trackbar takes its arguments the other way round from the scroll bar: the redraw flag
    // first, then the position.
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(h, TBM_GETPOS, 0, 0));
    else
        ::SendMessage(h, TBM_SETPOS, TRUE, value);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // An attached control is left alone, so the exchange can run again, loading or saving, without
    // subclassing twice.
    if (rControl.m_hWnd)
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!MvSubclassWindow(&rControl, h))
        throw MvDataExchangeFailure{};
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    mvddx::MinMax(pDX, value, minVal, maxVal, "Please enter an integer between %d and %d.");
}
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    mvddx::MinMax(pDX, value, minVal, maxVal, "Please enter an integer between %u and %u.");
}
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal)
{
    mvddx::MinMax(pDX, value, minVal, maxVal, "Please enter an integer between %ld and %ld.");
}
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal)
{
    mvddx::MinMax(pDX, value, minVal, maxVal, "Please enter an integer between %u and %u.");
}
void DDV_MinMaxFloat(CDataExchange* pDX, float value, float minVal, float maxVal)
{
    // Float to double is exact, so the comparison does not change, and %g expects doubles.
    mvddx::MinMax(pDX, static_cast<double>(value), static_cast<double>(minVal), static_cast<double>(maxVal),
                  "Please enter a number between %g and %g.");
}
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal)
{
    mvddx::MinMax(pDX, value, minVal, maxVal, "Please enter a number between %g and %g.");
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    // Loading limits what the user can type in the edit exchanged just before. The limit does not
    // hold for text set by the program, so saving checks the length too: with nChars 5, five
    // characters pass and six fail.
    if (!pDX->m_bSaveAndValidate) {
        if (pDX->m_hWndLastControl && pDX->m_bEditLastControl)
            ::SendMessage(pDX->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
        return;
    }
    if (value.GetLength() > nChars) {
        CString text;
        text.Format("Please enter no more than %d characters.", nChars);
        mvddx::FailWith(pDX, text);
    }
}
