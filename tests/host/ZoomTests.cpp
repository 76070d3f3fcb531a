// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's zoom as a host meets it: the plug-in opens its window at the
// zoom the user last chose, and the host's editor and the windows on the
// display take that size. A host's own scale comes on top.

#include "tests/host/HostedFormats.h"
#include "tests/host/XWindowSize.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace
{
    struct ZoomCase
    {
        int percent; // remembered in the user's settings
        float hostScale; // given by the host through setScaleFactor, or 1
    };

    // The window at 100 %, before any host scale.
    constexpr int width100 = 488, height100 = 364;

    constexpr ZoomCase zoomCases[] {
        { 200, 1.0f },
        { 100, 1.0f },
        { 150, 1.0f },
        { 200, 1.5f },
        { 100, 1.5f },
    };

    /** The file in which the plug-in, loaded into this process, looks for
        the zoom: the host's scratch configuration folder (HostMain.cpp). */
    juce::File settingsFile()
    {
        const auto base = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
        return juce::File (base).getChildFile ("Sorvadine").getChildFile ("editor.settings");
    }

    /** Puts a zoom into the settings file for as long as it lives; then
        puts back what was there. */
    class RememberedZoom
    {
    public:
        explicit RememberedZoom (int percent)
            : file (settingsFile()),
              hadFile (file.existsAsFile()),
              previous (hadFile ? file.loadFileAsString() : juce::String())
        {
            file.getParentDirectory().createDirectory();
            written = file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"zoom\" val=\""
                                            + juce::String (percent) + "\"/>\n</PROPERTIES>\n");
        }

        ~RememberedZoom()
        {
            if (hadFile)
                file.replaceWithText (previous);
            else
                file.deleteFile();
        }

        const juce::File file;
        const bool hadFile;
        const juce::String previous;
        bool written = false;
    };

    int scaled (int length, float scale)
    {
        return juce::roundToInt ((float) length * scale);
    }

    /** The zoom the plug-in gives its window: the step asked for, or the
        largest below it at which the window, times the host's scale, fits
        the display. */
    int expectedPercent (const ZoomCase& zoomCase, juce::Rectangle<int> area)
    {
        auto percent = 100;

        for (const auto step : { 100, 125, 150, 175, 200 })
        {
            const auto width = (float) scaled (width100, (float) step / 100.0f) * zoomCase.hostScale;
            const auto height = (float) scaled (height100, (float) step / 100.0f) * zoomCase.hostScale;

            if (step <= zoomCase.percent && width <= (float) area.getWidth() && height <= (float) area.getHeight())
                percent = step;
        }

        return percent;
    }

    std::string describe (const ZoomCase& zoomCase)
    {
        return "zoom " + std::to_string (zoomCase.percent) + " %, host scale "
               + juce::String (zoomCase.hostScale, 2).toStdString();
    }

    class Zoom : public testing::TestWithParam<PluginHost::Format>
    {
    };
}

TEST_P (Zoom, HostedWindowTakesTheRememberedZoom)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr) << "no display";

    // The plug-in never opens its window larger than the display's free area.
    const auto area = display->userArea;
    ASSERT_TRUE (area.getWidth() >= 2 * width100 && area.getHeight() >= 2 * height100)
        << "the display (" << area.toString() << ") cannot hold the window at 200 %";

    auto instance = PluginHost::get().load (GetParam());
    ASSERT_NE (instance, nullptr);

    for (const auto& zoomCase : zoomCases)
    {
        SCOPED_TRACE (describe (zoomCase));

        const RememberedZoom remembered (zoomCase.percent);
        ASSERT_TRUE (remembered.written) << "cannot write " << remembered.file.getFullPathName();

        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        editor->setOpaque (true);
        editor->addToDesktop (0);
        editor->setVisible (true);

        if (zoomCase.hostScale != 1.0f)
            editor->setScaleFactor (zoomCase.hostScale);

        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto window = (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();

        const auto percent = expectedPercent (zoomCase, area);
        const auto scale = (float) percent / 100.0f * zoomCase.hostScale;
        const XWindowSize::Size expected { scaled (width100, scale), scaled (height100, scale) };

        const auto near = [expected] (XWindowSize::Size size)
        { return std::abs (size.width - expected.width) <= 1 && std::abs (size.height - expected.height) <= 1; };

        // The sizes settle as the plug-in and the X server answer, which
        // takes long under an emulator: they are read until all are right,
        // for at most ten seconds.
        XWindowSize::Size hostEditor, hostWindow, pluginWindow;

        for (auto waited = 0; waited < 10000; waited += 100)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            hostEditor = { editor->getWidth(), editor->getHeight() };
            hostWindow = XWindowSize::of (window);
            pluginWindow = XWindowSize::ofLargestInside (window);

            if (waited >= 300 && near (hostEditor) && near (hostWindow) && near (pluginWindow))
                break;
        }

        EXPECT_NEAR (hostEditor.width, expected.width, 1) << "the host's editor";
        EXPECT_NEAR (hostEditor.height, expected.height, 1) << "the host's editor";
        EXPECT_NEAR (hostWindow.width, expected.width, 1) << "the host's window on the display";
        EXPECT_NEAR (hostWindow.height, expected.height, 1) << "the host's window on the display";
        EXPECT_NEAR (pluginWindow.width, expected.width, 1) << "the plug-in's window on the display";
        EXPECT_NEAR (pluginWindow.height, expected.height, 1) << "the plug-in's window on the display";

        std::cout << PluginHost::nameOf (GetParam()) << " " << describe (zoomCase) << ": editor "
                  << hostEditor.width << " x " << hostEditor.height << ", host window "
                  << hostWindow.width << " x " << hostWindow.height << ", plug-in window "
                  << pluginWindow.width << " x " << pluginWindow.height << std::endl;

        editor->setVisible (false);
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, Zoom, allFormats(), formatTestName);
