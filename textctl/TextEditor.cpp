/*
 * Runs a QTextEdit inside the control's window on a document built from the control's content.
 * Edits and caret moves are reported to the control, which reads the document back; m_loading
 * silences these reports while a document or caret is being put in place. A new zoom means a new
 * document, so the connection to the document must be made again, while the one to the widget
 * lasts. Formatting commands work through the widget's current format and reach the control as
 * ordinary document changes. Without a widget the methods do nothing or return neutral values.
 */
#include "textctl/TextEditor.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

#include "platform/window/QtWindow.h"
#include "textctl/TextContent.h"
#include "textctl/TextCtrl.h"

namespace textctl {

namespace {

// The undo and redo keys undo the typing; once there is none left to undo (or redo) they go on to
// the container, whose history holds the text as it was before the editing.
class PassUndoKeysOn : public QObject {
public:
    // The edit is the filter's parent and deletes it, so the plain pointer cannot outlive its
    // target.
    explicit PassUndoKeysOn(QTextEdit* edit) : QObject(edit), m_edit(edit) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != m_edit || e->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(e);
        // Ctrl+Y is accepted as redo even where the platform's redo key is another one. The
        // modifiers must match exactly, so Ctrl+Shift+Y does not count.
        const bool ctrlY = key->key() == Qt::Key_Y && key->modifiers() == Qt::ControlModifier;
        const bool undo = key->matches(QKeySequence::Undo);
        const bool redo = ctrlY || key->matches(QKeySequence::Redo);
        if (!undo && !redo)
            return false;
        QTextDocument* doc = m_edit->document();
        // While steps are left, the platform's own keys return false and reach the editor; Ctrl+Y
        // is carried out here, as the editor may not know it.
        if (undo ? doc->isUndoAvailable() : doc->isRedoAvailable()) {
            if (!ctrlY)
                return false; // the editor's own key
            doc->redo();
            return true;
        }
        // Sent, not posted, because the event belongs to the caller and posting would take
        // ownership of it. Returning true afterwards keeps the editor from handling the key as
        // well.
        if (QWidget* container = m_edit->parentWidget())
            QCoreApplication::sendEvent(container, e);
        return true;
    }

private:
    QTextEdit* m_edit;
};

} // namespace

TextEditor::TextEditor(CTextCtrl* pCtrl, HWND hWnd) : m_pCtrl(pCtrl), m_zoom(pCtrl->Zoom())
{
    QWidget* client = MvWindowClientWidget(hWnd);
    // Without a client widget m_edit stays null and IsValid reports false.
    if (!client)
        return;
    m_edit = new QTextEdit(client);
    m_edit->setFrameStyle(QFrame::NoFrame);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setLineWrapMode(QTextEdit::WidgetWidth);
    // Pasted text arrives plain, so no formats come in that a text run could not hold.
    m_edit->setAcceptRichText(false);
    m_edit->setGeometry(client->rect());
    Load();
    QObject::connect(m_edit->document(), &QTextDocument::contentsChanged, m_edit, [this] {
        if (!m_loading)
            m_pCtrl->OnEditorChanged();
    });
    QObject::connect(m_edit, &QTextEdit::cursorPositionChanged, m_edit, [this] {
        if (!m_loading)
            m_pCtrl->OnCaretMoved();
    });
    m_edit->installEventFilter(new PassUndoKeysOn(m_edit));
    // Focus given to the control's window goes to the editor.
    client->setFocusProxy(m_edit);
    m_edit->show();
}

TextEditor::~TextEditor()
{
    // If the client widget has already deleted the edit, the QPointer is null and this does
    // nothing.
    delete m_edit.data();
}

void TextEditor::Load()
{
    m_loading = true;
    // A document of ours goes with the next; the editor's first one is its own to delete.
    QTextDocument* old = m_edit->document();
    const bool ours = old && old->parent() == m_edit.data();
    // Ownership passes from the unique_ptr to the edit, which becomes the parent; that parent is
    // also how the next Load recognises the document as ours.
    QTextDocument* doc = m_pCtrl->Content().MakeDocument(m_zoom, false).release();
    doc->setParent(m_edit);
    m_edit->setDocument(doc);
    // Deleted only now that the edit has let go of it.
    if (ours)
        delete old;
    // An empty document has no characters to carry a format, so the one to type in is set on the
    // caret.
    if (m_pCtrl->Content().IsEmpty())
        m_edit->setCurrentCharFormat(m_pCtrl->Content().FirstFormat(m_zoom, false));
    m_loading = false;
}

void TextEditor::Resize(int cx, int cy)
{
    if (m_edit)
        m_edit->setGeometry(0, 0, std::max(cx, 0), std::max(cy, 0));
}

void TextEditor::Focus()
{
    if (m_edit)
        m_edit->setFocus(Qt::OtherFocusReason);
}

void TextEditor::SetZoom(double zoom)
{
    if (!m_edit || zoom == m_zoom)
        return;
    const QTextCursor c = m_edit->textCursor();
    const int anchor = c.anchor(), pos = c.position();
    // Typing undo does not survive a new zoom: the document is made again.
    QObject::disconnect(m_edit->document(), nullptr, m_edit, nullptr);
    // Set before Load, which builds the document at m_zoom. The text comes from the control's
    // content, which OnEditorChanged has kept in step.
    m_zoom = zoom;
    Load();
    QObject::connect(m_edit->document(), &QTextDocument::contentsChanged, m_edit, [this] {
        if (!m_loading)
            m_pCtrl->OnEditorChanged();
    });
    QTextCursor restored(m_edit->document());
    // The count includes the closing paragraph mark: "abc" counts 4, and the last valid caret
    // position is 3.
    const int end = m_edit->document()->characterCount() - 1;
    // The anchor goes first and the position follows with KeepAnchor, which restores the selection
    // along with its direction.
    restored.setPosition(std::clamp(anchor, 0, end));
    restored.setPosition(std::clamp(pos, 0, end), QTextCursor::KeepAnchor);
    // Load has cleared the flag, so it is set again to keep restoring the caret from asking the
    // container to scroll.
    m_loading = true;
    m_edit->setTextCursor(restored);
    m_loading = false;
}

int TextEditor::ContentHeight() const
{
    // Rounded up, so that a height of 63.2 asks for 64 and the last line is not cut.
    return m_edit ? static_cast<int>(std::ceil(m_edit->document()->size().height())) : 0;
}

CRect TextEditor::CaretRect() const
{
    if (!m_edit)
        return CRect();
    const QRect r = m_edit->cursorRect();
    // The caret rectangle is relative to the viewport and is moved into the parent's coordinates.
    // Right and bottom are exclusive, as CRect expects.
    const QPoint at = m_edit->viewport()->mapTo(m_edit->parentWidget(), r.topLeft());
    return CRect(at.x(), at.y(), at.x() + r.width(), at.y() + r.height());
}

bool TextEditor::IsBold() const
{
    return m_edit && m_edit->currentCharFormat().fontWeight() >= QFont::Bold;
}

bool TextEditor::IsItalic() const
{
    return m_edit && m_edit->currentCharFormat().fontItalic();
}

void TextEditor::ToggleBold()
{
    if (!m_edit)
        return;
    QTextCharFormat f;
    // The merged format holds the weight alone, so sizes and colours in the selection stay as they
    // are.
    f.setFontWeight(IsBold() ? QFont::Normal : QFont::Bold);
    m_edit->mergeCurrentCharFormat(f);
}

void TextEditor::ToggleItalic()
{
    if (!m_edit)
        return;
    QTextCharFormat f;
    f.setFontItalic(!IsItalic());
    m_edit->mergeCurrentCharFormat(f);
}

void TextEditor::StepSize(bool larger)
{
    if (!m_edit)
        return;
    QTextCharFormat f;
    // Steps from the size in tenths of a point carried by the format, not from the pixel size, so
    // the zoom does not affect the result. A selection of mixed sizes ends up in one size.
    TextContent::SetSize(f, TextContent::NextSize(TextContent::SizeOf(m_edit->currentCharFormat()), larger), m_zoom);
    m_edit->mergeCurrentCharFormat(f);
}

COLORREF TextEditor::Colour() const
{
    if (!m_edit)
        return 0;
    const QColor c = m_edit->currentCharFormat().foreground().color();
    return RGB(c.red(), c.green(), c.blue());
}

void TextEditor::SetColour(COLORREF colour)
{
    if (!m_edit)
        return;
    QTextCharFormat f;
    // Rebuilt channel by channel, as COLORREF keeps red in its lowest byte: 0x000000FF is pure
    // red.
    f.setForeground(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    m_edit->mergeCurrentCharFormat(f);
}

int TextEditor::Alignment() const
{
    if (!m_edit)
        return 0;
    const Qt::Alignment a = m_edit->alignment() & Qt::AlignHorizontal_Mask;
    // Left and justified paragraphs both come back as 0.
    return a & Qt::AlignHCenter ? 1 : a & Qt::AlignRight ? 2 : 0;
}

void TextEditor::SetAlignment(int align)
{
    if (m_edit)
        m_edit->setAlignment(align == 1 ? Qt::AlignHCenter : align == 2 ? Qt::AlignRight : Qt::AlignLeft);
}

} // namespace textctl
