// The drawing layer: device contexts, drawing objects, bitmaps and regions.
#pragma once

#include "platform/gdi/GdiDefs.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Dc.h"

// Makes the toolkit's application object when the process has none yet (tests and tools that
// draw text without windows); call it from the main thread. TRUE when one exists afterwards.
BOOL MvEnsureGuiApplication();
