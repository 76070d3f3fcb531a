#pragma once

#include <juce_graphics/juce_graphics.h>

/** The fixed vector artwork under the main panel's widgets: background, panel,
    seed field backing, captions and the two-layer title.

    It reads nothing that can change, so the lettering paths are built once, when
    the artwork is constructed, and every draw only fills them.
*/
class panelArtwork
{
public:
    panelArtwork();

    /** Draws the artwork in panel pixels, whatever the size of the component. */
    void draw (juce::Graphics& g) const;

private:
    JUCE_LEAK_DETECTOR (panelArtwork)
};
