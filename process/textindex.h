// An index from texts to numbers that looks texts up by view, without making a string per
// look-up: the keys stay where the caller keeps them (`keyOf(number)` gives one back). Used
// for the tens of millions of occurrence look-ups of a large corpus.
#pragma once

#include <QHashFunctions>
#include <QStringView>
#include <cstdint>
#include <vector>

class TextIndex
{
public:
    // The number stored for `text`, or -1.
    template<typename KeyOf>
    int32_t find(QStringView text, KeyOf &&keyOf) const
    {
        if (m_slots.empty())
            return -1;
        const std::size_t hash = qHash(text);
        for (std::size_t slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
            const int32_t number = m_slots[slot];
            if (number < 0)
                return -1;
            if (m_hashes[slot] == hash && keyOf(number) == text)
                return number;
        }
    }

    // The number stored for `text`; when absent, stores `newNumber` (whose key must then be
    // `text`) and returns it.
    template<typename KeyOf>
    int32_t findOrInsert(QStringView text, int32_t newNumber, KeyOf &&keyOf)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        const std::size_t hash = qHash(text);
        std::size_t slot = hash & m_mask;
        for (;; slot = (slot + 1) & m_mask) {
            const int32_t number = m_slots[slot];
            if (number < 0)
                break;
            if (m_hashes[slot] == hash && keyOf(number) == text)
                return number;
        }
        m_slots[slot] = newNumber;
        m_hashes[slot] = hash;
        ++m_count;
        return newNumber;
    }

private:
    void grow()
    {
        const std::size_t size = m_slots.empty() ? 1024 : m_slots.size() * 2;
        std::vector<int32_t> newSlots(size, -1);
        std::vector<std::size_t> newHashes(size, 0);
        const std::size_t mask = size - 1;
        for (std::size_t old = 0; old < m_slots.size(); ++old) {
            if (m_slots[old] < 0)
                continue;
            std::size_t slot = m_hashes[old] & mask;
            while (newSlots[slot] >= 0)
                slot = (slot + 1) & mask;
            newSlots[slot] = m_slots[old];
            newHashes[slot] = m_hashes[old];
        }
        m_slots.swap(newSlots);
        m_hashes.swap(newHashes);
        m_mask = mask;
    }

    std::vector<int32_t> m_slots;
    std::vector<std::size_t> m_hashes;
    std::size_t m_mask = 0;
    std::size_t m_count = 0;
};
