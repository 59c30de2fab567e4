// Template 20300, the free-angle rotation dialog, with its dial bitmap 20303 and cursor 20304: the
// control module and the editor each carry them in their own resource library, from this one source
// (the editor's files/ links to the control's dial.bmp and dial.cur).
#pragma once

#include "resources/ResourceModule.h"

namespace mvres {

inline void AddRotateAngleDialog(Builder& r)
{
    constexpr UINT kRotateDialog = 20300;
    constexpr UINT kAngleEdit = 20301;
    constexpr UINT kAngleLabel = 20302;
    constexpr UINT kDialBitmap = 20303;
    constexpr UINT kDialCursor = 20304;
    constexpr UINT kDialFrame = 20305;
    constexpr UINT kDialogStyle = 0x80C80000; // popup, caption, system menu
    constexpr UINT kButtonStyle = 0x50010000; // visible child tab stop
    constexpr UINT kDefButtonStyle = 0x50010001;
    constexpr UINT kEditStyle = 0x50810080; // bordered, auto-scrolled, tab stop
    constexpr UINT kStaticStyle = 0x50000000;
    constexpr UINT kGroupStyle = 0x50000007; // group box
    // Placed in pixels when the dialog opens.
    r.Dialog(kRotateDialog, {.x = 0,
                             .y = 0,
                             .cx = 174,
                             .cy = 230,
                             .caption = "Rotate",
                             .fontName = "Sans",
                             .pointSize = 8,
                             .style = kDialogStyle,
                             .controls = {
                                 Control("Button", kDialFrame, "", 8, 8, 155, 173, kGroupStyle),
                                 Control("Static", kAngleLabel, "Angle:", 43, 160, 33, 12, kStaticStyle),
                                 Control("Edit", kAngleEdit, "0", 80, 160, 40, 12, kEditStyle),
                                 Control("Button", 1, "OK", 28, 192, 45, 14, kDefButtonStyle),
                                 Control("Button", 2, "Cancel", 99, 192, 45, 14, kButtonStyle),
                             }});
    r.Bitmap(kDialBitmap, "dial.bmp");
    r.Cursor(kDialCursor, "dial.cur");
}

} // namespace mvres
