// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_graphics/juce_graphics.h>

/** The panel's colours; every widget and the artwork take them from here. */
namespace palette
{
    inline const juce::Colour darkBrown { 0xff614124 };
    inline const juce::Colour orange { 0xffcc704b };
    inline const juce::Colour sand { 0xffe8c07d };
    inline const juce::Colour paleSand { 0xffeed2a2 };
    inline const juce::Colour sageGreen { 0xff9fc088 };
    inline const juce::Colour mintGreen { 0xff7bbc8b };

    /** Drawn at a quarter opacity under the note selectors. */
    inline const juce::Colour shadow { 0xff000000 };
}
