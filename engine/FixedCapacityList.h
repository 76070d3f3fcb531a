// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstddef>

/**
    An ordered list with a fixed capacity, for use on the audio thread.

    It keeps the order of a std::list (appending at the back, removing from
    anywhere keeps the others in order) but stores its elements in place, so
    nothing is allocated or freed once it exists.
*/
template <typename ElementType, size_t capacity>
class FixedCapacityList
{
public:
    size_t size() const noexcept { return numElements; }
    bool empty() const noexcept { return numElements == 0; }
    static constexpr size_t maxSize() noexcept { return capacity; }

    /** Appends an element; returns false, changing nothing, when the list is full. */
    bool push_back (const ElementType& element) noexcept
    {
        if (numElements == capacity)
            return false;

        elements[numElements++] = element;
        return true;
    }

    /** Removes every element for which the predicate is true; the others keep their order. */
    template <typename Predicate>
    void remove_if (Predicate&& shouldRemove) noexcept
    {
        size_t kept = 0;

        for (size_t i = 0; i < numElements; ++i)
            if (! shouldRemove (elements[i]))
                elements[kept++] = elements[i];

        numElements = kept;
    }

    void clear() noexcept { numElements = 0; }

    ElementType* begin() noexcept { return elements.data(); }
    ElementType* end() noexcept { return elements.data() + numElements; }
    const ElementType* begin() const noexcept { return elements.data(); }
    const ElementType* end() const noexcept { return elements.data() + numElements; }

private:
    std::array<ElementType, capacity> elements {};
    size_t numElements = 0;
};
