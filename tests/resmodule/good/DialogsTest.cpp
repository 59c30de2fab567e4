// A dialog with every kind of standard control, for the dialog tests.
#include "resources/ResourceModule.h"

namespace testdlg {
constexpr UINT kDialogEvery = 500;
constexpr UINT kDialogChild = 501;
// The k flags fill the upper half of a control's style and are combined with bits of the control's
// own class in the lower half: kChild | kTab | 0x3 is 0x50010003.
constexpr DWORD kChild = 0x50000000; // visible child
constexpr DWORD kTab = 0x00010000;
// Marks the first control of a group, which runs until the next control that has the flag.
constexpr DWORD kGroup = 0x00020000;
constexpr DWORD kBorder = 0x00800000;
constexpr DWORD kVScroll = 0x00200000;
constexpr DWORD kModalStyle = 0x80C80080; // popup, caption, system menu, modal frame
} // namespace testdlg

MV_RESOURCES(DialogsTest)
{
    using namespace testdlg;
    // The order of the rows matters, as it sets the tab order and the groups. The group opened by
    // "&Round" takes in "S&quare" and "&Free" and ends at the combo box, which has kGroup itself;
    // moving a row between them would change which buttons belong together. Numbers 1001 to 1020
    // are each used once, though not in ascending order, and 1 and 2 are the standard OK and
    // Cancel. Positions are in dialog units within 300 by 200: Cancel ends at 240 + 50 = 290 and
    // 178 + 14 = 192.
    r.Dialog(
        kDialogEvery,
        {.x = 0,
         .y = 0,
         .cx = 300,
         .cy = 200,
         .caption = "Every control",
         .fontName = "Sans",
         .pointSize = 9,
         .style = kModalStyle,
         .controls = {
             Control("Static", 1001, "&Amount:", 7, 9, 40, 8, kChild),
             Control("Edit", 1002, "", 50, 7, 50, 12, kChild | kTab | kBorder | 0x80),
             Control("msctls_updown32", 1003, "", 100, 7, 10, 12, kChild | 0x10 | 0x2 | 0x4 | 0x20),
             Control("Button", 1004, "&Sharpen", 7, 25, 60, 10, kChild | kTab | 0x3),
             Control("Button", 1014, "Shape", 7, 40, 100, 50, kChild | 0x7),
             Control("Button", 1005, "&Round", 14, 52, 80, 10, kChild | kTab | kGroup | 0x9),
             Control("Button", 1006, "S&quare", 14, 64, 80, 10, kChild | 0x9),
             Control("Button", 1007, "&Free", 14, 76, 80, 10, kChild | 0x9),
             Control("ComboBox", 1008, "", 120, 7, 80, 60, kChild | kTab | kGroup | 0x3 | kVScroll),
             Control("ListBox", 1009, "", 120, 25, 80, 40, kChild | kTab | kBorder | kVScroll | 0x1),
             Control("msctls_trackbar32", 1010, "", 120, 70, 80, 16, kChild | kTab),
             Control("msctls_progress32", 1011, "", 7, 96, 100, 10, kChild | kBorder),
             Control("ScrollBar", 1012, "", 7, 112, 100, 10, kChild),
             Control("Button", 1013, "Paint", 210, 7, 80, 30, kChild | kTab | 0xB),
             Control("SysTabControl32", 1015, "", 210, 42, 80, 40, kChild | kTab),
             Control("Edit", 1016, "", 120, 92, 170, 30, kChild | kTab | kBorder | 0x4 | 0x1000 | kVScroll),
             Control("Edit", 1018, "", 50, 128, 50, 12, kChild | kTab | kBorder | 0x80),
             Control("Static", 1017, "", 7, 174, 170, 2, kChild | 0x10),
             Control("SysListView32", 1019, "", 108, 128, 92, 44, kChild | kTab | kBorder | 0x1001),
             Control("SysTreeView32", 1020, "", 204, 128, 90, 44, kChild | kTab | kBorder | 0x7),
             Control("Button", 1, "OK", 184, 178, 50, 14, kChild | kTab | kGroup | 0x1),
             Control("Button", 2, "Cancel", 240, 178, 50, 14, kChild | kTab),
         }});
    // Position and caption are left out and keep their defaults. The style has the child bit but
    // not the visible one, 0x40000000 against the 0x50000000 of kChild, so the dialog does not
    // start out visible, while its edit control carries the visible bit itself.
    r.Dialog(kDialogChild, {.cx = 100,
                            .cy = 40,
                            .fontName = "Sans",
                            .pointSize = 9,
                            .style = 0x40000000,
                            .controls = {Control("Edit", 1102, "", 4, 4, 60, 12, kChild | kTab | kBorder)}});
}
