// The texts of the right-button drag menu, the colour popup's template and texts and the titles of
// the object dialog's modes.
#include "resources/ResourceModule.h"

namespace objectres {
// Has no DS_MODALFRAME, unlike kModalDialog, and like it no WS_VISIBLE, so a window made from this
// style alone stays hidden until it is shown.
constexpr UINT kPopup = 0x80C80000; // WS_POPUP | WS_CAPTION | WS_SYSMENU
constexpr UINT kChildVisible = 0x50000000;
constexpr UINT kChildHidden = 0x40000000; // only its rectangle is used: the popup draws the swatches there
constexpr UINT kCentred = 0x0001;   // SS_CENTER
// A static control reports clicks to its parent only with this style; without it the two text
// lines of the colour popup could not act as buttons.
constexpr UINT kNotify = 0x0100;    // SS_NOTIFY
constexpr UINT kModalDialog = 0x80C80080; // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
constexpr UINT kTabStop = 0x00010000;
// Starts a new group at the control that carries it, and the group runs up to the next such
// control. The arrow keys move the focus within one group.
constexpr UINT kGroup = 0x00020000;
constexpr UINT kDefPushButton = 0x0001;
constexpr UINT kAutoCheckBox = 0x0003;
// Like 0x0001 and 0x0003 above, this is a button type and not a flag, so a control takes just one
// of the three.
constexpr UINT kGroupBox = 0x0007;
constexpr UINT kEdit = 0x00800080; // WS_BORDER | ES_AUTOHSCROLL
} // namespace objectres

// Joins the texts with the two dialogs that belong to objects and their colours. The using
// directive stands after the strings, so the style names can be used from there on.
MV_RESOURCES(ObjectTexts)
{
    // In the drag menu's texts the letter after & is the access key, M, C and A, so they have to
    // stay different. 24245 and 24246 say the same for two units; change them together.
    r.Strings({
        {24000, "&Move Here"},
        {24001, "&Copy Here"},
        {24002, "C&ancel"},
        {16020, "Colours"},
        {16021, "Fill"},
        {16022, "Outline"},
        {24500, "No Colour"},
        {24501, "More Colours..."},
        {24245, "Position and size (inches)"},
        {24246, "Position and size (centimetres)"},
    });
    using namespace objectres;
    // Both clickable lines start empty and need their text at run time. The lines and the swatch
    // rectangle start at 8 and are 96 wide, which leaves 8 on either side of the 112. The swatches
    // have the room from 21 down to the lower line at 52.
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
    // Object properties: place and size, angle, and the outline and fill of shapes and texts.
    const UINT edit = kChildVisible | kTabStop | kEdit;
    const UINT button = kChildVisible | kTabStop;
    // The box flips its own check mark on a click, so a handler reads the new state and must not
    // flip it again.
    const UINT check = kChildVisible | kTabStop | kAutoCheckBox;
    // Each label with an access key stands right before its field, because the key passes the
    // focus to the next control that can take it; a control put in between would catch it. The ten
    // access keys all differ. A group box is only a frame and not a parent, so moving one leaves
    // its fields behind: the first spans 7 to 71 from the top and its rows lie between 19 and 63.
    r.Dialog(26630, {.x = 0,
                     .y = 0,
                     .cx = 220,
                     .cy = 166,
                     .caption = "Object Properties",
                     .fontName = "Sans",
                     .pointSize = 8,
                     .style = kModalDialog,
                     .controls = {
                         Control("Button", 6412, "Position and size", 7, 7, 206, 64, kChildVisible | kGroupBox),
                         Control("Static", 0xFFFF, "&Left:", 14, 21, 32, 10, kChildVisible),
                         Control("Edit", 6400, "", 48, 19, 50, 12, edit | kGroup),
                         Control("Static", 0xFFFF, "&Top:", 110, 21, 36, 10, kChildVisible),
                         Control("Edit", 6401, "", 150, 19, 50, 12, edit),
                         Control("Static", 0xFFFF, "&Width:", 14, 37, 32, 10, kChildVisible),
                         Control("Edit", 6402, "", 48, 35, 50, 12, edit),
                         Control("Static", 0xFFFF, "H&eight:", 110, 37, 36, 10, kChildVisible),
                         Control("Edit", 6403, "", 150, 35, 50, 12, edit),
                         Control("Button", 6404, "&Keep aspect ratio", 14, 53, 120, 10, check),
                         Control("Static", 0xFFFF, "&Angle (degrees):", 7, 80, 70, 10, kChildVisible),
                         Control("Edit", 6405, "", 80, 78, 50, 12, edit | kGroup),
                         Control("Button", 6413, "Outline and fill", 7, 96, 206, 46, kChildVisible | kGroupBox),
                         Control("Static", 0xFFFF, "Line w&idth:", 14, 110, 44, 10, kChildVisible),
                         Control("Edit", 6406, "", 60, 108, 30, 12, edit | kGroup),
                         Control("Button", 6407, "Line &colour...", 98, 107, 62, 14, button),
                         Control("Static", 6408, "", 166, 110, 42, 10, kChildVisible),
                         Control("Button", 6409, "&Fill", 14, 126, 44, 10, check),
                         Control("Button", 6410, "Fill c&olour...", 98, 123, 62, 14, button),
                         Control("Static", 6411, "", 166, 126, 42, 10, kChildVisible),
                         Control("Button", 1, "OK", 107, 148, 50, 14, button | kDefPushButton | kGroup),
                         Control("Button", 2, "Cancel", 163, 148, 50, 14, button),
                     }});
}
