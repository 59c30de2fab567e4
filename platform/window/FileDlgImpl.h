// Internal to platform/: the pieces of the file dialog that its plain and its hooked runs share.
#pragma once

#include <QFileDialog>
#include <QStringList>

#include "platform/window/CommonDlg.h"

namespace mvcdlg {

// The toolkit's file dialog as the program shows it. A path typed whole into the name field is
// the answer: the list follows the typing only while the field has the keyboard, so keys typed
// before the dialog's window was made active can leave selected a folder the path passed through,
// which the toolkit would open instead.
class CFileDialogWidget : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    void accept() override;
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
