// The cut-out on photographs whose subject's true outline is known: how near the strokes a user
// paints come to it.
#include <gtest/gtest.h>

#include "cutout/CutoutEngine.h"
#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"
#include "tests/common/TruthPhotos.h"

#include <cstdio>
#include <string>

namespace cutoutphoto {

// The cut-out's intersection over union with the true subject; -1 when nothing was cut out.
double CutoutIoU(const truthphoto::Photo& p, int borderBand, CDibRegion* fore, CDibRegion* back)
{
    CCutoutEngine engine;
    engine.SetBorderBand(borderBand);
    CDib copy;
    EXPECT_TRUE(copy.CopyDib(p.picture.get()));
    if (!engine.Cutout(&copy, fore, back))
        return -1.0;
    return truthphoto::IoU(p, [&](int x, int y) {
        return copy.m_pBits[static_cast<size_t>(y) * copy.GetLineBytes() + x] == 0;
    });
}

} // namespace cutoutphoto

// Every subject lies clear of the edge. The border counts as background where the user painted
// none, and its colours join the background's where the user did: on every photo one stroke does
// what two did before (within 0.03), and two strokes lose nothing by it.
TEST(CutoutPhoto, TheBorderStandsInForTheBackgroundStrokes)
{
    using cutoutphoto::CutoutIoU;
    double oneSum = 0, twoSum = 0;
    std::printf("IoU against the true subject: one Keep cross; Keep loop inside + Remove loop outside\n");
    std::printf("%-14s %12s %12s %12s %12s\n", "photo", "1 stroke", "1 + border", "2 strokes", "2 + border");
    for (const std::string& name : truthphoto::Names()) {
        truthphoto::Photo p;
        ASSERT_TRUE(truthphoto::Load(name, p)) << name;
        const truthphoto::Strokes s = truthphoto::PaintStrokes(p);
        const int band = CCutoutEngine::kBorderBand;
        const double oneBefore = CutoutIoU(p, 0, s.cross.get(), nullptr);
        const double oneAfter = CutoutIoU(p, band, s.cross.get(), nullptr);
        const double twoBefore = CutoutIoU(p, 0, s.keepLoop.get(), s.removeLoop.get());
        const double twoAfter = CutoutIoU(p, band, s.keepLoop.get(), s.removeLoop.get());
        std::printf("%-14s %12.3f %12.3f %12.3f %12.3f\n", name.c_str(), oneBefore, oneAfter, twoBefore, twoAfter);
        EXPECT_EQ(oneBefore, -1.0) << name << ": without the border one stroke cut something out";
        EXPECT_GT(oneAfter, 0.5) << name << ": one stroke does not cut the subject out";
        EXPECT_GE(oneAfter, twoBefore - 0.03) << name << ": one stroke falls short of two";
        EXPECT_GE(twoAfter, twoBefore) << name;
        oneSum += oneAfter;
        twoSum += twoBefore;
    }
    const double n = static_cast<double>(truthphoto::Names().size());
    std::printf("%-14s %12s %12.3f %12.3f\n", "mean", "", oneSum / n, twoSum / n);
}
