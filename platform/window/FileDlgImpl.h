// Internal to platform/: the pieces of the file dialog that its plain and its hooked runs share.
#pragma once

#include <QFileDialog>
#include <QStringList>

#include "platform/window/CommonDlg.h"

namespace mvcdlg {

// The toolkit's file dialog as the program shows it. What the user types into the name field is
// the answer. The toolkit's list selects what the typed text names, and takes a selection off
// again, or leaves the field alone, only while the field has the keyboard; on a busy machine keys
// can reach the field while its window is not (or no longer) active. Then a folder the typed path
// passed through stays selected, and the selected file's bare name is written over the typed
// path, so that Enter would enter the folder.
class CFileDialogWidget : public QFileDialog {
public:
    explicit CFileDialogWidget(QWidget* parent = nullptr) : QFileDialog(parent) {}
    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_watching = false;
    bool m_editing = false; // between the field's edit by a key and the end of its change
    QString m_edited;       // the text as the user's last key left it
};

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
// Sets up the toolkit's dialog for the question: mode, title, filters, folder, name, suffix.
void Configure(QFileDialog& dlg, const MvCommonDialogQuestion& q);
// The toolkit dialog's choice into the question; false when nothing is chosen.
bool TakeChoice(const QFileDialog& dlg, MvCommonDialogQuestion& q);

} // namespace mvcdlg
