// The quicksort that orders external links and report items by decreasing value. It is not
// stable: its exact moves decide where equal values land, which the stored files keep.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

// Sorts items[lo..hi]; a part that starts at `limit` or beyond is left as the partitions leave
// it: no later move reaches below it, so the items before `limit` are those of the whole sort.
template<typename Item, typename Value>
void descendingQuickSort(std::vector<Item> &items, long lo, long hi, Value &&value, long limit)
{
    while (lo < hi && lo < limit) {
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
                descendingQuickSort(items, lo, j, value, limit);
            lo = i;
        } else {
            if (i < hi)
                descendingQuickSort(items, i, hi, value, limit);
            hi = j;
        }
    }
}

template<typename Item, typename Value>
void descendingQuickSort(std::vector<Item> &items, Value &&value)
{
    if (!items.empty())
        descendingQuickSort(items, 0, static_cast<long>(items.size()) - 1, value, static_cast<long>(items.size()));
}

// Only the first `count` items in their sorted places, the same as after the whole sort.
template<typename Item, typename Value>
void descendingQuickSortFirst(std::vector<Item> &items, std::size_t count, Value &&value)
{
    if (!items.empty())
        descendingQuickSort(items, 0, static_cast<long>(items.size()) - 1, value, static_cast<long>(std::min(count, items.size())));
}
