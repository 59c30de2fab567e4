// Internal to platform/: the pieces of the file dialog that its plain and its hooked runs share.
#pragma once

#include <QFileDialog>
#include <QStringList>

#include <functional>

#include "platform/window/CommonDlg.h"

namespace mvcdlg {

// The toolkit's file dialog as the program shows it. What the user types into the name field is
// the answer. The toolkit's list selects what the typed text names, and takes a selection off
// again, or leaves the field alone, only while the field has the keyboard; on a busy machine keys
// can reach the field while its window is not (or no longer) active. Then a folder the typed path
// passed through stays selected, and the selected file's bare name is written over the typed
// path, so that Enter would enter the folder.
// An accepted choice first passes `accepting`, which may refuse it: the dialog then stays open.
class CFileDialogWidget : public QFileDialog {
public:
    explicit CFileDialogWidget(QWidget* parent = nullptr) : QFileDialog(parent) {}
    void accept() override;
    void done(int result) override;
    std::function<bool()> accepting;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_watching = false;
    bool m_editing = false; // between the field's edit by a key and the end of its change
    QString m_edited;       // the text as the user's last key left it
};

// A hook that refuses every answer, or answers what the flags forbid every time, must not keep a
// test asking for ever.
constexpr int kMaxRefusals = 100;

// TRUE when the modal hook answered the question.
bool AskHook(MvCommonDialogQuestion& q, int* answer);
// Nobody can choose in a dialog nobody sees.
bool ToolkitCanAsk();
QWidget* OwnerWidget(CWnd* owner);
// "desc|patterns|…||" as the toolkit's name filters ("desc (p1 p2)").
QStringList NameFilters(const CString& filter);
// The extension of the filter's first pattern when it is a plain "*.ext" (index 1-based), else
// empty.
CString FilterExtension(const CString& filter, int index);
// The extension a name without one gets (that of the chosen type, else the default one), empty
// when the dialog has no default extension.
CString DefaultExtension(const MvCommonDialogQuestion& q, int filterIndex);
// The dialog's title: the caller's, else what it does.
CString Caption(const MvCommonDialogQuestion& q);
// Tells the user why a choice is refused (the refusal of CompleteChoice), in a box over the
// toolkit's dialog (null: the hook's question, or over the window the user is in); false when
// there is nothing to tell (nothing was chosen).
bool SayRefused(const MvCommonDialogQuestion& q, const CString& refusal, QWidget* over);
// Sets up the toolkit's dialog for the question: mode, title, filters, folder, name, suffix.
void Configure(QFileDialog& dlg, const MvCommonDialogQuestion& q);
// The toolkit dialog's choice into the question; false when nothing is chosen.
bool TakeChoice(const QFileDialog& dlg, MvCommonDialogQuestion& q);

} // namespace mvcdlg
