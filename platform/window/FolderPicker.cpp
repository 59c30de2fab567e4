// The folder picker: a window of the layer holding the status line (a static control drawn into
// the window's image) and, on a display, the toolkit's folder list below it. The selection is kept
// here, so that the callback hears every change, whether the user, the callback or the modal hook
// (tests) made it; when the hook answers, the window is made all the same and the hook is asked with
// the folder the picker was last named, even one that does not exist.
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/gdi/Dc.h"
#include "platform/window/CommonDlg.h"
#include "platform/window/Ctrl.h"
#include "platform/window/CtrlImpl.h"
#include "platform/window/FileDlgImpl.h"
#include "platform/window/FolderPicker.h"
#include "platform/window/WndImpl.h"

namespace mvfolderpicker {

constexpr int kMinWidth = 560;
constexpr int kMinListHeight = 360;
constexpr int kMargin = 8;
constexpr int kStatusHeight = 20;

bool IsFolder(const CString& path)
{
    std::error_code ec;
    return !path.IsEmpty() && std::filesystem::is_directory(path.GetString(), ec);
}

// The toolkit's folder list as a plain widget of the picker; its OK and Cancel end the picker's loop.
class CFolderList : public QFileDialog {
public:
    explicit CFolderList(QWidget* parent) : QFileDialog(parent) { setWindowFlags(Qt::Widget); }
    std::function<void(bool ok)> finishing;
    // What OK would give now: the folder picked in the list, else the one shown.
    CString Current() const
    {
        const QStringList chosen = selectedFiles();
        return chosen.isEmpty() ? CString() : mvctl::FromQ(chosen.front());
    }
    void done(int result) override
    {
        if (finishing)
            finishing(result == QDialog::Accepted);
    }
};

class CPickerWnd : public CWnd {
public:
    explicit CPickerWnd(const BROWSEINFO& bi) : m_bi(bi) {}

    BOOL Make(HWND owner)
    {
        const CString title = m_bi.lpszTitle && *m_bi.lpszTitle ? m_bi.lpszTitle : "Select Folder";
        static LPCTSTR pickerClass =
            AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_BTNFACE));
        const int top = (m_bi.ulFlags & BIF_STATUSTEXT) ? kStatusHeight + 2 * kMargin : 0;
        if (!CreateEx(0, pickerClass, title, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, kMinWidth,
                      top + kMinListHeight, owner, nullptr))
            return FALSE;
        // Drawn here, so that a folder's name shows every character as it is ('&' included).
        if ((m_bi.ulFlags & BIF_STATUSTEXT) &&
            !m_status.Create("", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW,
                             CRect(kMargin, kMargin, kMinWidth - kMargin, kMargin + kStatusHeight), this,
                             IDC_BROWSE_STATUS))
            return FALSE;
        if (mvcdlg::ToolkitCanAsk())
            MakeList(top);
        CenterWindow(owner ? CWnd::FromHandle(owner) : nullptr);
        return TRUE;
    }

    // The callback hears of a change to a folder; anything else is refused, though remembered as
    // the folder the picker was last named.
    void Select(const CString& path, bool showInList)
    {
        m_named = path;
        if (!IsFolder(path))
            return;
        if (showInList && m_list) {
            m_selecting = true;
            m_list->setDirectory(QString::fromUtf8(path.GetString()));
            m_selecting = false;
        }
        if (path == m_selection)
            return;
        m_selection = path;
        const CString told = m_selection; // the callback may select again meanwhile
        Tell(BFFM_SELCHANGED, reinterpret_cast<LPARAM>(told.GetString()));
    }
    void Tell(UINT message, LPARAM lParam)
    {
        if (m_bi.lpfn)
            m_bi.lpfn(m_hWnd, message, lParam, m_bi.lParam);
    }
    const CString& Selection() const { return m_selection; }
    const CString& Named() const { return m_named; }
    void Close()
    {
        delete m_list;
        m_list = nullptr;
        DestroyWindow();
    }

    // The user chooses: IDOK with the selection, or IDCANCEL.
    int RunModal(HWND owner)
    {
        if (!m_list)
            return IDCANCEL;
        m_list->finishing = [this](bool ok) {
            if (ok) {
                // A name typed or picked in the list counts; with none, the folder the status
                // line shows.
                auto* name = m_list->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                const bool named = !name || !name->text().isEmpty() || m_selection.IsEmpty();
                const CString chosen = named ? m_list->Current() : m_selection;
                Select(chosen, false);
                if (!IsFolder(chosen))
                    return; // nothing to give: the picker stays
            }
            EndModalLoop(ok ? IDOK : IDCANCEL);
        };
        const bool disableOwner = owner && ::IsWindowEnabled(owner);
        if (disableOwner)
            CWnd::FromHandle(owner)->EnableWindow(FALSE);
        ShowWindow(SW_SHOW);
        // Typing goes to the list's name line at once, as in a dialog of its own.
        auto* name = m_list->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        (name ? static_cast<QWidget*>(name) : m_list)->setFocus(Qt::ActiveWindowFocusReason);
        const int result = RunModalLoop(0);
        if (disableOwner && ::IsWindow(owner))
            CWnd::FromHandle(owner)->EnableWindow(TRUE);
        m_list->finishing = nullptr;
        return result;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case BFFM_SETSTATUSTEXT:
            if (m_status.m_hWnd)
                m_status.SetWindowText(lParam ? reinterpret_cast<LPCTSTR>(lParam) : "");
            return 0;
        case BFFM_SETSELECTION:
            if (lParam)
                Select(reinterpret_cast<LPCTSTR>(lParam), true);
            return 0;
        case WM_DRAWITEM:
            if (wParam == static_cast<WPARAM>(IDC_BROWSE_STATUS)) {
                DrawStatus(*reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
                return TRUE;
            }
            break;
        case WM_CLOSE:
            if (m_list)
                m_list->done(QDialog::Rejected);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    void MakeList(int top)
    {
        auto rec = mvwin::FindWnd(m_hWnd);
        m_list = new CFolderList(rec ? rec->client : nullptr);
        m_list->setOption(QFileDialog::DontUseNativeDialog, true);
        m_list->setOption(QFileDialog::ShowDirsOnly, true);
        m_list->setFileMode(QFileDialog::Directory);
        m_list->setAcceptMode(QFileDialog::AcceptOpen);
        const QSize hint = m_list->sizeHint();
        const int w = std::max(hint.width(), kMinWidth), h = std::max(hint.height(), kMinListHeight);
        m_list->setGeometry(0, top, w, h);
        m_list->show();
        SetWindowPos(nullptr, 0, 0, w, top + h, SWP_NOMOVE | SWP_NOZORDER);
        if (m_status.m_hWnd)
            m_status.MoveWindow(kMargin, kMargin, w - 2 * kMargin, kStatusHeight);
        // The folder the user makes current in the list, or opens, is the selection.
        auto follow = [this](const QString& path) {
            if (!m_selecting && !path.isEmpty())
                Select(mvctl::FromQ(path), false);
        };
        QObject::connect(m_list, &QFileDialog::currentChanged, m_list, follow);
        QObject::connect(m_list, &QFileDialog::directoryEntered, m_list, follow);
    }

    void DrawStatus(const DRAWITEMSTRUCT& dis)
    {
        CDC* dc = CDC::FromHandle(dis.hDC);
        if (!dc)
            return;
        CRect r(dis.rcItem);
        dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
        CString text;
        m_status.GetWindowText(text);
        CGdiObject* oldFont = dc->SelectStockObject(DEFAULT_GUI_FONT);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
        dc->DrawText(text, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (oldFont)
            dc->SelectObject(oldFont);
    }

    const BROWSEINFO& m_bi;
    CStatic m_status;
    CFolderList* m_list = nullptr; // a child of the window's client widget
    CString m_selection;
    CString m_named;
    bool m_selecting = false; // the list is being moved to a folder the picker selected
};

// The callback of the plain picker: it opens on the initial folder.
int OpenOnInitial(HWND hwnd, UINT message, LPARAM, LPARAM initial)
{
    if (message == BFFM_INITIALIZED && initial)
        ::SendMessage(hwnd, BFFM_SETSELECTION, TRUE, initial);
    return 0;
}

} // namespace mvfolderpicker

BOOL MvBrowseForFolder(const BROWSEINFO& bi, CString& chosen)
{
    using namespace mvfolderpicker;
    mvwin::EnsureToolkit();
    const mvwin::ModalFocus keys;
    HWND owner = bi.hwndOwner;
    if (owner)
        if (CWnd* top = CWnd::FromHandle(owner)->GetTopLevelParent())
            owner = top->GetSafeHwnd();
    CPickerWnd picker(bi);
    if (!picker.Make(owner)) {
        picker.Close();
        return FALSE;
    }
    picker.Tell(BFFM_INITIALIZED, 0);

    MvCommonDialogQuestion q;
    q.kind = MV_MODAL_FOLDERDIALOG;
    q.caption = bi.lpszTitle ? bi.lpszTitle : "";
    q.fileName = picker.Named();
    q.childDialog = picker.m_hWnd;
    int answer = IDCANCEL;
    if (mvcdlg::AskHook(q, &answer)) {
        if (answer == IDOK) {
            picker.Select(q.fileName, true);
            if (picker.Selection() != q.fileName)
                answer = IDCANCEL; // no folder
        }
    } else {
        answer = picker.RunModal(owner);
        picker.ShowWindow(SW_HIDE);
        keys.Closed();
    }
    const CString selection = picker.Selection();
    picker.Close();
    if (answer != IDOK || !IsFolder(selection))
        return FALSE;
    chosen = selection;
    return TRUE;
}

BOOL MvBrowseForFolder(CWnd* pOwner, LPCTSTR lpszTitle, LPCTSTR lpszInitial, CString& chosen)
{
    const CString initial = lpszInitial ? lpszInitial : "";
    BROWSEINFO bi;
    bi.hwndOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    bi.lpszTitle = lpszTitle;
    bi.lpfn = &mvfolderpicker::OpenOnInitial;
    bi.lParam = reinterpret_cast<LPARAM>(initial.GetString());
    return MvBrowseForFolder(bi, chosen);
}
