// The page view's messages about putting objects on the page.
#include "resources/ResourceModule.h"

MV_RESOURCES(VantrelInsertStrings)
{
    r.Strings({
        {2052, "The object could not be created. Close other programs and try again."},
    });
}
