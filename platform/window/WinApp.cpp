// The application object and the message loops: the main loop with idle work, and modal loops.
#include "platform/window/WinApp.h"

#include <QDialog>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

#include "platform/base/Exceptions.h"
#include "platform/window/Activity.h"
#include "platform/window/DocView.h"
#include "platform/window/MessageBox.h"
#include "platform/window/WndImpl.h"

namespace {

CWinApp* g_app = nullptr;

// A launcher that times the start-up names a descriptor in MIROVEL_FIRST_PAINT_FD: one byte goes to
// it the first time the loop runs out of messages (paints included) with the main window shown.
void ReportFirstPaint(CWnd* pMain)
{
    static bool done = false;
    if (done || !pMain || !pMain->m_hWnd || !pMain->IsWindowVisible())
        return;
    done = true;
    const char* fd = std::getenv("MIROVEL_FIRST_PAINT_FD");
    if (!fd || !*fd)
        return;
    const char byte = 1;
    if (::write(std::atoi(fd), &byte, 1) != 1)
        return;
}

int ReportThroughMessageBox(LPCTSTR text, UINT type)
{
    return AfxMessageBox(text, type ? type : MB_ICONEXCLAMATION);
}

} // namespace

CWinApp* AfxGetApp()
{
    return g_app;
}

CWnd* AfxGetMainWnd()
{
    return g_app ? g_app->GetMainWnd() : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    return g_app ? g_app->m_hInstance : nullptr;
}

void AfxPostQuitMessage(int nExitCode)
{
    PostQuitMessage(nExitCode);
}

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    if (lpszAppName) {
        m_strings.emplace_back(lpszAppName);
        m_pszAppName = m_strings.back().GetString();
    }
    g_app = this;
    m_nThreadID = GetCurrentThreadId();
    MvSetErrorReporter(&ReportThroughMessageBox);
}

CWinApp::~CWinApp()
{
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg)
{
    // From the target window up through its parents.
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        CWnd* w = CWnd::FromHandle(h);
        if (w && w->PreTranslateMessage(pMsg))
            return TRUE;
        if (!(GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD))
            break;
    }
    return FALSE;
}

BOOL CWinApp::PumpMessage()
{
    MSG msg;
    if (!GetMessage(&msg, nullptr, 0, 0))
        return FALSE;
    if (msg.message == WM_KICKIDLE)
        return TRUE;
    if (!msg.hwnd) {
        // A message to the thread itself goes to the application's message map.
        if (const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), msg.message, 0, 0)) {
            MvMsgCall call;
            call.message = msg.message;
            call.wParam = msg.wParam;
            call.lParam = msg.lParam;
            e->pfn(this, call);
            return TRUE;
        }
    }
    if (!PreTranslateMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return TRUE;
}

BOOL CWinApp::IsIdleMessage(MSG* pMsg)
{
    // A mouse move to the same place and the blink of a caret do not start idle work again.
    static POINT lastPt{-1, -1};
    static UINT lastMsg = 0;
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        bool same = pMsg->pt.x == lastPt.x && pMsg->pt.y == lastPt.y && pMsg->message == lastMsg;
        lastPt = pMsg->pt;
        lastMsg = pMsg->message;
        return !same;
    }
    return pMsg->message != WM_PAINT && pMsg->message != WM_TIMER;
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    if (lCount <= 0) {
        // Bars and other command views of the main window catch up with the commands' states.
        CWnd* main = GetMainWnd();
        if (main && main->m_hWnd && main->IsWindowVisible()) {
            ::SendMessage(main->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
            main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
        return TRUE;
    }
    return FALSE;
}

int CWinApp::Run()
{
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;) {
        MSG peek;
        while (bIdle && !PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            ReportFirstPaint(GetMainWnd());
            if (lIdleCount == 0)
                MvCountActivity(MvActivity::idlePass);
            if (!OnIdle(lIdleCount++))
                bIdle = FALSE;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            auto q = mvwin::CurrentQueue();
            MSG last;
            {
                std::lock_guard<std::mutex> g(q->m);
                last = q->last;
            }
            if (IsIdleMessage(&last)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    m_strings.emplace_back(lpszRegistryKey ? lpszRegistryKey : "");
    m_pszRegistryKey = m_strings.back().GetString();
    m_profile.SetPath(CString()); // chosen again on the next use
    if (m_pszAppName) {
        m_strings.emplace_back(m_pszAppName);
        m_pszProfileName = m_strings.back().GetString();
    }
}

CProfile& CWinApp::GetProfile()
{
    if (m_profile.GetPath().IsEmpty()) {
        LPCTSTR app = m_pszAppName ? m_pszAppName : "Mirovel";
        m_profile.SetPath(m_pszRegistryKey && *m_pszRegistryKey
                              ? CProfile::RegistryPath(m_pszRegistryKey, app)
                              : CProfile::DefaultPath(app));
    }
    return m_profile;
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    return GetProfile().GetInt(lpszSection, lpszEntry, nDefault);
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    return GetProfile().GetString(lpszSection, lpszEntry, lpszDefault);
}

BOOL CWinApp::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, BYTE** ppData, UINT* pBytes)
{
    return GetProfile().GetBinary(lpszSection, lpszEntry, ppData, pBytes);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    return GetProfile().WriteInt(lpszSection, lpszEntry, nValue);
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    return GetProfile().WriteString(lpszSection, lpszEntry, lpszValue);
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, const BYTE* pData, UINT nBytes)
{
    return GetProfile().WriteBinary(lpszSection, lpszEntry, pData, nBytes);
}

void CWinApp::OnAppExit()
{
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
    else
        PostQuitMessage(0);
}

// ---- modal loops ------------------------------------------------------------------------------

namespace mvwin {

namespace {

// The windows in modal loops on this thread, innermost last.
thread_local std::vector<HWND> t_modalWindows;

struct ModalEntry {
    explicit ModalEntry(HWND h) { t_modalWindows.push_back(h); }
    ~ModalEntry() { t_modalWindows.pop_back(); }
};

} // namespace

HWND InnermostModalWindow()
{
    for (auto it = t_modalWindows.rbegin(); it != t_modalWindows.rend(); ++it)
        if (::IsWindow(*it) && ::IsWindowVisible(*it))
            return *it;
    return nullptr;
}

namespace {
thread_local int t_modalFocusDepth = 0;
} // namespace

ModalFocus::ModalFocus() : m_hWndFocus(::GetFocus()) { ++t_modalFocusDepth; }

bool ModalFocus::Any()
{
    return t_modalFocusDepth > 0;
}

ModalFocus::~ModalFocus()
{
    --t_modalFocusDepth;
    // Asked even when the layer still names it: the toolkit gives its own focus back only when it
    // activates the window behind, and this makes the window's own choice the one it gives.
    if (m_hWndFocus && ::IsWindow(m_hWndFocus) && ::IsWindowVisible(m_hWndFocus) && IsGuiThread())
        ::SetFocus(m_hWndFocus);
    // With no window of the keys, the active one takes them, as on the system.
    if (IsGuiThread())
        GiveQueuedKeysTo(::GetFocus() ? ::GetFocus() : ::GetActiveWindow());
}

void ModalFocus::Closed() const
{
    if (IsGuiThread() && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::sync();
}

int ExecServingMessages(QDialog& dlg)
{
    const ModalFocus keys;
    bool finished = false;
    int result = QDialog::Rejected;
    const DWORD thread = GetCurrentThreadId();
    QObject::connect(&dlg, &QDialog::finished, &dlg, [&finished, &result, thread](int r) {
        finished = true;
        result = r;
        // Wakes the loop below, which may be waiting for a message of its own.
        ::PostThreadMessage(thread, WM_NULL, 0, 0);
    });
    if (dlg.windowModality() == Qt::NonModal)
        dlg.setWindowModality(Qt::ApplicationModal);
    dlg.show();
    while (!finished) {
        MSG msg;
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            // The quit belongs to the main loop: leave it for that loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            dlg.reject();
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    QObject::disconnect(&dlg, &QDialog::finished, &dlg, nullptr);
    keys.Closed();
    return result;
}

} // namespace mvwin

int CWnd::RunModalLoop(DWORD dwFlags)
{
    const mvwin::ModalEntry modal(m_hWnd);
    m_bInModalLoop = TRUE;
    m_nModalResult = -1;
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    bool shown = !(dwFlags & MLF_SHOWONIDLE) || (GetStyle() & WS_VISIBLE);
    HWND self = m_hWnd;
    CWinApp* app = AfxGetApp();
    for (;;) {
        MSG msg;
        while (bIdle && !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!shown) {
                ShowWindow(SW_SHOWNORMAL);
                shown = true;
            }
            // Idle passes last while the window asks for more (its WM_KICKIDLE returns non-zero).
            if ((dwFlags & MLF_NOKICKIDLE) || !::SendMessage(self, WM_KICKIDLE, 0, lIdleCount++))
                bIdle = FALSE;
            if (!ContinueModal() || !::IsWindow(self))
                goto done;
        }
        if (!ContinueModal() || !::IsWindow(self))
            break;
        do {
            if (!GetMessage(&msg, nullptr, 0, 0)) {
                // The quit belongs to the main loop: leave it for that loop.
                PostQuitMessage(static_cast<int>(msg.wParam));
                m_bInModalLoop = FALSE;
                return -1;
            }
            if (msg.message != WM_KICKIDLE && !(app && app->PreTranslateMessage(&msg))) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            if (!ContinueModal() || !::IsWindow(self))
                goto done;
            if (msg.message != WM_PAINT && msg.message != WM_TIMER && msg.message != WM_MOUSEMOVE) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
done:
    m_bInModalLoop = FALSE;
    return m_nModalResult;
}

BOOL CWnd::ContinueModal()
{
    return m_bInModalLoop;
}

void CWnd::EndModalLoop(int nResult)
{
    m_nModalResult = nResult;
    if (m_bInModalLoop) {
        m_bInModalLoop = FALSE;
        // Wakes the loop if it is waiting for a message.
        PostMessage(WM_NULL);
    }
}

// ---- idle updates of command views --------------------------------------------------------------

void CWnd::SendIdleUpdate(BOOL bDisableIfNoHandler)
{
    SendMessage(WM_IDLEUPDATECMDUI, bDisableIfNoHandler, 0);
    SendMessageToDescendants(WM_IDLEUPDATECMDUI, bDisableIfNoHandler, 0, TRUE, TRUE);
}

int AfxWinMain(int argc, char** argv)
{
    CWinApp* app = AfxGetApp();
    if (!app) {
        std::fprintf(stderr, "mirovel: the program defines no application object\n");
        return 1;
    }
    app->__argc = argc;
    app->__argv = argv;
    app->m_nThreadID = GetCurrentThreadId();
    if (argc > 0 && !app->m_pszExeName)
        app->m_pszExeName = argv[0];
    mvwin::EnsureToolkit();
    int rc;
    if (!app->InitInstance()) {
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
            app->m_pMainWnd->DestroyWindow();
        rc = app->ExitInstance();
        return rc ? rc : 1;
    }
    return app->Run();
}
