// Dialogs from templates: creation with their controls, modal runs, keyboard, and dialog items.
#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/base/Resource.h"
#include "platform/gdi/Gdi.h"
#include "platform/shell/HtmlHelp.h"
#include "platform/window/CtrlImpl.h"
#include "platform/window/CtrlList.h"
#include "platform/window/DataExchange.h"
#include "platform/window/MessageBox.h"
#include "platform/window/WinApp.h"

namespace mvdlg {

namespace {

// Guards FontTable. FontTable() hands out its reference without locking, so each caller takes this
// mutex first and holds it while using the map.
std::mutex g_fontMutex;
std::map<HWND, QFont>& FontTable()
{
    // Allocated once and never deleted, so the table is still there when a window is destroyed
    // late in program exit, after static destructors have begun.
    static auto* table = new std::map<HWND, QFont>;
    return *table;
}

// Objects the dialog made for its template's controls; they go with their window.
struct TempCtrl {
    // The virtual destructor makes this type polymorphic, which lets MvSubclassWindow use
    // dynamic_cast from a CWnd to tell these objects from ones the program owns.
    virtual ~TempCtrl() = default;
};
template <class T> class TempOf : public T, public TempCtrl {
public:
    // The object deletes itself when its window is gone, so it must come from new, and a pointer
    // to it must not be kept beyond the window's life.
    void PostNcDestroy() override { delete this; }
};

CWnd* MakeTempObject(mvctl::Kind kind)
{
    using K = mvctl::Kind;
    switch (kind) {
    case K::Button:
        return new TempOf<CButton>;
    case K::Static:
        return new TempOf<CStatic>;
    case K::Edit:
        return new TempOf<CEdit>;
    case K::ListBox:
        return new TempOf<CListBox>;
    case K::ComboBox:
        return new TempOf<CComboBox>;
    case K::ScrollBar:
        return new TempOf<CScrollBar>;
    case K::Slider:
        return new TempOf<CSliderCtrl>;
    case K::Spin:
        return new TempOf<CSpinButtonCtrl>;
    case K::Progress:
        return new TempOf<CProgressCtrl>;
    case K::Tab:
        return new TempOf<CTabCtrl>;
    case K::List:
        return new TempOf<CListCtrl>;
    case K::Tree:
        return new TempOf<CTreeCtrl>;
    // A class without a wrapper of its own still gets a plain CWnd, so the result is never null.
    default:
        return new TempOf<CWnd>;
    }
}

QFont TemplateFont(const MvDialogResource& t)
{
    // Starts from the application's font, so a template without a font name, or with a point size
    // of 0, keeps the application's value for that part.
    QFont f = QApplication::font();
    if (!t.fontName.IsEmpty())
        f.setFamily(QString::fromUtf8(t.fontName.GetString()));
    if (t.pointSize > 0)
        f.setPointSize(t.pointSize);
    return f;
}

// Horizontal and vertical dialog base units of a font, in pixels.
SIZE BaseUnits(const QFont& f)
{
    QFontMetrics fm(f);
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters divided by 26 give twice the average width; adding 1 before halving rounds it
    // to the nearest pixel. A total of 390 gives 15, then 16 / 2 = 8.
    int width = (fm.horizontalAdvance(alphabet) / 26 + 1) / 2;
    // At least 1 each way, so that no font can shrink a dialog's coordinates to nothing.
    return SIZE{mv_max(1, width), mv_max(1, fm.height())};
}

RECT ToPixels(const SIZE& base, int x, int y, int cx, int cy)
{
    // Four horizontal units make one base width and eight vertical units one base height. With a
    // base of 7 by 16, x = 10 becomes 17.5, which MulDiv rounds to 18, and y = 7 becomes 14.
    int left = MulDiv(x, base.cx, 4), top = MulDiv(y, base.cy, 8);
    // The size is scaled by itself and then added to the corner, so controls of equal template
    // size have equal pixel size wherever they stand.
    return RECT{left, top, left + MulDiv(cx, base.cx, 4), top + MulDiv(cy, base.cy, 8)};
}

bool IsButtonKind(HWND h, DWORD type)
{
    // The button type is a number in the low style bits, not a set of flags, so it is compared
    // whole after masking.
    return mvctl::FindKind(h, mvctl::Kind::Button) && (mvctl::StyleOf(h) & BS_TYPEMASK) == type;
}

} // namespace

} // namespace mvdlg

// Returns false and leaves *font alone for a window that has no entry; MapDialogRect then falls
// back to the application's font.
bool mvctl::DialogFontOf(HWND dialog, QFont* font)
{
    std::lock_guard<std::mutex> g(mvdlg::g_fontMutex);
    auto it = mvdlg::FontTable().find(dialog);
    if (it == mvdlg::FontTable().end())
        return false;
    *font = it->second;
    return true;
}

BOOL MvSubclassWindow(CWnd* pWnd, HWND hWnd)
{
    if (!pWnd || !::IsWindow(hWnd))
        return FALSE;
    // Binding the same pair again succeeds without doing anything, so a repeated data exchange can
    // ask for it each time.
    if (pWnd->m_hWnd == hWnd)
        return TRUE;
    // An object that already holds another window is refused rather than moved.
    if (pWnd->m_hWnd)
        return FALSE;
    CWnd* old = CWnd::FromHandlePermanent(hWnd);
    // Only an object made by MakeTempObject may be replaced; one that the program attached itself
    // keeps its window.
    if (old && !dynamic_cast<mvdlg::TempCtrl*>(old)) {
        std::fprintf(stderr, "mirovel: window %p already belongs to another object\n",
                     static_cast<void*>(hWnd));
        return FALSE;
    }
    if (old) {
        // The temporary object lets go of the window before it is deleted, so the handle can pass
        // to pWnd. Pointers to the temporary obtained earlier are invalid from here on.
        old->Detach();
        delete old;
    }
    return pWnd->Attach(hWnd);
}

// ---- the dialog --------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog()
{
    // When this runs, the derived class's part is already destroyed, so messages sent by
    // DestroyWindow reach CDialog's handlers and not a derived class's overrides.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

namespace mvdlg {
// The template's controls inside the dialog's window, in the dialog's font.
void AddTemplateControls(CWnd* dlg, const MvDialogResource& t, const QFont& font, UINT nIDTemplate)
{
    SIZE base = BaseUnits(font);
    HWND self = dlg->m_hWnd;
    {
        // The font is entered before the first control is made, so DialogFontOf can already answer
        // during their creation. The inner block releases the mutex first: it is not recursive,
        // and DialogFontOf locks it too.
        std::lock_guard<std::mutex> g(mvdlg::g_fontMutex);
        mvdlg::FontTable()[self] = font;
    }
    for (const MvDialogControl& ct : t.controls) {
        mvctl::Kind kind = mvctl::KindOfClass(ct.className);
        CWnd* obj = mvdlg::MakeTempObject(kind);
        // With a font 16 pixels high, a combo box 96 pixels tall in the template is cut to 26
        // below; one that is lower already keeps its height.
        RECT r = mvdlg::ToPixels(base, ct.x, ct.y, ct.cx, ct.cy);
        // A combo box's height in the template is that of its open list.
        if (kind == mvctl::Kind::ComboBox)
            r.bottom = r.top + mv_min<int>(r.bottom - r.top, QFontMetrics(font).height() + 10);
        if (!MvCreateControl(obj, ct.className, ct.text, ct.style, ct.exStyle, r, dlg,
                             static_cast<WORD>(ct.id))) {
            delete obj;
            std::fprintf(stderr, "mirovel: control %u of dialog %u could not be made\n", ct.id, nIDTemplate);
            // A control that fails does not stop the dialog, so code that looks up an item must
            // expect to find none.
            continue;
        }
        // A buddy that the spin control already holds after its creation is sent to it once more
        // as a message; without one nothing is sent.
        if (kind == mvctl::Kind::Spin && (ct.style & UDS_AUTOBUDDY))
            if (auto c = mvctl::Find(obj->m_hWnd); c && c->buddy)
                ::SendMessage(obj->m_hWnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(c->buddy), 0);
    }
}
} // namespace mvdlg

// Builds the window hidden, fills it, lets WM_INITDIALOG run and only then shows a modeless
// dialog; DoModal shows a modal one itself. TRUE means that the window still exists after
// initialisation.
BOOL CDialog::CreateFromTemplate(UINT nIDTemplate, CWnd* pParentWnd, bool modal)
{
    const MvDialogResource* t = MvFindDialog(AfxGetResourceHandle(), nIDTemplate);
    if (!t) {
        std::fprintf(stderr, "mirovel: dialog template %u not found\n", nIDTemplate);
        return FALSE;
    }
    mvwin::EnsureToolkit();
    QFont font = mvdlg::TemplateFont(*t);
    SIZE base = mvdlg::BaseUnits(font);
    DWORD style = t->style;
    bool child = !modal && (style & WS_CHILD);
    // A modal dialog is always a popup, even from a child template, and loses WS_VISIBLE so that
    // it does not appear before its controls are there.
    if (modal)
        style = (style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
    RECT rc = mvdlg::ToPixels(base, t->x, t->y, t->cx, t->cy);
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    // Two more pixels each way make room for the border: a client area of 200 by 100 gets a window
    // of 202 by 102.
    if (child && (style & WS_BORDER)) {
        w += 2;
        h += 2;
    }
    HWND parent = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    // A popup without a parent is owned by the main window, if there is one.
    if (!child && !parent && AfxGetMainWnd())
        parent = AfxGetMainWnd()->GetSafeHwnd();
    // The caller may pass a control or an inner window; a popup is owned by the top-level window
    // around it.
    if (!child && parent)
        if (CWnd* top = CWnd::FromHandle(parent)->GetTopLevelParent())
            parent = top->GetSafeHwnd();
    // Static, so the class is registered once and shared by later dialogs.
    static LPCTSTR dialogClass =
        AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_BTNFACE));
    if (!CreateEx(t->exStyle, dialogClass, t->caption, style & ~WS_VISIBLE, rc.left, rc.top, w, h, parent,
                  nullptr))
        return FALSE;
    // Kept in a local because a WM_INITDIALOG handler may destroy the window; the checks below
    // need the handle it had.
    HWND self = m_hWnd;
    mvdlg::AddTemplateControls(this, *t, font, nIDTemplate);
    if (modal || (style & DS_CENTER))
        CenterWindow(pParentWnd);
    // The focus goes to the first control that takes it unless OnInitDialog placed it.
    HWND first = nullptr;
    for (auto& c : mvwin::ChildrenOf(self))
        if ((c->style & WS_TABSTOP) && !(c->style & WS_DISABLED)) {
            first = c->hwnd;
            break;
        }
    // The handler runs first. The focus is set only if it returned nonzero and the chosen control
    // outlived it, so an OnInitDialog that places the focus itself must return FALSE.
    if (SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0) && first && ::IsWindow(first))
        ::SetFocus(first);
    if (!::IsWindow(self))
        return FALSE;
    if (!modal && (t->style & WS_VISIBLE))
        ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    const mvwin::ModalFocus keys;
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    HWND owner = parent ? parent->GetSafeHwnd() : nullptr;
    if (owner)
        if (CWnd* top = CWnd::FromHandle(owner)->GetTopLevelParent())
            owner = top->GetSafeHwnd();
    // Remembers whether this call disabled the owner. An owner that was disabled before, for
    // instance by an outer modal dialog, stays disabled afterwards.
    bool disabledOwner = owner && ::IsWindowEnabled(owner);
    if (disabledOwner)
        CWnd::FromHandle(owner)->EnableWindow(FALSE);
    m_modal = true;
    // -1 stands for "not ended yet". EndDialog overwrites it, and the test after creation uses it
    // to decide whether the loop has to run. A failed creation returns -1 too.
    m_nModalResult = -1;
    int result = -1;
    if (CreateFromTemplate(m_nIDTemplate, CWnd::FromHandle(owner), true)) {
        // EndDialog may already have run in OnInitDialog.
        if (m_nModalResult == -1 && ::IsWindow(m_hWnd)) {
            // A dialog that showed itself (maximised, say) keeps the state it asked for.
            if (!IsWindowVisible())
                ShowWindow(SW_SHOWNORMAL);
            result = RunModalLoop(0);
        } else {
            // Here the dialog was ended, or its window destroyed, during initialisation; the loop
            // is skipped.
            result = m_nModalResult;
        }
    }
    // The owner is enabled before the dialog is hidden. In the other order no enabled owner would
    // be there to take the activation, and another program's window could come to the front.
    if (disabledOwner && ::IsWindow(owner))
        CWnd::FromHandle(owner)->EnableWindow(TRUE);
    if (m_hWnd) {
        ShowWindow(SW_HIDE);
        keys.Closed();
        // Tested again because hiding the window can run handlers that destroy it.
        if (m_hWnd)
            DestroyWindow();
    }
    m_modal = false;
    return result;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    // Kept beyond creation: F1 uses the template's number to choose the help page.
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParentWnd;
    m_modal = false;
    return CreateFromTemplate(nIDTemplate, pParentWnd, false);
}

void CDialog::EndDialog(int nResult)
{
    // A modal dialog only records its result and leaves the loop; DoModal then destroys the
    // window. A modeless one is merely hidden, so its window lives on until something destroys it.
    if (m_modal) {
        // Stored as well as passed to the loop, because in OnInitDialog no loop is running yet and
        // DoModal reads the result from here.
        m_nModalResult = nResult;
        EndModalLoop(nResult);
    } else {
        ShowWindow(SW_HIDE);
    }
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The entry is removed while m_hWnd is still set, before the base class handles the message.
    // If it stayed, a later window given the same handle value would find this font. The lock ends
    // with the block, before the base class is called.
    if (message == WM_NCDESTROY) {
        std::lock_guard<std::mutex> g(mvdlg::g_fontMutex);
        mvdlg::FontTable().erase(m_hWnd);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    // The return value becomes the answer to WM_INITDIALOG, by which CreateFromTemplate decides
    // about the focus.
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog()
{
    // Copies members to controls, so a derived class gives its members their first values before
    // it calls this.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed validation leaves the dialog open with what the user typed.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::OnClose()
{
    // Goes through the command instead of calling OnCancel, so a derived class's own IDCANCEL
    // handler in the message map runs for the close box too.
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        // CDataExchange::Fail leaves the derived DoDataExchange by an exception. Members exchanged
        // before the failing one keep their new values; those after it are not touched.
        DoDataExchange(&dx);
    } catch (const MvDataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::OnDrawItem(int, LPDRAWITEMSTRUCT dis)
{
    // Reflected to the control's own drawing.
    CWnd* w = CWnd::FromHandle(dis->hwndItem);
    if (auto* b = dynamic_cast<CButton*>(w))
        b->DrawItem(dis);
    else if (auto* s = dynamic_cast<CStatic*>(w))
        s->DrawItem(dis);
    else if (auto* cb = dynamic_cast<CComboBox*>(w))
        cb->DrawItem(dis);
}

void CDialog::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT mis)
{
    if (auto* cb = dynamic_cast<CComboBox*>(GetDlgItem(nIDCtl)))
        cb->MeasureItem(mis);
}

// ---- dialog items ------------------------------------------------------------------------------
BOOL SetDlgItemText(HWND hDlg, int nID, LPCTSTR lpszString)
{
    HWND h = ::GetDlgItem(hDlg, nID);
    // A missing control gives FALSE without a message being sent.
    return h && ::SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString));
}

UINT GetDlgItemText(HWND hDlg, int nID, LPTSTR lpStr, int nMaxCount)
{
    HWND h = ::GetDlgItem(hDlg, nID);
    if (!h) {
        // The buffer is made an empty string, so the caller can read it even when the control is
        // missing.
        if (lpStr && nMaxCount > 0)
            lpStr[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(
        ::SendMessage(h, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpStr)));
}

BOOL SetDlgItemInt(HWND hDlg, int nID, UINT nValue, BOOL bSigned)
{
    char buf[32];
    // The same 32 bits are printed either way: 4294967295 appears as -1 when bSigned is set.
    if (bSigned)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(nValue));
    else
        std::snprintf(buf, sizeof buf, "%u", nValue);
    return ::SetDlgItemText(hDlg, nID, buf);
}

UINT GetDlgItemInt(HWND hDlg, int nID, BOOL* lpTrans, BOOL bSigned)
{
    HWND h = ::GetDlgItem(hDlg, nID);
    CString s = h ? mvwin::WindowTextOf(h) : CString();
    s.Trim();
    const char* p = s.GetString();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would
    // reject a good number.
    errno = 0;
    long long v = std::strtoll(p, &end, 10);
    // The whole trimmed text must be a number in range. An empty text fails because end stays at
    // p, and "12a" because end stops at the a. "-1" passes only as signed, "4294967295" only as
    // unsigned.
    bool ok = end != p && *end == '\0' && errno == 0 &&
              (bSigned ? (v >= INT32_MIN && v <= INT32_MAX) : (v >= 0 && v <= UINT32_MAX));
    if (lpTrans)
        *lpTrans = ok;
    // A signed value travels in the UINT: -5 comes back as 4294967291 and is cast to int by the
    // caller. 0 is also the failure value, so only *lpTrans tells the two apart.
    return ok ? static_cast<UINT>(v) : 0;
}

void CDialog::SetDlgItemText(int nID, LPCTSTR lpszString)
{
    ::SetDlgItemText(m_hWnd, nID, lpszString);
}

int CDialog::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const
{
    return static_cast<int>(::GetDlgItemText(m_hWnd, nID, lpStr, nMaxCount));
}

int CDialog::GetDlgItemText(int nID, CString& rString) const
{
    HWND h = ::GetDlgItem(m_hWnd, nID);
    rString = h ? mvwin::WindowTextOf(h) : CString();
    return rString.GetLength();
}

void CDialog::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned);
}

UINT CDialog::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}

void CDialog::CheckDlgButton(int nIDButton, UINT nCheck)
{
    if (HWND h = ::GetDlgItem(m_hWnd, nIDButton))
        ::SendMessage(h, BM_SETCHECK, nCheck, 0);
}

UINT CDialog::IsDlgButtonChecked(int nIDButton) const
{
    HWND h = ::GetDlgItem(m_hWnd, nIDButton);
    return h ? static_cast<UINT>(::SendMessage(h, BM_GETCHECK, 0, 0)) : 0;
}

void CDialog::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    // Gaps in the id range are skipped. An nIDCheckButton outside the range clears the whole
    // group.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (HWND h = ::GetDlgItem(m_hWnd, id))
            ::SendMessage(h, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
}

int CDialog::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (IsDlgButtonChecked(id) == BST_CHECKED)
            return id;
    return 0;
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (!pWndCtrl)
        return;
    pWndCtrl->SetFocus();
    // Selects all the text of an edit control, so that typing replaces it.
    if (mvctl::FindKind(pWndCtrl->m_hWnd, mvctl::Kind::Edit))
        ::SendMessage(pWndCtrl->m_hWnd, EM_SETSEL, 0, -1);
}

namespace mvdlgnav {

// The next (or previous) control that takes the focus by Tab, in template order, wrapping.
HWND NextTabStop(HWND dialog, bool forward)
{
    auto kids = mvwin::ChildrenOf(dialog);
    std::vector<HWND> stops;
    for (auto& k : kids)
        if ((k->style & WS_TABSTOP) && ::IsWindowVisible(k->hwnd) && ::IsWindowEnabled(k->hwnd))
            stops.push_back(k->hwnd);
    if (stops.empty())
        return nullptr;
    HWND focus = ::GetFocus();
    int at = -1;
    for (size_t i = 0; i < stops.size(); ++i)
        if (stops[i] == focus || ::IsChild(stops[i], focus))
            at = static_cast<int>(i);
    int n = static_cast<int>(stops.size());
    // Stepping back adds n - 1 rather than subtracting 1, so the remainder is never negative. With
    // three stops, back from 0 gives (0 + 2) % 3 = 2 and forward from 2 gives 3 % 3 = 0. Without a
    // current stop it starts at the first or last.
    int next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
    return stops[static_cast<size_t>(next)];
}

// The access key of a control's text: the character after a lone '&', upper case; 0 without one.
int AccessKeyOf(const std::string& text)
{
    // Stops one short of the end, so a trailing '&' names no key. In "Save && &Exit" the pair is
    // skipped and the result is 'E'.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::toupper(static_cast<unsigned char>(text[i + 1]));
    }
    return 0;
}

// Alt with a letter or digit: the control whose text names that key. A label or a group box hands
// the focus to the next control that takes it; a push button is pressed; a check box or radio
// button gets the focus and is clicked; any other control gets the focus. FALSE when no control
// of the dialog has that key.
bool GoToAccessKey(CDialog* dlg, int key)
{
    auto kids = mvwin::ChildrenOf(dlg->m_hWnd);
    for (size_t i = 0; i < kids.size(); ++i) {
        const auto& k = kids[i];
        if (AccessKeyOf(k->text) != key || !::IsWindowVisible(k->hwnd))
            continue;
        // These bits mean a button type only for a button, so each test of type below also asks
        // for button.
        const DWORD type = k->style & BS_TYPEMASK;
        const bool button = mvctl::FindKind(k->hwnd, mvctl::Kind::Button) != nullptr;
        if (mvctl::FindKind(k->hwnd, mvctl::Kind::Static) != nullptr || (button && type == BS_GROUPBOX)) {
            for (size_t j = i + 1; j < kids.size(); ++j)
                if ((kids[j]->style & WS_TABSTOP) && ::IsWindowVisible(kids[j]->hwnd) &&
                    ::IsWindowEnabled(kids[j]->hwnd)) {
                    dlg->GotoDlgCtrl(CWnd::FromHandle(kids[j]->hwnd));
                    return true;
                }
            // Nothing after the label takes the focus, so the search goes on for another control
            // with the same key.
            continue;
        }
        // A disabled control does not use up the key; a later one with the same letter can still
        // take it.
        if (!::IsWindowEnabled(k->hwnd))
            continue;
        if (button && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)) {
            ::SendMessage(k->hwnd, BM_CLICK, 0, 0);
            return true;
        }
        dlg->GotoDlgCtrl(CWnd::FromHandle(k->hwnd));
        if (button)
            ::SendMessage(k->hwnd, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

} // namespace mvdlgnav

void CDialog::NextDlgCtrl() const
{
    if (HWND h = mvdlgnav::NextTabStop(m_hWnd, true))
        const_cast<CDialog*>(this)->GotoDlgCtrl(CWnd::FromHandle(h));
}

void CDialog::PrevDlgCtrl() const
{
    if (HWND h = mvdlgnav::NextTabStop(m_hWnd, false))
        const_cast<CDialog*>(this)->GotoDlgCtrl(CWnd::FromHandle(h));
}

void CDialog::SetDefID(UINT nID)
{
    for (auto& k : mvwin::ChildrenOf(m_hWnd)) {
        // Only push buttons are changed, since BM_SETSTYLE would turn a check box or radio button
        // into one. If no push button has nID, the dialog is left without a default button.
        DWORD type = k->style & BS_TYPEMASK;
        if (!mvctl::FindKind(k->hwnd, mvctl::Kind::Button) ||
            (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON))
            continue;
        ::SendMessage(k->hwnd, BM_SETSTYLE, k->id == nID ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

DWORD CDialog::GetDefID() const
{
    for (auto& k : mvwin::ChildrenOf(m_hWnd))
        if (mvdlg::IsButtonKind(k->hwnd, BS_DEFPUSHBUTTON))
            return MAKELONG(static_cast<WORD>(k->id), DC_HASDEFID);
    return 0;
}

BOOL CDialog::SubclassDlgItem(UINT nID, CWnd* pWnd)
{
    return MvSubclassWindow(pWnd, ::GetDlgItem(m_hWnd, static_cast<int>(nID)));
}

void CDialog::MapDialogRect(LPRECT lpRect) const
{
    QFont f;
    if (!mvctl::DialogFontOf(m_hWnd, &f))
        f = QApplication::font();
    SIZE base = mvdlg::BaseUnits(f);
    *lpRect = mvdlg::ToPixels(base, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                              lpRect->bottom - lpRect->top);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // Only messages for the dialog or a window inside it are taken; others go to the base class.
    const bool mine = m_hWnd && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd));
    if (mine && pMsg->message == WM_SYSKEYDOWN) {
        const int letter = static_cast<int>(pMsg->wParam);
        if (((letter >= 'A' && letter <= 'Z') || (letter >= '0' && letter <= '9')) &&
            mvdlgnav::GoToAccessKey(this, letter))
            return TRUE;
    }
    if (!mine || pMsg->message != WM_KEYDOWN)
        return CWnd::PreTranslateMessage(pMsg);
    HWND focus = pMsg->hwnd;
    const int key = static_cast<int>(pMsg->wParam);
    // A dialog inside another dialog is part of it: Escape and Enter (unless on one of its own push
    // buttons) are the outer dialog's, which cancels or presses its default button.
    if ((key == VK_ESCAPE || key == VK_RETURN) && (GetStyle() & WS_CHILD)) {
        CWnd* top = GetTopLevelParent();
        const bool ownButton = ::GetParent(focus) == m_hWnd && (mvdlg::IsButtonKind(focus, BS_PUSHBUTTON) ||
                                                               mvdlg::IsButtonKind(focus, BS_DEFPUSHBUTTON));
        // FALSE leaves the key unhandled here, so that the outer dialog can take it. Enter on this
        // dialog's own push button is the exception and goes on to the switch.
        if (top && top != this && dynamic_cast<CDialog*>(top) && !(key == VK_RETURN && ownButton))
            return FALSE;
    }
    switch (key) {
    case VK_F1: {
        // The help page of the dialog, by its template's number; a dialog inside another leaves
        // the key to the outer one.
        if (GetStyle() & WS_CHILD)
            return FALSE;
        CWinApp* app = AfxGetApp();
        if (app && m_nIDTemplate)
            ::HtmlHelp(m_hWnd, app->m_pszHelpFilePath, HH_HELP_CONTEXT, kDialogHelpBase + m_nIDTemplate);
        return TRUE;
    }
    case VK_ESCAPE:
        // Sent even when the dialog has no Cancel button; the handle is then null, but the command
        // still reaches OnCancel.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDCANCEL)));
        return TRUE;
    case VK_RETURN: {
        // A multi-line edit that wants Enter keeps it; a focused push button is pressed itself.
        DWORD fs = mvctl::StyleOf(focus);
        if (mvctl::FindKind(focus, mvctl::Kind::Edit) && (fs & ES_MULTILINE) && (fs & ES_WANTRETURN))
            return FALSE;
        // The choice goes from the focused push button to the default button and then to IDOK,
        // which is sent even if no such control exists.
        UINT id = IDOK;
        if (mvdlg::IsButtonKind(focus, BS_PUSHBUTTON) || mvdlg::IsButtonKind(focus, BS_DEFPUSHBUTTON))
            id = mvctl::IdOf(focus);
        else if (DWORD def = GetDefID(); HIWORD(def) == DC_HASDEFID)
            id = LOWORD(def);
        HWND button = ::GetDlgItem(m_hWnd, static_cast<int>(id));
        // Enter on a disabled button is swallowed, so the dialog cannot be confirmed while its
        // button is greyed.
        if (button && !::IsWindowEnabled(button))
            return TRUE;
        SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                    reinterpret_cast<LPARAM>(button));
        return TRUE;
    }
    case VK_TAB:
        // GetKeyState sets the top bit while the key is down, which makes the value negative.
        if (GetKeyState(VK_SHIFT) < 0)
            PrevDlgCtrl();
        else
            NextDlgCtrl();
        return TRUE;
    default:
        return CWnd::PreTranslateMessage(pMsg);
    }
}

BOOL MvCreateDialogWindow(CWnd* pWnd, UINT nIDTemplate, CWnd* pParentWnd, DWORD dwStyle, UINT nID,
                          SIZE* pSize)
{
    const MvDialogResource* t = MvFindDialog(AfxGetResourceHandle(), nIDTemplate);
    if (!t || !pWnd || !pParentWnd) {
        std::fprintf(stderr, "mirovel: dialog template %u not found\n", nIDTemplate);
        return FALSE;
    }
    mvwin::EnsureToolkit();
    QFont font = mvdlg::TemplateFont(*t);
    RECT rc = mvdlg::ToPixels(mvdlg::BaseUnits(font), 0, 0, t->cx, t->cy);
    static LPCTSTR barClass =
        AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_BTNFACE));
    // Always a child window, and hidden until its controls are made and WM_INITDIALOG has run,
    // whatever dwStyle says.
    if (!pWnd->CreateEx(0, barClass, t->caption, (dwStyle | WS_CHILD) & ~WS_VISIBLE, 0, 0, rc.right - rc.left,
                        rc.bottom - rc.top, pParentWnd->GetSafeHwnd(),
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID))))
        return FALSE;
    // Filled in before WM_INITDIALOG is sent, so the handler can already use the size.
    if (pSize)
        *pSize = SIZE{rc.right - rc.left, rc.bottom - rc.top};
    mvdlg::AddTemplateControls(pWnd, *t, font, nIDTemplate);
    HWND self = pWnd->m_hWnd;
    // The answer is ignored and no first control is passed: unlike CreateFromTemplate, this does
    // not move the focus.
    pWnd->SendMessage(WM_INITDIALOG, 0, 0);
    if (!::IsWindow(self))
        return FALSE;
    // Shown without activation, so the window that the user is working in stays active.
    if (dwStyle & WS_VISIBLE)
        pWnd->ShowWindow(SW_SHOWNOACTIVATE);
    return TRUE;
}
