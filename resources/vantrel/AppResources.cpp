// The editor's strings, main menu, in-place menu, accelerators and the low-disk dialog.
#include "resources/ResourceModule.h"

namespace vantrelres {
constexpr UINT kMainMenu = 2128; // menu, accelerators and document string of the template
constexpr UINT kInPlaceMenu = 6; // the menu while an embedded control is edited in place
constexpr UINT kDiskSpaceDialog = 397;
constexpr UINT kChildVisible = 0x50000000; // WS_CHILD | WS_VISIBLE
constexpr UINT kTabStop = 0x00010000;
constexpr UINT kAutoCheckBox = 0x0003;
constexpr UINT kDefPushButton = 0x0001;
constexpr UINT kReadOnlyEdit = 0x0800 | 0x00800000; // ES_READONLY | WS_BORDER
constexpr UINT kModalDialog = 0x80C80080;           // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
} // namespace vantrelres

MV_RESOURCES(VantrelStrings)
{
    r.Strings({
        {vantrelres::kMainMenu,
         "Mirovel\n\nMirovel\nOrvane Files (*.orv)\n.orv\nMirovel.Document\nMirovel Document"},
        {2011, "Untitled"},
        {24201, "Add"},
        {24202, "Delete"},
        {24203, "Paste"},
        {24207, "Move"},
        {24208, "Rotate"},
        {24209, "Resize"},
        {24210, "Group"},
        {24211, "Ungroup"},
        {24217, "Edit Picture"},
        {24218, "Close Picture"},
        {24219, "Edit Text"},
        {24220, "Close Text"},
        {24222, "Line Style"},
        {24223, "Text to Picture"},
        {24230, "Bring to Front"},
        {24231, "Send to Back"},
        {24232, "Bring Forward"},
        {24233, "Send Backward"},
        {24234, "Arrange"},
        {24239, "Picture Operation"},
        {24240, "Flip"},
        {24332, "Undo"},
        {24333, "Redo"},
        {24334, "Nothing to undo"},
        {24335, "Nothing to redo"},
        {16074, "The folder %1 cannot be written to.\n\nDo you want to choose another folder?"},
        {24812, "Save changes to %1?"},
        {26320, "The file does not exist."},
        {26321, "The picture type is not supported."},
        {26322, "The picture cannot be read."},
    });
}

MV_RESOURCES(VantrelMenus)
{
    r.Menu(vantrelres::kMainMenu,
           {
               Popup("&File", {Item("&New\tCtrl+N", 57600), Item("&Open...\tCtrl+O", 57601),
                               Item("&Save\tCtrl+S", 57603), Item("Save &As...", 57604),
                               Item("&Export...", 33081), Separator(), Item("Print Set&up...", 57606),
                               Separator(), Item("Recent File", 57616), Separator(), Item("E&xit", 57665)}),
               Popup("&Edit", {Item("&Undo\tCtrl+Z", 57643), Item("&Redo\tCtrl+Y", 57644)}),
               Popup("&Help", {Item("&Help Topics", 57667), Separator(), Item("&About Mirovel...", 57664)}),
           });
    // While a control is edited in place its own menus join the container's File menu.
    r.Menu(vantrelres::kInPlaceMenu,
           {
               Popup("&File", {Item("&New\tCtrl+N", 57600), Item("&Open...\tCtrl+O", 57601),
                               Item("&Save\tCtrl+S", 57603), Item("Save &As...", 57604), Separator(),
                               Item("E&xit", 57665)}),
           });
    r.Accelerators(vantrelres::kMainMenu, {{FVIRTKEY | FCONTROL, 'N', 57600},
                                           {FVIRTKEY | FCONTROL, 'O', 57601},
                                           {FVIRTKEY | FCONTROL, 'S', 57603}});
    // Ctrl+Z and Ctrl+Y are the page view's own shortcuts: an accelerator as well would take
    // two steps for one key press.
}

MV_RESOURCES(VantrelDialogs)
{
    using vantrelres::kChildVisible;
    using vantrelres::kTabStop;
    r.Dialog(vantrelres::kDiskSpaceDialog,
             {.x = 0,
              .y = 0,
              .cx = 220,
              .cy = 100,
              .caption = "Low disk space",
              .fontName = "Sans",
              .pointSize = 8,
              .style = vantrelres::kModalDialog,
              .controls = {
                  Control("Static", 0xFFFF, "The system disk is running out of free space.", 7, 7, 206, 10,
                          kChildVisible),
                  Control("Static", 0xFFFF, "Free space (KB):", 7, 24, 90, 10, kChildVisible),
                  Control("Edit", 28001, "", 100, 22, 80, 12, kChildVisible | vantrelres::kReadOnlyEdit),
                  Control("Static", 0xFFFF, "Needed at least (KB):", 7, 42, 90, 10, kChildVisible),
                  Control("Edit", 28002, "", 100, 40, 80, 12, kChildVisible | vantrelres::kReadOnlyEdit),
                  Control("Button", 28000, "&Do not show this warning again", 7, 62, 150, 10,
                          kChildVisible | kTabStop | vantrelres::kAutoCheckBox),
                  Control("Button", 1, "OK", 163, 79, 50, 14,
                          kChildVisible | kTabStop | vantrelres::kDefPushButton),
              }});
}

// The page view's cursors.
MV_RESOURCES(VantrelCursors)
{
    r.Cursor(204, "hand.cur");
    r.Cursor(441, "measure.cur");
    r.Cursor(458, "zoom.cur");
    r.Cursor(2157, "move.cur");
    r.Cursor(2172, "freerotate.cur");
    r.Cursor(2244, "rotate.cur");
    r.Cursor(24154, "copy.cur");
    r.Cursor(24155, "openhand.cur");
}

// The lock mark drawn at the corners of a locked hosted object; magenta is transparent.
MV_RESOURCES(VantrelLockMark)
{
    r.Bitmap(2367, "lock.bmp");
}
