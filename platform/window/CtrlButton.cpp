// Buttons: push, default, check, three-state, radio and group boxes as toolkit widgets; owner-drawn
// buttons draw into their window's image through WM_DRAWITEM.
#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include "platform/gdi/QtSurface.h"
#include "platform/window/CtrlImpl.h"

namespace mvctl {

namespace {

// Puts a toolkit widget inside each button window and answers the button messages for it.
// MakeButton picks the widget from the style's type bits, or none for an owner-drawn button, which
// ButtonProc then runs through its own mouse and paint handling. A click on a widget reaches
// Clicked, which settles the check state and sends BN_CLICKED to the parent. The CButton methods
// keep nothing themselves: they send messages that ButtonProc answers from the widget and the
// shared Ctrl record (check, pressed, tracking, icon, bitmap).
DWORD ButtonType(HWND h)
{
    return StyleOf(h) & BS_TYPEMASK;
}

bool IsRadio(DWORD type)
{
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}
bool IsCheck(DWORD type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

QString ButtonText(const std::string& text)
{
    return QString::fromStdString(text);
}

// The widget's own state wins; c.check answers for buttons without a checkable widget, such as
// owner-drawn ones. QCheckBox has to be tried first, because it is a QAbstractButton too and the
// second test would lose its indeterminate state.
int GetCheckOf(Ctrl& c)
{
    if (auto* cb = qobject_cast<QCheckBox*>(c.widget.data()))
        return cb->checkState() == Qt::Checked            ? BST_CHECKED
               : cb->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                          : BST_UNCHECKED;
    if (auto* rb = qobject_cast<QAbstractButton*>(c.widget.data()); rb && rb->isCheckable())
        return rb->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return c.check;
}

// Sets the record and the widget together, so that Clicked can later use c.check as the state
// before a click. A button with no checkable widget is repainted instead.
void SetCheckOf(Ctrl& c, int check)
{
    Quiet q(c);
    c.check = check;
    if (auto* cb = qobject_cast<QCheckBox*>(c.widget.data())) {
        cb->setCheckState(check == BST_CHECKED         ? Qt::Checked
                          : check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                       : Qt::Unchecked);
    } else if (auto* rb = qobject_cast<QAbstractButton*>(c.widget.data()); rb && rb->isCheckable()) {
        rb->setChecked(check == BST_CHECKED);
    } else {
        ::InvalidateRect(c.hwnd, nullptr, FALSE);
    }
}

// Affects push buttons only. When both a bitmap and an icon are set, the bitmap is shown; when
// neither gives an image, the widget's icon is cleared.
void ApplyImage(Ctrl& c)
{
    auto* b = qobject_cast<QPushButton*>(c.widget.data());
    if (!b)
        return;
    QImage img = c.bitmap ? MvBitmapImage(c.bitmap) : c.icon ? MvIconImage(c.icon) : QImage();
    if (img.isNull()) {
        b->setIcon(QIcon());
        return;
    }
    b->setIcon(QIcon(QPixmap::fromImage(img)));
    // Without this the toolkit would draw the picture at its style's standard icon size instead of
    // the picture's own.
    b->setIconSize(img.size());
}

// A user click on a toolkit button: the toolkit has already toggled it; put back what a manual
// button keeps, move the radio mark within the group, then tell the parent.
void Clicked(HWND h, bool nowChecked)
{
    InEvent scope;
    auto c = Find(h);
    // A click that arrives while quiet is set ends here, before any state change or message to the
    // parent.
    if (!c || c->quiet)
        return;
    DWORD type = ButtonType(h);
    if (type == BS_AUTORADIOBUTTON) {
        // The group comes from the window styles, not the toolkit. The pass includes the clicked
        // button itself, which matters when it was already marked: the toolkit has just toggled it
        // off, and this marks it again.
        for (HWND other : RadioGroupOf(h))
            if (auto oc = Find(other))
                SetCheckOf(*oc, other == h ? BST_CHECKED : BST_UNCHECKED);
    } else if (type == BS_RADIOBUTTON || type == BS_CHECKBOX || type == BS_3STATE) {
        // c->check still holds the state from before the click, so this undoes the toolkit's
        // toggle. The parent decides on the new state and sets it with BM_SETCHECK.
        SetCheckOf(*c, c->check);
    } else if (type == BS_AUTOCHECKBOX) {
        // The widget already shows the new state, so only the record has to catch up.
        c->check = nowChecked ? BST_CHECKED : BST_UNCHECKED;
    } else if (type == BS_AUTO3STATE) {
        // unchecked -> checked -> indeterminate -> unchecked
        int next = c->check == BST_UNCHECKED ? BST_CHECKED
                   : c->check == BST_CHECKED ? BST_INDETERMINATE
                                             : BST_UNCHECKED;
        // The next state is worked out from c->check, not from the widget, because the toolkit
        // cycles in another order: from checked it goes to unchecked, while here checked is
        // followed by indeterminate.
        SetCheckOf(*c, next);
    }
    NotifyCommand(h, BN_CLICKED);
}

} // namespace

// Returns null for an owner-drawn button; Attach then embeds nothing and the button draws into its
// window's image.
QWidget* MakeButton(Ctrl& c, const std::string& text)
{
    HWND h = c.hwnd;
    DWORD style = StyleOf(h);
    DWORD type = style & BS_TYPEMASK;
    if (type == BS_OWNERDRAW)
        return nullptr;
    if (type == BS_GROUPBOX) {
        auto* g = new QGroupBox(ButtonText(text));
        g->setFocusPolicy(Qt::NoFocus);
        // A group box only frames: what its parent draws inside it shows, and clicks inside it are
        // the parent's (a dial drawn in the box).
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (auto rec = mvwin::FindWnd(h)) {
            rec->seeThrough = true;
            // The group box lies inside these two widgets, so they have to give up their
            // background and their clicks as well; otherwise they would still cover the parent's
            // drawing.
            for (QWidget* w : {rec->outer, rec->client}) {
                if (!w)
                    continue;
                w->setAttribute(Qt::WA_OpaquePaintEvent, false);
                w->setAttribute(Qt::WA_NoSystemBackground, false);
                w->setAutoFillBackground(false);
                w->setAttribute(Qt::WA_TransparentForMouseEvents);
            }
        }
        return g;
    }
    QAbstractButton* b;
    // With BS_PUSHLIKE a check or radio button becomes a checkable push button instead, one that
    // stays down while checked.
    if ((IsCheck(type) || IsRadio(type)) && !(style & BS_PUSHLIKE)) {
        if (IsRadio(type)) {
            auto* r = new QRadioButton(ButtonText(text));
            // The toolkit would group radio buttons by their parent widget, but here each sits in
            // a window of its own. Clicked moves the mark with RadioGroupOf.
            r->setAutoExclusive(false);
            b = r;
        } else {
            auto* cb = new QCheckBox(ButtonText(text));
            cb->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
            b = cb;
        }
    } else {
        auto* p = new QPushButton(ButtonText(text));
        // The default button is set by the style alone; an auto-default button in a toolkit dialog
        // could become the default just by taking the focus.
        p->setAutoDefault(false);
        p->setDefault(type == BS_DEFPUSHBUTTON);
        p->setFlat((style & BS_FLAT) != 0);
        if (IsCheck(type) || IsRadio(type))
            p->setCheckable(true);
        b = p;
    }
    // The handler keeps the window handle, not the record, and Clicked looks it up each time. A
    // click after the control has been forgotten finds nothing and is dropped.
    QObject::connect(b, &QAbstractButton::clicked, b, [h](bool checked) { Clicked(h, checked); });
    return b;
}

// TRUE means the message is answered and *result is set; FALSE passes it on to the window's
// default handling. The first switch serves all button types, the second only owner-drawn ones.
BOOL ButtonProc(Ctrl& c, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    HWND h = c.hwnd;
    DWORD type = ButtonType(h);
    switch (message) {
    case WM_SETTEXT:
        ::DefWindowProc(h, message, wParam, lParam);
        if (auto* b = qobject_cast<QAbstractButton*>(c.widget.data()))
            b->setText(ToQ(reinterpret_cast<LPCTSTR>(lParam)));
        else if (auto* g = qobject_cast<QGroupBox*>(c.widget.data()))
            g->setTitle(ToQ(reinterpret_cast<LPCTSTR>(lParam)));
        else
            ::InvalidateRect(h, nullptr, FALSE);
        *result = TRUE;
        return TRUE;
    case BM_GETCHECK:
        *result = GetCheckOf(c);
        return TRUE;
    case BM_SETCHECK:
        SetCheckOf(c, static_cast<int>(wParam));
        *result = 0;
        return TRUE;
    case BM_GETSTATE: {
        int st = GetCheckOf(c);
        auto* b = qobject_cast<QAbstractButton*>(c.widget.data());
        // A widget knows whether it is down; c.pressed covers owner-drawn buttons and a state set
        // by BM_SETSTATE. The flags add to the check value: checked, pushed and focused give 1 | 4
        // | 8 = 13.
        if ((b && b->isDown()) || c.pressed)
            st |= BST_PUSHED;
        if (::GetFocus() == h)
            st |= BST_FOCUS;
        *result = st;
        return TRUE;
    }
    case BM_SETSTATE:
        if (auto* b = qobject_cast<QAbstractButton*>(c.widget.data()))
            b->setDown(wParam != 0);
        c.pressed = wParam != 0;
        ::InvalidateRect(h, nullptr, FALSE);
        *result = 0;
        return TRUE;
    case BM_SETSTYLE: {
        DWORD style = StyleOf(h);
        // Only the low 16 bits, the button's own styles, are replaced. A style of 0x50010000 with
        // wParam 1 becomes 0x50010001, so the child, visible and tab stop bits stay.
        SetWindowLongPtr(h, GWL_STYLE, static_cast<LONG_PTR>((style & ~0xFFFFu) | (wParam & 0xFFFF)));
        if (auto* p = qobject_cast<QPushButton*>(c.widget.data()))
            p->setDefault((wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        if (LOWORD(lParam))
            ::InvalidateRect(h, nullptr, TRUE);
        *result = 0;
        return TRUE;
    }
    case BM_CLICK:
        if (!IsWindowEnabled(h)) {
            *result = 0;
            return TRUE;
        }
        // The widget's click() toggles it and ends in Clicked, just like a user's click. Without
        // such a widget the parent is told directly.
        if (auto* b = qobject_cast<QAbstractButton*>(c.widget.data()))
            b->click();
        else {
            InEvent scope;
            NotifyCommand(h, BN_CLICKED);
        }
        *result = 0;
        return TRUE;
    case BM_SETIMAGE:
        // Only handles are swapped: the previous one goes back to the caller and no image is
        // deleted here.
        if (wParam == IMAGE_ICON) {
            *result = reinterpret_cast<LRESULT>(c.icon);
            c.icon = reinterpret_cast<HICON>(lParam);
        } else {
            *result = reinterpret_cast<LRESULT>(c.bitmap);
            c.bitmap = reinterpret_cast<HBITMAP>(lParam);
        }
        ApplyImage(c);
        ::InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    case BM_GETIMAGE:
        *result =
            wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(c.icon) : reinterpret_cast<LRESULT>(c.bitmap);
        return TRUE;
    default:
        break;
    }
    if (type != BS_OWNERDRAW)
        return FALSE;
    // Owner-drawn: the window's own mouse handling and drawing.
    switch (message) {
    case WM_LBUTTONDOWN:
    // The second press of a fast pair arrives as a double click; treating it as a press lets quick
    // clicking count each time.
    case WM_LBUTTONDBLCLK:
        ::SetCapture(h);
        c.tracking = c.pressed = true;
        ::InvalidateRect(h, nullptr, FALSE);
        *result = 0;
        return TRUE;
    case WM_MOUSEMOVE:
        if (c.tracking) {
            RECT rc;
            ::GetClientRect(h, &rc);
            POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            bool inside = PtInRect(&rc, pt);
            // Dragging off the button lifts it and dragging back presses it again, with a repaint
            // only when that changes. tracking stays set throughout.
            if (inside != c.pressed) {
                c.pressed = inside;
                ::InvalidateRect(h, nullptr, FALSE);
            }
        }
        return FALSE;
    case WM_LBUTTONUP: {
        if (!c.tracking)
            return FALSE;
        // Read before the flags are cleared: a release counts as a click only if the pointer was
        // last seen inside.
        bool click = c.pressed;
        c.tracking = c.pressed = false;
        if (::GetCapture() == h)
            ::ReleaseCapture();
        ::InvalidateRect(h, nullptr, FALSE);
        // The parent is told last, when the capture is released and the flags are at rest, because
        // its handler may open a dialog or destroy the button.
        if (click)
            NotifyCommand(h, BN_CLICKED);
        *result = 0;
        return TRUE;
    }
    case WM_PAINT: {
        UINT state = 0;
        if (c.pressed)
            state |= ODS_SELECTED;
        if (!IsWindowEnabled(h))
            state |= ODS_DISABLED;
        if (::GetFocus() == h)
            state |= ODS_FOCUS;
        OwnerDraw(h, ODT_BUTTON, state);
        *result = 0;
        return TRUE;
    }
    case WM_ERASEBKGND: {
        // The face, not the blank image, where the owner draws nothing.
        RECT rc;
        ::GetClientRect(h, &rc);
        if (auto* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam)))
            dc->FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
        *result = 1;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace mvctl

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return MvCreateControl(this, "Button", lpszCaption, dwStyle, 0, rect, pParentWnd, nID);
}
int CButton::GetCheck() const
{
    return static_cast<int>(::SendMessage(m_hWnd, BM_GETCHECK, 0, 0));
}
void CButton::SetCheck(int nCheck)
{
    ::SendMessage(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(nCheck), 0);
}
UINT CButton::GetState() const
{
    return static_cast<UINT>(::SendMessage(m_hWnd, BM_GETSTATE, 0, 0));
}
void CButton::SetState(BOOL bHighlight)
{
    ::SendMessage(m_hWnd, BM_SETSTATE, static_cast<WPARAM>(bHighlight), 0);
}
// The same low 16 bits that BM_SETSTYLE replaces.
UINT CButton::GetButtonStyle() const
{
    return static_cast<UINT>(GetStyle() & 0xFFFF);
}
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw)
{
    ::SendMessage(m_hWnd, BM_SETSTYLE, nStyle, MAKELPARAM(static_cast<WORD>(bRedraw), 0));
}
// Returns the bitmap set before, or null if there was none.
HBITMAP CButton::SetBitmap(HBITMAP hBitmap)
{
    return reinterpret_cast<HBITMAP>(
        ::SendMessage(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
}
HBITMAP CButton::GetBitmap() const
{
    return reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0));
}
HICON CButton::SetIcon(HICON hIcon)
{
    return reinterpret_cast<HICON>(
        ::SendMessage(m_hWnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon)));
}
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}
