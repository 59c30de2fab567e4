// The cut-out parameters: the weight of the colour models against the edges, and the edge sigma.
#pragma once

#include "platform/Afx.h"

class CCutoutEngine;

class CCutoutParamDlg : public CDialog {
public:
    static constexpr UINT IDD = 275;
    static constexpr int kWeightEdit = 350;
    static constexpr int kSigmaEdit = 240;

    explicit CCutoutParamDlg(CWnd* pParent = nullptr);

    // Both start at 0 every time: the dialog does not show the engine's current values.
    float m_fDataWeight = 0.0f;
    double m_dEdgeSigma = 0.0;

    // What OK means for the engine: edge scale 2·sigma², data weight as typed.
    void ApplyTo(CCutoutEngine& engine) const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
