// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Standalone program's entry point on Linux and macOS. The framework's
// own one opens the window at once, and on Linux crashes when there is no X
// display to open it on. An installed command must answer --version and
// --help without a display, and say what it needs when started without one,
// so the command line and the display are looked at here, before the
// framework starts.
//
// The framework's standalone application takes no option of its own: it
// ignores its command line (its only flag on Linux belongs to the web
// browser component, which this build leaves out). So anything else on the
// command line is refused here rather than silently ignored.

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#if JUCE_LINUX || JUCE_BSD
#include <dlfcn.h>
#endif

juce::JUCEApplicationBase* juce_CreateApplication();

namespace
{
    const char* const usage =
        "Usage: sorvadine [--version | --help]\n"
        "\n"
        "Opens the Sorvadine random MIDI note generator in a window of its own.\n"
        "It plays while it runs: choose a MIDI output under Options > Audio/MIDI\n"
        "Settings, and switch on some pitch classes on the small keyboard.\n"
        "\n"
        "Options:\n"
        "  --version   print the version and exit\n"
        "  -h, --help  print this help and exit\n"
        "\n"
        "It takes no other argument. It needs a graphical display: on Linux, an X\n"
        "display named by DISPLAY (a desktop session, or xvfb-run).\n";

#if JUCE_LINUX || JUCE_BSD
    /** Why no window can be opened: empty when the X display named by DISPLAY
    opens. Xlib is loaded as the framework loads it, at run time, so that the
    program still starts (and answers) where it is missing.
*/
    std::string whyNoDisplay()
    {
        const char* name = std::getenv ("DISPLAY");

        if (name == nullptr || *name == '\0')
            return "DISPLAY is not set";

        void* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

        if (xlib == nullptr)
            return "the X library libX11.so.6 cannot be loaded";

        using OpenDisplay = void* (*) (const char*);
        using CloseDisplay = int (*) (void*);
        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (xlib, "XOpenDisplay"));
        auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (xlib, "XCloseDisplay"));

        std::string reason;

        if (openDisplay == nullptr || closeDisplay == nullptr)
            reason = "the X library libX11.so.6 lacks XOpenDisplay";
        else if (auto* display = openDisplay (name))
            closeDisplay (display);
        else
            reason = std::string ("the display ") + name + " named by DISPLAY cannot be opened";

        // Not unloaded: Xlib may have set up state (its locale, error handlers)
        // that the framework, loading the same library, then shares.
        return reason;
    }
#endif
} // namespace

int main (int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];

        if (std::strcmp (arg, "--version") == 0)
        {
            std::cout << "sorvadine " << SORVADINE_VERSION << "\n";
            return 0;
        }

        if (std::strcmp (arg, "--help") == 0 || std::strcmp (arg, "-h") == 0)
        {
            std::cout << usage;
            return 0;
        }

#if ! JUCE_MAC // macOS may pass a process serial number (-psn_...) when started from the Finder.
        std::cerr << "sorvadine: " << (arg[0] == '-' ? "unknown option" : "unexpected argument") << " '" << arg
                  << "' (see sorvadine --help)\n";
        return 2;
#endif
    }

#if JUCE_LINUX || JUCE_BSD
    const auto reason = whyNoDisplay();

    if (! reason.empty())
    {
        std::cerr << "sorvadine: needs a graphical display (" << reason
                  << "); start it from a desktop session, or under xvfb-run\n";
        return 1;
    }
#endif

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
