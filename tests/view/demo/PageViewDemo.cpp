// The editor on a real display, for the tests that drive it from outside:
//   --ready-file PATH  written once the frame is shown: "x y" of the view's client origin on screen
//   --log-file PATH    a line whenever the page or the undo list changes, and with --edit-text
//                      whenever the text in the editor changes ("typed TEXT")
//   --showcase         draws a scene with the tools (rectangles, ellipses, lines, a turned group)
//                      and selects it all, for a screenshot
//   --screenshot PATH  a PNG of the whole screen, taken once the scene is shown and painted (the
//                      drop-down's menu open, the dialog of the scene up); the file appears whole
//   --hosted           a page of hosted controls instead: a picture, the same picture turned, a
//                      locked picture and a text with a gradient fill and a shadow
//   --edit-text        then opens the text for editing in place (keys typed go to it)
//   --shot-when PATH   takes the screenshot only once that file exists
//   --quit-after MS    closes the editor after that many milliseconds
//   --scene NAME       the main window as a user finds it: "start" (as started, the cut-out pane
//                      left in place), "toolbars" (all shown), "dropdown" (a toolbar's menu open),
//                      "floating" (a pane and the picture toolbar in mini frames), "rulers",
//                      "toolbox" (floating, with a measurement under way), "preview" (the
//                      showcase in the print preview), "area" (the showcase in the area dialog)
//   --dragout          a nameless picture object on the page and a second window that takes
//                      dropped files; the ready file then also holds the object's centre and the
//                      window's centre on screen, and the log a line for every drag over and drop
//                      on that window (whether the file was there and its picture's size)
#include <QGuiApplication>
#include <QTimer>
#include <QVariant>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "app/PalApp.h"
#include "document/PalDoc.h"
#include "document/PalItem.h"
#include "platform/ole/DragDrop.h"
#include "platform/shell/FileOp.h"
#include "document/PalOleObj.h"
#include "imagectl/ImageCommands.h"
#include "tests/textctl/TextState.h"
#include "textctl/TextCommands.h"
#include "document/PalObj.h"
#include "document/PalPaper.h"
#include "frame/MainFrm.h"
#include "frame/ToolPane.h"
#include "tests/common/DemoScreenshot.h"
#include "tests/common/MessagePump.h"
#include "view/PalView.h"
#include "view/RulerBar.h"

namespace {

const char* g_readyFile = nullptr;
const char* g_logFile = nullptr;
bool g_showcase = false;
bool g_hosted = false;
bool g_editText = false;
const char* g_shotWhen = nullptr;
const char* g_screenshot = nullptr;
// What the scene's screenshot waits for: by default every window painted.
std::function<bool()> g_awaited = mvtest::LayerAtRest;
bool g_tapeStarted = false;
UINT g_quitAfter = 0;
std::string g_scene;
bool g_dragOut = false;

constexpr UINT kWatchTimer = 1;
constexpr UINT kQuitTimer = 2;
constexpr UINT kWatchMs = 50;

CPalView* TheView()
{
    auto* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    return pFrame ? dynamic_cast<CPalView*>(pFrame->GetActiveView()) : nullptr;
}

// The state the tests read: objects, the first object's rectangle, selection, undo, zoom.
std::string State(CPalView* pView)
{
    CPalDoc* pDoc = pView->GetDocument();
    CPalPaper* pPaper = pDoc->m_pCurPaper;
    char line[256];
    CRect r(0, 0, 0, 0);
    if (!pPaper->m_objects.IsEmpty())
        r = static_cast<CPalObj*>(pPaper->m_objects.GetHead())->m_rect;
    std::snprintf(
        line, sizeof line, "objects=%d selected=%d undo=%d records=%d rect=%ld,%ld,%ld,%ld zoom=%.2f tool=%d",
        static_cast<int>(pPaper->m_objects.GetCount()), static_cast<int>(pView->m_selection.GetCount()),
        pDoc->m_nUndoPos, pDoc->GetUndoCount(), static_cast<long>(r.left), static_cast<long>(r.top),
        static_cast<long>(r.right), static_cast<long>(r.bottom), pView->m_fZoom, pView->m_nTool);
    // Whether the drag-out's file is on disk now.
    const bool dragFile = ::GetFileAttributes(CPalView::TempFilePath("image.bmp")) != INVALID_FILE_ATTRIBUTES;
    return std::string(line) + (dragFile ? " dragfile=1" : " dragfile=0");
}

// Draws with a tool by the view's own mouse messages, page units.
void DrawWithTool(CPalView* pView, UINT nToolCommand, CPoint from, CPoint to)
{
    pView->SendMessage(WM_COMMAND, nToolCommand, 0);
    pView->PageToClient(from);
    pView->PageToClient(to);
    pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    for (int i = 1; i <= 4; ++i) {
        const CPoint p(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4);
        pView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    }
    pView->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

void Showcase(CPalView* pView)
{
    CPalDoc* pDoc = pView->GetDocument();
    CPalPaper* pPaper = pDoc->m_pCurPaper;
    const COLORREF colours[] = {RGB(200, 40, 40), RGB(40, 90, 200), RGB(40, 160, 70), RGB(230, 160, 20)};
    DrawWithTool(pView, ID_TOOL_RECTANGLE, CPoint(40, 40), CPoint(200, 140));
    DrawWithTool(pView, ID_TOOL_ELLIPSE, CPoint(240, 40), CPoint(400, 160));
    DrawWithTool(pView, ID_TOOL_LINE, CPoint(430, 60), CPoint(600, 180));
    DrawWithTool(pView, ID_TOOL_LINE, CPoint(60, 420), CPoint(260, 330));
    DrawWithTool(pView, ID_TOOL_RECTANGLE, CPoint(330, 260), CPoint(430, 330));
    DrawWithTool(pView, ID_TOOL_ELLIPSE, CPoint(450, 270), CPoint(560, 380));
    int i = 0;
    for (POSITION pos = pPaper->m_objects.GetHeadPosition(); pos; ++i) {
        auto* p = static_cast<CPalObj*>(pPaper->m_objects.GetNext(pos));
        p->m_effect.m_logPen.lopnColor = colours[i % 4];
        p->m_effect.m_logPen.lopnWidth = POINT{4, 4};
    }
    // The last two shapes become a group, turned by a fifth of a turn.
    CPalObj* a = static_cast<CPalObj*>(pPaper->m_objects.GetAt(pPaper->m_objects.FindIndex(4)));
    CPalObj* b = static_cast<CPalObj*>(pPaper->m_objects.GetTail());
    pView->SelectPalObj(a, FALSE, TRUE);
    pView->SelectPalObj(b, TRUE, TRUE);
    pPaper->Group(pView);
    CPalObj* group = static_cast<CPalObj*>(pView->m_selection.GetHead());
    group->SetAngle(0.6);
    group->RelayoutChildren();
    // Everything selected: a rubber band round the page.
    CPoint tl(-20, -20), br(660, 500);
    pView->PageToClient(tl);
    pView->PageToClient(br);
    pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tl.x, tl.y));
    pView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(br.x, br.y));
    pView->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(br.x, br.y));
    pView->Invalidate(FALSE);
}

// A hosted object on the page holding a new control of the ProgID, kind set first.
CPalOleObj* AddHosted(CPalView* pView, const CRect& rect, int kind, const char* progID)
{
    CPalDoc* pDoc = pView->GetDocument();
    CPalPaper* pPaper = pDoc->m_pCurPaper;
    auto* pObj = new CPalOleObj(rect, pPaper);
    pObj->SetKind(kind);
    pObj->SetItem(new CPalItem(pDoc, pObj));
    pPaper->m_objects.AddTail(pObj);
    CLSID clsid = GUID_NULL;
    if (FAILED(CLSIDFromProgID(progID, &clsid)) || !pObj->GetItem()->CreateNewItem(clsid))
        std::fprintf(stderr, "cannot create %s\n", progID);
    return pObj;
}

// Pictures, a locked picture and a text with a gradient fill and a shadow.
CPalOleObj* HostedScene(CPalView* pView)
{
    for (const char* module : {"/image.so", "/textctl.so"})
        AfxOleRegisterServerModule((std::string(MIROVEL_STAGE_BIN) + module).c_str(), TRUE);
    // A picture of colour bands.
    CDib dib;
    dib.InitDibData(24, CSize(240, 160), 0);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x) {
            BYTE* px = dib.RowBits(159 - y) + 3 * x;
            px[0] = static_cast<BYTE>(40 + y);             // blue
            px[1] = static_cast<BYTE>(x < 120 ? 170 : 90); // green
            px[2] = static_cast<BYTE>(x);                  // red
        }
    const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/mirovel-demo-picture.bmp";
    dib.SaveDibData(path.c_str());
    CPalOleObj* pUpright = AddHosted(pView, CRect(30, 30, 30, 30), CPalObj::kKindImage, imagectl::kImageProgID);
    pUpright->GetItem()->InitImageOcx(path.c_str(), FALSE, FALSE);
    CPalOleObj* pTurned = AddHosted(pView, CRect(340, 40, 340, 40), CPalObj::kKindImage, imagectl::kImageProgID);
    pTurned->GetItem()->InitImageOcx(path.c_str(), FALSE, FALSE);
    pTurned->SetAngle(0.35);
    CPalOleObj* pLocked = AddHosted(pView, CRect(30, 280, 30, 280), CPalObj::kKindImage, imagectl::kImageProgID);
    pLocked->GetItem()->InitImageOcx(path.c_str(), FALSE, FALSE);
    pLocked->SetLockState(1);
    CPalOleObj* pText = AddHosted(pView, CRect(340, 280, 720, 470), CPalObj::kKindText, textctl::kTextProgID);
    IPersistStorage* ps = nullptr;
    if (pText->GetItem()->m_lpObject &&
        SUCCEEDED(pText->GetItem()->m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&ps)))) {
        IStorage* stg = texttest::StorageWith(
            texttest::StateWriter::Record({texttest::TextRunRecord{"Mirovel\nhosted text", 1, 300, 0}}, {0, 0}).bytes);
        if (stg) {
            ps->Load(stg);
            stg->Release();
        }
        ps->Release();
    }
    pText->m_effect.m_nFlags |= CEffect::kFlagFill | CEffect::kFlagShadow;
    pText->m_effect.m_nFillType = CEffect::kFillGradient;
    pText->m_effect.m_fillGradient = _FillEffect{RGB(220, 30, 30), RGB(30, 60, 220), 0, 0, 0};
    pText->m_effect.m_sizeShadow = CSize(5, 5);
    pText->m_effect.m_crShadow = RGB(150, 150, 150);
    pView->Invalidate(FALSE);
    return pText;
}

// The frame shown as a scene asks. What a scene opens is asked for once the frame is painted, and
// the screenshot waits for it to be shown: a drop-down is opened by a press posted to its button,
// so that its menu runs inside the message loop while the screenshot is taken.
void SetScene(CMainFrame* pFrame, CPalView* pView)
{
    if (g_scene == "toolbars") {
        for (CControlBar* bar : {static_cast<CControlBar*>(&pFrame->m_wndMainToolBar),
                                 static_cast<CControlBar*>(&pFrame->m_wndStandardToolBar),
                                 static_cast<CControlBar*>(&pFrame->m_wndObjectToolBar)})
            pFrame->ShowControlBar(bar, TRUE, FALSE);
        pFrame->ShowControlBar(&pFrame->m_wndPictureToolBar, TRUE, FALSE);
        pFrame->DockControlBar(&pFrame->m_wndPictureToolBar);
    } else if (g_scene == "dropdown") {
        // The mode bar's drop-down serves the compose mode, which the page shown here is in; it is
        // pressed once the bar has enabled it.
        constexpr int kDropDownIndex = 6;
        constexpr int kComposeMode = 2;
        pFrame->m_nWorkMode = kComposeMode;
        // Set from a timer, which starts no idle pass: a message of its own brings the one that
        // updates the bar, as the command that changes the mode would.
        pFrame->PostMessage(WM_NULL);
        CToolBar* bar = &pFrame->m_wndModeToolBar;
        mvtest::OnceShown(
            [bar] { return !(bar->GetButtonStyle(kDropDownIndex) & TBBS_DISABLED) && mvtest::LayerAtRest(); },
            [bar] {
                CRect button;
                bar->GetItemRect(kDropDownIndex, &button);
                const CPoint at = button.CenterPoint();
                bar->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
                bar->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
            });
        // The layer paints nothing while the menu's own loop runs: the open menu is what is awaited.
        g_awaited = [] {
            return mvtest::ToolkitWindowExposed([](const QWindow& w) { return w.type() == Qt::Popup; });
        };
    } else if (g_scene == "floating") {
        pFrame->m_bNavigatorPane = TRUE;
        pFrame->ShowControlBar(&pFrame->m_wndNavigatorPane, TRUE, FALSE);
        pFrame->FloatControlBar(&pFrame->m_wndNavigatorPane, CPoint(420, 330), CBRS_ALIGN_TOP);
        pFrame->ShowControlBar(&pFrame->m_wndPictureToolBar, TRUE, FALSE);
        pFrame->FloatControlBar(&pFrame->m_wndPictureToolBar, CPoint(300, 200), CBRS_ALIGN_TOP);
    } else if (g_scene == "toolbox") {
        Showcase(pView);
        pFrame->ShowControlBar(&pFrame->m_wndToolBoxBar, TRUE, FALSE);
        pFrame->FloatControlBar(&pFrame->m_wndToolBoxBar, CPoint(640, 180), CBRS_ALIGN_TOP);
        // The tape draws on the painted view. Started with the layer at rest it leaves no mark on the
        // screen, so it keeps its start a moment after the scene is set, as before.
        constexpr int kTapeStartMs = 300;
        QTimer::singleShot(kTapeStartMs, [pView] {
            pView->SendMessage(WM_COMMAND, ID_VIEW_MEASURE, 0);
            pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(120, 330));
            pView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(330, 240));
            g_tapeStarted = true;
        });
        g_awaited = [] { return g_tapeStarted && mvtest::LayerAtRest(); };
    } else if (g_scene == "preview") {
        Showcase(pView);
        mvtest::OnceShown(mvtest::LayerAtRest,
                          [pView] { pView->PostMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0); });
        // The preview is the toolkit's own modal dialog.
        g_awaited = [] {
            return mvtest::ToolkitWindowExposed([](const QWindow& w) { return w.modality() != Qt::NonModal; });
        };
    } else if (g_scene == "area") {
        Showcase(pView);
        mvtest::OnceShown(mvtest::LayerAtRest,
                          [pFrame] { pFrame->PostMessage(WM_COMMAND, 32967, 0); }); // the output area button
        // A dialog of the layer: up, and painted by the layer's modal loop.
        g_awaited = [] {
            CToolPane* pane = mvtest::ShownDialog<CToolPane>();
            return pane && pane->IsWindowVisible() && mvtest::LayerAtRest();
        };
    } else if (g_scene == "rulers") {
        Showcase(pView);
        pView->SendMessage(WM_COMMAND, ID_VIEW_RULERS, 0);
        pView->UpdateWindow();
        pView->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(300, 200));
    }
}

void LogLine(const std::string& line)
{
    if (g_logFile)
        if (FILE* f = std::fopen(g_logFile, "a")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
}

// Another window that takes dropped files, as a file manager's would.
class CDropLogger : public COleDropTarget {
public:
    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pData, DWORD keys, CPoint pt) override
    {
        return OnDragOver(pWnd, pData, keys, pt);
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject* pData, DWORD, CPoint) override
    {
        const std::string path = FirstPath(pData);
        if (!m_bOverLogged) {
            m_bOverLogged = true;
            LogLine("over file=" + path + " exists=" + (FileThere(path) ? "1" : "0"));
        }
        return DROPEFFECT_COPY;
    }
    BOOL OnDrop(CWnd*, COleDataObject* pData, DROPEFFECT, CPoint) override
    {
        const std::string path = FirstPath(pData);
        CDib dib;
        const bool read = !path.empty() && dib.InitDibData(path.c_str()) == 1;
        LogLine("dropped file=" + path + " exists=" + (FileThere(path) ? "1" : "0") + " size=" +
                (read ? std::to_string(dib.GetImgWidth()) + "x" + std::to_string(dib.GetImgHeight()) : "none"));
        return TRUE;
    }
    static std::string FirstPath(COleDataObject* pData)
    {
        HGLOBAL h = pData->GetGlobalData(CF_HDROP);
        if (!h)
            return {};
        char path[1024] = {};
        DragQueryFile(reinterpret_cast<HDROP>(h), 0, path, sizeof path);
        DragFinish(reinterpret_cast<HDROP>(h));
        return path;
    }
    static bool FileThere(const std::string& path)
    {
        return !path.empty() && ::GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    bool m_bOverLogged = false;
};

CWnd g_dropWindow;
CDropLogger g_dropLogger;

// A picture object without a name, and the window that takes it.
CPoint DragOutScene(CPalView* pView)
{
    AfxOleRegisterServerModule((std::string(MIROVEL_STAGE_BIN) + "/image.so").c_str(), TRUE);
    CDib dib;
    dib.InitDibData(24, CSize(64, 48), 0);
    const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/mirovel-demo-drag.bmp";
    dib.SaveDibData(path.c_str());
    pView->InsertImageFile(path.c_str(), FALSE, FALSE, 100, 100, TRUE, TRUE);
    CPalPaper* pPaper = pView->GetDocument()->m_pCurPaper;
    auto* pObj = static_cast<CPalObj*>(pPaper->m_objects.GetTail());
    pObj->SetName("");
    pView->DeselectAllBut(nullptr, TRUE);
    g_dropWindow.CreateEx(0, nullptr, "drop here", WS_OVERLAPPED | WS_VISIBLE, 910, 100, 110, 300, nullptr, 0);
    g_dropLogger.Register(&g_dropWindow);
    LogLine("dragfile=" + std::string(CPalView::TempFilePath("image.bmp").GetString()));
    CPoint centre = pObj->m_rect.CenterPoint();
    pView->PageToClient(centre);
    pView->ClientToScreen(&centre);
    return centre;
}

// What a drag out waits on at each step: the button held on the object, the drag begun, and where
// the object's centre and the other window's centre are on the screen now (the view may still move
// while the frame lays out its bars).
std::string DragOutState(CPalView* pView)
{
    CPalPaper* pPaper = pView->GetDocument()->m_pCurPaper;
    CPoint object(0, 0), window(55, 150);
    if (!pPaper->m_objects.IsEmpty()) {
        object = static_cast<CPalObj*>(pPaper->m_objects.GetHead())->m_rect.CenterPoint();
        pView->PageToClient(object);
        pView->ClientToScreen(&object);
    }
    if (g_dropWindow.m_hWnd)
        g_dropWindow.ClientToScreen(&window);
    char line[160];
    std::snprintf(line, sizeof line, " pressed=%d dragging=%d at=%ld,%ld win=%ld,%ld", pView->m_bLButtonDown ? 1 : 0,
                  pView->m_bDraggingOut ? 1 : 0, static_cast<long>(object.x), static_cast<long>(object.y),
                  static_cast<long>(window.x), static_cast<long>(window.y));
    return line;
}

class CWatcher : public CWnd {
public:
    void OnTimer(UINT_PTR id)
    {
        CPalView* pView = TheView();
        if (id == kQuitTimer || !pView || !pView->GetDocument() || !pView->GetDocument()->m_pCurPaper) {
            KillTimer(kWatchTimer);
            KillTimer(kQuitTimer);
            if (CWnd* pMain = AfxGetMainWnd())
                pMain->PostMessage(WM_CLOSE);
            return;
        }
        if (!m_bReady && AfxGetMainWnd()->IsWindowVisible()) {
            m_bReady = true;
            if (g_showcase)
                Showcase(pView);
            if (g_hosted) {
                CPalOleObj* pText = HostedScene(pView);
                pView->UpdateWindow();
                if (g_editText)
                    pText->ActivateItem(pView);
            }
            if (auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
                SetScene(pFrame, pView);
            if (g_screenshot)
                mvtest::ShootWhenShown(g_screenshot, [] { return Triggered() && g_awaited(); });
            CPoint object(0, 0), window(0, 0);
            if (g_dragOut) {
                object = DragOutScene(pView);
                window = CPoint(55, 150);
                g_dropWindow.ClientToScreen(&window);
            }
            pView->UpdateWindow();
            CPoint origin(0, 0);
            pView->ClientToScreen(&origin);
            if (g_readyFile)
                if (FILE* f = std::fopen(g_readyFile, "w")) {
                    std::fprintf(f, "%ld %ld", static_cast<long>(origin.x), static_cast<long>(origin.y));
                    if (g_dragOut)
                        std::fprintf(f, " %ld %ld %ld %ld", static_cast<long>(object.x), static_cast<long>(object.y),
                                     static_cast<long>(window.x), static_cast<long>(window.y));
                    std::fprintf(f, "\n");
                    std::fclose(f);
                }
        }
        if (g_editText)
            LogTyped();
        const std::string now = State(pView) + (g_dragOut ? DragOutState(pView) : std::string());
        if (g_logFile && now != m_last) {
            m_last = now;
            if (FILE* f = std::fopen(g_logFile, "a")) {
                std::fprintf(f, "%s\n", now.c_str());
                std::fclose(f);
            }
        }
    }
    // The text of the editor that has the keyboard, logged as it changes (lines joined by "|").
    void LogTyped()
    {
        QObject* focus = QGuiApplication::focusObject();
        const QVariant text = focus ? focus->property("plainText") : QVariant();
        if (!text.isValid())
            return;
        const std::string typed = text.toString().replace('\n', '|').toStdString();
        if (typed != m_typed) {
            m_typed = typed;
            LogLine("typed " + typed);
        }
    }
    static bool Triggered()
    {
        if (!g_shotWhen)
            return true;
        std::FILE* f = std::fopen(g_shotWhen, "r");
        if (f)
            std::fclose(f);
        return f != nullptr;
    }
    bool m_bReady = false;
    std::string m_last;
    std::string m_typed;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CWatcher, CWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

class CDemoPalApp : public CPalApp {
public:
    CString FindExecutableFolder() override { return MIROVEL_STAGE_BIN "/"; }

    BOOL InitInstance() override
    {
        for (int i = 1; i < __argc; ++i) {
            if (!std::strcmp(__argv[i], "--ready-file") && i + 1 < __argc)
                g_readyFile = __argv[++i];
            else if (!std::strcmp(__argv[i], "--log-file") && i + 1 < __argc)
                g_logFile = __argv[++i];
            else if (!std::strcmp(__argv[i], "--quit-after") && i + 1 < __argc)
                g_quitAfter = static_cast<UINT>(std::atoi(__argv[++i]));
            else if (!std::strcmp(__argv[i], "--screenshot") && i + 1 < __argc)
                g_screenshot = __argv[++i];
            else if (!std::strcmp(__argv[i], "--showcase"))
                g_showcase = true;
            else if (!std::strcmp(__argv[i], "--hosted"))
                g_hosted = true;
            else if (!std::strcmp(__argv[i], "--edit-text"))
                g_editText = true;
            else if (!std::strcmp(__argv[i], "--shot-when") && i + 1 < __argc)
                g_shotWhen = __argv[++i];
            else if (!std::strcmp(__argv[i], "--dragout"))
                g_dragOut = true;
            else if (!std::strcmp(__argv[i], "--scene") && i + 1 < __argc)
                g_scene = __argv[++i];
        }
        // The options are the demo's own, not files for the editor to open.
        __argc = 1;
        if (!CPalApp::InitInstance())
            return FALSE;
        CPalView* pView = TheView();
        if (!pView)
            return FALSE;
        CPalDoc* pDoc = pView->GetDocument();
        pDoc->m_pageType.m_bShowPaper = TRUE;
        pDoc->m_pageType.m_bShowPaperFrame = FALSE;
        // The page is composed with the cut-out pane put away; at start it covers the view.
        if (auto* pFrame = dynamic_cast<CMainFrame*>(m_pMainWnd); pFrame && g_scene != "start") {
            pFrame->m_bPicturePane = FALSE;
            pFrame->ShowControlBar(&pFrame->m_wndPicturePane, FALSE, FALSE);
        }
        m_pMainWnd->ShowWindow(SW_SHOWNORMAL);
        m_pMainWnd->MoveWindow(0, 0, 900, 700);
        pDoc->UpdateAllViews(nullptr, HINT_PAGE_LAYOUT, nullptr);
        if (!g_showcase && !g_hosted && !g_dragOut)
            pView->SendMessage(WM_COMMAND, ID_TOOL_RECTANGLE, 0);
        pView->SetFocus();
        m_watcher.CreateEx(0, AfxRegisterWndClass(0), "watcher", WS_OVERLAPPED, CRect(0, 0, 1, 1), nullptr,
                           0);
        m_watcher.SetTimer(kWatchTimer, kWatchMs);
        if (g_quitAfter)
            m_watcher.SetTimer(kQuitTimer, g_quitAfter);
        return TRUE;
    }
    int ExitInstance() override
    {
        if (m_watcher.m_hWnd)
            m_watcher.DestroyWindow();
        g_dropLogger.Revoke();
        if (g_dropWindow.m_hWnd)
            g_dropWindow.DestroyWindow();
        // Nothing is saved at the end of a run.
        if (CPalView* pView = TheView())
            pView->GetDocument()->SetModifiedFlag(FALSE);
        return CPalApp::ExitInstance();
    }
    CWatcher m_watcher;
};

CDemoPalApp theApp;

} // namespace
