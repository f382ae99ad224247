// The quicksort that orders external links and report items by decreasing value. It is not
// stable: its exact moves decide where equal values land, which the stored files keep.
#pragma once

#include <utility>
#include <vector>

template<typename Item, typename Value>
void descendingQuickSort(std::vector<Item> &items, long lo, long hi, Value &&value)
{
    while (lo < hi) {
        const auto pivot = value(items[(lo + hi) / 2]);
        long i = lo;
        long j = hi;
        do {
            while (value(items[i]) > pivot)
                ++i;
            while (value(items[j]) < pivot)
                --j;
            if (i <= j) {
                std::swap(items[i], items[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        // Recurse into the smaller side, loop on the larger: same result, bounded stack.
        if (j - lo < hi - i) {
            if (lo < j)
                descendingQuickSort(items, lo, j, value);
            lo = i;
        } else {
            if (i < hi)
                descendingQuickSort(items, i, hi, value);
            hi = j;
        }
    }
}

template<typename Item, typename Value>
void descendingQuickSort(std::vector<Item> &items, Value &&value)
{
    if (!items.empty())
        descendingQuickSort(items, 0, static_cast<long>(items.size()) - 1, value);
}
