-- SPDX-FileCopyrightText: 2026 The Sorvadine developers
-- SPDX-License-Identifier: GPL-3.0-or-later

-- Shared by every stage of the Ardour run. The script that runs the stage
-- writes the run's values (SESSION_FOLDER, SAMPLE_RATE, the plug-in's ID and
-- so on) above this text; every line it reads back starts with "@@".

-- Ardour 7 names its JACK backend "JACK", Ardour 8 "JACK/Pipewire"; a
-- name it does not know leaves it on no backend at all, without an error.
local jack = nil
for backend in AudioEngine:available_backends ():iter () do
  if string.match (backend.name, "^JACK") then jack = backend.name end
end
if jack == nil or AudioEngine:set_backend (jack, "", "") == nil or AudioEngine:current_backend_name () ~= jack then
  print ("@@ error no JACK backend"); os.exit (1)
end

function say (...)
  local parts = {}
  for _, v in ipairs ({...}) do parts[#parts + 1] = tostring (v) end
  print ("@@ " .. table.concat (parts, " "))
  io.stdout:flush ()
end

function settle (condition)
  for _ = 1, 200 do
    if condition () then return true end
    sleep (0.05)
  end
  say ("error", "the transport did not follow a request")
  os.exit (1)
end

function open_session ()
  if load_session (SESSION_FOLDER, "sorvadine") == nil then
    say ("error", "cannot open the session"); os.exit (1)
  end
end

function sorvadine_insert ()
  local track = Session:route_by_name ("Sorvadine")
  assert (track and not track:isnil (), "no track")
  local proc = track:nth_plugin (0)
  assert (not proc:isnil (), "no plug-in on the track")
  return track, proc
end

function connect_monitor (track)
  local port = track:output ():midi (0)
  port:connect ("midi-monitor:input")
  if not port:connected_to ("midi-monitor:input") then
    say ("error", "cannot connect " .. port:name () .. " to the monitor"); os.exit (1)
  end
end

function start_rolling ()
  local from = Session:transport_sample ()
  Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
  settle (function () return Session:transport_rolling () end)
  return from
end

-- Stops and stays stopped for that many seconds (0.3 unless given), which
-- lets the stopped cycles, and with them the released note-offs, through.
function stop_rolling (pause)
  Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
  settle (function () return not Session:transport_rolling () end)
  sleep (pause or 0.3)
  return Session:transport_sample ()
end

-- Rolls for a while and stops; reports the transport positions it rolled between.
function roll (seconds, tag, pause)
  local from = start_rolling ()
  sleep (seconds)
  say (tag or "segment", from, stop_rolling (pause))
end
