// The image control's tools in a window: a boundary trace, a foreground and a background marker
// stroke made with the mouse messages a user's gestures send, the outlines drawn by the document's
// border painter.
//   --ready-file PATH  written once the outlines have been drawn
//   --quit-after MS    closes the window after that many milliseconds
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dibcore/Dib.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/Afx.h"
#include "tests/imagectl/demo/DemoApp.h"

namespace toolsdemo {

namespace ic = imagectl;
constexpr UINT_PTR kQuitTimer = 1;
constexpr UINT_PTR kDrawTimer = 2;
const char* g_readyFile = nullptr;
UINT g_quitAfter = 0;

// A sky, a red ball, a green hill: places to trace and to stroke.
CDib* DrawPicture()
{
    const int w = 480, h = 320;
    auto* pic = new CDib;
    pic->InitDibData(24, w, h, 0);
    for (int y = 0; y < h; ++y) {
        BYTE* row = pic->RowBits(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            int r = 120 + y / 6, g = 170 + y / 8, b = 235;
            const double dx = x - 170.0, dy = y - 130.0;
            if (dx * dx + dy * dy < 70.0 * 70.0)
                r = 210, g = 40, b = 40;
            else if (y > 230 + 25 * std::sin(x / 60.0))
                r = 60, g = 140, b = 50;
            row[3 * x] = static_cast<BYTE>(b);
            row[3 * x + 1] = static_cast<BYTE>(g);
            row[3 * x + 2] = static_cast<BYTE>(r);
        }
    }
    return pic;
}

class CDemoWnd : public CWnd {
public:
    BOOL Make()
    {
        if (!CreateEx(0, nullptr, "Image control tools", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 520, 380,
                      nullptr, nullptr))
            return FALSE;
        m_ctl = new CImageCtrl;
        if (!m_ctl->Create(nullptr, "image", WS_CHILD | WS_VISIBLE, CRect(10, 10, 490, 330), this, 1))
            return FALSE;
        m_ctl->m_pDoc = new CImageDoc(m_ctl);
        m_ctl->m_pDoc->m_pImage = DrawPicture();
        m_ctl->CallMenuCom(ic::CMD_PREPARE_CUTOUT, 0, 0, 0);
        // Marker strokes: the left button paints the foreground, the right one the background.
        m_ctl->CallMenuCom(ic::CMD_BRUSH_ROUND_10, 0, 0, 0);
        m_ctl->CallMenuCom(ic::CMD_EDIT_FOREGROUND, 0, 0, 0);
        Stroke(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, 130, 110, 200, 150);
        Stroke(WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, 300, 60, 420, 90);
        Stroke(WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, 40, 270, 440, 290);
        // The trace: a click on the hill adds it to the cut-out's selection.
        m_ctl->CallMenuCom(ic::CMD_EDIT_SELECTION, 0, 0, 0);
        m_ctl->CallMenuCom(ic::CMD_TOOL_TRACE, 0, 0, 0);
        m_ctl->CallMenuCom(ic::CMD_COMBINE_ADD, 0, 0, 0);
        Stroke(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, 400, 300, 400, 300);
        m_ctl->CallMenuCom(ic::CMD_EDIT_FOREGROUND, 0, 0, 0); // the painter shows markers in marker modes
        if (g_quitAfter)
            SetTimer(kQuitTimer, g_quitAfter, nullptr);
        SetTimer(kDrawTimer, 300, nullptr);
        return TRUE;
    }
    void Finish()
    {
        if (m_ctl) {
            m_ctl->DestroyWindow();
            m_ctl->Release();
            m_ctl = nullptr;
        }
    }

protected:
    void Stroke(UINT down, UINT up, UINT button, int x0, int y0, int x1, int y1)
    {
        m_ctl->SendMessage(down, button, MAKELPARAM(x0, y0));
        for (int i = 1; i <= 30; ++i)
            m_ctl->SendMessage(WM_MOUSEMOVE, button,
                               MAKELPARAM(x0 + (x1 - x0) * i / 30, y0 + (y1 - y0) * i / 30));
        m_ctl->SendMessage(up, 0, MAKELPARAM(x1, y1));
    }
    void OnTimer(UINT_PTR id)
    {
        if (id == kQuitTimer) {
            KillTimer(kQuitTimer);
            PostMessage(WM_CLOSE);
        } else if (id == kDrawTimer && IsWindowVisible()) {
            m_ctl->UpdateWindow();
            CRect client;
            m_ctl->GetClientRect(&client);
            CClientDC dc(m_ctl);
            m_ctl->m_pDoc->PaintBorders(&dc, client, TRUE);
            if (g_readyFile && !m_ready) {
                m_ready = true;
                if (FILE* f = std::fopen(g_readyFile, "w"))
                    std::fclose(f);
            }
        }
    }
    void OnClose()
    {
        Finish();
        DestroyWindow();
        PostQuitMessage(0);
    }
    CImageCtrl* m_ctl = nullptr;
    bool m_ready = false;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDemoWnd, CWnd)
ON_WM_TIMER()
ON_WM_CLOSE()
END_MESSAGE_MAP()

imagedemo::CDemoApp<CDemoWnd> theApp("Image Tools Demo", {{"--ready-file", &g_readyFile}, {"--quit-after", nullptr, &g_quitAfter}});

} // namespace toolsdemo
