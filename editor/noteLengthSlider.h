#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the note-length knob: the large knob drawing, no text. */
class noteLengthSlider : public juce::LookAndFeel_V3
{
public:
    noteLengthSlider() = default;
    ~noteLengthSlider() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider& slider) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (noteLengthSlider)
};
