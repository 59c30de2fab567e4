// Putting picture and text controls on the page through the view: default sizes, the desktop
// growing for a large picture, the drawing area's corner, the text box command, and every refusal
// leaving neither an object, a selection nor an undo record behind.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "dibcore/Dib.h"
#include "document/PalItem.h"
#include "document/PalOleObj.h"
#include "tests/common/TestSupport.h"
#include "tests/view/ViewTestSupport.h"

namespace {

using viewtest::ViewFixture;

class Insert : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        HostControlsAt100(1000, 600);
        m_dir = mvtest::MakeTempDir("insert");
        CPageType& pt = Doc().m_pageType;
        pt.m_nPaperWidth = 850;
        pt.m_nPaperHeight = 1100;
        pt.m_bShowPaper = TRUE;
    }
    void TearDown() override
    {
        MvSetModalHook(nullptr);
        ViewFixture::TearDown();
    }
    // A grey w x h picture file of a type.
    std::string Picture(const std::string& name, int w, int h)
    {
        const std::string path = m_dir + "/" + name;
        CDib dib;
        EXPECT_TRUE(dib.InitDibData(24, w, h, 128));
        EXPECT_TRUE(dib.SaveDibData(path.c_str()));
        return path;
    }
    std::string Junk(const std::string& name)
    {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary) << "not a picture at all, only words";
        return path;
    }
    // Message boxes are recorded and answered OK.
    void RecordMessages()
    {
        MvSetModalHook([this](MvModalQuestion& q) {
            m_messages.push_back(q.text);
            return IDOK;
        });
    }
    CPalOleObj* Top()
    {
        return Paper().m_objects.IsEmpty() ? nullptr : dynamic_cast<CPalOleObj*>(Paper().m_objects.GetTail());
    }
    CPalObj* OnlySelected()
    {
        return View().m_selection.GetCount() == 1 ? static_cast<CPalObj*>(View().m_selection.GetHead()) : nullptr;
    }

    std::string m_dir;
    std::vector<CString> m_messages;
};

TEST_F(Insert, AnEmptyPictureControlIsAQuarterOfThePaperSelectedAndRecorded)
{
    ASSERT_TRUE(View().InsertImageControl(30, 40, TRUE));
    CPalOleObj* pObj = Top();
    ASSERT_NE(pObj, nullptr);
    EXPECT_EQ(CRect(30, 40, 30 + 212, 40 + 275), pObj->m_rect);
    EXPECT_EQ(CPalObj::kKindImage, pObj->GetKind());
    EXPECT_EQ(CString("image"), pObj->GetName());
    ASSERT_NE(pObj->GetItem(), nullptr);
    EXPECT_NE(pObj->GetItem()->m_lpObject, nullptr);
    EXPECT_EQ(pObj, OnlySelected());
    ASSERT_EQ(1, Doc().GetUndoCount());
    EXPECT_EQ(UNDO_ADD, Doc().GetUndoRecord(0)->m_nKind);

    // Without an undo record the object still lands on top.
    ASSERT_TRUE(View().InsertImageControl(0, 0, FALSE));
    EXPECT_EQ(2, Paper().m_objects.GetCount());
    EXPECT_EQ(1, Doc().GetUndoCount());
    CRect def;
    View().GetDefaultObjectRect(&def);
    EXPECT_EQ(CRect(0, 0, 212, 275), def);
}

// The grown desktop is the page's own: the settings a new page starts from stay as they were.
TEST_F(Insert, ALargePictureGrowsOnlyTheShortDesktopSideOfItsPageNotOfTheSettings)
{
    CPageType& pt = Doc().m_pageType;
    pt.m_nDesktopWidth = 1500;
    pt.m_nDesktopHeight = 900;
    const int settingsWidth = static_cast<int>(AfxGetApp()->GetProfileInt("Desktop", "TableWidth", -1));
    const int settingsHeight = static_cast<int>(AfxGetApp()->GetProfileInt("Desktop", "TableHeight", -1));
    const std::string path = Picture("large.bmp", 1000, 800);
    ASSERT_TRUE(View().InsertImageFile(path.c_str(), FALSE, FALSE, 0, 0, TRUE, TRUE));
    EXPECT_EQ(1500, pt.m_nDesktopWidth);
    EXPECT_EQ(1000, pt.m_nDesktopHeight);
    EXPECT_EQ(settingsHeight, static_cast<int>(AfxGetApp()->GetProfileInt("Desktop", "TableHeight", -1)));
    EXPECT_EQ(settingsWidth, static_cast<int>(AfxGetApp()->GetProfileInt("Desktop", "TableWidth", -1)));

    CPalOleObj* pObj = Top();
    ASSERT_NE(pObj, nullptr);
    EXPECT_EQ(CString("large"), pObj->GetName());
    EXPECT_EQ(CPoint(10, 10), pObj->m_rect.TopLeft());
    // The control's extent replaced the default size: 1000 x 800 pixels at 96 per inch.
    EXPECT_EQ(CSize(1042, 833), pObj->m_rect.Size());
    EXPECT_EQ(pObj, OnlySelected());
    ASSERT_EQ(1, Doc().GetUndoCount());
    EXPECT_EQ(UNDO_ADD, Doc().GetUndoRecord(0)->m_nKind);

    // Without bGrowPage a larger picture leaves the desktop alone.
    const std::string larger = Picture("larger.bmp", 1400, 1300);
    ASSERT_TRUE(View().InsertImageFile(larger.c_str(), FALSE, FALSE, 0, 0, FALSE, FALSE));
    EXPECT_EQ(CSize(1500, 1000), Doc().GetTableSize());
}

TEST_F(Insert, TheCornerOfTheDrawingAreaStandsForMinusOneMinusOne)
{
    CPageType& pt = Doc().m_pageType;
    pt.m_nDesktopWidth = 2000;
    pt.m_nDesktopHeight = 1500;
    const std::string path = Picture("small.bmp", 40, 30);
    ASSERT_TRUE(View().InsertImageFile(path.c_str(), FALSE, FALSE, -1, -1, TRUE, TRUE));
    ASSERT_NE(Top(), nullptr);
    EXPECT_EQ(CPoint(-565, -190), Top()->m_rect.TopLeft());
    EXPECT_EQ(CSize(2000, 1500), Doc().GetTableSize());
}

TEST_F(Insert, TheTextBoxCommandTakesTheMiddleFifthWidenedAndOpensItForEditing)
{
    ASSERT_EQ(CRect(0, 0, 1000, 600), Client());
    CRect expected(400, 240, 600, 360);
    View().ClientToPage(expected);
    View().SendMessage(WM_COMMAND, ID_INSERT_TEXT, 0);
    CPalOleObj* pObj = Top();
    ASSERT_NE(pObj, nullptr);
    EXPECT_EQ(CPalObj::kKindText, pObj->GetKind());
    EXPECT_EQ(CString("text"), pObj->GetName());
    EXPECT_EQ(expected.TopLeft(), pObj->m_rect.TopLeft());
    // 200 pixels are about 208 units: the box is widened to 250; 120 pixels are tall enough.
    EXPECT_EQ(250, pObj->m_rect.Width());
    EXPECT_GE(pObj->m_rect.Height(), 100);
    EXPECT_TRUE(pObj->IsInPlaceActive());
    EXPECT_EQ(pObj, OnlySelected());
    // The addition, then the opening for editing.
    ASSERT_EQ(2, Doc().GetUndoCount());
    EXPECT_EQ(UNDO_EDIT_TEXT, Doc().GetUndoRecord(0)->m_nKind);
    EXPECT_EQ(UNDO_ADD, Doc().GetUndoRecord(1)->m_nKind);

    // A text box is recorded whatever the caller asks, and is closed when another comes.
    ASSERT_TRUE(View().InsertTextControl(0, 0, 300, 200, FALSE));
    EXPECT_FALSE(pObj->IsInPlaceActive());
    EXPECT_EQ(UNDO_ADD, Doc().GetUndoRecord(0)->m_nKind);
    EXPECT_EQ(CRect(0, 0, 300, 200), Top()->m_rect);
}

TEST_F(Insert, RefusedPicturesLeaveNoObjectNoSelectionAndNoRecord)
{
    CPalObj* pKept = AddRect(0, 0, 50, 50);
    View().SelectPalObj(pKept, FALSE, FALSE);
    RecordMessages();
    struct Case {
        std::string path;
        UINT message; // the file error's own text
    };
    const Case cases[] = {
        {Junk("notes.xyz"), 26321},   // a type nobody knows
        {Junk("broken.png"), 26322},  // a known type that does not decode
        {m_dir + "/missing.jpg", 26320}, // gone: said as such
    };
    for (const Case& c : cases) {
        m_messages.clear();
        EXPECT_FALSE(View().InsertImageFile(c.path.c_str(), FALSE, FALSE, 0, 0, TRUE, TRUE)) << c.path;
        ASSERT_EQ(1u, m_messages.size()) << c.path;
        CString want;
        want.LoadString(c.message);
        EXPECT_NE(-1, m_messages[0].Find(want)) << m_messages[0].GetString();
        EXPECT_NE(-1, m_messages[0].Find(c.path.c_str()));
        EXPECT_EQ(1, Paper().m_objects.GetCount());
        EXPECT_EQ(pKept, OnlySelected());
        EXPECT_EQ(0, Doc().GetUndoCount());
    }
}

TEST_F(Insert, AControlThatCannotBeCreatedIsTakenBackWithMessage2052)
{
    // Without its class the image control cannot be made.
    CLSID clsid = GUID_NULL;
    ASSERT_EQ(S_OK, CLSIDFromProgID("ZORBOCX.ZorbOcxCtrl.1", &clsid));
    ASSERT_EQ(S_OK, AfxOleRegisterServerModule((std::string(MIROVEL_STAGE_BIN) + "/image.so").c_str(), FALSE));
    CPalObj* pKept = AddRect(0, 0, 50, 50);
    View().SelectPalObj(pKept, FALSE, FALSE);
    RecordMessages();
    CString want;
    want.LoadString(IDP_FAILED_TO_CREATE);
    ASSERT_FALSE(want.IsEmpty());

    EXPECT_FALSE(View().InsertImageControl(0, 0, TRUE));
    const std::string path = Picture("fine.bmp", 20, 20);
    EXPECT_FALSE(View().InsertImageFile(path.c_str(), FALSE, FALSE, 0, 0, TRUE, TRUE));
    ASSERT_EQ(2u, m_messages.size());
    for (const CString& m : m_messages)
        EXPECT_EQ(want, m);
    EXPECT_EQ(1, Paper().m_objects.GetCount());
    EXPECT_EQ(0, View().m_selection.GetCount());
    EXPECT_EQ(0, Doc().GetUndoCount());
    // Painting and selecting after the refusal touch only what is there.
    Paint();
    View().SelectPalObj(pKept, FALSE, FALSE);
    EXPECT_EQ(pKept, OnlySelected());
    RegisterPageControls();
}

} // namespace
