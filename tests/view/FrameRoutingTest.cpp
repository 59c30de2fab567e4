// Commands of the main window that do nothing themselves but must stay offered: the drop-down
// button 33091, whose menu carries the real commands.
#include <gtest/gtest.h>

#include "frame/MainFrm.h"
#include "tests/view/ViewTestSupport.h"

namespace framerouting {

using FrameRouting = viewtest::ViewFixture;

TEST_F(FrameRouting, TheDropDownCommand33091IsRoutedAndEnabled)
{
    CWnd* pFrame = m_app->m_pMainWnd;
    viewtest::EnableProbe ui;
    ui.m_nID = CMainFrame::ID_RESERVED_33091;
    // As a toolbar or menu updates it: a command nobody handles would be disabled.
    ui.DoUpdate(pFrame, TRUE);
    EXPECT_EQ(1, ui.m_nEnabled);
    EXPECT_TRUE(pFrame->OnCmdMsg(CMainFrame::ID_RESERVED_33091, CN_COMMAND, nullptr, nullptr));
}

} // namespace framerouting
