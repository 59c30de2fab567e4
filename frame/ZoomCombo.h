// The zoom picker: an editable drop-down list on a toolbar that asks one other window, its target,
// for a zoom; the target reports the zoom it applied back through SetZoom.
#pragma once

#include "app/EditorMessages.h"
#include "platform/Afx.h"

class CZoomCombo : public CComboBox {
    DECLARE_DYNAMIC(CZoomCombo)
public:
    enum ListKind { kFullList = 0, kShortList = 1 };
    static constexpr int kFitValue = -1;
    static constexpr int kMinPercent = 10;
    static constexpr int kMaxPercent = 400;
    static constexpr int kMaxTypedEntries = 3;

    CZoomCombo() = default;

    void SetTargetWnd(CWnd* pTarget) { m_pTarget = pTarget; }
    // The target's zoom and the zoom that fitting would give, in percent.
    void SetZoom(float zoom, float fitZoom, BOOL showText);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Reads a typed zoom: blanks trimmed, one trailing '%' dropped, a finite decimal number rounded
    // up and held to 10 … 400. FALSE when the text is not such a number.
    static BOOL ParsePercent(const CString& text, int* pPercent);
    // The next zoom of the full list above (bIn) or below the zoom, kMaxPercent or kMinPercent past its ends.
    static float StepZoom(float zoom, BOOL bIn);

    BOOL m_bArrowKey = FALSE;
    CWnd* m_pTarget = nullptr;
    int m_nListKind = kFullList;
    int m_nFixedCount = 0;
    int m_nPercent = 0;
    // The field reads "Fit": a view that stops fitting at the same percentage shows its number.
    BOOL m_bShowsFit = FALSE;
    // The zoom the field shows: text that is not a zoom gives way to it again.
    CString m_strZoomText;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // Enter in the field: what was typed becomes the zoom.
    BOOL ApplyTypedText();
    void SendZoom(int nPercent);
    void ShowText(LPCTSTR text);

    DECLARE_MESSAGE_MAP()
};
