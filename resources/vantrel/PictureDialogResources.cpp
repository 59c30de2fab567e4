// The picture dialogs: the background picture, the text shadow, the page setup and the desktop
// size, with their texts.
#include "resources/ResourceModule.h"

namespace picdlgres {
// Carries no WS_VISIBLE bit, and being WS_POPUP it cannot be combined with the child styles below.
// WS_CAPTION is 0x00C00000 and WS_SYSMENU 0x00080000, which with the popup and frame bits give
// 0x80C80080.
constexpr UINT kModalDialog = 0x80C80080;  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
constexpr UINT kChildVisible = 0x50000000; // WS_CHILD | WS_VISIBLE
// Differs from kChildVisible only by the missing 0x10000000. Of the templates here only the shadow
// dialog uses it, for the swatch 6315 and the marks 6209 and 6210; made visible, those statics
// would paint over what the dialog draws.
constexpr UINT kChildHidden = 0x40000000;  // WS_CHILD: only its rectangle is used, the dialog draws there
// For controls only: on a window with a caption the same bit means WS_MAXIMIZEBOX, and kGroup's
// bit means WS_MINIMIZEBOX.
constexpr UINT kTabStop = 0x00010000;
// WS_GROUP opens a group that runs through the control list up to the next control with this bit.
// The order of the lists therefore decides which radio buttons belong together, and a control
// moved across a group start changes its group.
constexpr UINT kGroup = 0x00020000;
constexpr UINT kDefPushButton = 0x0001;
// BS_AUTORADIOBUTTON checks itself on a click and clears the others of its group, so it depends on
// kGroup standing on the first button of each set.
constexpr UINT kAutoRadio = 0x0009;
constexpr UINT kGroupBox = 0x0007;
// The height given to a combo box with this style includes its dropped list, which is why the
// templates give 120 or 150 units to a box that is one line high when closed.
constexpr UINT kDropList = 0x0003 | 0x00200000; // CBS_DROPDOWNLIST | WS_VSCROLL
constexpr UINT kEdit = 0x00800080;              // WS_BORDER | ES_AUTOHSCROLL
// The low five bits of a static's style are one type number, not separate flags, so this value
// cannot be joined with another static type.
constexpr UINT kEtched = 0x0012;                // SS_ETCHEDFRAME: a place holder the dialog draws over
// UDS_SETBUDDYINT (0x0002) is left out, so the spin does not put its position into the edit
// itself. UDS_AUTOBUDDY (0x0010) is left out too, so standing after an edit in the list does not
// tie the spin to it.
constexpr UINT kSpin = 0x0004 | 0x0020; // UDS_ALIGNRIGHT | UDS_ARROWKEYS: the dialog writes the number
// DS_CONTROL lets the Tab key and the mnemonics work across the page and the dialog around it as
// if they were one. There is no WS_VISIBLE, so a page stays hidden until it is shown.
constexpr UINT kChildPage = 0x40000000 | 0x04 | 0x400; // WS_CHILD | DS_3DLOOK | DS_CONTROL: shown by its owner
} // namespace picdlgres

MV_RESOURCES(PictureDialogStrings)
{
    // The limit of 0.25 inch is plain text in 24902 and stands there twice, with no placeholder,
    // so a different limit means editing both places. The line break in it parts the statement
    // from the question.
    r.Strings({
        {16066, "My own folder..."},
        {26348, "Paper picture"},
        {24901, "The margins leave no room on the paper. Please make them smaller."},
        {24902, "Some margins are below 0.25 inch; printers may cut them off.\nRaise them to 0.25 inch?"},
        {17110, "The desktop must be at least one pixel wide and one pixel high."},
        {20110, "Picture"},
        {20111, "Frame"},
    });
}

// Control gives class, id, caption, then x, y, width and height in dialog units, then the style.
// List order is also the Tab order, and a label's mnemonic goes to the next control that takes the
// focus, so each label must stay right before its field. Ids need to be unique only within one
// template, and 6210 shows it: a 4 by 4 mark in 26581, 26600, 496 and 26579, but a whole etched
// field in 26583. Labels and group boxes share 0xFFFF, so they cannot be told apart by id.
MV_RESOURCES(PictureDialogs)
{
    using namespace picdlgres;
    // Goes with id 1 (IDOK), which Enter sends, as Esc sends id 2 (IDCANCEL). Where radio buttons
    // come earlier in the list, kGroup is added to it or to a field before it, so that their group
    // ends.
    const UINT ok = kChildVisible | kTabStop | kDefPushButton;
    // Holds no button type, as BS_PUSHBUTTON is 0. That is why combo boxes, the tab control and
    // the trackbar can use it as well and add their own bits.
    const UINT button = kChildVisible | kTabStop;
    // Comes to 0x50010009. Only the first button of a set adds kGroup: in 26581 Tile has it,
    // Stretch, Centre and Fit follow without it, and the group ends at OK.
    const UINT radio = kChildVisible | kTabStop | kAutoRadio;
    // Background picture: the library on the left, the page preview and the placement on the right.
    r.Dialog(26581,
             {.x = 0,
              .y = 0,
              .cx = 420,
              .cy = 250,
              .caption = "Background picture",
              .fontName = "Sans",
              .pointSize = 8,
              .style = kModalDialog,
              .controls = {
                  Control("ComboBox", 6212, "", 7, 7, 150, 120, button | kDropList),
                  Control("Button", 6189, "...", 160, 6, 20, 14, button),
                  Control("Static", 6211, "", 7, 24, 173, 219, kChildVisible | kEtched),
                  Control("Static", 6209, "", 190, 7, 4, 4, kChildVisible),
                  Control("Static", 6210, "", 406, 180, 4, 4, kChildVisible),
                  Control("Button", 0xFFFF, "Placement", 190, 190, 150, 53, kChildVisible | kGroupBox),
                  Control("Button", 6291, "&Tile", 197, 202, 60, 10, radio | kGroup),
                  Control("Button", 6292, "&Stretch", 197, 214, 60, 10, radio),
                  Control("Button", 6293, "&Centre", 267, 202, 60, 10, radio),
                  Control("Button", 6295, "&Fit", 267, 214, 60, 10, radio),
                  Control("Static", 6294, "", 197, 228, 130, 10, kChildVisible),
                  Control("Button", 1, "OK", 353, 206, 57, 14, ok | kGroup),
                  Control("Button", 2, "Cancel", 353, 226, 57, 14, button),
              }});
    // Text shadow: offsets with spins, the colour swatch and the preview.
    r.Dialog(26600,
             {.x = 0,
              .y = 0,
              .cx = 300,
              .cy = 170,
              .caption = "Shadow",
              .fontName = "Sans",
              .pointSize = 8,
              .style = kModalDialog,
              .controls = {
                  Control("Static", 0xFFFF, "&X offset:", 7, 9, 40, 10, kChildVisible),
                  Control("Edit", 6313, "", 50, 7, 40, 12, kChildVisible | kTabStop | kEdit),
                  Control("msctls_updown32", 6311, "", 90, 7, 10, 12, kChildVisible | kSpin),
                  Control("Static", 0xFFFF, "&Y offset:", 7, 27, 40, 10, kChildVisible),
                  Control("Edit", 6314, "", 50, 25, 40, 12, kChildVisible | kTabStop | kEdit),
                  Control("msctls_updown32", 6312, "", 90, 25, 10, 12, kChildVisible | kSpin),
                  Control("Static", 0xFFFF, "Colour:", 7, 45, 40, 10, kChildVisible),
                  Control("Static", 6315, "", 50, 43, 40, 14, kChildHidden),
                  Control("Static", 6209, "", 110, 7, 4, 4, kChildHidden),
                  Control("Static", 6210, "", 289, 159, 4, 4, kChildHidden),
                  Control("Button", 1, "OK", 7, 130, 50, 14, ok),
                  Control("Button", 2, "Cancel", 7, 149, 50, 14, button),
              }});
    // Page setup: paper, orientation, margins and the page preview.
    const UINT edit = kChildVisible | kTabStop | kEdit;
    // The margin fields are listed top, bottom, left, right, but their ids run 24512 right, 24513
    // top, 24514 left, 24515 bottom, so neither order can be worked out from the other. The
    // orientation pair ends at the top margin, which opens a new group. Left is marked on its e
    // because Landscape already takes the L; a new caption needs a letter still free in this
    // dialog.
    r.Dialog(103,
             {.x = 0,
              .y = 0,
              .cx = 330,
              .cy = 200,
              .caption = "Page setup",
              .fontName = "Sans",
              .pointSize = 8,
              .style = kModalDialog,
              .controls = {
                  Control("Static", 0xFFFF, "&Paper:", 7, 9, 40, 10, kChildVisible),
                  Control("ComboBox", 24516, "", 50, 7, 150, 150, button | kDropList),
                  Control("Static", 0xFFFF, "&Width (in):", 7, 28, 45, 10, kChildVisible),
                  Control("Edit", 6253, "", 55, 26, 50, 12, edit),
                  Control("Static", 0xFFFF, "&Height (in):", 110, 28, 45, 10, kChildVisible),
                  Control("Edit", 6251, "", 158, 26, 50, 12, edit),
                  Control("Button", 0xFFFF, "Orientation", 7, 45, 200, 30, kChildVisible | kGroupBox),
                  Control("Button", 24510, "P&ortrait", 14, 58, 70, 10, radio | kGroup),
                  Control("Button", 24511, "&Landscape", 100, 58, 70, 10, radio),
                  Control("Button", 0xFFFF, "Margins (in)", 7, 80, 200, 60, kChildVisible | kGroupBox),
                  Control("Static", 0xFFFF, "&Top:", 14, 94, 30, 10, kChildVisible),
                  Control("Edit", 24513, "", 50, 92, 45, 12, edit | kGroup),
                  Control("Static", 0xFFFF, "&Bottom:", 105, 94, 30, 10, kChildVisible),
                  Control("Edit", 24515, "", 150, 92, 45, 12, edit),
                  Control("Static", 0xFFFF, "L&eft:", 14, 116, 30, 10, kChildVisible),
                  Control("Edit", 24514, "", 50, 114, 45, 12, edit),
                  Control("Static", 0xFFFF, "&Right:", 105, 116, 30, 10, kChildVisible),
                  Control("Edit", 24512, "", 150, 114, 45, 12, edit),
                  Control("Static", 6167, "", 215, 7, 108, 150, kChildVisible),
                  Control("Button", 1, "OK", 215, 178, 50, 14, ok | kGroup),
                  Control("Button", 2, "Cancel", 273, 178, 50, 14, button),
              }});
    // Desktop size: each side in inches or in screen pixels.
    r.Dialog(26596,
             {.x = 0,
              .y = 0,
              .cx = 230,
              .cy = 110,
              .caption = "Desktop size",
              .fontName = "Sans",
              .pointSize = 8,
              .style = kModalDialog,
              .controls = {
                  Control("Button", 0xFFFF, "Width", 7, 7, 105, 75, kChildVisible | kGroupBox),
                  Control("Button", 6296, "&Inches", 14, 20, 50, 10, radio | kGroup),
                  Control("Button", 6297, "&Pixels", 14, 50, 50, 10, radio),
                  Control("Edit", 6283, "", 14, 32, 80, 12, edit | kGroup),
                  Control("Edit", 6284, "", 14, 62, 80, 12, edit),
                  Control("Button", 0xFFFF, "Height", 118, 7, 105, 75, kChildVisible | kGroupBox),
                  Control("Button", 6298, "I&nches", 125, 20, 50, 10, radio | kGroup),
                  Control("Button", 6299, "Pi&xels", 125, 50, 50, 10, radio),
                  Control("Edit", 6286, "", 125, 32, 80, 12, edit | kGroup),
                  Control("Edit", 6287, "", 125, 62, 80, 12, edit),
                  Control("Button", 1, "OK", 117, 89, 50, 14, ok | kGroup),
                  Control("Button", 2, "Cancel", 173, 89, 50, 14, button),
              }});
    // Insert picture: a tab control over the place the two pages take.
    r.Dialog(26608,
             {.x = 0,
              .y = 0,
              .cx = 330,
              .cy = 262,
              .caption = "Insert picture",
              .fontName = "Sans",
              .pointSize = 8,
              .style = kModalDialog,
              .controls = {
                  Control("SysTabControl32", 6324, "", 7, 7, 316, 226, button),
                  Control("Static", 343, "", 12, 24, 306, 204, kChildVisible),
                  Control("Button", 1, "OK", 209, 241, 55, 14, ok),
                  Control("Button", 2, "Cancel", 268, 241, 55, 14, button),
              }});
    // The size of 306 by 204 equals that of the static 343 in dialog 26608, so the page fills that
    // place exactly; a change to one needs the same change in the other and in page 26607. The
    // page has no OK or Cancel, since those belong to the dialog around it. The edit has no tab
    // stop, so Tab passes it and goes to the button.
    r.Dialog(26583,
             {.x = 0,
              .y = 0,
              .cx = 306,
              .cy = 204,
              .caption = "",
              .fontName = "Sans",
              .pointSize = 8,
              .style = kChildPage,
              .controls = {
                  Control("Edit", 6190, "", 2, 2, 276, 12, kChildVisible | kEdit | 0x0800), // read-only
                  Control("Button", 6189, "...", 282, 1, 22, 14, button),
                  Control("Static", 6210, "", 2, 17, 302, 185, kChildVisible | kEtched),
              }});
    // Laid out like page 26583, with a combo box where that one has its edit, and the button and
    // the etched field in the same rectangles, so nothing jumps when the tabs change. Keep the two
    // in step.
    r.Dialog(26607,
             {.x = 0,
              .y = 0,
              .cx = 306,
              .cy = 204,
              .caption = "",
              .fontName = "Sans",
              .pointSize = 8,
              .style = kChildPage,
              .controls = {
                  Control("ComboBox", 6212, "", 2, 2, 276, 120, button | kDropList),
                  Control("Button", 6189, "...", 282, 1, 22, 14, button),
                  Control("Static", 6211, "", 2, 17, 302, 185, kChildVisible | kEtched),
              }});
    // Frame: the library on the left, the preview with its toolbar on the right.
    r.Pictures(24208, 16, {"object-flip-horizontal", "object-flip-vertical", "object-rotate-left",
                           "object-rotate-right", "mirovel-rotate-angle"});
    // The marks 6209 and 6210 stand at the top left and bottom right of the area beside the
    // library that the other controls leave free. It runs from 190, 7 to 433, 232, as 429 + 4 =
    // 433 and 228 + 4 = 232, which leaves 7 units to the right edge and 6 above the buttons. The
    // 0x0003 of the check box is BS_AUTOCHECKBOX, so it toggles itself; the same number on a combo
    // box means a drop-down list.
    r.Dialog(496,
             {.x = 0,
              .y = 0,
              .cx = 440,
              .cy = 260,
              .caption = "Frame",
              .fontName = "Sans",
              .pointSize = 8,
              .style = kModalDialog,
              .controls = {
                  Control("ComboBox", 6212, "", 7, 7, 150, 120, button | kDropList),
                  Control("Button", 6189, "...", 160, 6, 20, 14, button),
                  Control("Static", 6211, "", 7, 24, 173, 229, kChildVisible | kEtched),
                  Control("Static", 6209, "", 190, 7, 4, 4, kChildVisible),
                  Control("Static", 6210, "", 429, 228, 4, 4, kChildVisible),
                  Control("Button", 6323, "&No frame", 190, 238, 80, 12, kChildVisible | kTabStop | 0x0003),
                  Control("Button", 1, "OK", 316, 238, 55, 14, ok),
                  Control("Button", 2, "Cancel", 378, 238, 55, 14, button),
              }});
    // Blend: the mask library, the preview with its toolbar, the opacity and the no-mask check.
    r.Dialog(26579,
             {.x = 0,
              .y = 0,
              .cx = 440,
              .cy = 270,
              .caption = "Blend",
              .fontName = "Sans",
              .pointSize = 8,
              .style = kModalDialog,
              .controls = {
                  Control("ComboBox", 6212, "", 7, 7, 150, 120, button | kDropList),
                  Control("Button", 6189, "...", 160, 6, 20, 14, button),
                  Control("Static", 6211, "", 7, 24, 173, 239, kChildVisible | kEtched),
                  Control("Static", 6209, "", 190, 7, 4, 4, kChildVisible),
                  Control("Static", 6210, "", 429, 212, 4, 4, kChildVisible),
                  Control("Static", 0xFFFF, "&Opacity:", 190, 224, 40, 10, kChildVisible),
                  Control("msctls_trackbar32", 6219, "", 232, 220, 120, 18, button | 0x0001), // TBS_AUTOTICKS
                  Control("Button", 6261, "&No mask", 360, 222, 70, 12, kChildVisible | kTabStop | 0x0003),
                  Control("Button", 1, "OK", 316, 248, 55, 14, ok),
                  Control("Button", 2, "Cancel", 378, 248, 55, 14, button),
              }});
}
