-- SPDX-FileCopyrightText: 2026 The Sorvadine developers
-- SPDX-License-Identifier: GPL-3.0-or-later

-- Makes the session: a MIDI track with Sorvadine, set through Ardour's
-- controls where Ardour offers them (the LV2), and reports how Ardour lists
-- the plug-in.

if create_session (SESSION_FOLDER, "sorvadine", SAMPLE_RATE) == nil then
  say ("error", "cannot create the session"); os.exit (1)
end

for info in ARDOUR.LuaAPI.list_plugins ():iter () do
  if info.unique_id == PLUGIN_ID then
    say ("listed", ARDOUR.PluginType.name (info.type), info.n_inputs:n_audio (), info.n_inputs:n_midi (),
         info.n_outputs:n_audio (), info.n_outputs:n_midi (), info.category)
  end
end

local midi = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
local tracks = Session:new_midi_track (midi, midi, true, ARDOUR.PluginInfo (), nil, nil, 1, "Sorvadine",
                                       ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
local track = tracks:front ()
local proc = ARDOUR.LuaAPI.new_plugin (Session, PLUGIN_ID, PLUGIN_TYPE, "")
if proc:isnil () then say ("error", "Ardour cannot make the plug-in"); os.exit (1) end
if track:add_processor_by_index (proc, 0, nil, true) ~= 0 then
  say ("error", "Ardour cannot put the plug-in on the track"); os.exit (1)
end

-- Ardour offers the LV2 parameters as property controls named after the
-- plug-in URI and the parameter ID.
local automatable = proc:to_automatable ()
for parameter in automatable:all_automatable_params ():iter () do
  local control = automatable:automation_control (parameter, false)
  local id = string.match (control:name (), "^property%-.*:([^:]+)$")
  if id then
    say ("control", id)
    local value = SETTINGS[id:gsub ("_23", "#")]
    if value ~= nil then
      control:set_value (value, PBD.GroupControlDisposition.NoGroup)
      say ("set", id, value)
    end
  end
end

-- Ardour hands property changes to the plug-in in its next cycles; the
-- plug-in's own state, which the session keeps, has them only then.
sleep (0.5)
Session:save_state ("", false, false, false)
say ("saved")
close_session ()
say ("done")
