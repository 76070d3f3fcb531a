// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Kept apart from the framework's headers: Xlib's macros (None, Bool, Status)
// clash with its names.
#include "tests/host/XWindowSize.h"

#include <X11/Xlib.h>

namespace
{
    // Asks the X server for window sizes over a connection opened for a single query and closed
    // after it. Callers pass a plain window number; withDisplay supplies the connection to either
    // a direct query or a recursive search of the windows inside. Failure to connect or to read a
    // window gives 0 x 0.
    XWindowSize::Size sizeOn (Display* display, Window window)
    {
        XWindowAttributes attributes {};

        if (XGetWindowAttributes (display, window, &attributes) == 0)
            return {};

        return { attributes.width, attributes.height };
    }

    // Compares by area across all depths and never measures the starting window itself. The result
    // builds up in largest, so the caller must pass it in at 0 x 0.
    void findLargestInside (Display* display, Window window, XWindowSize::Size& largest)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return;

        for (unsigned int i = 0; i < count; ++i)
        {
            const auto size = sizeOn (display, children[i]);

            if ((long) size.width * size.height > (long) largest.width * largest.height)
                largest = size;

            findLargestInside (display, children[i], largest);
        }

        // Xlib allocates the list and leaves it to the caller to free; it is null when there are
        // no children.
        if (children != nullptr)
            XFree (children);
    }

    template <typename Read>
    XWindowSize::Size withDisplay (Read read)
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return {};

        const auto size = read (display);
        XCloseDisplay (display);
        return size;
    }
}

XWindowSize::Size XWindowSize::of (unsigned long window)
{
    return withDisplay ([window] (Display* display)
                        { return sizeOn (display, (Window) window); });
}

XWindowSize::Size XWindowSize::ofLargestInside (unsigned long window)
{
    return withDisplay ([window] (Display* display)
                        {
                            Size largest;
                            findLargestInside (display, (Window) window, largest);
                            return largest; });
}
