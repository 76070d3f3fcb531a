// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "editor/keyboard.h"
#include "editor/scaleSets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The window's context menu: the zoom steps, a root and a scale for the
    pitch-class switches, and shifting the switches by a semitone.

    A scale is written into the switches as clicks on the pitch-class
    keyboard write them: each switch that changes is set in the keyboard's
    key state and sent to the host. The root and scale last chosen are kept
    here only, for the window's lifetime; choosing a root plays the current
    scale (the ticked one, or else the last one chosen) from it, and choosing
    a scale plays it from the current root.
*/
class windowMenu
{
public:
    explicit windowMenu (keyboard& pitchClassKeys);

    /** Item IDs, as the menu's result reports them. */
    static constexpr int noScaleItem = 1, shiftUpItem = 2, shiftDownItem = 3;
    static int zoomItem (int percent) { return 1000 + percent; }
    static int rootItem (int root) { return 100 + root; }
    static int scaleItem (int scale) { return 200 + scale; }

    /** The menu: the current zoom ticked, steps above the largest fitting
        one greyed out, and the root and scale ticked that the switches are.
    */
    juce::PopupMenu build (int currentZoom, int largestFittingZoom);

    /** Carries out a menu item; a zoom goes to onZoomChosen. False for an ID
        that is no item (0 is a dismissed menu).
    */
    bool perform (int itemId);

    void chooseScale (int scale);
    void chooseRoot (int root);
    void clearAll();
    void shift (int semitones);

    /** The twelve switches as the parameters hold them. */
    scaleSets::pitchClassSet currentSwitches() const;

    std::function<void (int)> onZoomChosen;

private:
    void writeSwitches (const scaleSets::pitchClassSet& wanted);

    keyboard& keys;
    int root = 0;
    int scale = -1; // none chosen yet

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (windowMenu)
};
