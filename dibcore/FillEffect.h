// Gradient fills.
#pragma once

#include "platform/base/WinTypes.h"

class CArchive;
class CDC;
class CDib;

// Fill modes and their orientations.
constexpr int FILL_MODE_LINEAR = 0;   // 0 left to right, 1 top to bottom
constexpr int FILL_MODE_DIAGONAL = 1; // 0 from the top-left corner, 1 from the top-right corner
constexpr int FILL_MODE_RADIAL = 2;   // from the centre outwards
constexpr int FILL_MODE_CORNER = 3;   // from a corner: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left

// Fill styles: how the position along the gradient becomes a colour.
constexpr int FILL_STYLE_TWO_COLOURS = 0;  // begin to end
constexpr int FILL_STYLE_RAINBOW = 1;      // the hues, red to violet
constexpr int FILL_STYLE_TO_WHITE = 2;     // begin to white
constexpr int FILL_STYLE_SUNSET = 3;       // orange to purple
constexpr int FILL_STYLE_METAL = 4;        // bands of light and dark grey
constexpr int FILL_STYLE_TO_BLACK = 5;     // begin to black
constexpr int FILL_STYLE_WHITE_PEAK = 6;   // white, begin in the middle, white
constexpr int FILL_STYLE_BLACK_PEAK = 7;   // black, begin in the middle, black
constexpr int FILL_STYLE_WHITE_MIDDLE = 8; // begin, white in the middle, begin

struct _FillEffect {
    COLORREF crBegin;
    COLORREF crEnd;
    int nFillMode;
    int nFillOrientation;
    int nFillStyle;
};
static_assert(sizeof(_FillEffect) == 20, "the gradient record is five 32-bit values");

// Colour of the gradient at point (x, y) of a reference rectangle.
COLORREF GradientColorAt(const _FillEffect& fill, const RECT& reference, double x, double y);
// Fills the pixels of target (picture coordinates, clipped to the picture) with the gradient
// spanning reference. 8-bit grey pictures get the grey level; paletted ones become 24 bits.
BOOL FillGradientPixels(CDib& pic, const _FillEffect& fill, const RECT& target, const RECT& reference);

// Paints the gradient over target (logical units of the context), spanning reference.
void DrawFillEffect(CDC* pDC, RECT target, RECT reference, const _FillEffect* pFill);
// Stores or loads the five values of a gradient record, in their order.
void SerializeFillPar(CArchive& ar, _FillEffect* pFill);
