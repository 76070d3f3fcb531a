#include "editor/velocityLowerBound.h"

#include "editor/knobDrawing.h"

velocityLowerBound::~velocityLowerBound() = default;

void velocityLowerBound::drawRotarySlider (juce::Graphics& g, int, int, int, int,
                                           float sliderPosProportional, float rotaryStartAngle,
                                           float rotaryEndAngle, juce::Slider&)
{
    // The drawing has fixed coordinates, so the bounds passed in are not used.
    knobDrawing::draw (g, knobDrawing::Size::small, sliderPosProportional, rotaryStartAngle, rotaryEndAngle);
}
