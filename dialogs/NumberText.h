// A field's whole text as a number, as the dialogs read what is being typed.
#pragma once

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/Afx.h"

namespace dialognumbers {

// False while the text is empty, a lone sign, not a number or not finite; trailing spaces pass.
inline bool ParseNumber(const CString& text, double& value)
{
    const char* s = text.GetString();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s, &end);
    if (end == s || errno != 0)
        return false;
    while (*end == ' ')
        ++end;
    if (*end != '\0' || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

} // namespace dialognumbers
