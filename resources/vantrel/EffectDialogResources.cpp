// The effect gallery and the colour effect dialog: templates, the gallery's toolbar pictures and
// its fuzzy menu, the style names and the command tips.
#include "resources/ResourceModule.h"

namespace effectdlgres {
// Maximised by the window manager when shown: WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
// WS_MAXIMIZEBOX | DS_MODALFRAME.
constexpr UINT kFullScreenDialog = 0x80CD0080;
// Lacks the 0x00050000 of kFullScreenDialog, which is the thick frame and the maximise box, so the
// user cannot resize a dialog of this style.
constexpr UINT kModalDialog = 0x80C80080;  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
constexpr UINT kChildVisible = 0x50000000; // WS_CHILD | WS_VISIBLE
// Without WS_VISIBLE Windows does not paint the control, yet its id and rectangle can still be
// read. The 4 by 4 place holders of dialog 26599 sit in pairs at opposite corners: 6209 and 6210
// span 7,7 to 237,225, and 6211 and 6213 span 245,47 to 395,185. Moving one of a pair changes the
// size of the area between them.
constexpr UINT kChildHidden = 0x40000000;  // WS_CHILD: a place holder the dialog measures and draws over
// On a top-level window the same bit is WS_MAXIMIZEBOX, as in kFullScreenDialog; it means a tab
// stop on child controls alone.
constexpr UINT kTabStop = 0x00010000;
constexpr UINT kDefPushButton = 0x0001;
// The low bits of a button style are one type number, not flags: 0x0001 joined with 0x0003 is
// still 0x0003, so a check box cannot also be the default button.
constexpr UINT kAutoCheck = 0x0003;
// With this type the user can pick an entry but not type one.
constexpr UINT kDropList = 0x0003 | 0x00200000; // CBS_DROPDOWNLIST | WS_VSCROLL
} // namespace effectdlgres

// A command's text has two parts split by the line break: the long prompt before it and the short
// tip after it. Keep exactly one break in each of them.
MV_RESOURCES(EffectDialogStrings)
{
    // The %1 in 17120 stands for the file's path and has to be filled in before the text is shown.
    // No text has the number 32860, so the variant commands are not an unbroken run.
    r.Strings({
        {17109, "Effect"},
        {17120, "The picture could not be saved to %1.\n\nThe file was left as it was."},
        {10147, "Colour effect"},
        {10148, "Two colours"},
        {10149, "Rainbow"},
        {10150, "One colour to white"},
        {10151, "Metal"},
        {10152, "Ocean"},
        {10153, "One colour to black"},
        {10154, "One colour to grey"},
        {10155, "One colour, light"},
        {10156, "One colour, dark"},
        {32850, "Shows contrast variants of the picture\nContrast"},
        {32851, "Shows gamma variants of the picture\nGamma"},
        {32852, "Shows colour balance variants of the picture\nColour balance"},
        {32853, "Shows brightness variants of the picture\nBrightness"},
        {32854, "Shows lens variants of the picture\nLens"},
        {32855, "Shows emboss and filter variants of the picture\nEmboss and filter"},
        {32856, "Shows fuzzy-edge variants of the picture\nFuzzy edge"},
        {32857, "Shows spiral variants of the picture\nSpiral"},
        {32858, "Shows twist variants of the picture\nTwist"},
        {32859, "Shows wave variants of the picture\nWave"},
        {32861, "Shows 3-D rotation variants of the picture\n3-D rotation"},
        {32862, "Shows drop variants of the picture\nDrop"},
        {33985, "Shows or hides the overview\nOverview"},
        {33986, "Undoes the last effect\nUndo"},
        {33987, "Redoes the effect undone last\nRedo"},
        {33988, "Chooses the colour of the fuzzy edge\nFuzzy colour"},
        {33989, "Sets the fuzzy edge in detail\nFuzzy edge settings"},
    });
}

// The order of the controls in a template is also their tab order, and a label's access key passes
// the focus on to a control after it, so "St&yle:" has to stay right before combo box 6212. That
// box's height of 120 counts the dropped list, not just the closed field.
MV_RESOURCES(EffectDialogs)
{
    using namespace effectdlgres;
    const UINT button = kChildVisible | kTabStop;
    // The gallery: moved over the whole desktop when it is made; OK and Cancel are placed then.
    r.Pictures(24201, 16, {"zoom-fit-best", "edit-undo", "edit-redo", "mirovel-effect-contrast",
                           "mirovel-effect-gamma", "mirovel-effect-balance", "mirovel-effect-brightness",
                           "mirovel-effect-lens", "mirovel-effect-emboss", "mirovel-effect-fuzzy",
                           "mirovel-effect-spiral", "mirovel-effect-twist", "mirovel-effect-wave",
                           "mirovel-effect-rotate3d", "mirovel-effect-drop"});
    // Both entries send the command numbers whose prompts and tips stand in EffectDialogStrings;
    // renumber them in both places.
    r.Menu(26238, {Popup("Fuzzy", {Item("&Colour...", 33988), Item("&Settings...", 33989)})});
    // Ids 1 and 2 are the standard IDOK and IDCANCEL, which the dialog manager also sends for
    // Enter and Esc.
    r.Dialog(469, {.x = 0,
                   .y = 0,
                   .cx = 400,
                   .cy = 260,
                   .caption = "Effect gallery",
                   .fontName = "Sans",
                   .pointSize = 8,
                   .style = kFullScreenDialog,
                   .controls = {
                       Control("Button", 1, "OK", 100, 240, 55, 14, button | kDefPushButton),
                       Control("Button", 2, "Cancel", 245, 240, 55, 14, button),
                   }});
    // Colour effect: the patterns on the left; style, colours, preview and the check on the right.
    r.Dialog(26599, {.x = 0,
                     .y = 0,
                     .cx = 402,
                     .cy = 232,
                     .caption = "Colour effect",
                     .fontName = "Sans",
                     .pointSize = 8,
                     .style = kModalDialog,
                     .controls = {
                         Control("Static", 6209, "", 7, 7, 4, 4, kChildHidden),
                         Control("Static", 6210, "", 233, 221, 4, 4, kChildHidden),
                         Control("Static", 0xFFFF, "St&yle:", 245, 9, 34, 10, kChildVisible),
                         Control("ComboBox", 6212, "", 280, 7, 115, 120, button | kDropList),
                         Control("Static", 0xFFFF, "Colour &1:", 245, 29, 34, 10, kChildVisible),
                         Control("Static", 6301, "", 280, 26, 30, 14, kChildHidden),
                         Control("Static", 0xFFFF, "Colour &2:", 325, 29, 34, 10, kChildVisible),
                         Control("Static", 6302, "", 365, 26, 30, 14, kChildHidden),
                         Control("Static", 6211, "", 245, 47, 4, 4, kChildHidden),
                         Control("Static", 6213, "", 391, 181, 4, 4, kChildHidden),
                         Control("Button", 6321, "&Unchanged", 245, 194, 80, 12,
                                 kChildHidden | kTabStop | kAutoCheck),
                         Control("Button", 1, "OK", 280, 211, 55, 14, button | kDefPushButton),
                         Control("Button", 2, "Cancel", 340, 211, 55, 14, button),
                     }});
}
