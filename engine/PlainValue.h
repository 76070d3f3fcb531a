// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Sets a parameter to a plain value as a host that shows plain values does,
    and as the editor's knobs do: through the parameter's own range,
    notifying the host. */
inline void setPlainValue (juce::RangedAudioParameter& parameter, float plain)
{
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
}

inline void setPlainValue (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float plain)
{
    setPlainValue (*tree.getParameter (id), plain);
}
