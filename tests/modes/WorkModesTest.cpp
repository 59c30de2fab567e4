// The editor's work modes on the real main window with the staged image control: the mode
// commands' rules and transitions, the questions, the bar sets re-applied at each update, the
// opening road and its refusal, composing and the commands handed on to the cut-out pane.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/LayersDlg.h"
#include "document/PalDoc.h"
#include "document/PalItem.h"
#include "document/PalOleObj.h"
#include "document/PalPaper.h"
#include "document/PalRect.h"
#include "view/PalView.h"
#include "frame/MainFrm.h"
#include "imagectl/ImageCommands.h"
#include "tests/app/AppTestSupport.h"
#include "tests/modes/ModesTestSupport.h"

namespace workmodestest {

namespace ic = imagectl;
using apptest::ModalScript;
using modestest::RecordingCmdUI;

class WorkModes : public modestest::EditorTest {
protected:
    std::string Picture(const std::string& name, int w = 320, int h = 240)
    {
        return modestest::WritePicture(m_dir + "/" + name, w, h);
    }
    CPictureEditDlg& Pane() { return m_frame->m_dlgPictureEdit; }
    LONG_PTR Ask(LONG code) { return Pane().m_wndViewer.m_wndImage.CallMenuCom(code, 0, 0, 0); }
    void Open()
    {
        ASSERT_TRUE(m_frame->OpenPicture(Picture("photo.bmp").c_str()));
        Pane().WaitForWorker();
        Idle();
    }
    void SelectMiddle()
    {
        Pane().DoCommand(32930);
        Stroke({80, 60}, {200, 150}, {240, 180});
        ASSERT_NE(0, Ask(ic::CMD_HAS_SELECTION));
    }
    // The left button pressed, moved with and released on the picture, at points of the picture.
    void Stroke(CPoint down, CPoint through, CPoint up)
    {
        CImageWnd& ctl = Pane().m_wndViewer.m_wndImage;
        const float z = Pane().m_wndViewer.m_fZoom / 100.0f;
        auto at = [z](CPoint p) { return MAKELPARAM(static_cast<int>(p.x * z), static_cast<int>(p.y * z)); };
        ctl.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(down));
        ctl.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(through));
        ctl.SendMessage(WM_LBUTTONUP, 0, at(up));
    }
};

TEST_F(WorkModes, NoModeCommandIsEnabledBeforeAPictureIsOpened)
{
    EXPECT_EQ(-1, m_frame->m_nWorkMode);
    for (UINT id : {34100u, 34101u, 34102u})
        EXPECT_EQ(0, Update(id).enabled) << id;
    // Nothing to hand the picture commands to yet: they are disabled by the pane.
    EXPECT_EQ(0, Update(32898).enabled);
}

TEST_F(WorkModes, OpeningAPictureEntersMarkingWithItsBars)
{
    Open();
    EXPECT_EQ(0, m_frame->m_nWorkMode);
    RecordingCmdUI mark = Update(34100), refine = Update(34101), compose = Update(34102);
    EXPECT_EQ(1, mark.enabled);
    EXPECT_EQ(1, mark.checked);
    EXPECT_EQ(1, refine.enabled);
    EXPECT_EQ(0, refine.checked);
    EXPECT_EQ(0, compose.enabled);
    EXPECT_TRUE(Visible(m_frame->m_wndImageToolBar));
    EXPECT_TRUE(Visible(m_frame->m_wndMarkerToolBar));
    EXPECT_FALSE(Visible(m_frame->m_wndObjectToolBar));
    EXPECT_TRUE(Visible(m_frame->m_wndPicturePane));
    EXPECT_TRUE(Pane().IsWindowVisible());
    EXPECT_EQ(1, Update(32898).checked); // the stroke tool
    LONG w = 0, h = 0;
    Pane().m_wndViewer.m_wndImage.GetImageSize(&w, &h);
    EXPECT_EQ(CSize(320, 240), CSize(w, h));
}

TEST_F(WorkModes, ThePicturePaneTakesTheRowOfTheMarkerToolbarWhenRefiningHidesIt)
{
    Open();
    m_frame->RecalcLayout();
    frametest::DrainMessages();
    // The pane's bottom against the status bar's top: the pane fills down to it in both modes.
    auto gap = [this] {
        CRect pane, status;
        m_frame->m_wndPicturePane.GetWindowRect(&pane);
        m_frame->m_wndStatusBar.GetWindowRect(&status);
        return status.top - pane.bottom;
    };
    const int marking = gap();
    CRect before;
    m_frame->m_wndPicturePane.GetWindowRect(&before);
    Command(34101);
    Idle();
    frametest::DrainMessages();
    ASSERT_FALSE(Visible(m_frame->m_wndMarkerToolBar));
    CRect refining;
    m_frame->m_wndPicturePane.GetWindowRect(&refining);
    EXPECT_GT(refining.Height(), before.Height());
    EXPECT_EQ(marking, gap());
    Command(34100);
    Idle();
    frametest::DrainMessages();
    ASSERT_TRUE(Visible(m_frame->m_wndMarkerToolBar));
    EXPECT_EQ(marking, gap());
    EXPECT_EQ(before.Height(), [this] {
        CRect r;
        m_frame->m_wndPicturePane.GetWindowRect(&r);
        return r.Height();
    }());
}

// The status bar hidden by its command (View menu or the bar list alike) gives its room to the
// picture pane, which reaches the frame's bottom as closely as it reached the bar; shown again, the
// pane gives it back.
TEST_F(WorkModes, TheStatusBarsRoomGoesToThePicturePaneWhenItIsHidden)
{
    Open();
    m_frame->RecalcLayout();
    frametest::DrainMessages();
    auto paneRect = [this] {
        CRect r;
        m_frame->m_wndPicturePane.GetWindowRect(&r);
        return r;
    };
    CRect status, client;
    m_frame->m_wndStatusBar.GetWindowRect(&status);
    m_frame->GetClientRect(&client);
    m_frame->ClientToScreen(&client);
    const CRect before = paneRect();
    ASSERT_GT(status.Height(), 0);
    const int gapToBar = status.top - before.bottom;
    for (int round = 0; round < 2; ++round) {
        Command(59393);
        frametest::DrainMessages();
        ASSERT_FALSE(Visible(m_frame->m_wndStatusBar));
        const CRect hidden = paneRect();
        EXPECT_EQ(gapToBar, client.bottom - hidden.bottom) << "round " << round;
        EXPECT_EQ(before.top, hidden.top);
        Command(59393);
        frametest::DrainMessages();
        ASSERT_TRUE(Visible(m_frame->m_wndStatusBar));
        EXPECT_EQ(before, paneRect()) << "round " << round;
    }
}

TEST_F(WorkModes, ABarHiddenAgainstTheModeComesBackAtTheNextIdlePass)
{
    Open();
    m_frame->ShowControlBar(&m_frame->m_wndImageToolBar, FALSE, FALSE);
    ASSERT_FALSE(Visible(m_frame->m_wndImageToolBar));
    Idle();
    EXPECT_TRUE(Visible(m_frame->m_wndImageToolBar));
}

TEST_F(WorkModes, LeavingRefiningWithASelectionAsksFirst)
{
    Open();
    Command(34101);
    EXPECT_EQ(1, m_frame->m_nWorkMode);
    Idle();
    EXPECT_FALSE(Visible(m_frame->m_wndMarkerToolBar));
    SelectMiddle();
    {
        ModalScript script;
        script.Answer(IDNO);
        Command(34100);
        ASSERT_EQ(1u, script.m_asked.size());
        EXPECT_EQ(MB_YESNO, script.m_asked[0].type & MB_TYPEMASK);
    }
    EXPECT_EQ(1, m_frame->m_nWorkMode);
    EXPECT_NE(0, Ask(ic::CMD_HAS_SELECTION));
    {
        ModalScript script;
        script.Answer(IDYES);
        Command(34100);
        ASSERT_EQ(1u, script.m_asked.size());
        // The question says what happens: the selection stays until the marks make a new one.
        const std::string asked = script.m_asked[0].text.GetString();
        EXPECT_NE(std::string::npos, asked.find("selection stays")) << asked;
        EXPECT_EQ(std::string::npos, asked.find("drops")) << asked;
    }
    EXPECT_EQ(0, m_frame->m_nWorkMode);
    EXPECT_NE(0, Ask(ic::CMD_HAS_SELECTION)) << "back in marking, the refined selection is kept";
    EXPECT_TRUE(Visible(m_frame->m_wndMarkerToolBar));
    EXPECT_EQ(0, Pane().m_nEditTarget);
    EXPECT_EQ(32898u, Pane().m_nTool);
}

// Back from refining, the pane paints the kind of marks the user chose last, Keep or Remove.
TEST_F(WorkModes, MarkingAgainPaintsTheKindOfMarksChosenBefore)
{
    Open();
    for (const auto& [kind, target] : {std::pair<UINT, int>{33051u, 1}, std::pair<UINT, int>{33050u, 0}}) {
        SCOPED_TRACE(kind);
        Command(kind);
        Command(34101);
        EXPECT_EQ(2, Pane().m_nEditTarget);
        Command(34100);
        EXPECT_EQ(0, m_frame->m_nWorkMode);
        EXPECT_EQ(target, Pane().m_nEditTarget);
        EXPECT_EQ(1, Update(kind).checked);
        EXPECT_EQ(0, Update(kind == 33050u ? 33051u : 33050u).checked);
    }
}

TEST_F(WorkModes, RefiningWithoutASelectionGoesBackToMarkingWithoutAQuestion)
{
    Open();
    Command(34101);
    ModalScript script;
    Command(34100);
    EXPECT_TRUE(script.m_asked.empty());
    EXPECT_EQ(0, m_frame->m_nWorkMode);
}

TEST_F(WorkModes, OpeningWhileRefiningAsksAndNoKeepsEverything)
{
    Open();
    Command(34101);
    const std::string second = Picture("second.bmp", 100, 90);
    ModalScript script;
    script.Answer(IDNO);
    EXPECT_FALSE(m_frame->OpenPicture(second.c_str()));
    ASSERT_EQ(1u, script.m_asked.size());
    EXPECT_EQ(1, m_frame->m_nWorkMode);
    LONG w = 0, h = 0;
    Pane().m_wndViewer.m_wndImage.GetImageSize(&w, &h);
    EXPECT_EQ(320, w);
    script.Answer(IDYES);
    EXPECT_TRUE(m_frame->OpenPicture(second.c_str()));
    EXPECT_EQ(0, m_frame->m_nWorkMode);
    Pane().WaitForWorker();
}

// Opening through the document (File > Open, a recent file, the command line) over a changed page
// while composing: the page is offered for saving once, then the picture question, and nothing else.
TEST_F(WorkModes, OpeningOverAChangedPageAsksEachQuestionOnce)
{
    Open();
    Command(34101);
    Idle();
    SelectMiddle();
    Command(34102);
    ASSERT_EQ(2, m_frame->m_nWorkMode);
    // The composed picture, selected, shows its place and size in the status bar.
    auto* view = dynamic_cast<CPalView*>(m_frame->GetActiveView());
    ASSERT_NE(nullptr, view);
    view->UpdateStatusInfo(CPoint(5, 5), FALSE);
    ASSERT_TRUE(m_frame->GetStatusValues().bShowObject);
    ASSERT_NE(0, m_frame->GetStatusValues().width);
    // The layers pane shown lists the composed picture.
    Command(31000);
    view->Invalidate(FALSE);
    view->UpdateWindow();
    ASSERT_EQ(1, m_frame->m_dlgLayers.m_wndList.m_files.GetCount());
    auto* doc = dynamic_cast<CPalDoc*>(m_frame->GetActiveDocument());
    ASSERT_NE(nullptr, doc);
    doc->SetModifiedFlag(TRUE);
    const std::string second = Picture("second.bmp", 100, 90);
    ModalScript script;
    script.Answer(IDNO);  // do not save the page
    script.Answer(IDYES); // a picture starts a new page
    script.Answer(IDNO);  // a second save question would be answered here
    EXPECT_NE(nullptr, m_app->OpenDocumentFile(second.c_str()));
    EXPECT_EQ(2u, script.m_asked.size());
    for (const auto& q : script.m_asked)
        EXPECT_NE(MV_MODAL_FILEDIALOG, q.kind);
    EXPECT_EQ(0, m_frame->m_nWorkMode);
    LONG w = 0, h = 0;
    Pane().m_wndViewer.m_wndImage.GetImageSize(&w, &h);
    EXPECT_EQ(100, w);
    EXPECT_FALSE(doc->IsModified());
    // The new page has no object: the status bar and the layers pane show none, while marking
    // hides the page.
    EXPECT_FALSE(m_frame->GetStatusValues().bShowObject);
    EXPECT_EQ(0, m_frame->m_dlgLayers.m_wndList.m_files.GetCount());
    Pane().WaitForWorker();
}

TEST_F(WorkModes, ADamagedFileIsRefusedAndLeavesPageAndMode)
{
    const std::string bad = m_dir + "/damaged.jpg";
    ASSERT_TRUE(mvtest::WriteFile(bad, "\xFF\xD8\xFF\xE0 cut short"));
    auto* doc = dynamic_cast<CPalDoc*>(m_frame->GetActiveDocument());
    ASSERT_NE(nullptr, doc);
    doc->SetModifiedFlag(TRUE); // a page the user worked on
    ModalScript script;
    EXPECT_FALSE(m_frame->OpenPicture(bad.c_str()));
    ASSERT_EQ(1u, script.m_asked.size());
    CString refusal;
    refusal.LoadString(25143);
    // The control reports the refusal in its own words (its resource library).
    EXPECT_FALSE(CString(script.m_asked[0].text).IsEmpty());
    EXPECT_EQ(-1, m_frame->m_nWorkMode);
    EXPECT_TRUE(doc->IsModified()); // no new page was started
    Pane().WaitForWorker();
}

TEST_F(WorkModes, ComposingPlacesTheSelectionOnANewPageAndSwitchesTheBars)
{
    Open();
    auto* doc = dynamic_cast<CPalDoc*>(m_frame->GetActiveDocument());
    ASSERT_NE(nullptr, doc);
    Command(34101);
    Idle();
    SelectMiddle();
    LONG l = 0, t = 0, r = 0, b = 0;
    Pane().m_wndViewer.m_wndImage.GetSelRect(&l, &t, &r, &b);
    const CString paneFile = Pane().m_wndViewer.m_wndImage.GetImageFile();
    Command(34102);
    EXPECT_EQ(2, m_frame->m_nWorkMode);
    EXPECT_FALSE(m_frame->m_bPicturePane);
    EXPECT_TRUE(m_frame->m_bObjectToolBar);
    EXPECT_FALSE(Visible(m_frame->m_wndPicturePane));
    EXPECT_TRUE(Visible(m_frame->m_wndObjectToolBar));
    EXPECT_FALSE(Pane().IsWindowVisible());
    Idle();
    EXPECT_FALSE(Visible(m_frame->m_wndImageToolBar));
    EXPECT_FALSE(Visible(m_frame->m_wndMarkerToolBar));

    // One picture object of the selection's size, 10 units in from the drawing area's corner, at 100 %.
    CObList& objects = doc->GetCurrentPaper()->m_objects;
    ASSERT_EQ(1, objects.GetCount());
    auto* obj = dynamic_cast<CPalOleObj*>(static_cast<CObject*>(objects.GetHead()));
    ASSERT_NE(nullptr, obj);
    EXPECT_EQ(CPalObj::kKindImage, obj->GetKind());
    LONG w = 0, h = 0;
    obj->GetItem()->GetImageSize(&w, &h);
    EXPECT_EQ(CSize(r - l, b - t), CSize(w, h));
    const CSize canvas = doc->GetCanvasSize(), paper = doc->GetPaperSize();
    EXPECT_EQ(CPoint(10 - (canvas.cx - paper.cx) / 2, 10 - (canvas.cy - paper.cy) / 2), obj->m_rect.TopLeft());
    CPalView* view = dynamic_cast<CPalView*>(m_frame->GetActiveView());
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(100.0f, view->GetZoom());
    EXPECT_EQ(1, doc->GetUndoCount());

    // The pane is back on the whole picture with nothing to redo; the object owns a copy.
    Pane().m_wndViewer.m_wndImage.GetImageSize(&w, &h);
    EXPECT_EQ(CSize(320, 240), CSize(w, h));
    EXPECT_EQ(0, Ask(ic::CMD_CAN_REDO));
    EXPECT_EQ(paneFile, Pane().m_wndViewer.m_wndImage.GetImageFile());
    const CString first = m_frame->m_strComposed;
    ASSERT_FALSE(first.IsEmpty());
    EXPECT_EQ(first, obj->GetItem()->GetImageFile());
    EXPECT_TRUE(std::filesystem::exists(first.GetString()));

    // Composing again gives a second new page holding the pane's present picture once; the first
    // page's object took its copy with it.
    ModalScript script;
    script.Answer(IDNO); // the first page is not saved
    Command(34102);
    EXPECT_EQ(1u, script.m_asked.size());
    EXPECT_EQ(2, m_frame->m_nWorkMode);
    ASSERT_EQ(1, doc->GetCurrentPaper()->m_objects.GetCount());
    EXPECT_NE(first, m_frame->m_strComposed);
    EXPECT_FALSE(std::filesystem::exists(first.GetString()));
    EXPECT_TRUE(std::filesystem::exists(m_frame->m_strComposed.GetString()));
}

// Back in refining over a changed page, composing (by its command or by a page command that
// composes first) asks to save the page: Cancel, or a save given up, keeps the mode, the page and
// the pane as they were and runs nothing further; No, or a save made, starts a new page with the
// pane's picture.
TEST_F(WorkModes, TheSaveQuestionOfComposingDecidesWhetherItComposes)
{
    const std::string saved = m_dir + "/saved.orv";
    struct Case {
        const char* what;
        UINT command;
        std::vector<std::pair<int, std::string>> answers; // the save question, then the save dialog
        bool composes;
    };
    const Case cases[] = {
        {"Compose, Cancel", 34102, {{IDCANCEL, ""}}, false},
        {"Page > Paper > Picture, Cancel", 26190, {{IDCANCEL, ""}}, false},
        {"Compose, Yes, the save dialog cancelled", 34102, {{IDYES, ""}, {IDCANCEL, ""}}, false},
        {"Compose, No", 34102, {{IDNO, ""}}, true},
        {"Compose, Yes, saved", 34102, {{IDYES, ""}, {IDOK, saved}}, true},
    };
    Open();
    auto* doc = dynamic_cast<CPalDoc*>(m_frame->GetActiveDocument());
    ASSERT_NE(nullptr, doc);
    Command(34101);
    Command(34102);
    ASSERT_EQ(2, m_frame->m_nWorkMode);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->SetModifiedFlag(TRUE); // the page was worked on
        Command(34101);
        Idle();
        ASSERT_EQ(1, m_frame->m_nWorkMode);
        CPalPaper* page = doc->GetCurrentPaper();
        ASSERT_EQ(1, page->m_objects.GetCount());
        CObject* picture = page->m_objects.GetHead();
        const int undo = doc->GetUndoCount();
        const CString composed = m_frame->m_strComposed;
        ModalScript script;
        for (const auto& [answer, path] : c.answers)
            script.Answer(answer, path.c_str());
        script.Answer(IDCANCEL); // whatever else would be asked
        Command(c.command);
        // Only what saving asks: a cancelled compose opens no dialog of the page command.
        ASSERT_EQ(c.answers.size(), script.m_asked.size());
        EXPECT_EQ(MV_MODAL_MESSAGEBOX, script.m_asked[0].kind);
        Idle();
        if (c.composes) {
            EXPECT_EQ(2, m_frame->m_nWorkMode);
            ASSERT_EQ(1, doc->GetCurrentPaper()->m_objects.GetCount());
            // The new page's picture is the new copy of the pane's picture (a freed object's
            // address may come back, so the objects are told apart by their files).
            auto* placed = dynamic_cast<CPalOleObj*>(doc->GetCurrentPaper()->m_objects.GetHead());
            ASSERT_NE(nullptr, placed);
            EXPECT_NE(composed, m_frame->m_strComposed);
            EXPECT_EQ(m_frame->m_strComposed, placed->GetItem()->GetImageFile());
        } else {
            EXPECT_EQ(1, m_frame->m_nWorkMode);
            EXPECT_EQ(page, doc->GetCurrentPaper());
            ASSERT_EQ(1, page->m_objects.GetCount());
            EXPECT_EQ(picture, page->m_objects.GetHead());
            EXPECT_EQ(undo, doc->GetUndoCount());
            EXPECT_EQ(composed, m_frame->m_strComposed);
            EXPECT_TRUE(doc->IsModified());
            EXPECT_TRUE(Visible(m_frame->m_wndPicturePane));
            EXPECT_TRUE(Pane().IsWindowVisible());
            EXPECT_FALSE(Visible(m_frame->m_wndObjectToolBar));
        }
    }
    EXPECT_TRUE(std::filesystem::exists(saved)) << "Yes did not save the page";
}

TEST_F(WorkModes, TheComposedObjectsOwnUndoOutlivesThePanesNextCrop)
{
    Open();
    Command(34101);
    SelectMiddle();
    Command(34102);
    auto* doc = dynamic_cast<CPalDoc*>(m_frame->GetActiveDocument());
    auto* obj = dynamic_cast<CPalOleObj*>(static_cast<CObject*>(doc->GetCurrentPaper()->m_objects.GetHead()));
    ASSERT_NE(nullptr, obj);
    CPalItem* item = obj->GetItem();
    LONG w = 0, h = 0;
    item->GetImageSize(&w, &h);
    const CSize composed(w, h);
    item->CallMenuCom(ic::CMD_ROTATE_90, 0, 0, 0);
    item->GetImageSize(&w, &h);
    ASSERT_EQ(CSize(composed.cy, composed.cx), CSize(w, h));

    // The pane goes on: a selection cropped, which steps its history on.
    Command(34101);
    SelectMiddle();
    Pane().m_wndViewer.m_wndImage.CallMenuCom(ic::CMD_CROP, 0, 0, 0);

    ASSERT_NE(0, item->CallMenuCom(ic::CMD_CAN_UNDO, 0, 0, 0));
    item->CallMenuCom(ic::CMD_UNDO, 0, 0, 0);
    item->GetImageSize(&w, &h);
    EXPECT_EQ(composed, CSize(w, h));
}

TEST_F(WorkModes, WithoutAPictureInThePaneTheModeButtonsKeepThePageAsItWas)
{
    // A changed page shown as a reopened document shows it: the pane has no picture behind it.
    auto* doc = dynamic_cast<CPalDoc*>(m_frame->GetActiveDocument());
    auto* rect = new CPalRect(30, 40, doc->GetCurrentPaper());
    rect->SetRect(30, 40, 230, 140);
    doc->GetCurrentPaper()->AddObject(rect, FALSE);
    doc->SetModifiedFlag(TRUE);
    m_frame->ShowOpenedPage();
    Idle();
    ASSERT_TRUE(m_frame->IsPageShown());
    // Nothing to mark or refine; Compose stays on the page.
    EXPECT_EQ(0, Update(34100).enabled);
    EXPECT_EQ(0, Update(34101).enabled);
    EXPECT_EQ(1, Update(34102).enabled);

    ModalScript script;
    // A key or a press that comes all the same changes nothing; Compose, also from a refining
    // mode reached without a picture, comes back to the page as it was, unasked.
    for (const std::pair<int, UINT> step :
         {std::pair<int, UINT>{2, 34101u}, {2, 34100u}, {2, 34102u}, {1, 34102u}}) {
        SCOPED_TRACE(step.second);
        m_frame->m_nWorkMode = step.first;
        Command(step.second);
        Idle();
        EXPECT_EQ(2, m_frame->m_nWorkMode);
        EXPECT_TRUE(m_frame->IsPageShown());
        ASSERT_EQ(1, doc->GetCurrentPaper()->m_objects.GetCount());
        EXPECT_EQ(rect, doc->GetCurrentPaper()->m_objects.GetHead());
        EXPECT_TRUE(doc->IsModified());
        EXPECT_TRUE(Visible(m_frame->m_wndObjectToolBar));
        EXPECT_FALSE(Visible(m_frame->m_wndPicturePane));
    }
    EXPECT_TRUE(script.m_asked.empty()) << (script.m_asked.empty() ? "" : script.m_asked[0].text.GetString());
    EXPECT_TRUE(m_frame->m_strComposed.IsEmpty());

    // Once a picture is opened, marking and refining are there again.
    script.Answer(IDYES); // a new page for the picture
    script.Answer(IDNO);  // the changed page not saved
    Open();
    EXPECT_EQ(1, Update(34100).enabled);
    EXPECT_EQ(1, Update(34101).enabled);
}

// File > New, or a saved page opened again, in a run where a picture was cut out: the pane gives
// the picture up with all its control kept of it (its states on disk go with it), Mark and Refine
// are greyed, and Compose keeps the page as it is, unasked, the document's own.
TEST_F(WorkModes, ANewOrReopenedPageLeavesNoPictureInThePane)
{
    const std::string saved = m_dir + "/page.orv";
    for (const bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "the saved page opened" : "File > New");
        auto* doc = dynamic_cast<CPalDoc*>(m_frame->GetActiveDocument());
        ASSERT_NE(nullptr, doc);
        {
            ModalScript script;
            script.Answer(IDYES); // a picture starts a new page (asked while composing)
            Open();
        }
        Command(34101);
        Idle();
        SelectMiddle();
        Pane().DoCommand(32926); // cropped: the control keeps the step in a file of its own
        const CString held = Pane().m_wndViewer.m_wndImage.GetImageFile();
        ASSERT_TRUE(std::filesystem::exists(held.GetString()));
        ASSERT_NE(CString(Picture("photo.bmp").c_str()), held);
        Command(34102);
        ASSERT_EQ(2, m_frame->m_nWorkMode);
        ASSERT_EQ(1, doc->GetCurrentPaper()->m_objects.GetCount());

        ModalScript script;
        if (reopen) {
            script.Answer(IDOK, saved.c_str());
            ASSERT_TRUE(doc->OnFileSave());
            ASSERT_NE(nullptr, m_app->OpenDocumentFile(saved.c_str()));
        } else {
            script.Answer(IDNO); // the composed page not saved
            Command(ID_FILE_NEW);
        }
        Idle();
        const CString title = doc->GetTitle();
        EXPECT_EQ(reopen ? "page.orv" : "Untitled", title);
        EXPECT_FALSE(Pane().m_wndViewer.HasPicture());
        EXPECT_FALSE(std::filesystem::exists(held.GetString())) << "the pane still holds the picture";
        EXPECT_EQ(2, m_frame->m_nWorkMode);
        EXPECT_TRUE(m_frame->IsPageShown());
        EXPECT_EQ(0, Update(34100).enabled);
        EXPECT_EQ(0, Update(34101).enabled);
        EXPECT_EQ(1, Update(34102).enabled);
        EXPECT_EQ(0, Update(32898).enabled); // the pane's tools have nothing to work on

        // Refine, Compose, Compose: the page stays, unchanged and not offered for saving.
        const int objects = static_cast<int>(doc->GetCurrentPaper()->m_objects.GetCount());
        EXPECT_EQ(reopen ? 1 : 0, objects);
        const size_t asked = script.m_asked.size();
        for (UINT id : {34101u, 34102u, 34102u}) {
            Command(id);
            Idle();
        }
        EXPECT_EQ(asked, script.m_asked.size());
        EXPECT_EQ(2, m_frame->m_nWorkMode);
        EXPECT_EQ(title, doc->GetTitle());
        EXPECT_EQ(objects, doc->GetCurrentPaper()->m_objects.GetCount());
        EXPECT_FALSE(doc->IsModified());
    }
}

// A recent file stays in the list unless it cannot be opened: declining the new page, or the save
// before it, keeps it; a file that is gone or damaged leaves.
TEST_F(WorkModes, ARecentFileLeavesTheListOnlyWhenItCannotBeOpened)
{
    const std::string damaged = m_dir + "/damaged.jpg";
    ASSERT_TRUE(mvtest::WriteFile(damaged, "\xFF\xD8\xFF\xE0 cut short"));
    struct Case {
        const char* what;
        std::string path;
        bool changedPage;
        std::vector<int> answers;
        bool listed;
        bool opened;
    };
    const Case cases[] = {
        {"No to the new page", Picture("second.bmp", 100, 90), false, {IDNO}, true, false},
        {"Cancel to saving the page", Picture("second.bmp", 100, 90), true, {IDCANCEL}, true, false},
        {"Yes to saving, the name not given",
         Picture("second.bmp", 100, 90),
         true,
         {IDYES, IDCANCEL},
         true,
         false},
        {"Yes to the new page", Picture("second.bmp", 100, 90), false, {IDYES}, true, true},
        {"a damaged picture", damaged, false, {IDYES, IDOK}, false, false},
        {"a picture that is gone", m_dir + "/gone.bmp", false, {IDOK}, false, false},
    };
    auto* doc = dynamic_cast<CPalDoc*>(m_frame->GetActiveDocument());
    ASSERT_NE(nullptr, doc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            ModalScript script;
            script.Answer(IDYES); // a picture starts a new page (asked while composing)
            Open();
        }
        Command(34101);
        Command(34102);
        ASSERT_EQ(2, m_frame->m_nWorkMode);
        doc->SetModifiedFlag(c.changedPage);
        m_app->AddToRecentFileList(c.path.c_str());
        ModalScript script;
        for (int answer : c.answers)
            script.Answer(answer);
        m_app->OnOpenRecentFile(ID_FILE_MRU_FILE1);
        EXPECT_EQ(c.answers.size(), script.m_asked.size());
        EXPECT_EQ(c.listed, (*m_app->m_pRecentFileList)[0] == c.path.c_str());
        LONG w = 0, h = 0;
        Pane().m_wndViewer.m_wndImage.GetImageSize(&w, &h);
        EXPECT_EQ(c.opened ? 100 : 320, w);
        EXPECT_EQ(c.opened ? 0 : 2, m_frame->m_nWorkMode);
        Pane().WaitForWorker();
        doc->SetModifiedFlag(FALSE);
    }
}

// Writing the page, or a part of it, to a picture file leaves the page changed: opening a picture
// afterwards still offers it for saving first.
TEST_F(WorkModes, AnExportNeverCountsAsASave)
{
    Open();
    Command(34101);
    Command(34102);
    auto* doc = dynamic_cast<CPalDoc*>(m_frame->GetActiveDocument());
    auto* view = dynamic_cast<CPalView*>(m_frame->GetActiveView());
    ASSERT_NE(nullptr, doc);
    ASSERT_NE(nullptr, view);
    {
        ModalScript script;
        script.Answer(IDOK, (m_dir + "/page.orv").c_str());
        Command(ID_FILE_SAVE_AS);
        ASSERT_FALSE(doc->IsModified()) << "the page was not saved";
    }
    // An ellipse drawn beside the picture, and left selected.
    Command(ID_TOOL_ELLIPSE);
    CRect client;
    view->GetClientRect(&client);
    const CPoint from(client.right - 120, client.bottom - 100), to(client.right - 40, client.bottom - 40);
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    ASSERT_EQ(2, doc->GetCurrentPaper()->m_objects.GetCount());
    ASSERT_EQ(1, view->m_selection.GetCount());
    ASSERT_TRUE(doc->IsModified());

    // File > Export..., File > Export Part > Page... (offered while the paper shows) and Selection...
    doc->m_pageType.m_bShowPaper = TRUE;
    for (const UINT id : {ID_EXPORT_SHEET, ID_EXPORT_PAGE, ID_EXPORT_SELECTION}) {
        SCOPED_TRACE(id);
        const std::string file = m_dir + "/export-" + std::to_string(id) + ".png";
        ModalScript script;
        script.Answer(IDOK, file.c_str());
        Command(id);
        ASSERT_EQ(1u, script.m_asked.size());
        EXPECT_EQ(MV_MODAL_FILEDIALOG, script.m_asked[0].kind);
        EXPECT_TRUE(std::filesystem::exists(file)) << "nothing exported";
        EXPECT_TRUE(doc->IsModified());
    }

    // Ctrl+O and a picture chosen: the changed page is offered for saving; Cancel keeps it.
    ModalScript script;
    script.Answer(IDOK, Picture("another.bmp").c_str());
    script.Answer(IDCANCEL);
    Command(ID_FILE_OPEN);
    ASSERT_EQ(2u, script.m_asked.size());
    EXPECT_EQ(MV_MODAL_FILEDIALOG, script.m_asked[0].kind);
    EXPECT_EQ(MV_MODAL_MESSAGEBOX, script.m_asked[1].kind);
    EXPECT_NE(-1, script.m_asked[1].text.Find("page.orv")) << script.m_asked[1].text.GetString();
    EXPECT_EQ(2, m_frame->m_nWorkMode);
    EXPECT_EQ(2, doc->GetCurrentPaper()->m_objects.GetCount());
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(WorkModes, TheNavigatorComesBackInComposingOnly)
{
    Open();
    m_frame->m_bNavigatorPane = TRUE;
    Command(34101);
    Command(34102);
    Idle();
    EXPECT_TRUE(Visible(m_frame->m_wndNavigatorPane));
    ModalScript script;
    script.Answer(IDYES);
    ASSERT_TRUE(m_frame->OpenPicture(Picture("again.bmp").c_str()));
    Idle();
    EXPECT_FALSE(Visible(m_frame->m_wndNavigatorPane));
    EXPECT_TRUE(m_frame->m_bNavigatorPane);
    Pane().WaitForWorker();
}

TEST_F(WorkModes, BrowseModeOffShowsTheObjectBarOnlyWhenItsFlagIsSet)
{
    Open();
    Command(34101);
    Command(34102); // sets the flag
    m_frame->ShowControlBar(&m_frame->m_wndObjectToolBar, FALSE, FALSE);
    Update(32980);
    EXPECT_TRUE(Visible(m_frame->m_wndObjectToolBar));
    {
        ModalScript script;
        script.Answer(IDYES);
        ASSERT_TRUE(m_frame->OpenPicture(Picture("again.bmp").c_str()));
        Pane().WaitForWorker();
    }
    Command(34100); // marking clears the flag
    EXPECT_FALSE(m_frame->m_bObjectToolBar);
    Update(32980);
    EXPECT_FALSE(Visible(m_frame->m_wndObjectToolBar));
}

TEST_F(WorkModes, PictureCommandsReachTheCutOutPane)
{
    Open();
    Command(32933);
    EXPECT_EQ(32933u, Pane().m_nTool);
    EXPECT_EQ(1, Update(32933).checked);
    EXPECT_EQ(1, Update(32951).enabled);
    Command(33051);
    EXPECT_EQ(1, Pane().m_nEditTarget);
    EXPECT_EQ(1, Update(33051).checked);
}

// Edit's Undo and Redo (and the keys that send them) are the pane's picture steps while the pane is
// what the user sees, named for them, and Edit's Delete is the pane's Delete key; once composed they
// are the page's again.
TEST_F(WorkModes, EditUndoAndRedoTakeThePanesStepsWhileThePaneIsShown)
{
    Open();
    CMenu* edit = m_frame->GetMenu()->GetSubMenu(1);
    ASSERT_NE(nullptr, edit);
    auto itemText = [&](UINT id) {
        Update(id);
        CString text;
        edit->GetMenuString(id, text, MF_BYCOMMAND);
        return std::string(text.GetString());
    };
    EXPECT_EQ(0, Update(ID_EDIT_UNDO).enabled) << "nothing painted yet";
    // A Keep stroke across the picture.
    Stroke({60, 60}, {160, 120}, {260, 180});
    ASSERT_NE(0, Ask(ic::CMD_HAS_MARKER));

    struct Step {
        UINT id;
        const char* named;
        LONG_PTR markerAfter;
    };
    for (const Step& s : {Step{ID_EDIT_UNDO, "Undo Picture Step\tCtrl+Z", 0},
                          Step{ID_EDIT_REDO, "Redo Picture Step\tCtrl+Y", 1}}) {
        SCOPED_TRACE(s.named);
        EXPECT_EQ(1, Update(s.id).enabled);
        std::string text = itemText(s.id);
        std::erase(text, '&');
        EXPECT_EQ(s.named, text);
        Command(s.id);
        EXPECT_EQ(s.markerAfter, Ask(ic::CMD_HAS_MARKER) != 0);
        EXPECT_EQ(0, Update(s.id).enabled) << "the one step is taken";
    }
    // Edit > Delete takes the Keep marks as a step of its own.
    EXPECT_EQ(1, Update(ID_EDIT_CLEAR).enabled);
    Command(ID_EDIT_CLEAR);
    EXPECT_EQ(0, Ask(ic::CMD_HAS_MARKER));
    Command(ID_EDIT_UNDO);
    EXPECT_NE(0, Ask(ic::CMD_HAS_MARKER));

    // Refining: the selection's step, after the outline the Keep marks cut out is deleted.
    Command(CMainFrame::ID_MODE_REFINE);
    Idle();
    Pane().DoCommand(32960);
    ASSERT_EQ(0, Ask(ic::CMD_HAS_SELECTION));
    SelectMiddle();
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(0, Ask(ic::CMD_HAS_SELECTION));
    Command(ID_EDIT_REDO);
    ASSERT_NE(0, Ask(ic::CMD_HAS_SELECTION));

    // Composed: the page's history, which holds the placed picture; the pane keeps its selection.
    Command(CMainFrame::ID_MODE_COMPOSE);
    Idle();
    auto* view = dynamic_cast<CPalView*>(m_frame->GetActiveView());
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(1, view->GetPaper()->m_objects.GetCount());
    EXPECT_EQ(std::string::npos, itemText(ID_EDIT_UNDO).find("Picture Step"));
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(0, view->GetPaper()->m_objects.GetCount());
    EXPECT_NE(0, Ask(ic::CMD_HAS_SELECTION));
}

TEST_F(WorkModes, TheImageToolbarsZoomPickerZoomsTheCutOutPane)
{
    Open();
    CZoomCombo& zoom = m_frame->m_wndImageToolBar.m_wndZoom;
    ASSERT_EQ(&Pane().m_wndViewer, zoom.m_pTarget);
    Pane().m_wndViewer.SendMessage(WM_SETZOOM, 200, 0);
    CString shown;
    zoom.GetWindowText(shown);
    EXPECT_NE(-1, shown.Find("200")) << shown.GetString();
}

// A hand quicker than the editor: presses that arrive while a picture opens or a mode switches are
// handled before any idle pass, so the mode buttons must already allow what the new mode allows.
TEST_F(WorkModes, ModePressesQueuedBehindASwitchAreNotLost)
{
    CToolBar& bar = m_frame->m_wndModeToolBar;
    ASSERT_TRUE(bar.IsWindowVisible());
    auto queuePress = [&](UINT id) {
        CRect r;
        bar.GetItemRect(bar.CommandToIndex(id), &r);
        const LPARAM at = MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y);
        bar.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        bar.PostMessage(WM_LBUTTONUP, 0, at);
    };
    auto handleQueued = [] {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    };
    // The buttons as the idle pass left them before a picture: none of the modes available.
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    queuePress(34101);
    handleQueued();
    ASSERT_EQ(-1, m_frame->m_nWorkMode) << "a disabled button took the press";

    // Refine pressed while the picture opened.
    ASSERT_TRUE(m_frame->OpenPicture(Picture("photo.bmp").c_str()));
    queuePress(34101);
    handleQueued();
    EXPECT_EQ(1, m_frame->m_nWorkMode);

    // Back to marking, then Refine and Compose pressed one after the other before either was done.
    Command(34100);
    queuePress(34101);
    queuePress(34102);
    handleQueued();
    EXPECT_EQ(2, m_frame->m_nWorkMode);
    Pane().WaitForWorker();
}

TEST_F(WorkModes, ToolbarSwitchesFollowTheBars)
{
    for (UINT id : {32999u, 33000u, 33001u}) {
        SCOPED_TRACE(id);
        const int before = Update(id).checked;
        Command(id);
        EXPECT_EQ(before ? 0 : 1, Update(id).checked);
        Command(id);
        EXPECT_EQ(before, Update(id).checked);
    }
}

} // namespace workmodestest

namespace workmodestest {

TEST(CommandLine, APictureNamedOnTheCommandLineOpensOnceTheFrameAndViewExist)
{
    modestest::RegisterImageControl();
    apptest::ClearProfile();
    const std::string dir = mvtest::MakeTempDir("cmdline");
    const std::string picture = modestest::WritePicture(dir + "/start.bmp", 200, 150);
    apptest::TestApp app(apptest::MakeInstallation());
    ASSERT_TRUE(app.InitInstanceWithFile(picture));
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(nullptr, frame);
    // It opens once the window is up and the editor idle.
    EXPECT_EQ(-1, frame->m_nWorkMode);
    app.OnIdle(0);
    app.OnIdle(1);
    EXPECT_EQ(0, frame->m_nWorkMode);
    EXPECT_EQ(CString(picture.c_str()), frame->m_strOpenedPicture);
    frame->m_dlgPictureEdit.WaitForWorker();
    LONG w = 0, h = 0;
    frame->m_dlgPictureEdit.m_wndViewer.m_wndImage.GetImageSize(&w, &h);
    EXPECT_EQ(CSize(200, 150), CSize(w, h));
}

} // namespace workmodestest

namespace workmodestest {

// A saved page named on the command line opens as that page, composing, once the frame and view exist.
TEST(CommandLine, ADocumentNamedOnTheCommandLineOpensAsThePageItHolds)
{
    apptest::ClearProfile();
    const std::string path = mvtest::MakeTempDir("cmdlinedoc") + "/page.orv";
    const std::string install = apptest::MakeInstallation();
    {
        apptest::TestApp first(install);
        ASSERT_TRUE(first.InitInstance());
        auto* doc = dynamic_cast<CPalDoc*>(dynamic_cast<CFrameWnd*>(first.m_pMainWnd)->GetActiveDocument());
        ASSERT_NE(nullptr, doc);
        auto* rect = new CPalRect(30, 40, doc->GetCurrentPaper());
        rect->SetRect(30, 40, 230, 140);
        doc->GetCurrentPaper()->AddObject(rect, FALSE);
        ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    }
    apptest::TestApp app(install);
    ASSERT_TRUE(app.InitInstanceWithFile(path));
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(nullptr, frame);
    // The file opens once the window is up and the editor idle.
    app.OnIdle(0);
    app.OnIdle(1);
    EXPECT_EQ(2, frame->m_nWorkMode);
    auto* doc = dynamic_cast<CPalDoc*>(frame->GetActiveDocument());
    ASSERT_NE(nullptr, doc);
    EXPECT_EQ(doc->GetTitle(), "page.orv");
    EXPECT_FALSE(doc->IsModified());
    ASSERT_EQ(1, doc->GetCurrentPaper()->m_objects.GetCount());
    EXPECT_EQ(CRect(30, 40, 230, 140), static_cast<CPalObj*>(doc->GetCurrentPaper()->m_objects.GetHead())->m_rect);
    EXPECT_TRUE(frame->IsPageShown());
}

// A first start on a fresh configuration: nothing registered, no window manager to resize the frame.
TEST(CommandLine, AFirstStartRegistersTheControlsBesideTheProgramAndLaysThePanesOut)
{
    const std::string stagedImage = std::string(MIROVEL_STAGE_BIN) + "/image.so";
    AfxOleRegisterServerModule(stagedImage.c_str(), FALSE);
    COleClassRegistration reg;
    ASSERT_FALSE(AfxOleGetClassRegistration(imagectl::CLSID_Image, &reg));
    apptest::ClearProfile();
    const std::string dir = mvtest::MakeTempDir("firststart");
    const std::string picture = modestest::WritePicture(dir + "/first.bmp", 320, 200);
    const std::string install = apptest::MakeInstallation();
    std::filesystem::create_symlink(stagedImage, install + "/bin/image.so");
    apptest::TestApp app(install);
    ASSERT_TRUE(app.InitInstanceWithFile(picture));
    app.OnIdle(0);
    app.OnIdle(1);
    ASSERT_TRUE(AfxOleGetClassRegistration(imagectl::CLSID_Image, &reg));
    EXPECT_TRUE(std::filesystem::equivalent(reg.strModulePath.GetString(), stagedImage));
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(CString(picture.c_str()), frame->m_strOpenedPicture);
    frame->m_dlgPictureEdit.WaitForWorker();
    // The picture pane spans the frame at once, not its template's width.
    CRect client, pane;
    frame->GetClientRect(&client);
    frame->m_wndPicturePane.GetWindowRect(&pane);
    EXPECT_GE(pane.Width(), client.Width() - 10);
    EXPECT_GT(pane.Width(), frame->m_wndPicturePane.m_sizeDefault.cx);
}

// Marks painted in marking mode are work: opening a document or a picture, or a new page, asks
// first; No keeps the marks, the picture and the mode, Yes goes on.
TEST_F(WorkModes, OpeningOrStartingSomethingElseWhileMarkingAsksAboutTheMarks)
{
    auto* doc = dynamic_cast<CPalDoc*>(m_frame->GetActiveDocument());
    ASSERT_NE(nullptr, doc);
    const std::string saved = m_dir + "/page.orv";
    {
        ModalScript script;
        script.Answer(IDOK, saved.c_str());
        ASSERT_TRUE(doc->OnFileSave());
    }
    Open();
    CImageWnd& ctl = Pane().m_wndViewer.m_wndImage;
    Stroke({60, 60}, {160, 120}, {260, 180});
    ASSERT_NE(0, Ask(ic::CMD_HAS_MARKER));
    CString question;
    question.LoadString(16079);
    ASSERT_FALSE(question.IsEmpty());
    const std::string second = Picture("second.bmp", 100, 90);
    struct Way {
        const char* name;
        std::function<void()> go;
    };
    const Way ways[] = {
        {"a document", [&] { m_app->OpenDocumentFile(saved.c_str()); }},
        {"a picture", [&] { m_frame->OpenPicture(second.c_str()); }},
        {"a new page", [&] { Command(ID_FILE_NEW); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ModalScript script;
        script.Answer(IDNO);
        way.go();
        ASSERT_EQ(1u, script.m_asked.size());
        EXPECT_EQ(question, script.m_asked[0].text);
        EXPECT_EQ(0, m_frame->m_nWorkMode);
        EXPECT_NE(0, Ask(ic::CMD_HAS_MARKER)) << "the marks went";
        LONG w = 0, h = 0;
        ctl.GetImageSize(&w, &h);
        EXPECT_EQ(320, w) << "another picture came";
    }
    ModalScript script;
    script.Answer(IDYES);
    EXPECT_NE(nullptr, m_app->OpenDocumentFile(saved.c_str()));
    EXPECT_EQ(1u, script.m_asked.size());
    EXPECT_EQ(2, m_frame->m_nWorkMode);
    EXPECT_EQ("page.orv", doc->GetTitle());
}

} // namespace workmodestest
