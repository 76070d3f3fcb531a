// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "editor/guiBounds.h"
#include "editor/windowMenu.h"
#include "engine/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/**
    The plug-in's window. The main panel is laid out for 488 x 364 and keeps
    those bounds; the window's zoom scales it, and the window takes the
    scaled size, which the plug-in wrappers pass on to the host. A host's own
    scale (setScaleFactor) applies on top of the zoom.
*/
class SorvadineAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit SorvadineAudioProcessorEditor (SorvadineAudioProcessor& p);
    ~SorvadineAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void setScaleFactor (float newScale) override;

    /** A right-click on the panel's background opens the window menu. */
    void mouseDown (const juce::MouseEvent& e) override;

    /** Shift+F10 opens the window menu. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** Zooms to the step, or to the largest one that fits the screen. */
    void setZoom (int percent);

    /** As choosing the step in the menu: zooms and remembers the choice. */
    void chooseZoom (int percent);

    int getZoom() const { return zoom; }

    /** The largest step that fits the screen's user area. */
    int largestFittingZoom() const;

    void showWindowMenu (juce::Point<int> where);

    SorvadineAudioProcessor& processorRef;
    guiBounds mainPanel;
    windowMenu menu;

    /** The screen area the window must fit in; the display's user area by default. */
    std::function<juce::Rectangle<int>()> availableArea;

    /** Where the chosen zoom is remembered. */
    juce::File settingsFile;

private:
    int zoom = 100;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvadineAudioProcessorEditor)
};
