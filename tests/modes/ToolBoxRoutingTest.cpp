// The toolbox's buttons on the real main window: while a page picture is active in place they act on
// that picture's control and show its state; otherwise they go to the cut-out pane.
#include <array>

#include "dibcore/Dib.h"
#include "document/PalItem.h"
#include "document/PalOleObj.h"
#include "frame/MainFrm.h"
#include "imagectl/ImageCommands.h"
#include "tests/modes/ModesTestSupport.h"
#include "view/PalView.h"

namespace toolboxroutingtest {

namespace ic = imagectl;
using modestest::RecordingCmdUI;

class ToolBoxRouting : public modestest::EditorTest {
protected:
    void SetUp() override
    {
        modestest::EditorTest::SetUp();
        ASSERT_TRUE(m_frame->OpenPicture(modestest::WritePicture(m_dir + "/pane.bmp", 320, 240).c_str()));
        Pane().WaitForWorker();
        m_view = dynamic_cast<CPalView*>(m_frame->GetActiveView());
        ASSERT_NE(nullptr, m_view);
    }
    CPictureEditDlg& Pane() { return m_frame->m_dlgPictureEdit; }
    LONG_PTR AskPane(LONG code) { return Pane().m_wndViewer.m_wndImage.CallMenuCom(code, 0, 0, 0); }
    void Command(UINT id) { m_frame->SendMessage(WM_COMMAND, id, 0); }
    RecordingCmdUI Update(UINT id)
    {
        RecordingCmdUI ui(id);
        ui.DoUpdate(m_frame, FALSE);
        return ui;
    }
    // A picture on the page, active in place.
    CPalItem* ActivePagePicture()
    {
        const std::string path = modestest::WritePicture(m_dir + "/page.bmp", 200, 150);
        if (!m_view->InsertImageFile(path.c_str(), FALSE, FALSE, 0, 0, TRUE, FALSE) || m_view->m_selection.IsEmpty())
            return nullptr;
        auto* obj = dynamic_cast<CPalOleObj*>(m_view->m_selection.GetHead());
        if (!obj || !obj->GetItem() || !obj->GetItem()->DoVerb(0, m_view))
            return nullptr;
        return obj->GetItem();
    }

    CPalView* m_view = nullptr;
};

TEST_F(ToolBoxRouting, ButtonsChangeTheActivePagePictureAndNotThePane)
{
    Pane().DoCommand(32931); // the pane on the ellipse tool, adding
    CPalItem* item = ActivePagePicture();
    ASSERT_NE(nullptr, item);
    item->CallMenuCom(ic::CMD_TOOL_ELLIPSE, 0, 0, 0);
    const LONG_PTR paneTool = AskPane(ic::CMD_GET_TOOL_TYPE);
    const LONG_PTR paneCombine = AskPane(ic::CMD_GET_COMBINE_MODE);

    Command(32929); // subtract
    Command(32930); // rectangle tool
    EXPECT_EQ(ic::CMD_COMBINE_SUBTRACT - ic::CMD_COMBINE_NEW, item->CallMenuCom(ic::CMD_GET_COMBINE_MODE, 0, 0, 0));
    EXPECT_EQ(ic::ToolTypeOf(ic::CMD_TOOL_RECT), item->CallMenuCom(ic::CMD_GET_TOOL_TYPE, 0, 0, 0));
    EXPECT_EQ(paneTool, AskPane(ic::CMD_GET_TOOL_TYPE));
    EXPECT_EQ(paneCombine, AskPane(ic::CMD_GET_COMBINE_MODE));
    EXPECT_EQ(32931u, Pane().m_nTool);

    // The buttons show the page picture's state, not the pane's.
    EXPECT_EQ(1, Update(32929).checked);
    EXPECT_EQ(0, Update(32927).checked);
    EXPECT_EQ(1, Update(32930).checked);
    EXPECT_EQ(0, Update(32931).checked);
    // Nothing is selected on the page picture; buttons the table has no code for do nothing.
    EXPECT_EQ(0, Update(32926).enabled);
    EXPECT_EQ(0, Update(32939).enabled);
    item->CallMenuCom(ic::CMD_SELECT_ALL, 0, 0, 0);
    EXPECT_EQ(1, Update(32926).enabled);

    // Commands outside the toolbox still reach the pane.
    Command(32898);
    EXPECT_EQ(32898u, Pane().m_nTool);
    item->Close(OLECLOSE_NOSAVE);
}

// In marking and refining the toolbox's buttons and Tools > Toolbox's items that have nothing to act
// on are greyed; those that act keep their state.
TEST_F(ToolBoxRouting, ButtonsWithoutAnEffectInThePaneAreGreyedInMarkAndRefine)
{
    struct Mode {
        UINT command;
        int workMode;
    };
    for (const Mode& mode : {Mode{CMainFrame::ID_MODE_MARK, 0}, Mode{CMainFrame::ID_MODE_REFINE, 1}}) {
        Command(mode.command);
        Update(CMainFrame::ID_MODE_COMPOSE);
        ASSERT_EQ(mode.workMode, m_frame->m_nWorkMode);
        SCOPED_TRACE(mode.workMode);
        // New selection, the corner shapes, the reserved ones, erode and dilate, deform and grey.
        for (UINT id : {32928u, 32900u, 32901u, 32902u, 32903u, 32904u, 32938u, 32939u, 32940u, 32905u, 32906u}) {
            EXPECT_EQ(0, Update(id).enabled) << id;
            const UINT tool = Pane().m_nTool, combine = Pane().m_nCombine;
            Command(id);
            EXPECT_EQ(tool, Pane().m_nTool) << id;
            EXPECT_EQ(combine, Pane().m_nCombine) << id;
        }
        for (UINT id : {32927u, 32929u, 32930u, 32931u, 32941u, 32932u, 32933u})
            EXPECT_EQ(1, Update(id).enabled) << id;
    }
}

TEST_F(ToolBoxRouting, GreyAndDeformAreOfferedOnlyWithAPictureActiveInPlace)
{
    for (UINT id : {32905u, 32906u})
        EXPECT_EQ(0, Update(id).enabled) << id;
    CPalItem* item = ActivePagePicture();
    ASSERT_NE(nullptr, item);
    for (UINT id : {32905u, 32906u})
        EXPECT_EQ(1, Update(id).enabled) << id;
    // Grey acts on that picture: the blue disc in its middle turns grey.
    auto middle = [item] {
        CDib* dib = item->GetDibPointer();
        if (!dib || !dib->m_pBits || dib->GetBitCount() < 24)
            return std::array<int, 3>{-1, -1, -1};
        const BYTE* p = dib->RowBits(dib->GetImgHeight() / 2) +
                        static_cast<size_t>(dib->GetImgWidth() / 2) * (dib->GetBitCount() / 8);
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const std::array<int, 3> before = middle();
    ASSERT_NE(before[0], before[2]) << "the disc is blue";
    Command(32906);
    const std::array<int, 3> after = middle();
    EXPECT_NE(before, after);
    if (after[0] >= 0) {
        EXPECT_EQ(after[0], after[1]);
        EXPECT_EQ(after[1], after[2]);
    }
    item->Close(OLECLOSE_NOSAVE);
    for (UINT id : {32905u, 32906u})
        EXPECT_EQ(0, Update(id).enabled) << id;
}

TEST_F(ToolBoxRouting, WithoutAnActivePagePictureTheButtonsReachThePane)
{
    Command(32929);
    EXPECT_EQ(32929u, Pane().m_nCombine);
    EXPECT_EQ(ic::CMD_COMBINE_SUBTRACT - ic::CMD_COMBINE_NEW, AskPane(ic::CMD_GET_COMBINE_MODE));
    Command(32931);
    EXPECT_EQ(ic::ToolTypeOf(ic::CMD_TOOL_ELLIPSE), AskPane(ic::CMD_GET_TOOL_TYPE));
    EXPECT_EQ(1, Update(32931).checked);
}

} // namespace toolboxroutingtest
