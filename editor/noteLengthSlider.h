// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "editor/knobLook.h"

/** The look of the note-length knob: the large knob drawing, no text. */
class noteLengthSlider : public knobLook
{
public:
    noteLengthSlider() : knobLook (knobDrawing::Size::large) {}
};
