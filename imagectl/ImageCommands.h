// The image control's interface as its hosts use it: identity, the DISPIDs of _DImage and
// _DImageEvents, and the command codes of CallMenuCom. Shared by the control and the editor.
#pragma once

#include "platform/ole/Guid.h"

namespace imagectl {

// Class id of coclass Image: the editor creates the control by it.
inline constexpr CLSID CLSID_Image = {
    0x8205FBA8, 0x07EA, 0x45BB, {0xBA, 0x24, 0x49, 0xC4, 0x01, 0x7F, 0xB6, 0x1A}};
// Type library IMAGELib 1.0, dispatch interface _DImage, event interface _DImageEvents.
inline constexpr GUID LIBID_IMAGELib = {
    0x3E6A91C2, 0x54D0, 0x4B7E, {0x8F, 0x13, 0x6C, 0x2A, 0x90, 0xD5, 0x47, 0xB1}};
inline constexpr IID IID_DImage = {
    0x3E6A91C3, 0x54D0, 0x4B7E, {0x8F, 0x13, 0x6C, 0x2A, 0x90, 0xD5, 0x47, 0xB1}};
inline constexpr IID IID_DImageEvents = {
    0x3E6A91C4, 0x54D0, 0x4B7E, {0x8F, 0x13, 0x6C, 0x2A, 0x90, 0xD5, 0x47, 0xB1}};
inline constexpr const char* kImageProgID = "ZORBOCX.ZorbOcxCtrl.1";
constexpr WORD kImageLibMajor = 1;
constexpr WORD kImageLibMinor = 0;

// _DImage methods. In-process pointers (pictures, blend records, rectangles) travel as
// pointer-sized values (VTS_PTR / VT_I8); so does the result of CallMenuCom, which may be a
// picture's address (CMD_GET_FEATHERED_SELECTION).
enum ImageDispid : LONG {
    DISPID_CallMenuCom = 1,         // (VTS_I4 code, VTS_I4 p1, VTS_I4 p2, VTS_I4 p3) -> VT_I8
    DISPID_GetImageFile = 2,        // () -> VT_BSTR
    DISPID_GetDibPointer = 3,       // () -> VT_I8
    DISPID_ExploreFile = 4,         // (VTS_BSTR) -> VT_BOOL
    DISPID_StickImage = 5,          // (VTS_BSTR, VTS_PTR, VTS_PTR, VTS_PTR, VTS_R8, VTS_I2) -> VT_BOOL
    DISPID_SetRotateAngle = 6,      // (VTS_R8) -> void
    DISPID_SetZoomRate = 7,         // (VTS_R4) -> void
    DISPID_GetCRgnPointer = 8,      // (VTS_PTR) -> VT_I8
    DISPID_SetSrcRectSize = 9,      // (VTS_I4, VTS_I4) -> void
    DISPID_GetSaveSize = 10,        // () -> VT_I4
    DISPID_GetStickFile = 11,       // () -> VT_BSTR
    DISPID_SetLanguageDllName = 12, // (VTS_BSTR) -> VT_BOOL
    DISPID_IsTransparent = 13,      // () -> VT_BOOL
    DISPID_InitImageOcx = 14,       // (VTS_BSTR, VTS_BOOL, VTS_BOOL) -> VT_BOOL
    DISPID_SetCompressMode = 15,    // (VTS_I4) -> void
    DISPID_SetDrawDCType = 16,      // (VTS_BSTR) -> void
    DISPID_SetSaveForEmail = 17,    // (VTS_I4, VTS_I4, VTS_I4) -> void
    DISPID_SetViewStatus = 18,      // (VTS_I4) -> void
    DISPID_SetTransformID = 19,     // (VTS_I4) -> void
    DISPID_InitImageEffect = 20,    // (VTS_I2, VTS_PTR, VTS_PTR, VTS_PTR) -> VT_I4
    DISPID_DoEffect = 21,           // (VTS_I2 type, VTS_I2 index, VTS_I2 action) -> VT_I2
    DISPID_GetImageSize = 22,       // (VTS_PI4, VTS_PI4) -> void
    DISPID_MovePosition = 23,       // (VTS_I4 x4) -> void
    DISPID_GetSelRect = 24,         // (VTS_PI4 x4) -> VT_I2
    DISPID_ChangeImage = 25,        // (VTS_BSTR) -> void
    DISPID_RotateImage = 26,        // (VTS_R8) -> void
    DISPID_MergeImage = 27,   // (VTS_BSTR, VTS_PTR, VTS_PTR, VTS_PTR, VTS_R8, VTS_BSTR, VTS_PTR) -> VT_BOOL
    DISPID_SetBlendFile = 28, // (VTS_PTR mask picture, VTS_PTR blend record) -> void
    DISPID_HasOutLine = 29,   // () -> VT_BOOL
    DISPID_GetBlend = 30,     // () -> VT_I8
    DISPID_ImageAboutBox = -552, // () -> void
};

// _DImageEvents, both without parameters.
enum ImageEventDispid : LONG {
    DISPID_ResetViewStatus = 1,
    DISPID_Operation = 2,
};

// CallMenuCom codes. Every code returns 0 while no picture is loaded.
enum ImageCommand : LONG {
    CMD_TOOL_RECT = 0,
    CMD_TOOL_ELLIPSE = 1,
    CMD_TOOL_POLYGON = 2,
    CMD_TOOL_TRACE = 3,
    CMD_SELECT_ALL = 4,
    CMD_SELECT_INVERT = 5,
    CMD_COMBINE_NEW = 6,
    CMD_COMBINE_ADD = 7,
    CMD_COMBINE_SUBTRACT = 8,
    CMD_UNUSED_9 = 9,
    CMD_CROP = 10,
    CMD_MIRROR_H = 11,
    CMD_MIRROR_V = 12,
    CMD_ROTATE_270 = 13,
    CMD_ROTATE_90 = 14,
    CMD_ROTATE_180 = 15,
    CMD_FILTER_DIALOG = 16,
    CMD_DEFORM_DIALOG = 17,
    CMD_UNUSED_18 = 18,
    CMD_UNUSED_19 = 19,
    CMD_UNUSED_20 = 20,
    CMD_DELETE = 21,
    CMD_GRAY = 22,
    CMD_BLACK_WHITE = 23,
    CMD_CUT = 24,
    CMD_COPY = 25,
    CMD_CLEAR = 26,
    CMD_UNDO = 27,
    CMD_REDO = 28,
    CMD_CAN_UNDO = 29,
    CMD_CAN_REDO = 30,
    CMD_BRUSH_DEFAULT = 31,
    CMD_HAS_SELECTION = 32,
    CMD_UNUSED_33 = 33,
    CMD_REVERT = 34,
    CMD_CLEAR_REDO = 35,
    CMD_RUN_CUTOUT = 36,
    CMD_ROTATE_DIALOG = 37,
    CMD_CUTOUT_PARAMS = 38,
    CMD_BRUSH_SQUARE_20 = 39,
    CMD_BRUSH_SQUARE_15 = 40,
    CMD_BRUSH_SQUARE_10 = 41,
    CMD_BRUSH_SQUARE_5 = 42,
    CMD_BRUSH_ROUND_20 = 43,
    CMD_BRUSH_ROUND_15 = 44,
    CMD_BRUSH_ROUND_10 = 45,
    CMD_BRUSH_ROUND_5 = 46,
    CMD_COLOR_RED = 47,
    CMD_COLOR_GREEN = 48,
    CMD_COLOR_BLUE = 49,
    CMD_COLOR_YELLOW = 50,
    CMD_COLOR_MAGENTA = 51,
    CMD_COLOR_CYAN = 52,
    CMD_OUTLINE_OFF = 53,
    CMD_OUTLINE_ON = 54,
    CMD_FEATHER_VIEW = 55,
    CMD_TOOL_CIRCLE = 56,
    CMD_REGION_SMOOTH = 57,
    CMD_REGION_SHRINK = 58,
    CMD_REGION_GROW = 59,
    CMD_TOOL_SHAPE_8 = 60,
    CMD_TOOL_SHAPE_16 = 61,
    CMD_TOOL_SHAPE_24 = 62,
    CMD_TOOL_SHAPE_32 = 63,
    CMD_TOOL_STROKE = 64,
    CMD_SET_FLAT_RENDER = 65,
    CMD_SET_ALPHA_RENDER = 66,
    CMD_SET_EDGE_BLUR = 67,
    CMD_EDIT_FOREGROUND = 68,
    CMD_EDIT_BACKGROUND = 69,
    CMD_EDIT_SELECTION = 70,
    CMD_UNUSED_71 = 71,
    CMD_HAS_BOTH_MARKERS = 72,
    CMD_PREPARE_CUTOUT = 73,
    CMD_CLEAR_MARKERS = 74,
    CMD_HAS_MARKER = 75,
    CMD_IS_PLAIN_FRAME = 76,
    CMD_GET_FEATHERED_SELECTION = 77,
    CMD_SET_FEATHER_WIDTH = 78,
    CMD_SET_FEATHER_MODE = 79,
    CMD_TOOL_OUTLINE_EDIT0 = 80,
    CMD_TOOL_OUTLINE_EDIT2 = 81,
    CMD_TOOL_OUTLINE_EDIT1 = 82,
    CMD_TOOL_OUTLINE_EDIT3 = 83,
    CMD_TOOL_OUTLINE_DRAW = 84,
    CMD_GET_TOOL_TYPE = 85,
    CMD_GET_COMBINE_MODE = 86,
    CMD_GET_TRACE_MODE = 87,
    CMD_SET_TRACE_MODE = 88,
    CMD_GET_TOLERANCE = 89,
    CMD_SET_TOLERANCE = 90,
    CMD_GET_FUZZY_COLOR = 91,
    CMD_FIRST = CMD_TOOL_RECT,
    CMD_LAST = CMD_GET_FUZZY_COLOR,
};

// The tool number CMD_GET_TOOL_TYPE reports after a selection-tool code; -1 for other codes. Hosts
// compare it to tell which tool button is down.
constexpr LONG ToolTypeOf(LONG code)
{
    switch (code) {
    case CMD_TOOL_RECT:
        return 0;
    case CMD_TOOL_CIRCLE:
        return 1;
    case CMD_TOOL_ELLIPSE:
        return 2;
    case CMD_TOOL_POLYGON:
        return 4;
    case CMD_TOOL_STROKE:
        return 5;
    case CMD_TOOL_TRACE:
        return 6;
    default:
        return code >= CMD_TOOL_SHAPE_8 && code <= CMD_TOOL_SHAPE_32 ? 7 + (code - CMD_TOOL_SHAPE_8) : -1;
    }
}

// DoEffect: effect categories (the same numbers as the editor's EffectCategory) and actions.
enum EffectCategory : SHORT {
    EFFECT_CONTRAST = 0,
    EFFECT_GAMMA = 1,
    EFFECT_COLOR_BALANCE = 2,
    EFFECT_BRIGHTNESS = 3,
    EFFECT_LENS = 4,
    EFFECT_EMBOSS_FILTER = 5,
    EFFECT_FUZZY = 6,
    EFFECT_SPIRAL = 7,
    EFFECT_TWIST = 8,
    EFFECT_WAVE = 9,
    EFFECT_NONE_10 = 10,
    EFFECT_ROTATE_3D = 11,
    EFFECT_DROP = 12,
    EFFECT_LAST = EFFECT_DROP,
};
enum EffectAction : SHORT {
    EFFECT_ACTION_PRESET = 0,
    EFFECT_ACTION_DIALOG = 1,
    EFFECT_ACTION_COLOR = 2,
};

// Region modes of the image document: which region the tools edit.
enum RegionMode : int {
    REGION_SELECTION = 0,
    REGION_FOREGROUND = 1,
    REGION_BACKGROUND = 2,
};

// Combine modes of the selection tools.
enum CombineMode : int {
    COMBINE_NEW = 0,
    COMBINE_ADD = 1,
    COMBINE_SUBTRACT = 2,
};

} // namespace imagectl
