// A child template for the file dialog: a zoom edit and the picture size it gives.
#include "resources/ResourceModule.h"

MV_RESOURCES(FileChildTest)
{
    constexpr UINT kFileChild = 510;
    constexpr DWORD kChildStyle = 0x50000000 | 0x04000000; // WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS
    constexpr DWORD kChild = 0x50000000;
    constexpr DWORD kEdit = 0x50810080; // tab stop, border, auto scroll
    r.Dialog(kFileChild, {.cx = 300,
                          .cy = 40,
                          .fontName = "Sans",
                          .pointSize = 8,
                          .style = kChildStyle,
                          .controls = {
                              Control("Static", 0xFFFF, "&Zoom (%):", 7, 8, 50, 8, kChild),
                              Control("Edit", 511, "", 60, 6, 40, 12, kEdit),
                              Control("Static", 0xFFFF, "Width:", 110, 8, 30, 8, kChild),
                              Control("Static", 512, "", 142, 8, 40, 8, kChild),
                              Control("Static", 0xFFFF, "Height:", 190, 8, 30, 8, kChild),
                              Control("Static", 513, "", 222, 8, 40, 8, kChild),
                          }});
}
