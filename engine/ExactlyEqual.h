// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

// Compares two floating-point values for exact equality, on purpose: the
// values compared are exact by construction (a switch that holds 0 or 1, a
// number checked for being whole, a parameter at the end of its range), and
// rounding them to "nearly equal" would change what the plug-in does. Going
// through std::equal_to says so to the compiler's -Wfloat-equal as well.
template <typename Type>
constexpr bool exactlyEqual (Type a, Type b) noexcept
{
    return std::equal_to<Type>() (a, b);
}
