// Items hosting the real controls (by class id after DllRegisterServer): event connections by
// kind, release of an active item, copies through an archive, the class a record may name, live
// drawing, and the image control's wrappers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "dibcore/Dib.h"
#include "document/ControlItem.h"
#include "document/Image.h"
#include "imagectl/ImageCommands.h"
#include "platform/ole/ClientItem.h"
#include "platform/ole/Control.h"
#include "platform/window/CommonDlg.h"
#include "tests/common/TestSupport.h"
#include "textctl/TextCommands.h"
#include "tests/ole/OleTestSupport.h"
#include "tests/olemodule/TestCtlIds.h"
#include "tests/textctl/TextTestSupport.h"

namespace controlitemtest {

namespace ic = imagectl;
namespace tc = textctl;

// With the compound file enabled, the document keeps its items in a root storage. The release test
// looks into m_lpRootStg, and the reader test saves the document and lists its storages and
// streams.
class CHostDoc : public COleDocument {
public:
    CHostDoc() { EnableCompoundFile(); }
};

// OnDraw is pure virtual in CView, so an empty body is needed before a view can be made. The view
// draws nothing itself; it is the window where items are activated and the image window is
// created.
class CHostView : public CView {
public:
    void OnDraw(CDC*) override {}
};

// A control item that logs the events and change notifications reaching it, so a test can compare
// what the control sent with what its host heard.
class CEventItem : public CControlItem {
public:
    // The kind is set before CreateNewItem or Serialize can run, because it decides whether events
    // are connected and which class a record may name.
    explicit CEventItem(COleDocument* pDoc, int kind) : CControlItem(pDoc) { m_nKind = kind; }
    // Gives in-place activation a fixed rectangle, 200 wide and 80 high.
    void OnGetItemPosition(CRect& r) override { r = CRect(10, 10, 210, 90); }
    void OnControlEvent(LONG dispid, DISPPARAMS* pParams) override
    {
        // Events are kept by dispid in order of arrival and are not passed on to the base class.
        events.push_back(dispid);
        EXPECT_NE(nullptr, pParams);
    }
    void OnChange(OLE_NOTIFICATION nCode, DWORD dwParam) override
    {
        // Only OLE_CHANGED is counted, but the base class gets each notification, so counting does
        // not alter how the item reacts.
        changes += nCode == OLE_CHANGED ? 1 : 0;
        CControlItem::OnChange(nCode, dwParam);
    }
    long Count(LONG id) const { return std::count(events.begin(), events.end(), id); }
    std::vector<LONG> events;
    int changes = 0;
};

// Registers both controls, opens a frame with a view, and holds the document that the items join.
// Tests may leave items behind, since TearDown empties the document.
class Hosting : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration has to come before the first NewItem, which finds a control by its ProgID
        // or class id.
        for (const char* module : {"/image.so", "/textctl.so"})
            ASSERT_EQ(S_OK, AfxOleRegisterServerModule((std::string(MIROVEL_STAGE_BIN) + module).c_str(), TRUE));
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 420, 300, nullptr,
                                     nullptr));
        // A CView deletes itself when its window is destroyed, so it is made with new and goes
        // with the frame in TearDown.
        m_view = new CHostView;
        ASSERT_TRUE(m_view->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 260), &m_frame, 1));
        ASSERT_TRUE(m_doc.OnNewDocument());
        // Answers modal questions so that a command does not wait for a user: a colour dialog gets
        // RGB(0, 0, 200) and IDOK, anything else just IDOK.
        MvSetModalHook([](MvModalQuestion& q) {
            if (q.kind == MV_MODAL_COLORDIALOG) {
                static_cast<MvCommonDialogQuestion&>(q).color = RGB(0, 0, 200);
                return IDOK;
            }
            return IDOK;
        });
    }
    void TearDown() override
    {
        MvSetModalHook(nullptr);
        // The items go while the frame and view still exist, because one of them may still be
        // active inside the view's window.
        m_doc.DeleteContents();
        m_frame.DestroyWindow();
    }
    // An item of the control a ProgID names, as the insertion commands make them.
    CEventItem* NewItem(int kind, LPCTSTR progID)
    {
        // If the lookup fails, the failure is recorded and the creation below is still tried, with
        // GUID_NULL.
        CLSID clsid = GUID_NULL;
        EXPECT_EQ(S_OK, CLSIDFromProgID(progID, &clsid));
        return NewItem(kind, clsid);
    }
    CEventItem* NewItem(int kind, REFCLSID clsid)
    {
        // The item joins m_doc through its constructor, so the caller gets a plain pointer and
        // need not delete it. A failed creation is reported, yet the item is still returned.
        auto* item = new CEventItem(&m_doc, kind);
        EXPECT_TRUE(item->CreateNewItem(clsid));
        return item;
    }
    // Sends a command straight to the hosted text control through IDispatch, without going through
    // the item, and returns the control's answer.
    static LONG TextCommand(COleClientItem* item, LONG code)
    {
        IDispatch* disp = nullptr;
        EXPECT_EQ(S_OK, item->m_lpObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)));
        // The driver takes over the reference from QueryInterface and releases it when it goes out
        // of scope.
        COleDispatchDriver d(disp);
        static const BYTE p[] = VTS_I4 VTS_PTR VTS_PTR VTS_PTR VTS_PTR;
        LONG r = 0;
        // InvokeHelper reads its variable arguments by the types listed in p. The zeros are
        // therefore cast to LONG_PTR: a bare 0 is an int, narrower than a pointer on a 64-bit
        // build.
        d.InvokeHelper(tc::DISPID_TextCommand, DISPATCH_METHOD, VT_I4, &r, p, code, LONG_PTR(0), LONG_PTR(0),
                       LONG_PTR(0), LONG_PTR(0));
        return r;
    }
    // A picture item holding a w x h grey picture; calls is attached to its control.
    CEventItem* NewPicture(int w, int h, CImageDispatch& calls)
    {
        const std::string pic = mvtest::MakeTempDir("pic") + "/p.bmp";
        CDib dib;
        // The picture goes through a real 24 bit file because InitImageOcx loads by path.
        EXPECT_TRUE(dib.InitDibData(24, w, h, 128));
        EXPECT_TRUE(dib.SaveDibData(pic.c_str()));
        CEventItem* image = NewItem(CControlItem::kKindImage, ic::kImageProgID);
        IDispatch* disp = nullptr;
        EXPECT_EQ(S_OK, image->m_lpObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)));
        // The reference passes to calls, which releases it later, so disp is not released here.
        calls.AttachDispatch(disp);
        EXPECT_TRUE(calls.InitImageOcx(pic.c_str(), FALSE, FALSE));
        return image;
    }
    // A copy of an item through an archive in memory, read into a new item of a kind.
    CEventItem* CopyOf(CEventItem* item, int kind)
    {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            item->Serialize(ar);
            // Closing flushes the archive's buffer into the file; without it the load below could
            // find a truncated record.
            ar.Close();
        }
        file.SeekToBegin();
        auto* copy = new CEventItem(nullptr, kind);
        CArchive ar(&file, CArchive::load);
        // The copy was made without a document, so the archive carries the one it is to be loaded
        // into.
        ar.m_pDocument = &m_doc;
        try {
            copy->Serialize(ar);
        } catch (...) {
            // A refused record leaves a half-read item that no caller has a pointer to, so it is
            // deleted here. The same exception then goes on, since the tests check for it.
            copy->Delete();
            throw;
        }
        return copy;
    }

    CWnd m_frame;
    CHostView* m_view = nullptr;
    CHostDoc m_doc;
};

TEST_F(Hosting, OnlyPictureAndTextItemsConnectToTheirControlsEvents)
{
    CEventItem* text = NewItem(CControlItem::kKindText, tc::kTextProgID);
    EXPECT_EQ(tc::IID_DTextCtrlEvents, text->m_iidEvents);
    EXPECT_NE(nullptr, text->m_pConnPt);
    // The hook confirms the colour dialog, and the control answers with exactly one FillLost
    // event. This shows that the connection carries events and is not merely a pointer that is
    // set.
    TextCommand(text, tc::TXT_COLOR);
    EXPECT_EQ(1, text->Count(tc::DISPID_FillLost));

    CEventItem* image = NewItem(CControlItem::kKindImage, ic::kImageProgID);
    EXPECT_EQ(ic::IID_DImageEvents, image->m_iidEvents);
    EXPECT_NE(nullptr, image->m_pConnPt);

    // Unset and foreign kinds are plain items: no search for the events, no connection.
    for (int kind : {CControlItem::kKindUnset, CControlItem::kKindOther}) {
        // The plain items host the same text control as the connected one above, so the kind alone
        // accounts for the missing connection.
        CEventItem* plain = NewItem(kind, tc::kTextProgID);
        EXPECT_EQ(GUID_NULL, plain->m_iidEvents) << kind;
        EXPECT_EQ(nullptr, plain->m_pConnPt) << kind;
        TextCommand(plain, tc::TXT_COLOR);
        EXPECT_TRUE(plain->events.empty()) << kind;
    }
    // A connected item whose kind changed since still lets go of its connection (the leak check
    // of the sanitizer run sees the item otherwise).
    text->m_nKind = CControlItem::kKindOther;
    // The kind no longer says that there is a connection, so the release has to go by the
    // connection itself.
    text->Delete();
}

// The test control counts the requests for its class information and lists its events with the
// flags it is told.
class TypeInformation : public Hosting {
protected:
    void SetUp() override
    {
        Hosting::SetUp();
        ASSERT_EQ(S_OK, AfxOleRegisterServerModule(MIROVEL_TEST_OLE_MODULE, TRUE));
        // The probe is a separate instance of the test control. Flags set through it apply to
        // items created afterwards, and it reads the count their creation raises, so both are
        // shared between instances.
        ASSERT_TRUE(m_probe.CreateDispatch(testocx::CLSID_TestOcx));
    }
    void TearDown() override
    {
        // The flags outlast a single instance, so the usual pair is put back for later tests,
        // while the probe can still be called.
        SetFlags(IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
        m_probe.ReleaseDispatch();
        Hosting::TearDown();
    }
    void SetFlags(LONG flags)
    {
        static const BYTE p[] = VTS_I4;
        m_probe.InvokeHelper(testocx::DISPID_SetSourceFlags, DISPATCH_METHOD, VT_EMPTY, nullptr, p, flags);
    }
    // Returns a running total; a test has to take the difference around the step it measures.
    LONG Calls()
    {
        LONG n = 0;
        m_probe.InvokeHelper(testocx::DISPID_ClassInfoCalls, DISPATCH_METHOD, VT_I4, &n, nullptr);
        return n;
    }
    // Changing the colour makes the test control fire its Operation event, which an item hears
    // only if it is connected.
    static void SetColor(COleClientItem* item)
    {
        IDispatch* disp = nullptr;
        ASSERT_EQ(S_OK, item->m_lpObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)));
        COleDispatchDriver d(disp);
        static const BYTE p[] = VTS_I4;
        d.InvokeHelper(testocx::DISPID_SetColor, DISPATCH_METHOD, VT_EMPTY, nullptr, p, LONG(RGB(1, 2, 3)));
    }
    COleDispatchDriver m_probe;
};

TEST_F(TypeInformation, OnlyADefaultSourceThatIsNotRestrictedIsConnectedAndPlainKindsAskNothing)
{
    struct Case {
        int kind;
        LONG flags;
        LONG infoCalls;
        bool connected;
    };
    // The usual flags, default and source, connect a picture or text item after one request.
    // Without the default flag, or with the restricted flag added, the information is still
    // requested once but no connection follows. The two plain kinds have the usual flags as well,
    // yet make 0 requests, so they are told apart before the control is asked.
    const Case cases[] = {
        {CControlItem::kKindImage, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE, 1, true},
        {CControlItem::kKindText, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE, 1, true},
        {CControlItem::kKindImage, IMPLTYPEFLAG_FSOURCE, 1, false},
        {CControlItem::kKindImage, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE | IMPLTYPEFLAG_FRESTRICTED, 1,
         false},
        {CControlItem::kKindUnset, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE, 0, false},
        {CControlItem::kKindOther, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE, 0, false},
    };
    for (const Case& c : cases) {
        // Set before the item exists, because the class information is requested while the item is
        // being created.
        SetFlags(c.flags);
        const LONG before = Calls();
        CEventItem* item = NewItem(c.kind, testocx::CLSID_TestOcx);
        EXPECT_EQ(c.infoCalls, Calls() - before) << c.kind << "/" << c.flags;
        EXPECT_EQ(c.connected, item->m_pConnPt != nullptr) << c.kind << "/" << c.flags;
        // Checks the connection by its effect too: one Operation event for a connected item, none
        // otherwise.
        SetColor(item);
        EXPECT_EQ(c.connected ? 1 : 0, item->Count(testocx::DISPID_Operation)) << c.kind << "/" << c.flags;
        item->Delete();
    }
}

TEST_F(Hosting, TheTextsDrawingSettingsReportNoChangeWhileItsCommandsDo)
{
    CEventItem* text = NewItem(CControlItem::kKindText, tc::kTextProgID);
    IDispatch* disp = nullptr;
    ASSERT_EQ(S_OK, text->m_lpObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)));
    texttest::TextCalls calls(disp);
    // Creating the item may already have reported changes, so the test compares with this count
    // and not with zero.
    const int before = text->changes;
    // These calls affect only how the text is shown or measured. If they reported a change, merely
    // drawing a page would mark its items as modified.
    calls.SetZoom(50.0f);
    calls.SetMask(TRUE);
    calls.Command(tc::TXT_LAYOUT_RECT, CRect(-5, -5, 100, 40));
    calls.Command(tc::TXT_LAYOUT_PART, CRect(5, 5, 50, 20));
    calls.Command(tc::TXT_CONTENT_HEIGHT);
    EXPECT_EQ(before, text->changes);
    EXPECT_FALSE(text->IsModified());
    // The counterpart: bold alters the text itself, so both the count and the modified flag must
    // follow.
    calls.Command(tc::TXT_BOLD);
    EXPECT_GT(text->changes, before);
    EXPECT_TRUE(text->IsModified());
}

TEST_F(Hosting, AnImageIsCalledThroughTheDispatchWrapperWithTheControlsArgumentTypes)
{
    CImageDispatch calls;
    NewPicture(40, 30, calls);
    LONG w = 0, h = 0;
    // The size comes back through two pointers, which checks that output arguments survive the
    // dispatch call, here as 40 and 30.
    calls.GetImageSize(&w, &h);
    EXPECT_EQ(CSize(40, 30), CSize(w, h));
    EXPECT_NE(0, calls.GetDibPointer());
    EXPECT_EQ(0, calls.CallMenuCom(ic::CMD_HAS_SELECTION, 0, 0, 0));
    // The setters are called for their argument types: a float, a double and two integers, one of
    // them negative. A mismatch would surface as an exception and fail the test.
    calls.SetZoomRate(1.5f);
    calls.SetRotateAngle(0.25);
    calls.SetSrcRectSize(-40, 30);
    EXPECT_TRUE(calls.SetLanguageDllName((std::string(MIROVEL_STAGE_BIN) + "/Image.dll").c_str()));
    // An empty text reaches the control as any other.
    EXPECT_NO_THROW(calls.SetDrawDCType(""));
    EXPECT_FALSE(calls.HasOutLine());
    EXPECT_EQ(0, calls.GetBlend());
}

TEST_F(Hosting, ThePictureAndTextControlsOfferEditAndPropertiesUnderTheirTypeNames)
{
    struct Case {
        int kind;
        LPCTSTR progID;
        const char* type;
    };
    const Case cases[] = {
        {CControlItem::kKindImage, ic::kImageProgID, "KORVEN Image Control"},
        {CControlItem::kKindText, tc::kTextProgID, "KORVEN Text Control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CEventItem* item = NewItem(c.kind, c.progID);
        EXPECT_EQ(CString(c.type), item->GetUserType());
        // The order matters as well as the content: Edit has to come first and Properties second.
        const std::vector<OLEVERB> verbs = item->GetVerbs();
        ASSERT_EQ(2u, verbs.size());
        EXPECT_EQ(COleControl::kVerbEdit, verbs[0].lVerb);
        EXPECT_EQ(CString("&Edit"), verbs[0].strName);
        EXPECT_EQ(COleControl::kVerbProperties, verbs[1].lVerb);
        EXPECT_EQ(CString("&Properties..."), verbs[1].strName);
        // Properties, by its number in the list and as the standard verb: these controls have no
        // pages, so nothing opens, and the call succeeds without opening the control.
        for (LONG verb : {COleControl::kVerbProperties, OLEIVERB_PROPERTIES}) {
            EXPECT_EQ(S_OK, item->m_lpObject->DoVerb(verb, nullptr)) << verb;
            EXPECT_EQ(COleClientItem::loadedState, item->GetItemState()) << verb;
        }
        // Edit opens the control in place with its user interface.
        ASSERT_TRUE(item->DoVerb(COleControl::kVerbEdit, m_view));
        EXPECT_EQ(COleClientItem::activeUIState, item->GetItemState());
        // Closing without saving leaves the view free before the next control is activated in it.
        item->Close(OLECLOSE_NOSAVE);
    }
}

TEST_F(Hosting, ReleasingAUIActiveItemClosesItWithoutSavingAndDisconnects)
{
    CEventItem* text = NewItem(CControlItem::kKindText, tc::kTextProgID);
    ASSERT_TRUE(text->DoVerb(OLEIVERB_PRIMARY, m_view));
    ASSERT_EQ(COleClientItem::activeUIState, text->GetItemState());
    TextCommand(text, tc::TXT_BOLD); // modified
    ASSERT_TRUE(text->IsModified());
    // Release lets go of the control but keeps the item object, so its state can still be read
    // below. TearDown deletes the item with the document.
    text->Release();
    EXPECT_EQ(COleClientItem::emptyState, text->GetItemState());
    EXPECT_EQ(nullptr, text->m_pConnPt);
    // The active control had its window inside the view; no child may be left behind.
    EXPECT_EQ(nullptr, m_view->GetWindow(GW_CHILD));
    std::vector<CString> streams, storages;
    // A saved item would appear as a storage of its own under the root.
    m_doc.m_lpRootStg->GetElementNames(&streams, &storages);
    EXPECT_TRUE(storages.empty()); // nothing was saved into the document
}

TEST_F(Hosting, ACopyThroughAnArchiveHearsItsEventsAndOnlyItsKindsClassIsAccepted)
{
    CEventItem* text = NewItem(CControlItem::kKindText, tc::kTextProgID);
    CEventItem* copy = CopyOf(text, CControlItem::kKindText);
    // The copy must run its own control. If it shared the original's, the event check below would
    // prove nothing.
    ASSERT_NE(text->m_lpObject, copy->m_lpObject);
    EXPECT_NE(nullptr, copy->m_pConnPt);
    // Only the copy's control gets the command, so one event must reach the copy and none the
    // original.
    TextCommand(copy, tc::TXT_COLOR);
    EXPECT_EQ(1, copy->Count(tc::DISPID_FillLost));
    EXPECT_TRUE(text->events.empty());
    copy->Delete();

    // A record naming another class than its kind's is damaged, whatever class it names.
    CEventItem* image = NewItem(CControlItem::kKindImage, ic::kImageProgID);
    // Tried in both directions: a text record read as a picture, and a picture record read as a
    // text.
    for (auto [from, kind] : {std::pair{text, CControlItem::kKindImage}, std::pair{image, CControlItem::kKindText}}) {
        try {
            // Delete runs only if the record was wrongly accepted; on a refusal CopyOf has already
            // deleted the item.
            CopyOf(from, kind)->Delete();
            ADD_FAILURE() << "kind " << kind << " took another class";
        } catch (CArchiveException* e) {
            // These exceptions are thrown by pointer, so whoever catches one has to delete it.
            e->Delete();
        }
    }
    // A foreign object's item takes what it is given.
    CEventItem* other = CopyOf(image, CControlItem::kKindOther);
    EXPECT_NE(nullptr, other->m_lpObject);
    other->Delete();
}

TEST_F(Hosting, ATextItemWithADamagedStateInItsRecordIsAnArchiveError)
{
    CEventItem* text = NewItem(CControlItem::kKindText, tc::kTextProgID);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        text->Serialize(ar);
        ar.Close();
    }
    const UINT length = static_cast<UINT>(file.GetLength());
    std::vector<BYTE> bytes(length);
    file.SeekToBegin();
    file.Read(bytes.data(), length);
    // The control's state record inside the item's storage: its run count now claims far more
    // than the record holds.
    const std::string magic = "KTX1";
    // The record is found by its leading mark, so the test does not depend on where the storage
    // places it within the archive.
    auto at = std::search(bytes.begin(), bytes.end(), magic.begin(), magic.end());
    ASSERT_NE(bytes.end(), at);
    // The four bytes after the mark become 0x7F7F7F7F, or 2139062143. The value is the same in
    // either byte order and stays positive as a signed number, so a check for negative counts
    // alone would not catch it.
    std::fill(at + 4, at + 8, BYTE(0x7F));
    // The file reads directly from the vector's buffer, so bytes must stay alive and unchanged in
    // size during the load.
    CMemFile in(bytes.data(), length);
    CArchive ar(&in, CArchive::load);
    ar.m_pDocument = &m_doc;
    auto* copy = new CEventItem(nullptr, CControlItem::kKindText);
    bool archiveError = false;
    try {
        copy->Serialize(ar);
    } catch (CArchiveException* e) {
        archiveError = true;
        e->Delete();
    }
    // The load stopped partway through the record, so the archive is abandoned rather than closed
    // in the usual way.
    ar.Abort();
    EXPECT_TRUE(archiveError);
    // After the failure the item must not hold on to a control with half its state.
    EXPECT_TRUE(copy->IsBlank());
    copy->Delete();
}

TEST_F(Hosting, ADocumentWithAPictureAndATextIsReadByAnIndependentReader)
{
    const std::string orv = mvtest::MakeTempDir("orv") + "/page.orv";
    CImageDispatch calls;
    CEventItem* image = NewPicture(24, 16, calls);
    CEventItem* text = NewItem(CControlItem::kKindText, tc::kTextProgID);
    IPersistStorage* ps = nullptr;
    ASSERT_EQ(S_OK, text->m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&ps)));
    // Two runs with different styles, sizes and colours. The first has a two-byte UTF-8 letter, so
    // text outside ASCII is tested as well; the escape \xB6 ends before the n because n is not a
    // hex digit.
    IStorage* stg = texttest::StorageWith(texttest::StateWriter::Record(
        {texttest::TextRunRecord{"Sch\xC3\xB6n", 1, 300, RGB(9, 8, 7)}, texttest::TextRunRecord{" gesagt", 2, 120, 0}},
        {1}).bytes);
    // The state is loaded into the control directly, without the item taking part, so the
    // document's save has to fetch it from the running control.
    ASSERT_EQ(S_OK, ps->Load(stg));
    stg->Release();
    ps->Release();
    ASSERT_TRUE(m_doc.OnSaveDocument(orv.c_str()));

    // "storage <path> <clsid>" / "stream <path> <hex>" per element.
    std::istringstream listing(oletest::ListWithOlefile(orv));
    std::map<std::string, std::string> storages, streams;
    for (std::string line; std::getline(listing, line);) {
        // Element names contain spaces, so a line is split at its first and last space. In
        // "storage Embedding 1 X" these are at 7 and 19, which leaves the 11 characters "Embedding
        // 1" as the key and X as the value.
        const size_t first = line.find(' '), last = line.rfind(' ');
        // Skips lines with fewer than two spaces, which have no path between kind and value.
        if (first == std::string::npos || last <= first)
            continue;
        (line.substr(0, first) == "storage" ? storages : streams)[line.substr(first + 1, last - first - 1)] =
            line.substr(last + 1);
    }
    const auto name = [](COleClientItem* item) { return "Embedding " + std::to_string(item->GetItemNumber()); };
    ASSERT_EQ(1u, streams.count("Contents"));
    ASSERT_EQ(1u, storages.count(name(image)));
    ASSERT_EQ(1u, storages.count(name(text)));
    // The class ids are spelled out here instead of taken from the controls' headers, so changing
    // either id fails the test; saved documents refer to them.
    EXPECT_EQ("8205FBA8-07EA-45BB-BA24-49C4017FB61A", storages[name(image)]);
    EXPECT_EQ("9C8290D1-480F-4DB0-89AA-069BDAA7B663", storages[name(text)]);
    const std::string hex = streams[name(text) + "/Contents"];
    ASSERT_FALSE(hex.empty());
    std::vector<BYTE> state;
    // Two hex digits make one byte, so "4B" becomes 75. The condition i + 1 keeps a lone last
    // digit from being read as a byte.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        state.push_back(BYTE(std::stoi(hex.substr(i, 2), nullptr, 16)));

    // The text's storage, as the reader found it, loaded into a new control, saves the same.
    IUnknown* fresh = nullptr;
    ASSERT_EQ(S_OK, CoCreateInstance(tc::CLSID_TextCtrl, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                     reinterpret_cast<void**>(&fresh)));
    // ps was released after the first load, so it can be reused without losing a reference; the
    // same goes for stg below.
    ASSERT_EQ(S_OK, fresh->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&ps)));
    stg = texttest::StorageWith(state);
    ASSERT_EQ(S_OK, ps->Load(stg));
    stg->Release();
    IStorage* again = nullptr;
    // Without a name this creates a temporary compound file.
    ASSERT_EQ(S_OK, StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE, 0, &again));
    // FALSE says that the target is not the storage the control was loaded from, so the control
    // has to write its complete state.
    ASSERT_EQ(S_OK, ps->Save(again, FALSE));
    EXPECT_EQ(state, texttest::ContentsOf(again));
    again->Release();
    ps->Release();
    fresh->Release();
}

TEST_F(Hosting, ARunningObjectIsDrawnLiveSoSettingsJustBeforeTheDrawingShow)
{
    CEventItem* text = NewItem(CControlItem::kKindText, tc::kTextProgID);
    // A red text, loaded after the item recorded its (empty) look.
    IPersistStorage* ps = nullptr;
    ASSERT_EQ(S_OK, text->m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&ps)));
    IStorage* stg = texttest::StorageWith(
        texttest::StateWriter::Record({texttest::TextRunRecord{"Hello", 1, 360, RGB(220, 0, 0)}}, {0}).bytes);
    ASSERT_EQ(S_OK, ps->Load(stg));
    stg->Release();
    ps->Release();
    IDispatch* disp = nullptr;
    ASSERT_EQ(S_OK, text->m_lpObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)));
    COleDispatchDriver d(disp);

    // The pixels that are not white, and whether all of them are grey.
    const auto draw = [&](BOOL mask, bool* grey) {
        d.SetProperty(tc::DISPID_TextMaskDraw, VT_BOOL, mask);
        texttest::Canvas canvas(200, 80);
        EXPECT_TRUE(text->Draw(&canvas.DC(), CRect(0, 0, 200, 80)));
        int n = 0;
        *grey = true;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 200; ++x)
                if (COLORREF c = canvas.At(x, y); c != RGB(255, 255, 255)) {
                    // A pixel is grey when its three parts are equal: RGB(90, 90, 90) passes,
                    // RGB(220, 0, 0) does not. One coloured pixel is enough to clear the flag.
                    ++n;
                    *grey = *grey && GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c);
                }
        return n;
    };
    bool grey = false;
    const int coloured = draw(FALSE, &grey);
    // Guards against an empty drawing, for which the grey flag would stay true and the counts
    // would trivially match.
    EXPECT_GT(coloured, 100);
    EXPECT_FALSE(grey);
    // The mask may change the colours but not the shape, so the number of marked pixels must be
    // the same.
    EXPECT_EQ(coloured, draw(TRUE, &grey));
    EXPECT_TRUE(grey);
}

TEST_F(Hosting, AnImageWindowIsNeverErasedByItsParentsBrush)
{
    CImageWnd wnd;
    ASSERT_TRUE(wnd.Create("picture", WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 90), m_view, 7));
    EXPECT_EQ(ic::CLSID_Image, CImage::GetClsid());
    {
        CClientDC dc(&wnd);
        // A colour unlikely to come from any brush marks the client area, so erasing would show.
        dc.FillSolidRect(0, 0, 120, 90, RGB(1, 2, 3));
    }
    // Grows, shrinks and grows again past the first size, since resizing is what normally brings
    // on erasing.
    for (CSize size : {CSize(200, 150), CSize(60, 40), CSize(300, 200)}) {
        wnd.MoveWindow(0, 0, size.cx, size.cy, TRUE);
        CClientDC dc(&wnd);
        // The answer 1 tells the system that the background is done. The pixel check then shows
        // that nothing was painted; (5, 5) lies inside each of the sizes.
        EXPECT_EQ(1, wnd.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0));
        EXPECT_EQ(RGB(1, 2, 3), dc.GetPixel(5, 5)) << size.cx;
    }
    wnd.DestroyWindow();
}

} // namespace controlitemtest
