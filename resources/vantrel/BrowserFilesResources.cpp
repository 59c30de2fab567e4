// The browser panel's file commands: their questions, batch titles and the choice dialog.
#include "resources/ResourceModule.h"

namespace browserfilesres {
constexpr UINT kChoiceDialog = 26591;
constexpr UINT kModalDialog = 0x80C80000; // WS_POPUP | WS_CAPTION | WS_SYSMENU
constexpr UINT kVisible = 0x50000000;     // WS_CHILD | WS_VISIBLE
constexpr UINT kTabStop = 0x00010000;
} // namespace browserfilesres

MV_RESOURCES(BrowserFileStrings)
{
    r.Strings({
        {16075, "The file %1 is read-only.\n\nDo you want to overwrite it?"},
        {20104, "Converting to grey"},
        {20105, "Converting to black and white"},
        {20106, "Converting pictures"},
        {20107, "Resizing pictures"},
        {20109, "%1 was not changed: %2."},
    });
}

MV_RESOURCES(BrowserFileDialogs)
{
    using namespace browserfilesres;
    r.Dialog(kChoiceDialog, {.x = 0,
                             .y = 0,
                             .cx = 250,
                             .cy = 80,
                             .caption = "Read-only file",
                             .fontName = "Sans",
                             .pointSize = 8,
                             .style = kModalDialog,
                             .controls = {
                                 Control("Static", 6259, "", 7, 7, 236, 36, kVisible),
                                 Control("Button", 6255, "&Overwrite", 7, 56, 55, 14, kVisible | kTabStop),
                                 Control("Button", 6257, "Overwrite &all", 67, 56, 60, 14, kVisible | kTabStop),
                                 Control("Button", 6258, "&Skip", 132, 56, 50, 14, kVisible | kTabStop),
                                 Control("Button", 2, "Cancel", 188, 56, 55, 14, kVisible | kTabStop),
                             }});
}
