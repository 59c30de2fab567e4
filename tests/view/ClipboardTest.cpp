// Copy and paste of page objects through the clipboard: repeated pastes stepping down and right, a
// picture from another program becoming a picture object (with the program's own format too),
// paste files taking the smallest free number, and damaged blocks of the program's format leaving
// the page, the document's items and the undo list as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dibcore/Dib.h"
#include "document/PalItem.h"
#include "document/PalOleObj.h"
#include "platform/ole/DataObject.h"
#include "tests/common/TestSupport.h"
#include "tests/view/ViewTestSupport.h"
#include "tests/window/ClipboardTestSupport.h"

namespace {

namespace fs = std::filesystem;
using viewtest::ViewFixture;

// Puts page objects or hand-made blocks on the clipboard, pastes them into the view and checks
// rectangles, selection, client items and undo records. A hook stands in for message boxes: it
// files each text in m_messages and answers OK, so errors can be counted without a window waiting.
// Put writes several formats in one clipboard session, and Private reads the program's own format
// back, to be damaged or offered again beside another. The paste step grows with each paste and
// starts over with a new copy, so the order of commands within a test matters.
class Clipboard : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        HostControlsAt100(800, 600);
        MvSetModalHook([this](MvModalQuestion& q) {
            m_messages.push_back(q.text.GetString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, so it must not outlive it.
        MvSetModalHook(nullptr);
        ViewFixture::TearDown();
    }
    // Puts blocks on the clipboard by format, replacing what it held.
    static void Put(const std::vector<std::pair<UINT, std::vector<BYTE>>>& blocks)
    {
        ASSERT_TRUE(::OpenClipboard(nullptr));
        ASSERT_TRUE(::EmptyClipboard());
        // After a successful call the clipboard owns the block, so nothing is freed here.
        for (const auto& [format, bytes] : blocks)
            ASSERT_NE(nullptr, ::SetClipboardData(format, cliptest::ToBlock(bytes)));
        ASSERT_TRUE(::CloseClipboard());
    }
    // The bytes of the program's own format now on the clipboard, or an empty vector if it is not
    // there. The handle from GetGlobalData belongs to the caller, so it is freed once its bytes
    // are copied.
    static std::vector<BYTE> Private()
    {
        COleDataObject data;
        EXPECT_TRUE(data.AttachClipboard());
        HGLOBAL h = data.GetGlobalData(cfPalObjects);
        std::vector<BYTE> bytes = h ? cliptest::BytesOf(h) : std::vector<BYTE>();
        if (h)
            GlobalFree(h);
        return bytes;
    }
    // Rectangles in the page's own order; pasted objects are added at the end, so the tests look
    // for them from the back.
    std::vector<CRect> Rects()
    {
        std::vector<CRect> out;
        for (CPalObj* p : viewtest::ObjectsOf(Paper()))
            out.push_back(p->m_rect);
        return out;
    }
    static std::string TempFolder()
    {
        char buf[4096];
        ::GetTempPath(sizeof buf, buf);
        std::string s = buf;
        // The tests append file names directly, so the result has to end in a slash.
        return s.back() == '/' ? s : s + "/";
    }

    // Two rectangles on the page, both selected and copied; the first is returned.
    CPalObj* CopyTwoRects()
    {
        CPalObj* pA = AddRect(100, 100, 200, 150);
        CPalObj* pB = AddRect(300, 100, 400, 150);
        View().SelectPalObj(pA, FALSE, FALSE);
        // TRUE adds to the selection; with FALSE the second rectangle would replace the first and
        // only one would be copied.
        View().SelectPalObj(pB, TRUE, FALSE);
        View().SendMessage(WM_COMMAND, ID_EDIT_COPY);
        return pA;
    }
    // A 30 x 20 picture object on the page, selected and copied.
    void CopyOnePicture()
    {
        const std::string dir = mvtest::MakeTempDir("clip");
        CDib dib;
        // An ASSERT leaves only this helper, not the test that called it, which is why the callers
        // wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(dib.InitDibData(24, 30, 20, 90));
        ASSERT_TRUE(dib.SaveDibData((dir + "/p.bmp").c_str()));
        ASSERT_TRUE(View().InsertImageFile((dir + "/p.bmp").c_str(), FALSE, FALSE, 0, 0, TRUE, TRUE));
        View().SendMessage(WM_COMMAND, ID_EDIT_COPY);
    }
    // Counts the document's client items, which are kept apart from the page's objects. A failed
    // paste could leave an item behind while the page looks unchanged.
    int ItemCount()
    {
        int n = 0;
        for (POSITION pos = Doc().GetStartPosition(); pos; Doc().GetNextItem(pos))
            ++n;
        return n;
    }

    std::vector<std::string> m_messages;
};

TEST_F(Clipboard, ThreePastesOfACopyStepTwentyUnitsEachAndOnlyThePastedAreSelected)
{
    CPalObj* pA = CopyTwoRects();
    ASSERT_TRUE(::IsClipboardFormatAvailable(cfPalObjects));
    for (int i = 1; i <= 3; ++i) {
        View().SendMessage(WM_COMMAND, ID_EDIT_PASTE);
        // Two originals and two more per paste: 4, 6 and 8.
        ASSERT_EQ(2 + 2 * i, Paper().m_objects.GetCount());
        const std::vector<CRect> r = Rects();
        // On the third paste d is 60, so the first rectangle lands at 160,160 to 260,210. Each
        // paste is measured from the copied position, not from the paste before.
        const int d = 20 * i;
        EXPECT_EQ(CRect(100 + d, 100 + d, 200 + d, 150 + d), r[r.size() - 2]) << "paste " << i;
        EXPECT_EQ(CRect(300 + d, 100 + d, 400 + d, 150 + d), r[r.size() - 1]);
        EXPECT_EQ(2, View().m_selection.GetCount());
        EXPECT_FALSE(pA->m_bSelected);
        EXPECT_EQ(UNDO_PASTE, Doc().GetUndoRecord(0)->m_nKind);
    }
    EXPECT_EQ(CRect(100, 100, 200, 150), pA->m_rect);
    EXPECT_EQ(3, Doc().GetUndoCount());
    // Undoing the last paste takes only its objects off.
    Doc().OnEditUndo();
    // Of the 8 objects the last paste's 2 go, while the earlier pastes stay.
    EXPECT_EQ(6, Paper().m_objects.GetCount());
    // A new copy starts again at 20.
    View().SelectPalObj(pA, FALSE, FALSE);
    View().SendMessage(WM_COMMAND, ID_EDIT_COPY);
    View().SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    EXPECT_EQ(CRect(120, 120, 220, 170), Rects().back());
}

TEST_F(Clipboard, APictureWithTheProgramsFormatPastesAsAPictureMovedByTheStep)
{
    const std::string temp = TempFolder();
    // With 1 and 2 taken and 3 removed in case an earlier run left it, the smallest free number is
    // 3.
    for (const char* name : {"paste1.bmp", "paste2.bmp"})
        std::ofstream(temp + name) << "taken";
    fs::remove(temp + "paste3.bmp");
    CPalObj* pRect = AddRect(0, 0, 50, 50);
    View().SelectPalObj(pRect, FALSE, FALSE);
    View().SendMessage(WM_COMMAND, ID_EDIT_COPY);
    // A real copy supplies a valid block of objects. It is then offered together with a picture,
    // so the test shows which of the two formats a paste takes.
    const std::vector<BYTE> objects = Private();
    ASSERT_FALSE(objects.empty());
    Put({{CF_DIB, cliptest::Packed24(40, 30)}, {cfPalObjects, objects}});
    CRect client;
    View().GetClientRect(&client);
    CPoint centre = client.CenterPoint();
    View().ClientToPage(centre);

    View().SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    // The rectangle and the picture: had the object block been pasted as well, there would be 3.
    ASSERT_EQ(2, Paper().m_objects.GetCount());
    auto* pPicture = dynamic_cast<CPalOleObj*>(static_cast<CObject*>(Paper().m_objects.GetTail()));
    ASSERT_NE(pPicture, nullptr);
    EXPECT_EQ(CPalObj::kKindImage, pPicture->GetKind());
    EXPECT_EQ(CString("paste3"), pPicture->GetName());
    EXPECT_TRUE(fs::exists(temp + "paste3.bmp"));
    // Placed at the centre plus 10, then moved by the first step.
    EXPECT_EQ(centre + CPoint(30, 30), pPicture->m_rect.TopLeft());
    EXPECT_EQ(pPicture, View().m_selection.GetHead());
    // Inserting the picture and moving it by the step count as one paste, so a single undo record
    // covers both.
    ASSERT_EQ(1, Doc().GetUndoCount());
    EXPECT_EQ(UNDO_PASTE, Doc().GetUndoRecord(0)->m_nKind);
    // These files lie in the shared temporary folder, where they would change the number the next
    // run gets.
    for (const char* name : {"paste1.bmp", "paste2.bmp", "paste3.bmp"})
        fs::remove(temp + name);
}

TEST_F(Clipboard, DamagedBlocksRaiseTheArchiveErrorAndChangeNothing)
{
    CopyTwoRects();
    const std::vector<BYTE> good = Private();
    // The changes below touch byte 4 and skip the first 2 bytes, so the block must be longer than
    // that.
    ASSERT_GT(good.size(), 8u);

    // Cuts within the data: of 90 bytes the first 60 would remain.
    std::vector<BYTE> truncated(good.begin(), good.begin() + static_cast<long>(good.size() * 2 / 3));
    std::vector<BYTE> flipped = good;
    flipped[4] ^= 0xFF; // inside the first class tag
    // In an MFC archive a 16-bit count of 0xFFFF says that a 32-bit count follows, here 0x7FFFFFFF
    // with its low byte first. The copy of the good block starts at byte 2 because these bytes
    // take the place of its own 16-bit count.
    std::vector<BYTE> hugeCount = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    hugeCount.insert(hugeCount.end(), good.begin() + 2, good.end());
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {{"truncated", truncated}, {"bit-flipped", flipped}, {"oversized count", hugeCount}};
    const std::vector<CRect> before = Rects();
    const int items = ItemCount();
    for (const auto& c : cases) {
        m_messages.clear();
        Put({{cfPalObjects, c.bytes}});
        View().SendMessage(WM_COMMAND, ID_EDIT_PASTE);
        EXPECT_EQ(1u, m_messages.size()) << c.what;
        EXPECT_EQ(before, Rects()) << c.what;
        EXPECT_EQ(items, ItemCount()) << c.what;
        EXPECT_EQ(0, Doc().GetUndoCount()) << c.what;
        // A failed paste must not use up a step, or the next good one would land 40 units away
        // instead of 20.
        EXPECT_EQ(0, View().m_nPasteCount) << c.what;
    }
    // A block of no objects adds nothing and records nothing either.
    m_messages.clear();
    Put({{cfPalObjects, {0, 0}}});
    View().SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    EXPECT_EQ(before, Rects());
    EXPECT_EQ(0, Doc().GetUndoCount());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(Clipboard, APictureObjectTravelsWithItsControl)
{
    ASSERT_NO_FATAL_FAILURE(CopyOnePicture());
    View().SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    ASSERT_EQ(2, Paper().m_objects.GetCount());
    auto* pFirst = dynamic_cast<CPalOleObj*>(static_cast<CObject*>(Paper().m_objects.GetHead()));
    auto* pCopy = dynamic_cast<CPalOleObj*>(static_cast<CObject*>(Paper().m_objects.GetTail()));
    ASSERT_NE(pCopy, nullptr);
    ASSERT_NE(pCopy->GetItem(), nullptr);
    // The copy must have a client item of its own; a shared one would tie the two pictures
    // together.
    EXPECT_NE(pCopy->GetItem(), pFirst->GetItem());
    EXPECT_NE(pCopy->GetItem()->m_lpObject, nullptr);
    EXPECT_EQ(pFirst->m_rect + CPoint(20, 20), pCopy->m_rect);
}

} // namespace

namespace {

TEST_F(Clipboard, OnePictureObjectAlsoTravelsAsAnEmbeddedObjectThatMakesASecondPicture)
{
    ASSERT_NO_FATAL_FAILURE(CopyOnePicture());
    EXPECT_TRUE(::IsClipboardFormatAvailable(cfPalObjects));
    EXPECT_TRUE(::IsClipboardFormatAvailable(COleClientItem::EmbeddedObjectFormat()));
    EXPECT_TRUE(::IsClipboardFormatAvailable(COleClientItem::ObjectDescriptorFormat()));
    EXPECT_FALSE(::IsClipboardFormatAvailable(CF_BITMAP)) << "a paste here still takes the program's format";

    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    EXPECT_TRUE(COleClientItem::CanCreateFromData(&data));
    // CreateFromDataObject takes client pixels, so the page point is converted here and expected
    // back as the object's top-left corner below.
    const CPoint at = ToClient(CPoint(300, 200));
    View().CreateFromDataObject(&data, at);
    ASSERT_EQ(2, Paper().m_objects.GetCount());
    auto* pFirst = dynamic_cast<CPalOleObj*>(static_cast<CObject*>(Paper().m_objects.GetHead()));
    auto* pMade = dynamic_cast<CPalOleObj*>(static_cast<CObject*>(Paper().m_objects.GetTail()));
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(CPalObj::kKindImage, pMade->GetKind());
    ASSERT_NE(pMade->GetItem(), nullptr);
    EXPECT_NE(pMade->GetItem(), pFirst->GetItem());
    EXPECT_NE(pMade->GetItem()->m_lpObject, nullptr);
    EXPECT_EQ(CPoint(300, 200), pMade->m_rect.TopLeft());
    EXPECT_EQ(pFirst->m_rect.Size(), pMade->m_rect.Size()) << "the size comes from the control's extent";
    EXPECT_TRUE(m_messages.empty());

    // Data no item can come from: message 2052 and the page as it was.
    Put({{cfPalObjects, {0, 0}}});
    COleDataObject other;
    ASSERT_TRUE(other.AttachClipboard());
    EXPECT_FALSE(COleClientItem::CanCreateFromData(&other));
    const int items = ItemCount();
    View().CreateFromDataObject(&other, at);
    EXPECT_EQ(2, Paper().m_objects.GetCount());
    EXPECT_EQ(items, ItemCount());
    ASSERT_EQ(1u, m_messages.size());
    CString want;
    // The expected text comes from the string table, so rewording the message does not break the
    // test.
    want.LoadString(IDP_FAILED_TO_CREATE);
    EXPECT_EQ(std::string(want.GetString()), m_messages[0]);
}

} // namespace

namespace {

TEST_F(Clipboard, APictureWithoutAnEmbeddedObjectBecomesAStaticObjectThatKeepsItsPicture)
{
    Put({{CF_DIB, cliptest::Packed24(40, 30)}});
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    // Confirms that no embedded object is on offer; otherwise the call below would not reach the
    // static case.
    ASSERT_FALSE(COleClientItem::CanCreateFromData(&data));
    View().CreateFromDataObject(&data, ToClient(CPoint(100, 80)));
    ASSERT_EQ(1, Paper().m_objects.GetCount());
    auto* pMade = dynamic_cast<CPalOleObj*>(static_cast<CObject*>(Paper().m_objects.GetHead()));
    ASSERT_NE(pMade, nullptr);
    ASSERT_NE(pMade->GetItem(), nullptr);
    EXPECT_TRUE(pMade->GetItem()->IsStatic());
    EXPECT_EQ(CPalObj::kKindEmbedded, pMade->GetKind());
    // 40 x 30 pixels at 96 per inch are 42 x 31 page units (hundredths of an inch).
    EXPECT_EQ(CRect(100, 80, 142, 111), pMade->m_rect);
    EXPECT_TRUE(m_messages.empty());

    // Its record carries the picture: an item read back from it shows the same extent.
    CMemFile file;
    {
        // The inner block ends the archive, which writes its buffer out to the file; without that
        // the reading below could find the record incomplete.
        CArchive ar(&file, CArchive::store);
        pMade->GetItem()->Serialize(ar);
    }
    file.SeekToBegin();
    // Made without a document, so what it shows can only come from the record.
    COleClientItem copy;
    {
        CArchive ar(&file, CArchive::load);
        copy.Serialize(ar);
    }
    SIZE a{}, b{};
    ASSERT_TRUE(copy.GetCachedExtent(&a));
    ASSERT_TRUE(pMade->GetItem()->GetCachedExtent(&b));
    EXPECT_EQ(a.cx, b.cx);
    EXPECT_EQ(a.cy, b.cy);
    EXPECT_TRUE(copy.IsStatic());
}

} // namespace
