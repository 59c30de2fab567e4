// The about box, its mail addresses and the hand cursor of its links.
#include "resources/ResourceModule.h"

namespace vantrelaboutres {
// These ids need to be unique only within their own module, since each module fills its own table.
constexpr UINT kAboutDialog = 17200;
constexpr UINT kLogo = 17204;
constexpr UINT kMailLink1 = 26560;
constexpr UINT kMailLink2 = 26561;
constexpr UINT kWebLink = 26562;
constexpr UINT kLinkCursor = 2136;
constexpr UINT kChildVisible = 0x50000000; // WS_CHILD | WS_VISIBLE
constexpr UINT kTabStop = 0x00010000;
// BS_OWNERDRAW: the dialog gets WM_DRAWITEM and paints the button itself, so the link buttons
// below need no text in the template.
constexpr UINT kOwnerDraw = 0x000B;
constexpr UINT kNotify = 0x0100; // SS_NOTIFY: the logo reports clicks
// BS_DEFPUSHBUTTON without the tab stop, which the OK button adds separately.
constexpr UINT kDefPushButton = 0x0001;
constexpr UINT kModalDialog = 0x80C80080; // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
} // namespace vantrelaboutres

MV_RESOURCES(VantrelAbout)
{
    using namespace vantrelaboutres;
    // The addresses are kept as strings, apart from the link buttons in the template.
    r.Strings({
        {26535, "help@korven.example"},
        {26536, "sales@korven.example"},
    });
    // The file has to be in this module's own files folder, or the check in MvGetResources reports
    // it.
    r.Cursor(kLinkCursor, "link_hand.cur");
    // The links stand in rows 14 units apart, each beside its label. Tab visits the two mail
    // links, the web link and then OK, following the order of the list. Plain labels share 0xFFFF,
    // while the logo has its own id so that its clicks can be told apart.
    r.Dialog(kAboutDialog,
             {.x = 0,
              .y = 0,
              .cx = 230,
              .cy = 118,
              .caption = "About Mirovel",
              .fontName = "Sans",
              .pointSize = 8,
              .style = kModalDialog,
              .controls = {
                  Control("Static", kLogo, "Mirovel", 10, 10, 150, 12, kChildVisible | kNotify),
                  Control("Static", 0xFFFF, "Version 1.0", 10, 24, 150, 10, kChildVisible),
                  Control("Static", 0xFFFF, "Copyright (C) KORVEN", 10, 36, 150, 10, kChildVisible),
                  Control("Static", 0xFFFF, "Support:", 10, 56, 40, 10, kChildVisible),
                  Control("Button", kMailLink1, "", 52, 56, 120, 10, kChildVisible | kTabStop | kOwnerDraw),
                  Control("Static", 0xFFFF, "Sales:", 10, 70, 40, 10, kChildVisible),
                  Control("Button", kMailLink2, "", 52, 70, 120, 10, kChildVisible | kTabStop | kOwnerDraw),
                  Control("Static", 0xFFFF, "Web:", 10, 84, 40, 10, kChildVisible),
                  Control("Button", kWebLink, "", 52, 84, 120, 10, kChildVisible | kTabStop | kOwnerDraw),
                  Control("Button", 1, "OK", 170, 98, 50, 14, kChildVisible | kTabStop | kDefPushButton),
              }});
}
