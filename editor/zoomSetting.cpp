// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/zoomSetting.h"

#include <algorithm>
#include <cmath>

namespace
{
    // One percentage is kept in a small XML settings file, and window sizes are worked out from
    // it. Reading and writing both accept only the listed steps, so a damaged file falls back to
    // 100 and no other number is stored. Fitting a step to the display is a separate calculation
    // that leaves the file alone, so a small screen does not overwrite the remembered choice.
    constexpr const char* zoomKey = "zoom";

    juce::PropertiesFile::Options fileOptions()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "editor";
        options.filenameSuffix = ".settings";
        options.folderName = "Sorvadine";
        options.osxLibrarySubFolder = "Application Support";
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        // Saved only when asked to, never from a timer or on destruction.
        options.millisecondsBeforeSaving = -1;
        return options;
    }
}

bool zoomSetting::isStep (int percent)
{
    return std::find (steps.begin(), steps.end(), percent) != steps.end();
}

juce::File zoomSetting::defaultFile()
{
#if JUCE_LINUX || JUCE_BSD
    // The framework would put a named folder straight into the home folder;
    // the configuration folder is where such settings belong.
    auto base = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

    // An unset variable or a relative path falls back to ~/.config; a relative one would depend on
    // the working directory.
    if (! juce::File::isAbsolutePath (base))
        base = juce::File ("~/.config").getFullPathName();

    return juce::File (base).getChildFile ("Sorvadine").getChildFile ("editor.settings");
#else
    return fileOptions().getDefaultFile();
#endif
}

int zoomSetting::read (const juce::File& file)
{
    if (! file.existsAsFile())
        return 100;

    const juce::PropertiesFile settings (file, fileOptions());
    const auto text = settings.getValue (zoomKey).trim();

    // Checked before converting, because getIntValue stops at the first non-digit and would take
    // "125x" as 125. Empty text gets through, but converts to 0, which is no step.
    if (! text.containsOnly ("0123456789") || text.length() > 3)
        return 100;

    const auto percent = text.getIntValue();
    return isStep (percent) ? percent : 100;
}

bool zoomSetting::write (const juce::File& file, int percent)
{
    // The step is tested first, so a refused one creates no folder.
    if (! isStep (percent) || ! file.getParentDirectory().createDirectory())
        return false;

    juce::PropertiesFile settings (file, fileOptions());
    settings.setValue (zoomKey, percent);
    // The options turn off automatic saving, so without this call the value would be lost. Storing
    // the step already in the file needs no write and still returns true.
    return settings.saveIfNeeded();
}

juce::Rectangle<int> zoomSetting::sizeAt (int percent, juce::Rectangle<int> windowAt100)
{
    const auto scale = (float) percent / 100.0f;
    return { juce::roundToInt ((float) windowAt100.getWidth() * scale),
             juce::roundToInt ((float) windowAt100.getHeight() * scale) };
}

int zoomSetting::largestFitting (int percent, float hostScale, juce::Rectangle<int> area,
                                 juce::Rectangle<int> windowAt100)
{
    // Starting from the smallest step makes 100 the answer even when that does not fit either.
    auto fitting = steps.front();

    for (const auto step : steps)
    {
        // Stopping here relies on the steps being in ascending order.
        if (step > percent)
            break;

        const auto size = sizeAt (step, windowAt100);
        // For a 600 by 400 window at host scale 1.5 in an area of 1280 by 800, 125 % needs 1125 by
        // 750 and fits, while 150 % needs 1350 by 900 and does not, so 125 is returned.
        const auto fits = area.isEmpty()
                          || ((float) size.getWidth() * hostScale <= (float) area.getWidth()
                              && (float) size.getHeight() * hostScale <= (float) area.getHeight());

        if (fits)
            fitting = step;
    }

    return fitting;
}
