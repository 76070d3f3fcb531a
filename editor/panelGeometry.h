// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Where things stand on the panel, in the window's pixels. The artwork is
    drawn to these fixed coordinates; the window's zoom scales all of them.
*/
namespace panelGeometry
{
    inline const juce::Rectangle<int> window { 0, 0, 488, 364 };

    /** The orange plate inside the dark brown border. */
    inline const juce::Rectangle<int> plate { 25, 25, 438, 314 };
    constexpr float plateCornerRadius = 19.0f;

    inline const juce::Rectangle<int> seedField { 62, 85, 182, 42 };
    constexpr float seedFieldCornerRadius = 12.0f;

    /** The pitch-class keyboard, and the range keyboards that open over it. */
    inline const juce::Rectangle<int> keyboardArea { 161, 172, 286, 41 };
}
