#include "editor/noteLengthSlider.h"

#include "editor/knobDrawing.h"

noteLengthSlider::~noteLengthSlider() = default;

void noteLengthSlider::drawRotarySlider (juce::Graphics& g, int, int, int, int,
                                         float sliderPosProportional, float rotaryStartAngle,
                                         float rotaryEndAngle, juce::Slider&)
{
    // The drawing has fixed coordinates, so the bounds passed in are not used.
    knobDrawing::draw (g, knobDrawing::Size::large, sliderPosProportional, rotaryStartAngle, rotaryEndAngle);
}
