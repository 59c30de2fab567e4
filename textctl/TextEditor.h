// In-place editing of a text control: the toolkit's text editor inside the control's window, on a
// document of the text at the container's zoom (caret, selection, input methods, clipboard and
// typing undo are the editor's own).
#pragma once

#include <QPointer>
#include <QTextEdit>

#include "platform/base/Geometry.h"

class CTextCtrl;

namespace textctl {

class TextEditor {
public:
    TextEditor(CTextCtrl* pCtrl, HWND hWnd);
    ~TextEditor();
    TextEditor(const TextEditor&) = delete;
    TextEditor& operator=(const TextEditor&) = delete;

    bool IsValid() const { return !m_edit.isNull(); }
    QTextEdit* Widget() const { return m_edit.data(); }
    void Resize(int cx, int cy);
    void Focus();
    // Shows the text at another zoom, keeping caret and selection.
    void SetZoom(double zoom);
    // The document's height in pixels at the editor's zoom.
    int ContentHeight() const;
    // The caret in the window's client pixels.
    CRect CaretRect() const;

    // Commands on the selection (or on what is typed next when nothing is selected).
    bool IsBold() const;
    bool IsItalic() const;
    void ToggleBold();
    void ToggleItalic();
    void StepSize(bool larger);
    COLORREF Colour() const;
    void SetColour(COLORREF colour);
    int Alignment() const;
    void SetAlignment(int align);

private:
    void Load();

    CTextCtrl* m_pCtrl;
    QPointer<QTextEdit> m_edit;
    double m_zoom = 100.0;
    bool m_loading = false;
};

} // namespace textctl
