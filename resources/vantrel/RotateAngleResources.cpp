// The free-angle rotation dialog of the frame, blend and page commands, shared with the control.
#include "resources/ResourceModule.h"
#include "resources/image/RotateAngleDialog.h"

MV_RESOURCES(VantrelRotateAngle)
{
    AddRotateAngleDialog(r);
}
