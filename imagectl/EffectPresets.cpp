/*
 * Turns an effect category and a variant number into a ready call: the entry, its numeric
 * arguments and, for contrast and fuzzy, a colour. Both public functions check against the same
 * per-category counts. An accepted number is then looked up in a constant table or worked out by a
 * small formula.
 */
#include "imagectl/EffectPresets.h"

#include "imagectl/ImageCommands.h"

namespace imagectl {

namespace {
constexpr int kPresetBalanceStep = 48;
constexpr std::array<ColorTriple, 24> MakeColorBalanceTriples()
{
    std::array<ColorTriple, 24> out{};
    const int levels[3] = {-kPresetBalanceStep, 0, kPresetBalanceStep};
    size_t n = 0;
    // Three levels per component give 27 triples. The test drops the three with equal components,
    // which leaves exactly the 24 slots of the array; a fourth level would overrun it.
    for (int r : levels)
        for (int g : levels)
            for (int b : levels)
                if (!(r == g && g == b))
                    out[n++] = {r, g, b};
    return out;
}
constexpr COLORREF kPresetContrastCentre = 0x808080;
constexpr double kPresetFuzzyAmount = 50;
} // namespace

const std::array<ColorTriple, 24> kColorBalanceTriples = MakeColorBalanceTriples();
const std::array<int, 12> kBrightnessSteps = {-60, -50, -40, -30, -20, -10, 10, 20, 30, 40, 50, 60};
const std::array<int, 6> kSpiralAngles = {-120, -240, -360, 120, 240, 360};
const std::array<int, 6> kRotate3DAngles = {60, 300, 300, 60, 120, 240};

namespace {
template <typename Table> bool PresetInTable(const Table& t, int i)
{
    // The sign is tested before the cast, because a negative index would become a huge size_t.
    return i >= 0 && static_cast<size_t>(i) < t.size();
}
// How many variants each category has, 0..12: the categories without a table of their own
// take their presets from these ranges.
constexpr std::array<int, EFFECT_LAST + 1> kVariantCounts = {8, 9, 24, 12, 6, 12, 6, 6, 6, 6, 6, 6, 6};
bool VariantInRange(SHORT nType, int i)
{
    return nType >= 0 && nType <= EFFECT_LAST && i >= 0 && i < kVariantCounts[static_cast<size_t>(nType)];
}
} // namespace

BOOL EffectIndexValid(SHORT nType, SHORT nIndex)
{
    // -1 passes whatever the category is, since nType is not looked at here.
    if (nIndex == -1)
        return TRUE;
    return VariantInRange(nType, nIndex);
}

BOOL MakeEffectPreset(SHORT nType, SHORT nIndex, COLORREF fuzzyColour, EffectPreset* pOut)
{
    if (nType < 0 || nType > EFFECT_LAST || !pOut || !VariantInRange(nType, nIndex))
        return FALSE;
    const int i = nIndex;
    // Built in a local and copied out at the end, so a FALSE return leaves *pOut untouched.
    EffectPreset p;
    // Fills the arguments from the front; those not given keep the 0 from EffectPreset. There are
    // five slots, and the drop's list uses them all.
    auto set = [&p](EffectKind k, std::initializer_list<double> a) {
        p.kind = k;
        size_t n = 0;
        for (double v : a)
            p.args[n++] = v;
    };
    switch (nType) {
    // Quarter steps: index 0 gives 0.25, index 3 gives 1.0 and index 7 gives 2.0.
    case EFFECT_CONTRAST:
        set(EffectKind::Contrast, {(i + 1) / 4.0, 0.0, 0.0});
        p.colour = kPresetContrastCentre;
        break;
    case EFFECT_GAMMA:
        set(EffectKind::Gamma, {static_cast<double>(i * 10 + 15), 0, 0});
        break;
    case EFFECT_COLOR_BALANCE: {
        if (!PresetInTable(kColorBalanceTriples, i))
            return FALSE;
        const ColorTriple& t = kColorBalanceTriples[static_cast<size_t>(i)];
        set(EffectKind::ColorBalance,
            {static_cast<double>(t.red), static_cast<double>(t.green), static_cast<double>(t.blue)});
        break;
    }
    case EFFECT_BRIGHTNESS: {
        if (!PresetInTable(kBrightnessSteps, i))
            return FALSE;
        const double s = kBrightnessSteps[static_cast<size_t>(i)];
        set(EffectKind::ColorBalance, {s, s, s});
        break;
    }
    case EFFECT_LENS:
        set(EffectKind::Lens, {static_cast<double>(i + 1), 1, 50});
        break;
    case EFFECT_EMBOSS_FILTER:
        // Two effects share the category: 0..5 become emboss kinds 1..6 and 6..11 filter kinds
        // 1..6, so index 8 is filter 3.
        if (i < 6)
            set(EffectKind::Emboss, {static_cast<double>(i + 1)});
        else
            set(EffectKind::Filter, {static_cast<double>(i - 5)});
        break;
    case EFFECT_FUZZY:
        set(EffectKind::Fuzzy, {static_cast<double>(i), kPresetFuzzyAmount});
        p.colour = fuzzyColour;
        break;
    case EFFECT_SPIRAL:
        if (!PresetInTable(kSpiralAngles, i))
            return FALSE;
        set(EffectKind::Spiral, {static_cast<double>(kSpiralAngles[static_cast<size_t>(i)])});
        break;
    // Three strengths in each of two variants: index 4 gives 4 % 3 + 1 = 2 turns in variant 4 / 3
    // = 1.
    case EFFECT_TWIST:
        set(EffectKind::Twist, {270, static_cast<double>(i % 3 + 1), 4, static_cast<double>(i / 3)});
        break;
    case EFFECT_WAVE:
        set(EffectKind::Wave, {90, static_cast<double>((i % 3) * 2 + 2), 10, static_cast<double>(i / 3)});
        break;
    case EFFECT_ROTATE_3D:
        if (!PresetInTable(kRotate3DAngles, i))
            return FALSE;
        set(EffectKind::Rotate3D,
            {static_cast<double>(kRotate3DAngles[static_cast<size_t>(i)]), 10, static_cast<double>(i / 2)});
        break;
    case EFFECT_DROP:
        set(EffectKind::Drop, {0.5, 0.5, 90, static_cast<double>(i * 4 + 1), 20});
        break;
    default: // 10 applies nothing
        break;
    }
    *pOut = p;
    return TRUE;
}

} // namespace imagectl
