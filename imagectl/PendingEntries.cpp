// Entries of the control whose work comes with its later pieces: the drag-out and the feathered
// selection. Until each piece lands its entry does nothing and answers as for a control that
// cannot act: nothing is dragged.
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/window/MessageBox.h"

void CImageCtrl::BeginDragOut() {}


CDib* CImageDoc::MakeFeatheredSelection(int, int)
{
    return nullptr;
}
