// The insert-picture command: the dialog's choice lands at the view's corner as a picture or a
// frame, and anything but a confirmed existing file changes nothing.
#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <string>

#include "dialogs/InsertPictureDlg.h"
#include "dibcore/Dib.h"
#include "document/PalItem.h"
#include "document/PalOleObj.h"
#include "tests/common/TestSupport.h"
#include "tests/view/ViewTestSupport.h"

namespace {

using viewtest::ViewFixture;

// Each test sends the real insert command and answers its modal dialog from a script, then reads
// the page, selection, undo records and desktop size. Run queues the script on a timer, sends the
// command, and returns once the dialog has closed, so checks after Run see the finished state.
// SetUp fixes the page sizes the expectations are built on. It also hooks message boxes so that
// their texts collect in m_messages instead of waiting for a user.
class InsertPictureCommand : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        HostControlsAt100(1000, 600);
        m_dir = mvtest::MakeTempDir("insertcmd");
        CPageType& pt = Doc().m_pageType;
        pt.m_nPaperWidth = 850;
        pt.m_nPaperHeight = 1100;
        pt.m_nDesktopWidth = 1500;
        pt.m_nDesktopHeight = 1500;
        pt.m_bShowPaper = TRUE;
        MvSetModalHook([this](MvModalQuestion& q) {
            m_messages.push_back(q.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The hook captures this, so it has to go before the fixture does.
        MvSetModalHook(nullptr);
        ViewFixture::TearDown();
    }
    std::string Picture(const std::string& name, int w, int h)
    {
        const std::string path = m_dir + "/" + name;
        CDib dib;
        EXPECT_TRUE(dib.InitDibData(24, w, h, 128));
        EXPECT_TRUE(dib.SaveDibData(path.c_str()));
        return path;
    }
    // The dialog the command shows, found from the window that is active or holds the focus.
    static CInsertPictureDlg* Shown()
    {
        // The focus may sit on a control inside the dialog, so each start window is followed up
        // through its parents.
        for (CWnd* w : {CWnd::GetActiveWindow(), CWnd::GetFocus()})
            for (; w; w = w->GetParent())
                if (auto* d = dynamic_cast<CInsertPictureDlg*>(w))
                    return d;
        return nullptr;
    }
    // Sends the command; the script answers the dialog once it runs.
    void Run(std::function<void(CInsertPictureDlg&)> script)
    {
        bool answered = false;
        // Queued before the command because SendMessage does not return while the dialog is up.
        // The lambda uses Run's locals by reference, so it must fire before Run returns; answered
        // confirms that it did.
        QTimer::singleShot(0, [&] {
            CInsertPictureDlg* d = Shown();
            ASSERT_NE(d, nullptr) << "the insert picture dialog is not up";
            answered = true;
            script(*d);
        });
        View().SendMessage(WM_COMMAND, ID_INSERT_PICTURE, 0);
        EXPECT_TRUE(answered);
    }
    static void ChooseTab(CInsertPictureDlg& d, int tab)
    {
        // SetCurSel sends no TCN_SELCHANGE, so the notification a click would cause is sent by
        // hand.
        d.m_tab.SetCurSel(tab);
        NMHDR nm{d.m_tab.m_hWnd, static_cast<UINT_PTR>(CInsertPictureDlg::IDC_TAB), TCN_SELCHANGE};
        d.SendMessage(WM_NOTIFY, CInsertPictureDlg::IDC_TAB, reinterpret_cast<LPARAM>(&nm));
    }
    CPalOleObj* Top()
    {
        return Paper().m_objects.IsEmpty() ? nullptr : dynamic_cast<CPalOleObj*>(Paper().m_objects.GetTail());
    }

    std::string m_dir;
    std::vector<CString> m_messages;
};

TEST_F(InsertPictureCommand, TheChosenPictureLandsAtTheViewsCornerRecordedAndGrowsTheDesktop)
{
    // At 96 pixels per inch 1600 pixels are about 1667 page units, more than the desktop's 1500,
    // while 100 pixels are only about 104.
    const std::string path = Picture("wide.bmp", 1600, 100);
    // Client point (0, 0) in page units, taken before the insertion can change the desktop.
    CPoint corner(0, 0);
    View().ClientToPage(corner);
    Run([&](CInsertPictureDlg& d) {
        d.SetPickedPath(path.c_str());
        d.Confirm();
    });
    CPalOleObj* pObj = Top();
    ASSERT_NE(pObj, nullptr);
    EXPECT_EQ(CPalObj::kKindImage, pObj->GetKind());
    EXPECT_EQ(CString("wide"), pObj->GetName());
    EXPECT_EQ(corner + CPoint(10, 10), pObj->m_rect.TopLeft());
    ASSERT_NE(pObj->GetItem(), nullptr);
    EXPECT_FALSE(pObj->GetItem()->IsTransparent()) << "an opaque picture from the picture tab";
    EXPECT_EQ(1, View().m_selection.GetCount());
    // Adding the object and growing the desktop leave a single undo record.
    ASSERT_EQ(1, Doc().GetUndoCount());
    EXPECT_EQ(UNDO_ADD, Doc().GetUndoRecord(0)->m_nKind);
    // Only the width was short of the picture and its margin.
    EXPECT_EQ(CSize(1800, 1500), Doc().GetTableSize());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(InsertPictureCommand, TheFrameTabInsertsTheChoiceAsAFrame)
{
    const std::string path = Picture("border.bmp", 60, 40);
    Run([&](CInsertPictureDlg& d) {
        // The tab is the only difference in how the dialog is answered; it shows up as the item's
        // transparency.
        ChooseTab(d, 1);
        d.SetPickedPath(path.c_str());
        d.Confirm();
    });
    CPalOleObj* pObj = Top();
    ASSERT_NE(pObj, nullptr);
    EXPECT_EQ(CString("border"), pObj->GetName());
    ASSERT_NE(pObj->GetItem(), nullptr);
    EXPECT_TRUE(pObj->GetItem()->IsTransparent()) << "a frame is drawn through its transparency";
    EXPECT_EQ(1, Doc().GetUndoCount());
}

TEST_F(InsertPictureCommand, CancelAnEmptyChoiceOrAMissingFileChangeNothing)
{
    const std::string path = Picture("kept.bmp", 30, 30);
    const std::string missing = m_dir + "/gone.bmp";
    const std::function<void(CInsertPictureDlg&)> answers[] = {
        [&](CInsertPictureDlg& d) {
            // The file exists and could be inserted, so only the dismissal can keep the page
            // empty.
            d.SetPickedPath(path.c_str());
            d.Dismiss();
        },
        [&](CInsertPictureDlg& d) { d.Confirm(); },
        [&](CInsertPictureDlg& d) {
            d.SetPickedPath(missing.c_str());
            d.Confirm();
        },
        [&](CInsertPictureDlg& d) {
            d.SetPickedPath(m_dir.c_str()); // a folder is not a picture file
            d.Confirm();
        },
    };
    // All answers run on the same page, so anything one leaves behind also fails the rounds after
    // it. Whether a message appeared is not checked here.
    for (size_t i = 0; i < std::size(answers); ++i) {
        SCOPED_TRACE(i);
        Run(answers[i]);
        EXPECT_TRUE(Paper().m_objects.IsEmpty());
        EXPECT_EQ(0, Doc().GetUndoCount());
        EXPECT_EQ(CSize(1500, 1500), Doc().GetTableSize());
    }
}

} // namespace
