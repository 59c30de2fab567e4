// A module with two mistakes: a string number given twice and a bitmap without its file.
#include "resources/ResourceModule.h"

MV_RESOURCES(BadStrings)
{
    r.String(7, "first");
    r.String(7, "second");
    r.Bitmap(310, "missing.bmp");
}
