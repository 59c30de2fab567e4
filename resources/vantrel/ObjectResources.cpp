// The texts of the right-button drag menu, the colour popup's template and texts and the titles of
// the object dialog's modes.
#include "resources/ResourceModule.h"

namespace objectres {
constexpr UINT kPopup = 0x80C80000; // WS_POPUP | WS_CAPTION | WS_SYSMENU
constexpr UINT kChildVisible = 0x50000000;
constexpr UINT kChildHidden = 0x40000000; // only its rectangle is used: the popup draws the swatches there
constexpr UINT kCentred = 0x0001;   // SS_CENTER
constexpr UINT kNotify = 0x0100;    // SS_NOTIFY
} // namespace objectres

MV_RESOURCES(ObjectTexts)
{
    r.Strings({
        {24000, "&Move Here"},
        {24001, "&Copy Here"},
        {24002, "C&ancel"},
        {16020, "Colours"},
        {16021, "Fill"},
        {16022, "Outline"},
        {24500, "No Colour"},
        {24501, "More Colours..."},
    });
    using namespace objectres;
    r.Dialog(5270, {.x = 0,
                    .y = 0,
                    .cx = 112,
                    .cy = 66,
                    .caption = "",
                    .fontName = "Sans",
                    .pointSize = 8,
                    .style = kPopup,
                    .controls = {
                        Control("Static", 5272, "", 8, 4, 96, 10, kChildVisible | kCentred | kNotify),
                        Control("Static", 5271, "", 8, 21, 96, 8, kChildHidden),
                        Control("Static", 5273, "", 8, 52, 96, 10, kChildVisible | kCentred | kNotify),
                    }});
}
