/*
 * Checks that a default-constructed context can become a memory context compatible with the
 * screen.
 */
#include <gtest/gtest.h>
#include "platform/gdi/Gdi.h"
TEST(GdiSmoke, Builds) { CDC dc; EXPECT_TRUE(dc.CreateCompatibleDC(nullptr)); }
