// Template 204, the progress window: the control module and the editor each carry it in their
// own resource library, from this one source.
#pragma once

#include "resources/ResourceModule.h"

namespace mvres {

inline void AddProgressDialog(Builder& r)
{
    constexpr UINT kProgressDialog = 204;
    constexpr UINT kBar = 202;
    constexpr UINT kPercent = 203;
    constexpr UINT kCancel = 340;
    constexpr UINT kPopupCaption = 0x80C00000;  // WS_POPUP | WS_CAPTION, shown by the code
    constexpr UINT kChildVisible = 0x50000000;  // WS_CHILD | WS_VISIBLE
    constexpr UINT kBordered = 0x00800000;      // WS_BORDER
    constexpr UINT kRightAligned = 0x0002;      // SS_RIGHT
    constexpr UINT kDefPushButton = 0x00010001; // WS_TABSTOP | BS_DEFPUSHBUTTON
    r.Dialog(kProgressDialog,
             {.x = 0,
              .y = 0,
              .cx = 220,
              .cy = 56,
              .caption = "Progress",
              .fontName = "Sans",
              .pointSize = 8,
              .style = kPopupCaption,
              .controls = {
                  Control("msctls_progress32", kBar, "", 8, 10, 170, 12, kChildVisible | kBordered),
                  Control("Static", kPercent, "", 182, 12, 30, 10, kChildVisible | kRightAligned),
                  Control("Button", kCancel, "Cancel", 85, 34, 50, 14, kChildVisible | kDefPushButton),
              }});
}

} // namespace mvres
