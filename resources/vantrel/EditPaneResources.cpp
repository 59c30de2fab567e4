// The viewer pane and its overview, the navigator's overview, the browser pane's template, the
// preview toolbar's pictures, and the questions of the work modes.
#include "resources/ResourceModule.h"

namespace editpaneres {
constexpr UINT kChild = 0x40000000;     // WS_CHILD
constexpr UINT kPopup = 0x80000000;     // WS_POPUP
constexpr UINT kCaption = 0x00C00000;   // WS_CAPTION
constexpr UINT kSysMenu = 0x00080000;   // WS_SYSMENU
constexpr UINT kBorder = 0x00800000;    // WS_BORDER
constexpr UINT kChildVisible = 0x50000000; // WS_CHILD | WS_VISIBLE
constexpr UINT kTabStop = 0x00010000;
constexpr UINT kBorderEdit = 0x00800000 | 0x0080; // WS_BORDER | ES_AUTOHSCROLL
} // namespace editpaneres

MV_RESOURCES(EditPaneTemplates)
{
    using namespace editpaneres;
    r.Dialog(26575, {.x = 0, .y = 0, .cx = 200, .cy = 200, .caption = "", .fontName = "Sans", .pointSize = 8,
                     .style = kChild, .controls = {}});
    r.Dialog(26586, {.x = 0, .y = 0, .cx = 110, .cy = 80, .caption = "", .fontName = "Sans", .pointSize = 8,
                     .style = kChild, .controls = {}});
    // The overview sits in a corner of its viewer pane, above the picture.
    r.Dialog(505, {.x = 0,
                   .y = 0,
                   .cx = 60,
                   .cy = 60,
                   .caption = "Overview",
                   .fontName = "Sans",
                   .pointSize = 8,
                   .style = kChild | kBorder,
                   .controls = {}});
    r.Pictures(24207, 16, {"zoom-fit-best", "media-playback-start", "go-previous", "go-next", "view-fullscreen",
                           "mirovel-keep-zoom"});
    // The browser pane: the path field and the browse button above the panel.
    r.Dialog(15001, {.x = 0, .y = 0, .cx = 200, .cy = 200, .caption = "", .fontName = "Sans", .pointSize = 8,
                     .style = kChild,
                     .controls = {Control("Edit", 6190, "", 1, 2, 160, 13, kChildVisible | kBorderEdit),
                                  Control("Button", 6189, "...", 163, 2, 24, 13, kChildVisible | kTabStop)}});
    r.Strings({
        {15002, "%1\n\nis not a folder. Type the path of a folder, or choose one with the \"...\" button."},
        {16076, "The selection stays as you refined it until the marks make a new one: a stroke in marking "
                "mode computes it afresh, and your refinements are lost.\n\nGo back to marking?"},
        {16077, "Opening a picture starts a new page. Continue?"},
        {16079, "The marks painted on the picture will be lost. Continue?"},
        {26383, "Size: "},
    });
}
