// The drawing layer: device contexts, drawing objects, bitmaps and regions.
#pragma once

#include "platform/gdi/GdiDefs.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Dc.h"
