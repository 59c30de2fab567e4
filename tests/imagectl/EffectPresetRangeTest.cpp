#include <gtest/gtest.h>

#include "imagectl/EffectPresets.h"

namespace ic = imagectl;

// Every category takes as many presets as it has variants; an index outside them applies nothing.
TEST(ImageEffectPresets, IndexesFollowEachCategorysVariantCount)
{
    const int counts[13] = {8, 9, 24, 12, 6, 12, 6, 6, 6, 6, 6, 6, 6};
    for (SHORT type = 0; type < 13; ++type) {
        SCOPED_TRACE(type);
        const SHORT n = static_cast<SHORT>(counts[type]);
        ic::EffectPreset p;
        EXPECT_TRUE(ic::MakeEffectPreset(type, 0, 0, &p));
        EXPECT_TRUE(ic::MakeEffectPreset(type, static_cast<SHORT>(n - 1), 0, &p));
        EXPECT_FALSE(ic::MakeEffectPreset(type, n, 0, &p));
        EXPECT_FALSE(ic::MakeEffectPreset(type, -1, 0, &p));
        EXPECT_FALSE(ic::MakeEffectPreset(type, 32767, 0, &p));
        EXPECT_TRUE(ic::EffectIndexValid(type, -1));
        EXPECT_TRUE(ic::EffectIndexValid(type, static_cast<SHORT>(n - 1)));
        EXPECT_FALSE(ic::EffectIndexValid(type, n));
        EXPECT_FALSE(ic::EffectIndexValid(type, -2));
    }
    // The last emboss-and-filter preset is filter 6, the last gamma one 95.
    ic::EffectPreset p;
    ASSERT_TRUE(ic::MakeEffectPreset(5, 11, 0, &p));
    EXPECT_EQ(ic::EffectKind::Filter, p.kind);
    EXPECT_DOUBLE_EQ(6, p.args[0]);
    ASSERT_TRUE(ic::MakeEffectPreset(1, 8, 0, &p));
    EXPECT_DOUBLE_EQ(95, p.args[0]);
}
