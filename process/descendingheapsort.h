// The descending heap sort of dictionaries, pair tables and attraction records. Its exact
// sequence of moves decides the order of equal keys, and with it the descriptor numbers, the
// pair order and so the clusters: no other sort may stand in for it.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// Sorts positions 1..items.size()-1 by decreasing key(item); position 0 is left alone.
template<typename Item, typename Key>
void descendingHeapSort(std::vector<Item> &items, Key &&key)
{
    if (items.size() < 3)
        return;
    std::size_t l = (items.size() - 1) / 2 + 1;
    std::size_t r = items.size() - 1;
    for (;;) {
        Item held;
        if (l > 1) {
            --l;
            held = std::move(items[l]);
        } else {
            held = std::move(items[r]);
            items[r] = std::move(items[1]);
            if (r == 2) {
                items[1] = std::move(held);
                return;
            }
            --r;
        }
        std::size_t h = l;
        while (2 * h <= r) {
            std::size_t c = 2 * h;
            if (c != r && key(items[c + 1]) < key(items[c]))
                ++c;
            items[h] = std::move(items[c]);
            h = c;
        }
        const auto heldKey = key(held);
        while (h != l && heldKey < key(items[h / 2])) {
            items[h] = std::move(items[h / 2]);
            h /= 2;
        }
        items[h] = std::move(held);
    }
}
