#pragma once

#include "editor/knobLook.h"

/** The look of the notes-per-second knob: the large knob drawing, no text. */
class notesPerSecondSlider : public knobLook
{
public:
    notesPerSecondSlider() : knobLook (knobDrawing::Size::large) {}
};
