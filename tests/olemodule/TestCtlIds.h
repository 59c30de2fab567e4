// Identity and interface numbers of the control module built for the tests; the tests call it
// only through these numbers, as a container would.
#pragma once

#include "platform/ole/Guid.h"

namespace testctl {

inline constexpr CLSID CLSID_TestCtl = {
    0x5C1E0A31, 0x7B42, 0x4D19, {0x9A, 0x61, 0x2F, 0x03, 0xC4, 0x8E, 0x51, 0xB7}};
inline constexpr IID IID_DTestCtl = {
    0x5C1E0A32, 0x7B42, 0x4D19, {0x9A, 0x61, 0x2F, 0x03, 0xC4, 0x8E, 0x51, 0xB7}};
inline constexpr IID IID_DTestCtlEvents = {
    0x5C1E0A33, 0x7B42, 0x4D19, {0x9A, 0x61, 0x2F, 0x03, 0xC4, 0x8E, 0x51, 0xB7}};
inline constexpr GUID LIBID_TestCtl = {
    0x5C1E0A34, 0x7B42, 0x4D19, {0x9A, 0x61, 0x2F, 0x03, 0xC4, 0x8E, 0x51, 0xB7}};
inline constexpr const char* kProgID = "Mirovel.TestCtl.1";
constexpr DWORD kMiscStatus = 0x30091;

// Methods (DISPATCH_METHOD).
enum : LONG {
    DISPID_Combine = 1,   // (VTS_I4 x4) -> VT_I4: code * 1000 + p1 + p2 * p3
    DISPID_GetText = 2,   // () -> VT_BSTR
    DISPID_SetText = 3,   // (VTS_BSTR) -> VT_BOOL: TRUE when the text is not empty
    DISPID_Mix = 4,       // (VTS_I2, VTS_R4, VTS_R8, VTS_BOOL) -> VT_R8: (i2 * r4 + r8), negated when flag
    DISPID_GetSize = 5,   // (VTS_PI4, VTS_PI4) -> void: writes 640 and 480
    DISPID_GetBuffer = 6, // () -> VT_I8: address of the control's buffer of kBufferLength LONGs
    DISPID_SumAt = 7,     // (VTS_PTR, VTS_I4 count) -> VT_I4: sum of count LONGs at the address
    DISPID_Touch = 8,     // (VTS_I4) -> VT_I4: stores the value, fires Changed(value, text), returns the
                          // number of Changed events it fired so far
    DISPID_Fail = 9,      // (VTS_I4 code) -> void: raises a dispatch exception with that code
    DISPID_GetValue = 10, // () -> VT_I4: the value last stored by Touch
    DISPID_Echo = 11,     // (VTS_PTR) -> VT_I8: the value unchanged
    DISPID_Short = 12,    // (VTS_I2) -> VT_I2: the value times 2
    DISPID_Pulse = 13,
    DISPID_AppName = 14,    // () -> VT_BSTR: the module object's name
    DISPID_CountCalls = 15, // () -> VT_I4: counts the calls in the module's profile and returns the count //
                            // () -> void: fires ResetViewStatus then Operation
};
// Properties.
enum : LONG {
    DISPID_Zoom = 20,   // VT_R4
    DISPID_Masked = 21, // VT_BOOL
};
// Events.
enum : LONG {
    DISPID_ResetViewStatus = 1, // no parameters
    DISPID_Operation = 2,       // no parameters
    DISPID_Changed = 3,         // (VTS_I4 value, VTS_BSTR text)
};
constexpr int kBufferLength = 4;
// The name the module object gives itself when it starts, and the profile entries it keeps.
constexpr const char* kAppName = "Mirovel Test Controls";
constexpr const char* kStatsSection = "Stats";
constexpr const char* kStartsEntry = "Starts";
constexpr const char* kExitsEntry = "Exits";
constexpr const char* kCallsEntry = "Calls";
// The error code Fail passes through and the description it gives.
constexpr const char* kFailDescription = "test control refused";

} // namespace testctl

// The second class of the module: a control with a window, built on COleControl.
namespace testocx {

inline constexpr CLSID CLSID_TestOcx = {
    0x7A4D2E51, 0x1C3B, 0x4F60, {0x8D, 0x92, 0x0B, 0x5E, 0x44, 0xA1, 0x3C, 0x27}};
inline constexpr IID IID_DTestOcx = {
    0x7A4D2E52, 0x1C3B, 0x4F60, {0x8D, 0x92, 0x0B, 0x5E, 0x44, 0xA1, 0x3C, 0x27}};
inline constexpr IID IID_DTestOcxEvents = {
    0x7A4D2E53, 0x1C3B, 0x4F60, {0x8D, 0x92, 0x0B, 0x5E, 0x44, 0xA1, 0x3C, 0x27}};
inline constexpr const char* kProgID = "Mirovel.TestOcx.1";
// Set client site first, simple frame, inside-out, can't link inside, recompose on resize.
constexpr DWORD kMiscStatus = 0x30091;
constexpr DWORD kStateVersion = 0x00010000;

enum : LONG {
    DISPID_SetColor = 1,       // (VTS_I4 colour) -> void: fires Operation first, then paints in the colour
    DISPID_GetColor = 2,       // () -> VT_I4
    DISPID_SetPixelSize = 3,   // (VTS_I4 cx, VTS_I4 cy) -> void: the extent from a size in pixels
    DISPID_GetFlags = 4,       // () -> VT_I4: kFlag bits
    DISPID_FireMismatched = 5, // () -> void: fires Operation with an argument its declaration lacks
    DISPID_SetSourceFlags = 6, // (VTS_I4) -> void: IMPLTYPEFLAG_ bits the coclass gives its events, module-wide
    DISPID_ClassInfoCalls = 7, // () -> VT_I4: calls of GetClassInfo in the module so far
};
enum : LONG {
    DISPID_Operation = 2, // no parameters
};
enum : LONG {
    kFlagToolBars = 1, // between OnShowToolBars and OnHideToolBars
    kFlagWindow = 2,   // the control has its window
    kFlagSite = 4,     // a client site is set
};

} // namespace testocx
