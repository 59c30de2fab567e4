// Controls embedded in a document: activation in place inside a view, drawing of an inactive
// item from its recording, events, and saving the document with its items.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/Afx.h"
#include "platform/ole/ClientItem.h"
#include "platform/ole/Control.h"
#include "tests/common/TestSupport.h"
#include "tests/ole/OleTestSupport.h"

namespace controltest {

namespace ocx = testocx;
namespace fs = std::filesystem;

// Exercises controls hosted in two ways: as items of a document shown in a view, and as child
// windows of a plain window. The Host fixture joins frame, view and document; its tests create
// items with NewItem, activate them with DoVerb, and judge the outcome by item state, the
// control's own flags, the window tree and pixels read back. Saved documents are checked through a
// listing of the compound file or by their bytes. The Dialog fixture has just a window, on which
// COleControlSite or CWnd::CreateControl puts the controls. Modal messages are caught by a hook,
// so a failing save can be tested unattended.
class CTestDoc : public COleDocument {
public:
    // Compound file mode gives the document the root storage in which each item saves to a storage
    // of its own.
    CTestDoc() { EnableCompoundFile(); }
};

// CView leaves OnDraw pure, so even a view that paints nothing has to define it.
class CTestView : public CView {
public:
    void OnDraw(CDC*) override {}
};

// Plays the container's part for one item: it supplies the position, accepts the position the
// control asks for, and notes the change notifications it receives.
class CTestItem : public COleClientItem {
    DECLARE_SERIAL(CTestItem)
public:
    // The document defaults to null because the serialization macros need a constructor without
    // arguments to make an item while loading.
    explicit CTestItem(COleDocument* pDoc = nullptr) : COleClientItem(pDoc) {}
    void OnGetItemPosition(CRect& r) override { r = m_pos; }
    BOOL OnChangeItemPosition(const CRect& r) override
    {
        // Stored before the base class acts, so that a call to OnGetItemPosition from there
        // already gets the new rectangle.
        m_pos = r;
        return COleClientItem::OnChangeItemPosition(r);
    }
    void OnChange(OLE_NOTIFICATION nCode, DWORD dwParam) override
    {
        changes.push_back({nCode, dwParam});
        // Passed on after it is noted, so the normal handling of a change still takes place.
        COleClientItem::OnChange(nCode, dwParam);
    }
    // The item is 80 by 40 pixels, a size the activation test compares with the control's client
    // area.
    CRect m_pos{10, 20, 90, 60};
    std::vector<std::pair<int, DWORD>> changes;
};

// The class name given here is written to the archive with the item, and the save test looks for
// it in the stream.
IMPLEMENT_SERIAL(CTestItem, COleClientItem, 0)

// A frame window with one view, the place where items are activated.
class Host : public oletest::RegisteredModule {
protected:
    // The frame comes first because it is the parent of the view, and the document must be ready
    // before NewItem can add to it.
    void SetUp() override
    {
        oletest::RegisteredModule::SetUp();
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                                     nullptr));
        m_view = new CTestView; // a view frees itself with its window
        ASSERT_TRUE(
            m_view->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &m_frame, 1));
        ASSERT_TRUE(m_doc.OnNewDocument());
        CLSID clsid;
        ASSERT_EQ(S_OK, CLSIDFromProgID(ocx::kProgID, &clsid));
        m_clsid = clsid;
        // Keeps a message box from waiting for a user: the text is kept for the test and the
        // answer is OK. The hook captures this fixture, so it must not outlive it.
        MvSetModalHook([this](MvModalQuestion& q) {
            m_messages.push_back(q.text.str());
            return IDOK;
        });
    }
    void TearDown() override
    {
        MvSetModalHook(nullptr);
        // Items may still be active in the view, so they go before the frame; destroying the frame
        // then takes the view with it.
        m_doc.DeleteContents();
        m_frame.DestroyWindow();
    }
    // The item belongs to the document, whose DeleteContents frees it, so tests need not delete
    // it. If creation fails the test is marked as failed but the item is still returned.
    CTestItem* NewItem()
    {
        auto* item = new CTestItem(&m_doc);
        EXPECT_TRUE(item->CreateNewItem(m_clsid));
        return item;
    }
    static void Call(COleClientItem* item, DISPID id, LONG a)
    {
        COleDispatchDriver d;
        IDispatch* disp = nullptr;
        ASSERT_EQ(S_OK, item->m_lpObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)));
        // The driver takes over the reference from QueryInterface and releases it when it goes out
        // of scope, so there is no Release here.
        d.AttachDispatch(disp);
        static const BYTE oneLong[] = VTS_I4;
        d.InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr, oneLong, a);
    }
    // Asks the control itself which parts of its activation it has been through. EXPECT is used
    // because a function that returns a value cannot contain a fatal assertion.
    static LONG Flags(COleClientItem* item)
    {
        COleDispatchDriver d;
        IDispatch* disp = nullptr;
        EXPECT_EQ(S_OK, item->m_lpObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)));
        d.AttachDispatch(disp);
        LONG flags = 0;
        d.InvokeHelper(ocx::DISPID_GetFlags, DISPATCH_METHOD, VT_I4, &flags, nullptr);
        return flags;
    }
    // Draws the item into a white picture of w x h at rect and gives the picture's context.
    static COLORREF DrawAndRead(COleClientItem* item, const CRect& rect, int x, int y)
    {
        CDC mem;
        EXPECT_TRUE(mem.CreateCompatibleDC(nullptr));
        CBitmap bmp;
        EXPECT_TRUE(bmp.CreateBitmap(200, 120, 1, 32, nullptr));
        CBitmap* old = mem.SelectObject(&bmp);
        // On a white ground, a pixel the item did not touch reads as white.
        mem.FillSolidRect(0, 0, 200, 120, RGB(255, 255, 255));
        EXPECT_TRUE(item->Draw(&mem, rect));
        COLORREF c = mem.GetPixel(x, y);
        // The bitmap is destroyed before the device context, being declared after it, so it must
        // be deselected first.
        mem.SelectObject(old);
        return c;
    }

    CWnd m_frame;
    // Not owned: the window's destruction frees the view.
    CTestView* m_view = nullptr;
    CTestDoc m_doc;
    CLSID m_clsid = GUID_NULL;
    std::vector<std::string> m_messages;
};

// Walks one item from loaded to UI-active, down to active and back to loaded, checking state,
// flags and windows at each stop, and then draws it without a window.
TEST_F(Host, AnItemGoesFromLoadedToUIActiveAndBackAndIsDrawnFromItsRecordingWhileInactive)
{
    CTestItem* item = NewItem();
    EXPECT_EQ(COleClientItem::loadedState, item->GetItemState());
    EXPECT_EQ(ocx::kFlagSite, Flags(item)); // client site set first, no window yet
    EXPECT_EQ(nullptr, m_view->GetWindow(GW_CHILD));

    ASSERT_TRUE(item->DoVerb(OLEIVERB_PRIMARY, m_view));
    EXPECT_EQ(COleClientItem::activeUIState, item->GetItemState());
    EXPECT_EQ(item, m_doc.GetInPlaceActiveItem(m_view));
    // The tool bar flag belongs to the UI-active state: it is absent when the item is merely
    // active, further down.
    EXPECT_EQ(ocx::kFlagSite | ocx::kFlagWindow | ocx::kFlagToolBars, Flags(item));
    // The control's window sits inside a window placed where the container wants it, so that
    // the container's window is the control's grandparent.
    CWnd* place = m_view->GetWindow(GW_CHILD);
    ASSERT_NE(nullptr, place);
    CWnd* ctl = place->GetWindow(GW_CHILD);
    ASSERT_NE(nullptr, ctl);
    ASSERT_NE(nullptr, dynamic_cast<COleControl*>(ctl));
    EXPECT_EQ(m_view, ctl->GetParent()->GetParent());
    CRect placed;
    place->GetWindowRect(&placed);
    m_view->ScreenToClient(&placed);
    // UI-active, it carries the control's hatched border around that place.
    EXPECT_EQ(5, MvGetFrameBorder(ctl->m_hWnd));
    // The border lies outside the item's place: (10, 20, 90, 60) grows by 5 on each side to (5,
    // 15, 95, 65).
    CRect bordered(item->m_pos);
    bordered.InflateRect(5, 5);
    EXPECT_EQ(bordered, placed);
    CRect inside;
    ctl->GetClientRect(&inside);
    // The client area keeps the 80 by 40 pixels of the item, so the border costs the control no
    // room.
    EXPECT_EQ(item->m_pos.Size(), inside.Size());

    // While active the control paints its own window.
    Call(item, ocx::DISPID_SetColor, RGB(0, 160, 0));
    // Forces the pending paint now, since the pixel is read straight from the window.
    ctl->UpdateWindow();
    {
        // The block gives the window's device context back before the item is deactivated and the
        // window goes.
        CClientDC dc(ctl);
        EXPECT_EQ(RGB(0, 160, 0), dc.GetPixel(5, 5));
    }

    item->DeactivateUI();
    // Losing the user interface takes the border and the tool bars away but leaves the window,
    // which shrinks back to the item's exact place.
    EXPECT_EQ(COleClientItem::activeState, item->GetItemState());
    EXPECT_EQ(0, MvGetFrameBorder(ctl->m_hWnd));
    place->GetWindowRect(&placed);
    m_view->ScreenToClient(&placed);
    EXPECT_EQ(item->m_pos, placed);
    EXPECT_EQ(ocx::kFlagSite | ocx::kFlagWindow, Flags(item));
    item->Deactivate();
    EXPECT_EQ(COleClientItem::loadedState, item->GetItemState());
    EXPECT_EQ(nullptr, m_doc.GetInPlaceActiveItem(m_view));
    // Full deactivation removes the outer window too, and with it the control's window inside.
    EXPECT_EQ(nullptr, m_view->GetWindow(GW_CHILD));

    // Inactive: the item is drawn scaled to the rectangle the container chooses.
    const CRect at(20, 30, 120, 80);
    // The first two points lie just inside opposite corners of (20, 30, 120, 80), the next two
    // just outside its left and right edges. Together they show that the drawing fills the
    // rectangle and does not spill over.
    EXPECT_EQ(RGB(0, 160, 0), DrawAndRead(item, at, 21, 31));
    EXPECT_EQ(RGB(0, 160, 0), DrawAndRead(item, at, 118, 78));
    EXPECT_EQ(RGB(255, 255, 255), DrawAndRead(item, at, 19, 31));
    EXPECT_EQ(RGB(255, 255, 255), DrawAndRead(item, at, 121, 50));

    // A change while inactive shows at the next drawing.
    Call(item, ocx::DISPID_SetColor, RGB(200, 0, 0));
    EXPECT_EQ(RGB(200, 0, 0), DrawAndRead(item, at, 60, 50));
}

TEST_F(Host, ExtentChangesReachTheContainerAndMovesAreNegotiated)
{
    CTestItem* item = NewItem();
    CSize ext;
    ASSERT_TRUE(item->GetCachedExtent(&ext));
    // Extents are in hundredths of a millimetre, 2540 to the inch, and the control starts at 40 by
    // 20 pixels. At 96 pixels to the inch that gives 1058 by 529.
    EXPECT_EQ(CSize(MulDiv(40, 2540, 96), MulDiv(20, 2540, 96)), ext);
    // Forgets what creation reported, so that the notification found below comes from the resize.
    item->changes.clear();
    COleDispatchDriver d;
    IDispatch* disp = nullptr;
    ASSERT_EQ(S_OK, item->m_lpObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)));
    d.AttachDispatch(disp);
    static const BYTE twoLongs[] = VTS_I4 VTS_I4;
    // 96 by 48 pixels are one inch by half an inch, hence the extent of 2540 by 1270 expected
    // below.
    d.InvokeHelper(ocx::DISPID_SetPixelSize, DISPATCH_METHOD, VT_EMPTY, nullptr, twoLongs, 96, 48);
    ASSERT_FALSE(item->changes.empty());
    EXPECT_EQ(OLE_CHANGED, item->changes.front().first);
    ASSERT_TRUE(item->GetCachedExtent(&ext));
    EXPECT_EQ(CSize(2540, 1270), ext);
    EXPECT_TRUE(m_doc.IsModified());

    // The control asks for a new place while active; the item grants it and moves the window.
    ASSERT_TRUE(item->DoVerb(OLEIVERB_PRIMARY, m_view));
    CWnd* place = m_view->GetWindow(GW_CHILD);
    ASSERT_NE(nullptr, place);
    CWnd* inner = place->GetWindow(GW_CHILD);
    COleControl* control = dynamic_cast<COleControl*>(inner);
    ASSERT_NE(nullptr, control);
    const CRect wanted(30, 40, 130, 90);
    // The request travels from the control through its site to OnChangeItemPosition, which is why
    // m_pos holds the wanted rectangle afterwards.
    EXPECT_TRUE(control->SetRectInContainer(&wanted));
    EXPECT_EQ(wanted, item->m_pos);
    CRect now;
    // The control gets back the rectangle it asked for, without the border it wears while
    // UI-active.
    ASSERT_TRUE(control->GetRectInContainer(&now));
    EXPECT_EQ(wanted, now);
    CRect inside;
    control->GetClientRect(&inside);
    EXPECT_EQ(wanted.Size(), inside.Size());
    item->Close(OLECLOSE_NOSAVE);
    EXPECT_EQ(COleClientItem::loadedState, item->GetItemState());
}

TEST_F(Host, AnEventFiredInsideAMethodReachesTheItemsSinkBeforeTheCallReturns)
{
    CTestItem* item = NewItem();
    // The container's search for the default source interface, on the control it hosts.
    IID source = GUID_NULL;
    ASSERT_EQ(S_OK, AfxOleGetDefaultSourceIID(item->m_lpObject, &source));
    ASSERT_EQ(ocx::IID_DTestOcxEvents, source);

    IConnectionPointContainer* cpc = nullptr;
    ASSERT_EQ(S_OK, item->m_lpObject->QueryInterface(IID_IConnectionPointContainer,
                                                     reinterpret_cast<void**>(&cpc)));
    IConnectionPoint* cp = nullptr;
    ASSERT_EQ(S_OK, cpc->FindConnectionPoint(source, &cp));
    // The connection point holds a reference of its own, so the container interface can go at
    // once.
    cpc->Release();
    // Made for the interface just found, since Advise refuses a sink that does not answer for it.
    auto* sink = new oletest::RecordingSink(source);
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, cp->Advise(sink, &cookie));
    COLORREF colorWhenFired = 0;
    // Asks the control for its colour in the middle of the event, which shows whether the event
    // comes before or after the change.
    sink->onEvent = [&](const oletest::SeenEvent&) {
        COleDispatchDriver d;
        IDispatch* disp = nullptr;
        item->m_lpObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp));
        d.AttachDispatch(disp);
        LONG c = 0;
        d.InvokeHelper(ocx::DISPID_GetColor, DISPATCH_METHOD, VT_I4, &c, nullptr);
        colorWhenFired = static_cast<COLORREF>(c);
    };
    Call(item, ocx::DISPID_SetColor, RGB(1, 2, 3));
    ASSERT_EQ(1u, sink->events.size());
    EXPECT_EQ(ocx::DISPID_Operation, sink->events[0].dispid);
    // Blue is the colour a new control starts with, so the handler still sees it although RGB(1,
    // 2, 3) is on its way in.
    EXPECT_EQ(RGB(0, 0, 255), colorWhenFired); // fired before the change, as the control does

    // An event fired with arguments its declaration does not have reaches nobody and the caller
    // hears of it.
    IDispatch* disp = nullptr;
    ASSERT_EQ(S_OK, item->m_lpObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)));
    // This constructor takes the reference over, as AttachDispatch does.
    COleDispatchDriver d(disp);
    // The failure inside the control crosses the dispatch call as an error code, and the driver
    // turns it into an exception that must be freed with Delete.
    try {
        d.InvokeHelper(ocx::DISPID_FireMismatched, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
        ADD_FAILURE() << "a mismatched event was fired";
    } catch (COleDispatchException* e) {
        EXPECT_EQ(DISP_E_TYPEMISMATCH, e->m_scError);
        e->Delete();
    }
    // Still the one event from SetColor: the mismatched one was stopped before it reached the
    // sink.
    EXPECT_EQ(1u, sink->events.size());

    EXPECT_EQ(S_OK, cp->Unadvise(cookie));
    cp->Release();
    sink->Release();
}

// Gives a 32-bit value as hex digits in the order its bytes have in the file, lowest first: 2
// becomes "02000000". The buffer holds eight digits and the closing zero.
std::string LE32(DWORD v)
{
    char b[9];
    std::snprintf(b, sizeof b, "%02x%02x%02x%02x", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
    return b;
}

// Saves two items of different colour and compares the listing of the file with the exact bytes
// each item's state should have.
TEST_F(Host, ADocumentWithTwoItemsIsSavedAsContentsAndOneStorageEach)
{
    CTestItem* first = NewItem();
    CTestItem* second = NewItem();
    Call(first, ocx::DISPID_SetColor, RGB(10, 20, 30));
    Call(second, ocx::DISPID_SetColor, RGB(40, 50, 60));
    ASSERT_TRUE(first->IsModified());
    std::string path = mvtest::MakeTempDir("doc") + "/two.orv";
    ASSERT_TRUE(m_doc.OnSaveDocument(path.c_str()));
    EXPECT_TRUE(m_messages.empty());
    EXPECT_FALSE(first->IsModified());

    const std::string clsid = "7A4D2E51-1C3B-4F60-8D92-0B5E44A13C27";
    // A control's state is five 32-bit values: version, width, height, a zero and the colour.
    // RGB(10, 20, 30) ends it with "0a141e00", and the width of 1058 appears as "22040000".
    auto state = [&](COLORREF color) {
        return LE32(ocx::kStateVersion) + LE32(MulDiv(40, 2540, 96)) + LE32(MulDiv(20, 2540, 96)) + LE32(0) +
               LE32(color);
    };
    std::string listing = oletest::ListWithOlefile(path);
    EXPECT_NE(std::string::npos, listing.find("storage Embedding 1 " + clsid +
                                              "\n"
                                              "stream Embedding 1/Contents " +
                                              state(RGB(10, 20, 30)) +
                                              "\n"
                                              "storage Embedding 2 " +
                                              clsid +
                                              "\n"
                                              "stream Embedding 2/Contents " +
                                              state(RGB(40, 50, 60)) + "\n"))
        << listing;
    // "Contents": the count of items, then each item's record naming its class.
    ASSERT_EQ(0u, listing.find("stream Contents " + LE32(2))) << listing;
    // Just the first line is searched, so that the class name has to be in the Contents stream and
    // not in some other part of the file.
    std::string contentsHex = listing.substr(0, listing.find('\n'));
    std::string className = "CTestItem";
    std::string classHex;
    // The listing shows bytes as hex, so the name is turned into hex as well; it begins with "43"
    // for the letter C.
    for (unsigned char c : className) {
        char b[3];
        std::snprintf(b, sizeof b, "%02x", c);
        classHex += b;
    }
    EXPECT_NE(std::string::npos, contentsHex.find(classHex));

    // An item removed before the next save leaves no storage behind.
    second->Delete();
    ASSERT_TRUE(m_doc.OnSaveDocument(path.c_str()));
    listing = oletest::ListWithOlefile(path);
    // The count falls to one, and the storage the earlier save wrote under the second item's name
    // is gone from the same file.
    EXPECT_EQ(0u, listing.find("stream Contents " + LE32(1)));
    EXPECT_EQ(std::string::npos, listing.find("Embedding 2"));
}

// Makes a save fail in two ways, first when the file cannot be created and then in the middle of
// writing. Each time the user gets one message.
TEST_F(Host, AFailedSaveIsReportedAndKeepsTheEarlierFile)
{
    NewItem();
    std::string dir = mvtest::MakeTempDir("fail");
    // As root no folder is unwritable, so the target lies under a regular file.
    std::string plain = dir + "/plain";
    ASSERT_TRUE(mvtest::WriteFile(plain, "x"));
    EXPECT_FALSE(m_doc.OnSaveDocument((plain + "/doc.orv").c_str()));
    ASSERT_EQ(1u, m_messages.size());
    // The message names the file, once.
    const std::string target = plain + "/doc.orv";
    const size_t at = m_messages[0].find(target);
    EXPECT_NE(std::string::npos, at) << m_messages[0];
    // The second search starts behind the first hit, so it would find a repeated name.
    EXPECT_EQ(std::string::npos, m_messages[0].find(target, at + target.size())) << m_messages[0];

    // Halfway: a file-size limit cuts the new file short.
    std::string path = dir + "/doc.orv";
    ASSERT_TRUE(m_doc.OnSaveDocument(path.c_str()));
    // These bytes of a good save are what the failed one must leave in place.
    const std::string before = mvtest::ReadFile(path);
    CTestItem* big = NewItem();
    Call(big, ocx::DISPID_SetColor, RGB(7, 7, 7));
    // Sixty more items make the new file far larger than the old one, so the limit below is sure
    // to be reached.
    for (int i = 0; i < 60; ++i)
        NewItem();
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    // Room for the old size and 512 bytes more, so that writing begins normally and fails on the
    // way.
    small.rlim_cur = before.size() + 512;
    // By default this signal ends the process when the limit is passed. Ignored, it lets the write
    // return an error that the save can report.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    // The document now has another path in mind only if told: save to the same file.
    BOOL saved = m_doc.OnSaveDocument(path.c_str());
    // Limit and signal handler are restored before the checks, so that a failing check cannot
    // leave the limit on for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(2u, m_messages.size());
    // Nothing counts as saved: the document and its changed items still say so.
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_TRUE(big->IsModified());
    // The earlier file is unchanged byte for byte, so the cut-short data never took its place.
    EXPECT_EQ(before, mvtest::ReadFile(path));
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(dir))
        left.push_back(e.path().filename().string());
    // Directory order is not defined, hence the sort. The exact list also shows that no temporary
    // file stays behind.
    std::sort(left.begin(), left.end());
    EXPECT_EQ((std::vector<std::string>{"doc.orv", "plain"}), left);
}

// Closes the same changed item twice, first refusing to save and then saving if changed, and looks
// in the root storage after each.
TEST_F(Host, ClosingSavesAModifiedItemOnlyWhenAsked)
{
    CTestItem* item = NewItem();
    ASSERT_TRUE(item->DoVerb(OLEIVERB_PRIMARY, m_view));
    Call(item, ocx::DISPID_SetColor, RGB(9, 9, 9));
    item->Close(OLECLOSE_NOSAVE);
    EXPECT_EQ(COleClientItem::loadedState, item->GetItemState());
    std::vector<CString> streams, storages;
    m_doc.m_lpRootStg->GetElementNames(&streams, &storages);
    EXPECT_TRUE(storages.empty());
    // The change has been kept nowhere but in the running object, so the item still counts as
    // modified.
    EXPECT_TRUE(item->IsModified());

    ASSERT_TRUE(item->DoVerb(OLEIVERB_PRIMARY, m_view));
    // Cleared so that the flag found set at the end can come only from what happens after this
    // line.
    m_doc.SetModifiedFlag(FALSE);
    item->Close(OLECLOSE_SAVEIFDIRTY);
    m_doc.m_lpRootStg->GetElementNames(&streams, &storages);
    // Closing wrote the item's storage into the document's root storage without any save of the
    // document.
    EXPECT_EQ((std::vector<CString>{"Embedding 1"}), storages);
    EXPECT_FALSE(item->IsModified());
    EXPECT_TRUE(m_doc.IsModified()); // saved into the document, which has yet to reach its file
}

// A failed creation must leave an item that can be held, asked to activate and saved around
// without trouble.
TEST_F(Host, AClassThatIsNotRegisteredLeavesAnEmptyItem)
{
    auto* item = new CTestItem(&m_doc);
    const CLSID nobody = {0x01010101, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_FALSE(item->CreateNewItem(nobody));
    EXPECT_EQ(COleClientItem::emptyState, item->GetItemState());
    EXPECT_TRUE(item->IsBlank());
    // There is no object to activate, so the verb fails and the item stays empty.
    EXPECT_FALSE(item->DoVerb(OLEIVERB_PRIMARY, m_view));
    std::string path = mvtest::MakeTempDir("blank") + "/b.orv";
    ASSERT_TRUE(m_doc.OnSaveDocument(path.c_str()));
    // The whole listing is compared: a blank item is neither counted in Contents nor given a
    // storage.
    EXPECT_EQ("stream Contents " + LE32(0) + "\n", oletest::ListWithOlefile(path));
}

} // namespace controltest

namespace controltest {

// A control made as a child window of a dialog-like window, by ProgID and by class id.
class Dialog : public oletest::RegisteredModule {
protected:
    void SetUp() override
    {
        oletest::RegisteredModule::SetUp();
        ASSERT_TRUE(m_dlg.CreateEx(0, nullptr, "dialog", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                   nullptr));
    }
    // Sites and controls are locals of the tests, so they are gone before the window is destroyed
    // here.
    void TearDown() override { m_dlg.DestroyWindow(); }
    CWnd m_dlg;
};

TEST_F(Dialog, ControlsAreChildWindowsMadeByProgIDAndByClassID)
{
    CLSID byProgID = GUID_NULL;
    ASSERT_EQ(S_OK, CLSIDFromProgID(ocx::kProgID, &byProgID));
    // Each site stands for one control on the window and is the object through which calls are
    // sent to it.
    COleControlSite first(&m_dlg), second(&m_dlg);
    ASSERT_EQ(S_OK,
              first.CreateControl(byProgID, "first", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 40), 1001));
    ASSERT_EQ(S_OK, second.CreateControl(ocx::CLSID_TestOcx, "second", WS_CHILD | WS_VISIBLE,
                                         CRect(100, 10, 180, 70), 1002));
    CWnd* a = m_dlg.GetDlgItem(1001);
    CWnd* b = m_dlg.GetDlgItem(1002);
    // The same window object comes from the site and from the lookup by id, not merely the same
    // handle.
    ASSERT_EQ(first.GetControlWnd(), a);
    ASSERT_EQ(second.GetControlWnd(), b);
    EXPECT_EQ(&m_dlg, a->GetParent());
    CRect r;
    b->GetWindowRect(&r);
    m_dlg.ScreenToClient(&r);
    EXPECT_EQ(CRect(100, 10, 180, 70), r);

    // Calls through the site reach the right control and show in its window.
    static const BYTE oneLong[] = VTS_I4;
    second.InvokeHelper(ocx::DISPID_SetColor, DISPATCH_METHOD, VT_EMPTY, nullptr, oneLong, RGB(250, 128, 0));
    // Both windows are painted before reading, so that neither pixel shows an outdated state.
    b->UpdateWindow();
    a->UpdateWindow();
    {
        CClientDC dcb(b), dca(a);
        EXPECT_EQ(RGB(250, 128, 0), dcb.GetPixel(3, 3));
        // The first control keeps its starting blue, which shows that the call through the second
        // site went to the second control alone.
        EXPECT_EQ(RGB(0, 0, 255), dca.GetPixel(3, 3));
    }
    LONG flags = 0;
    first.InvokeHelper(ocx::DISPID_GetFlags, DISPATCH_METHOD, VT_I4, &flags, nullptr);
    // A child window's control takes its user interface from creation, without a hatched border:
    // its window is exactly where the dialog put it.
    EXPECT_EQ(ocx::kFlagSite | ocx::kFlagWindow | ocx::kFlagToolBars, flags);
    EXPECT_EQ(0, MvGetFrameBorder(b->m_hWnd));
    b->GetClientRect(&r);
    // (100, 10, 180, 70) is 80 by 60 pixels, and all of it is client area.
    EXPECT_EQ(CRect(0, 0, 80, 60), r);

    first.DestroyControl();
    EXPECT_EQ(nullptr, m_dlg.GetDlgItem(1001));
    // Destroying one control leaves its neighbour on the same window untouched.
    EXPECT_NE(nullptr, m_dlg.GetDlgItem(1002));
}

TEST_F(Dialog, AClassThatIsNotRegisteredMakesNoWindow)
{
    COleControlSite site(&m_dlg);
    const CLSID nobody = {0x02020202, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(REGDB_E_CLASSNOTREG,
              site.CreateControl(nobody, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), 5));
    EXPECT_EQ(nullptr, site.GetControlWnd());
    EXPECT_EQ(nullptr, m_dlg.GetWindow(GW_CHILD));
    // Without a control there is nothing to call, so the helper throws whatever the number passed;
    // the exception object must be freed with Delete.
    try {
        site.InvokeHelper(1, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
        ADD_FAILURE() << "a call without a control";
    } catch (COleException* e) {
        e->Delete();
    }
}

} // namespace controltest

namespace controltest {

// Copies of items through an archive in memory, as page objects are copied.
TEST_F(Host, AnItemCopiedThroughAnArchiveInMemoryGetsAnObjectOfItsOwn)
{
    CTestItem* original = NewItem();
    Call(original, ocx::DISPID_SetColor, RGB(30, 200, 90));
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // The item finds the document it belongs to through the archive, on storing and again on
        // loading.
        ar.m_pDocument = &m_doc;
        // The cast selects the operator that takes an object pointer, which writes the class along
        // with the data so that loading can create the right type.
        ar << static_cast<const CObject*>(original);
        // Flushes what the archive still buffers, which must happen before the file is read from
        // its start.
        ar.Close();
    }
    file.SeekToBegin();
    CObject* loaded = nullptr;
    {
        CArchive ar(&file, CArchive::load);
        ar.m_pDocument = &m_doc;
        ar >> loaded;
        ar.Close();
    }
    auto* copy = dynamic_cast<CTestItem*>(loaded);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(&m_doc, copy->GetDocument());
    // The copy takes a fresh number in the same document, so the two items do not share a storage
    // name.
    EXPECT_NE(original->GetItemNumber(), copy->GetItemNumber());
    ASSERT_FALSE(copy->IsBlank());
    EXPECT_NE(original->m_lpObject, copy->m_lpObject);
    const CRect at(0, 0, 40, 20);
    EXPECT_EQ(RGB(30, 200, 90), DrawAndRead(copy, at, 5, 5));
    // Recolouring the copy and drawing both shows that no state is shared: the original keeps its
    // green.
    Call(copy, ocx::DISPID_SetColor, RGB(1, 1, 1));
    EXPECT_EQ(RGB(30, 200, 90), DrawAndRead(original, at, 5, 5));
    EXPECT_EQ(RGB(1, 1, 1), DrawAndRead(copy, at, 5, 5));
}

// Stores one good record, then loads broken versions of it; each has to end in an exception.
TEST_F(Host, ADamagedItemRecordFailsToLoadWithoutHarm)
{
    CTestItem* original = NewItem();
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = &m_doc;
        ar << static_cast<const CObject*>(original);
        ar.Close();
    }
    const UINT length = static_cast<UINT>(file.GetLength());
    std::vector<BYTE> bytes(length);
    file.SeekToBegin();
    file.Read(bytes.data(), length);
    // Cut short at several places, and with the object's state spoilt.
    std::vector<std::vector<BYTE>> damaged;
    // The cuts leave a quarter, a half, and all but the last eight bytes.
    for (UINT keep : {length / 4, length / 2, length - 8})
        damaged.emplace_back(bytes.begin(), bytes.begin() + keep);
    std::vector<BYTE> spoilt = bytes;
    // Changes the 500 bytes from 600 to 100 before the end, since XOR with a non-zero value alters
    // each byte. The record has to be longer than 600 bytes, as the indexes are unsigned.
    for (UINT i = length - 600; i < length - 100; ++i)
        spoilt[i] ^= 0x5A;
    damaged.push_back(spoilt);
    for (auto& d : damaged) {
        // The memory file reads the vector's own buffer, so the vector has to stay unchanged while
        // the archive is in use.
        CMemFile in(d.data(), static_cast<UINT>(d.size()));
        CArchive ar(&in, CArchive::load);
        ar.m_pDocument = &m_doc;
        CObject* loaded = nullptr;
        bool failed = false;
        try {
            ar >> loaded;
        } catch (CException* e) {
            failed = true;
            e->Delete();
        }
        // After a failed load Abort shuts the archive without throwing, where a normal close might
        // raise a further error.
        ar.Abort();
        EXPECT_TRUE(failed) << "loaded " << d.size() << " of " << length << " bytes";
        // An object that was handed over in spite of the damage is removed from the document
        // again.
        if (loaded)
            static_cast<COleClientItem*>(loaded)->Delete();
    }
    // The damaged loads share the original's document, so the original is checked for having come
    // through them whole.
    EXPECT_FALSE(original->IsBlank());
}

} // namespace controltest

namespace controltest {

// An item that behaves as the editor's page-object items do: activating it closes any other
// item active in the view, and losing the user interface deactivates an inside-out control
// completely, from inside the control's own notification.
class CPageLikeItem : public CTestItem {
public:
    using CTestItem::CTestItem;
    void OnActivate() override
    {
        // The active item may already be this one, hence the comparison. The other is closed
        // before the base class activates this one, so the two are not active together.
        if (COleClientItem* other = GetDocument()->GetInPlaceActiveItem(GetActiveView()))
            if (other != this)
                other->Close(OLECLOSE_NOSAVE);
        CTestItem::OnActivate();
    }
    void OnDeactivateUI(BOOL bUndoable) override
    {
        CTestItem::OnDeactivateUI(bUndoable);
        DWORD misc = 0;
        // The object is tested first because the notification may come when the item has none. A
        // control that reports itself as inside-out is hidden before the full deactivation.
        if (m_lpObject && SUCCEEDED(m_lpObject->GetMiscStatus(DVASPECT_CONTENT, &misc)) &&
            (misc & OLEMISC_INSIDEOUT))
            DoVerb(OLEIVERB_HIDE, nullptr);
        Deactivate();
    }
};

// Drives two such items through one view. Their callbacks run inside calls that are still in
// progress, so the item's state has to come out right once those calls return.
TEST_F(Host, DeactivationFromInsideTheControlsNotificationEndsInTheLoadedState)
{
    auto* a = new CPageLikeItem(&m_doc);
    auto* b = new CPageLikeItem(&m_doc);
    ASSERT_TRUE(a->CreateNewItem(m_clsid));
    ASSERT_TRUE(b->CreateNewItem(m_clsid));
    // Placed to the right of a, which spans 10 to 90, so that the two windows would not overlap.
    b->m_pos = CRect(150, 20, 230, 60);

    ASSERT_TRUE(a->DoVerb(OLEIVERB_PRIMARY, m_view));
    EXPECT_EQ(COleClientItem::activeUIState, a->GetItemState());
    // Activating b closes a first.
    ASSERT_TRUE(b->DoVerb(OLEIVERB_PRIMARY, m_view));
    EXPECT_EQ(COleClientItem::loadedState, a->GetItemState());
    EXPECT_EQ(COleClientItem::activeUIState, b->GetItemState());
    EXPECT_EQ(b, m_doc.GetInPlaceActiveItem(m_view));
    EXPECT_EQ(ocx::kFlagSite | ocx::kFlagWindow | ocx::kFlagToolBars, Flags(b));

    // Asking for the loss of the user interface alone ends in the loaded state here, because the
    // override carries on to hide and deactivate.
    b->DeactivateUI();
    EXPECT_EQ(COleClientItem::loadedState, b->GetItemState());
    EXPECT_EQ(ocx::kFlagSite, Flags(b));
    EXPECT_EQ(nullptr, m_view->GetWindow(GW_CHILD));
    EXPECT_EQ(nullptr, m_doc.GetInPlaceActiveItem(m_view));
}

TEST_F(Host, ReleasingAnItemThatIsUIActiveClosesItFirst)
{
    CTestItem* item = NewItem();
    ASSERT_TRUE(item->DoVerb(OLEIVERB_PRIMARY, m_view));
    ASSERT_NE(nullptr, m_view->GetWindow(GW_CHILD));
    // Closes the active control, removes its window and gives up the object. The item itself lives
    // on as an empty one until Delete.
    item->Release(OLECLOSE_NOSAVE);
    EXPECT_EQ(COleClientItem::emptyState, item->GetItemState());
    EXPECT_TRUE(item->IsBlank());
    EXPECT_EQ(nullptr, m_view->GetWindow(GW_CHILD));
    item->Delete();
}

} // namespace controltest

namespace controltest {

// A dialog-like window that hears its controls' events through an event sink map.
class CEventDialog : public CWnd {
public:
    // Holds the id of the control and the event number for each event, in order of arrival.
    std::vector<std::pair<UINT, DISPID>> heard;
    LONG colorSeen = -1;
    // Not owned; it must be set before the first control fires, because its handler calls through
    // it.
    COleControlSite* site = nullptr;

protected:
    void OnOperationA()
    {
        heard.push_back({1001, ocx::DISPID_Operation});
        // The handler runs inside the control's call: the old colour is still there.
        site->InvokeHelper(ocx::DISPID_GetColor, DISPATCH_METHOD, VT_I4, &colorSeen, nullptr);
    }
    // Has the same event number as the handler above, so the control id is what tells the two
    // apart in the map.
    void OnOperationB() { heard.push_back({1002, ocx::DISPID_Operation}); }

    DECLARE_EVENTSINK_MAP()
};

// clang-format off
BEGIN_EVENTSINK_MAP(CEventDialog, CWnd)
    ON_EVENT(CEventDialog, 1001, ocx::DISPID_Operation, OnOperationA, VTS_NONE)
    ON_EVENT(CEventDialog, 1002, ocx::DISPID_Operation, OnOperationB, VTS_NONE)
END_EVENTSINK_MAP()
// clang-format on

TEST_F(Host, EventsOfControlsOnADialogReachTheHandlersOfItsEventSinkMap)
{
    CEventDialog dlg;
    ASSERT_TRUE(
        dlg.CreateEx(0, nullptr, "events", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    {
        // The inner block ends both sites while the window they sit on still exists.
        COleControlSite a(&dlg), b(&dlg);
        dlg.site = &a;
        ASSERT_EQ(S_OK, a.CreateControl(ocx::CLSID_TestOcx, nullptr, WS_CHILD | WS_VISIBLE,
                                        CRect(0, 0, 40, 20), 1001));
        ASSERT_EQ(S_OK, b.CreateControl(ocx::CLSID_TestOcx, nullptr, WS_CHILD | WS_VISIBLE,
                                        CRect(50, 0, 90, 20), 1002));
        static const BYTE oneLong[] = VTS_I4;
        a.InvokeHelper(ocx::DISPID_SetColor, DISPATCH_METHOD, VT_EMPTY, nullptr, oneLong, RGB(5, 6, 7));
        b.InvokeHelper(ocx::DISPID_SetColor, DISPATCH_METHOD, VT_EMPTY, nullptr, oneLong, RGB(8, 9, 10));
        ASSERT_EQ(2u, dlg.heard.size());
        EXPECT_EQ(1001u, dlg.heard[0].first);
        EXPECT_EQ(1002u, dlg.heard[1].first);
        // Blue is the starting colour, seen because the event comes before SetColor stores the new
        // one.
        EXPECT_EQ(static_cast<LONG>(RGB(0, 0, 255)), dlg.colorSeen);

        // A control that is gone sends nothing; the other still reaches its handler.
        a.DestroyControl();
        b.InvokeHelper(ocx::DISPID_SetColor, DISPATCH_METHOD, VT_EMPTY, nullptr, oneLong, RGB(1, 1, 1));
        // The earlier two events and one more from b.
        EXPECT_EQ(3u, dlg.heard.size());
    }
    // A window without an event sink map ignores the events of its controls.
    COleControlSite plain(&m_frame);
    ASSERT_EQ(S_OK, plain.CreateControl(ocx::CLSID_TestOcx, nullptr, WS_CHILD | WS_VISIBLE,
                                        CRect(0, 0, 10, 10), 1001));
    static const BYTE oneLong[] = VTS_I4;
    plain.InvokeHelper(ocx::DISPID_SetColor, DISPATCH_METHOD, VT_EMPTY, nullptr, oneLong, RGB(2, 2, 2));
    // The control on the frame has the same id and fires the same event as the first one here, yet
    // nothing strays into this window's list.
    EXPECT_EQ(3u, dlg.heard.size());
    plain.DestroyControl();
    dlg.DestroyWindow();
}

// Handlers whose arguments are a variant and a pointer, for events the test sends by hand.
class CArgumentDialog : public CWnd {
public:
    static constexpr UINT kId = 1003;
    // The test passes these numbers to OnEvent itself, so the control need not fire them.
    static constexpr DISPID kVariantEvent = 901, kPointerEvent = 902;
    std::vector<LONG> seen;

protected:
    // Notes -1 for a missing variant or one of another type, which would then stand out in the
    // final list.
    void OnVariant(const VARIANT* v) { seen.push_back(v && v->vt == VT_I4 ? v->lVal : -1); }
    // Uses the pointer unchecked and so relies on the map refusing a null one before the call, as
    // the third case below confirms.
    void OnPointer(LONG* p) { seen.push_back(*p); }

    DECLARE_EVENTSINK_MAP()
};

// clang-format off
BEGIN_EVENTSINK_MAP(CArgumentDialog, CWnd)
    ON_EVENT(CArgumentDialog, CArgumentDialog::kId, CArgumentDialog::kVariantEvent, OnVariant, VTS_VARIANT)
    ON_EVENT(CArgumentDialog, CArgumentDialog::kId, CArgumentDialog::kPointerEvent, OnPointer, VTS_PI4)
END_EVENTSINK_MAP()
// clang-format on

TEST_F(Host, EventArgumentsReachHandlersConvertedAsForACallOrNotAtAll)
{
    CArgumentDialog dlg;
    ASSERT_TRUE(
        dlg.CreateEx(0, nullptr, "args", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    COleControlSite site(&dlg);
    ASSERT_EQ(S_OK, site.CreateControl(ocx::CLSID_TestOcx, nullptr, WS_CHILD | WS_VISIBLE,
                                       CRect(0, 0, 40, 20), CArgumentDialog::kId));
    VARIANT arg;
    VariantInit(&arg);
    // Points at arg, so changing arg in the loop changes what the next case sends.
    DISPPARAMS one{&arg, nullptr, 1, 0};
    // Announces one argument but has no array to take it from.
    DISPPARAMS missing{nullptr, nullptr, 1, 0};
    LONG value = 42;
    struct Case {
        DISPID dispid;
        VARTYPE vt;
        bool nullPointer;
        DISPPARAMS* params;
        BOOL handled;
    };
    const Case cases[] = {
        {CArgumentDialog::kVariantEvent, VT_I4, false, &one, TRUE}, // a variant as it came
        {CArgumentDialog::kPointerEvent, VT_I4 | VT_BYREF, false, &one, TRUE},
        {CArgumentDialog::kPointerEvent, VT_I4 | VT_BYREF, true, &one, FALSE}, // nothing to point at
        {CArgumentDialog::kPointerEvent, VT_I4, false, &one, FALSE},           // not by reference
        {CArgumentDialog::kVariantEvent, VT_I4, false, &missing, FALSE},       // counted but absent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dispid << " vt " << c.vt);
        arg.vt = c.vt;
        if (c.vt & VT_BYREF)
            arg.plVal = c.nullPointer ? nullptr : &value;
        else
            arg.lVal = 7;
        // A handled event must add exactly one entry and a refused one none, so a handler that ran
        // with bad data would be noticed.
        const size_t before = dlg.seen.size();
        EXPECT_EQ(c.handled, site.OnEvent(c.dispid, c.params));
        EXPECT_EQ(before + (c.handled ? 1 : 0), dlg.seen.size());
    }
    // The first two cases got through: 7 inside the variant, and 42 read through the pointer to
    // value.
    EXPECT_EQ((std::vector<LONG>{7, 42}), dlg.seen);
    site.DestroyControl();
    dlg.DestroyWindow();
}

} // namespace controltest

namespace controltest {

// A plain window object made into a hosted control, as the editor's control wrappers do it.
TEST_F(Dialog, AWindowObjectStandsForTheControlItCreated)
{
    CWnd byId;
    // Kept on the heap so that the object's end can be brought about, and checked, in the middle
    // of the test.
    auto byName = std::make_unique<CWnd>();
    ASSERT_TRUE(byId.CreateControl(ocx::CLSID_TestOcx, "by id", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 40),
                                   &m_dlg, 2001));
    ASSERT_TRUE(byName->CreateControl(ocx::kProgID, "by name", WS_CHILD | WS_VISIBLE,
                                     CRect(100, 10, 150, 40), &m_dlg, 2002));
    // Handles are compared because byId need not be the very object that the lookup gives for this
    // window.
    EXPECT_EQ(m_dlg.GetDlgItem(2001)->GetSafeHwnd(), byId.GetSafeHwnd());
    EXPECT_EQ(m_dlg.GetDlgItem(2002)->GetSafeHwnd(), byName->GetSafeHwnd());
    // The object already stands for a control, so a second creation is refused and the first
    // control stays usable.
    EXPECT_FALSE(byId.CreateControl(ocx::CLSID_TestOcx, nullptr, WS_CHILD, CRect(0, 0, 5, 5), &m_dlg, 2003));

    static const BYTE oneLong[] = VTS_I4;
    byId.InvokeHelper(ocx::DISPID_SetColor, DISPATCH_METHOD, VT_EMPTY, nullptr, oneLong, RGB(10, 200, 30));
    byId.UpdateWindow();
    {
        CClientDC dc(m_dlg.GetDlgItem(2001));
        EXPECT_EQ(RGB(10, 200, 30), dc.GetPixel(3, 3));
    }

    EXPECT_TRUE(byId.DestroyWindow());
    EXPECT_EQ(nullptr, byId.GetSafeHwnd());
    // Destroying through the wrapper takes the real window off the dialog and empties the
    // wrapper's handle, so the call below has nothing to reach.
    EXPECT_EQ(nullptr, m_dlg.GetDlgItem(2001));
    try {
        byId.InvokeHelper(ocx::DISPID_SetColor, DISPATCH_METHOD, VT_EMPTY, nullptr, oneLong, 0);
        ADD_FAILURE() << "a call after the control went";
    } catch (COleException* e) {
        e->Delete();
    }
    // The other one goes with its object.
    HWND other = byName->GetSafeHwnd();
    // The handle was read beforehand, since the object can no longer be asked for it afterwards.
    byName.reset();
    EXPECT_FALSE(::IsWindow(other));
}

// An unknown class id and an unknown name both end in a plain FALSE, with no handle in the object
// and no child window on the dialog.
TEST_F(Dialog, AnUnknownClassOrNameCreatesNoControl)
{
    CWnd w;
    const CLSID nobody = {0x03030303, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_FALSE(w.CreateControl(nobody, nullptr, WS_CHILD, CRect(0, 0, 5, 5), &m_dlg, 7));
    EXPECT_FALSE(w.CreateControl("No.Such.Control", nullptr, WS_CHILD, CRect(0, 0, 5, 5), &m_dlg, 7));
    EXPECT_EQ(nullptr, w.GetSafeHwnd());
    EXPECT_EQ(nullptr, m_dlg.GetWindow(GW_CHILD));
}

} // namespace controltest
