#include "editor/velocityUpperBound.h"

#include "editor/knobDrawing.h"

velocityUpperBound::~velocityUpperBound() = default;

void velocityUpperBound::drawRotarySlider (juce::Graphics& g, int, int, int, int,
                                           float sliderPosProportional, float rotaryStartAngle,
                                           float rotaryEndAngle, juce::Slider&)
{
    // The drawing has fixed coordinates, so the bounds passed in are not used.
    knobDrawing::draw (g, knobDrawing::Size::small, sliderPosProportional, rotaryStartAngle, rotaryEndAngle);
}
