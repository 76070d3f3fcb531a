-- SPDX-FileCopyrightText: 2026 The Sorvadine developers
-- SPDX-License-Identifier: GPL-3.0-or-later

-- Opens the session and loads the preset PRESET_NAME into the plug-in;
-- "@@ loading" comes just before the load, so a load that never returns can
-- be told from a run that did not get that far.

open_session ()
local track, proc = sorvadine_insert ()
local plugin = proc:to_insert ():plugin (0)
local preset = plugin:preset_by_label (PRESET_NAME)
if not preset then say ("error", "Ardour does not list the preset"); os.exit (1) end
say ("loading")
say ("loaded", plugin:load_preset (preset))
close_session ()
say ("done")
