// The editor's strings, main menu, in-place menu, accelerators and the low-disk dialog.
#include "resources/ResourceModule.h"
#include "platform/window/Messages.h"

namespace vantrelres {
// Texts, menus, shortcut keys, a dialog, cursors and a bitmap are described here as plain tables,
// which five MV_RESOURCES blocks pass to r under fixed numbers. Control then runs through those
// numbers: a menu item or shortcut yields a command id, and a string, cursor or dialog is asked
// for by its own. This number serves three tables at once, the document string, the main menu and
// the accelerators. They are different kinds of resource, so the shared number does not clash, and
// the constant keeps the three together when it changes.
constexpr UINT kMainMenu = 2128; // menu, accelerators and document string of the template
// Kept apart from kMainMenu because it holds a File popup and nothing else. Its items reuse the
// main menu's command ids, such as 57603 for Save, so one handler can serve both menus.
constexpr UINT kInPlaceMenu = 6; // the menu while an embedded control is edited in place
// Used once, in VantrelDialogs. The number lies in the dialogs' own range of names, so a string or
// cursor with the same number would not collide with it.
constexpr UINT kDiskSpaceDialog = 397;
// A control without the visible bit would be created but not drawn, so each control of the disk
// dialog starts from this value and adds its own bits.
constexpr UINT kChildVisible = 0x50000000; // WS_CHILD | WS_VISIBLE
// WS_TABSTOP. On a top-level window the same bit means WS_MAXIMIZEBOX, so combine it with control
// styles only and not with kModalDialog.
constexpr UINT kTabStop = 0x00010000;
// BS_AUTOCHECKBOX: the button flips its own check mark when clicked, so the dialog code only has
// to read the state. The low four bits of a button style hold one type number and not separate
// flags. Combining this with kDefPushButton gives 0x3 | 0x1 = 0x3, still a check box, and the
// default mark is lost.
constexpr UINT kAutoCheckBox = 0x0003;
// BS_DEFPUSHBUTTON: Enter presses this button while no other push button has the focus. Give it to
// one button in a dialog.
constexpr UINT kDefPushButton = 0x0001;
// A read-only edit still lets the user select and copy the figure, which a static text would not.
// The border is added here because a plain edit control has none of its own.
constexpr UINT kReadOnlyEdit = 0x0800 | 0x00800000; // ES_READONLY | WS_BORDER
// There is no WS_VISIBLE in the value: a modal dialog is shown by the dialog manager once its
// controls are set up, so the user does not see the fields before they are filled. WS_CAPTION is
// itself two bits, 0x00800000 | 0x00400000 = 0x00C00000, which gives the C in the third digit.
constexpr UINT kModalDialog = 0x80C80080;           // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
} // namespace vantrelres

// The string ids of the program are not split into a range for each source file. 16074 stands
// here, while its neighbours 16073 and 16075 belong to the browser's file commands and 16072 to
// the folder tree. Search the other string blocks before taking a free-looking number. The entries
// are listed by subject, not in rising order, and code finds them by number, so they can be moved
// within the list but not renumbered on their own.
MV_RESOURCES(VantrelStrings)
{
    // The first text has seven fields split by \n, in the order of an MFC document template:
    // window title, document name, name for File New, filter text, extension, registered type id
    // and registered type name. The second field is empty on purpose of position, so its \n must
    // stay or each later field moves up by one and ".orv" would be read as the filter text.
    // Elsewhere \n is an ordinary line break, and %1 marks the place for a file or folder name
    // that the caller puts in. A translation must keep each %1.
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
        {24241, "Object Properties"},
        {24332, "Undo"},
        {24333, "Redo"},
        {24334, "Nothing to undo"},
        {24335, "Nothing to redo"},
        {16074, "The folder %1 cannot be written to.\n\nDo you want to choose another folder?"},
        {24812, "Save changes to %1?"},
        {24813, "The document is damaged and cannot be opened. Nothing was changed."},
        {24814, "The file is not a Mirovel document and cannot be opened. Nothing was changed."},
        {24815, "The document holds no page: it was saved by an earlier version, which kept only the "
                "pictures' and texts' settings. Nothing was changed."},
        {26320, "The file does not exist."},
        {26321, "The picture type is not supported."},
        {26322, "The picture cannot be read."},
        {26323, "No program could be found to show the help pages.\n\nThey are web pages in the folder\n%1\n"
                "and can be opened with any web browser."},
    });
}

// Text after \t is only shown beside the item; the key itself works through the accelerator table
// or the page view. Change both together: Ctrl+O stands in the Open text and in the entry for
// 57601. Some commands appear in several popups under one id, such as 33080 for Show Paper in View
// and Page, so a renumbered command must be changed in each place. The bytes \xC2\xB0 are the
// degree sign in UTF-8. Keep the closing quote right after them, since a following hex digit would
// be taken into the escape. Accelerators match Ctrl and Shift exactly, which keeps Ctrl+S and
// Ctrl+Shift+S apart.
MV_RESOURCES(VantrelMenus)
{
    // Every command the editor routes has a place here; the toolbars' drop-downs are submenus.
    r.Menu(vantrelres::kMainMenu,
           {
               Popup("&File",
                     {Item("&New\tCtrl+N", 57600), Item("&Open...\tCtrl+O", 57601), Item("&Save\tCtrl+S", 57603),
                      Item("Save &As...\tCtrl+Shift+S", 57604), Separator(),
                      Item("&Export...\tCtrl+E", 33081),
                      Popup("Export Pa&rt", {Item("&Page...", 33077), Item("S&election...", 33084)}),
                      Popup("Ou&tput", {Item("&Area...", 33085), Item("&Output...", 33088),
                                        Item("Output A&rea...", 32967)}),
                      Separator(), Item("&Print...\tCtrl+P", 57607), Item("&Quick Print", 57608),
                      Item("Print S&heet", 33086), Item("Print Se&lection", 33087), Item("Print Pre&view", 57609),
                      Item("Print Set&up...", 57606), Item("Pa&ge Setup...", 57605), Separator(),
                      Item("Recent File", 57616), Separator(), Item("E&xit", 57665)}),
               Popup("&Edit",
                     {Item("&Undo\tCtrl+Z", 57643), Item("&Redo\tCtrl+Y", 57644), Separator(),
                      Item("Cu&t\tCtrl+X", 57635), Item("&Copy\tCtrl+C", 57634), Item("&Paste\tCtrl+V", 57637),
                      Item("&Delete\tDel", 57632), Separator(), Item("Select &All\tCtrl+A", 57642), Separator(),
                      Item("Edit P&icture or Text", 32962), Item("O&bject", 57872),
                      Item("Object Pr&operties...", 32785), Item("Co&lours...", 32776), Item("&Fill...", 32775),
                      Item("Outli&ne...", 32837), Item("Line &Style...", 32834)}),
               Popup("&View",
                     {Item("&Main Toolbar", 32999), Item("&Standard Toolbar", 33000), Item("&Object Toolbar", 33001),
                      Item("Mo&de Toolbar", 59405), Item("&Cut-out Toolbar", 59402), Item("Mar&ker Toolbar", 59404),
                      Item("Picture Ob&ject Toolbar", 59411), Item("Status &Bar", 59393), Separator(), Item("&Folders", 10100), Item("B&rowser", 32961),
                      Item("&Layers", 31000), Item("&Navigator", 32981), Separator(), Item("Bro&wse Mode", 32980),
                      Item("Full Scr&een\tF11", 33184),
                      Popup("Browser &View", {Item("&Small Icons", 33010), Item("&List", 33011),
                                              Item("&Details", 33012), Item("&Thumbnails", 33013)}),
                      Separator(), Item("R&ulers", 20010),
                      Popup("Ruler Uni&ts", {Item("&Inches", 20014), Item("&Centimetres", 20015)}),
                      Item("Overla&y Ruler", 20011), Item("Reset Overl&ay Ruler", 20013),
                      Item("Snap to &Grid", 32804), Item("Show &Paper", 33080), Separator(),
                      Item("Zoom &In\tCtrl+=", 32817), Item("&Zoom Out\tCtrl+-", 32818),
                      Item("Fit W&hole Page\tCtrl+0", 32812), Item("&50 %", 32813), Item("&100 %", 32814),
                      Item("&200 %", 32815), Item("&400 %", 32816)}),
               Popup("&Insert",
                     {Item("&Picture...", 33042), Item("&Text Box", 33043), Separator(), Item("&Rectangle", 32772),
                      Item("&Ellipse", 32774), Item("&Line", 32771)}),
               Popup("&Object",
                     {Item("Bring to &Front", 32777), Item("Send to &Back", 32778), Item("Bring For&ward", 32779),
                      Item("Send Bac&kward", 32780), Separator(),
                      Popup("&Align", {Item("&Left", 24720), Item("&Right", 24721), Item("&Top", 24722),
                                       Item("&Bottom", 24723)}),
                      Popup("&Spacing", {Item("Space &Across", 24724), Item("Space &Down", 24725),
                                         Item("Side by Side A&cross", 24726), Item("Side by Side D&own", 24727)}),
                      Popup("Si&ze", {Item("Same &Width", 24728), Item("Same &Height", 24729),
                                      Item("Same &Size", 24730), Item("Shrin&k", 24733), Item("&Grow", 24734)}),
                      Popup("&Nudge", {Item("&Left", 24735), Item("&Right", 24736), Item("&Up", 24737),
                                       Item("&Down", 24738)}),
                      Separator(), Item("&Group", 32809), Item("&Ungroup", 32810), Separator(),
                      Item("Rotate &Left", 33990), Item("Rotate &Right", 33991), Item("Rotate by Angl&e...", 33994),
                      Item("Rotate &+1\xC2\xB0", 24731), Item("Rotate &-1\xC2\xB0", 24732),
                      Item("Flip &Horizontal", 33992), Item("Flip &Vertical", 33993), Separator(),
                      Popup("Line St&yle", {Item("&Solid", 24042), Item("&Dashed", 24043), Item("D&otted", 24044),
                                            Item("Dash Do&t", 24045), Item("D&ash Dot Dot", 24046),
                                            Item("Width &2", 24047), Item("Width &4", 24048),
                                            Item("Width &8", 24049)}),
                      Popup("Line En&ds", {Item("&None", 24050), Item("&Open Arrow at End", 24051),
                                           Item("&Filled Arrow at End", 24052), Item("&Keep", 24053),
                                           Item("Open Arrow at &Start", 24054),
                                           Item("Filled Arrow at S&tart", 24055)})}),
               Popup("&Page",
                     {Popup("&Desktop", {Item("&Colour...", 32976), Item("&Picture...", 35774),
                                         Item("&Transparent", 33102)}),
                      Popup("&Paper", {Item("&Show Paper", 33080), Item("&Colour...", 33079),
                                       Item("&Picture...", 26190), Item("&Fill Effect...", 33089)}),
                      Item("Page &Size...", 33047), Item("Page &Frame...", 33082), Item("Show F&rame", 33083),
                      Separator(), Item("&Area...", 33085), Item("&Output...", 33088), Separator(),
                      Popup("&Wallpaper", {Item("&Centre", 26210), Item("&Tile", 32823), Item("&Restore", 32824)})}),
               Popup("Pi&cture",
                     {Item("&Mark", 34100), Item("&Refine", 34101), Item("&Compose", 34102), Separator(),
                      Popup("Mar&kers", {Item("&Keep", 33050), Item("&Remove", 33051), Item("C&ut Out", 33052),
                                         Item("&Clear Marks", 33053)}),
                      Popup("&Selection", {Item("&Add to Selection", 32927), Item("&Subtract from Selection", 32929),
                                           Item("&Invert", 32937), Item("&Delete", 32960), Separator(),
                                           Item("&Pan", 32899), Item("S&troke", 32898),
                                           Item("&Ellipse", 32931), Item("P&olygon", 32932),
                                           Item("Draw Out&line", 32934)}),
                      Popup("&Brush", {Item("&Brush Tool", 32942), Separator(), Item("Square 20", 32943),
                                       Item("Square 15", 32944), Item("Square 10", 32945), Item("Square 5", 32946),
                                       Item("Round 20", 32947), Item("Round 15", 32948), Item("Round 10", 32949),
                                       Item("Round 5", 32950), Separator(), Item("Trace &Wider", 32951),
                                       Item("Trace &Narrower", 32958)}),
                      Popup("O&utline", {Item("&Show", 32897), Item("&Hide", 32959), Separator(),
                                         Item("&Red", 32952), Item("&Green", 32953), Item("&Blue", 32954),
                                         Item("&Yellow", 32955), Item("&Magenta", 32956), Item("&Cyan", 32957)}),
                      Item("O&verview", 32924), Separator(), Item("Un&do Picture Step", 32935),
                      Item("Red&o Picture Step", 32936), Separator(), Item("&Edit Picture", 32962),
                      Item("E&ffects...", 32963), Item("Fr&ame Picture...", 32965),
                      Item("B&lend...", 33095),
                      Popup("&Transparency", {Item("&Edit...", 33096), Item("&Clear", 33097)}), Separator(),
                      Popup("Te&xt", {Item("&Bold", 33103), Item("&Italic", 33104), Item("&Larger", 33105),
                                      Item("&Smaller", 33106), Item("&Colour...", 33107), Separator(),
                                      Item("Align L&eft", 33108), Item("Align Cen&tre", 33109),
                                      Item("Align &Right", 33110), Separator(), Item("S&hadow...", 33090),
                                      Item("&Gradient Fill...", 33092), Item("&No Fill", 33093),
                                      Item("Colour &Fill...", 33094), Item("To &Picture", 10001)})}),
               Popup("&Tools",
                     {Item("&Pointer", 32770), Item("&Hand", 32769), Item("&Zoom", 32773),
                      Item("&Free Rotate", 10000), Separator(),
                      Popup("&Toolbox", {Item("&New Selection", 32928), Item("&Add to Selection", 32927),
                                         Item("&Subtract from Selection", 32929), Separator(),
                                         Item("&Rectangle", 32930), Item("&Ellipse", 32931), Item("&Circle", 32941),
                                         Item("8 Corners", 32900), Item("16 Corners", 32901),
                                         Item("24 Corners", 32902), Item("32 Corners", 32903),
                                         Item("Pol&ygon", 32932), Item("&Trace", 32933), Separator(),
                                         Item("&Invert", 32937), Item("Er&ode", 32939), Item("&Dilate", 32940),
                                         Separator(), Item("C&lear", 32925), Item("Cro&p", 32926),
                                         Item("De&form...", 32905), Item("&Grey", 32906)}),
                      Separator(), Item("&Measuring Tape", 20012), Item("&Overlay Ruler", 20011)}),
               Popup("&Help", {Item("&Help Topics", 57667), Separator(), Item("&About Mirovel...", 57664)}),
           });
    // While a control is edited in place its own menus join the container's File menu.
    r.Menu(vantrelres::kInPlaceMenu,
           {
               Popup("&File", {Item("&New\tCtrl+N", 57600), Item("&Open...\tCtrl+O", 57601),
                               Item("&Save\tCtrl+S", 57603), Item("Save &As...", 57604), Separator(),
                               Item("E&xit", 57665)}),
           });
    // Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z, Ctrl+X/C/V/A and Delete are the page view's own keys: an
    // accelerator as well would take two steps for one key press.
    r.Accelerators(vantrelres::kMainMenu, {{FVIRTKEY | FCONTROL, 'N', 57600},
                                           {FVIRTKEY | FCONTROL, 'O', 57601},
                                           {FVIRTKEY | FCONTROL, 'S', 57603},
                                           {FVIRTKEY | FCONTROL | FSHIFT, 'S', 57604},
                                           {FVIRTKEY | FCONTROL, 'E', 33081},
                                           {FVIRTKEY | FCONTROL, 'P', 57607},
                                           {FVIRTKEY | FCONTROL, VK_OEM_PLUS, 32817},
                                           {FVIRTKEY | FCONTROL | FSHIFT, VK_ADD, 32817},
                                           {FVIRTKEY | FCONTROL, VK_ADD, 32817},
                                           {FVIRTKEY | FCONTROL, VK_SUBTRACT, 32818},
                                           {FVIRTKEY | FCONTROL, '0', 32812},
                                           {FVIRTKEY, VK_F11, 33184}});
}

// Positions and sizes are dialog units, which follow the font, so the window grows with the text
// and these numbers are not pixels. The order of the controls is also the Tab order: the check box
// comes first, then OK. The two edits lack kTabStop, so Tab passes over them. Labels use 0xFFFF,
// the usual id for a static that no code looks up, and may therefore repeat it.
MV_RESOURCES(VantrelDialogs)
{
    using vantrelres::kChildVisible;
    using vantrelres::kTabStop;
    // The two figures start empty and are written at run time through 28001 and 28002. A margin of
    // 7 runs round the window: the OK button ends at 163 + 50 = 213 and 79 + 14 = 93, against a
    // size of 220 by 100. Each edit starts 2 units above its label and is 2 units taller, so both
    // end on the same line, 24 + 10 = 22 + 12 = 34. With no Cancel button, Esc and the close box
    // still arrive as IDCANCEL, so the caller can get an answer other than OK.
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
    // The view asks for a cursor by number, so a picture can be swapped by changing the file
    // alone. A .cur file also stores its hot spot, the pixel that counts as the mouse position; a
    // new drawing with another hot spot would shift where clicks land.
    r.Cursor(204, "hand.cur");
    r.Cursor(441, "measure.cur");
    // One picture stands for zooming, with no second number here to tell zooming in from zooming
    // out.
    r.Cursor(458, "zoom.cur");
    r.Cursor(2157, "move.cur");
    // Separate from 2244 below, so the two rotation pictures can be changed or shown independently
    // of each other.
    r.Cursor(2172, "freerotate.cur");
    r.Cursor(2244, "rotate.cur");
    // 24154 and 24155 lie amid the numbers of the editor's strings. That is harmless, as cursors
    // and strings are looked up by kind first and by number second.
    r.Cursor(24154, "copy.cur");
    // A different picture from 204, which is also a hand. Check which of the two numbers a piece
    // of code asks for before replacing either file.
    r.Cursor(24155, "openhand.cur");
}

// The lock mark drawn at the corners of a locked hosted object; magenta is transparent.
MV_RESOURCES(VantrelLockMark)
{
    // The bitmap carries no transparency of its own, so the colour does that work. Keep hard edges
    // when redrawing it: a pixel blended between the mark and magenta is no longer the key colour
    // and would show as a coloured fringe.
    r.Bitmap(2367, "lock.bmp");
}
