// The browser panel's file commands: their questions, batch titles and the choice dialog.
#include "resources/ResourceModule.h"

namespace browserfilesres {
// Questions, progress titles and six small dialogs for working on picture files are laid out here
// as data. The strings hold %1 and %2 for names and reasons filled in when a message is shown, and
// the dialogs leave their value fields empty for code to fill by control id. Answers come back as
// button ids, with 1 for OK and 2 for Cancel where those buttons exist. This constant names the
// dialog with more than two answers; the other five are given by number where they are built.
constexpr UINT kChoiceDialog = 26591;
// Shared by the six dialogs below. It has no WS_VISIBLE, because a modal dialog is shown only
// after its set-up code has run and the fields are filled.
constexpr UINT kModalDialog = 0x80C80000; // WS_POPUP | WS_CAPTION | WS_SYSMENU
constexpr UINT kVisible = 0x50000000;     // WS_CHILD | WS_VISIBLE
// WS_TABSTOP. In a set of radio buttons only the first carries it, since the arrow keys move
// within the set.
constexpr UINT kTabStop = 0x00010000;
// WS_GROUP opens a group that runs to the next control carrying the same bit, in list order. A set
// of radio buttons therefore needs it twice: on its first button and on the control after its
// last.
constexpr UINT kGroup = 0x00020000;
// ES_AUTOHSCROLL lets the text run on past the box. Without it typing stops when the visible width
// is full, which would cut off long picture names.
constexpr UINT kEdit = 0x00800000 | 0x0080; // WS_BORDER | ES_AUTOHSCROLL
// An auto radio button clears the others in its group by itself, so its reach depends on where
// kGroup is set. Button types are numbers and not flags: kRadio | kCheck would be 0xB, which is an
// owner-drawn button.
constexpr UINT kRadio = 0x9;               // BS_AUTORADIOBUTTON
constexpr UINT kCheck = 0x3;               // BS_AUTOCHECKBOX
constexpr UINT kDefault = 0x1;             // BS_DEFPUSHBUTTON
// The value lacks UDS_AUTOBUDDY, so standing next to an edit in the list does not join the two.
// Code must set the buddy by message; until then the arrows have no edit to write their number to.
// UDS_ARROWKEYS then lets the up and down keys work while that edit has the focus.
constexpr UINT kSpin = 0x2 | 0x4 | 0x20;   // UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS
} // namespace browserfilesres

// Texts come in two kinds: short fragments such as "pixels" that are placed beside a number, and
// whole questions. A question must be shown with buttons that can answer it.
MV_RESOURCES(BrowserFileStrings)
{
    // Adjacent literals are joined with nothing between them, so the space at the end of a piece
    // must stay. In 20109 the reason goes in as %2 before a full stop, so it should not end with
    // one. 20125 is about pictures stored in blocks: with blocks 16 pixels wide, a width of 1003
    // leaves 1003 - 62 * 16 = 11 pixels over, and such a part block cannot be moved to the
    // opposite edge without decoding. 20126 covers angles that block moves cannot give.
    r.Strings({
        {16073, "A favourite of this name exists already.\n\nDo you want to replace it?"},
        {25144, "pixels"},
        {25145, "bytes"},
        {26341, "The folder cannot be made."},
        {26347, "New folder"},
        {16075, "The file %1 is read-only.\n\nDo you want to overwrite it?"},
        {20104, "Converting to grey"},
        {20105, "Converting to black and white"},
        {20106, "Converting pictures"},
        {20107, "Resizing pictures"},
        {20108, "Resize picture"},
        {20109, "%1 was not changed: %2."},
        {20125,
         "%1 cannot be turned or mirrored without loss: its width or height does not fill the blocks "
         "its picture is stored in. It can be saved again with its own quality and colour detail, which "
         "still changes the picture slightly. Its EXIF data, comments and colour profile are kept; the "
         "EXIF orientation then says upright and the small EXIF preview is left out.\n\nTurn it anyway?"},
        {20126,
         "%1 can be turned by this angle only by saving it again with its own quality and colour detail, "
         "which changes the picture slightly. Its EXIF data, comments and colour profile are kept; the "
         "EXIF orientation then says upright and the small EXIF preview is left out.\n\nTurn it anyway?"},
        {20127,
         "%1 is read-only. Choose a name for the changed picture; choosing this file's own name replaces "
         "it."},
    });
}

// Control ids are unique only within one dialog. 6250 is the "From" text when renaming and the PNG
// button when converting; 6251 is the "To" text there and the height box in the size dialog. Code
// that reads a field must hold the right dialog.
MV_RESOURCES(BrowserFileDialogs)
{
    using namespace browserfilesres;
    // The text field starts empty and is 36 units high, room for four lines at 8 units a line. No
    // button carries kDefault, so the template marks no answer as the preferred one. Cancel has id
    // 2, which Esc and the close box send as well.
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
    // Each spin control starts where its edit ends, 80 + 50 = 130. Neither has a Tab stop, so Tab
    // goes from the name to the start number, the digits and the buttons. The fields after "From"
    // and "To" are empty statics for code to fill.
    r.Dialog(518, {.x = 0,
                   .y = 0,
                   .cx = 220,
                   .cy = 124,
                   .caption = "Rename pictures",
                   .fontName = "Sans",
                   .pointSize = 8,
                   .style = kModalDialog,
                   .controls = {
                       Control("Static", 0xFFFF, "Pictures selected:", 7, 9, 70, 10, kVisible),
                       Control("Static", 6249, "", 80, 9, 40, 10, kVisible),
                       Control("Static", 0xFFFF, "Name:", 7, 25, 70, 10, kVisible),
                       Control("Edit", 6247, "", 80, 23, 133, 14, kVisible | kEdit | kTabStop),
                       Control("Static", 0xFFFF, "Start at:", 7, 43, 70, 10, kVisible),
                       Control("Edit", 6243, "", 80, 41, 50, 14, kVisible | kEdit | kTabStop),
                       Control("msctls_updown32", 6246, "", 130, 41, 10, 14, kVisible | kSpin),
                       Control("Static", 0xFFFF, "Digits:", 7, 61, 70, 10, kVisible),
                       Control("Edit", 6242, "", 80, 59, 50, 14, kVisible | kEdit | kTabStop),
                       Control("msctls_updown32", 6248, "", 130, 59, 10, 14, kVisible | kSpin),
                       Control("Static", 0xFFFF, "From:", 7, 79, 30, 10, kVisible),
                       Control("Static", 6250, "", 40, 79, 70, 10, kVisible),
                       Control("Static", 0xFFFF, "To:", 112, 79, 20, 10, kVisible),
                       Control("Static", 6251, "", 135, 79, 78, 10, kVisible),
                       Control("Button", 1, "OK", 107, 103, 50, 14, kVisible | kTabStop | kDefault),
                       Control("Button", 2, "Cancel", 163, 103, 50, 14, kVisible | kTabStop),
                   }});
    // kGroup on PNG and again on OK encloses the nine formats, so choosing one clears the other
    // eight. The ids are not one run: PNG is 6250 and BMP 6261, so id minus 6250 does not give the
    // place in the list. Rows are 14 units apart; a tenth format would need both buttons and the
    // window height moved down by 14.
    r.Dialog(26588, {.x = 0,
                     .y = 0,
                     .cx = 150,
                     .cy = 158,
                     .caption = "Convert to",
                     .fontName = "Sans",
                     .pointSize = 8,
                     .style = kModalDialog,
                     .controls = {
                         Control("Button", 6250, "&PNG", 10, 7, 60, 12, kVisible | kRadio | kGroup | kTabStop),
                         Control("Button", 6261, "&BMP", 10, 21, 60, 12, kVisible | kRadio),
                         Control("Button", 6262, "&DIB", 10, 35, 60, 12, kVisible | kRadio),
                         Control("Button", 6263, "&JPG", 10, 49, 60, 12, kVisible | kRadio),
                         Control("Button", 6264, "&TIFF", 10, 63, 60, 12, kVisible | kRadio),
                         Control("Button", 6265, "P&CX", 10, 77, 60, 12, kVisible | kRadio),
                         Control("Button", 6266, "T&GA", 10, 91, 60, 12, kVisible | kRadio),
                         Control("Button", 6267, "&WebP", 10, 105, 60, 12, kVisible | kRadio),
                         Control("Button", 6268, "JPEG &XL", 10, 119, 60, 12, kVisible | kRadio),
                         Control("Button", 1, "OK", 37, 138, 50, 14, kVisible | kTabStop | kDefault | kGroup),
                         Control("Button", 2, "Cancel", 93, 138, 50, 14, kVisible | kTabStop),
                     }});
    // The boxes have no ES_NUMBER style, so the code that reads them gets whatever was typed,
    // including nothing. A template cannot tick a check box either; its first state has to be set
    // when the dialog opens.
    r.Dialog(26589, {.x = 0,
                     .y = 0,
                     .cx = 170,
                     .cy = 84,
                     .caption = "Picture size",
                     .fontName = "Sans",
                     .pointSize = 8,
                     .style = kModalDialog,
                     .controls = {
                         Control("Static", 0xFFFF, "Width:", 7, 9, 50, 10, kVisible),
                         Control("Edit", 6253, "", 60, 7, 50, 14, kVisible | kEdit | kTabStop),
                         Control("Static", 0xFFFF, "Height:", 7, 27, 50, 10, kVisible),
                         Control("Edit", 6251, "", 60, 25, 50, 14, kVisible | kEdit | kTabStop),
                         Control("Button", 6252, "&Keep proportions", 7, 45, 120, 12, kVisible | kCheck | kTabStop),
                         Control("Button", 1, "OK", 57, 63, 50, 14, kVisible | kTabStop | kDefault),
                         Control("Button", 2, "Cancel", 113, 63, 50, 14, kVisible | kTabStop),
                     }});
    // The values are plain statics one line high, so a folder path wider than 153 units is cut off
    // at the field's edge.
    r.Dialog(26011, {.x = 0,
                     .y = 0,
                     .cx = 220,
                     .cy = 80,
                     .caption = "File information",
                     .fontName = "Sans",
                     .pointSize = 8,
                     .style = kModalDialog,
                     .controls = {
                         Control("Static", 0xFFFF, "Files:", 7, 9, 50, 10, kVisible),
                         Control("Static", 26036, "", 60, 9, 153, 10, kVisible),
                         Control("Static", 0xFFFF, "Folder:", 7, 23, 50, 10, kVisible),
                         Control("Static", 26037, "", 60, 23, 153, 10, kVisible),
                         Control("Static", 0xFFFF, "Total size:", 7, 37, 50, 10, kVisible),
                         Control("Static", 26035, "", 60, 37, 153, 10, kVisible),
                         Control("Button", 1, "OK", 163, 59, 50, 14, kVisible | kTabStop | kDefault),
                     }});
    // 26035 to 26037 also occur in the file information dialog, where 26036 holds the files and
    // not the date. Resolution has two fields side by side, the first ending at 80 + 40 = 120 and
    // the second starting at 125. Rows are 13 units apart, so two more would fit above the OK
    // button, at 113 and 126.
    r.Dialog(26590, {.x = 0,
                     .y = 0,
                     .cx = 240,
                     .cy = 160,
                     .caption = "Picture properties",
                     .fontName = "Sans",
                     .pointSize = 8,
                     .style = kModalDialog,
                     .controls = {
                         Control("Static", 0xFFFF, "Path:", 7, 9, 70, 10, kVisible),
                         Control("Static", 26037, "", 80, 9, 153, 10, kVisible),
                         Control("Static", 0xFFFF, "Modified:", 7, 22, 70, 10, kVisible),
                         Control("Static", 26036, "", 80, 22, 153, 10, kVisible),
                         Control("Static", 0xFFFF, "File size:", 7, 35, 70, 10, kVisible),
                         Control("Static", 26035, "", 80, 35, 153, 10, kVisible),
                         Control("Static", 0xFFFF, "Width:", 7, 48, 70, 10, kVisible),
                         Control("Static", 26032, "", 80, 48, 153, 10, kVisible),
                         Control("Static", 0xFFFF, "Height:", 7, 61, 70, 10, kVisible),
                         Control("Static", 26033, "", 80, 61, 153, 10, kVisible),
                         Control("Static", 0xFFFF, "Bit depth:", 7, 74, 70, 10, kVisible),
                         Control("Static", 26034, "", 80, 74, 153, 10, kVisible),
                         Control("Static", 0xFFFF, "Resolution (dpi):", 7, 87, 70, 10, kVisible),
                         Control("Static", 26310, "", 80, 87, 40, 10, kVisible),
                         Control("Static", 26311, "", 125, 87, 40, 10, kVisible),
                         Control("Static", 0xFFFF, "Image data:", 7, 100, 70, 10, kVisible),
                         Control("Static", 240, "", 80, 100, 153, 10, kVisible),
                         Control("Button", 1, "OK", 183, 139, 50, 14, kVisible | kTabStop | kDefault),
                     }});
}
