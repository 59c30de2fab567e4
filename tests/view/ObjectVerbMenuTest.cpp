// The Edit menu's object item in the offscreen editor with the real controls: what it reads and
// opens for the selection, and its verbs chosen as a click chooses them (the menu opening is the
// main window's WM_INITMENUPOPUP, a chosen item its WM_COMMAND).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/PalItem.h"
#include "document/PalOleObj.h"
#include "document/PalUndo.h"
#include "platform/ole/ClientItem.h"
#include "tests/view/ViewTestSupport.h"
#include "textctl/TextCommands.h"

namespace objectverbmenutest {

using viewtest::ViewFixture;

constexpr UINT kEditVerb = ID_OLE_VERB_FIRST;
constexpr UINT kPropertiesVerb = ID_OLE_VERB_FIRST + 1;

class ObjectVerbMenu : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        HostControlsAt100(700, 500);
        CMenu* bar = m_app->m_pMainWnd->GetMenu();
        ASSERT_NE(nullptr, bar);
        for (int i = 0; i < static_cast<int>(bar->GetMenuItemCount()); ++i) {
            CString text;
            bar->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            if (text == "&Edit")
                m_pEdit = bar->GetSubMenu(i);
        }
        ASSERT_NE(nullptr, m_pEdit);
    }

    void Open(CMenu* pMenu)
    {
        m_app->m_pMainWnd->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(pMenu->m_hMenu), 0);
    }
    void Choose(UINT nID) { m_app->m_pMainWnd->SendMessage(WM_COMMAND, nID, 0); }
    void SelectOnly(CPalOleObj* pObj)
    {
        View().DeselectAllBut(nullptr, FALSE);
        if (pObj)
            View().SelectPalObj(pObj, TRUE, FALSE);
    }

    // The Edit menu's object item as it shows after the menu opened.
    struct Shown {
        std::string text;
        bool grayed = false;
        CMenu* verbs = nullptr; // the verb list it opens, null for a plain item
    };
    Shown OpenEditMenu()
    {
        Open(m_pEdit);
        Shown shown;
        for (int i = 0; i < static_cast<int>(m_pEdit->GetMenuItemCount()); ++i) {
            CMenu* sub = m_pEdit->GetSubMenu(i);
            const UINT id = sub ? sub->GetMenuItemID(0) : m_pEdit->GetMenuItemID(i);
            if (id != kEditVerb)
                continue;
            CString text;
            m_pEdit->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            shown.text = text.GetString();
            shown.grayed = (m_pEdit->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0;
            shown.verbs = sub;
        }
        EXPECT_FALSE(shown.text.empty()) << "the Edit menu has no object item";
        return shown;
    }

    CMenu* m_pEdit = nullptr;
};

TEST_F(ObjectVerbMenu, TheItemNamesTheSelectedObjectsTypeAndListsItsVerbs)
{
    CPalOleObj* pPicture = AddPicture(CRect(50, 50, 50, 50), 60, 40);
    CPalOleObj* pText = AddHosted(CRect(300, 50, 450, 120), CPalObj::kKindText, textctl::kTextProgID);
    struct Case {
        const char* what;
        CPalOleObj* selected;
        const char* text;
        bool grayed;
    };
    // Nothing again at the end: the verb list goes with the selection.
    const Case cases[] = {
        {"nothing", nullptr, "O&bject", true},
        {"a picture", pPicture, "KORVEN Image Control O&bject", false},
        {"a text", pText, "KORVEN Text Control O&bject", false},
        {"nothing after a text", nullptr, "O&bject", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectOnly(c.selected);
        const Shown shown = OpenEditMenu();
        EXPECT_EQ(c.text, shown.text);
        EXPECT_EQ(c.grayed, shown.grayed);
        if (!c.selected) {
            EXPECT_EQ(nullptr, shown.verbs);
            continue;
        }
        ASSERT_NE(nullptr, shown.verbs);
        Open(shown.verbs);
        ASSERT_EQ(2u, shown.verbs->GetMenuItemCount());
        const std::pair<UINT, const char*> verbs[] = {{kEditVerb, "&Edit"},
                                                      {kPropertiesVerb, "&Properties..."}};
        for (int i = 0; i < 2; ++i) {
            CString text;
            shown.verbs->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            EXPECT_EQ(verbs[i].first, shown.verbs->GetMenuItemID(i));
            EXPECT_EQ(std::string(verbs[i].second), text.GetString());
            EXPECT_FALSE(shown.verbs->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) << i;
        }
    }
}

TEST_F(ObjectVerbMenu, EditOpensTheSelectedTextInPlaceAndPropertiesLeavesItAsItIs)
{
    CPalOleObj* pText = AddHosted(CRect(300, 50, 450, 120), CPalObj::kKindText, textctl::kTextProgID);
    CPalItem* pItem = pText->GetItem();
    SelectOnly(pText);

    // Properties: the text control has no pages; the text stays closed and no step is recorded.
    const int before = Doc().GetUndoCount();
    Shown shown = OpenEditMenu();
    ASSERT_FALSE(shown.grayed);
    ASSERT_NE(nullptr, shown.verbs);
    Open(shown.verbs);
    Choose(kPropertiesVerb);
    EXPECT_EQ(static_cast<UINT>(COleClientItem::loadedState), pItem->GetItemState());
    EXPECT_EQ(before, Doc().GetUndoCount());

    // Edit opens it in place, as a step of its own.
    shown = OpenEditMenu();
    ASSERT_NE(nullptr, shown.verbs);
    Open(shown.verbs);
    Choose(kEditVerb);
    EXPECT_EQ(static_cast<UINT>(COleClientItem::activeUIState), pItem->GetItemState());
    ASSERT_EQ(before + 1, Doc().GetUndoCount());
    EXPECT_EQ(UNDO_EDIT_TEXT, Doc().GetUndoRecord(0)->m_nKind);

    // While it is being edited the item is greyed; closed again, it is offered again.
    shown = OpenEditMenu();
    EXPECT_EQ("KORVEN Text Control O&bject", shown.text);
    EXPECT_TRUE(shown.grayed);
    pItem->Close(OLECLOSE_NOSAVE);
    EXPECT_FALSE(OpenEditMenu().grayed);
}

} // namespace objectverbmenutest
