// The control's drag-out, whose work comes with a later piece: until it lands nothing is dragged.
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/window/MessageBox.h"

void CImageCtrl::BeginDragOut() {}

