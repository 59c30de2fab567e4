// The parameter dialog on the control's own template: what OK stores in the engine, and what a
// refused value does.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "cutout/CutoutEngine.h"
#include "cutout/CutoutParamDlg.h"
#include "platform/window/MessageBox.h"
#include "tests/common/RefusedOk.h"

namespace cutoutdlgtest {

class ControlResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_module = LoadLibrary(MIROVEL_STAGE_BIN "/Image.dll");
        ASSERT_NE(m_module, nullptr);
        m_previous = AfxGetResourceHandle();
        AfxSetResourceHandle(m_module);
        MvSetModalHook([this](MvModalQuestion& q) {
            m_asked.push_back(q.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        MvSetModalHook(nullptr);
        AfxSetResourceHandle(m_previous);
        if (m_module)
            FreeLibrary(m_module);
    }
    HINSTANCE m_module = nullptr;
    HINSTANCE m_previous = nullptr;
    std::vector<CString> m_asked;
};

// Types into the two edits once the dialog is up, then presses OK (and Cancel when OK was refused).
class ScriptedDlg : public CCutoutParamDlg {
public:
    ScriptedDlg(const char* weight, const char* sigma) : m_weight(weight), m_sigma(sigma) {}
    BOOL OnInitDialog() override
    {
        CCutoutParamDlg::OnInitDialog();
        initialWeight = GetText(kWeightEdit);
        SetDlgItemText(kWeightEdit, m_weight);
        SetDlgItemText(kSigmaEdit, m_sigma);
        // What OK does: the values are taken and checked; a refused one keeps the dialog up.
        if (UpdateData(TRUE)) {
            EndDialog(IDOK);
        } else {
            stayedOpen = true;
            EndDialog(IDCANCEL);
        }
        return FALSE;
    }
    CString GetText(int id)
    {
        CString s;
        GetDlgItemText(id, s);
        return s;
    }
    CString initialWeight;
    bool stayedOpen = false;

private:
    const char* m_weight;
    const char* m_sigma;
};

TEST_F(ControlResources, OkStoresTwiceSigmaSquaredAndTheWeight)
{
    CCutoutEngine engine;
    ScriptedDlg dlg("1.5", "30");
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.initialWeight, "0"); // opens at zero, not at the engine's values
    EXPECT_FALSE(dlg.stayedOpen);
    dlg.ApplyTo(engine);
    EXPECT_DOUBLE_EQ(engine.GetEdgeScale(), 1800.0);
    EXPECT_FLOAT_EQ(engine.GetDataWeight(), 1.5f);
    EXPECT_TRUE(m_asked.empty());
}

TEST_F(ControlResources, OutOfRangeValuesKeepTheDialogOpenAndChangeNothing)
{
    struct Case {
        const char* weight;
        const char* sigma;
    } cases[] = {{"10.5", "50"}, {"-1", "50"}, {"1", "100.5"}, {"1", "-0.5"}};
    for (const Case& c : cases) {
        m_asked.clear();
        ScriptedDlg dlg(c.weight, c.sigma);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << c.weight << " " << c.sigma;
        EXPECT_TRUE(dlg.stayedOpen);
        EXPECT_EQ(m_asked.size(), 1u); // the user was told which range
    }
    CCutoutEngine engine;
    EXPECT_DOUBLE_EQ(engine.GetEdgeScale(), 5000.0);
    EXPECT_FLOAT_EQ(engine.GetDataWeight(), 0.5f);
}

TEST_F(ControlResources, ARefusedValueKeepsTheDialogUpAndItsOwnerComesBack)
{
    using Owner = mvtest::RefusalOwner;
    Owner owner;
    CCutoutParamDlg dlg(&owner);
    mvtest::ExpectRefusalKeptTheDialog(owner.Run(dlg, Owner::TypeThenOk({{CCutoutParamDlg::kSigmaEdit, "100.5"}}),
                                                 Owner::TypeThenOk({{CCutoutParamDlg::kSigmaEdit, "30"}})));
    EXPECT_DOUBLE_EQ(dlg.m_dEdgeSigma, 30.0);
}

TEST_F(ControlResources, ZeroSigmaGivesAZeroEdgeScale)
{
    CCutoutEngine engine;
    ScriptedDlg dlg("0", "0");
    ASSERT_EQ(dlg.DoModal(), IDOK);
    dlg.ApplyTo(engine);
    EXPECT_EQ(engine.GetEdgeScale(), 0.0);
    EXPECT_EQ(engine.GetDataWeight(), 0.0f);
}

} // namespace cutoutdlgtest
