/*
 * Sorts strings in place by quicksort, ordering them through a replaceable comparison; without
 * one, or with an empty array, nothing moves.
 */
#include "browser/SortStringArray.h"

#include <strings.h>

void CSortStringArray::Swap(INT_PTR a, INT_PTR b)
{
    CString t = ElementAt(a);
    ElementAt(a) = ElementAt(b);
    ElementAt(b) = t;
}

void CSortStringArray::Sort(INT_PTR first, INT_PTR last)
{
    if (GetSize() == 0 || !m_compare)
        return;
    if (last == -1)
        last = GetUpperBound();
    if (last - first <= 0)
        return;
    if (last - first == 1) {
        if (m_compare(ElementAt(last), ElementAt(first)) < 0)
            Swap(first, last);
        return;
    }
    Swap((first + last) / 2, first);
    INT_PTR m = first;
    // After each step, first + 1 to m hold what sorts before the pivot at first, and m + 1 to i
    // hold the rest; the swap after the loop puts the pivot between them.
    for (INT_PTR i = first + 1; i <= last; ++i)
        if (m_compare(ElementAt(i), ElementAt(first)) < 0)
            Swap(i, ++m);
    Swap(first, m);
    if (first < m)
        Sort(first, m - 1);
    if (m < last)
        Sort(m + 1, last);
}

int CSortStringArray::CompareNoCase(const CString& a, const CString& b)
{
    return ::strcasecmp(a.GetString(), b.GetString());
}
