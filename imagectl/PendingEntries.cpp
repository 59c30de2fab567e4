// Entries of the control whose work comes with its later pieces: the drag-out, the feathered
// selection and the clipboard. Until each piece lands its entry does nothing and answers as for a
// control that cannot act: nothing is dragged or copied.
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/window/MessageBox.h"

void CImageCtrl::BeginDragOut() {}


CDib* CImageDoc::MakeFeatheredSelection(int, int)
{
    return nullptr;
}

// The layer's clipboard is not there yet: nothing is put on it.
void CImageDoc::CopyToClipboard(const CDibRegion*, CWnd*) {}
