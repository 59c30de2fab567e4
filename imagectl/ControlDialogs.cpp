// The control's own dialogs, run modally over the control.
#include <cmath>
#include <memory>

#include "cutout/CutoutParamDlg.h"
#include "imagectl/EffectPages.h"
#include "imagectl/EffectPresets.h"
#include "imagectl/EffectTabDlg.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/ImageAboutDlg.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/RotateAngleDlg.h"
#include "platform/window/CommonDlg.h"

// The edge scale is twice the square of the sigma shown, so the way back is the root of half: a
// scale of 50 opens as 5. Without a document the dialog keeps the values it was constructed with.
void CImageCtrl::FillCutoutParams(CCutoutParamDlg& dlg) const
{
    // The dialog opens on the values the engine runs with, so OK without typing changes nothing.
    if (m_pDoc) {
        dlg.m_dEdgeSigma = std::sqrt(m_pDoc->m_engine.GetEdgeScale() / 2.0);
        dlg.m_fDataWeight = m_pDoc->m_engine.GetDataWeight();
    }
}

namespace imagectl_dialogs {

// The modal page of an effect category with the starting values of variant i (-1: none asked).
std::unique_ptr<CEffectPage> MakeEffectPage(CImageCtrl* owner, SHORT nType, SHORT i, COLORREF fuzzyColour)
{
    using namespace imagectl;
    switch (nType) {
    case EFFECT_CONTRAST:
    case EFFECT_GAMMA:
    case EFFECT_COLOR_BALANCE:
    case EFFECT_BRIGHTNESS: {
        auto page = std::make_unique<CAdjustDlg>(owner);
        // nType itself indexes this table, so the four adjustment categories must keep the values
        // 0 to 3 in the order contrast, gamma, balance, brightness.
        const int modes[4] = {CAdjustDlg::Contrast, CAdjustDlg::Gamma, CAdjustDlg::Balance, CAdjustDlg::Brightness};
        page->SetMode(modes[nType]);
        if (i == -1)
            return page;
        // The variant becomes a starting value by formula or by table: contrast variant 0 passes
        // 0.25 and variant 3 passes 1.0, while gamma variant 3 passes 45.
        if (nType == EFFECT_CONTRAST) {
            page->SetContrast((i + 1) / 4.0);
        } else if (nType == EFFECT_GAMMA) {
            page->SetGamma(i * 10 + 15);
        } else if (nType == EFFECT_COLOR_BALANCE) {
            const ColorTriple& t = kColorBalanceTriples[static_cast<std::size_t>(i)];
            page->SetBalance(t.red, t.green, t.blue);
        } else {
            page->SetBrightness(kBrightnessSteps[static_cast<std::size_t>(i)]);
        }
        return page;
    }
    case EFFECT_FUZZY: {
        auto page = std::make_unique<CFuzzyEffectDlg>(owner);
        // Strength 50 agrees with the middle position at which the page opens its bar.
        const int strength = 50, shape = i == -1 ? 0 : i;
        page->SetParams(&fuzzyColour, &strength, &shape);
        return page;
    }
    case EFFECT_SPIRAL: {
        auto page = std::make_unique<CSpiralDlg>(owner);
        page->SetAngle(kSpiralAngles[static_cast<std::size_t>(i == -1 ? 3 : i)]);
        return page;
    }
    case EFFECT_TWIST:
    case EFFECT_WAVE: {
        // j % 3 picks the amount and j / 3 the direction, so variants 0 to 5 cover three amounts
        // in each of two directions. Variant 4 means direction 1, with amount 2 for the twist and
        // 4 for the wave.
        const int j = i == -1 ? 2 : i;
        std::unique_ptr<CShiftDlg> page;
        if (nType == EFFECT_TWIST) {
            page = std::make_unique<CTwistDlg>(owner);
            page->SetParams(270, j % 3 + 1, 4, j / 3);
        } else {
            page = std::make_unique<CWaveDlg>(owner);
            page->SetParams(90, (j % 3) * 2 + 2, 10, j / 3);
        }
        return page;
    }
    case EFFECT_ROTATE_3D: {
        const int j = i == -1 ? 0 : i;
        auto page = std::make_unique<CRotate3DDlg>(owner);
        // Variants 0 and 1 share direction 0, variants 2 and 3 direction 1.
        page->SetParams(kRotate3DAngles[static_cast<std::size_t>(j)], 10, j / 2);
        return page;
    }
    case EFFECT_DROP: {
        const int j = i == -1 ? 0 : i;
        auto page = std::make_unique<CDropDlg>(owner);
        page->SetParams(50.0, 50.0, 90, j * 4 + 1, 20);
        return page;
    }
    default:
        return nullptr;
    }
}

} // namespace imagectl_dialogs

// Returns the dialog's result, IDOK or IDCANCEL for most callers' purposes. pColour may be null;
// otherwise it supplies the starting colour and is written only after OK, so a cancel leaves the
// caller's colour alone.
int CImageCtrl::RunDialog(ControlDialog which, SHORT nType, SHORT nIndex, COLORREF* pColour)
{
    if (which == ControlDialog::Effect) {
        std::unique_ptr<CEffectPage> page =
            imagectl_dialogs::MakeEffectPage(this, nType, nIndex, pColour ? *pColour : m_crFuzzy);
        if (!page)
            return IDCANCEL;
        // The page's own OnOK has applied the effect by the time DoModal returns, so only the
        // colour is left to hand back. The page object outlives its window, which is why its
        // member can still be read.
        const INT_PTR result = page->DoModal();
        if (result == IDOK && pColour)
            if (auto* fuzzy = dynamic_cast<CFuzzyEffectDlg*>(page.get()))
                *pColour = fuzzy->m_crColour;
        return static_cast<int>(result);
    }
    if (which == ControlDialog::EffectTab) {
        CEffectTabDlg dlg(this);
        dlg.SetEffectSet(nType == 1 ? 1 : 0);
        return static_cast<int>(dlg.DoModal());
    }
    if (which == ControlDialog::CutoutParams) {
        CCutoutParamDlg dlg(this);
        FillCutoutParams(dlg);
        const INT_PTR result = dlg.DoModal();
        if (result == IDOK && m_pDoc)
            dlg.ApplyTo(m_pDoc->m_engine);
        return static_cast<int>(result);
    }
    if (which == ControlDialog::Rotate) {
        CRotateAngleDlg dlg(this, this);
        // The remainder keeps its sign: 450 turns the picture by 90 degrees, about 1.57 radians,
        // and -450 by -90.
        const INT_PTR result = dlg.DoModal();
        // The angle typed may be any whole number; the picture turns by its remainder of a turn.
        if (result == IDOK)
            ApplyRotate((dlg.m_nAngle % 360) * 3.1415927f / 180);
        return static_cast<int>(result);
    }
    if (which == ControlDialog::FuzzyColour) {
        // The colour only changes on OK; nothing is applied here.
        CColorDialog dlg(pColour ? *pColour : 0, CC_FULLOPEN | CC_RGBINIT, this);
        const INT_PTR result = dlg.DoModal();
        if (result == IDOK && pColour)
            *pColour = dlg.GetColor();
        return result == IDOK ? IDOK : IDCANCEL;
    }
    if (which == ControlDialog::About) {
        CImageAboutDlg dlg(nullptr);
        return static_cast<int>(dlg.DoModal());
    }
    // A value that matches no dialog reads as a cancel.
    return IDCANCEL;
}
