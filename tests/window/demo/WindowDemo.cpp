// A small program on the window layer: a frame with a menu and a scrolling view that draws shapes.
// The screenshot test runs it under a virtual display.
//   --ready-file PATH  written once the window has been shown and painted
//   --quit-after MS    closes the frame after that many milliseconds
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Afx.h"

namespace {

// Runs a one-window document/view program with a fixed picture, apart from a background grid that
// can be switched on and off. InitInstance reads the options into two globals, has the document
// template create document, frame and view while the window stays hidden, then sizes and shows it.
// The frame builds its menu and starts its timers while it is created, so the options must be
// parsed before that. The grid flag lives in the document: the menu command flips it and has the
// views redraw, and OnDraw reads it back.
constexpr UINT ID_VIEW_GRID = 32801;
constexpr UINT ID_VIEW_RESET = 32802;
constexpr UINT_PTR kQuitTimer = 1;
constexpr UINT_PTR kReadyTimer = 2;
// Larger than the 720 by 520 frame in both directions, so there is something to scroll.
const CSize kCanvas(1400, 1000);

// Points into __argv, not to a copy; null means that no ready file was asked for.
const char* g_readyFile = nullptr;
UINT g_quitAfter = 0;

class CDemoDoc : public CDocument {
    DECLARE_DYNCREATE(CDemoDoc)
public:
    BOOL m_bGrid = TRUE;

protected:
    void OnViewGrid()
    {
        // Flipped before the views are told, because OnDraw takes the flag from the document.
        m_bGrid = !m_bGrid;
        UpdateAllViews(nullptr);
    }
    // The check mark is derived from the flag at each update, so the toggle itself need not touch
    // the menu.
    void OnUpdateViewGrid(CCmdUI* ui) { ui->SetCheck(m_bGrid); }
    void OnUpdateEditUndo(CCmdUI* ui) { ui->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CDemoDoc, CDocument)
BEGIN_MESSAGE_MAP(CDemoDoc, CDocument)
ON_COMMAND(ID_VIEW_GRID, &CDemoDoc::OnViewGrid)
ON_UPDATE_COMMAND_UI(ID_VIEW_GRID, &CDemoDoc::OnUpdateViewGrid)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, &CDemoDoc::OnUpdateEditUndo)
END_MESSAGE_MAP()

class CDemoView : public CScrollView {
    DECLARE_DYNCREATE(CDemoView)
public:
    void OnInitialUpdate() override
    {
        SetScrollSizes(MM_TEXT, kCanvas);
        // Needs the sizes set above, which give the scroll range. The rectangle drawn at (120, 90)
        // then appears at (60, 50) in the window.
        ScrollToPosition(CPoint(60, 40));
    }
    void OnDraw(CDC* pDC) override
    {
        auto* doc = static_cast<CDemoDoc*>(GetDocument());
        pDC->FillSolidRect(0, 0, kCanvas.cx, kCanvas.cy, RGB(250, 250, 245));
        if (doc && doc->m_bGrid) {
            CPen grid(PS_SOLID, 1, RGB(210, 215, 225));
            CPen* old = pDC->SelectObject(&grid);
            // The bound is exclusive: vertical lines stand at 0, 50, up to 1350, which makes 28 of
            // them.
            for (int x = 0; x < kCanvas.cx; x += 50) {
                pDC->MoveTo(x, 0);
                pDC->LineTo(x, kCanvas.cy);
            }
            for (int y = 0; y < kCanvas.cy; y += 50) {
                pDC->MoveTo(0, y);
                pDC->LineTo(kCanvas.cx, y);
            }
            // The grid pen is destroyed at the end of this block, so it must leave the DC first;
            // otherwise oldPen below would pick up a dead pen.
            pDC->SelectObject(old);
        }
        CPen outline(PS_SOLID, 3, RGB(20, 20, 20));
        CPen* oldPen = pDC->SelectObject(&outline);
        CBrush red(RGB(220, 40, 40));
        CBrush* oldBrush = pDC->SelectObject(&red);
        pDC->Rectangle(120, 90, 330, 240);
        CBrush blue(RGB(40, 90, 220));
        // The returned brush is ignored on purpose: oldBrush already holds the one to put back.
        pDC->SelectObject(&blue);
        pDC->Ellipse(380, 120, 600, 300);
        CBrush green(RGB(40, 170, 70));
        pDC->SelectObject(&green);
        POINT tri[] = {{200, 300}, {330, 470}, {90, 470}};
        pDC->Polygon(tri, 3);
        pDC->SelectObject(oldBrush);
        CPen thick(PS_SOLID, 5, RGB(230, 150, 20));
        pDC->SelectObject(&thick);
        pDC->MoveTo(420, 360);
        pDC->LineTo(640, 470);
        pDC->SelectObject(oldPen);
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(RGB(20, 20, 60));
        pDC->TextOut(120, 60, "Mirovel window layer");
    }
};
IMPLEMENT_DYNCREATE(CDemoView, CScrollView)

class CDemoFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CDemoFrame)
protected:
    CMenu m_menu;

    int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        // Built here; menus of resource modules come from the resource layer.
        CMenu file, edit, view, help;
        file.CreatePopupMenu();
        file.AppendMenu(MF_STRING, ID_FILE_NEW, "&New\tCtrl+N");
        file.AppendMenu(MF_STRING, ID_FILE_OPEN, "&Open...\tCtrl+O");
        file.AppendMenu(MF_STRING, ID_FILE_SAVE, "&Save\tCtrl+S");
        file.AppendMenu(MF_SEPARATOR);
        file.AppendMenu(MF_STRING, ID_APP_EXIT, "E&xit");
        edit.CreatePopupMenu();
        edit.AppendMenu(MF_STRING, ID_EDIT_UNDO, "&Undo\tCtrl+Z");
        view.CreatePopupMenu();
        view.AppendMenu(MF_STRING, ID_VIEW_GRID, "&Grid");
        help.CreatePopupMenu();
        help.AppendMenu(MF_STRING, ID_APP_ABOUT, "&About Demo...");
        m_menu.CreateMenu();
        // Detach hands the popup's handle over to the menu bar; without it the local CMenu would
        // destroy the popup when OnCreate returns.
        m_menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file.Detach()), "&File");
        m_menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(edit.Detach()), "&Edit");
        m_menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(view.Detach()), "&View");
        m_menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(help.Detach()), "&Help");
        SetMenu(&m_menu);
        if (g_quitAfter)
            SetTimer(kQuitTimer, g_quitAfter);
        // Repeats every 300 ms until OnTimer finds the window visible, as the frame is still
        // hidden here.
        SetTimer(kReadyTimer, 300);
        return 0;
    }
    void OnTimer(UINT_PTR id)
    {
        if (id == kQuitTimer) {
            KillTimer(kQuitTimer);
            // Posted, so the frame closes through its message queue after this handler has
            // returned.
            PostMessage(WM_CLOSE);
        } else if (id == kReadyTimer && IsWindowVisible()) {
            // Stopped first, so the file is written once. It stays empty: its existence is the
            // signal.
            KillTimer(kReadyTimer);
            if (g_readyFile)
                if (FILE* f = std::fopen(g_readyFile, "w"))
                    std::fclose(f);
        }
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CDemoFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CDemoFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_TIMER()
END_MESSAGE_MAP()

class CDemoApp : public CWinApp {
public:
    CDemoApp() : CWinApp("Window Demo") {}

    BOOL InitInstance() override
    {
        for (int i = 1; i < __argc; ++i) {
            // An option without a value after it is ignored. A value that is no number becomes 0
            // through atoi, which starts no quit timer.
            if (!std::strcmp(__argv[i], "--ready-file") && i + 1 < __argc)
                g_readyFile = __argv[++i];
            else if (!std::strcmp(__argv[i], "--quit-after") && i + 1 < __argc)
                g_quitAfter = static_cast<UINT>(std::atoi(__argv[++i]));
        }
        AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(CDemoDoc), RUNTIME_CLASS(CDemoFrame),
                                              RUNTIME_CLASS(CDemoView)));
        // Keeps OnFileNew from showing the frame at its default size; it is shown below once it
        // has its final one.
        m_nCmdShow = SW_HIDE;
        OnFileNew();
        if (!m_pMainWnd)
            return FALSE;
        m_pMainWnd->MoveWindow(0, 0, 720, 520);
        m_pMainWnd->ShowWindow(SW_SHOW);
        m_pMainWnd->UpdateWindow();
        return TRUE;
    }

protected:
    void OnAppAbout() { AfxMessageBox("Window Demo", MB_OK | MB_ICONINFORMATION); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDemoApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
ON_COMMAND(ID_APP_ABOUT, &CDemoApp::OnAppAbout)
END_MESSAGE_MAP()

CDemoApp theApp;

} // namespace
