// The editor on a real display with pictures, a turned picture and shapes on its page and the layers
// pane shown docked beside the page, one object selected; keeps a PNG of the screen, then quits.
// With "mask" it shows the mask editor over a sample picture with a selection instead.
// Usage: layers_demo layers|mask SCREENSHOT.png
#include <QTimer>

#include <cstdio>
#include <string>

#include "app/PalApp.h"
#include "dialogs/ImageEditDlg.h"
#include "document/PalDoc.h"
#include "document/PalPaper.h"
#include "document/PalRect.h"
#include "frame/MainFrm.h"
#include "tests/common/DemoScreenshot.h"
#include "view/PalView.h"

namespace {

// The samples lie beside the folder of the staged binaries, hence the step up.
const std::string kStage = std::string(MIROVEL_STAGE_BIN) + "/..";

void Photograph(const char* shot)
{
    mvtest::SaveScreen(shot);
}

} // namespace

// Starts the real editor, fills its page or opens the mask editor, and leaves the rest to one-shot
// timers, because painting needs the message loop that runs after InitInstance has returned.
class CLayersDemoApp : public CPalApp {
public:
    CString FindExecutableFolder() override { return MIROVEL_STAGE_BIN "/"; }

    BOOL InitInstance() override
    {
        if (__argc != 3)
            return FALSE;
        const std::string which = __argv[1];
        m_shot = __argv[2];
        // Both arguments are copied by now; lowering the count hides them from the editor's own
        // start-up, which runs next.
        __argc = 1;
        // The page's pictures and the mask editor host the staged image control.
        AfxOleRegisterServerModule(MIROVEL_STAGE_BIN "/image.so", TRUE);
        if (!CPalApp::InitInstance())
            return FALSE;
        auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
        if (!frame)
            return FALSE;
        frame->m_bPicturePane = FALSE;
        frame->ShowControlBar(&frame->m_wndPicturePane, FALSE, FALSE);
        frame->ShowWindow(SW_SHOWMAXIMIZED);
        if (which == "mask") {
            // Delayed, because the mask editor runs a modal loop and would otherwise keep
            // InitInstance from returning.
            QTimer::singleShot(500, [this] { ShowMaskEditor(); });
            return TRUE;
        }
        auto* view = dynamic_cast<CPalView*>(frame->GetActiveView());
        if (!view)
            return FALSE;
        const char* pictures[] = {"Balloon.jpg", "Fish.jpg", "Sunflower.jpg"};
        int x = 100;
        for (const char* name : pictures) {
            view->InsertImageFile((kStage + "/samples/" + name).c_str(), FALSE, FALSE, x, 150, FALSE, TRUE);
            x += 250;
        }
        CPalPaper* paper = view->GetDocument()->m_pCurPaper;
        // The index counts from zero, so on a page that starts empty this is the second picture,
        // Fish.jpg.
        auto* turned = static_cast<CPalObj*>(paper->m_objects.GetAt(paper->m_objects.FindIndex(1)));
        turned->SetAngle(30.0 * 3.1415927 / 180.0);
        auto* rect = new CPalRect(150, 500, paper);
        rect->SetRect(150, 500, 450, 600);
        paper->AddObject(rect, FALSE);
        frame->SendMessage(WM_COMMAND, 31000, 0);
        view->SelectPalObj(turned, FALSE, TRUE);
        QTimer::singleShot(1500, [frame, view] {
            view->Invalidate();
            view->UpdateWindow();
            // Marks the list as outdated before refreshing it, and takes over the selection last,
            // once the rows are up to date.
            frame->m_dlgLayers.m_bDirty = TRUE;
            frame->m_dlgLayers.Refresh();
            frame->m_dlgLayers.SyncSelectionFromView();
            CLayersDlg& l = frame->m_dlgLayers;
            CRect a, b, c;
            l.GetWindowRect(&a);
            l.m_wndList.GetWindowRect(&b);
            l.m_wndToolBar.GetWindowRect(&c);
            fprintf(stderr, "DIAG vis=%d pane=%d,%d,%d,%d list=%d,%d,%d,%d bar=%d,%d,%d,%d files=%d folder=%s\n",
                    l.IsWindowVisible(), a.left, a.top, a.right, a.bottom, b.left, b.top, b.right, b.bottom, c.left,
                    c.top, c.right, c.bottom, l.m_wndList.m_files.GetCount(), l.m_strLayersFolder.GetString());
        });
        // Counted from the same moment as the timer above, which leaves about two seconds for the
        // refreshed pane to be painted.
        QTimer::singleShot(3500, [this, frame] {
            Photograph(m_shot.c_str());
            frame->PostMessage(WM_CLOSE, 0, 0);
        });
        return TRUE;
    }

    void ShowMaskEditor()
    {
        // Lives on this stack frame while the timers below refer to it, so both are started before
        // DoModal, which blocks here until the dialog ends.
        CImageEditDlg dlg(m_pMainWnd);
        dlg.m_strPicture = (kStage + "/samples/Balloon.jpg").c_str();
        QTimer::singleShot(1500, [&dlg] {
            dlg.DoCommand(32931);
            CImageWnd& ctl = dlg.m_wndViewer.m_wndImage;
            LONG w = 0, h = 0;
            ctl.GetImageSize(&w, &h);
            const float z = dlg.m_wndViewer.m_fZoom / 100.0f;
            // Turns a position in the picture into a position in the zoomed control: x 160 at a
            // zoom of 50 percent becomes 80.
            auto at = [z](double px, double py) {
                return MAKELPARAM(static_cast<int>(px * z), static_cast<int>(py * z));
            };
            // Plays a drag from 20 to 80 percent of the picture in both directions, with a move in
            // between as a hand would make; the button counts as held until the release.
            ctl.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(w * 0.2, h * 0.2));
            ctl.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(w * 0.5, h * 0.5));
            ctl.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(w * 0.8, h * 0.8));
            ctl.SendMessage(WM_LBUTTONUP, 0, at(w * 0.8, h * 0.8));
        });
        QTimer::singleShot(3500, [this, &dlg] {
            Photograph(m_shot.c_str());
            // Lets DoModal return, after which the main window is asked to close.
            dlg.EndDialog(IDCANCEL);
        });
        dlg.DoModal();
        m_pMainWnd->PostMessage(WM_CLOSE, 0, 0);
    }

private:
    std::string m_shot;
};

// Constructing this global object registers the application with the framework, which then calls
// its InitInstance.
CLayersDemoApp theApp;
