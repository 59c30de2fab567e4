// The control's operations in a window, for screenshots under a virtual display:
//   --scene border  a UI-active control whose selection border moves
//   --scene turn    a frame drag with Alt held, paused with its "a=" readout shown
//   --scene dial    the rotation dialog at 30 degrees over the picture's preview
//   --scene filter / deform / mask  the effect tab dialog's filter set, deforming set, mask tab
//   --scene maskadv  the advanced mask page with a second picture laid on half the picture
//   --scene adjust / twist / feather  the detailed adjust and twist pages, the feathered selection
//   --scene rotate3d  DoEffect's modal 3-D rotation page
//   --quit-after MS closes the window after that many milliseconds
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "dibcore/DibRegion.h"
#include "imagectl/EffectPages.h"
#include "imagectl/EffectTabDlg.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/MaskPages.h"
#include "imagectl/RotateAngleDlg.h"
#include "platform/Afx.h"
#include "tests/imagectl/demo/DemoApp.h"
#include "tests/imagectl/FrameSite.h"

namespace opsdemo {

namespace ic = imagectl;
constexpr UINT_PTR kQuitTimer = 1;
constexpr UINT_PTR kSceneTimer = 2;
const char* g_scene = "border";
UINT g_quitAfter = 0;

class CDemoWnd : public CWnd {
public:
    BOOL Make()
    {
        if (!CreateEx(0, nullptr, "Image control operations", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                      480, nullptr, nullptr))
            return FALSE;
        const std::string dir = std::string(MIROVEL_STAGE_BIN);
        if (HINSTANCE res = LoadLibrary((dir + "/Image.dll").c_str()))
            AfxSetResourceHandle(res);
        m_ctl = new CImageCtrl;
        m_site = std::make_unique<imagetest::FrameSite>(this, CRect(160, 120, 480, 360));
        m_site->Activate(m_ctl, true);
        const std::string pic = std::string(MIROVEL_TEST_DATA) + "/Garden.jpg";
        if (!m_ctl->InitImageOcx(pic.c_str(), FALSE, FALSE))
            return FALSE;
        const CSize s = m_ctl->m_pDoc->GetImageSize();
        if (!std::strcmp(g_scene, "maskadv") || !std::strcmp(g_scene, "adjust")) {
            // Without a selection: the whole picture is previewed.
            m_ctl->InvalidateAll();
            SetTimer(kSceneTimer, 400, nullptr);
            if (g_quitAfter)
                SetTimer(kQuitTimer, g_quitAfter, nullptr);
            return TRUE;
        }
        CDibRegion sel;
        sel.InitRegion(s.cx, s.cy, 255);
        sel.AddSelect(RECT{s.cx / 4, s.cy / 5, s.cx * 3 / 4, s.cy * 4 / 5}, RGN_SHAPE_ELLIPSE);
        m_ctl->m_pDoc->SetSelection(&sel);
        m_ctl->InvalidateAll();
        if (g_quitAfter)
            SetTimer(kQuitTimer, g_quitAfter, nullptr);
        SetTimer(kSceneTimer, 400, nullptr);
        return TRUE;
    }
    void Finish()
    {
        if (m_ctl) {
            m_ctl->Close(OLECLOSE_NOSAVE);
            m_ctl->SetClientSite(nullptr);
            m_ctl->Release();
            m_ctl = nullptr;
        }
    }

protected:
    void OnTimer(UINT_PTR id)
    {
        if (id == kQuitTimer) {
            KillTimer(kQuitTimer);
            PostMessage(WM_CLOSE);
            return;
        }
        KillTimer(kSceneTimer);
        if (!std::strcmp(g_scene, "turn")) {
            // Alt held from the press: the drag shows the turned frame and the angle, and waits.
            CImageCtrl::s_keyDown = [](int vk) { return vk == VK_MENU; };
            m_ctl->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(330, 250));
            CPoint press(480, 240);
            ClientToScreen(&press);
            m_ctl->OnNcLButtonDown(HTBORDER, press);
        } else if (!std::strcmp(g_scene, "dial")) {
            auto* dlg = new CRotateAngleDlg(this, m_ctl);
            if (dlg->Create(CRotateAngleDlg::IDD, this)) {
                dlg->ShowWindow(SW_SHOW);
                dlg->SetDlgItemText(CRotateAngleDlg::kAngleEdit, "30");
                dlg->Invalidate();
                dlg->UpdateWindow();
            }
            m_dialog.reset(dlg);
        } else if (!std::strcmp(g_scene, "rotate3d")) {
            auto* dlg = new CRotate3DDlg(m_ctl);
            dlg->SetParams(60, 10, 0);
            if (dlg->Create(CRotate3DDlg::IDD, this)) {
                dlg->ShowWindow(SW_SHOW);
                dlg->UpdateWindow();
            }
            m_dialog.reset(dlg);
        } else {
            auto* dlg = new CEffectTabDlg(m_ctl);
            dlg->SetEffectSet(std::strcmp(g_scene, "deform") ? 1 : 0);
            if (dlg->Create(CEffectTabDlg::IDD, this)) {
                const bool maskadv = !std::strcmp(g_scene, "maskadv");
                if (!std::strcmp(g_scene, "mask") || maskadv) {
                    dlg->m_tab.SetCurSel(2);
                    dlg->ShowTab(2);
                }
                if (!std::strcmp(g_scene, "feather")) {
                    dlg->m_tab.SetCurSel(4);
                    dlg->ShowTab(4);
                }
                if (maskadv || !std::strcmp(g_scene, "adjust") || !std::strcmp(g_scene, "twist"))
                    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(CEffectTabDlg::kAdvance, BN_CLICKED), 0);
                if (auto* mask = dynamic_cast<CMaskDlg*>(dlg->m_pDetail)) {
                    const std::string other = std::string(MIROVEL_TEST_DATA) + "/LadyBird.jpg";
                    mask->LoadOtherImage(other.c_str());
                    mask->m_rectPicture.right = mask->m_rectPicture.left + mask->m_rectPicture.Width() / 2;
                    static_cast<CComboBox*>(mask->GetDlgItem(CMaskDlg::kOperation))->SetCurSel(4);
                    mask->SendMessage(WM_COMMAND, MAKEWPARAM(CMaskDlg::kOperation, CBN_SELCHANGE), 0);
                }
                dlg->ShowWindow(SW_SHOW);
                dlg->UpdateWindow();
            }
            m_dialog.reset(dlg);
        }
    }
    void OnClose()
    {
        m_dialog.reset();
        Finish();
        DestroyWindow();
        PostQuitMessage(0);
    }
    CImageCtrl* m_ctl = nullptr;
    std::unique_ptr<imagetest::FrameSite> m_site;
    std::unique_ptr<CDialog> m_dialog;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDemoWnd, CWnd)
ON_WM_TIMER()
ON_WM_CLOSE()
END_MESSAGE_MAP()

imagedemo::CDemoApp<CDemoWnd> theApp("Image Operations Demo",
                                     {{"--scene", &g_scene}, {"--quit-after", nullptr, &g_quitAfter}});

} // namespace opsdemo
