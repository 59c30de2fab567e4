// The image control in a window, as the editor's panes host it: the staged module is registered,
// the control is made as a child window by its class id and loads a picture drawn here.
//   --ready-file PATH  written once the window has been shown and painted
//   --quit-after MS    closes the window after that many milliseconds
//   --angle RAD        a second control beside the first shows the picture turned by that angle
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "dibcore/Dib.h"
#include "imagectl/ImageCommands.h"
#include "platform/Afx.h"
#include "platform/ole/ControlSite.h"

namespace imagedemo {

// OnTimer tells the two timers apart by these ids, so they must differ.
constexpr UINT_PTR kQuitTimer = 1;
constexpr UINT_PTR kReadyTimer = 2;
constexpr UINT kControlId = 3001;

const char* g_readyFile = nullptr;
// Zero means no quit timer; atoi also yields 0 for text that is not a number.
UINT g_quitAfter = 0;
double g_angle = 0.0;
// Kept apart from g_angle so that "--angle 0" still brings up the second control.
bool g_turned = false;

// A picture with a colour wheel on a gradient: shows orientation and colour at once.
std::string DrawPicture()
{
    const int w = 320, h = 240;
    CDib pic;
    if (!pic.InitDibData(24, w, h, 0))
        return {};
    for (int y = 0; y < h; ++y) {
        // y counts from the top of the picture while rows are stored bottom up, so y = 0 goes to
        // row 239.
        BYTE* row = pic.RowBits(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            // Both ramps stay within a byte: red runs from 40 to 239, green from 60 to 209.
            int r = 40 + x * 200 / w, g = 60 + y * 150 / h, b = 180;
            const double dx = x - 200.0, dy = y - 110.0;
            if (dx * dx + dy * dy < 70.0 * 70.0) {
                // The hue follows the direction from the centre, with the channels' peaks 2.094
                // radians (a third of a turn) apart. Each value lies in 0..254; at a = 0 red is
                // 254 and green and blue are 63.
                const double a = std::atan2(dy, dx);
                r = static_cast<int>(127 + 127 * std::cos(a));
                g = static_cast<int>(127 + 127 * std::cos(a - 2.094));
                b = static_cast<int>(127 + 127 * std::cos(a + 2.094));
            }
            if (x < 80 && y < 60) // the top-left corner is black
                r = g = b = 0;
            // A 24-bit DIB stores each pixel as blue, green, red.
            row[3 * x] = static_cast<BYTE>(b);
            row[3 * x + 1] = static_cast<BYTE>(g);
            row[3 * x + 2] = static_cast<BYTE>(r);
        }
    }
    // An empty path reports failure, which InitInstance tests before making the window.
    std::string path = std::string(MvGetTempFolder().GetString()) + "imagedemo.bmp";
    return pic.SaveDibData(path.c_str()) ? path : std::string();
}

class CDemoWnd : public CWnd {
public:
    BOOL Make(const std::string& picture)
    {
        if (!CreateEx(0, nullptr, "Image control", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 560, 400, nullptr,
                      nullptr))
            return FALSE;
        const CRect plain = g_turned ? CRect(10, 60, 260, 230) : CRect(20, 20, 520, 355);
        BOOL ok = MakeControl(m_site, plain, kControlId, picture);
        if (ok && g_turned) {
            // The turned control's box holds the frame turned by the angle, as the page view sizes it.
            const CSize frame(240, 160);
            // The absolute values make the box formula hold in every quadrant. For 0.5 radians, c
            // = 0.878 and s = 0.479 give a box of 287 by 255.
            const double c = std::fabs(std::cos(g_angle)), s = std::fabs(std::sin(g_angle));
            const int w = static_cast<int>(frame.cx * c + frame.cy * s);
            const int h = static_cast<int>(frame.cx * s + frame.cy * c);
            ok = MakeControl(m_turned, CRect(268, 40, 268 + w, 40 + h), kControlId + 1, picture);
            if (ok) {
                // Each table gives the types of the variable arguments InvokeHelper reads, so it
                // must match them in number and type; hence the casts to int below.
                static const BYTE angle[] = VTS_R8;
                static const BYTE size[] = VTS_I4 VTS_I4;
                m_turned->InvokeHelper(imagectl::DISPID_SetRotateAngle, DISPATCH_METHOD, VT_EMPTY, nullptr,
                                       angle, g_angle);
                m_turned->InvokeHelper(imagectl::DISPID_SetSrcRectSize, DISPATCH_METHOD, VT_EMPTY, nullptr,
                                       size, static_cast<int>(frame.cx), static_cast<int>(frame.cy));
                m_turned->GetControlWnd()->Invalidate();
            }
        }
        if (g_quitAfter)
            SetTimer(kQuitTimer, g_quitAfter, nullptr);
        // The timer repeats until OnTimer finds the window visible and kills it.
        SetTimer(kReadyTimer, 300, nullptr);
        return ok;
    }
    // Runs from OnClose and again from ExitInstance. The null test covers sites that were never
    // made, such as m_turned without --angle.
    void Finish()
    {
        for (auto* site : {&m_site, &m_turned})
            if (*site)
                (*site)->DestroyControl();
    }

protected:
    // The class must already be registered, as creation goes by its id. The site is stored in the
    // caller's pointer first, so Finish reaches it even if a later step fails. The result is the
    // control's own answer to loading the picture.
    BOOL MakeControl(std::unique_ptr<COleControlSite>& site, const CRect& rect, UINT id,
                     const std::string& picture)
    {
        site = std::make_unique<COleControlSite>(this);
        if (FAILED(site->CreateControl(imagectl::CLSID_Image, "image", WS_CHILD | WS_VISIBLE, rect, id)))
            return FALSE;
        static const BYTE init[] = VTS_BSTR VTS_BOOL VTS_BOOL;
        BOOL ok = FALSE;
        site->InvokeHelper(imagectl::DISPID_InitImageOcx, DISPATCH_METHOD, VT_BOOL, &ok, init,
                           picture.c_str(), FALSE, FALSE);
        return ok;
    }
    void OnTimer(UINT_PTR id)
    {
        if (id == kQuitTimer) {
            KillTimer(kQuitTimer);
            // Posting sends the timed exit through OnClose, the same path as closing by hand.
            PostMessage(WM_CLOSE);
        } else if (id == kReadyTimer && IsWindowVisible()) {
            KillTimer(kReadyTimer);
            // The file is left empty: its existence is the signal.
            if (g_readyFile)
                if (FILE* f = std::fopen(g_readyFile, "w"))
                    std::fclose(f);
        }
    }
    // The controls go first, while their parent window still exists; the quit message then ends
    // the message loop.
    void OnClose()
    {
        Finish();
        DestroyWindow();
        PostQuitMessage(0);
    }
    std::unique_ptr<COleControlSite> m_site;
    std::unique_ptr<COleControlSite> m_turned;
    DECLARE_MESSAGE_MAP()
};
// OnTimer and OnClose are reached through these entries, not as virtual overrides.
BEGIN_MESSAGE_MAP(CDemoWnd, CWnd)
ON_WM_TIMER()
ON_WM_CLOSE()
END_MESSAGE_MAP()

class CDemoApp : public CWinApp {
public:
    CDemoApp() : CWinApp("Image Demo") {}
    BOOL InitInstance() override
    {
        for (int i = 1; i < __argc; ++i) {
            // An option without a value after it is ignored; the increment steps over the value so
            // it is not read as an option.
            if (!std::strcmp(__argv[i], "--ready-file") && i + 1 < __argc)
                g_readyFile = __argv[++i];
            else if (!std::strcmp(__argv[i], "--quit-after") && i + 1 < __argc)
                g_quitAfter = static_cast<UINT>(std::atoi(__argv[++i]));
            else if (!std::strcmp(__argv[i], "--angle") && i + 1 < __argc) {
                g_angle = std::atof(__argv[++i]);
                g_turned = true;
            }
        }
        const std::string module = std::string(MIROVEL_STAGE_BIN) + "/image.so";
        // Must come before Make, which creates the control by class id.
        if (FAILED(AfxOleRegisterServerModule(module.c_str(), TRUE))) {
            std::fprintf(stderr, "cannot register %s\n", module.c_str());
            return FALSE;
        }
        const std::string picture = DrawPicture();
        if (picture.empty() || !m_wnd.Make(picture)) {
            std::fprintf(stderr, "the control did not start\n");
            return FALSE;
        }
        m_pMainWnd = &m_wnd;
        m_wnd.UpdateWindow();
        return TRUE;
    }
    int ExitInstance() override
    {
        m_wnd.Finish();
        return CWinApp::ExitInstance();
    }

private:
    CDemoWnd m_wnd;
};

// Constructing this global registers the application with the framework; the window itself waits
// for Make.
CDemoApp theApp;

} // namespace imagedemo
