// The progress window of the control's long operations.
#include "resources/ResourceModule.h"
#include "resources/image/ProgressDialog.h"

MV_RESOURCES(ImageControlProgress)
{
    AddProgressDialog(r);
}
