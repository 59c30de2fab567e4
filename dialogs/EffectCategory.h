// EffectCategory: the effect categories 0..12 that the gallery shows as variants and that the image
// control's DoEffect takes, with the picture call each variant makes.
#pragma once

#include <array>

#include "platform/Afx.h"

class CDib;

enum EffectCategory {
    effectContrast = 0,
    effectGamma = 1,
    effectColorBalance = 2,
    effectBrightness = 3,
    effectLens = 4,
    effectEmbossFilter = 5,
    effectFuzzy = 6,
    effectSpiral = 7,
    effectTwist = 8,
    effectWave = 9,
    effectRotate = 10,
    effectRotate3D = 11,
    effectDrop = 12,
    effectCategoryCount = 13,
};

// The 2-D rotation's angles in degrees; the control has no entry for them.
extern const std::array<int, 6> kEffectRotateAngles;

// How many variants the category has (0 outside 0..12).
int EffectVariantCount(int category);
// Variant p of the category applied to a picture, as the gallery's thumbnails show it (the
// deformations fill with 255). FALSE when the category or p is out of range or the picture
// refuses the effect.
BOOL ApplyEffectVariant(CDib& dib, int category, int p, COLORREF fuzzyColour);
