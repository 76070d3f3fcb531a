// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "render/Renderer.h"

#include <ostream>
#include <vector>

/**
    Writes rendered events as text, one line each: the absolute sample
    position in decimal, then every byte as two lower-case hex digits.
*/
class EventLineWriter
{
public:
    /** Writes every event to the stream, in order; the caller checks the stream's state. */
    static void write (const std::vector<Renderer::Event>& events, std::ostream& out);
};
