// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "editor/knobDrawing.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look shared by the four knobs: the knob drawing at one size and no
    text box. Each knob's own look class only chooses the size.
*/
class knobLook : public juce::LookAndFeel_V3
{
public:
    explicit knobLook (knobDrawing::Size drawingSize);
    ~knobLook() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider& slider) override;

private:
    const knobDrawing::Size size;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (knobLook)
};
