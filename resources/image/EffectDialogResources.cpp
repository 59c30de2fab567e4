// The effect tab dialog and its pages: names of the tabs, labels of the thumbnails.
#include "resources/ResourceModule.h"

namespace imageres_effects {
constexpr UINT kDialogStyle = 0x80C80080;              // popup, caption, system menu, modal frame
constexpr UINT kChildPage = 0x40000000 | 0x04 | 0x400; // a child shown in the tab dialog's frame
constexpr UINT kButton = 0x50010000;
constexpr UINT kDefButton = 0x50010001;
constexpr UINT kAutoRadio = 0x50010009;
constexpr UINT kStatic = 0x50000000;
constexpr UINT kCentred = 0x50000001;
constexpr UINT kFrame = 0x50000012; // etched frame the page paints into

constexpr int kGridLabels[6] = {306, 307, 308, 310, 311, 312};

// The grid of a page: source on the left, six thumbnails in two rows of three, labels under each.
void AddGrid(std::vector<MvDialogControl>& controls, int left)
{
    const int frames[6] = {319, 327, 328, 329, 330, 331};
    const int* labels = kGridLabels;
    controls.push_back(mvres::Control("Static", 332, "", 6, 24, 60, 66, kFrame));
    controls.push_back(mvres::Control("Static", 326, "Original", 6, 92, 60, 10, kCentred));
    for (int q = 0; q < 6; ++q) {
        const int x = left + (q % 3) * 66, y = 4 + (q / 3) * 80;
        controls.push_back(mvres::Control("Static", frames[q], "", x, y, 60, 66, kFrame));
        controls.push_back(mvres::Control("Static", labels[q], "  ", x, y + 68, 60, 10, kCentred));
    }
}
// A page: a child of the tab dialog, as large as its frame.
MvDialogResource Page(std::vector<MvDialogControl> controls)
{
    return {.x = 0,
            .y = 0,
            .cx = 278,
            .cy = 166,
            .fontName = "Sans",
            .pointSize = 8,
            .style = kChildPage,
            .controls = std::move(controls)};
}
} // namespace imageres_effects

MV_RESOURCES(ImageEffectStrings)
{
    r.Strings({
        {25000, "Warm"},         {25001, "Tan"},         {25002, "Moon"},        {25003, "Antique"},
        {25004, "Sepia"},        {25005, "Cool"},        {25012, "Blur"},        {25013, "Sharp"},
        {25014, "Filter"},       {25015, "Double"},      {25016, "Check"},       {25017, "Painting"},
        {25018, "-120"},         {25019, "-240"},        {25020, "-360"},        {25021, "120"},
        {25022, "240"},          {25023, "360"},         {25066, "Blue"},        {25067, "Green"},
        {25068, "Pale Blue"},    {25069, "Red"},         {25070, "Purple"},      {25071, "Yellow"},
        {25078, "Circle"},       {25079, "Ellipse"},     {25080, "Rectangle"},   {25081, "Square"},
        {25082, "Rhombus"},      {25083, "Heart"},       {25090, "Original"},    {25104, "  Adjust  "},
        {25105, "   Tone   "},   {25106, "   Mask   "},  {25107, "  Emboss  "},  {25108, "   Fuzzy   "},
        {25109, "   Filter   "}, {25110, "  Waving  "},  {25111, " Warpping "},  {25112, "  Whirling  "},
        {25113, "  Rippling  "}, {25114, " 2D Rotate "}, {25115, " 3D Rotate "}, {25116, "<<Back"},
        {25117, "Advance>>"},    {25120, "Deforming"},
    });
}

MV_RESOURCES(ImageEffectDialogs)
{
    using namespace imageres_effects;
    r.Dialog(230, {.x = 0,
                   .y = 0,
                   .cx = 300,
                   .cy = 226,
                   .caption = "Filter",
                   .fontName = "Sans",
                   .pointSize = 8,
                   .style = kDialogStyle,
                   .controls = {
                       Control("SysTabControl32", 281, "", 4, 4, 292, 192, kButton),
                       Control("Static", 343, "", 8, 20, 284, 172, 0x40000000),
                       Control("Button", 297, "Advance>>", 4, 204, 58, 14, kButton),
                       Control("Button", 1, "OK", 124, 204, 54, 14, kDefButton),
                       Control("Button", 2, "Cancel", 182, 204, 54, 14, kButton),
                       Control("Button", 219, "Apply", 240, 204, 54, 14, kButton),
                   }});
    std::vector<MvDialogControl> lens;
    AddGrid(lens, 80);
    r.Dialog(227, Page(lens));
    std::vector<MvDialogControl> balance = {
        Control("Button", 333, "Colour balance", 6, 106, 64, 12, kAutoRadio | 0x00020000),
        Control("Button", 277, "Contrast", 6, 120, 64, 12, kAutoRadio),
        Control("Button", 278, "Gamma", 6, 134, 64, 12, kAutoRadio),
        Control("Button", 298, "Brightness", 6, 148, 64, 12, kAutoRadio),
    };
    AddGrid(balance, 80);
    std::vector<MvDialogControl> fuzzy = {mvres::Control("Static", 336, "", 6, 106, 60, 56, kFrame)};
    AddGrid(fuzzy, 80);
    // Mask mode keeps these: the share of the picture each thumbnail keeps.
    const char* amounts[6] = {"85", "70", "55", "40", "25", "10"};
    for (MvDialogControl& c : fuzzy)
        for (int q = 0; q < 6; ++q)
            if (c.id == static_cast<UINT>(kGridLabels[q]))
                c.text = amounts[q];
    r.Dialog(229, Page(balance));
    r.Dialog(211, Page(fuzzy));
}
