/*
 * Pins down the integer helpers of the base types: how MulDiv rounds and fails, the byte order of
 * a packed colour, the signed halves of a packed position and the rounding of a row of bits up to
 * whole 32-bit units.
 */
#include <gtest/gtest.h>

#include "platform/base/WinTypes.h"

TEST(MulDiv, RoundsHalfAwayFromZeroAndRejectsZeroDivisor)
{
    struct Case {
        int a, b, c, expected;
    } cases[] = {
        {10, 10, 3, 33},          // 33.33
        {5, 1, 2, 3},             // 2.5 rounds up
        {-5, 1, 2, -3},           // -2.5 rounds away from zero
        {5, -1, 2, -3},
        {-5, -1, 2, 3},
        {7, 1, -2, -4},           // 3.5 with a negative divisor
        {100, 96, 100, 96},
        {1, 1, 0, -1},            // zero divisor
        {0, 12345, 7, 0},
        {2000000000, 2, 2, 2000000000},   // 64-bit product
        {2000000000, 4, 2, -1},           // result too big for 32 bits
        {-2147483647 - 1, 1, 1, -2147483647 - 1},
        {1, 1, 3, 0},             // 0.33
        {2, 1, 3, 1},             // 0.67
    };
    for (const Case& k : cases)
        EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.expected) << k.a << "*" << k.b << "/" << k.c;
}

TEST(WinTypes, ColourAndWordHelpers)
{
    COLORREF c = RGB(1, 2, 3);
    // Red sits in the lowest byte, so the hexadecimal digits read blue, green, red.
    EXPECT_EQ(c, 0x030201u);
    EXPECT_EQ(GetRValue(c), 1);
    EXPECT_EQ(GetGValue(c), 2);
    EXPECT_EQ(GetBValue(c), 3);
    LPARAM lp = MAKELPARAM(static_cast<WORD>(-5), 7);
    EXPECT_EQ(GET_X_LPARAM(lp), -5);
    EXPECT_EQ(GET_Y_LPARAM(lp), 7);
    // 72 bits round up to 96, which is 12 bytes; 33 bits round up to 64, which is 8.
    EXPECT_EQ(WIDTHBYTES(3 * 24), 12u);
    EXPECT_EQ(WIDTHBYTES(33), 8u);
    EXPECT_EQ(sizeof(WPARAM), sizeof(void*));
}
