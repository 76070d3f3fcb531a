// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

/**
    What a desktop host does before it shows any window: enable Xlib's thread
    support and install an X error handler that reports errors and carries on.
    The framework does this only for its own applications, and without it
    Xlib's default handler ends the whole process at the first error.
*/
namespace XErrorLog
{
    void install();
}
