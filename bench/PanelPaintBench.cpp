// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/guiBounds.h"
#include "editor/palette.h"
#include "editor/panelArtwork.h"
#include "editor/panelGeometry.h"
#include "engine/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <vector>

// The cost of painting the main panel into a window-sized image, against a
// baseline of twelve plain opaque rectangle fills, as many fills as the
// artwork makes and each over the bounds of one of its shapes, so that both
// cover about the same pixels and differ only in the shapes' outlines.
//
// Each benchmark holds the framework for its own run: one kept in a static
// would be shut down after the framework's own statics are gone.

namespace
{

    juce::Image panelImage()
    {
        return juce::Image (juce::Image::ARGB, panelGeometry::window.getWidth(), panelGeometry::window.getHeight(), true);
    }

    void BM_TwelveRectangleFills (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI framework;
        auto image = panelImage();
        juce::Graphics g (image);

        std::vector<juce::Rectangle<float>> shapes { panelGeometry::window.toFloat(),
                                                     panelGeometry::plate.toFloat(),
                                                     panelGeometry::seedField.toFloat() };

        for (int c = 0; c <= (int) panelArtwork::caption::notesPerSecond; ++c)
            shapes.push_back (panelArtwork().getCaptionPath ((panelArtwork::caption) c).getBounds());

        const juce::Colour colours[] = { palette::darkBrown, palette::orange, palette::sand };

        for (auto _ : state)
        {
            for (size_t i = 0; i < shapes.size(); ++i)
            {
                g.setColour (colours[i % 3]);
                g.fillRect (shapes[i]);
            }

            benchmark::DoNotOptimize (image.getPixelAt (200, 200));
        }
    }

    void BM_ArtworkDraw (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI framework;
        auto image = panelImage();
        juce::Graphics g (image);
        const panelArtwork artwork;

        for (auto _ : state)
        {
            artwork.draw (g);
            benchmark::DoNotOptimize (image.getPixelAt (200, 200));
        }
    }

    // A panel on a fresh processor, painted into the image once per iteration.
    template <typename PaintFunction>
    void paintPanelRepeatedly (benchmark::State& state, PaintFunction&& paint)
    {
        juce::ScopedJuceInitialiser_GUI framework;
        SorvadineAudioProcessor processor;
        guiBounds mainPanel (processor.parameters);
        mainPanel.setBounds (panelGeometry::window);

        auto image = panelImage();
        juce::Graphics g (image);

        for (auto _ : state)
        {
            paint (mainPanel, g);
            benchmark::DoNotOptimize (image.getPixelAt (200, 200));
        }
    }

    void BM_PanelPaint (benchmark::State& state)
    {
        paintPanelRepeatedly (state, [] (guiBounds& panel, juce::Graphics& g)
                              { panel.paint (g); });
    }

    // The panel together with every widget on it, as the window shows it.
    void BM_PanelPaintEntireComponent (benchmark::State& state)
    {
        paintPanelRepeatedly (state, [] (guiBounds& panel, juce::Graphics& g)
                              { panel.paintEntireComponent (g, false); });
    }
}

BENCHMARK (BM_TwelveRectangleFills);
BENCHMARK (BM_ArtworkDraw);
BENCHMARK (BM_PanelPaint);
BENCHMARK (BM_PanelPaintEntireComponent);
