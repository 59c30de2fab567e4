// The text control's interface as its hosts use it: identity, the DISPIDs of its dispatch and
// event interfaces, and the codes of its command channel. Shared by the control and the editor.
#pragma once

#include "platform/ole/Guid.h"

namespace textctl {

inline constexpr CLSID CLSID_TextCtrl = {
    0x9C8290D1, 0x480F, 0x4DB0, {0x89, 0xAA, 0x06, 0x9B, 0xDA, 0xA7, 0xB6, 0x63}};
inline constexpr GUID LIBID_TextCtrlLib = {
    0x5A5CC447, 0x56C0, 0x4927, {0xB5, 0x7C, 0x9A, 0xA6, 0xEE, 0x01, 0xDC, 0x02}};
inline constexpr IID IID_DTextCtrl = {
    0xC8605320, 0xA526, 0x408C, {0x93, 0xE3, 0xF4, 0x47, 0xC8, 0xBE, 0xA8, 0xEE}};
inline constexpr IID IID_DTextCtrlEvents = {
    0x126BCF28, 0xF6F1, 0x4C40, {0x8A, 0x59, 0x6E, 0x30, 0x89, 0xB1, 0x98, 0x24}};
inline constexpr const char* kTextProgID = "KORVEN.TextCtrl.1";
constexpr WORD kTextLibMajor = 1;
constexpr WORD kTextLibMinor = 0;

// Dispatch interface. In-process pointers travel pointer-sized (VTS_PTR / VT_I8).
enum TextDispid : LONG {
    DISPID_TextZoom = 1,       // property, VT_R4: zoom in percent of the next drawings
    DISPID_TextMaskDraw = 2,   // property, VT_BOOL: TRUE draws every glyph black (the text's mask)
    DISPID_GetScrollDelta = 3, // (VTS_PTR to two LONGs) -> void: horizontal, vertical scroll amounts
    DISPID_TextCommand = 4,    // (VTS_I4 code, VTS_PTR p1..p4) -> VT_I4
};

// Event interface, both without parameters.
enum TextEventDispid : LONG {
    DISPID_ScrollRequest = 2, // the caret left the container's view: read DISPID_GetScrollDelta
    DISPID_FillLost = 3,      // a text colour was chosen: the object's fill would hide it
};

// Codes of DISPID_TextCommand; parameters not named are 0. Codes 2 to 12 work on the selection
// of the text being edited, or on the whole text when the control is not active.
enum TextCommand : LONG {
    TXT_BOLD = 2,           // "Bold": toggles bold
    TXT_IS_BOLD = 3,        // non-zero when bold is on
    TXT_ITALIC = 4,         // "Italic": toggles italic
    TXT_IS_ITALIC = 5,      // non-zero when italic is on
    TXT_LARGER = 6,         // "Larger Font": the next size up
    TXT_SMALLER = 7,        // "Smaller Font": the next size down
    TXT_COLOR = 8,          // "Text Color...": the colour dialog; a chosen colour fires DISPID_FillLost
    TXT_SET_ALIGN = 11,     // p1: TXT_ALIGN_LEFT, TXT_ALIGN_CENTER or TXT_ALIGN_RIGHT
    TXT_GET_ALIGN = 12,     // the alignment in force (0, 1 or 2)
    TXT_LAYOUT_RECT = 14,   // p1: RECT*: the object's rectangle, relative to the next drawing's bounds
    TXT_LAYOUT_PART = 15,   // p1: RECT*: the part of the object that the next drawing shows
    TXT_CONTENT_HEIGHT = 18, // the text's height in pixels at the zoom, laid out at the object's width:
                             // that of the last drawing (code 14's rectangle, else its bounds) or
                             // of the extent set since, scaled to the zoom
    TXT_WRITE_FILE = 19,     // p1: const char* path, p2: TXT_FORMAT_PLAIN: the whole text written to
                             // the file in UTF-8 (replacing it in one step); 1 when written, else 0
};

// Formats of TXT_WRITE_FILE.
enum TextFileFormat : LONG {
    TXT_FORMAT_PLAIN = 1,
};

enum TextAlign : LONG {
    TXT_ALIGN_LEFT = 0,
    TXT_ALIGN_CENTER = 1,
    TXT_ALIGN_RIGHT = 2,
};

} // namespace textctl
