// Command routing through view, document, frame and application, and update handlers on menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/window/WindowTestSupport.h"

namespace {

// Command numbers: which of the four targets handle each one.
constexpr UINT kAll = 40001;         // view, document, frame, application
constexpr UINT kDocFrameApp = 40002; // document, frame, application
constexpr UINT kFrameApp = 40003;    // frame, application
constexpr UINT kAppOnly = 40004;     // application
// No message map here has an entry for it, so it shows what happens to a command without a
// handler.
constexpr UINT kNobody = 40005;
constexpr UINT kDisabledByDoc = 40006; // has a command handler, but the document's update disables it
constexpr UINT kCheckedByView = 40007;
constexpr UINT kPassedOn = 40008; // the view's update handler lets the document decide

// Each logging handler adds the name of its target, so the list shows who ran a command and
// whether more than one did.
std::vector<std::string> g_log;

class CRouteDoc : public CDocument {
    DECLARE_DYNCREATE(CRouteDoc)
public:
    int updates = 0;
    LPARAM lastHint = -1;

protected:
    void OnAll() { g_log.push_back("doc"); }
    void OnDocFrameApp() { g_log.push_back("doc"); }
    void OnDisabled() { g_log.push_back("doc-disabled-ran"); }
    void OnUpdateDisabled(CCmdUI* ui) { ui->Enable(FALSE); }
    void OnUpdatePassedOn(CCmdUI* ui) { ui->Enable(FALSE); }
    // Empty, but needed: an item with no command handler is grayed anyway, as kNobody shows. With
    // this handler present, gray can only come from the document's update handler.
    void OnPassedOn() {}
    DECLARE_MESSAGE_MAP()
};
// Lets the document template create the object from its runtime class; the view and the frame have
// the same macro for that reason.
IMPLEMENT_DYNCREATE(CRouteDoc, CDocument)
BEGIN_MESSAGE_MAP(CRouteDoc, CDocument)
ON_COMMAND(kAll, &CRouteDoc::OnAll)
ON_COMMAND(kDocFrameApp, &CRouteDoc::OnDocFrameApp)
ON_COMMAND(kDisabledByDoc, &CRouteDoc::OnDisabled)
ON_UPDATE_COMMAND_UI(kDisabledByDoc, &CRouteDoc::OnUpdateDisabled)
ON_COMMAND(kPassedOn, &CRouteDoc::OnPassedOn)
ON_UPDATE_COMMAND_UI(kPassedOn, &CRouteDoc::OnUpdatePassedOn)
END_MESSAGE_MAP()

class CRouteView : public CView {
    DECLARE_DYNCREATE(CRouteView)
public:
    // One pair of sender and hint for each OnUpdate call, in order of arrival.
    std::vector<std::pair<CView*, LPARAM>> updates;
    void OnDraw(CDC*) override {}
    void OnUpdate(CView* pSender, LPARAM lHint, CObject*) override { updates.emplace_back(pSender, lHint); }

protected:
    void OnAll() { g_log.push_back("view"); }
    void OnCheck() {}
    void OnUpdateCheck(CCmdUI* ui) { ui->SetCheck(1); }
    // Leaves the item undecided and sends the update on to the next target, the document, which
    // disables it.
    void OnUpdatePassedOn(CCmdUI* ui) { ui->ContinueRouting(); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteView, CView)
BEGIN_MESSAGE_MAP(CRouteView, CView)
ON_COMMAND(kAll, &CRouteView::OnAll)
ON_COMMAND(kCheckedByView, &CRouteView::OnCheck)
ON_UPDATE_COMMAND_UI(kCheckedByView, &CRouteView::OnUpdateCheck)
ON_UPDATE_COMMAND_UI(kPassedOn, &CRouteView::OnUpdatePassedOn)
END_MESSAGE_MAP()

class CRouteFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CRouteFrame)
public:
    // A member and not a local, because a CMenu destroys its menu when it goes away and the
    // frame's window shows this one.
    CMenu menu;

protected:
    // Returning -1 makes the creation of the window fail, so a failure in the base class is passed
    // on before the menu is built.
    int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        // The menu is made here; resource menus are the resource layer's.
        CMenu popup;
        popup.CreatePopupMenu();
        for (UINT id :
             {kAll, kDocFrameApp, kFrameApp, kAppOnly, kNobody, kDisabledByDoc, kCheckedByView, kPassedOn})
            popup.AppendMenu(MF_STRING, id, ("Item " + std::to_string(id)).c_str());
        menu.CreateMenu();
        // Detach hands the popup over to the menu bar. Otherwise the local popup would destroy it
        // on leaving this function, and the bar would hold a dead handle.
        menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), "&Test");
        SetMenu(&menu);
        return 0;
    }
    void OnAll() { g_log.push_back("frame"); }
    void OnDocFrameApp() { g_log.push_back("frame"); }
    void OnFrameApp() { g_log.push_back("frame"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CRouteFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND(kAll, &CRouteFrame::OnAll)
ON_COMMAND(kDocFrameApp, &CRouteFrame::OnDocFrameApp)
ON_COMMAND(kFrameApp, &CRouteFrame::OnFrameApp)
END_MESSAGE_MAP()

class CRouteApp : public CWinApp {
public:
    // The name given here turns up in the frame's title, "Untitled - RouteTest".
    CRouteApp() : CWinApp("RouteTest") {}

protected:
    // Serves four commands. It should log only for kAppOnly, as the other three are taken by an
    // earlier target.
    void OnAny() { g_log.push_back("app"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRouteApp, CWinApp)
ON_COMMAND(kAll, &CRouteApp::OnAny)
ON_COMMAND(kDocFrameApp, &CRouteApp::OnAny)
ON_COMMAND(kFrameApp, &CRouteApp::OnAny)
ON_COMMAND(kAppOnly, &CRouteApp::OnAny)
END_MESSAGE_MAP()

struct Route : ::testing::Test {
    CRouteApp app;
    CSingleDocTemplate* tmpl = nullptr;
    CRouteDoc* doc = nullptr;
    CRouteFrame* frame = nullptr;
    CRouteView* view = nullptr;

    void SetUp() override
    {
        tmpl = new CSingleDocTemplate(128, RUNTIME_CLASS(CRouteDoc), RUNTIME_CLASS(CRouteFrame),
                                      RUNTIME_CLASS(CRouteView));
        app.AddDocTemplate(tmpl);
        // A null path asks for a new, untitled document; the template creates the frame and the
        // view along with it.
        doc = dynamic_cast<CRouteDoc*>(tmpl->OpenDocumentFile(nullptr));
        ASSERT_NE(doc, nullptr);
        frame = dynamic_cast<CRouteFrame*>(app.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        view = dynamic_cast<CRouteView*>(frame->GetActiveView());
        ASSERT_NE(view, nullptr);
        // Drops anything logged while the objects were being made.
        g_log.clear();
    }
    void TearDown() override
    {
        // The frame can be null, either because SetUp stopped early or because a test closed the
        // window itself and cleared the pointer.
        if (frame && ::IsWindow(frame->m_hWnd))
            frame->DestroyWindow(); // closes the document too
        wintest::DrainMessages();
        delete tmpl;
    }
    // Sends the command as a menu would, with the id in the low word and no control handle.
    // SendMessage returns after the handlers have run, so the log is complete when it is copied
    // out.
    std::vector<std::string> Run(UINT id)
    {
        g_log.clear();
        frame->SendMessage(WM_COMMAND, id, 0);
        return g_log;
    }
};

} // namespace

TEST_F(Route, TheTemplateMakesDocumentFrameAndViewFromTheirClasses)
{
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(frame->GetActiveDocument(), doc);
    EXPECT_EQ(view->GetParentFrame(), frame);
    EXPECT_EQ(view->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST));
    EXPECT_TRUE(frame->IsWindowVisible());
    // The view fills the frame's client area.
    CRect fc, vr;
    frame->GetClientRect(&fc);
    view->GetWindowRect(&vr);
    // Turns the view's rectangle from screen into client coordinates, so that the two can be
    // compared.
    frame->ScreenToClient(&vr);
    EXPECT_EQ(vr, fc);
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ(title, CString("Untitled - RouteTest"));
}

// All targets that handle a command are listed beside its number above, yet one name is expected
// in the log: the first target with a handler ends the routing. For kDocFrameApp the view has
// none, so the document gets it and frame and application do not.
TEST_F(Route, CommandsGoViewThenDocumentThenFrameThenApplication)
{
    struct Case {
        UINT id;
        std::vector<std::string> expected;
    } cases[] = {
        {kAll, {"view"}}, {kDocFrameApp, {"doc"}}, {kFrameApp, {"frame"}}, {kAppOnly, {"app"}}, {kNobody, {}},
    };
    for (auto& c : cases)
        EXPECT_EQ(Run(c.id), c.expected) << c.id;
}

TEST_F(Route, UpdateHandlersSetTheMenuItemsWhenTheMenuOpens)
{
    CMenu* popup = frame->GetMenu()->GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    // Windows sends this message just before a popup opens. Sending it by hand runs the update
    // handlers without showing a menu.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup->m_hMenu), 0);
    auto grayed = [&](UINT id) { return (popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    auto checked = [&](UINT id) { return (popup->GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0; };
    EXPECT_FALSE(grayed(kAll));
    EXPECT_FALSE(grayed(kAppOnly));
    EXPECT_TRUE(grayed(kNobody)) << "no handler anywhere";
    EXPECT_TRUE(grayed(kDisabledByDoc));
    EXPECT_TRUE(checked(kCheckedByView));
    EXPECT_FALSE(checked(kAll));
    EXPECT_TRUE(grayed(kPassedOn)) << "the view passed the decision on to the document";
    // A disabled command does not run when it arrives from the menu anyway.
    EXPECT_TRUE(Run(kDisabledByDoc).empty());
}

TEST_F(Route, UpdateAllViewsSkipsTheSenderAndCarriesTheHint)
{
    // Drops the updates recorded while the view was being created.
    view->updates.clear();
    doc->UpdateAllViews(nullptr, 7);
    // The view is the sender and is skipped, so hint 8 leaves no entry and the one entry left
    // carries 7.
    doc->UpdateAllViews(view, 8);
    ASSERT_EQ(view->updates.size(), 1u);
    EXPECT_EQ(view->updates[0].second, 7);
}

TEST_F(Route, SecondNewReusesTheDocumentAfterAskingToSave)
{
    // Only a modified document leads to the question about saving.
    doc->SetModifiedFlag(TRUE);
    int asked = 0;
    MvSetModalHook([&](MvModalQuestion& q) {
        ++asked;
        EXPECT_NE(std::string(q.text.GetString()).find("Untitled"), std::string::npos);
        return IDCANCEL;
    });
    // Cancel keeps the document and its modified flag, which is why the next attempt asks again
    // and the count reaches 2.
    EXPECT_EQ(tmpl->OpenDocumentFile(nullptr), nullptr) << "cancelled";
    MvSetModalHook([&](MvModalQuestion&) {
        ++asked;
        return IDNO;
    });
    // Answering No drops the changes and clears the flag. The template holds a single document, so
    // the same object comes back, not a new one.
    EXPECT_EQ(tmpl->OpenDocumentFile(nullptr), doc);
    MvSetModalHook(nullptr);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(app.m_pMainWnd, frame);
}

TEST_F(Route, ClosingTheMainFrameEndsTheLoop)
{
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    // The frame object is gone with its window, so the pointer is cleared to keep TearDown from
    // using it.
    frame = nullptr;
    MSG msg;
    // Closing the main window posts the quit message. Removing it here also keeps it out of the
    // message loops of later tests on this thread.
    EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}
