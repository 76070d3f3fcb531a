// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "editor/knobLook.h"

/** The look of the lowest-velocity knob: the small knob drawing, no text. */
class velocityLowerBound : public knobLook
{
public:
    velocityLowerBound() : knobLook (knobDrawing::Size::small) {}
};
