// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "editor/knobLook.h"

/** The look of the highest-velocity knob: the small knob drawing, no text. */
class velocityUpperBound : public knobLook
{
public:
    velocityUpperBound() : knobLook (knobDrawing::Size::small) {}
};
