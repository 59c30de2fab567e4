/*
 * Exchanges the two typed parameters with range checks, and converts them for an engine on
 * request.
 */
#include "cutout/CutoutParamDlg.h"

#include "cutout/CutoutEngine.h"

CCutoutParamDlg::CCutoutParamDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

void CCutoutParamDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kWeightEdit, m_fDataWeight);
    DDV_MinMaxFloat(pDX, m_fDataWeight, 0.0f, 10.0f);
    DDX_Text(pDX, kSigmaEdit, m_dEdgeSigma);
    DDV_MinMaxDouble(pDX, m_dEdgeSigma, 0.0, 100.0);
}

void CCutoutParamDlg::ApplyTo(CCutoutEngine& engine) const
{
    // Sigma 10 becomes scale 200; sigma 0 becomes scale 0, which makes every edge capacity 0.
    engine.SetEdgeScale(m_dEdgeSigma * (m_dEdgeSigma * 2));
    engine.SetDataWeight(m_fDataWeight);
}
