// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "editor/knobLook.h"

/** The look of the notes-per-second knob: the large knob drawing, no text. */
class notesPerSecondSlider : public knobLook
{
public:
    notesPerSecondSlider() : knobLook (knobDrawing::Size::large) {}
};
