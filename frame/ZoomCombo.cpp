/*
 * Runs an editable zoom picker that turns a list choice or typed text into a percentage and sends
 * it to a target window as WM_SETZOOM, with 0 standing for fit. Enter reaches ApplyTypedText
 * through PreTranslateMessage, while a list choice arrives in OnCommand; both end in SendZoom.
 * SetZoom works the other way, putting the zoom it is given into the field. ShowText keeps the
 * last accepted text so that bad input can be undone. OnCreate must have filled the list first,
 * because typed values are inserted behind its fixed entries.
 */
#include "frame/ZoomCombo.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zoomcombo {
namespace {

struct FixedEntry {
    const char* text;
    int value;
};

// Values after the fit entry must ascend, since StepZoom depends on that order. Fit stays first
// because OnCreate selects and reads index 0.
constexpr FixedEntry kFullEntries[] = {{" Fit", CZoomCombo::kFitValue},
                                       {" 25%", 25},
                                       {" 33%", 33},
                                       {" 50%", 50},
                                       {" 66%", 66},
                                       {" 75%", 75},
                                       {"100%", 100},
                                       {"150%", 150},
                                       {"200%", 200},
                                       {"300%", 300},
                                       {"400%", 400}};
constexpr FixedEntry kShortEntries[] = {{" Fit", CZoomCombo::kFitValue},
                                        {"100%", 100},
                                        {"150%", 150},
                                        {"200%", 200},
                                        {"300%", 300},
                                        {"400%", 400}};

constexpr WPARAM kDeleteOrPoint = 0x2E; // VK_DELETE in key messages, '.' in character messages
constexpr LPARAM kPreviousKeyState = static_cast<LPARAM>(1) << 30;
constexpr UINT kListSelChange = 1;
constexpr char kFitText[] = " Fit";

// Pads to three digits, so 50 gives " 50%", the same spelling as the tables. ApplyTypedText needs
// this match to find an existing entry instead of adding a duplicate.
CString PercentText(int percent)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3d%%", percent);
    return CString(buf);
}

} // namespace
} // namespace zoomcombo

IMPLEMENT_DYNAMIC(CZoomCombo, CComboBox)

float CZoomCombo::StepZoom(float zoom, BOOL bIn)
{
    constexpr float kSame = 0.5f; // a zoom this close to an entry counts as that entry
    float next = static_cast<float>(bIn ? kMaxPercent : kMinPercent);
    for (const zoomcombo::FixedEntry& e : zoomcombo::kFullEntries) {
        if (e.value == kFitValue)
            continue;
        const float v = static_cast<float>(e.value);
        // Ascending order makes the first hit the nearest larger entry: from 66.4, 66 does not
        // exceed 66.9, so 75 is returned.
        if (bIn && v > zoom + kSame)
            return v;
        // No early return here: later matches overwrite smaller ones, so 66.4 passes 25 and 33 and
        // ends at 50.
        if (!bIn && v < zoom - kSame)
            next = v;
    }
    return next;
}

BEGIN_MESSAGE_MAP(CZoomCombo, CComboBox)
ON_WM_CREATE()
END_MESSAGE_MAP()

int CZoomCombo::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CComboBox::OnCreate(lpCreateStruct) == -1)
        return -1;
    auto add = [this](const auto& entries) {
        for (const auto& e : entries) {
            int i = AddString(e.text);
            // Widening through LONG_PTR preserves the sign, so OnCommand reads back the same int
            // even if it is negative.
            SetItemData(i, static_cast<DWORD_PTR>(static_cast<LONG_PTR>(e.value)));
        }
        return static_cast<int>(std::size(entries));
    };
    m_nFixedCount = m_nListKind == kShortList ? add(zoomcombo::kShortEntries) : add(zoomcombo::kFullEntries);
    SetCurSel(0);
    GetLBText(0, m_strZoomText);
    return 0;
}

void CZoomCombo::ShowText(LPCTSTR text)
{
    m_strZoomText = text;
    SetWindowText(text);
}

void CZoomCombo::SetZoom(float zoom, float fitZoom, BOOL showText)
{
    // Whole percentages only: a change below one percent shows nothing new.
    int p = static_cast<int>(std::trunc(static_cast<double>(zoom)));
    // The comparison is exact: zoom 80.0 with fitZoom 80.1 shows " 80%", not fit.
    const BOOL fit = m_pTarget && m_pTarget->GetSafeHwnd() && zoom == fitZoom;
    if (p == m_nPercent && fit == m_bShowsFit)
        return;
    m_nPercent = p;
    m_bShowsFit = fit;
    if (!showText || !m_hWnd)
        return;
    const CString text = fit ? CString(zoomcombo::kFitText) : zoomcombo::PercentText(p);
    ShowText(text);
    // The caret after the text, nothing selected.
    int n = text.GetLength();
    SetEditSel(n, n);
}

// Accepts a number with at most one trailing percent sign and rounds up, so "66.2%" gives 67. On
// FALSE, *pPercent is left untouched.
BOOL CZoomCombo::ParsePercent(const CString& typed, int* pPercent)
{
    std::string text(typed.GetString());
    if (!text.empty() && text.back() == '%')
        text.pop_back();
    if (text.empty())
        return FALSE;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(begin, &end);
    // The whole text must be numeric: "50 %" fails because a space remains after the sign is
    // removed.
    if (end == begin || *end != '\0')
        return FALSE;
    // "nan", "inf" and overflowing exponents are not zooms.
    if (!std::isfinite(value))
        return FALSE;
    value = std::ceil(value);
    // Clamping comes before the cast to int, so a huge finite number cannot overflow it.
    if (value < kMinPercent)
        value = kMinPercent;
    if (value > kMaxPercent)
        value = kMaxPercent;
    *pPercent = static_cast<int>(value);
    return TRUE;
}

void CZoomCombo::SendZoom(int nPercent)
{
    // The standard toolbar's picker has no target: nothing is sent.
    if (m_pTarget && m_pTarget->GetSafeHwnd())
        m_pTarget->SendMessage(WM_SETZOOM, static_cast<WPARAM>(nPercent), 0);
}

BOOL CZoomCombo::ApplyTypedText()
{
    CString text;
    GetWindowText(text);
    SetEditSel(0, -1);
    text.Trim();
    // Trimming lets the list's " Fit" match here. The comparison is case-sensitive, so "fit" goes
    // on to ParsePercent and is rejected.
    if (text.IsEmpty() || text == "Fit") {
        SendZoom(0);
        return TRUE;
    }
    int n = 0;
    if (!ParsePercent(text, &n)) {
        SetWindowText(m_strZoomText);
        SetEditSel(0, -1);
        return FALSE;
    }
    CString shown = zoomcombo::PercentText(n);
    ShowText(shown);
    SetEditSel(0, -1);
    // A new value joins the list right after the fixed entries; the oldest typed one falls out.
    if (FindStringExact(-1, shown) == CB_ERR) {
        // Inserting at this index puts the newest typed value first, which leaves the oldest at
        // the end for deletion.
        int i = InsertString(m_nFixedCount, shown);
        SetItemData(i, static_cast<DWORD_PTR>(n));
        if (GetCount() > m_nFixedCount + kMaxTypedEntries)
            DeleteString(static_cast<UINT>(GetCount() - 1));
        ShowText(shown);
        SetEditSel(0, -1);
    }
    SendZoom(n);
    return TRUE;
}

BOOL CZoomCombo::PreTranslateMessage(MSG* pMsg)
{
    // Cleared for each message, so the flag covers only the arrow key press being handled.
    // OnCommand then ignores selection changes made by arrow keys, letting the user browse without
    // zooming.
    m_bArrowKey = FALSE;
    if (pMsg->wParam == zoomcombo::kDeleteOrPoint &&
        (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP || pMsg->message == WM_CHAR))
        return TRUE;
    if (pMsg->message == WM_KEYDOWN) {
        if (pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN) {
            // The previous-state bit is set on auto-repeat, so holding Enter applies the text
            // once.
            m_bArrowKey = TRUE;
        } else if (pMsg->wParam == VK_RETURN && !(pMsg->lParam & zoomcombo::kPreviousKeyState)) {
            // Text that is not a number swallows the key and changes no zoom.
            if (!ApplyTypedText())
                return TRUE;
        }
    }
    return CComboBox::PreTranslateMessage(pMsg);
}

BOOL CZoomCombo::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The base class handles the notification first, and its result is returned whenever no zoom
    // is sent.
    BOOL routed = CComboBox::OnCommand(wParam, lParam);
    if (HIWORD(wParam) != zoomcombo::kListSelChange || m_bArrowKey)
        return routed;
    ShowDropDown(FALSE);
    int sel = GetCurSel();
    if (sel == CB_ERR)
        return routed;
    int v = static_cast<int>(static_cast<LONG_PTR>(GetItemData(sel)));
    if (v == kFitValue) {
        ShowText(zoomcombo::kFitText);
        SetEditSel(0, -1);
        v = 0;
    }
    SendZoom(v);
    if (m_pTarget && m_pTarget->GetSafeHwnd())
        m_pTarget->SetFocus();
    // The field shows the new zoom when the target reports it back.
    return TRUE;
}
