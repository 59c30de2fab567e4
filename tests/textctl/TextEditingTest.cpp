// The text control in place in a view: typing in its toolkit editor with undo, commands on the
// selection, asking for room when the text outgrows its box, the scroll request when the caret
// leaves the view, and the colour choice that takes the object's fill away.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTextEdit>

#include <algorithm>
#include <string>

#include "platform/ole/ClientItem.h"
#include "platform/window/CommonDlg.h"
#include "tests/textctl/TextTestSupport.h"

namespace textediting {

namespace tc = textctl;

// The tests host the control as a real container does: a document that owns the client item, a
// view to activate it in, and a frame around both. Keys go to the control's Qt editor, its
// requests for room come back through CTextItem, and its events reach EventLog. SavedText reads
// the result through IPersistStorage, so it works with and without the editor. The compound file
// gives the embedded item storage to live in.
class CTextDoc : public COleDocument {
public:
    CTextDoc() { EnableCompoundFile(); }
};

class CTextView : public CView {
public:
    // CView leaves OnDraw pure virtual, so a view needs this override even if it paints nothing.
    void OnDraw(CDC*) override {}
};

class CTextItem : public COleClientItem {
public:
    explicit CTextItem(COleDocument* pDoc) : COleClientItem(pDoc) {}
    void OnGetItemPosition(CRect& r) override { r = m_pos; }
    // Storing the new rectangle before calling the base class matters, because OnGetItemPosition
    // answers from m_pos and would otherwise hand out the old size.
    BOOL OnChangeItemPosition(const CRect& r) override
    {
        requests.push_back(r);
        m_pos = r;
        return COleClientItem::OnChangeItemPosition(r);
    }
    // 200 x 40 pixels in the view, which is the size the editor is expected to open with.
    CRect m_pos{20, 20, 220, 60};
    std::vector<CRect> requests;
};

// Records the DISPIDs of the events it hears.
class EventLog : public COleObjectRoot, public IDispatch {
public:
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override
    {
        // The event interface is a dispatch interface, so the same IDispatch pointer serves for
        // its id as well.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == tc::IID_DTextCtrlEvents) {
            *ppv = static_cast<IDispatch*>(this);
            InternalAddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return InternalQueryInterface(riid, ppv); }
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalRelease(); }
    HRESULT GetTypeInfoCount(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // Arguments are ignored; the tests only count how often an event came.
        seen.push_back(id);
        return S_OK;
    }
    long Count(DISPID id) const { return std::count(seen.begin(), seen.end(), id); }
    std::vector<DISPID> seen;
};

class TextInPlace : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The class must be registered before CreateNewItem can find it, and the frame must exist
        // before the view is created as its child.
        ASSERT_EQ(S_OK, AfxOleRegisterServerModule(texttest::StagedModule().c_str(), TRUE));
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 420, 260, nullptr,
                                     nullptr));
        m_view = new CTextView;
        ASSERT_TRUE(m_view->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 200), &m_frame, 1));
        ASSERT_TRUE(m_doc.OnNewDocument());
        m_item = new CTextItem(&m_doc);
        ASSERT_TRUE(m_item->CreateNewItem(tc::CLSID_TextCtrl));
        IConnectionPointContainer* cpc = nullptr;
        ASSERT_EQ(S_OK, m_item->m_lpObject->QueryInterface(IID_IConnectionPointContainer,
                                                             reinterpret_cast<void**>(&cpc)));
        ASSERT_EQ(S_OK, cpc->FindConnectionPoint(tc::IID_DTextCtrlEvents, &m_point));
        cpc->Release();
        // The connection keeps its own reference to the sink; the one from new stays with the
        // fixture until TearDown. The cookie is needed to disconnect.
        ASSERT_EQ(S_OK, m_point->Advise(static_cast<IDispatch*>(m_log), &m_cookie));
        IDispatch* disp = nullptr;
        ASSERT_EQ(S_OK, m_item->m_lpObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)));
        // The wrapper takes over the reference held in disp, so there is no Release here.
        m_calls = std::make_unique<texttest::TextCalls>(disp);
    }
    void TearDown() override
    {
        // The hook is global and would otherwise answer dialogs in later tests. The dispatch
        // wrapper and the event connection then go before DeleteContents removes the item they
        // belong to, and the windows go last.
        MvSetModalHook(nullptr);
        m_calls.reset();
        if (m_point) {
            m_point->Unadvise(m_cookie);
            m_point->Release();
        }
        m_doc.DeleteContents();
        m_frame.DestroyWindow();
        m_log->Release();
    }
    QTextEdit* Editor()
    {
        // Searches all widgets of the application, so it relies on no other visible QTextEdit
        // being open. Null means that no editor is active.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* e = qobject_cast<QTextEdit*>(w); e && e->isVisible())
                return e;
        return nullptr;
    }
    static void Key(QTextEdit* e, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        // sendEvent delivers at once, so the key has been handled when the call returns and the
        // tests need no event loop.
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(e, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(e, &release);
    }
    static void Type(QTextEdit* e, const std::string& s)
    {
        for (char c : s) {
            if (c == '\n')
                Key(e, Qt::Key_Return, Qt::NoModifier, "\r");
            else
                Key(e, QChar(c).toUpper().unicode(), Qt::NoModifier, QString(QChar(c)));
        }
    }
    // The text the control would save.
    std::string SavedText()
    {
        IPersistStorage* ps = nullptr;
        EXPECT_EQ(S_OK, m_item->m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&ps)));
        IStorage* stg = nullptr;
        EXPECT_EQ(S_OK, StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE, 0, &stg));
        EXPECT_EQ(S_OK, ps->Save(stg, FALSE));
        ps->Release();
        const std::vector<BYTE> bytes = texttest::ContentsOf(stg);
        stg->Release();
        // This is the whole binary record, not just text. A search finds a word only if it lies
        // within one run, because the next run's header separates the texts.
        return std::string(bytes.begin(), bytes.end());
    }

    CWnd m_frame;
    CTextView* m_view = nullptr;
    CTextDoc m_doc;
    CTextItem* m_item = nullptr;
    EventLog* m_log = new EventLog;
    IConnectionPoint* m_point = nullptr;
    DWORD m_cookie = 0;
    std::unique_ptr<texttest::TextCalls> m_calls;
};

TEST_F(TextInPlace, TypingUndoAndCommandsWorkInTheToolkitEditorAndTheTextIsKept)
{
    ASSERT_TRUE(m_item->DoVerb(OLEIVERB_PRIMARY, m_view));
    ASSERT_EQ(COleClientItem::activeUIState, m_item->GetItemState());
    QTextEdit* e = Editor();
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(QSize(200, 40), e->size());

    Type(e, "hello");
    EXPECT_NE(std::string::npos, SavedText().find("hello"));
    EXPECT_TRUE(m_item->IsModified());
    // The five typed letters are undone by a single Ctrl+Z, and Ctrl+Shift+Z brings them back.
    Key(e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(std::string::npos, SavedText().find("hello"));
    Key(e, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(std::string::npos, SavedText().find("hello"));

    // Bold goes to the selection only.
    Key(e, Qt::Key_Home);
    // Two steps from the start of the line select "he", so TXT_BOLD splits the text into "he" and
    // "llo".
    Key(e, Qt::Key_Right, Qt::ShiftModifier);
    Key(e, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(0, m_calls->Command(tc::TXT_IS_BOLD));
    m_calls->Command(tc::TXT_BOLD);
    EXPECT_EQ(1, m_calls->Command(tc::TXT_IS_BOLD));
    // End drops the selection and puts the caret after the plain "llo", so the query now answers
    // for that place.
    Key(e, Qt::Key_End);
    EXPECT_EQ(0, m_calls->Command(tc::TXT_IS_BOLD));
    m_calls->Command(tc::TXT_SET_ALIGN, tc::TXT_ALIGN_CENTER);
    EXPECT_EQ(tc::TXT_ALIGN_CENTER, m_calls->Command(tc::TXT_GET_ALIGN));

    // What was typed and formatted stays after the editor is gone.
    m_item->Close(OLECLOSE_NOSAVE);
    // The item goes back to loaded, not to empty: the object still exists and can be saved and
    // queried.
    EXPECT_EQ(COleClientItem::loadedState, m_item->GetItemState());
    EXPECT_EQ(nullptr, Editor());
    const std::string saved = SavedText();
    EXPECT_NE(std::string::npos, saved.find("he")); // the bold run
    EXPECT_NE(std::string::npos, saved.find("llo"));
    EXPECT_EQ(std::string::npos, saved.find("hello")); // two runs now
    EXPECT_EQ(tc::TXT_ALIGN_CENTER, m_calls->Command(tc::TXT_GET_ALIGN));
}

TEST_F(TextInPlace, AGrowingTextAsksForRoomAndTheCaretLeavingTheViewAsksToScroll)
{
    ASSERT_TRUE(m_item->DoVerb(OLEIVERB_PRIMARY, m_view));
    QTextEdit* e = Editor();
    ASSERT_NE(nullptr, e);
    Type(e, "one");
    EXPECT_TRUE(m_item->requests.empty()); // it still fits
    EXPECT_EQ(0, m_log->Count(tc::DISPID_ScrollRequest));

    Type(e, "\ntwo\nthree");
    ASSERT_FALSE(m_item->requests.empty());
    const CRect asked = m_item->requests.back();
    // Only the height may grow; the corner and the width stay as they were in m_pos.
    EXPECT_EQ(CPoint(20, 20), asked.TopLeft());
    EXPECT_EQ(200, asked.Width());
    EXPECT_GE(asked.Height(), e->document()->size().height());
    // The editor must have taken the size that was granted, not just asked for it.
    EXPECT_EQ(asked.Size(), CSize(e->width(), e->height()));

    // Line after line until the caret is below the view's 200 pixels.
    for (int i = 0; i < 8 && m_log->Count(tc::DISPID_ScrollRequest) == 0; ++i)
        Type(e, "\nmore");
    ASSERT_GT(m_log->Count(tc::DISPID_ScrollRequest), 0);
    // ScrollDelta fills its pair with -7 before the call, so an x of 0 shows that the control
    // wrote it.
    const POINT delta = m_calls->ScrollDelta();
    EXPECT_EQ(0, delta.x);
    EXPECT_GT(delta.y, 0);
    EXPECT_LT(delta.y, 80);
}

TEST_F(TextInPlace, AChosenColourColoursTheSelectionAndReportsTheLostFill)
{
    MvSetModalHook([](MvModalQuestion& q) {
        // The kind is checked first because the cast below is valid only for the colour dialog's
        // question; other dialogs are cancelled.
        if (q.kind != MV_MODAL_COLORDIALOG)
            return IDCANCEL;
        static_cast<MvCommonDialogQuestion&>(q).color = RGB(0, 128, 255);
        return IDOK;
    });
    ASSERT_TRUE(m_item->DoVerb(OLEIVERB_PRIMARY, m_view));
    QTextEdit* e = Editor();
    ASSERT_NE(nullptr, e);
    Type(e, "ab");
    // Selects both letters, so the chosen colour applies to existing text.
    Key(e, Qt::Key_A, Qt::ControlModifier);
    m_calls->Command(tc::TXT_COLOR);
    EXPECT_EQ(1, m_log->Count(tc::DISPID_FillLost));
    EXPECT_EQ(QColor(0, 128, 255), e->currentCharFormat().foreground().color());

    MvSetModalHook([](MvModalQuestion&) { return IDCANCEL; });
    m_calls->Command(tc::TXT_COLOR);
    EXPECT_EQ(1, m_log->Count(tc::DISPID_FillLost)); // cancelled: nothing changes
}

} // namespace textediting

namespace textediting {

TEST_F(TextInPlace, TheFrameKeepsItsMenusWhileTheControlIsActive)
{
    CMenu bar;
    ASSERT_TRUE(bar.CreateMenu());
    ASSERT_TRUE(bar.AppendMenu(MF_STRING, 100, "&File"));
    ASSERT_TRUE(bar.AppendMenu(MF_STRING, 101, "&Edit"));
    ASSERT_TRUE(m_frame.SetMenu(&bar));
    const HMENU before = m_frame.GetMenu()->GetSafeHmenu();
    ASSERT_TRUE(m_item->DoVerb(OLEIVERB_PRIMARY, m_view));
    ASSERT_EQ(COleClientItem::activeUIState, m_item->GetItemState());
    ASSERT_NE(nullptr, m_frame.GetMenu());
    EXPECT_EQ(before, m_frame.GetMenu()->GetSafeHmenu());
    // Still two entries, so the control merged no menus of its own into the bar.
    EXPECT_EQ(2u, m_frame.GetMenu()->GetMenuItemCount());
    CString text;
    m_frame.GetMenu()->GetMenuString(101, text, MF_BYCOMMAND);
    EXPECT_STREQ("&Edit", text);
    m_item->Close(OLECLOSE_NOSAVE);
    EXPECT_EQ(before, m_frame.GetMenu()->GetSafeHmenu());
    // The bar is a local object whose destructor destroys the menu, so the frame has to let go of
    // it before the test ends.
    m_frame.SetMenu(nullptr);
}

} // namespace textediting
