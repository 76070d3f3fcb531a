// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "render/Renderer.h"

#include <ostream>
#include <vector>

/**
    The few lines printed when no events are asked for: how many notes,
    which pitches, and how much was rendered.
*/
class RenderSummary
{
public:
    static void write (const std::vector<Renderer::Event>& events, const Renderer& renderer,
                       double sampleRate, std::ostream& out);
};
