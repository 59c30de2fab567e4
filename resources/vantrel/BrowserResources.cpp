// The folder browser's texts and windows: the folder tree's root names and the progress window
// of the picture scan.
#include "resources/ResourceModule.h"

namespace browserres {
// Folder tree, picture lists, context menus and scan window of the browser are described here as
// data. The tree and the lists are child panels placed inside a window of their owner, while the
// scan window floats on its own. Menu choices and list requests go back to the panel code by id.
constexpr UINT kProgressCancelDialog = 26595;
constexpr UINT kImageBrowserPanel = 470;
constexpr UINT kFolderDialog = 26572;
// TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS
constexpr UINT kFolderTreeStyle = 0x1 | 0x2 | 0x4 | 0x8 | 0x20;
constexpr UINT kThumbFrame = 471;
// It leaves out WS_VISIBLE, so a panel that should appear at once must add 0x10000000, as the
// folder tree does.
constexpr UINT kChildPanel = 0x40000000 | 0x04 | 0x400; // WS_CHILD | DS_3DLOOK | DS_CONTROL: shown by its owner
// LVS_SHOWSELALWAYS | LVS_EDITLABELS | LVS_OWNERDATA, with the view: report or icons
constexpr UINT kOwnerDataList = 0x0008 | 0x0200 | 0x1000 | 0x00010000;
constexpr UINT kChildVisible = 0x50000000;                   // WS_CHILD | WS_VISIBLE
constexpr UINT kTabStop = 0x00010000;
constexpr UINT kReadOnlyEdit = 0x0800 | 0x00800000 | 0x0080; // ES_READONLY | WS_BORDER | ES_AUTOHSCROLL
// A modeless dialog is not shown for its creator as a modal one is, hence WS_VISIBLE here.
constexpr UINT kModelessPopup = 0x90C80000;                  // WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU
} // namespace browserres

MV_RESOURCES(BrowserStrings)
{
    // 16073 to 16075 are taken by string blocks elsewhere, so a further root name cannot simply
    // take the next number.
    r.Strings({
        {16067, "Computer"},
        {16071, "Home"},
        {16072, "Favorites"},
    });
}

// Copy and Delete keep one id for one or several pictures, but the batch commands have their own:
// grey is 33037 for one picture and 33034 for a batch.
MV_RESOURCES(BrowserMenus)
{
    // Builds a new submenu at each call, so the three context menus stay alike from one
    // definition. The ids match the main menu's Browser View.
    auto view = [] {
        return Popup("&View", {Item("S&mall icons", 33010), Item("&List", 33011), Item("&Details", 33012),
                               Item("&Thumbnails", 33013)});
    };
    // Shown order differs from id order: Size is 34002 and Type 34001. Keep each id with its text
    // if the lines are moved.
    auto arrange = [] {
        return Popup("&Arrange by", {Item("&Name", 34000), Item("&Size", 34002), Item("&Type", 34001),
                                     Item("&Date", 34003)});
    };
    // The panel's context menu: nothing under the mouse, one picture, several pictures.
    r.Menu(26240,
           {Popup("Folder", {view(), arrange(), Separator(), Item("&Refresh", 33014), Item("&Paste", 33015),
                             Item("Select a&ll", 33039), Item("Re&build thumbnails", 33041), Separator(),
                             Item("Folder pr&operties", 33016)}),
            Popup("Picture",
                  {Item("&Copy", 33018), Item("&Delete", 33019), Item("Re&name", 33020),
                   Item("File &information", 33021), Separator(), Item("Effect &gallery", 33022),
                   Item("&Edit picture", 33023), Item("Add &frame", 33024), Separator(),
                   Popup("&Transform", {Item("Mirror &horizontally", 33025), Item("Mirror &vertically", 33026),
                                        Item("Rotate &right", 33027), Item("Rotate &left", 33028),
                                        Item("Rotate by an &angle...", 33029), Item("&Grey", 33037),
                                        Item("&Black and white", 33038), Item("Re&size...", 33040)}),
                   Item("Refresh thu&mbnail", 33017), Separator(), view(), arrange()}),
            Popup("Pictures", {Item("&Copy", 33018), Item("&Delete", 33019), Item("File &information", 33021),
                               Separator(),
                               Popup("&Batch", {Item("Re&size...", 33031), Item("Re&name...", 33032),
                                                Item("&Grey", 33034), Item("&Black and white", 33035),
                                                Item("&Convert...", 33036)}),
                               Item("Select a&ll", 33039), Separator(), view(), arrange()})});
}

MV_RESOURCES(BrowserDialogs)
{
    using browserres::kChildVisible;
    // The constant lets the bitmap be named without repeating its number.
    r.Bitmap(browserres::kThumbFrame, "thumbframe.bmp");
    // The folder tree's scan pictures (closed, selected) and its listed files; the panel's sort arrows.
    r.Icon(502, "scan_folder.ico");
    // A tree item has one picture for its normal state and one for when it is selected, so 502 and
    // 503 should match in size.
    r.Icon(503, "scan_folder_open.ico");
    r.Icon(15222, "listed_file.ico");
    // The arrows are 517 and 532, so one cannot be reached from the other by adding 1.
    r.Icon(517, "sort_up.ico");
    r.Icon(532, "sort_down.ico");
    // The tree fills the panel's 150 by 200 units exactly; after any resizing the owner has to fit
    // it again.
    r.Dialog(browserres::kFolderDialog,
             {.x = 0,
              .y = 0,
              .cx = 150,
              .cy = 200,
              .caption = "",
              .fontName = "Sans",
              .pointSize = 8,
              .style = browserres::kChildPanel | 0x10000000,
              .controls = {Control("SysTreeView32", 6191, "", 0, 0, 150, 200,
                                   kChildVisible | browserres::kFolderTreeStyle | 0x00800000)}});
    // Both lists cover the same area, so only one should be visible at a time. 6238 is the report
    // list, through the final 0x0001, and 6194 shows icons. With LVS_OWNERDATA a list stores just
    // a count and asks for its texts as it draws, so each needs the new count when the folder
    // changes.
    r.Dialog(browserres::kImageBrowserPanel,
             {.x = 0,
              .y = 0,
              .cx = 300,
              .cy = 200,
              .caption = "",
              .fontName = "Sans",
              .pointSize = 8,
              .style = browserres::kChildPanel,
              .controls = {
                  Control("SysListView32", 6238, "", 0, 0, 300, 200,
                          0x40000000 | browserres::kOwnerDataList | 0x0001), // hidden until its mode is chosen
                  Control("SysListView32", 6194, "", 0, 0, 300, 200, kChildVisible | browserres::kOwnerDataList),
              }});
    // Cancel has id 340 and not 2. Esc and the close box send 2, so code that stops the scan has
    // to handle both. Messages must keep being processed during the scan, or the click is not
    // seen.
    r.Dialog(browserres::kProgressCancelDialog,
             {.x = 0,
              .y = 0,
              .cx = 240,
              .cy = 62,
              .caption = "Scanning for pictures",
              .fontName = "Sans",
              .pointSize = 8,
              .style = browserres::kModelessPopup,
              .controls = {
                  Control("Edit", 6260, "", 7, 7, 226, 14, kChildVisible | browserres::kReadOnlyEdit),
                  Control("Button", 340, "Cancel", 95, 37, 50, 14, kChildVisible | browserres::kTabStop),
              }});
}
