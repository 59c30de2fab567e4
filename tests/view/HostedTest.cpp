// Hosted controls on the page, with the real image and text controls (by ProgID after their
// registration) and the test control module in an offscreen editor: extents, events becoming
// view actions and undo records, forwarders without a control, drawing and rendering.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "dibcore/Dib.h"
#include "document/PalItem.h"
#include "document/PalOleObj.h"
#include "imagectl/ImageCommands.h"
#include "tests/common/TestSupport.h"
#include "tests/olemodule/TestCtlIds.h"
#include "tests/textctl/TextState.h"
#include "tests/view/ViewTestSupport.h"
#include "textctl/TextCommands.h"

namespace {

using viewtest::ViewFixture;

// The colour the drawing tests expect inside a picture made by AddPicture. It differs from the
// white that DrawObjects lays down first, so one pixel tells a covered place from a bare one.
constexpr COLORREF kGrey = RGB(128, 128, 128);

// Every test starts with the three modules registered, a client area of 800 x 600 and a zoom of
// 100 per cent. Most tests change one object and then read its state, the undo records, or the
// pixels of a drawing made off screen.
class Hosted : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The registration has to precede any AddHosted call that names the image or text control
        // by its ProgID.
        for (const char* module : {"/image.so", "/textctl.so"})
            ASSERT_EQ(S_OK, AfxOleRegisterServerModule((std::string(MIROVEL_STAGE_BIN) + module).c_str(), TRUE));
        ASSERT_EQ(S_OK, AfxOleRegisterServerModule(MIROVEL_TEST_OLE_MODULE, TRUE));
        SetClient(800, 600);
        View().SetZoom(100.0f, FALSE, CRect(-1, -1, -1, -1));
    }

    // Draws the page's objects into a white memory picture of the client size, prepared as the
    // view prepares its own paint.
    void DrawObjects(CDib& out)
    {
        CClientDC screen(&View());
        CDC mem;
        CBitmap bitmap;
        const CRect client = Client();
        // The ASSERT macros return from the function they stand in, so this helper must be void
        // and hands its picture back through out. A failure here ends the helper, not the test
        // that called it.
        ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
        // Compatible with the window's DC and not with mem: a new memory DC holds a monochrome
        // bitmap, and one made to match it would lose the colours.
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, client.Width(), client.Height()));
        CBitmap* pOld = mem.SelectObject(&bitmap);
        // Filled while one unit is still one pixel. After OnPrepareDC the same numbers would be
        // read as logical units and could miss part of the bitmap.
        mem.FillSolidRect(0, 0, client.Width(), client.Height(), RGB(255, 255, 255));
        View().OnPrepareDC(&mem);
        for (CPalObj* pObj : viewtest::ObjectsOf(Paper()))
            pObj->Draw(&mem);
        // GetDIBits requires that the bitmap is not selected into a DC, so the old one goes back
        // first.
        mem.SelectObject(pOld);
        ASSERT_TRUE(out.InitDibData(24, client.Width(), client.Height(), 0));
        ASSERT_NE(0, ::GetDIBits(mem.GetSafeHdc(), bitmap, 0, client.Height(), out.m_pBits, out.m_pBMI,
                                 DIB_RGB_COLORS));
    }
    // A pixel of a drawing at a page point, y from the top.
    COLORREF At(const CDib& dib, CPoint page) { return AtClient(dib, ToClient(page)); }
    static COLORREF AtClient(const CDib& dib, CPoint client)
    {
        return dib.GetPointColor(client.x, client.y);
    }
    // A text object holding four lines of 12-point text.
    CPalOleObj* AddText(const CRect& rect)
    {
        CPalOleObj* pObj = AddHosted(rect, CPalObj::kKindText, textctl::kTextProgID);
        IPersistStorage* ps = nullptr;
        // EXPECT and not ASSERT, because this helper returns a value and ASSERT can only leave a
        // void function.
        EXPECT_EQ(S_OK, pObj->GetItem()->m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&ps)));
        IStorage* stg = texttest::StorageWith(
            texttest::StateWriter::Record({texttest::TextRunRecord{"First\nSecond\nThird\nFourth", 0, 120, 0}}, {0, 0, 0, 0})
                .bytes);
        // The text enters the control as saved state, the way a stored object gets its content,
        // and not through editing commands that could leave traces of their own.
        EXPECT_EQ(S_OK, ps->Load(stg));
        stg->Release();
        ps->Release();
        return pObj;
    }
    // A page point in the pixels of the view's prepared paint.
    CPoint ToDevice(CPoint page)
    {
        // Uses the same OnPrepareDC mapping as DrawObjects, so the result is a pixel position in
        // the pictures that helper makes.
        CClientDC dc(&View());
        View().OnPrepareDC(&dc);
        dc.LPtoDP(&page);
        return page;
    }
    // Index 0 is the newest record: after a picture and then a text are opened, it is the text's
    // step that stands at 0.
    int UndoKind(int index) { return Doc().GetUndoRecord(index)->m_nKind; }
    // The pixels in which two drawings differ; those that only one of them has count too.
    static int Differences(const CDib& a, const CDib& b)
    {
        const int w = std::max(a.GetImgWidth(), b.GetImgWidth()), h = std::max(a.GetImgHeight(), b.GetImgHeight());
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += a.GetPointColor(x, y) != b.GetPointColor(x, y) ? 1 : 0;
        return n;
    }
    // The pixels of a drawing that are not white.
    static int Inked(const CDib& dib)
    {
        int n = 0;
        for (int y = 0; y < dib.GetImgHeight(); ++y)
            for (int x = 0; x < dib.GetImgWidth(); ++x)
                n += dib.GetPointColor(x, y) != RGB(255, 255, 255) ? 1 : 0;
        return n;
    }
    // The objects drawn with every text rendered anew.
    void DrawObjectsAfresh(CDib& out)
    {
        // FreeCache drops the rendering an object keeps, so the DrawObjects that follows has to
        // make it again. The cast passes over page objects that host no control.
        for (CPalObj* pObj : viewtest::ObjectsOf(Paper()))
            if (auto* pHosted = dynamic_cast<CPalOleObj*>(pObj))
                pHosted->FreeCache();
        DrawObjects(out);
    }
};

TEST_F(Hosted, APictureTakesItsExtentFromItsCorner)
{
    // The rectangle is given empty, as a bare corner, so its size has to come from the picture.
    CPalOleObj* pObj = AddPicture(CRect(100, 100, 100, 100), 400, 300);
    // 400 x 300 pixels are 417 x 313 page units.
    EXPECT_EQ(CRect(100, 100, 517, 413), pObj->m_rect);
    // At 96 pixels to the inch, 400 pixels are 10583 HIMETRIC units, and at 2540 of those to the
    // inch and 100 page units to the inch that gives 417. In the same way 300 pixels become 7938
    // and then 313.
    EXPECT_EQ(CSize(417, 313), CSize(CPalItem::HimetricToPage(pObj->m_sizeExtent.cx),
                                     CPalItem::HimetricToPage(pObj->m_sizeExtent.cy)));

    // While active, a new extent leaves the object where it is and follows its rectangle.
    ASSERT_TRUE(pObj->GetItem()->DoVerb(0, &View()));
    pObj->SetRect(100, 100, 300, 250);
    // The 5000 x 5000 passed in does not count while the object is active. The extent comes from
    // the rectangle: 200 x 150 page units times 25.4 are 5080 x 3810.
    pObj->GetItem()->ApplyExtentChange(5000, 5000);
    EXPECT_EQ(CRect(100, 100, 300, 250), pObj->m_rect);
    EXPECT_EQ(CSize(5080, 3810), pObj->m_sizeExtent);
    pObj->GetItem()->Close(OLECLOSE_NOSAVE);
}

TEST_F(Hosted, AnObjectWithoutRecordedExtentTakesTheControlsExtent)
{
    CPalOleObj* pObj = AddPicture(CRect(100, 100, 100, 100), 400, 300);
    // One side of 0 is enough for the extent to count as not recorded, even when the other side
    // holds a proper value.
    for (const CSize recorded : {CSize(0, 0), CSize(0, 7938), CSize(10583, 0)}) {
        pObj->SetRect(50, 60, 50, 60);
        pObj->m_sizeExtent = recorded;
        EXPECT_TRUE(pObj->GetItem()->UpdateFromExtent());
        // The corner stays at (50, 60) and the full size is added: 50 + 417 = 467 and 60 + 313 =
        // 373.
        EXPECT_EQ(CRect(50, 60, 467, 373), pObj->m_rect) << recorded.cx << "x" << recorded.cy;
    }
    // With an extent recorded, each side scales with the control's.
    pObj->SetRect(0, 0, 200, 100);
    // Half the control's width and twice its height are recorded, so the control looks twice as
    // wide and half as high as before: 200 becomes 400 and 100 becomes 50.
    pObj->m_sizeExtent = CSize(10583 / 2, 7938 * 2);
    EXPECT_TRUE(pObj->GetItem()->UpdateFromExtent());
    EXPECT_EQ(CRect(0, 0, 400, 50), pObj->m_rect);
    // The first call brought the recorded extent into line with the control's, so a second one
    // finds nothing to change and says so.
    EXPECT_FALSE(pObj->GetItem()->UpdateFromExtent());
}

TEST_F(Hosted, ControlEventsBecomeViewActionsAndUndoRecords)
{
    // The test control fires Operation before it changes its colour, as the image control does.
    CPalOleObj* pObj = AddHosted(CRect(10, 10, 200, 100), CPalObj::kKindImage, testocx::CLSID_TestOcx);
    // Without this connection the events fired below would never reach the item.
    ASSERT_NE(nullptr, pObj->GetItem()->m_pConnPt);
    COleDispatchDriver calls;
    // AttachDispatch takes over the reference by default, and the driver releases it when the test
    // ends.
    calls.AttachDispatch(static_cast<LPDISPATCH>(pObj->GetItem()->GetControlDispatch(IID_IDispatch)));
    static const BYTE kColour[] = VTS_I4;
    const auto operation = [&] {
        calls.InvokeHelper(testocx::DISPID_SetColor, DISPATCH_METHOD, VT_EMPTY, nullptr, kColour, 0x102030);
    };

    // Two steps undone: the event drops them and its record is the one step left.
    for (int i = 0; i < 2; ++i) {
        auto* pUndo = new CPalUndo(UNDO_TO_FRONT);
        pUndo->SetPageOf(&Doc());
        Doc().RecordUndo(pUndo);
    }
    // Position 2 marks both records as undone. Recording anything new then discards them, which is
    // why the count falls to 1 and the position returns to 0.
    Doc().m_nUndoPos = 2;
    operation();
    ASSERT_EQ(1, Doc().GetUndoCount());
    EXPECT_EQ(UNDO_IMAGE_OPERATION, UndoKind(0));
    EXPECT_EQ(pObj, Doc().GetUndoRecord(0)->m_pObject);
    EXPECT_EQ(0, Doc().m_nUndoPos);

    // At the limit the oldest record goes.
    for (int i = 0; i < CPalDoc::kUndoLimit + 3; ++i)
        operation();
    EXPECT_EQ(CPalDoc::kUndoLimit, Doc().GetUndoCount());

    // ResetViewStatus picks the pointer tool.
    View().m_nTool = TOOL_RECTANGLE;
    pObj->GetItem()->OnControlEvent(1, nullptr);
    EXPECT_EQ(TOOL_POINTER, View().m_nTool);
}

TEST_F(Hosted, EventsOfOtherKindsAreIgnored)
{
    // A foreign object has no connection; a text object's event 3 takes its fill away.
    CPalOleObj* pOther = AddHosted(CRect(10, 10, 200, 100), CPalObj::kKindEmbedded, testocx::CLSID_TestOcx);
    EXPECT_EQ(nullptr, pOther->GetItem()->m_pConnPt);
    CPalOleObj* pText = AddHosted(CRect(10, 10, 200, 100), CPalObj::kKindText, textctl::kTextProgID);
    // Flag and fill type are both set beforehand, because the event has to clear the two together.
    pText->m_effect.m_nFlags |= CEffect::kFlagFill;
    pText->m_effect.m_nFillType = CEffect::kFillGradient;
    pText->GetItem()->OnControlEvent(textctl::DISPID_FillLost, nullptr);
    EXPECT_EQ(0, pText->m_effect.m_nFlags & CEffect::kFlagFill);
    EXPECT_EQ(CEffect::kNoFill, pText->m_effect.m_nFillType);
    pText->GetItem()->OnControlEvent(2, nullptr); // a text's 2 asks to scroll: no record
    EXPECT_EQ(0, Doc().GetUndoCount());
}

TEST_F(Hosted, ForwardersWithoutAControlGiveTheirEmptyValues)
{
    // An item with neither document nor owner and no control loaded; each forwarder must notice
    // this before it makes a call.
    CPalItem item(nullptr, nullptr);
    EXPECT_EQ(0, item.CallMenuCom(27, 0, 0, 0));
    EXPECT_EQ(CString(), item.GetImageFile());
    EXPECT_EQ(nullptr, item.GetDibPointer());
    EXPECT_FALSE(item.ExploreFile("/tmp"));
    EXPECT_EQ(0, item.GetCRgnPointer(nullptr));
    EXPECT_FALSE(item.SetLanguageDllName("x"));
    EXPECT_FALSE(item.IsTransparent());
    EXPECT_FALSE(item.InitImageOcx("x", FALSE, FALSE));
    EXPECT_FALSE(item.HasOutLine());
    EXPECT_EQ(0, item.GetBlend());
    EXPECT_FALSE(item.SetTextZoom(100.0f));
    EXPECT_FALSE(item.SetTextMaskDraw(TRUE));
    EXPECT_EQ(0, item.TextCommand(textctl::TXT_CONTENT_HEIGHT));
    EXPECT_EQ(nullptr, item.GetControlDispatch(IID_IUnknown));
    // Odd starting values show that the output parameters are left untouched, not set to zero.
    LONG w = -7, h = -9;
    item.GetImageSize(&w, &h);
    EXPECT_EQ(-7, w);
    EXPECT_EQ(-9, h);
    LONG pair[2] = {5, 6};
    item.GetTextScrollDelta(pair);
    EXPECT_EQ(5, pair[0]);
}

TEST_F(Hosted, RenderToDibOfAPictureWithoutPictureOrSizeIsSafe)
{
    // A pointer that is neither null nor valid: the null found afterwards must have been written
    // by RenderToDib. It is never followed.
    CDib* pOut = reinterpret_cast<CDib*>(0x1);
    CPalOleObj bare(CRect(0, 0, 100, 100), nullptr);
    bare.RenderToDib(pOut);
    EXPECT_EQ(nullptr, pOut);

    // Here a control exists but no picture was loaded into it, which must give the same null as
    // having no control.
    CPalOleObj* pEmpty = AddHosted(CRect(0, 0, 100, 100), CPalObj::kKindImage, imagectl::kImageProgID);
    pEmpty->RenderToDib(pOut);
    EXPECT_EQ(nullptr, pOut);

    // A rectangle with no width leaves the picture unscaled; otherwise the proportions follow.
    CPalOleObj* pObj = AddPicture(CRect(0, 0, 0, 0), 40, 30);
    // The proportions come from m_rectTrack, so the tests set that and leave m_rect as it is.
    pObj->m_rectTrack = CRect(0, 0, 0, 50);
    pObj->RenderToDib(pOut);
    ASSERT_NE(nullptr, pOut);
    EXPECT_EQ(CSize(40, 30), CSize(pOut->GetImgWidth(), pOut->GetImgHeight()));
    // The caller owns the picture it receives and has to delete it before using the pointer for
    // the next call.
    delete pOut;
    pObj->m_rectTrack = CRect(0, 0, 100, 100);
    pObj->RenderToDib(pOut);
    ASSERT_NE(nullptr, pOut);
    // The picture keeps its width of 40 pixels and the height follows the square rectangle: 40 *
    // 100 / 100 = 40 in place of 30.
    EXPECT_EQ(CSize(40, 40), CSize(pOut->GetImgWidth(), pOut->GetImgHeight()));
    delete pOut;
}

TEST_F(Hosted, PicturesAreDrawnDirectlyWithinADegreeAndTurnedBeyond)
{
    CPalOleObj* pObj = AddPicture(CRect(100, 100, 100, 100), 400, 300);
    ASSERT_EQ(CRect(100, 100, 517, 413), pObj->m_rect);
    struct Case {
        double degrees;
        bool cornerCovered;
    };
    for (const Case c : {Case{0.0, true}, Case{0.5, true}, Case{2.0, false}}) {
        // SetAngle takes radians, so 2 degrees go in as about 0.035.
        pObj->SetAngle(c.degrees * 3.14159265358979 / 180.0);
        CDib drawn;
        DrawObjects(drawn);
        // The centre is the picture's; the top-left corner is left uncovered once it turns.
        EXPECT_EQ(kGrey, At(drawn, CPoint(308, 256))) << c.degrees;
        // The point lies 2 units inside the corner. Turning by 2 degrees moves that corner by
        // about 9 units, half the diagonal of 261 times 0.035, so the point is then outside the
        // picture.
        EXPECT_EQ(c.cornerCovered ? kGrey : RGB(255, 255, 255), At(drawn, CPoint(102, 102))) << c.degrees;
    }
}

TEST_F(Hosted, ChangeImageLeavesAnInactivePictureInactiveWithoutItsCachedPicture)
{
    CPalOleObj* pObj = AddPicture(CRect(100, 100, 100, 100), 400, 300);
    const std::string path = mvtest::MakeTempDir("changed") + "/q.bmp";
    CDib dib;
    ASSERT_TRUE(dib.InitDibData(24, 400, 300, 30));
    ASSERT_TRUE(dib.SaveDibData(path.c_str()));
    // An empty picture is enough here: all that matters is that ChangeImage does not leave the
    // pointer set, since what it cached belonged to the old image.
    pObj->m_pLayerPicture = new CDib;
    ASSERT_FALSE(pObj->IsInPlaceActive());
    pObj->GetItem()->ChangeImage(path.c_str());
    EXPECT_FALSE(pObj->IsInPlaceActive());
    EXPECT_EQ(nullptr, pObj->m_pLayerPicture);
    // An active picture stays active.
    ASSERT_TRUE(pObj->GetItem()->DoVerb(0, &View()));
    pObj->GetItem()->ChangeImage(path.c_str());
    EXPECT_TRUE(pObj->IsInPlaceActive());
    pObj->GetItem()->Close(OLECLOSE_NOSAVE);
}

TEST_F(Hosted, LosingItsInterfaceDeactivatesAPictureCompletely)
{
    CPalOleObj* pObj = AddPicture(CRect(100, 100, 100, 100), 40, 30);
    ASSERT_TRUE(pObj->GetItem()->DoVerb(0, &View()));
    ASSERT_EQ(static_cast<UINT>(COleClientItem::activeUIState), pObj->GetItem()->GetItemState());
    pObj->GetItem()->DeactivateUI();
    // Giving up the user interface usually leaves an item active in place. Here it has to fall all
    // the way back to the loaded state.
    EXPECT_EQ(static_cast<UINT>(COleClientItem::loadedState), pObj->GetItem()->GetItemState());
    EXPECT_FALSE(pObj->IsInPlaceActive());
}

TEST_F(Hosted, AResizedTextIsLaidOutAtItsNewWidthAtOnce)
{
    CPalOleObj* pObj = AddText(CRect(10, 10, 400, 600));
    CDib drawn;
    DrawObjects(drawn);
    // Measured after a drawing, since painting is what tells the control the size it has to lay
    // its lines out for.
    const LONG wide = pObj->GetItem()->TextCommand(textctl::TXT_CONTENT_HEIGHT);
    // Narrower than "Second": the lines wrap, and the first measure after the resize knows it.
    // Painting tells the control its size, which is no change to the document.
    pObj->SetRect(10, 10, 40, 600);
    // Cleared after SetRect and right before the paint, so that a flag found set could only come
    // from the painting.
    Doc().SetModifiedFlag(FALSE);
    DrawObjects(drawn);
    EXPECT_FALSE(Doc().IsModified());
    const LONG narrow = pObj->GetItem()->TextCommand(textctl::TXT_CONTENT_HEIGHT);
    // Wrapped lines need more height, so a layout still made for the old width would give an equal
    // value and fail.
    EXPECT_GT(narrow, wide);
    EXPECT_GT(pObj->TextHeightInPage(&View()), 0);
}

TEST_F(Hosted, OpeningAPictureOrATextRecordsItsStepAndClosesTheOtherOne)
{
    CPalOleObj* pPicture = AddPicture(CRect(100, 100, 100, 100), 40, 30);
    CPalOleObj* pText = AddText(CRect(300, 300, 500, 400));
    // A drawing tool is chosen first so that the switch to the pointer on opening can be seen.
    View().m_nTool = TOOL_RECTANGLE;
    EXPECT_TRUE(pPicture->ActivateItem(&View()));
    EXPECT_TRUE(pPicture->IsInPlaceActive());
    EXPECT_EQ(TOOL_POINTER, View().m_nTool);
    ASSERT_EQ(1, Doc().GetUndoCount());
    EXPECT_EQ(UNDO_EDIT_IMAGE, UndoKind(0));

    EXPECT_TRUE(pText->ActivateItem(&View()));
    EXPECT_TRUE(pText->IsInPlaceActive());
    // The picture was not closed by the test: opening the text has to do it, and without adding a
    // record, as the count of 2 shows.
    EXPECT_FALSE(pPicture->IsInPlaceActive());
    ASSERT_EQ(2, Doc().GetUndoCount());
    EXPECT_EQ(UNDO_EDIT_TEXT, UndoKind(0));
    EXPECT_EQ(pText, Doc().GetUndoRecord(0)->m_pObject);
    pText->CloseWithoutSaving();

    // A foreign object opens without a record.
    CPalOleObj* pOther = AddHosted(CRect(10, 10, 200, 100), CPalObj::kKindEmbedded, testocx::CLSID_TestOcx);
    // The return value is left unchecked on purpose of the test's scope: what counts is that the
    // number of records stays at 2.
    pOther->ActivateItem(&View());
    EXPECT_EQ(2, Doc().GetUndoCount());
    pOther->CloseWithoutSaving();
}

TEST_F(Hosted, AnUprightOpaquePictureHidesWhatLiesUnderIt)
{
    // A small picture under a large one.
    CPalOleObj* pUnder = AddPicture(CRect(150, 150, 150, 150), 40, 30);
    // Added second, so it lies on top. It spans 100 to 517 across and 100 to 413 down and covers
    // the whole small picture at (150, 150).
    CPalOleObj* pObj = AddPicture(CRect(100, 100, 100, 100), 400, 300);
    EXPECT_TRUE(pObj->IsOpaqueContent());
    Paint();
    // The flag is worked out during painting, so each change to the page needs a Paint before it
    // can be checked.
    EXPECT_FALSE(pUnder->m_bVisible);
    EXPECT_TRUE(pObj->m_bVisible);
    // Turned, it no longer covers its rectangle.
    pObj->SetAngle(0.3);
    Paint();
    EXPECT_TRUE(pUnder->m_bVisible);
    // Without a control nothing is opaque.
    CPalOleObj bare(CRect(0, 0, 10, 10), nullptr);
    EXPECT_FALSE(bare.IsOpaqueContent());
    EXPECT_FALSE(bare.IsInPlaceActive());
}

TEST_F(Hosted, APicturesPlaceInTheViewIsItsCornerAndSizeConvertedApart)
{
    CPalOleObj* pObj = AddPicture(CRect(100, 100, 100, 100), 400, 300);
    CRect placed;
    pObj->GetItem()->OnGetItemPosition(placed);
    EXPECT_EQ(CRect(100, 100, 517, 413), pObj->m_rect);
    CPoint corner(100, 100);
    CSize size(417, 313);
    // Corner and size go through separate conversions, as in OnGetItemPosition. Converting the two
    // corners of the rectangle could round the size differently from one position to another.
    View().PageToClient(corner);
    View().PageToClient(size);
    EXPECT_EQ(CRect(corner, size), placed);
    // An empty rectangle takes the control's extent first.
    pObj->SetRect(200, 200, 200, 200);
    // The recorded extent is cleared too; with one recorded, an empty rectangle would only be
    // scaled and would stay empty.
    pObj->m_sizeExtent = CSize(0, 0);
    pObj->GetItem()->OnGetItemPosition(placed);
    EXPECT_EQ(CRect(200, 200, 617, 513), pObj->m_rect);
    EXPECT_GT(placed.Width(), 0);
    EXPECT_GT(placed.Height(), 0);
}

TEST_F(Hosted, AUIActivePictureIsDrawnDirectlyUnderAHatch)
{
    CPalOleObj* pObj = AddPicture(CRect(100, 100, 100, 100), 400, 300);
    // Ten degrees are well beyond the limit from which an inactive picture is drawn turned, so an
    // upright result must come from its being active.
    pObj->SetAngle(10 * 3.14159265358979 / 180.0);
    ASSERT_TRUE(pObj->GetItem()->DoVerb(0, &View()));
    ASSERT_EQ(static_cast<UINT>(COleClientItem::activeUIState), pObj->GetItem()->GetItemState());
    CDib drawn;
    DrawObjects(drawn);
    // Upright in spite of its angle: the corner is covered, by picture or hatch.
    EXPECT_NE(RGB(255, 255, 255), At(drawn, CPoint(102, 102)));
    int hatch = 0, grey = 0;
    // A row of 40 pixels inside the picture, away from its border. A hatch leaves gaps, so the row
    // must show both the picture's grey and some other colour.
    const CPoint from = ToClient(CPoint(200, 200));
    for (int x = 0; x < 40; ++x) {
        const COLORREF c = AtClient(drawn, from + CPoint(x, 0));
        hatch += c != kGrey ? 1 : 0;
        grey += c == kGrey ? 1 : 0;
    }
    EXPECT_GT(hatch, 0);
    EXPECT_GT(grey, 0);
    pObj->GetItem()->Close(OLECLOSE_NOSAVE);
}

TEST_F(Hosted, ArchiveRecordsNameTheClassOfTheirKindOnly)
{
    CPalOleObj* pObj = AddPicture(CRect(10, 10, 10, 10), 40, 30);
    CObList list;
    list.AddTail(pObj);
    // The objects go through an archive here, so the copy gets a control of its own. CopyObjects,
    // used for group snapshots further down, makes no items.
    CObList* pCopy = Doc().CopyObjectList(&list);
    ASSERT_EQ(1, pCopy->GetCount());
    auto* pSame = dynamic_cast<CPalOleObj*>(pCopy->GetHead());
    ASSERT_NE(nullptr, pSame);
    EXPECT_EQ(CPalObj::kKindImage, pSame->GetKind());
    ASSERT_NE(nullptr, pSame->GetItem());
    // The new item must point back to the copy; if it named the original, events of the copied
    // control would act on the wrong object.
    EXPECT_EQ(pSame, pSame->GetItem()->GetOwner());
    EXPECT_NE(nullptr, pSame->GetItem()->m_pConnPt); // the copy hears its events
    // A CObList holds bare pointers and deletes none of them, so the object is deleted before its
    // list.
    delete pCopy->RemoveHead();
    delete pCopy;

    // The same record saying it is a text: the picture control it names is refused.
    pObj->m_nKind = CPalObj::kKindText;
    // MFC throws exceptions as pointers that the catcher must Delete. The inner handler does that
    // and throws a plain int, which EXPECT_THROW can then match by type.
    EXPECT_THROW(
        {
            try {
                Doc().CopyObjectList(&list);
            } catch (CArchiveException* e) {
                e->Delete();
                throw 1;
            }
        },
        int);
    // Put back because the object is still on the page and its control is still an image control.
    pObj->m_nKind = CPalObj::kKindImage;
}

TEST_F(Hosted, ATextShowsEveryLineAtEveryZoom)
{
    CPalOleObj* pObj = AddText(CRect(10, 10, 160, 600));
    for (const float zoom : {25.0f, 100.0f, 400.0f}) {
        View().SetZoom(zoom, FALSE, CRect(-1, -1, -1, -1));
        // Scrolled after the zoom is set: at 400 per cent only a small part of the page fits the
        // client area, and all four lines have to be inside it.
        View().ScrollToCentre(80, 60);
        CDib drawn;
        DrawObjects(drawn);
        // The height of the drawing just made, in pixels at its zoom.
        const int contentPx = pObj->GetItem()->TextCommand(textctl::TXT_CONTENT_HEIGHT);
        ASSERT_GT(contentPx, 0) << zoom;
        int highest = -1, lowest = -1;
        for (int y = 0; y < drawn.GetImgHeight(); ++y)
            for (int x = 0; x < drawn.GetImgWidth(); ++x)
                if (GetRValue(AtClient(drawn, CPoint(x, y))) < 200) {
                    // Rows are read from the top, so the first one with ink is kept as the highest
                    // while the lowest is overwritten until the last.
                    highest = highest < 0 ? y : highest;
                    lowest = y;
                }
        // From the first line's ink to the fourth's spans most of the text's height, and no more.
        ASSERT_GE(highest, 0) << zoom;
        // Between the first line and the fourth lie three line heights out of four, hence at least
        // 3/4 of the content. A lost last line would fall below that.
        EXPECT_GE(lowest - highest, contentPx * 3 / 4) << zoom;
        EXPECT_LE(lowest - highest, contentPx + 2) << zoom;
    }
}

TEST_F(Hosted, AGradientFillShowsInsideGlyphsOnly)
{
    CPalOleObj* pObj = AddText(CRect(10, 10, 160, 200));
    pObj->m_effect.m_nFlags |= CEffect::kFlagFill;
    pObj->m_effect.m_nFillType = CEffect::kFillGradient;
    pObj->m_effect.m_fillGradient = _FillEffect{RGB(255, 0, 0), RGB(0, 0, 255), 0, 0, 0};
    CDib drawn;
    DrawObjects(drawn);
    int coloured = 0, black = 0, white = 0;
    // Only the text's own rectangle is counted; the white page around it would otherwise satisfy
    // the last check by itself.
    const CPoint a = ToClient(CPoint(10, 10)), b = ToClient(CPoint(160, 200));
    for (int y = a.y; y < b.y; ++y)
        for (int x = a.x; x < b.x; ++x) {
            const COLORREF c = AtClient(drawn, CPoint(x, y));
            const int r = GetRValue(c), g = GetGValue(c), bl = GetBValue(c);
            // Counts the strong ends of the gradient. A middle tone such as (128, 0, 128) is
            // neither coloured nor black by these limits, and the pale edges of glyphs are left
            // out by the limit on green.
            coloured += (r > 150 || bl > 150) && g < 90 ? 1 : 0;
            black += r < 60 && g < 60 && bl < 60 ? 1 : 0;
            white += c == RGB(255, 255, 255) ? 1 : 0;
        }
    EXPECT_GT(coloured, 50);
    // No dark pixel may remain: the fill has to replace the text's own black, not lie beside it.
    EXPECT_EQ(0, black);
    // A fill that covered the whole rectangle would leave hardly any white, so this tells glyphs
    // from a filled box.
    EXPECT_GT(white, coloured * 4);
}

TEST_F(Hosted, LockMarksShowAtTheCornersTheSizeEarns)
{
    constexpr COLORREF kLockBody = RGB(230, 180, 40);
    View().SetZoom(400.0f, FALSE, CRect(-1, -1, -1, -1));
    const CPoint at = ToDevice(CPoint(100, 100));
    // Scrolls until page point (100, 100) falls on pixel (100, 100), which leaves room for the
    // largest object at this zoom. The assertion after it confirms the shift.
    View().ScrollByDelta(at.x - 100, at.y - 100);
    ASSERT_EQ(CPoint(100, 100), ToDevice(CPoint(100, 100)));
    struct Case {
        CSize size;
        bool corners[4];
    };
    // The flags follow the order of corner below: top left, top right, bottom right, bottom left.
    // The wide object has both top marks, the tall one top left and bottom right, the large one
    // all four.
    for (const Case c : {Case{{70, 40}, {true, true, false, false}}, Case{{40, 70}, {true, false, true, false}},
                         Case{{80, 80}, {true, true, true, true}}}) {
        for (CPalObj* pOld : viewtest::ObjectsOf(Paper()))
            delete pOld;
        // Deleting the objects leaves their pointers in the list, so it is emptied before anything
        // paints the page again.
        Paper().m_objects.RemoveAll();
        CPalOleObj* pObj = AddHosted(CRect(CPoint(100, 100), c.size), CPalObj::kKindImage, imagectl::kImageProgID);
        pObj->SetLockState(1);
        CDib drawn;
        DrawObjects(drawn);
        // The marks stand at the corners of the rectangle moved in by 16 and up-left by 16.
        const CPoint corner[4] = {{100, 100}, {100 + c.size.cx - 32, 100}, {100 + c.size.cx - 32, 100 + c.size.cy - 32},
                                  {100, 100 + c.size.cy - 32}};
        for (int i = 0; i < 4; ++i) {
            // The offset is added after the conversion and is therefore in pixels; it leads from
            // the mark's corner to a point inside its body.
            const CPoint body = ToDevice(corner[i]) + CPoint(10, 22);
            EXPECT_EQ(c.corners[i], AtClient(drawn, body) == kLockBody)
                << c.size.cx << "x" << c.size.cy << " corner " << i;
        }
    }
}

TEST_F(Hosted, ATextControlsPlacementIsAnchoredWhenItGrowsFromTheCorner)
{
    CPalOleObj* pObj = AddText(CRect(100, 100, 300, 200));
    ASSERT_TRUE(pObj->GetItem()->DoVerb(0, &View()));
    // Acts as the control asking for a new place: the page rectangle is turned into client pixels
    // and then moved so that its left or top has the value given. A negative value leaves that
    // side alone.
    const auto place = [&](CRect page, int left, int top) {
        View().PageToClient(page);
        page.OffsetRect(left < 0 ? 0 : left - page.left, top < 0 ? 0 : top - page.top);
        return pObj->GetItem()->OnChangeItemPosition(page);
    };
    // Growing by 2 units or less is taken as asked, at client x = 3 too.
    pObj->SetRect(100, 100, 300, 200);
    // The height goes from 100 to 102, just within the limit of 2, so the odd left edge of 3 must
    // be accepted.
    EXPECT_TRUE(place(CRect(100, 100, 300, 202), 3, -1));
    CRect want(100, 100, 300, 202);
    View().PageToClient(want);
    want.OffsetRect(3 - want.left, 0);
    // The expected rectangle makes the same trip to pixels and back as the real one, so both carry
    // the same rounding and can be compared exactly.
    View().ClientToPage(want);
    EXPECT_EQ(want, pObj->m_rect);
    // Growing more from client (3, 3) stays on the object's own corner.
    pObj->SetRect(100, 100, 300, 200);
    // The height grows by 60 here, so the corner at (3, 3) is ignored and only the new size is
    // used. The small tolerances allow for rounding to pixels.
    EXPECT_TRUE(place(CRect(100, 100, 300, 260), 3, 3));
    EXPECT_NEAR(100, pObj->m_rect.left, 1);
    EXPECT_NEAR(100, pObj->m_rect.top, 1);
    EXPECT_NEAR(260, pObj->m_rect.bottom, 2);
    EXPECT_TRUE(Doc().IsModified());
    pObj->GetItem()->Close(OLECLOSE_NOSAVE);
}

TEST_F(Hosted, ForwardersThatCatchDropTheControlsRefusal)
{
    // The text control has none of the picture's methods: every call is refused.
    CPalOleObj* pObj = AddHosted(CRect(10, 10, 100, 100), CPalObj::kKindText, textctl::kTextProgID);
    CPalItem* pItem = pObj->GetItem();
    // These forwarders swallow the exception the refused call raises, so their callers need no
    // handler.
    EXPECT_NO_THROW(pItem->SetViewStatus(1));
    EXPECT_NO_THROW(pItem->SetTransformID());
    EXPECT_NO_THROW(pItem->SetBlendFile(0, 0));
    EXPECT_FALSE(pItem->HasOutLine());
    LONG w = 11, h = 12;
    EXPECT_NO_THROW(pItem->GetImageSize(&w, &h));
    // The refused call must leave the caller's values as they were, just as it does when there is
    // no control at all.
    EXPECT_EQ(11, w);
    EXPECT_EQ(12, h);
    // Deletes the exception it catches, as MFC requires of whoever handles one, and reports only
    // whether there was one.
    const auto throws = [](auto call) {
        try {
            call();
        } catch (CException* e) {
            e->Delete();
            return true;
        }
        return false;
    };
    // In contrast to those above, these three let the exception through, so code that calls them
    // has to be ready to catch it.
    EXPECT_TRUE(throws([&] { pItem->CallMenuCom(27, 0, 0, 0); }));
    EXPECT_TRUE(throws([&] { pItem->GetImageFile(); }));
    EXPECT_TRUE(throws([&] { pItem->IsTransparent(); }));
}

TEST_F(Hosted, GroupSnapshotsCarryGeometryWithoutItems)
{
    CPalOleObj* pObj = AddPicture(CRect(10, 10, 10, 10), 40, 30);
    auto* pGroup = new CPalObj;
    pGroup->InitGroup(0, 0, 200, 200, &Paper());
    // InitGroup may leave the group without a list of children, so one is made when needed.
    if (!pGroup->m_pChildren)
        pGroup->m_pChildren = new CObList;
    // Taken off the page before the group receives it; listed in both places, the object would be
    // drawn and deleted twice.
    Paper().m_objects.RemoveAt(Paper().m_objects.Find(pObj));
    pGroup->m_pChildren->AddTail(pObj);
    Paper().m_objects.AddTail(pGroup);
    // Counts the document's client items, which is where a snapshot that created a control would
    // show up.
    const auto items = [&] {
        int n = 0;
        for (POSITION pos = Doc().GetStartPosition(); pos;)
            n += Doc().GetNextClientItem(pos) ? 1 : 0;
        return n;
    };
    const int before = items();
    CObList list;
    list.AddTail(pGroup);
    CObList* pSnaps = Doc().CopyObjects(&list);
    EXPECT_EQ(before, items());
    auto* pSnap = static_cast<CPalObj*>(pSnaps->GetHead());
    ASSERT_TRUE(pSnap->IsGroup());
    EXPECT_EQ(pObj->m_rect, static_cast<CPalObj*>(pSnap->m_pChildren->GetHead())->m_rect);
    delete pSnaps->RemoveHead();
    delete pSnaps;
    // Deleting the snapshot must not take the real child's item with it.
    EXPECT_EQ(before, items());
}

TEST_F(Hosted, ATextIsPaintedFromItsKeptRenderingAsItWasDrawnAfresh)
{
    struct Case {
        float zoom;
        double degrees;
        BOOL flipH;
        bool gradient;
        bool shadow;
    };
    // Each case joins settings that affect the rendering: zoom, turn, mirror, gradient and shadow,
    // both alone and combined.
    const Case cases[] = {{25.0f, 0, FALSE, false, false},   {100.0f, 0, FALSE, false, false},
                          {400.0f, 0, FALSE, false, false},  {100.0f, 0, FALSE, true, true},
                          {100.0f, 20, FALSE, false, true},  {400.0f, 33, TRUE, true, false},
                          {25.0f, 0, TRUE, false, true}};
    for (const Case& c : cases) {
        for (CPalObj* pOld : viewtest::ObjectsOf(Paper()))
            delete pOld;
        Paper().m_objects.RemoveAll();
        CPalOleObj* pObj = AddText(CRect(40, 30, 260, 400));
        pObj->SetAngle(c.degrees * 3.14159265358979 / 180.0);
        pObj->m_bFlipH = c.flipH;
        if (c.gradient) {
            pObj->m_effect.m_nFlags |= CEffect::kFlagFill;
            pObj->m_effect.m_nFillType = CEffect::kFillGradient;
            pObj->m_effect.m_fillGradient = _FillEffect{RGB(255, 0, 0), RGB(0, 0, 255), 0, 0, 0};
        }
        if (c.shadow) {
            pObj->m_effect.m_nFlags |= CEffect::kFlagShadow;
            pObj->m_effect.m_sizeShadow = CSize(6, 4);
            pObj->m_effect.m_crShadow = RGB(0, 160, 0);
        }
        View().SetZoom(c.zoom, FALSE, CRect(-1, -1, -1, -1));
        View().ScrollToCentre(150, 150);
        CDib first, kept, fresh;
        DrawObjects(first);
        // Kept only to compare addresses: the same pointer after the second paint means the
        // rendering was used again.
        const CDib* pRendered = pObj->m_pPicture;
        ASSERT_NE(nullptr, pRendered) << c.zoom << " " << c.degrees;
        DrawObjects(kept);
        // The second paint made nothing new, and shows what a fresh rendering shows.
        EXPECT_EQ(pRendered, pObj->m_pPicture) << c.zoom << " " << c.degrees;
        // Comes last because it frees the rendering that pRendered points to.
        DrawObjectsAfresh(fresh);
        EXPECT_EQ(0, Differences(first, kept)) << c.zoom << " " << c.degrees;
        EXPECT_EQ(0, Differences(fresh, kept)) << c.zoom << " " << c.degrees;
        // Guards the comparisons above, which three blank drawings would pass as well.
        EXPECT_GT(Inked(kept), 100) << c.zoom << " " << c.degrees;
    }
}

TEST_F(Hosted, ATextChangedAnyWayIsDrawnAnewNotFromItsOldRendering)
{
    CPalOleObj* pObj = AddText(CRect(40, 30, 260, 400));
    pObj->m_effect.m_nFlags |= CEffect::kFlagFill;
    pObj->m_effect.m_nFillType = CEffect::kFillColour;
    pObj->m_effect.m_crFill = RGB(200, 0, 0);
    // The control's own interface, as a caller that goes round the item would use it.
    const auto direct = [&](LONG code, LONG_PTR param) {
        COleDispatchDriver d;
        d.AttachDispatch(static_cast<LPDISPATCH>(pObj->GetItem()->GetControlDispatch(IID_IDispatch)));
        static const BYTE params[] = VTS_I4 VTS_PTR VTS_PTR VTS_PTR VTS_PTR;
        LONG result = 0;
        // The arguments travel through a variable argument list and are read back by the types in
        // params. A plain 0 would be passed as an int where a pointer-sized value is read, hence
        // the casts.
        d.InvokeHelper(textctl::DISPID_TextCommand, DISPATCH_METHOD, VT_I4, &result, params, static_cast<int>(code), param,
                       LONG_PTR(0), LONG_PTR(0), LONG_PTR(0));
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes add up: none is taken back, and each starts from the page the one before it
    // left. Reordering them alters what each is compared with.
    const Change changes[] = {
        {"fill colour", [&] { pObj->m_effect.m_crFill = RGB(0, 0, 200); }},
        {"gradient", [&] {
             pObj->m_effect.m_nFillType = CEffect::kFillGradient;
             pObj->m_effect.m_fillGradient = _FillEffect{RGB(0, 200, 0), RGB(200, 0, 200), 0, 0, 0};
         }},
        {"shadow", [&] {
             pObj->m_effect.m_nFlags |= CEffect::kFlagShadow;
             pObj->m_effect.m_sizeShadow = CSize(8, 8);
         }},
        {"narrower", [&] { pObj->SetRect(40, 30, 90, 400); }},
        {"wider", [&] { pObj->SetRect(40, 30, 300, 400); }},
        {"bold through the item", [&] { pObj->GetItem()->TextCommand(textctl::TXT_BOLD); }},
        {"larger, told by the control", [&] { direct(textctl::TXT_LARGER, 0); }},
        {"centred while open", [&] {
             // A change made while the control is open must still be seen after it is closed
             // again.
             ASSERT_TRUE(pObj->GetItem()->DoVerb(0, &View()));
             direct(textctl::TXT_SET_ALIGN, textctl::TXT_ALIGN_CENTER);
             pObj->GetItem()->Close(OLECLOSE_NOSAVE);
         }},
        {"aligned right", [&] { pObj->GetItem()->TextCommand(textctl::TXT_SET_ALIGN, textctl::TXT_ALIGN_RIGHT); }},
        {"zoom", [&] { View().SetZoom(150.0f, FALSE, CRect(-1, -1, -1, -1)); }},
        {"turned", [&] { pObj->SetAngle(0.4); }},
        {"flipped", [&] { pObj->Flip(TRUE, FALSE); }},
    };
    for (const Change& c : changes) {
        CDib before, after, fresh;
        DrawObjects(before);
        // Drawn twice so that the rendering is certainly kept, and the change meets an object that
        // would be painted from it.
        DrawObjects(before);
        c.apply();
        DrawObjects(after);
        DrawObjectsAfresh(fresh);
        // The two checks work together: this one fails if the old rendering is shown, or if the
        // change is not visible at all; the next fails if the new one is only partly up to date.
        EXPECT_GT(Differences(before, after), 0) << c.what;
        EXPECT_EQ(0, Differences(fresh, after)) << c.what;
    }
}

TEST_F(Hosted, APictureShowsAtEachZoomWhatAFreshPictureShowsAndAChangeAtOnce)
{
    // Left half red, right half blue, in fine stripes: a copy scaled for another size would show.
    const std::string path = mvtest::MakeTempDir("stripes") + "/s.bmp";
    CDib stripes;
    ASSERT_TRUE(stripes.InitDibData(24, 300, 200, 0));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            // Rows are stored from the bottom up, so row 199 - y is the one at height y from the
            // top. The three bytes of a pixel are blue, green and red.
            BYTE* p = stripes.RowBits(199 - y) + 3 * x;
            // Blocks 2 pixels wide and 3 high alternate between light and dark. At x = 10, y = 4
            // the sum is 5 + 1 = 6, which is even, so the pixel is dark, 120.
            const bool light = (x / 2 + y / 3) % 2 != 0;
            p[0] = x < 150 ? 0 : (light ? 250 : 120);
            p[1] = 0;
            p[2] = x < 150 ? (light ? 250 : 120) : 0;
        }
    ASSERT_TRUE(stripes.SaveDibData(path.c_str()));
    const CRect place(60, 50, 360, 250);
    const auto picture = [&] {
        CPalOleObj* pObj = AddHosted(place, CPalObj::kKindImage, imagectl::kImageProgID);
        EXPECT_TRUE(pObj->GetItem()->InitImageOcx(path.c_str(), FALSE, FALSE));
        // Set again after loading, so that both pictures compared below have exactly the same
        // rectangle whatever the loading did to it.
        pObj->SetRect(place.left, place.top, place.right, place.bottom);
        return pObj;
    };
    CPalOleObj* pObj = picture();
    // 100 comes back after two other zooms, which catches a scaled copy that was kept for one size
    // and used for another.
    for (const float zoom : {100.0f, 150.0f, 37.0f, 100.0f, 400.0f}) {
        View().SetZoom(zoom, FALSE, CRect(-1, -1, -1, -1));
        View().ScrollToCentre(200, 150);
        CDib kept, fresh;
        DrawObjects(kept);
        // The same picture made anew, alone on the page.
        Paper().m_objects.RemoveAll();
        CPalOleObj* pFresh = picture();
        DrawObjects(fresh);
        // The list is emptied without deleting pObj, which stays alive with whatever it has kept
        // and goes back on the page below. Only the fresh picture is deleted.
        Paper().m_objects.RemoveAll();
        delete pFresh;
        Paper().m_objects.AddTail(pObj);
        EXPECT_GT(Inked(kept), 1000) << zoom;
        EXPECT_EQ(0, Differences(kept, fresh)) << zoom;
    }
    // Flipped by its control as the flip command does: the left edge turns blue at once.
    View().SetZoom(100.0f, FALSE, CRect(-1, -1, -1, -1));
    View().ScrollToCentre(200, 150);
    CDib before, after;
    DrawObjects(before);
    // Page point (80, 150), 20 units inside the left edge and halfway down, so it lies well within
    // the red half.
    const CPoint left = ToClient(CPoint(place.left + 20, place.top + 100));
    EXPECT_EQ(0, GetBValue(AtClient(before, left)));
    // The control is opened for the command and closed without saving; the flip must show in the
    // next drawing even so.
    pObj->DoPrimaryVerb(&View());
    pObj->CallMenuCom(11);
    pObj->CloseWithoutSaving();
    DrawObjects(after);
    // The darker stripes have 120 in the blue byte, so a limit of 100 holds on whichever stripe
    // the point falls.
    EXPECT_GT(GetBValue(AtClient(after, left)), 100);
    EXPECT_EQ(0, GetRValue(AtClient(after, left)));
}

} // namespace
