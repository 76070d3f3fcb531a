#pragma once

#include "editor/knobLook.h"

/** The look of the note-length knob: the large knob drawing, no text. */
class noteLengthSlider : public knobLook
{
public:
    noteLengthSlider() : knobLook (knobDrawing::Size::large) {}
};
