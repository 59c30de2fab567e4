/*
 * Scales an integer by a fraction, working on unsigned magnitudes and putting the sign back last,
 * so both signs round alike.
 */
#include "platform/base/WinTypes.h"

#include <cstdlib>
#include <limits>

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    long long num = static_cast<long long>(a) * b;
    long long den = c;
    bool negative = (num < 0) != (den < 0);
    unsigned long long n = static_cast<unsigned long long>(num < 0 ? -num : num);
    unsigned long long d = static_cast<unsigned long long>(den < 0 ? -den : den);
    // 5 × 1 / 2 gives (5 + 1) / 2 = 3, and -5 gives -3.
    unsigned long long q = (n + d / 2) / d;  // half away from zero
    // A negative result may reach 2147483648, one more than a positive one.
    if (q > static_cast<unsigned long long>(std::numeric_limits<int>::max()) + (negative ? 1u : 0u))
        return -1;
    long long r = negative ? -static_cast<long long>(q) : static_cast<long long>(q);
    return static_cast<int>(r);
}
