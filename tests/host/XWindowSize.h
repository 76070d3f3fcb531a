// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

/**
    The sizes of windows as the X server has them, read over a connection of
    its own: what a user sees on the display, whatever the framework's
    components believe.
*/
namespace XWindowSize
{
    struct Size
    {
        int width = 0, height = 0;
    };

    /** The window's size; 0 x 0 when there is no such window. */
    Size of (unsigned long window);

    /** The largest window inside the given one, at any depth (a plug-in's
        window embedded in the host's); 0 x 0 when it has none. */
    Size ofLargestInside (unsigned long window);
}
