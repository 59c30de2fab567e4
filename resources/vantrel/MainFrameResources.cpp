// The main window's title, toolbar pictures and labels, status panes, drop-down menus and the prompt
// and tip of every toolbar command.
#include "resources/ResourceModule.h"

MV_RESOURCES(MainFrameStrings)
{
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

MV_RESOURCES(MainFrameBitmaps)
{
    r.Bitmap(467, "main_toolbar.bmp");
    r.Bitmap(2302, "standard_toolbar.bmp");
    r.Bitmap(24226, "mode_toolbar.bmp");
    r.Bitmap(412, "object_toolbar.bmp");
    r.Bitmap(24227, "image_toolbar.bmp");
    r.Bitmap(24229, "marker_toolbar.bmp");
    // The left ruler's unit box: inches at x 0, centimetres at x 16.
    r.Bitmap(20002, "ruler_units.bmp");
    // The toolbox's seven rows, three buttons each.
    r.Bitmap(24211, "toolbox_mode.bmp");
    r.Bitmap(24212, "toolbox_shape.bmp");
    r.Bitmap(24213, "toolbox_corners.bmp");
    r.Bitmap(24214, "toolbox_lasso.bmp");
    r.Bitmap(24215, "toolbox_region.bmp");
    r.Bitmap(24219, "toolbox_edit.bmp");
    r.Bitmap(24220, "toolbox_image.bmp");
    r.Bitmap(386, "status_position.bmp");
    r.Bitmap(387, "status_size.bmp");
    r.Bitmap(388, "status_angle.bmp");
    r.Bitmap(389, "status_point.bmp");
    r.Bitmap(24196, "status_red.bmp");
    r.Bitmap(24197, "status_blue.bmp");
    r.Bitmap(24198, "status_green.bmp");
}

MV_RESOURCES(MainFrameMenus)
{
    // The drop-down menus of the toolbar buttons.
    r.Menu(532, {Popup("Output", {Item("&Export Area...", 32971), Item("&Print Area...", 32972)})});
    r.Menu(529, {Popup("Insert", {Item("&Picture...", 33042), Item("&Text", 33043)})});
    r.Menu(530, {Popup("Background", {Item("&Colour...", 32976), Item("&Picture...", 35774),
                                      Item("&Transparent", 33102)})});
    r.Menu(540, {Popup("Frame", {Item("Frame &Picture...", 32965), Item("Page &Frame...", 33082)})});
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
