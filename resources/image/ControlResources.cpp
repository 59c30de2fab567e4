// Strings and dialog templates of the image control's resource library.
#include "resources/ResourceModule.h"
#include "resources/image/RotateAngleDialog.h"

namespace imageres {
// These numbers name one dialog and its two edits. Control ids have to differ only within one
// dialog, while a dialog id must be unique among all the dialogs of the module.
constexpr UINT kCutoutParamDialog = 275;
constexpr UINT kWeightEdit = 350;
constexpr UINT kSigmaEdit = 240;
constexpr UINT kDialogStyle = 0x80C80000; // popup, caption, system menu
constexpr UINT kButtonStyle = 0x50010000; // visible child tab stop
// The button style plus BS_DEFPUSHBUTTON (1), so that Enter presses this button.
constexpr UINT kDefButtonStyle = 0x50010001;
constexpr UINT kEditStyle = 0x50810080; // bordered, auto-scrolled, tab stop
constexpr UINT kStaticStyle = 0x50000000;
// Number 1 is also a string id below and the id of the OK button. That is no clash: strings and
// dialogs are kept in separate maps, and a control id counts only inside its dialog.
constexpr UINT kAboutDialog = 1;
constexpr UINT kAboutText = 345;
} // namespace imageres

// The macro makes a static function of this block and a static Registrar that runs it while the
// library loads, so the entries are in the table before MvGetResources hands it out.
MV_RESOURCES(ImageControlStrings)
{
    // The order of the entries does not matter, but an id may not come back in another string
    // block of the module.
    r.Strings({
        {1, "KORVEN Image Control"},
        {2, "KORVEN Image Property Page"},
        {100, "General"},
        {25143, "This is an invalid format file, fail to open it."},
        {32886,
         "Cannot execute this operation:\nThe primary swap disk is full.\nWe suggest that you free some "
         "space in your swap disk before continuing."},
        {32877,
         "Cannot execute this operation: There is no enough free disk space.\nDelete one or more files "
         "to save more disk space and then try again."},
    });
}

MV_RESOURCES(ImageControlDialogs)
{
    using namespace imageres;
    // The positions are dialog units, which scale with the font, not pixels. The ranges 0-10 and
    // 0-100 are only label text: the template itself puts no limit on what the edits take.
    r.Dialog(kCutoutParamDialog,
             {.x = 0,
              .y = 0,
              .cx = 180,
              .cy = 78,
              .caption = "Cut-out Parameters",
              .fontName = "Sans",
              .pointSize = 8,
              .style = kDialogStyle,
              .controls = {
                  Control("Static", 0xFFFF, "Colour weight (0-10):", 7, 10, 90, 10, kStaticStyle),
                  Control("Edit", kWeightEdit, "", 100, 8, 70, 14, kEditStyle),
                  Control("Static", 0xFFFF, "Edge sigma (0-100):", 7, 30, 90, 10, kStaticStyle),
                  Control("Edit", kSigmaEdit, "", 100, 28, 70, 14, kEditStyle),
                  Control("Button", 1, "OK", 66, 56, 50, 14, kDefButtonStyle),
                  Control("Button", 2, "Cancel", 120, 56, 50, 14, kButtonStyle),
              }});
    // Besides dialog 20300 this adds bitmap 20303 and cursor 20304 to the same table, so those ids
    // are taken here, and dial.bmp and dial.cur must be among the module's files.
    AddRotateAngleDialog(r);
    r.Dialog(kAboutDialog, {.x = 0,
                            .y = 0,
                            .cx = 200,
                            .cy = 60,
                            .caption = "About Image Control",
                            .fontName = "Sans",
                            .pointSize = 8,
                            .style = kDialogStyle,
                            .controls = {
                                Control("Static", kAboutText, "", 10, 12, 180, 12, kStaticStyle),
                                Control("Button", 1, "OK", 75, 38, 50, 14, kDefButtonStyle),
                            }});
}

// Only file names are stored at this point. Whether the module holds the files is checked later,
// in MvGetResources.
MV_RESOURCES(ImageControlCursors)
{
    // The selection tools by combine mode, the trace, the drag-out and the brush sizes.
    r.Cursor(10004, "select_new.cur");
    r.Cursor(30983, "mask_nwse.cur");
    r.Cursor(30984, "mask_nesw.cur");
    r.Cursor(30985, "mask_ns.cur");
    r.Cursor(30986, "mask_we.cur");
    r.Cursor(20312, "select_add.cur");
    r.Cursor(20313, "select_sub.cur");
    r.Cursor(10005, "trace.cur");
    r.Cursor(11009, "drag.cur");
    r.Cursor(273, "brush_sq20.cur");
    // Cursor 20304 belongs to the rotation dialog. That dialog also has a control 20305, which
    // does not collide with this cursor.
    r.Cursor(20305, "brush_sq15.cur");
    r.Cursor(20306, "brush_sq10.cur");
    r.Cursor(20307, "brush_sq5.cur");
    r.Cursor(20308, "brush_rd20.cur");
    r.Cursor(20309, "brush_rd15.cur");
    r.Cursor(20310, "brush_rd10.cur");
    r.Cursor(20311, "brush_rd5.cur");
    // The frame drag's move and turn (the rotation dial's cursor comes with its dialog).
    r.Cursor(30988, "frame_move.cur");
    r.Cursor(235, "frame_turn.cur");
}
