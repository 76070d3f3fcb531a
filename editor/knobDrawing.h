// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The vector drawing behind the four rotary knobs: a sand rim and an orange
    face, both circular sectors notched at the bottom, and a dark brown
    capsule pointer that turns with the value.

    It comes in two sizes. The geometry is fixed, in the knob's own pixels,
    so the bounds that the slider passes to its look are not used.
*/
class knobDrawing
{
public:
    enum class Size
    {
        large, // 76 x 63 knobs
        small // 45 x 37 knobs
    };

    /** Draws the whole knob; the pointer stands at
        rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle).
    */
    static void draw (juce::Graphics& g, Size size, float sliderPosProportional,
                      float rotaryStartAngle, float rotaryEndAngle);

    /** The sector of the given radius about the large knob's centre, scaled
        for the size: an arc of eight cubic segments from 150 to -150 degrees,
        closed through the centre.
    */
    static juce::Path sector (Size size, float radius);
};
