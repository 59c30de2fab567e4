// The effect tab dialog and its pages: names of the tabs, labels of the thumbnails.
#include "resources/ResourceModule.h"

namespace imageres_effects {
constexpr UINT kDialogStyle = 0x80C80080;              // popup, caption, system menu, modal frame
// WS_CHILD with DS_3DLOOK and DS_CONTROL. DS_CONTROL lets the Tab key move between the page's
// controls and those of the dialog around it. There is no visible bit, so a page stays hidden
// until code shows it.
constexpr UINT kChildPage = 0x40000000 | 0x04 | 0x400; // a child shown in the tab dialog's frame
constexpr UINT kButton = 0x50010000;
constexpr UINT kDefButton = 0x50010001;
constexpr UINT kAutoRadio = 0x50010009;
constexpr UINT kStatic = 0x50000000;
constexpr UINT kCentred = 0x50000001;
constexpr UINT kFrame = 0x50000012; // etched frame the page paints into

// The label ids by thumbnail slot. They skip 309, so a label has to be found through this array
// and not by adding the slot to 306.
constexpr int kGridLabels[6] = {306, 307, 308, 310, 311, 312};

// The grid of a page: source on the left, six thumbnails in two rows of three, labels under each.
void AddGrid(std::vector<MvDialogControl>& controls, int left)
{
    // Slot q pairs frames[q] with labels[q], so both arrays must keep the same order. These ids
    // have a gap too, between 319 and 327.
    const int frames[6] = {319, 327, 328, 329, 330, 331};
    const int* labels = kGridLabels;
    // The source picture stays at x 6 to 66 whatever left is, so left has to be larger than 66.
    // Below its label, from y 102 down, the column is free for a page's own controls.
    controls.push_back(mvres::Control("Static", 332, "", 6, 24, 60, 66, kFrame));
    controls.push_back(mvres::Control("Static", 326, "Original", 6, 92, 60, 10, kCentred));
    for (int q = 0; q < 6; ++q) {
        // The remainder gives the column and the quotient the row. With left 80, slot 4 lands at x
        // 146, y 84. The last column ends at 272 and the lower labels at 162, just inside the
        // page's 278 by 166.
        const int x = left + (q % 3) * 66, y = 4 + (q / 3) * 80;
        controls.push_back(mvres::Control("Static", frames[q], "", x, y, 60, 66, kFrame));
        // Two blanks stand in for the text until something sets it, as the loop for the mask
        // amounts does below.
        controls.push_back(mvres::Control("Static", labels[q], "  ", x, y + 68, 60, 10, kCentred));
    }
}
// A page: a child of the tab dialog, as large as its frame.
MvDialogResource Page(std::vector<MvDialogControl> controls)
{
    // The size leaves a small margin inside control 343 of dialog 230, which is 284 by 172. No
    // caption is set, as a child page has no title bar.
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
    // The texts are stored exactly as written, including the blanks around some of the names.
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
    // The tab control ends at y 196 and the button row starts at 204. Control 343 has the child
    // bit but not the visible one, so it only marks the rectangle for the pages. Tab moves through
    // the controls in the order listed here.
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
    // The bit 0x00020000 is WS_GROUP. It opens a radio group that runs to the next control with
    // that bit, so choosing one of these four clears the other three. Only the first may carry it.
    std::vector<MvDialogControl> balance = {
        Control("Button", 333, "Colour balance", 6, 106, 64, 12, kAutoRadio | 0x00020000),
        Control("Button", 277, "Contrast", 6, 120, 64, 12, kAutoRadio),
        Control("Button", 278, "Gamma", 6, 134, 64, 12, kAutoRadio),
        Control("Button", 298, "Brightness", 6, 148, 64, 12, kAutoRadio),
    };
    // The grid is appended, which leaves the radio buttons first in the tab order. They fill the
    // free space under the source picture, from y 106 to 160.
    AddGrid(balance, 80);
    std::vector<MvDialogControl> fuzzy = {mvres::Control("Static", 336, "", 6, 106, 60, 56, kFrame)};
    AddGrid(fuzzy, 80);
    // Mask mode keeps these: the share of the picture each thumbnail keeps.
    const char* amounts[6] = {"85", "70", "55", "40", "25", "10"};
    // Labels are found by id, because the list also holds frames and the source picture. Id 310,
    // for instance, is kGridLabels[3] and gets "40". This must come after AddGrid and before the
    // list is copied into its template. The other pages have lists of their own and keep the
    // blanks.
    for (MvDialogControl& c : fuzzy)
        for (int q = 0; q < 6; ++q)
            if (c.id == static_cast<UINT>(kGridLabels[q]))
                c.text = amounts[q];
    // The grid pages repeat the same control ids, which works because each page is a dialog of its
    // own.
    r.Dialog(229, Page(balance));
    r.Dialog(211, Page(fuzzy));
}

// The detailed effect pages (modal and embedded), the advanced mask page and the feathered
// selection page.
namespace imageres_effectpages {
constexpr UINT kChild = 0x50000000;                // visible child
constexpr UINT kTabStop = 0x00010000;
constexpr UINT kEdit = kChild | kTabStop | 0x00800000 | 0x80;
// UDS_ALIGNRIGHT, UDS_AUTOBUDDY and UDS_ARROWKEYS. With auto-buddy the up-down attaches itself to
// the control created just before it. UDS_SETBUDDYINT (2) is left out, so the code of the page has
// to write the number into the edit.
constexpr UINT kSpin = kChild | 0x04 | 0x10 | 0x20; // right of its edit, arrow keys; not writing the edit
// SBS_HORZ is zero, so a scroll bar without further bits is horizontal.
constexpr UINT kHBar = kChild | kTabStop;
// The low bits depend on the window class: 3 is CBS_DROPDOWNLIST for a combo box, but
// BS_AUTOCHECKBOX for a button, as in kCheck. The styles cannot be swapped between classes.
constexpr UINT kCombo = kChild | kTabStop | 0x3 | 0x00200000; // drop-down list
constexpr UINT kRadio = kChild | kTabStop | 0x9;
constexpr UINT kCheck = kChild | kTabStop | 0x3;
constexpr UINT kPush = kChild | kTabStop;
constexpr UINT kLabel = kChild;
constexpr UINT kHiddenFrame = 0x40000000; // only its rectangle is used: the page paints there

// The two previews side by side at the top (165 x 143 pixels and the bevel round them).
void AddPreviews(std::vector<MvDialogControl>& c)
{
    // Both previews end at y 96, and the pages that use them place their own controls from y 100
    // down.
    c.push_back(mvres::Control("Static", 289, "", 6, 4, 118, 92, kHiddenFrame));
    c.push_back(mvres::Control("Static", 290, "", 150, 4, 118, 92, kHiddenFrame));
}

// An embedded page fits the tab dialog's frame; the modal one adds OK and Cancel under it.
MvDialogResource EffectPage(const char* caption, std::vector<MvDialogControl> c, bool modal)
{
    // The order of this list is the tab order: previews, the page's controls, then OK and Cancel
    // if the page is modal.
    std::vector<MvDialogControl> all;
    AddPreviews(all);
    all.insert(all.end(), c.begin(), c.end());
    // The caption is dropped here, and OK and Cancel come from the surrounding tab dialog.
    if (!modal)
        return imageres_effects::Page(std::move(all));
    // The buttons take y 172 to 186, which is why this form is 192 high instead of 166. The page's
    // controls have to end above 172 to fit both forms.
    all.push_back(mvres::Control("Button", 1, "OK", 156, 172, 54, 14, imageres_effects::kDefButton));
    all.push_back(mvres::Control("Button", 2, "Cancel", 216, 172, 54, 14, imageres_effects::kButton));
    return {.x = 0,
            .y = 0,
            .cx = 278,
            .cy = 192,
            .caption = caption,
            .fontName = "Sans",
            .pointSize = 8,
            .style = imageres_effects::kDialogStyle,
            .controls = std::move(all)};
}

// An edit with its up-down and a label before them.
void AddNumber(std::vector<MvDialogControl>& c, const char* label, int edit, int spin, int x, int y)
{
    // A number takes 92 units from x: label, edit and up-down. At x 6 it ends at 98, so a second
    // one can start at 100. The label sits 2 units lower to line up with the text in the edit.
    c.push_back(mvres::Control("Static", 0xFFFF, label, x, y + 2, 44, 10, kLabel));
    c.push_back(mvres::Control("Edit", edit, "", x + 46, y, 36, 12, kEdit));
    // This has to follow its edit directly: a control added between them would become the
    // up-down's buddy instead.
    c.push_back(mvres::Control("msctls_updown32", spin, "", x + 82, y, 10, 12, kSpin));
}

// A horizontal bar with a label before it and its number after it.
void AddBar(std::vector<MvDialogControl>& c, const char* label, int bar, int text, int x, int y)
{
    // The whole row is 260 units wide, so from x 6 it ends at 266, within the page's 278.
    c.push_back(mvres::Control("Static", 0xFFFF, label, x, y + 1, 44, 10, kLabel));
    c.push_back(mvres::Control("ScrollBar", bar, "", x + 46, y, 150, 10, kHBar));
    c.push_back(mvres::Control("Static", text, "", x + 200, y + 1, 60, 10, kLabel));
}
} // namespace imageres_effectpages

MV_RESOURCES(ImageEffectPageStrings)
{
    // The shape names repeat the texts of 25078 to 25083 in the same order, each id 59 higher.
    // Equal texts are fine, equal ids are not.
    r.Strings({
        {25118, "Other Color"}, {25119, "Other Image"}, {25127, "Add"},         {25128, "Subtract"},
        {25129, "Multiply"},    {25130, "Difference"},  {25131, "Light"},       {25132, "Dark"},
        {25133, "Color Balance"}, {25134, "Brightness"}, {25135, "Contrast"},   {25136, "Gamma"},
        {25137, "Circle"},      {25138, "Ellipse"},     {25139, "Rectangle"},   {25140, "Square"},
        {25141, "Rhombus"},     {25142, "Heart"},
    });
}

MV_RESOURCES(ImageEffectPages)
{
    using namespace imageres_effectpages;
    // One list of controls serves two templates, so the modal and the embedded form of an effect
    // keep the same control ids and positions.
    struct Pair {
        UINT modal, embedded;
        const char* caption;
        std::vector<MvDialogControl> controls;
    };
    std::vector<Pair> pages;
    {
        // Only the first radio button opens the group. The edit's id comes before the up-down's in
        // the AddNumber calls.
        std::vector<MvDialogControl> c = {
            Control("Button", 310, "Horizontal axis", 6, 104, 80, 10, kRadio | 0x00020000),
            Control("Button", 311, "Vertical axis", 6, 118, 80, 10, kRadio),
        };
        AddNumber(c, "Angle:", 334, 336, 110, 102);
        AddNumber(c, "Perspective:", 288, 335, 110, 118);
        pages.push_back({249, 26012, "3D Rotate", c});
    }
    {
        std::vector<MvDialogControl> c;
        AddNumber(c, "Spacing:", 240, 339, 6, 100);
        AddNumber(c, "Height:", 292, 340, 140, 100);
        AddBar(c, "Phase:", 304, 330, 6, 118);
        AddBar(c, "Centre x:", 301, 307, 6, 132);
        AddBar(c, "Centre y:", 302, 308, 6, 146);
        pages.push_back({232, 26014, "Rippling", c});
    }
    {
        // The rows are built by hand because their labels are empty and have ids of their own, so
        // code can set the text, whereas AddBar gives its label the id 0xFFFF. The combo box
        // height of 60 includes the list that drops down.
        std::vector<MvDialogControl> c = {Control("ComboBox", 250, "", 6, 100, 90, 60, kCombo)};
        c.push_back(Control("Static", 330, "", 6, 118, 70, 10, kLabel));
        c.push_back(Control("ScrollBar", 311, "", 80, 118, 180, 10, kHBar));
        c.push_back(Control("Static", 334, "", 6, 132, 70, 10, kLabel));
        c.push_back(Control("ScrollBar", 217, "", 80, 132, 180, 10, kHBar));
        c.push_back(Control("Static", 335, "", 6, 146, 70, 10, kLabel));
        c.push_back(Control("ScrollBar", 312, "", 80, 146, 180, 10, kHBar));
        pages.push_back({237, 26013, "Color Balance", c});
    }
    {
        std::vector<MvDialogControl> c = {
            Control("Button", 206, "Color...", 6, 100, 60, 14, kPush),
            Control("ComboBox", 207, "", 80, 101, 90, 60, kCombo),
        };
        AddBar(c, "Strength:", 204, 205, 6, 122);
        pages.push_back({235, 26015, "Fuzzy", c});
    }
    {
        std::vector<MvDialogControl> c;
        AddNumber(c, "Angle:", 332, 333, 6, 104);
        pages.push_back({244, 26016, "Whirling", c});
    }
    {
        std::vector<MvDialogControl> c = {
            Control("Button", 325, "Columns", 200, 100, 60, 10, kRadio | 0x00020000),
            Control("Button", 326, "Rows", 200, 114, 60, 10, kRadio),
        };
        AddNumber(c, "Amount:", 327, 305, 6, 100);
        AddNumber(c, "Count:", 328, 306, 100, 100);
        AddBar(c, "Phase:", 329, 330, 6, 132);
        pages.push_back({245, 26017, "Waving", c});
    }
    {
        // The layout is that of the Waving page, but the ids of the radio buttons, edits and bar
        // differ. Only the up-downs 305 and 306 and the number 330 are shared, so code for one
        // page cannot simply address the other.
        std::vector<MvDialogControl> c = {
            Control("Button", 308, "Columns", 200, 100, 60, 10, kRadio | 0x00020000),
            Control("Button", 309, "Rows", 200, 114, 60, 10, kRadio),
        };
        AddNumber(c, "Amount:", 331, 305, 6, 100);
        AddNumber(c, "Count:", 293, 306, 100, 100);
        AddBar(c, "Phase:", 301, 330, 6, 132);
        pages.push_back({247, 26018, "Warpping", c});
    }
    // Each entry becomes two dialogs. For "3D Rotate", 249 is 192 high with OK and Cancel, and
    // 26012 is 166 high without them. The list is copied each time, so the second template does
    // not see the buttons of the first.
    for (const Pair& p : pages) {
        r.Dialog(p.modal, EffectPage(p.caption, p.controls, true));
        r.Dialog(p.embedded, EffectPage(p.caption, p.controls, false));
    }

    // The advanced mask: the picture, the result and the colour or second picture in a row.
    std::vector<MvDialogControl> mask = {
        Control("Static", 289, "", 4, 4, 88, 76, kHiddenFrame),
        Control("Static", 290, "", 96, 4, 88, 76, kHiddenFrame),
        Control("Static", 291, "", 188, 4, 88, 76, kHiddenFrame),
        Control("Static", 326, "Original", 4, 82, 88, 10, imageres_effects::kCentred),
        Control("ComboBox", 322, "", 6, 98, 80, 60, kCombo),
        Control("Static", 342, "Strength:", 96, 100, 36, 10, kLabel),
        Control("Static", 323, "0", 132, 100, 8, 10, kLabel),
        Control("ScrollBar", 325, "", 142, 99, 100, 10, kHBar),
        Control("Static", 324, "100", 244, 100, 14, 10, kLabel),
        Control("Static", 271, "", 260, 100, 16, 10, kLabel),
        Control("Button", 331, "Color", 6, 120, 60, 10, kRadio | 0x00020000),
        Control("Button", 321, "Image", 6, 134, 60, 10, kRadio),
        Control("Button", 341, "Other Color", 96, 124, 70, 14, kPush),
    };
    // This goes to Page directly, since EffectPage would add its own two previews to the three
    // panes here. There is no modal twin. The panes start at 4, 96 and 188, each 88 wide, and end
    // at 276.
    r.Dialog(252, imageres_effects::Page(mask));

    // The feathered selection: before and after, the width, the colour and the fade's side.
    std::vector<MvDialogControl> feather = {
        Control("Button", 206, "Color...", 6, 118, 60, 14, kPush),
        Control("Button", 344, "Fade inside the selection", 80, 120, 120, 10, kCheck),
    };
    // The previews and the bar are appended, so Tab reaches the colour button and the check box
    // before the bar.
    AddPreviews(feather);
    // The ids 204, 205 and 206 are also those of the bar, number and colour button on the "Fuzzy"
    // pages.
    AddBar(feather, "Width:", 204, 205, 6, 102);
    r.Dialog(253, imageres_effects::Page(feather));
}
