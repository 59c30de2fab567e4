// The control's own dialogs, run modally over the control.
#include <cmath>

#include "cutout/CutoutParamDlg.h"
#include "imagectl/EffectTabDlg.h"
#include "imagectl/ImageAboutDlg.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/RotateAngleDlg.h"
#include "platform/window/CommonDlg.h"

void CImageCtrl::FillCutoutParams(CCutoutParamDlg& dlg) const
{
    // The dialog opens on the values the engine runs with, so OK without typing changes nothing.
    if (m_pDoc) {
        dlg.m_dEdgeSigma = std::sqrt(m_pDoc->m_engine.GetEdgeScale() / 2.0);
        dlg.m_fDataWeight = m_pDoc->m_engine.GetDataWeight();
    }
}

int CImageCtrl::RunDialog(ControlDialog which, SHORT nType, SHORT, COLORREF* pColour)
{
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
    // The effect dialogs come with their own pages; until then they are answered as cancelled,
    // which leaves the picture as it was.
    return IDCANCEL;
}
