// The viewer pane and its overview, the navigator's overview, and the questions of the work modes.
#include "resources/ResourceModule.h"

namespace editpaneres {
constexpr UINT kChild = 0x40000000;     // WS_CHILD
constexpr UINT kPopup = 0x80000000;     // WS_POPUP
constexpr UINT kCaption = 0x00C00000;   // WS_CAPTION
constexpr UINT kSysMenu = 0x00080000;   // WS_SYSMENU
constexpr UINT kToolWindow = 0x00000080; // WS_EX_TOOLWINDOW
} // namespace editpaneres

MV_RESOURCES(EditPaneTemplates)
{
    using namespace editpaneres;
    r.Dialog(26575, {.x = 0, .y = 0, .cx = 200, .cy = 200, .caption = "", .fontName = "Sans", .pointSize = 8,
                     .style = kChild, .controls = {}});
    r.Dialog(26586, {.x = 0, .y = 0, .cx = 110, .cy = 80, .caption = "", .fontName = "Sans", .pointSize = 8,
                     .style = kChild, .controls = {}});
    r.Dialog(505, {.x = 0, .y = 0, .cx = 60, .cy = 60, .caption = "Overview", .fontName = "Sans", .pointSize = 8,
                   .style = kPopup | kCaption | kSysMenu, .exStyle = kToolWindow, .controls = {}});
    r.Strings({
        {16076, "Leaving refining mode drops the selection. Go back to marking?"},
        {16077, "Opening a picture starts a new page. Continue?"},
        {26383, "Size: "},
    });
}
