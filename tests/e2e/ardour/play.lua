-- SPDX-FileCopyrightText: 2026 The Sorvadine developers
-- SPDX-License-Identifier: GPL-3.0-or-later

-- Opens the session, rolls and stops as ROLLS says (seconds of rolling,
-- each followed by STOP seconds stopped), then, with BYPASS, rolls around a
-- bypass of the plug-in; saves and closes the session.

open_session ()
local track, proc = sorvadine_insert ()
connect_monitor (track)

for _, seconds in ipairs (ROLLS) do
  roll (seconds, "segment", STOP)
end

if BYPASS then
  -- Roll, bypass the plug-in as Ardour's bypass button does, keep rolling,
  -- stop, and only then let it work again.
  local insert = proc:to_insert ()
  local from = start_rolling ()
  sleep (1.5)
  local bypassed_at = Session:transport_sample ()
  insert:enable (false)
  sleep (1.5)
  local stopped_at = stop_rolling ()
  say ("bypass", from, bypassed_at, stopped_at, insert:enabled () and 1 or 0)
  insert:enable (true)
  sleep (0.3)
  roll (1.0, "resumed")
end

Session:save_state ("", false, false, false)
say ("saved")
close_session ()
say ("done")
