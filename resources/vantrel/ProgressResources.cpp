// The progress window of long commands (printing, export, batch commands on files).
#include "resources/ResourceModule.h"
#include "resources/image/ProgressDialog.h"

MV_RESOURCES(VantrelProgress)
{
    AddProgressDialog(r);
}
