// A picture or text edited in place, in the offscreen editor with the real controls: the view's
// tools reach the picture's control, the focus goes to the control, the object-verb command's
// state (off while the picture or text is open), and closing the main window while a picture is
// open.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/PalItem.h"
#include "document/PalOleObj.h"
#include "document/PalUndo.h"
#include "frame/MainFrm.h"
#include "tests/olemodule/TestCtlIds.h"
#include "tests/view/ViewTestSupport.h"
#include "textctl/TextCommands.h"

namespace inplacetoolstest {

using viewtest::ViewFixture;

class InPlaceTools : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        HostControlsAt100(700, 500);
        ASSERT_EQ(S_OK, AfxOleRegisterServerModule(MIROVEL_TEST_OLE_MODULE, TRUE));
    }

    // A picture object open in place (UI-active); its control's window.
    CWnd* OpenPicture(CPalOleObj*& pObj)
    {
        pObj = AddPicture(CRect(100, 100, 100, 100), 200, 150);
        if (!pObj || !pObj->ActivateItem(&View()))
            return nullptr;
        EXPECT_EQ(static_cast<UINT>(COleClientItem::activeUIState), pObj->GetItem()->GetItemState());
        return pObj->GetItem()->GetInPlaceWindow();
    }

    // A press and release of the left button in the middle of the control's window.
    void PressOn(CWnd* pCtrl)
    {
        CRect r;
        pCtrl->GetClientRect(&r);
        const CPoint p = r.CenterPoint();
        pCtrl->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    }
    void ReleaseOn(CWnd* pCtrl)
    {
        CRect r;
        pCtrl->GetClientRect(&r);
        const CPoint p = r.CenterPoint();
        pCtrl->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }

    int UndoKind(int index) { return Doc().GetUndoRecord(index)->m_nKind; }
};

TEST_F(InPlaceTools, TheHandAndZoomToolsReachThePictureBeingEdited)
{
    CPalOleObj* pObj = nullptr;
    CWnd* pCtrl = OpenPicture(pObj);
    ASSERT_NE(nullptr, pCtrl);

    // With the hand tool the control passes its presses to the view, which pans.
    Command(ID_TOOL_HAND);
    PressOn(pCtrl);
    EXPECT_TRUE(View().m_bPanning);
    ReleaseOn(pCtrl);
    EXPECT_FALSE(View().m_bPanning);

    // The zoom tool as well: the view starts its marquee.
    Command(ID_TOOL_ZOOM);
    ASSERT_EQ(TOOL_ZOOM, View().m_nTool);
    PressOn(pCtrl);
    EXPECT_TRUE(View().m_bZoomMarquee);
    View().SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    EXPECT_FALSE(View().m_bZoomMarquee);

    // Back to the pointer: the control keeps its presses for its own tools.
    Command(ID_TOOL_POINTER);
    ASSERT_TRUE(pObj->IsInPlaceActive());
    View().m_bLButtonDown = FALSE;
    PressOn(pCtrl);
    EXPECT_FALSE(View().m_bLButtonDown);
    EXPECT_FALSE(View().m_bPanning);
    ReleaseOn(pCtrl);
    pObj->GetItem()->Close(OLECLOSE_NOSAVE);
}

TEST_F(InPlaceTools, FocusOnTheViewGoesToTheControlInPlace)
{
    CPalOleObj* pObj = nullptr;
    CWnd* pCtrl = OpenPicture(pObj);
    ASSERT_NE(nullptr, pCtrl);
    // The focus comes back to the view from elsewhere (here the main window).
    m_app->m_pMainWnd->SetFocus();
    View().SetFocus();
    EXPECT_EQ(pCtrl->GetSafeHwnd(), CWnd::GetFocus() ? CWnd::GetFocus()->GetSafeHwnd() : nullptr);
    pObj->GetItem()->Close(OLECLOSE_NOSAVE);
    m_app->m_pMainWnd->SetFocus();
    View().SetFocus();
    EXPECT_EQ(View().GetSafeHwnd(), CWnd::GetFocus() ? CWnd::GetFocus()->GetSafeHwnd() : nullptr);
}

// Opened with the keys on the view, a picture or a text takes them at once (Delete reaches the
// picture's selection without a click on it first); closed, it gives them back to the view.
TEST_F(InPlaceTools, OpeningTakesTheKeysAndClosingGivesThemBackToTheView)
{
    struct Case {
        const char* what;
        std::function<CPalOleObj*()> add;
    };
    const Case cases[] = {
        {"a picture", [&] { return AddPicture(CRect(100, 100, 100, 100), 200, 150); }},
        {"a text",
         [&] { return AddHosted(CRect(50, 300, 250, 380), CPalObj::kKindText, textctl::kTextProgID); }},
    };
    auto focus = [] { return CWnd::GetFocus() ? CWnd::GetFocus()->GetSafeHwnd() : nullptr; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPalOleObj* pObj = c.add();
        ASSERT_NE(nullptr, pObj);
        View().SetFocus();
        ASSERT_TRUE(pObj->ActivateItem(&View()));
        CWnd* pCtrl = pObj->GetItem()->GetInPlaceWindow();
        ASSERT_NE(nullptr, pCtrl);
        EXPECT_EQ(pCtrl->GetSafeHwnd(), focus()) << "the keys stayed on the view";
        View().DeactivateInPlaceItem(TRUE);
        ASSERT_FALSE(pObj->IsInPlaceActive());
        EXPECT_EQ(View().GetSafeHwnd(), focus()) << "the keys did not come back to the view";
    }
}

TEST_F(InPlaceTools, TheObjectVerbCommandIsOffForAPictureOrTextBeingEdited)
{
    constexpr UINT kObjectVerb = 57872;
    CPalOleObj* pPicture = AddPicture(CRect(50, 50, 50, 50), 60, 40);
    CPalOleObj* pText = AddHosted(CRect(300, 50, 450, 120), CPalObj::kKindText, textctl::kTextProgID);
    CPalOleObj* pOther = AddHosted(CRect(50, 250, 200, 330), CPalObj::kKindEmbedded, testocx::CLSID_TestOcx);
    struct Case {
        const char* what;
        std::vector<CPalOleObj*> selected;
        bool openFirst;
        int enabled;
    };
    const Case cases[] = {
        {"nothing selected", {}, false, 0},
        {"a foreign object", {pOther}, false, 1},
        {"a picture", {pPicture}, false, 1},
        {"a text", {pText}, false, 1},
        {"a picture being edited", {pPicture}, true, 0},
        {"a text being edited", {pText}, true, 0},
        {"two objects", {pOther, pPicture}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        View().DeselectAllBut(nullptr, FALSE);
        for (CPalOleObj* pObj : c.selected)
            View().SelectPalObj(pObj, TRUE, FALSE);
        if (c.openFirst)
            ASSERT_TRUE(c.selected.front()->ActivateItem(&View()));
        EXPECT_EQ(c.enabled, Enabled(kObjectVerb));
        if (c.openFirst)
            c.selected.front()->GetItem()->Close(OLECLOSE_NOSAVE);
    }
}

TEST_F(InPlaceTools, ClosingTheWindowClosesThePictureAsAStepBeforeTheSaveQuestion)
{
    CPalOleObj* pObj = nullptr;
    ASSERT_NE(nullptr, OpenPicture(pObj));
    const int before = Doc().GetUndoCount();
    Doc().SetModifiedFlag(TRUE);
    struct Seen {
        int questions = 0;
        int undoCount = -1;
        int newestKind = -1;
        bool stillOpen = true;
    } seen;
    MvSetModalHook([&](MvModalQuestion&) {
        ++seen.questions;
        seen.undoCount = Doc().GetUndoCount();
        seen.newestKind = seen.undoCount > 0 ? UndoKind(0) : -1;
        seen.stillOpen = pObj->IsInPlaceActive() != FALSE;
        return IDCANCEL;
    });
    m_app->m_pMainWnd->SendMessage(WM_CLOSE);
    MvSetModalHook(nullptr);
    ASSERT_EQ(1, seen.questions);
    EXPECT_FALSE(seen.stillOpen);
    EXPECT_EQ(before + 1, seen.undoCount);
    EXPECT_EQ(UNDO_CLOSE_IMAGE, seen.newestKind);
    // Cancelled: the window stays.
    EXPECT_TRUE(::IsWindow(m_app->m_pMainWnd->GetSafeHwnd()));
}

// A text saved while it is being edited, then left with Escape: the document is as saved, and a
// new page asks nothing.
TEST_F(InPlaceTools, EndingTheEditingOfATextSavedMeanwhileLeavesTheDocumentAsSaved)
{
    const std::string path = mvtest::MakeTempDir("inplacesave") + "/page.orv";
    CPalOleObj* pObj = AddHosted(CRect(50, 300, 250, 380), CPalObj::kKindText, textctl::kTextProgID);
    ASSERT_NE(nullptr, pObj);
    View().SetFocus();
    ASSERT_TRUE(pObj->ActivateItem(&View()));
    CWnd* pCtrl = pObj->GetItem()->GetInPlaceWindow();
    ASSERT_NE(nullptr, pCtrl);
    for (const char c : std::string("Saved"))
        pCtrl->SendMessage(WM_CHAR, static_cast<WPARAM>(c), 1);
    std::vector<std::string> asked;
    MvSetModalHook([&](MvModalQuestion& q) {
        if (MvCommonDialogQuestion* c = MvAsCommonDialog(q)) {
            asked.push_back("file");
            c->fileName = path.c_str();
            return IDOK;
        }
        asked.push_back(q.text.GetString());
        return IDCANCEL;
    });
    ASSERT_TRUE(Doc().OnFileSave());
    ASSERT_TRUE(pObj->IsInPlaceActive()) << "the save ended the editing";
    EXPECT_FALSE(Doc().IsModified());
    MSG escape{View().GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
    EXPECT_TRUE(View().PreTranslateMessage(&escape));
    ASSERT_FALSE(pObj->IsInPlaceActive()) << "Escape did not end the editing";
    EXPECT_FALSE(Doc().IsModified()) << "ending the editing changed the saved document";
    asked.clear();
    View().SendMessage(WM_COMMAND, ID_FILE_NEW);
    MvSetModalHook(nullptr);
    EXPECT_EQ(std::vector<std::string>{}, asked) << "File > New asked";
    EXPECT_EQ(0, View().GetPaper()->m_objects.GetCount()) << "no new page";
}

} // namespace inplacetoolstest
