// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/windowMenu.h"
#include "editor/zoomSetting.h"

namespace
{
    // Menu choices become switch settings here, and the ticks are worked out from the switches
    // each time the menu is built. An item ID from that menu goes to perform, which either changes
    // the switches through writeSwitches or passes a zoom to the callback. The parameters decide
    // which notes are on; the remembered root and scale only settle which of several matching
    // scales is meant, or serve when none matches.
    constexpr int channel = 1;
    constexpr int lowestSwitchKey = 72; // a C, as on the pitch-class keyboard
}

windowMenu::windowMenu (keyboard& pitchClassKeys)
    : keys (pitchClassKeys)
{
}

scaleSets::pitchClassSet windowMenu::currentSwitches() const
{
    scaleSets::pitchClassSet set {};

    for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
        set[(size_t) pitchClass] = keys.parameterByNote.at (lowestSwitchKey + pitchClass)->getValue() >= 0.5f;

    return set;
}

void windowMenu::writeSwitches (const scaleSets::pitchClassSet& wanted)
{
    const auto now = currentSwitches();

    for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
    {
        const auto on = wanted[(size_t) pitchClass];

        // Only differences reach the key state and the host: going from C major to C lydian sends
        // F off and F# on, and nothing else.
        if (on == now[(size_t) pitchClass])
            continue;

        const auto key = lowestSwitchKey + pitchClass;

        if (on)
            keys.keyState->noteOn (channel, key, 1.0f);
        else
            keys.keyState->noteOff (channel, key, 1.0f);

        // The parameter is what currentSwitches reads back, so it has to change together with the
        // key state or the ticks would disagree with the keys.
        keys.parameterByNote.at (key)->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    keys.repaint();
}

void windowMenu::chooseScale (int newScale)
{
    scale = newScale;
    writeSwitches (scaleSets::pitchClassesOf (scale, root));
}

// The match has to come before the root changes. With C major on and D chosen, it finds Major from
// C and D major is written; with the root already at D it would find D dorian, which has the same
// notes, and no switch would move.
void windowMenu::chooseRoot (int newRoot)
{
    // The ticked scale is what the user sees; it goes before the remembered one.
    if (const auto ticked = scaleSets::match (currentSwitches(), root, scale))
        scale = ticked->scale;

    root = newRoot;

    // With no scale ticked or remembered, the switches stay as they are and the new root waits for
    // the next scale chosen.
    if (scale >= 0)
        writeSwitches (scaleSets::pitchClassesOf (scale, root));
}

void windowMenu::clearAll()
{
    // Forgetting the scale keeps a later choice of root from switching the cleared notes on again.
    scale = -1;
    writeSwitches ({});
}

void windowMenu::shift (int semitones)
{
    if (const auto ticked = scaleSets::match (currentSwitches(), root, scale))
    {
        scale = ticked->scale;
        root = ticked->root;
    }

    // The root moves with the switches, so that the same scale stays ticked.
    root = ((root + semitones) % 12 + 12) % 12;
    // The switches themselves are rotated, not a scale rebuilt, so a set that matches no scale can
    // be shifted too.
    writeSwitches (scaleSets::shifted (currentSwitches(), semitones));
}

juce::PopupMenu windowMenu::build (int currentZoom, int largestFittingZoom)
{
    juce::PopupMenu zoom;
    for (const auto step : zoomSetting::steps)
        zoom.addItem (zoomItem (step), juce::String (step) + " %", step <= largestFittingZoom, step == currentZoom);

    const auto ticked = scaleSets::match (currentSwitches(), root, scale);
    const auto tickedRoot = ticked ? ticked->root : root;

    juce::PopupMenu roots;
    for (int r = 0; r < 12; ++r)
        roots.addItem (rootItem (r), scaleSets::pitchClassName (r), true, r == tickedRoot);

    juce::PopupMenu scales;
    // Compared with the empty set rather than with a failed match: notes that form no listed scale
    // leave the scale menu without a tick.
    const auto noneOn = currentSwitches() == scaleSets::pitchClassSet {};
    scales.addItem (noScaleItem, "None", true, noneOn);
    scales.addSeparator();
    for (int s = 0; s < scaleSets::numScales(); ++s)
        scales.addItem (scaleItem (s), scaleSets::scaleName (s), true, ticked && ticked->scale == s);

    juce::PopupMenu menu;
    menu.addSubMenu ("Zoom", zoom);
    menu.addSeparator();
    menu.addSubMenu ("Root", roots);
    menu.addSubMenu ("Scale", scales);
    menu.addItem (shiftUpItem, "Shift up a semitone");
    menu.addItem (shiftDownItem, "Shift down a semitone");
    return menu;
}

bool windowMenu::perform (int itemId)
{
    // The tests rely on ID ranges that do not overlap: 1 to 3, roots 100 to 111, scales from 200,
    // zooms 1100 to 1200. More than 900 scales would run into the zooms.
    if (itemId == noScaleItem)
        clearAll();
    else if (itemId == shiftUpItem)
        shift (1);
    else if (itemId == shiftDownItem)
        shift (-1);
    else if (itemId >= rootItem (0) && itemId < rootItem (12))
        chooseRoot (itemId - rootItem (0));
    else if (itemId >= scaleItem (0) && itemId < scaleItem (scaleSets::numScales()))
        chooseScale (itemId - scaleItem (0));
    else if (zoomSetting::isStep (itemId - zoomItem (0)))
    {
        // A zoom step counts as carried out even when no callback is set.
        if (onZoomChosen != nullptr)
            onZoomChosen (itemId - zoomItem (0));
    }
    else
        return false;

    return true;
}
