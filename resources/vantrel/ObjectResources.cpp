// The texts of the right-button drag menu and the titles of the object dialog's modes.
#include "resources/ResourceModule.h"

MV_RESOURCES(ObjectTexts)
{
    r.Strings({
        {24000, "&Move Here"},
        {24001, "&Copy Here"},
        {24002, "C&ancel"},
        {16020, "Colours"},
        {16021, "Fill"},
        {16022, "Outline"},
    });
}
