// The preset effects DoEffect applies by index, and the constant tables they come from.
#pragma once

#include <array>

#include "platform/base/WinTypes.h"

namespace imagectl {

struct ColorTriple {
    int red, green, blue;
};

// Every (red, green, blue) with components in {-48, 0, 48} but the three grey ones, in lexical order.
extern const std::array<ColorTriple, 24> kColorBalanceTriples;
extern const std::array<int, 12> kBrightnessSteps;
extern const std::array<int, 6> kSpiralAngles;
extern const std::array<int, 6> kRotate3DAngles;

// Which effect entry of the control a preset calls.
enum class EffectKind {
    None,
    Contrast,     // (contrast, 0, 0, colour 0x808080)
    Gamma,        // (gamma, 0, 0)
    ColorBalance, // (red, green, blue)
    Lens,         // (kind, 1, 50)
    Emboss,       // (kind)
    Filter,       // (kind)
    Fuzzy,        // (shape, fuzzy colour, 50)
    Spiral,       // (angle)
    Twist,        // (270, turns, 4, variant)
    Wave,         // (90, waves, 10, variant)
    Rotate3D,     // (angle, 10, variant)
    Drop,         // (0.5, 0.5, 90, size, 20)
};

struct EffectPreset {
    EffectKind kind = EffectKind::None;
    double args[5] = {0, 0, 0, 0, 0};
    COLORREF colour = 0; // contrast's centre colour, or the fuzzy colour
};

// The preset of an effect category and index. FALSE when the category is outside 0..12 or the
// index lies outside the table the category reads.
BOOL MakeEffectPreset(SHORT nType, SHORT nIndex, COLORREF fuzzyColour, EffectPreset* pOut);
// Whether a dialog's initial values for nIndex exist (-1 means none is asked for).
BOOL EffectIndexValid(SHORT nType, SHORT nIndex);

} // namespace imagectl
