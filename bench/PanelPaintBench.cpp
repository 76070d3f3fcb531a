#include "editor/guiBounds.h"
#include "editor/panelArtwork.h"
#include "engine/PluginProcessor.h"

#include <benchmark/benchmark.h>

// The cost of painting the main panel into a window-sized image, against a
// baseline of twelve plain opaque rectangle fills (as many fills as the
// artwork makes) covering the same image, measured in the same run.

namespace
{
    void startFramework()
    {
        static juce::ScopedJuceInitialiser_GUI framework;
    }

    juce::Image panelImage()
    {
        return juce::Image (juce::Image::ARGB, 488, 364, true);
    }

    void BM_TwelveRectangleFills (benchmark::State& state)
    {
        startFramework();
        auto image = panelImage();
        juce::Graphics g (image);
        const juce::Colour colours[] = { juce::Colour (0xff614124), juce::Colour (0xffcc704b), juce::Colour (0xffe8c07d) };

        for (auto _ : state)
        {
            for (int i = 0; i < 12; ++i)
            {
                g.setColour (colours[i % 3]);
                g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 488.0f, 364.0f));
            }

            benchmark::DoNotOptimize (image.getPixelAt (200, 200));
        }
    }

    void BM_ArtworkDraw (benchmark::State& state)
    {
        startFramework();
        auto image = panelImage();
        juce::Graphics g (image);
        const panelArtwork artwork;

        for (auto _ : state)
        {
            artwork.draw (g);
            benchmark::DoNotOptimize (image.getPixelAt (200, 200));
        }
    }

    void BM_PanelPaint (benchmark::State& state)
    {
        startFramework();
        SorvadineAudioProcessor processor;
        guiBounds mainPanel (processor.parameters);
        mainPanel.setBounds (0, 0, 488, 364);

        auto image = panelImage();
        juce::Graphics g (image);

        for (auto _ : state)
        {
            mainPanel.paint (g);
            benchmark::DoNotOptimize (image.getPixelAt (200, 200));
        }
    }

    // The panel together with every widget on it, as the window shows it.
    void BM_PanelPaintEntireComponent (benchmark::State& state)
    {
        startFramework();
        SorvadineAudioProcessor processor;
        guiBounds mainPanel (processor.parameters);
        mainPanel.setBounds (0, 0, 488, 364);

        auto image = panelImage();
        juce::Graphics g (image);

        for (auto _ : state)
        {
            mainPanel.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (200, 200));
        }
    }
}

BENCHMARK (BM_TwelveRectangleFills);
BENCHMARK (BM_ArtworkDraw);
BENCHMARK (BM_PanelPaint);
BENCHMARK (BM_PanelPaintEntireComponent);
