// Entries of the control whose work comes with its later pieces: the picture operations and
// region commands, the drag-out, the frame tracking in the container, the outline thread and the
// modal dialogs. Until each piece lands its entry does nothing and answers as for a control that
// cannot act: no picture changes, nothing is dragged, dialogs count as cancelled.
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/window/MessageBox.h"

void CImageCtrl::BeginDragOut() {}

void CImageCtrl::TrackFrameDown(UINT, CPoint) {}

void CImageCtrl::TrackFrameMove(UINT, CPoint) {}


CDib* CImageDoc::MakeFeatheredSelection(int, int)
{
    return nullptr;
}

// The layer's clipboard is not there yet: nothing is put on it.
void CImageDoc::CopyToClipboard(const CDibRegion*, CWnd*) {}
