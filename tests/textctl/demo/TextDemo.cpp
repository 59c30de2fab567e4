// The text control in a window, as the page hosts it: one text drawn inactive by its container and
// one active in place with typed text and its caret, for looking at under a virtual display.
//   --ready-file PATH  written once the window has been shown and the text typed
//   --quit-after MS    closes the window after that many milliseconds
#include <QApplication>
#include <QKeyEvent>
#include <QTextEdit>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Afx.h"
#include "platform/ole/ClientItem.h"
#include "textctl/TextCommands.h"

namespace textdemo {

// Runs an MFC application with one window, a view and two text items that share one document.
// InitInstance parses the options into globals and registers the control's module before it calls
// Make, which relies on both. Make types into one item, closes it so that the view can paint it,
// and activates the other, into which a timer later types. A close by the quit timer takes the
// same path as one by the user: OnClose empties the document, then destroys the window.
constexpr UINT_PTR kQuitTimer = 1;
constexpr UINT_PTR kReadyTimer = 2;

const char* g_readyFile = nullptr;
// Milliseconds; 0, which atoi also gives for text that is not a number, leaves the window open.
UINT g_quitAfter = 0;

class CDemoDoc : public COleDocument {
};

class CDemoItem : public COleClientItem {
public:
    CDemoItem(COleDocument* pDoc, const CRect& pos) : COleClientItem(pDoc), m_pos(pos) {}
    void OnGetItemPosition(CRect& r) override { r = m_pos; }
    BOOL OnChangeItemPosition(const CRect& r) override
    {
        // Stored before the base call, so a position query made during it gets the new rectangle.
        m_pos = r;
        return COleClientItem::OnChangeItemPosition(r);
    }
    CRect m_pos;
};

class CDemoView : public CView {
public:
    void OnDraw(CDC* pDC) override
    {
        CRect rc;
        GetClientRect(&rc);
        pDC->FillSolidRect(rc, RGB(236, 240, 232));
        if (m_pInactive) {
            pDC->FillSolidRect(m_pInactive->m_pos, RGB(255, 250, 220));
            m_pInactive->Draw(pDC, m_pInactive->m_pos);
        }
    }
    // Stays null until Make has closed the item, so earlier paints show only the background.
    CDemoItem* m_pInactive = nullptr;
};

LONG Command(COleClientItem* item, LONG code, LONG_PTR p1 = 0)
{
    IDispatch* disp = nullptr;
    if (FAILED(item->m_lpObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))))
        return 0;
    COleDispatchDriver d(disp);
    static const BYTE p[] = VTS_I4 VTS_PTR VTS_PTR VTS_PTR VTS_PTR;
    LONG r = 0;
    // The five arguments must match the five types in p; a bare 0 would be passed as an int, not
    // at pointer width.
    d.InvokeHelper(textctl::DISPID_TextCommand, DISPATCH_METHOD, VT_I4, &r, p, code, p1, LONG_PTR(0), LONG_PTR(0),
                   LONG_PTR(0));
    return r;
}

void Type(const char* text)
{
    QTextEdit* edit = nullptr;
    // With several visible editors the last one found wins, so Make closes the first item before
    // it activates the second.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* e = qobject_cast<QTextEdit*>(w); e && e->isVisible())
            edit = e;
    if (!edit)
        return;
    edit->setFocus();
    for (const char* c = text; *c; ++c) {
        const bool enter = *c == '\n';
        // Qt's letter key codes are the upper-case characters, while the event's text keeps the
        // case: 'd' goes as Key_D with the text "d".
        QKeyEvent press(QEvent::KeyPress, enter ? Qt::Key_Return : QChar(*c).toUpper().unicode(), Qt::NoModifier,
                        enter ? QString("\r") : QString(QChar(*c)));
        QApplication::sendEvent(edit, &press);
    }
}

class CDemoWnd : public CWnd {
public:
    BOOL Make()
    {
        if (!CreateEx(0, nullptr, "Text control", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 560, 400, nullptr,
                      nullptr))
            return FALSE;
        m_view = new CDemoView;
        if (!m_view->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 540, 360), this, 1))
            return FALSE;
        // Comes before the items are made, because in MFC a new document starts by deleting its
        // contents.
        m_doc.OnNewDocument();
        m_inactive = new CDemoItem(&m_doc, CRect(20, 20, 520, 130));
        m_active = new CDemoItem(&m_doc, CRect(20, 160, 420, 210));
        if (!m_inactive->CreateNewItem(textctl::CLSID_TextCtrl) || !m_active->CreateNewItem(textctl::CLSID_TextCtrl))
            return FALSE;
        // The inactive text: typed in place, formatted, then closed so that the view draws it.
        m_inactive->DoVerb(OLEIVERB_PRIMARY, m_view);
        Command(m_inactive, textctl::TXT_BOLD);
        Type("Drawn by its container\n");
        Command(m_inactive, textctl::TXT_BOLD);
        Command(m_inactive, textctl::TXT_ITALIC);
        Type("at the page's zoom, wrapped in its box when the line is long.");
        m_inactive->Close(OLECLOSE_NOSAVE);
        m_view->m_pInactive = m_inactive;
        m_view->Invalidate();
        m_active->DoVerb(OLEIVERB_PRIMARY, m_view);
        // Make runs before the message loop starts, so the last typing waits for a timer tick; a
        // tick that finds the window hidden leaves the timer running for another try.
        SetTimer(kReadyTimer, 400, nullptr);
        if (g_quitAfter)
            SetTimer(kQuitTimer, g_quitAfter, nullptr);
        return TRUE;
    }
    void Finish() { m_doc.DeleteContents(); }
    void OnTimer(UINT_PTR id)
    {
        if (id == kQuitTimer) {
            KillTimer(kQuitTimer);
            // Posted, so this handler returns before the window is destroyed.
            PostMessage(WM_CLOSE);
        } else if (id == kReadyTimer && IsWindowVisible()) {
            KillTimer(kReadyTimer);
            Type("Typed in place\nwith its caret");
            // The file stays empty: its existence alone is the signal, so it comes after the
            // typing.
            if (g_readyFile)
                if (FILE* f = std::fopen(g_readyFile, "w"))
                    std::fclose(f);
        }
    }
    void OnClose()
    {
        Finish();
        DestroyWindow();
        PostQuitMessage(0);
    }

    CDemoView* m_view = nullptr;
    CDemoDoc m_doc;
    CDemoItem* m_inactive = nullptr;
    CDemoItem* m_active = nullptr;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDemoWnd, CWnd)
ON_WM_TIMER()
ON_WM_CLOSE()
END_MESSAGE_MAP()

class CDemoApp : public CWinApp {
public:
    CDemoApp() : CWinApp("Text Demo") {}
    BOOL InitInstance() override
    {
        for (int i = 1; i < __argc; ++i) {
            if (!std::strcmp(__argv[i], "--ready-file") && i + 1 < __argc)
                g_readyFile = __argv[++i];
            else if (!std::strcmp(__argv[i], "--quit-after") && i + 1 < __argc)
                g_quitAfter = static_cast<UINT>(std::atoi(__argv[++i]));
        }
        const std::string module = std::string(MIROVEL_STAGE_BIN) + "/textctl.so";
        if (FAILED(AfxOleRegisterServerModule(module.c_str(), TRUE)) || !m_wnd.Make()) {
            std::fprintf(stderr, "the text control did not start\n");
            return FALSE;
        }
        m_pMainWnd = &m_wnd;
        m_wnd.UpdateWindow();
        return TRUE;
    }
    int ExitInstance() override
    {
        // After a normal close this is the second call and finds the document already empty; after
        // a failed start it is the first.
        m_wnd.Finish();
        return CWinApp::ExitInstance();
    }

private:
    CDemoWnd m_wnd;
};

CDemoApp theApp;

} // namespace textdemo
