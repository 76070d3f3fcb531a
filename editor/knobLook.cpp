// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/knobLook.h"

knobLook::knobLook (knobDrawing::Size drawingSize)
    : size (drawingSize)
{
}

knobLook::~knobLook() = default;

void knobLook::drawRotarySlider (juce::Graphics& g, int, int, int, int,
                                 float sliderPosProportional, float rotaryStartAngle,
                                 float rotaryEndAngle, juce::Slider&)
{
    // The drawing has fixed coordinates, so the bounds passed in are not used.
    knobDrawing::draw (g, size, sliderPosProportional, rotaryStartAngle, rotaryEndAngle);
}
