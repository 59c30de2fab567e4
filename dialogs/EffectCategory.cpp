// The presets are the control's own table, compiled into the editor too: the gallery's variants
// and the control's DoEffect cannot drift apart.
#include "dialogs/EffectCategory.h"

#include "dibcore/Dib.h"
#include "imagectl/EffectPresets.cpp"

namespace effectcategory {
namespace {
// Bounds the count below should a category accept every number.
constexpr int kMaxVariants = 64;
constexpr BYTE kDeformFill = 255;
constexpr int kEmbossDepth = 3;
constexpr int kFilterPasses = 1;
constexpr double kRadiansPerDegree = 3.1415927 / 180;
} // namespace
} // namespace effectcategory

// In degrees; the position is the variant number, so variant 3 turns by -20.
const std::array<int, 6> kEffectRotateAngles = {20, 45, 60, -20, -45, -60};

// Counts by asking for presets 0, 1, 2 and so on until one is refused, so a category's variants
// must be numbered without gaps. The colour does not matter here and is passed as 0.
int EffectVariantCount(int category)
{
    imagectl::EffectPreset preset;
    int n = 0;
    while (n < effectcategory::kMaxVariants &&
           imagectl::MakeEffectPreset(static_cast<SHORT>(category), static_cast<SHORT>(n), 0, &preset))
        ++n;
    return n;
}

BOOL ApplyEffectVariant(CDib& dib, int category, int p, COLORREF fuzzyColour)
{
    using namespace effectcategory;
    using imagectl::EffectKind;
    imagectl::EffectPreset e;
    if (!imagectl::MakeEffectPreset(static_cast<SHORT>(category), static_cast<SHORT>(p), fuzzyColour, &e))
        return FALSE;
    const double* a = e.args;
    // Preset arguments are stored as doubles; these helpers truncate toward zero, so 2.9 would
    // become 2.
    auto i = [a](int n) { return static_cast<int>(a[n]); };
    auto l = [a](int n) { return static_cast<long>(a[n]); };
    switch (e.kind) {
    case EffectKind::Contrast:
        return dib.Contrast(a[0], a[1], a[2], e.colour);
    case EffectKind::Gamma:
        return dib.Gramma(i(0), i(1), i(2));
    case EffectKind::ColorBalance:
        return dib.ColorBalana(i(0), i(1), i(2));
    case EffectKind::Lens:
        return dib.LensEffect(i(0), i(1), i(2));
    case EffectKind::Emboss:
        return dib.DoEmboss(i(0), kEmbossDepth);
    case EffectKind::Filter:
        return dib.DoFilter(i(0), kFilterPasses);
    case EffectKind::Fuzzy:
        // The arguments are taken in reverse order: the second comes before the first.
        return dib.Fuzzy(e.colour, i(1), i(0));
    case EffectKind::Spiral:
        return dib.Spiral(a[0], kDeformFill);
    case EffectKind::Twist:
        return dib.Twist(l(0), a[1], l(2), i(3), kDeformFill);
    case EffectKind::Wave:
        return dib.Wave(l(0), a[1], l(2), i(3), kDeformFill);
    case EffectKind::Rotate3D:
        return dib.Rotate3D(a[0], l(1), i(2), kDeformFill);
    case EffectKind::Drop:
        return dib.Drop(a[0], a[1], l(2), l(3), l(4));
    case EffectKind::None:
        break;
    }
    // Rotation has no effect kind of its own: its preset falls through as None and the angle comes
    // from the table. Variant 1 is 45 degrees, about 0.785 radians. A None preset in another
    // category, or a number beyond the table, returns FALSE with the picture unchanged.
    if (category == effectRotate && p >= 0 && static_cast<size_t>(p) < kEffectRotateAngles.size())
        return dib.Rotate(kEffectRotateAngles[static_cast<size_t>(p)] * kRadiansPerDegree, kDeformFill);
    return FALSE;
}
