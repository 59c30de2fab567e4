// The area dialog: its full-screen template, the area view, the toolbar picture and the size label.
#include "resources/ResourceModule.h"

namespace areares {
// Maximised by the window manager when shown: WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
// WS_MAXIMIZEBOX | DS_MODALFRAME.
constexpr UINT kFullScreenDialog = 0x80CD0080;
constexpr UINT kChildScrolled = 0x40300000; // WS_CHILD | WS_HSCROLL | WS_VSCROLL
constexpr UINT kChildVisible = 0x50000000;  // WS_CHILD | WS_VISIBLE
constexpr UINT kTabStop = 0x00010000;
constexpr UINT kDefPushButton = 0x0001;
} // namespace areares

MV_RESOURCES(AreaDialog)
{
    using namespace areares;
    r.Pictures(24206, 16, {"document-export", "document-print"});
    // Moved over the whole desktop when it is made; OK is placed then.
    r.Dialog(26576, {.x = 0,
                     .y = 0,
                     .cx = 400,
                     .cy = 260,
                     .caption = "Output area",
                     .fontName = "Sans",
                     .pointSize = 8,
                     .style = kFullScreenDialog,
                     .controls = {
                         Control("Button", 1, "OK", 172, 240, 55, 14, kChildVisible | kTabStop | kDefPushButton),
                     }});
    r.Dialog(26577, {.x = 0,
                     .y = 0,
                     .cx = 200,
                     .cy = 200,
                     .caption = "",
                     .fontName = "Sans",
                     .pointSize = 8,
                     .style = kChildScrolled,
                     .controls = {}});
    r.Strings({
        {26382, "Size: "},
        {32971, "Exports the chosen area to a picture file\nExport area"},
        {32972, "Prints the chosen area\nPrint area"},
        {32973, "Renders the chosen area into a temporary picture\nRender area"},
    });
}
