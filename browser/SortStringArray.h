// A string array with its own quicksort by a compare function, for folder listings.
#pragma once

#include "platform/Afx.h"

class CSortStringArray : public CArray<CString, const CString&> {
public:
    using CompareFunc = int (*)(const CString& a, const CString& b);

    CSortStringArray() = default;
    void SetCompareFunc(CompareFunc compare) { m_compare = compare; }
    // Exchanges two elements; no bounds check.
    void Swap(INT_PTR a, INT_PTR b);
    // Quicksort of [first, last] with the middle element as pivot (not stable); last -1 means the
    // upper bound. Needs a compare function.
    void Sort(INT_PTR first = 0, INT_PTR last = -1);

    // _stricmp of the two strings: ascending, ignoring case.
    static int CompareNoCase(const CString& a, const CString& b);

private:
    CompareFunc m_compare = nullptr;
};
