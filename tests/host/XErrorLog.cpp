// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Kept apart from the framework's headers: Xlib's macros (None, Bool, Status)
// clash with its names.
#include "tests/host/XErrorLog.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

namespace
{
    std::atomic<int> errorsSeen { 0 };

    int logError (Display* display, XErrorEvent* event)
    {
        // The first few tell what kind they are; the rest would only flood the log.
        if (++errorsSeen <= 3)
        {
            char text[128] = {};
            XGetErrorText (display, event->error_code, text, sizeof (text));
            std::printf ("X error (ignored, as hosts do): %s, request %d.%d, resource 0x%lx\n",
                         text, event->request_code, event->minor_code, event->resourceid);
        }

        return 0;
    }
}

void XErrorLog::install()
{
    XInitThreads();
    XSetErrorHandler (logError);
}
