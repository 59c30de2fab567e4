// The main window's title, toolbar pictures and labels, status panes, drop-down menus and the prompt
// and tip of every toolbar command.
#include "resources/ResourceModule.h"

// Ties the main window's commands to their texts, pictures and menu entries by number alone. The
// strings give a command its prompt and tip, the picture lists dress the buttons by position, and
// the menus send the same command numbers as some of the buttons. For example, 33042 has its text
// here and is also the first entry of the Insert menu, so a new number has to be put in at both
// places. Picture lists carry no command numbers, so a change in a bar's button order has to be
// repeated in its list by hand.
MV_RESOURCES(MainFrameStrings)
{
    // In command texts the prompt comes before the line break and the tip after it. Several tips
    // repeat for different commands: 57643 undoes a step in general, while 32935 undoes a picture
    // step. In the indicators the leading blanks leave room for the picture and the zeros for the
    // digits, so shortening them narrows the pane. The degree sign in 17212 is written as its two
    // UTF-8 bytes; a hexadecimal digit right after \xB0 would be read as part of that escape,
    // which the blank there prevents.
    r.Strings({
        {2010, "Mirovel"},
        {57345, "Ready"},
        // The status bar's prompt while a shape tool is armed.
        {24251, "Drag on the page to draw a rectangle, or press Enter to insert one in the middle of the view"},
        {24252, "Drag on the page to draw an ellipse, or press Enter to insert one in the middle of the view"},
        {24253, "Drag on the page to draw a line, or press Enter to insert one in the middle of the view"},
        // Toolbar titles, shown by a floating bar's frame.
        {17111, "Tools"},
        {17112, "Standard"},
        {17113, "Zoom and Objects"},
        {17114, "Picture"},
        {17116, "Toolbox"},
        // The rulers: their command and the unit box's tips.
        {20010, "Shows or hides the rulers\nRulers"},
        {20014, "Ruler units: inches"},
        {20015, "Ruler units: centimetres"},
        {20012, "Measures distances and angles on the page\nMeasure"},
        // Units and the angle caption of the measuring tape and the overlay ruler.
        {20100, "in"},
        {20101, "cm"},
        {20102, "Angle:"},
        // Button labels.
        {10119, "Layers"},
        {10123, "Text"},
        {10125, "Picture"},
        {10126, "Area"},
        {10130, "Effects"},
        {10131, "Edit"},
        {10135, "Merge"},
        {10136, "Frame"},
        {10142, "Output"},
        {10144, "Insert"},
        {10145, "Background"},
        {25146, "Mark"},
        {25147, "Refine"},
        {25148, "Compose"},
        {25149, "Keep"},
        {25150, "Remove"},
        {25152, "Clear"},
        // Status indicators: each sets its pane's width, the picture included.
        {17210, "     00000, 00000"},
        {17211, "     00000, 00000"},
        {17212, "     -000\xC2\xB0 "},
        {17213, "     00000, 00000"},
        {17215, "     000"},
        {17216, "     000"},
        {17217, "     000"},
        // Prompt and tip of the toolbar commands.
        {33042, "Places a picture file on the page\nInsert Picture"},
        {33043, "Places a text on the page\nInsert Text"},
        {32968, "Inserts objects on the page\nInsert"},
        {32975, "Sets the page background\nBackground"},
        {31000, "Shows or hides the layers pane\nLayers"},
        {32964, "Arranges the page area\nArea"},
        {32967, "Outputs an area of the page\nOutput Area"},
        {10100, "Shows or hides the folders pane\nFolders"},
        {32961, "Shows or hides the browser pane\nBrowser"},
        {32980, "Switches browse mode on or off\nBrowse"},
        {32981, "Shows or hides the navigator\nNavigator"},
        {57635, "Cuts the selection to the clipboard\nCut"},
        {57634, "Copies the selection to the clipboard\nCopy"},
        {57637, "Inserts the clipboard's contents\nPaste"},
        {57643, "Undoes the last step\nUndo"},
        {57644, "Redoes the step undone last\nRedo"},
        {32770, "Selects and moves objects\nPointer"},
        {32769, "Moves the page in the window\nHand"},
        {32773, "Zooms in or out\nZoom"},
        {10000, "Rotates objects freely\nFree Rotate"},
        {57601, "Opens a picture\nOpen"},
        {34100, "Marks what to keep of the picture\nMark"},
        {34101, "Refines the cut-out's edge\nRefine"},
        {34102, "Composes the page\nCompose"},
        {33085, "Opens the area dialog\nArea"},
        {33088, "Opens the area dialog\nOutput"},
        {33992, "Flips the selection horizontally\nFlip Horizontal"},
        {33993, "Flips the selection vertically\nFlip Vertical"},
        {33991, "Rotates the selection to the right\nRotate Right"},
        {33990, "Rotates the selection to the left\nRotate Left"},
        {33994, "Rotates the selection by an angle\nRotate by Angle"},
        {32924, "Shows the whole picture\nOverview"},
        {32935, "Undoes the last picture step\nUndo"},
        {32936, "Redoes the picture step undone last\nRedo"},
        {32927, "Adds to the selection\nAdd to Selection"},
        {32929, "Subtracts from the selection\nSubtract from Selection"},
        {32937, "Inverts the selection\nInvert Selection"},
        {32899, "Moves the picture in the pane\nPan"},
        {32898, "Selects by strokes\nStroke Selection"},
        {32931, "Selects an ellipse\nEllipse Selection"},
        {32932, "Selects a polygon\nPolygon Selection"},
        {32934, "Draws the outline\nOutline"},
        // The toolbox's commands.
        {32928, "Starts a new selection\nNew Selection"},
        {32930, "Selects a rectangle\nRectangle Selection"},
        {32941, "Selects a circle\nCircle Selection"},
        {32900, "Selects a shape of 8 corners\n8 Corners"},
        {32901, "Selects a shape of 16 corners\n16 Corners"},
        {32902, "Selects a shape of 24 corners\n24 Corners"},
        {32903, "Selects a shape of 32 corners\n32 Corners"},
        {32933, "Selects by tracing a line\nTrace Selection"},
        {32939, "Shrinks the selection\nErode Selection"},
        {32940, "Grows the selection\nDilate Selection"},
        {32938, "Reserved\nReserved"},
        {32925, "Clears the selection's pixels\nClear"},
        {32926, "Crops the picture to the selection\nCrop"},
        {32904, "Reserved\nReserved"},
        {32905, "Deforms the picture\nDeform"},
        {32906, "Turns the picture to shades of grey\nGrey"},
        {33050, "Marks what to keep\nKeep"},
        {33051, "Marks what to remove\nRemove"},
        {33053, "Clears the marks\nClear Marks"},
        {32962, "Starts or ends editing the picture in place\nEdit Picture"},
        {32966, "Puts a frame around the picture\nFrame"},
        {32965, "Frames the selected picture\nFrame Picture"},
        {32963, "Applies an effect from the gallery\nEffects"},
        {2101, "Sets the zoom\nZoom"},
    });
}

// A picture belongs to a button only through its place in the list, so a name added or removed in
// the middle shifts the pictures of the buttons after it. The toolbars and the toolbox pass 16 as
// the second value, the status fields 14.
MV_RESOURCES(MainFrameBitmaps)
{
    // Each button's picture by name, in the order of the bar's buttons: the desktop theme's icon for a
    // standard command, the program's own "mirovel-" picture for the rest. A zoom box covers the
    // last picture of a bar that has one.
    r.Pictures(467, 16, {"insert-image", "insert-text", "mirovel-insert", "mirovel-background",
                         "mirovel-layers", "mirovel-area", "document-export"});
    // "edit-cut" is the fifth name and so lands on the fifth button, after the four that switch
    // panes and browsing. The closing "zoom-original" is the one the zoom box covers, but it still
    // has to hold its place.
    r.Pictures(2302, 16, {"view-list-tree", "view-list-icons", "view-preview", "mirovel-navigator", "edit-cut",
                          "edit-copy", "edit-paste", "edit-undo", "edit-redo", "edit-select", "mirovel-hand",
                          "zoom-in", "transform-rotate", "zoom-original"});
    // This list does not end in a zoom picture: its last name, "document-export", belongs to a
    // real button. The last three pictures also appear in list 467, so a redrawn picture changes
    // both bars.
    r.Pictures(24226, 16, {"document-open", "mirovel-mode-mark", "mirovel-mode-refine", "mirovel-mode-compose",
                           "mirovel-background", "mirovel-area", "document-export"});
    // Rotate right comes before rotate left here although its command 33991 is the higher number,
    // because the list follows the buttons and not the numbers. The last five names are the same
    // as the last five of list 2302, so both bars show the same tools with the same pictures.
    r.Pictures(412, 16, {"object-flip-horizontal", "object-flip-vertical", "object-rotate-right",
                         "object-rotate-left", "mirovel-rotate-angle", "edit-select", "mirovel-hand", "zoom-in",
                         "transform-rotate", "zoom-original"});
    // The undo and redo pictures look like those of list 2302, but picture steps have commands of
    // their own, 32935 and 32936, next to 57643 and 57644 for the general ones.
    r.Pictures(24227, 16, {"zoom-fit-best", "edit-undo", "edit-redo", "mirovel-select-add", "mirovel-select-subtract",
                           "edit-select-invert", "mirovel-hand", "draw-brush", "draw-ellipse", "draw-polygon",
                           "mirovel-outline", "zoom-original"});
    // The marker commands are 33050, 33051 and 33053, with a gap before the last, so a picture's
    // index cannot be had by subtracting 33050: clearing the marks would give 3 instead of 2.
    r.Pictures(24229, 16, {"mirovel-keep", "mirovel-remove", "edit-clear"});
    // The left ruler's unit box: inches at x 0, centimetres at x 16.
    r.Bitmap(20002, "ruler_units.bmp");
    // The toolbox's seven rows, three buttons each.
    r.Pictures(24211, 16, {"mirovel-select-new", "mirovel-select-add", "mirovel-select-subtract"});
    // The row numbers run from 24211 to 24215 and go on at 24219 and 24220. Adding a row index to
    // 24211 therefore fails from the sixth row on: 24211 + 5 is 24216, not 24219.
    r.Pictures(24212, 16, {"draw-rectangle", "draw-ellipse", "draw-circle"});
    r.Pictures(24213, 16, {"mirovel-corners-8", "mirovel-corners-16", "mirovel-corners-24"});
    // With three buttons to a row, the fourth corner shape falls to the start of this row, away
    // from the other three.
    r.Pictures(24214, 16, {"mirovel-corners-32", "draw-polygon", "mirovel-trace"});
    r.Pictures(24215, 16, {"edit-select-invert", "mirovel-erode", "mirovel-dilate"});
    // The reserved picture fills the first place, so that clear and crop stay on the second and
    // third button.
    r.Pictures(24219, 16, {"mirovel-reserved", "edit-delete", "transform-crop"});
    // As in the row above, the first place is held by the reserved picture; without it deform and
    // grey would each move one button to the left.
    r.Pictures(24220, 16, {"mirovel-reserved", "mirovel-deform", "mirovel-grey"});
    // The status bar's fields.
    r.Pictures(386, 14, {"mirovel-status-position"});
    r.Pictures(387, 14, {"mirovel-status-size"});
    r.Pictures(388, 14, {"mirovel-status-angle"});
    r.Pictures(389, 14, {"mirovel-status-point"});
    // The three colour fields are numbered red, blue, green. Code that counts up from 24196 in the
    // usual red, green, blue order would show blue's picture for green.
    r.Pictures(24196, 14, {"mirovel-status-red"});
    r.Pictures(24197, 14, {"mirovel-status-blue"});
    r.Pictures(24198, 14, {"mirovel-status-green"});
}

// Each entry list is wrapped in a popup because Windows can drop down a popup but not the menu
// that holds it. Menu 114 holds two popups, found by position: 0 for the folder tree and 1 for the
// pane, so their order matters. Text after a tab in an entry, such as F2, only displays the key
// and does not make it work.
MV_RESOURCES(MainFrameMenus)
{
    // The drop-down menus of the toolbar buttons.
    r.Menu(532, {Popup("Output", {Item("&Export Area...", 32971), Item("&Print Area...", 32972)})});
    r.Menu(529, {Popup("Insert", {Item("&Picture...", 33042), Item("&Text", 33043)})});
    // "Picture..." here is command 35774, the page background, not 33042, which places a picture
    // on the page from the Insert menu under the same label.
    r.Menu(530, {Popup("Background", {Item("&Colour...", 32976), Item("&Picture...", 35774),
                                      Item("&Transparent", 33102)})});
    // 33082 here and 33083 in the Area menu have nearly the same label but are separate commands,
    // so handling one does not cover the other.
    r.Menu(540, {Popup("Frame", {Item("Frame &Picture...", 32965), Item("Page &Frame...", 33082)})});
    // The two view modes are 33010 and 33013, not neighbours, so the mode cannot be taken as the
    // distance from the first entry.
    r.Menu(516, {Popup("Browser", {Item("&Small Icons", 33010), Item("&Thumbnails", 33013)})});
    r.Menu(531, {Popup("Area", {Item("Page &Size...", 33047), Item("Page &Frame", 33083)})});
    // A right click on a toolbar or a pane: the bars and panes, checked while shown.
    r.Menu(541, {Popup("Bars", {Item("&Main Toolbar", 32999), Item("&Standard Toolbar", 33000),
                                Item("&Object Toolbar", 33001), Item("Mo&de Toolbar", 59405),
                                Item("&Cut-out Toolbar", 59402), Item("Mar&ker Toolbar", 59404),
                                Item("Picture Ob&ject Toolbar", 59411), Item("Status &Bar", 59393), Separator(),
                                Item("&Folders", 10100), Item("B&rowser", 32961), Item("&Layers", 31000),
                                Item("&Navigator", 32981), Item("R&ulers", 20010)})});
    // The folder tree's context menu, then the folders pane's.
    r.Menu(114, {Popup("Tree", {Item("&New Folder", 33003), Item("&Rename\tF2", 32771), Item("&Delete\tDel", 32772),
                                Separator(), Item("Cu&t", 33004), Item("&Copy", 33005), Item("&Paste", 33006),
                                Separator(), Item("Add to &Favorites", 33007), Item("&Scan Pictures", 33009),
                                Item("R&efresh\tF5", 32863), Item("&Hide Folder", 33066), Separator(),
                                Item("Pr&operties\tAlt+Enter", 32773)}),
                 Popup("Folders", {Item("&Hide Folder", 33066), Item("&Scan All", 33067)})});
}
