// The overlay ruler's rotate icon, its hint and the ruler menu of the page view.
#include "resources/ResourceModule.h"

MV_RESOURCES(OverlayRulerResources)
{
    // Pure red lets the ruler's face through; pure green darkens it.
    r.Bitmap(20000, "overlay_rotate.bmp");
    r.Strings({
        {20011, "Shows or hides the overlay ruler\nOverlay Ruler"},
        {20013, "Puts the overlay ruler back in its first place\nReset Overlay Ruler"},
        {20103, "Drag to turn"},
    });
    r.Menu(20001, {Popup("Ruler", {Item("&Rulers", 20010), Item("&Overlay Ruler", 20011),
                                   Item("Re&set Overlay Ruler", 20013), Item("&Measure", 20012), Separator(),
                                   Item("&Inches", 20014), Item("&Centimetres", 20015)})});
}
