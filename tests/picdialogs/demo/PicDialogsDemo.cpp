// Opens one picture dialog of the editor on a real display, with a staged library picture chosen,
// and keeps a PNG of the screen once it has been drawn: for looking at what a user sees.
// Usage: picdialogs_demo frame|blend|background|papersetup|rotate|gallery|coloreffect SCREENSHOT.png
#include <cstring>
#include <functional>
#include <string>

#include "app/PalApp.h"
#include "dialogs/BackgroundDlg.h"
#include "dialogs/BlendDlg.h"
#include "dialogs/ColorEffectDlg.h"
#include "dialogs/EffectGalleryDlg.h"
#include "dialogs/FrameDlg.h"
#include "dialogs/PaperSetupDlg.h"
#include "tests/common/DemoScreenshot.h"

namespace {

const std::string kStage = std::string(MIROVEL_STAGE_BIN) + "/..";

// Shows the dialog, calls choose once it is up and painted, then photographs the screen once what
// was chosen is painted too and closes the dialog; with shot null the chosen steps do both.
void Show(CDialog& dlg, const char* shot, std::function<void()> choose)
{
    auto painted = [&dlg] { return dlg.GetSafeHwnd() && dlg.IsWindowVisible() && mvtest::LayerAtRest(); };
    mvtest::OnceShown(painted, [&dlg, shot, painted, choose] {
        choose();
        if (shot)
            mvtest::ShootWhenShown(shot, painted, [&dlg](bool) { dlg.EndDialog(IDCANCEL); });
    });
    dlg.DoModal();
}

} // namespace

class CPicDemoApp : public CPalApp {
public:
    CString FindExecutableFolder() override { return MIROVEL_STAGE_BIN "/"; }

    BOOL InitInstance() override
    {
        if (__argc != 3)
            return FALSE;
        const std::string which = __argv[1];
        const char* shot = __argv[2];
        __argc = 1;
        if (!CPalApp::InitInstance())
            return FALSE;
        m_pMainWnd->ShowWindow(SW_HIDE);
        CDib picture;
        picture.InitDibData((kStage + "/samples/Balloon.jpg").c_str());
        if (which == "frame") {
            CFrameDlg dlg(m_pMainWnd);
            dlg.m_pPicture = &picture;
            dlg.m_rectPictureRect = CRect(0, 0, picture.GetImgWidth(), picture.GetImgHeight());
            Show(dlg, shot, [&] { dlg.SetFrameFile((kStage + "/frames/Classic/Classic-wide.png").c_str()); });
        } else if (which == "rotate") {
            // The frame dialog's free-angle button over a mirrored frame, 30 degrees typed.
            CFrameDlg dlg(m_pMainWnd);
            dlg.m_pPicture = &picture;
            dlg.m_rectPictureRect = CRect(0, 0, picture.GetImgWidth(), picture.GetImgHeight());
            // The rotation dialog, once up, gets 30 degrees typed; photographed once that is painted,
            // it and the frame dialog are closed.
            auto angle = [] {
                CWnd* rotate = CWnd::GetActiveWindow();
                return rotate ? rotate->GetDlgItem(20301) : nullptr;
            };
            mvtest::OnceShown([angle] { return angle() && mvtest::LayerAtRest(); }, [angle, shot, &dlg] {
                angle()->SetWindowText("30");
                mvtest::ShootWhenShown(shot, mvtest::LayerAtRest, [&dlg](bool) {
                    if (CWnd* rotate = CWnd::GetActiveWindow())
                        rotate->PostMessage(WM_COMMAND, IDCANCEL, 0);
                    dlg.PostMessage(WM_COMMAND, IDCANCEL, 0);
                });
            });
            Show(dlg, nullptr, [&] {
                dlg.SetFrameFile((kStage + "/frames/Classic/Classic-wide.png").c_str());
                dlg.PostMessage(WM_COMMAND, 24752, 0);
                dlg.PostMessage(WM_COMMAND, 24756, 0);
            });
        } else if (which == "blend") {
            CBlendDlg dlg(m_pMainWnd);
            dlg.m_pPicture = &picture;
            dlg.m_rectObject = CRect(0, 0, picture.GetImgWidth(), picture.GetImgHeight());
            dlg.m_background.InitDibData((kStage + "/Background/Scenes/meadow.jpg").c_str());
            dlg.SetBlendRect(-60, 0, picture.GetImgWidth(), picture.GetImgHeight());
            Show(dlg, shot, [&] { dlg.SetMaskFile((kStage + "/blend/Soft/star.bmp").c_str()); });
        } else if (which == "background") {
            CBackgroundDlg dlg(m_pMainWnd);
            dlg.m_rectPage = CRect(0, 0, 800, 600);
            dlg.m_nStretchMode = stretchTile;
            Show(dlg, shot, [&] {
                dlg.SetPickedPath((kStage + "/Background/Patterns/waves.png").c_str());
                dlg.RefreshPreview();
            });
        } else if (which == "gallery") {
            // The gallery over a sample photo: colour balance, its sixth variant applied.
            AfxOleRegisterServerModule(MIROVEL_STAGE_BIN "/image.so", TRUE);
            CEffectGalleryDlg dlg;
            dlg.m_strPicture = (kStage + "/samples/Balloon.jpg").c_str();
            dlg.m_nResultMode = 1;
            Show(dlg, shot, [&] {
                dlg.SendMessage(WM_COMMAND, 32852, 0);
                dlg.ApplyVariant(5);
            });
        } else if (which == "coloreffect") {
            CColorEffectDlg dlg(m_pMainWnd);
            dlg.SetFillEffect(RGB(230, 60, 30), RGB(30, 80, 220), 0, 0, 0);
            Show(dlg, shot, [&] { dlg.SelectPreview(4); });
        } else if (which == "papersetup") {
            CPaperSetupDlg dlg(m_pMainWnd);
            dlg.m_nGivenCode = 1;
            dlg.m_dLeft = dlg.m_dRight = 0.75;
            dlg.m_dTop = dlg.m_dBottom = 1.0;
            Show(dlg, shot, [] {});
        }
        return FALSE;
    }
};

CPicDemoApp theApp;
