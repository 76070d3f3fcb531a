// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Draws numbered callouts onto a screenshot of the Standalone's window, for
// the manual's picture of the window (docs/sorvadine-annotated.png, made by
// tools/annotated-screenshot.sh). The widgets' places come from a real
// editor's component tree, laid out here, so the callouts follow the editor
// when it changes; the screenshot shows the real window.
//
//   sorvadine-annotate-window <screenshot.png> <out.png>

#include "editor/PluginEditor.h"
#include "editor/palette.h"
#include "editor/plainFont.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <vector>

namespace
{
    constexpr float radius = 9.0f;
    // Each circle stands this far beside its widget, with a leader line across
    // the gap; further out only when the nearer places are taken.
    constexpr std::array<float, 4> distances { 3.0f, 6.0f, 12.0f, 20.0f };

    /** Where the editor is in the screenshot: the bounding box of its dark
    brown border, which only the editor has. */
    juce::Rectangle<int> findEditor (const juce::Image& shot)
    {
        const juce::Image::BitmapData pixels (shot, juce::Image::BitmapData::readOnly);
        int left = shot.getWidth(), top = shot.getHeight(), right = -1, bottom = -1;

        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
                if (pixels.getPixelColour (x, y).withAlpha ((juce::uint8) 0xff) == palette::darkBrown)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }

        return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
    }

    struct callout
    {
        juce::Point<float> centre;
        juce::Line<float> leader;
    };

    /** The first free place beside the widget: left of it, above, right, below,
    nearest first. Free means inside the editor and clear of every widget,
    caption and callout placed so far. */
    std::optional<callout> placeBeside (juce::Rectangle<float> widget,
                                        juce::Rectangle<float> editor,
                                        const std::vector<juce::Rectangle<float>>& taken)
    {
        for (auto d : distances)
        {
            const auto offset = d + radius;
            const std::array<callout, 4> candidates {
                callout { { widget.getX() - offset, widget.getCentreY() },
                          { widget.getX() - d, widget.getCentreY(), widget.getX(), widget.getCentreY() } },
                callout { { widget.getCentreX(), widget.getY() - offset },
                          { widget.getCentreX(), widget.getY() - d, widget.getCentreX(), widget.getY() } },
                callout { { widget.getRight() + offset, widget.getCentreY() },
                          { widget.getRight() + d, widget.getCentreY(), widget.getRight(), widget.getCentreY() } },
                callout { { widget.getCentreX(), widget.getBottom() + offset },
                          { widget.getCentreX(), widget.getBottom() + d, widget.getCentreX(), widget.getBottom() } },
            };

            for (const auto& candidate : candidates)
            {
                const auto circle = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (candidate.centre);
                const auto clearance = circle.expanded (1.0f);

                if (! editor.contains (clearance))
                    continue;

                bool free = true;
                for (const auto& t : taken)
                    free = free && ! t.intersects (clearance);

                if (free)
                    return candidate;
            }
        }

        return std::nullopt;
    }

    void drawCallout (juce::Graphics& g, const callout& c, int number)
    {
        const auto circle = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (c.centre);

        // The leader: dark brown with a sand core, seen on the panel and on the border.
        g.setColour (palette::darkBrown);
        g.drawLine (c.leader, 4.0f);
        g.setColour (palette::paleSand);
        g.drawLine (c.leader, 2.0f);

        g.setColour (palette::paleSand);
        g.fillEllipse (circle);
        g.setColour (palette::darkBrown);
        g.drawEllipse (circle.reduced (1.0f), 2.0f);

        g.setFont (plainFont (14.0f).boldened());
        g.drawText (juce::String (number), circle, juce::Justification::centred, false);
    }

    int run (const juce::File& shotFile, const juce::File& outFile)
    {
        const auto shot = juce::ImageFileFormat::loadFrom (shotFile);
        if (! shot.isValid())
        {
            std::cerr << "sorvadine-annotate-window: cannot read the screenshot " << shotFile.getFullPathName() << "\n";
            return 1;
        }

        // The callouts are placed at 100 %: a fresh configuration folder
        // keeps the user's remembered zoom (and the rest of their settings) out.
        const juce::TemporaryFile config;
        config.getFile().createDirectory();
        setenv ("XDG_CONFIG_HOME", config.getFile().getFullPathName().toRawUTF8(), 1);

        SorvadineAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditorIfNeeded());
        auto* editor = dynamic_cast<SorvadineAudioProcessorEditor*> (created.get());
        if (editor == nullptr)
        {
            std::cerr << "sorvadine-annotate-window: the processor made no Sorvadine editor\n";
            return 1;
        }
        editor->setVisible (true);

        const auto editorInShot = findEditor (shot);
        if (editorInShot.getWidth() != editor->getWidth() || editorInShot.getHeight() != editor->getHeight())
        {
            std::cerr << "sorvadine-annotate-window: the editor's border in " << shotFile.getFullPathName() << " is "
                      << editorInShot.getWidth() << "x" << editorInShot.getHeight() << ", not the editor's "
                      << editor->getWidth() << "x" << editor->getHeight() << "\n";
            return 1;
        }

        const auto origin = editorInShot.getPosition().toFloat();
        auto inShot = [&] (juce::Component& c)
        { return editor->getLocalArea (&c, c.getLocalBounds()).toFloat() + origin; };

        auto& panel = editor->mainPanel;
        // The order the manual numbers them in.
        const std::array<juce::Component*, 8> widgets { &panel.seedEntry,
                                                        &panel.notesPerSecondKnob,
                                                        &panel.lowerLimitSelector,
                                                        &panel.upperLimitSelector,
                                                        &panel.keySelector,
                                                        &panel.noteLengthKnob,
                                                        &panel.velocityUpperBoundKnob,
                                                        &panel.velocityLowerBoundKnob };

        // What a callout must not cover: every widget shown on the panel, and
        // the captions and title of the artwork.
        std::vector<juce::Rectangle<float>> taken;
        for (auto* child : panel.getChildren())
            if (child->isVisible())
                taken.push_back (inShot (*child));

        const auto panelOrigin = inShot (panel).getPosition();
        for (auto caption : { panelArtwork::caption::generationSeed,
                              panelArtwork::caption::noteLength,
                              panelArtwork::caption::velocity,
                              panelArtwork::caption::keySelector,
                              panelArtwork::caption::upperLimit,
                              panelArtwork::caption::lowerLimit,
                              panelArtwork::caption::titleBack,
                              panelArtwork::caption::titleFront,
                              panelArtwork::caption::notesPerSecond })
            taken.push_back (panel.artwork.getCaptionPath (caption).getBounds() + panelOrigin);

        juce::Image picture (juce::Image::RGB, shot.getWidth(), shot.getHeight(), false);
        juce::Graphics g (picture);
        g.drawImageAt (shot, 0, 0);

        int number = 0;
        for (auto* widget : widgets)
        {
            ++number;
            const auto place = placeBeside (inShot (*widget), editorInShot.toFloat(), taken);
            if (! place)
            {
                std::cerr << "sorvadine-annotate-window: no free place beside widget " << number << " for its callout\n";
                return 1;
            }

            taken.push_back (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (place->centre));
            drawCallout (g, *place, number);
        }

        outFile.deleteFile();
        juce::FileOutputStream out (outFile);
        juce::PNGImageFormat png;
        if (out.failedToOpen() || ! png.writeImageToStream (picture, out))
        {
            std::cerr << "sorvadine-annotate-window: cannot write " << outFile.getFullPathName() << "\n";
            return 1;
        }

        return 0;
    }
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: sorvadine-annotate-window <screenshot.png> <out.png>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    return run (cwd.getChildFile (argv[1]), cwd.getChildFile (argv[2]));
}
