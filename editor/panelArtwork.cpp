#include "editor/panelArtwork.h"

panelArtwork::panelArtwork() = default;

void panelArtwork::draw (juce::Graphics& g) const
{
    g.setColour (juce::Colour (0xff614124));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 488.0f, 364.0f));

    g.setColour (juce::Colour (0xffcc704b));
    g.fillRoundedRectangle (juce::Rectangle<float> (25.0f, 25.0f, 438.0f, 314.0f), 19.0f);
}
