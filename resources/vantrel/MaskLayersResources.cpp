// The mask editor with its feather bar, and the bitmaps of its toolbar and of the layers pane.
#include "resources/ResourceModule.h"

namespace masklayersres {
// The thick frame, 0x00040000, makes the mask editor resizable, so its contents cannot count on
// the template's 400 by 300 units.
constexpr UINT kModalSizing = 0x80CC0080;  // WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME
constexpr UINT kChild = 0x40000000;        // WS_CHILD
constexpr UINT kChildVisible = 0x50000000; // WS_CHILD | WS_VISIBLE
constexpr UINT kTabStop = 0x00010000;
constexpr UINT kDefPushButton = 0x0001;
constexpr UINT kAutoCheckBox = 0x0003;
// SBS_HORZ is zero and sets no bit: a scroll bar lies flat simply because SBS_VERT is absent. The
// name only makes that visible where it is used.
constexpr UINT kHorzBar = 0x0000; // SBS_HORZ
} // namespace masklayersres

MV_RESOURCES(MaskLayersResources)
{
    using namespace masklayersres;
    // The template brings just the two buttons at the bottom; the 280 units above them are left
    // free. Cancel ends at 338 + 55 = 393, which leaves a margin of 7.
    r.Dialog(26609, {.x = 0,
                     .y = 0,
                     .cx = 400,
                     .cy = 300,
                     .caption = "Edit mask",
                     .fontName = "Sans",
                     .pointSize = 8,
                     .style = kModalSizing,
                     .controls = {
                         Control("Button", 1, "OK", 276, 280, 55, 14, kChildVisible | kTabStop | kDefPushButton),
                         Control("Button", 2, "Cancel", 338, 280, 55, 14, kChildVisible | kTabStop),
                     }});
    // Without WS_VISIBLE the bar stays hidden after it is made until it is shown. It is as wide as
    // the editor's template, 400 units.
    r.Dialog(26610, {.x = 0,
                     .y = 0,
                     .cx = 400,
                     .cy = 18,
                     .caption = "",
                     .fontName = "Sans",
                     .pointSize = 8,
                     .style = kChild,
                     .controls = {
                         Control("Static", 0xFFFF, "Feather:", 7, 5, 40, 9, kChildVisible),
                         Control("ScrollBar", 204, "", 50, 4, 200, 10, kChildVisible | kTabStop | kHorzBar),
                         Control("Button", 344, "Eased edge", 262, 3, 120, 12,
                                 kChildVisible | kTabStop | kAutoCheckBox),
                     }});
    // After undo and redo come the same fifteen pictures, in the same order, as in the toolbox
    // rows 24211 to 24215 of the main window.
    r.Pictures(24222, 16, {"edit-undo", "edit-redo", "mirovel-select-new", "mirovel-select-add",
                           "mirovel-select-subtract", "draw-rectangle", "draw-ellipse", "draw-circle",
                           "mirovel-corners-8", "mirovel-corners-16", "mirovel-corners-24", "mirovel-corners-32",
                           "draw-polygon", "mirovel-trace", "edit-select-invert", "mirovel-erode",
                           "mirovel-dilate"});
    r.Bitmap(24224, "layer_frame.bmp");
    // The single steps up and down come first, then the moves to the very front and back; swapping
    // names would put the wrong arrow on a button.
    r.Pictures(24225, 16, {"object-order-raise", "object-order-lower", "object-order-front", "object-order-back",
                           "edit-delete"});
}
