// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_graphics/juce_graphics.h>

// The framework's default typeface, plain, at the given height. JUCE 8 builds
// fonts from FontOptions and deprecates the constructors that are all JUCE 7
// has; both give the same font.
inline juce::Font plainFont (float height)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height));
#else
    return juce::Font (height);
#endif
}
