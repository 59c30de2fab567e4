// The editor's main road on a real display, one step per timer tick, a screenshot after each:
//   --picture PATH     the photograph File Open is answered with
//   --out DIR          where the screenshots (NN-step.png) and road.log go
// The log has one line per step with what the test checks.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/PalApp.h"
#include "document/PalDoc.h"
#include "document/PalItem.h"
#include "document/PalOleObj.h"
#include "document/PalPaper.h"
#include "document/PalRect.h"
#include "frame/MainFrm.h"
#include "imagectl/ImageCommands.h"
#include "tests/common/DemoScreenshot.h"
#include "view/PalView.h"

namespace {

std::string g_picture;
std::string g_out;
constexpr UINT kStepTimer = 1;
constexpr UINT kStepMs = 400;

CMainFrame* Frame()
{
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

// The command's state as the framework's update would set it: "e1c0" (enabled, checked; - untouched).
std::string UiState(CMainFrame* frame, UINT id)
{
    struct Recorder : CCmdUI {
        void Enable(BOOL on) override { e = on ? '1' : '0'; }
        void SetCheck(int c) override { k = c ? '1' : '0'; }
        char e = '-', k = '-';
    } ui;
    ui.m_nID = id;
    ui.DoUpdate(frame, FALSE);
    return std::string("e") + ui.e + "c" + ui.k;
}

void Log(const std::string& line)
{
    if (FILE* f = std::fopen((g_out + "/road.log").c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

// The screenshot of a step is taken at the next tick, once the step has been painted.
std::string g_pendingShot;

void Shot(int n, const char* name)
{
    char file[64];
    std::snprintf(file, sizeof file, "/%02d-%s.png", n, name);
    g_pendingShot = g_out + file;
}

// Whether the road may go on: a pending screenshot is taken once every window is drawn at its
// size, and the next step waits for it.
bool TakePendingShot()
{
    if (g_pendingShot.empty())
        return true;
    if (!mvtest::LayerWindowsDrawn())
        return false;
    mvtest::SaveScreen(g_pendingShot);
    g_pendingShot.clear();
    return true;
}

// Pixels of the foreground (red) and background (green) marker borders on the screen.
struct MarkerPixels {
    int red = 0;
    int green = 0;
};
constexpr int kMarkerWaitTicks = 25;

MarkerPixels CountMarkerPixels()
{
    MarkerPixels n;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return n;
    const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shot.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb c = row[x] & 0xFFFFFF;
            n.red += c == 0xFF0000;
            n.green += c == 0x00FF00;
        }
    }
    return n;
}

// A stroke on the control through picture points, as the mouse would paint it.
void Stroke(CImageWnd& ctl, float zoom, const std::vector<CPoint>& points)
{
    auto lp = [zoom](CPoint p) {
        return MAKELPARAM(static_cast<int>(p.x * zoom / 100.0f), static_cast<int>(p.y * zoom / 100.0f));
    };
    ctl.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lp(points.front()));
    for (size_t i = 1; i < points.size(); ++i)
        ctl.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, lp(points[i]));
    ctl.SendMessage(WM_LBUTTONUP, 0, lp(points.back()));
}

// Questions answered as the user would on the road: file dialogs with the file of the step,
// everything else with Yes; each message's text noted.
std::string g_answerFile;
std::vector<std::string> g_asked;
bool g_refusalShown = false;
int g_yesNo = IDYES;

int AnswerQuestion(MvModalQuestion& q)
{
    if (q.kind == MV_MODAL_FILEDIALOG) {
        q.fileName = g_answerFile.c_str();
        return IDOK;
    }
    g_asked.emplace_back(q.text.GetString());
    if (std::strstr(q.text.GetString(), "invalid format"))
        g_refusalShown = true;
    Log(std::string("asked ") + q.text.GetString());
    // The composed page is not saved when a picture is opened over it.
    return (q.type & MB_TYPEMASK) == MB_YESNOCANCEL ? IDNO : g_yesNo;
}

// The selection of the composed page exported through the view's command and its save dialog.
void Export(CMainFrame* frame, const char* ext)
{
    g_answerFile = g_out + "/selection." + ext;
    std::remove(g_answerFile.c_str());
    // The desktop is transparent: a JPEG is still wanted when asked for PNG instead.
    g_yesNo = std::strcmp(ext, "png") == 0 ? IDYES : IDNO;
    frame->SendMessage(WM_COMMAND, 33084, 0);
    g_yesNo = IDYES;
    FILE* f = std::fopen(g_answerFile.c_str(), "rb");
    long bytes = 0;
    if (f) {
        std::fseek(f, 0, SEEK_END);
        bytes = std::ftell(f);
        std::fclose(f);
    }
    Log(std::string("export-") + ext + " bytes=" + std::to_string(bytes));
}

// An exported file opened again as the user would: File Open, into the cut-out pane.
void Reopen(CMainFrame* frame, const char* ext)
{
    g_answerFile = g_out + "/selection." + ext;
    frame->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
    CPictureEditDlg& pane = frame->m_dlgPictureEdit;
    pane.WaitForWorker();
    LONG w = 0, h = 0;
    pane.m_wndViewer.m_wndImage.GetImageSize(&w, &h);
    char line[256];
    std::snprintf(line, sizeof line, "reopen-%s mode=%d size=%ldx%ld file=%d", ext, frame->m_nWorkMode,
                  static_cast<long>(w), static_cast<long>(h),
                  frame->m_strOpenedPicture == g_answerFile.c_str() ? 1 : 0);
    Log(line);
}

class CRoad : public CWnd {
public:
    void OnTimer(UINT_PTR)
    {
        CMainFrame* frame = Frame();
        if (!frame)
            return;
        if (!TakePendingShot())
            return;
        CPictureEditDlg& pane = frame->m_dlgPictureEdit;
        CImageWnd& ctl = pane.m_wndViewer.m_wndImage;
        char line[512];
        switch (m_step++) {
        case 0:
            std::snprintf(line, sizeof line, "start mode=%d mark=%s refine=%s compose=%s", frame->m_nWorkMode,
                          UiState(frame, 34100).c_str(), UiState(frame, 34101).c_str(), UiState(frame, 34102).c_str());
            Log(line);
            Shot(1, "start");
            break;
        case 1: {
            MvSetModalHook(AnswerQuestion);
            g_answerFile = g_picture;
            frame->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
            pane.WaitForWorker(); // the preparation awaited
            UiState(frame, 34102); // the idle pass applies the mode's bars
            LONG w = 0, h = 0;
            ctl.GetImageSize(&w, &h);
            std::snprintf(line, sizeof line,
                          "open mode=%d mark=%s refine=%s compose=%s size=%ldx%ld image=%d marker=%d object=%d",
                          frame->m_nWorkMode, UiState(frame, 34100).c_str(), UiState(frame, 34101).c_str(),
                          UiState(frame, 34102).c_str(), static_cast<long>(w), static_cast<long>(h),
                          frame->m_wndImageToolBar.IsWindowVisible() ? 1 : 0,
                          frame->m_wndMarkerToolBar.IsWindowVisible() ? 1 : 0,
                          frame->m_wndObjectToolBar.IsWindowVisible() ? 1 : 0);
            Log(line);
            Shot(2, "open");
            break;
        }
        case 2: {
            const float z = pane.m_wndViewer.m_fZoom;
            // Over the ladybird, then a ring round it.
            frame->SendMessage(WM_COMMAND, 33050, 0);
            Stroke(ctl, z, {CPoint(1750, 810), CPoint(1790, 815), CPoint(1830, 820)});
            Stroke(ctl, z, {CPoint(1730, 765), CPoint(1800, 740), CPoint(1870, 770)}); // the red shell
            frame->SendMessage(WM_COMMAND, 33051, 0);
            std::vector<CPoint> ring;
            for (int i = 0; i <= 36; ++i)
                ring.emplace_back(1790 + static_cast<int>(260 * std::cos(i * 0.1745)),
                                  820 + static_cast<int>(200 * std::sin(i * 0.1745)));
            Stroke(ctl, z, ring);
            // And the picture's border, as a user sweeps the rest of the background.
            Stroke(ctl, z, {CPoint(20, 20), CPoint(2540, 20), CPoint(2540, 1580), CPoint(20, 1580), CPoint(20, 20)});
            // Sweeps over the rest of the background every 140 pixels, broken off short of the ring.
            const CRect clear(1500, 590, 2080, 1050);
            for (int y = 60; y < 1600; y += 140) {
                if (y > clear.top && y < clear.bottom) {
                    Stroke(ctl, z, {CPoint(20, y), CPoint(clear.left, y)});
                    Stroke(ctl, z, {CPoint(clear.right, y), CPoint(2540, y)});
                } else {
                    Stroke(ctl, z, {CPoint(20, y), CPoint(1280, y), CPoint(2540, y)});
                }
            }
            for (int x = 60; x < 2560; x += 140) {
                if (x > clear.left && x < clear.right) {
                    Stroke(ctl, z, {CPoint(x, 20), CPoint(x, clear.top)});
                    Stroke(ctl, z, {CPoint(x, clear.bottom), CPoint(x, 1580)});
                } else {
                    Stroke(ctl, z, {CPoint(x, 20), CPoint(x, 800), CPoint(x, 1580)});
                }
            }
            std::snprintf(line, sizeof line, "strokes both=%ld", static_cast<long>(ctl.CallMenuCom(imagectl::CMD_HAS_BOTH_MARKERS, 0, 0, 0)));
            Log(line);
            break;
        }
        case 3: {
            // The outline thread draws the markers' borders after the next paint: wait for them on screen.
            if (!m_markersShown) {
                const MarkerPixels seen = CountMarkerPixels();
                if ((seen.red == 0 || seen.green == 0) && ++m_markerWaits < kMarkerWaitTicks) {
                    --m_step;
                    break;
                }
                m_markersShown = true;
                std::snprintf(line, sizeof line, "markers red=%d green=%d", seen.red, seen.green);
                Log(line);
                Shot(3, "strokes");
                --m_step;
                break;
            }
            frame->SendMessage(WM_COMMAND, 33052, 0);
            LONG l = 0, t = 0, r = 0, b = 0;
            ctl.GetSelRect(&l, &t, &r, &b);
            std::snprintf(line, sizeof line, "cutout selection=%ld rect=%ld,%ld,%ld,%ld",
                          static_cast<long>(ctl.CallMenuCom(imagectl::CMD_HAS_SELECTION, 0, 0, 0)), static_cast<long>(l),
                          static_cast<long>(t), static_cast<long>(r), static_cast<long>(b));
            Log(line);
            ctl.Invalidate();
            Shot(4, "selection"); fprintf(stderr, "DBG-shot4\n");
            break;
        }
        case 4:
            frame->SendMessage(WM_COMMAND, 34101, 0);
            std::snprintf(line, sizeof line, "refine mode=%d tool=%u zoom=%.1f compose=%s", frame->m_nWorkMode,
                          pane.m_nTool, pane.m_wndViewer.m_fZoom, UiState(frame, 34102).c_str());
            Log(line);
            Shot(5, "refine");
            break;
        case 5: {
            frame->SendMessage(WM_COMMAND, 34102, 0);
            UiState(frame, 34102);
            CPalView* view = dynamic_cast<CPalView*>(frame->GetActiveView());
            CPalDoc* doc = view ? view->GetDocument() : nullptr;
            CObList* objects = doc ? &doc->GetCurrentPaper()->m_objects : nullptr;
            auto* obj = objects && objects->GetCount() == 1
                            ? dynamic_cast<CPalOleObj*>(static_cast<CObject*>(objects->GetHead()))
                            : nullptr;
            LONG ow = 0, oh = 0, pw = 0, ph = 0;
            CPoint at(0, 0);
            if (obj) {
                obj->GetItem()->GetImageSize(&ow, &oh);
                const CSize canvas = doc->GetCanvasSize(), paper = doc->GetPaperSize();
                at = obj->m_rect.TopLeft() - CPoint(-(canvas.cx - paper.cx) / 2, -(canvas.cy - paper.cy) / 2);
            }
            ctl.GetImageSize(&pw, &ph);
            std::snprintf(line, sizeof line,
                          "compose mode=%d pane=%d object=%d objects=%d kind=%d objpx=%ldx%ld corner=%ld,%ld zoom=%.1f "
                          "panepx=%ldx%ld redo=%ld",
                          frame->m_nWorkMode, frame->m_wndPicturePane.IsWindowVisible() ? 1 : 0,
                          frame->m_wndObjectToolBar.IsWindowVisible() ? 1 : 0,
                          objects ? static_cast<int>(objects->GetCount()) : -1, obj ? obj->GetKind() : -1,
                          static_cast<long>(ow), static_cast<long>(oh), static_cast<long>(at.x), static_cast<long>(at.y),
                          view ? view->GetZoom() : 0.0f, static_cast<long>(pw), static_cast<long>(ph),
                          static_cast<long>(ctl.CallMenuCom(imagectl::CMD_CAN_REDO, 0, 0, 0)));
            Log(line);
            Shot(6, "compose");
            break;
        }
        case 6:
            // What the mode toolbar shows after the idle pass.
            std::snprintf(line, sizeof line, "bars modebar-refine-disabled=%d",
                          (frame->m_wndModeToolBar.GetButtonStyle(3) & TBBS_DISABLED) ? 1 : 0);
            Log(line);
            Export(frame, "jpg");
            Shot(7, "export-jpg");
            break;
        case 7:
            Export(frame, "png");
            Shot(8, "export-png");
            break;
        case 8:
            Reopen(frame, "jpg");
            Shot(9, "reopen-jpg");
            break;
        case 9:
            Reopen(frame, "png");
            Shot(10, "reopen-png");
            break;
        case 10: {
            // A damaged photograph: the control says so and page and mode stay.
            const std::string bad = g_out + "/damaged.jpg";
            if (FILE* f = std::fopen(bad.c_str(), "wb")) {
                std::fputs("\xFF\xD8\xFF\xE0 cut short", f);
                std::fclose(f);
            }
            const int mode = frame->m_nWorkMode;
            // Something on the page that a new page would take away.
            CPalView* view = dynamic_cast<CPalView*>(frame->GetActiveView());
            CPalPaper* paper = view ? view->GetPaper() : nullptr;
            if (paper)
                paper->AddObject(new CPalRect(0, 0, paper), FALSE);
            const int objects = paper ? static_cast<int>(paper->m_objects.GetCount()) : -1;
            LONG w = 0, h = 0;
            ctl.GetImageSize(&w, &h);
            g_answerFile = bad;
            g_asked.clear();
            frame->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
            LONG w2 = 0, h2 = 0;
            ctl.GetImageSize(&w2, &h2);
            std::snprintf(line, sizeof line, "damaged asked=%d refusal=%d mode=%d picture=%d page=%d",
                          static_cast<int>(g_asked.size()), g_refusalShown ? 1 : 0, frame->m_nWorkMode == mode ? 1 : 0,
                          w == w2 && h == h2 ? 1 : 0,
                          paper == view->GetPaper() && static_cast<int>(paper->m_objects.GetCount()) == objects ? 1 : 0);
            Log(line);
            Shot(11, "damaged");
            break;
        }
        case 11:
            break; // the last step's screenshot
        default:
            KillTimer(kStepTimer);
            MvSetModalHook(nullptr);
            Log("done");
            frame->PostMessage(WM_CLOSE);
            return;
        }
        // The idle pass, so the bars catch up before the shot: a run driven by timer messages alone
        // would not start one.
        AfxGetApp()->OnIdle(0);
    }
    int m_step = 0;
    bool m_markersShown = false;
    int m_markerWaits = 0;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRoad, CWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

class CRoadApp : public CPalApp {
public:
    CString FindExecutableFolder() override { return MIROVEL_STAGE_BIN "/"; }
    BOOL InitInstance() override
    {
        for (int i = 1; i < __argc; ++i) {
            if (!std::strcmp(__argv[i], "--picture") && i + 1 < __argc)
                g_picture = __argv[++i];
            else if (!std::strcmp(__argv[i], "--out") && i + 1 < __argc)
                g_out = __argv[++i];
        }
        __argc = 1;
        // The staged control, as an installation registers it.
        AfxOleRegisterServerModule(MIROVEL_STAGE_BIN "/image.so", TRUE);
        if (!CPalApp::InitInstance())
            return FALSE;
        m_pMainWnd->ShowWindow(SW_SHOWNORMAL);
        m_pMainWnd->MoveWindow(0, 0, 1000, 740);
        m_road.CreateEx(0, AfxRegisterWndClass(0), "road", WS_OVERLAPPED, CRect(0, 0, 1, 1), nullptr, 0);
        m_road.SetTimer(kStepTimer, kStepMs);
        return TRUE;
    }
    int ExitInstance() override
    {
        if (m_road.m_hWnd)
            m_road.DestroyWindow();
        return CPalApp::ExitInstance();
    }
    CRoad m_road;
};

CRoadApp theApp;

} // namespace
