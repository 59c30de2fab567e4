// Entries of the control whose work comes with its later pieces: the mouse tools, the picture
// operations and region commands, undo and redo, the temporary-file list, the outline thread and
// the modal dialogs. Until each piece lands its entry does nothing and answers as for a control
// that cannot act: no tool is made, no picture changes, nothing is undone, dialogs count as
// cancelled.
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/window/MessageBox.h"

CSelectTool* CImageCtrl::CreateTool(LONG)
{
    return nullptr;
}

void CImageCtrl::ApplyPictureOperation(const PictureOperation&) {}

LONG CImageCtrl::UndoCommand(LONG)
{
    return 0;
}

void CImageCtrl::RecordSelectionUndo() {}

void CImageCtrl::DeleteCrashLeftovers() {}

void CImageCtrl::RecordTempFile(const char*) {}

CString CImageCtrl::MakeTempFileName(int, BOOL, const char*)
{
    return CString();
}

void CImageCtrl::DeleteCleanupList() {}

void CImageCtrl::StartOutlineThread() {}

void CImageCtrl::StopOutlineThread() {}


CDib* CImageDoc::MakeFeatheredSelection(int, int)
{
    return nullptr;
}
