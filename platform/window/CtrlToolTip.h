// Tooltips: tools are windows or rectangles in them; their text is given, a string of the
// resource module, or asked of the tool's window with TTN_NEEDTEXT when the mouse comes.
#pragma once

#include <vector>

#include "platform/window/CtrlDefs.h"

constexpr UINT TTN_NEEDTEXT = static_cast<UINT>(0U - 520U);
constexpr UINT TTN_NEEDTEXTA = TTN_NEEDTEXT;
constexpr UINT TTN_NEEDTEXTW = static_cast<UINT>(0U - 530U);
constexpr UINT TTF_IDISHWND = 0x0001;
// Tips show also while the tool's window is inactive (ours always do).
constexpr DWORD TTS_ALWAYSTIP = 0x01;
inline const LPTSTR LPSTR_TEXTCALLBACK = reinterpret_cast<LPTSTR>(static_cast<LONG_PTR>(-1));

struct TOOLTIPTEXT {
    NMHDR hdr;
    LPTSTR lpszText; // the text, or a string number of hinst (MAKEINTRESOURCE)
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};
using LPTOOLTIPTEXT = TOOLTIPTEXT*;
using TOOLTIPTEXTA = TOOLTIPTEXT;

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl() = default;
    ~CToolTipCtrl() override;
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);

    // A tool over the whole window (rect null and id 0) or over a rectangle of it.
    BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = nullptr,
                 UINT_PTR nIDTool = 0);
    BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
    void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    int GetToolCount() const;
    void Activate(BOOL bActivate);
    // Give it the mouse messages of the tools' windows; it shows and hides the tip.
    void RelayEvent(LPMSG lpMsg);
    void Pop();
    // The tip shown now (empty when none).
    CString MvShownText() const { return m_shown; }
    // The text of the tip the toolkit shows on the screen now, whoever asked for it; empty when none.
    static CString MvTipOnScreen();

private:
    struct Tool {
        HWND hwnd = nullptr;
        UINT_PTR id = 0;
        CRect rect;
        bool wholeWindow = false;
        bool callback = false;
        CString text;
    };
    Tool* FindTool(HWND hwnd, UINT_PTR id);
    const Tool* FindTool(HWND hwnd, UINT_PTR id) const;
    CString TextOf(const Tool& tool);
    CString WithKey(const Tool& tool, const CString& text);
    void Show(const CString& text, POINT screen);

    std::vector<Tool> m_tools;
    BOOL m_active = TRUE;
    const Tool* m_current = nullptr;
    CString m_shown;
};
