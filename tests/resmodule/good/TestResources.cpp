// Resources of the module the platform tests load.
#include "resources/ResourceModule.h"

namespace testres {
// This number names both the menu and its accelerator table, and the icon below is 128 too: a
// number has to be unique only within one kind of resource.
constexpr UINT kMenuMain = 128;
constexpr UINT kDialogDisk = 397;
constexpr UINT kButtonStyle = 0x50010000; // a visible, enabled tab stop
constexpr UINT kDialogStyle = 0x80C80000;
} // namespace testres

MV_RESOURCES(TestStrings)
{
    // The last entry is three bytes long but a single character, so a length counted in bytes and
    // one counted in characters differ.
    r.Strings({
        {26320, "The file does not exist."},
        {26321, "The picture type is unknown."},
        {32877,
         "Cannot execute this operation: There is no enough free disk space.\nDelete one or more files "
         "to save more disk space and then try again."},
        {1, "\xE5\x9B\xBE"}, // one UTF-8 character
    });
}

MV_RESOURCES(TestMenus)
{
    r.Menu(testres::kMenuMain,
           {
               Popup("&File", {Item("&Open...\tCtrl+O", 57601), Separator(), Item("E&xit", 57665)}),
               Popup("&View", {Item("&Zoom", 0, 0x0001), Popup("&Panes", {Item("&Browser", 33001)})}),
           });
    // Ctrl+O sends 57601, the id of the Open item. The text after the tab in that item's label is
    // display only, so the two must be kept in step by hand.
    r.Accelerators(testres::kMenuMain, {{FVIRTKEY | FCONTROL, 'O', 57601}, {FVIRTKEY, 0x2E, 57632}});
}

MV_RESOURCES(TestDialogs)
{
    // The edit passes no style of its own. The OK button ends at 129 + 50 = 179 and 74 + 14 = 88,
    // 7 units inside the 186 x 95 dialog.
    r.Dialog(testres::kDialogDisk,
             {.x = 0,
              .y = 0,
              .cx = 186,
              .cy = 95,
              .caption = "Low disk space",
              .fontName = "Sans",
              .pointSize = 8,
              .style = testres::kDialogStyle,
              .controls = {
                  Control("Button", 28000, "&Do not show again", 7, 60, 100, 10, testres::kButtonStyle | 0x3),
                  Control("Edit", 28001, "", 100, 10, 60, 14),
                  Control("Button", 1, "OK", 129, 74, 50, 14, testres::kButtonStyle),
              }});
}

MV_RESOURCES(TestPictures)
{
    r.Bitmap(310, "check.bmp");
    r.Cursor(320, "pen.cur");
    r.Icon(128, "app.ico");
}
