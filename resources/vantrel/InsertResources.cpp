// The page view's messages about putting objects on the page and exporting it.
#include "resources/ResourceModule.h"

MV_RESOURCES(VantrelInsertStrings)
{
    r.Strings({
        {2052, "The object could not be created. Close other programs and try again."},
        {20115, "The picture would be too large or too small to export at this zoom (at most 30000 pixels a "
                "side and 400 million pixels, at least one pixel each way)."},
        {20116, "The picture could not be exported. The file was not written:"},
    });
}
