// Message boxes on the toolkit, answerable by the test hook.
#include "platform/window/MessageBox.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <mutex>

#include "platform/base/Exceptions.h"
#include "platform/window/WinApp.h"
#include "platform/window/WndImpl.h"

namespace {

std::mutex g_mbHookMutex;
MvModalHook& ModalHook()
{
    static auto* hook = new MvModalHook;
    return *hook;
}

struct MbButton {
    int id;
    const char* text;
};

std::vector<MbButton> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default:
        return {{IDOK, "OK"}};
    }
}

// The window a box belongs to. Asked for a window that a modal window has disabled (or for none),
// it belongs to that modal window: it stays above it, and closing it hands the focus back there
// instead of to a window that takes no input.
HWND BoxOwner(HWND hWnd)
{
    HWND top = hWnd;
    if (CWnd* w = hWnd ? CWnd::FromHandle(hWnd)->GetTopLevelParent() : nullptr)
        top = w->GetSafeHwnd();
    HWND modal = mvwin::InnermostModalWindow();
    return modal && (!top || !::IsWindowEnabled(top)) ? modal : hWnd;
}

} // namespace

void MvSetModalHook(MvModalHook hook)
{
    std::lock_guard<std::mutex> g(g_mbHookMutex);
    ModalHook() = std::move(hook);
}

BOOL MvAskModalHook(MvModalQuestion& question, int* answer)
{
    MvModalHook hook;
    {
        std::lock_guard<std::mutex> g(g_mbHookMutex);
        hook = ModalHook();
    }
    if (!hook)
        return FALSE;
    int a = hook(question);
    if (a == MV_MODAL_ASK_USER)
        return FALSE;
    if (answer)
        *answer = a;
    return TRUE;
}

int MvDefaultMessageBoxAnswer(UINT type)
{
    auto buttons = ButtonsOf(type);
    size_t def = ((type & MB_DEFMASK) >> 8);
    return buttons[def < buttons.size() ? def : 0].id;
}

int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType)
{
    MvModalQuestion q;
    q.kind = MV_MODAL_MESSAGEBOX;
    q.text = lpText ? lpText : "";
    q.caption = lpCaption ? lpCaption : "Error";
    q.type = uType;
    q.owner = BoxOwner(hWnd);
    auto rec = mvwin::FindWnd(q.owner);
    return mvwin::AskMessageBox(q, rec && rec->outer ? rec->outer : nullptr);
}

int mvwin::AskMessageBox(MvModalQuestion& q, QWidget* over)
{
    const UINT uType = q.type;
    int answer = 0;
    if (MvAskModalHook(q, &answer))
        return answer;
    mvwin::EnsureToolkit();
    if (QGuiApplication::platformName() == "offscreen" || !mvwin::IsGuiThread()) {
        // Nobody can answer: take the default button and leave a trace of the question.
        std::fprintf(stderr, "mirovel message box (answered by default): %s\n", q.text.GetString());
        return MvDefaultMessageBoxAnswer(uType);
    }
    QMessageBox box(over);
    box.setWindowTitle(QString::fromStdString(std::string(q.caption.GetString())));
    box.setText(QString::fromStdString(std::string(q.text.GetString())));
    switch (uType & MB_ICONMASK) {
    case MB_ICONHAND:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONASTERISK:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    auto buttons = ButtonsOf(uType);
    std::vector<std::pair<QAbstractButton*, int>> made;
    for (auto& b : buttons) {
        QMessageBox::ButtonRole role = b.id == IDCANCEL ? QMessageBox::RejectRole
                                       : b.id == IDNO   ? QMessageBox::NoRole
                                                        : QMessageBox::AcceptRole;
        // The underlined letter answers, alone or with Alt, as the platform's questions do.
        made.emplace_back(box.addButton(QString::fromUtf8(b.text), role), b.id);
    }
    size_t def = (uType & MB_DEFMASK) >> 8;
    if (def < made.size())
        box.setDefaultButton(qobject_cast<QPushButton*>(made[def].first));
    mvwin::ExecServingMessages(box);
    for (auto& [btn, id] : made)
        if (box.clickedButton() == btn)
            return id;
    // Closed without a button: Cancel when there is one, else the only button.
    for (auto& b : buttons)
        if (b.id == IDCANCEL)
            return IDCANCEL;
    return buttons.size() == 1 ? buttons[0].id : IDCANCEL;
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT)
{
    CWinApp* app = AfxGetApp();
    CWnd* main = AfxGetMainWnd();
    LPCTSTR caption = app && app->m_pszAppName ? app->m_pszAppName : "Mirovel";
    // Asked for no window in particular: the one the user is in, a modal one when one is up.
    HWND modal = mvwin::InnermostModalWindow();
    return MessageBox(modal ? modal : main ? main->GetSafeHwnd() : nullptr, lpszText, caption, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    text.LoadString(nIDPrompt);
    return AfxMessageBox(text, nType, nIDHelp);
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    CWinApp* app = AfxGetApp();
    if (!lpszCaption)
        lpszCaption = app && app->m_pszAppName ? app->m_pszAppName : "Mirovel";
    return ::MessageBox(m_hWnd, lpszText, lpszCaption, nType);
}
