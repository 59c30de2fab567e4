// The page dialogs that refuse OK, driven from inside their modal loops over an owner window: the
// refusal keeps the dialog up with its message, which belongs to the dialog, and the owner takes
// input again once the mended values are taken.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "dialogs/PageSizeDlg.h"
#include "dialogs/PaperSetupDlg.h"
#include "tests/common/RefusedOk.h"
#include "tests/view/ViewTestSupport.h"

namespace {

using Owner = mvtest::RefusalOwner;

class RefusedOk : public viewtest::ViewFixture {};

TEST_F(RefusedOk, ARefusedValueKeepsTheDialogUpAndItsOwnerComesBack)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CDialog>(CWnd*, CPalView*)> make;
        std::vector<Owner::Input> refused;
        std::vector<Owner::Input> taken;
    };
    const Case cases[] = {
        {"page size: no pixels",
         [](CWnd* owner, CPalView* view) {
             auto dlg = std::make_unique<CPageSizeDlg>(owner, view);
             dlg->m_dWidth = 4;
             dlg->m_dHeight = 3;
             return std::unique_ptr<CDialog>(std::move(dlg));
         },
         {{CPageSizeDlg::IDC_WIDTH_UNIT_PIXELS, nullptr}, {CPageSizeDlg::IDC_WIDTH_PIXELS, "0"}},
         {{CPageSizeDlg::IDC_WIDTH_PIXELS, "300"}}},
        {"paper set-up: margins leave no room",
         [](CWnd* owner, CPalView*) {
             auto dlg = std::make_unique<CPaperSetupDlg>(owner);
             dlg->m_nGivenCode = 1; // letter
             dlg->m_dLeft = dlg->m_dTop = dlg->m_dRight = dlg->m_dBottom = 0.5;
             return std::unique_ptr<CDialog>(std::move(dlg));
         },
         {{CPaperSetupDlg::IDC_LEFT, "4"}, {CPaperSetupDlg::IDC_RIGHT, "4.5"}},
         {{CPaperSetupDlg::IDC_LEFT, "1"}}},
    };
    Owner owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDialog> dlg = c.make(&owner, &View());
        mvtest::ExpectRefusalKeptTheDialog(owner.Run(*dlg, Owner::TypeThenOk(c.refused), Owner::TypeThenOk(c.taken)));
    }
}

} // namespace
