// The error the cut-out code raises: a typed exception carrying the failing function's message text.
#pragma once

#include <stdexcept>

class CCutoutError : public std::runtime_error {
public:
    explicit CCutoutError(const char* text) : std::runtime_error(text) {}
};
