// The explorer-style file dialog with a child dialog from a template below the file list, and the
// hook that hears the child's messages and the dialog's notifications. On a display the toolkit's
// file dialog and the child share one window; when the modal hook answers (tests), the child is
// made all the same, so that the hook runs as it would for a user.
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QObject>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "platform/base/Resource.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/window/CommonDlg.h"
#include "platform/window/CtrlImpl.h"
#include "platform/window/FileDlgImpl.h"
#include "platform/window/WinApp.h"

namespace mvfdlg {

namespace {

constexpr int kMinListWidth = 560;
constexpr int kMinListHeight = 360;

// The child dialog: its messages go to the hook first.
class CHookedChild : public CDialog {
public:
    OPENFILENAME* ofn = nullptr;
    LPOFNHOOKPROC hook = nullptr;
    std::function<void(bool ok)> onKey; // Enter and Escape inside the child
    UINT_PTR notifyResult = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (hook) {
            LPARAM lp = message == WM_INITDIALOG ? reinterpret_cast<LPARAM>(ofn) : lParam;
            UINT_PTR r = hook(m_hWnd, message, wParam, lp);
            if (message == WM_NOTIFY) {
                notifyResult = r;
                return static_cast<LRESULT>(r);
            }
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }

    void OnOK() override
    {
        if (onKey)
            onKey(true);
    }
    void OnCancel() override
    {
        if (onKey)
            onKey(false);
    }
};

// The file dialog's own window; closing it cancels.
class CFileDialogFrame : public CWnd {
public:
    std::function<void()> onClose;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CLOSE) {
            if (onClose)
                onClose();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The toolkit's dialog inside the frame; an accepted choice first passes the hook.
class CHookedQtDialog : public mvcdlg::CFileDialogWidget {
public:
    // A dialog is a window of its own unless told to be a plain widget after it is made.
    explicit CHookedQtDialog(QWidget* parent) : CFileDialogWidget(parent) { setWindowFlags(Qt::Widget); }
    void Press(bool ok) { ok ? accept() : reject(); }
};

UINT_PTR Notify(CHookedChild& child, HWND frame, UINT code, OPENFILENAME* ofn, LPTSTR file)
{
    OFNOTIFY n{{frame, 0, code}, ofn, file};
    child.notifyResult = 0;
    ::SendMessage(child.m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
    return child.notifyResult;
}

// TRUE when the hook lets the dialog close on this path.
bool HookAccepts(CHookedChild& child, HWND frame, OPENFILENAME* ofn, const CString& path)
{
    std::vector<char> file(path.GetString(), path.GetString() + path.GetLength() + 1);
    return Notify(child, frame, CDN_FILEOK, ofn, file.data()) == 0;
}

// The dialog starts, as every file dialog does, in its name field with the offered name selected:
// the child's first control took the focus when it was made, and a name typed at once would land
// there.
void FocusNameField(QFileDialog& list, HWND child)
{
    auto* name = list.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name)
        return;
    if (HWND focus = ::GetFocus(); focus && ::IsChild(child, focus))
        mvwin::FocusChanged(nullptr);
    name->setFocus(Qt::OtherFocusReason);
    name->selectAll();
}

BOOL CreateChild(CHookedChild& child, CFileDialogFrame& frame, const OPENFILENAME& ofn)
{
    if ((ofn.Flags & OFN_ENABLETEMPLATE) && ofn.lpTemplateName) {
        if (!IS_INTRESOURCE(ofn.lpTemplateName)) {
            std::fprintf(stderr, "mirovel: file dialog: child templates are found by number\n");
            return FALSE;
        }
        HINSTANCE previous = AfxGetResourceHandle();
        if (ofn.hInstance)
            AfxSetResourceHandle(ofn.hInstance);
        BOOL made = child.Create(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(ofn.lpTemplateName)), &frame);
        AfxSetResourceHandle(previous);
        if (made)
            child.ShowWindow(SW_SHOW);
        return made;
    }
    // A hook without a template gets an empty child.
    if (!child.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame.m_hWnd, nullptr))
        return FALSE;
    child.SendMessage(WM_INITDIALOG, 0, 0);
    return ::IsWindow(child.m_hWnd);
}

} // namespace

} // namespace mvfdlg

INT_PTR MvRunFileDialogWithChild(CFileDialog& dlg)
{
    using namespace mvfdlg;
    mvwin::EnsureToolkit();
    const mvwin::ModalFocus keys;
    MvCommonDialogQuestion q = dlg.MakeQuestion();
    OPENFILENAME& ofn = dlg.m_ofn;
    CWnd* parent = dlg.m_pParentWnd ? dlg.m_pParentWnd : AfxGetMainWnd();
    HWND owner = parent ? parent->GetSafeHwnd() : nullptr;
    if (owner)
        if (CWnd* top = CWnd::FromHandle(owner)->GetTopLevelParent())
            owner = top->GetSafeHwnd();
    ofn.hwndOwner = owner;

    CFileDialogFrame frame;
    const CString caption = mvcdlg::Caption(q);
    static LPCTSTR frameClass =
        AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_BTNFACE));
    if (!frame.CreateEx(0, frameClass, caption, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, kMinListWidth,
                        kMinListHeight, owner, nullptr))
        return IDCANCEL;
    CHookedChild child;
    child.ofn = &ofn;
    child.hook = (ofn.Flags & OFN_ENABLEHOOK) ? ofn.lpfnHook : nullptr;
    if (!CreateChild(child, frame, ofn)) {
        frame.DestroyWindow();
        return IDCANCEL;
    }

    // On a display the toolkit's dialog takes the top of the window, the child the strip below.
    CHookedQtDialog* list = nullptr;
    if (mvcdlg::ToolkitCanAsk()) {
        auto rec = mvwin::FindWnd(frame.m_hWnd);
        list = new CHookedQtDialog(rec ? rec->client : nullptr);
        list->setOption(QFileDialog::DontUseNativeDialog, true);
        mvcdlg::Configure(*list, q);
        CRect c;
        child.GetWindowRect(&c);
        QSize hint = list->sizeHint();
        int w = std::max({hint.width(), kMinListWidth, c.Width()});
        int h = std::max(hint.height(), kMinListHeight);
        list->setGeometry(0, 0, w, h);
        list->show();
        child.MoveWindow(0, h, c.Width(), c.Height());
        frame.SetWindowPos(nullptr, 0, 0, w, h + c.Height(), SWP_NOMOVE | SWP_NOZORDER);
        frame.CenterWindow(CWnd::FromHandle(owner));
    }
    Notify(child, frame.m_hWnd, CDN_INITDONE, &ofn, nullptr);

    INT_PTR result = IDCANCEL;
    for (int refusals = 0;;) {
        q.childDialog = child.m_hWnd;
        int answer = IDCANCEL;
        if (mvcdlg::AskHook(q, &answer)) {
            if (answer != IDOK)
                break;
            CString refusal;
            // A choice the flags forbid is told and asked again, as one the hook refuses.
            const BOOL allowed = dlg.CompleteChoice(q, refusal);
            if (!allowed && !mvcdlg::SayRefused(q, refusal, nullptr))
                break;
            if (allowed && HookAccepts(child, frame.m_hWnd, &ofn, q.fileName)) {
                result = IDOK;
                break;
            }
            if (++refusals >= mvcdlg::kMaxRefusals) {
                std::fprintf(stderr, "mirovel: file dialog: the hook refused %d answers\n", refusals);
                break;
            }
            continue;
        }
        if (!list)
            break;
        list->accepting = [&] {
            MvCommonDialogQuestion chosen = q;
            CString refusal;
            if (!mvcdlg::TakeChoice(*list, chosen))
                return false;
            if (!dlg.CompleteChoice(chosen, refusal)) {
                mvcdlg::SayRefused(chosen, refusal, list->window());
                return false;
            }
            if (!HookAccepts(child, frame.m_hWnd, &ofn, chosen.fileName))
                return false;
            q = chosen;
            return true;
        };
        bool disabledOwner = owner && ::IsWindowEnabled(owner);
        // Closed as any dialog closes: the owner takes input again and the window goes from the
        // screen at once, so that a key typed right after the closing one reaches the owner rather
        // than this window on its way out.
        QObject::connect(list, &QDialog::finished, [&frame, &disabledOwner, owner](int r) {
            if (std::exchange(disabledOwner, false) && ::IsWindow(owner))
                CWnd::FromHandle(owner)->EnableWindow(TRUE);
            frame.ShowWindow(SW_HIDE);
            frame.EndModalLoop(r == QDialog::Accepted ? IDOK : IDCANCEL);
        });
        child.onKey = [list](bool ok) { list->Press(ok); };
        frame.onClose = [list] { list->reject(); };
        if (disabledOwner)
            CWnd::FromHandle(owner)->EnableWindow(FALSE);
        frame.ShowWindow(SW_SHOW);
        FocusNameField(*list, child.m_hWnd);
        result = frame.RunModalLoop(0);
        if (disabledOwner && ::IsWindow(owner))
            CWnd::FromHandle(owner)->EnableWindow(TRUE);
        frame.ShowWindow(SW_HIDE);
        keys.Closed();
        break;
    }
    if (result == IDOK)
        dlg.TakeChoice(q);
    delete list;
    child.DestroyWindow();
    frame.DestroyWindow();
    return result;
}
