// A picture merged over another through a blend: what an image control shows for a blend record
// (the mask stretched over the blend rectangle, its grey level times the opacity as the picture's
// share, nothing of the picture outside the rectangle), for previews of that record.
#pragma once

#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"

// target: the background, 24 bits; picture: 24 bits of the target's size; region (target's size
// or null): where the picture may show; mask: grey, null for a fully open rectangle, stretched
// over rect (target pixels, may reach outside); opacity 0..255. FALSE when the sizes disagree.
BOOL MergeMaskandAlpha(CDib& target, const CDib& picture, const CDibRegion* region, const CDib* mask, int opacity,
                       const RECT& rect);
