#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""Runs lv2_validate on the built LV2 bundle and fails on any message that is
not one of the known ones below; then checks with lv2info that hosts see the
plug-in's class as a MIDI plug-in, and that every preset has a name.

Every known message comes from the Turtle that the framework's LV2 wrapper
writes for any plug-in; none concerns a statement of ours. Each entry says why.

Usage: lv2_validate_check.py BUNDLE_FOLDER PLUGIN_URI
"""

import os
import re
import subprocess
import sys
import tempfile

LV2 = "http://lv2plug.in/ns/lv2core#"
DOAP = "http://usefulinc.com/ns/doap#"
PSET = "http://lv2plug.in/ns/ext/presets#"
RDF_TYPE = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type"
RDFS_LABEL = "http://www.w3.org/2000/01/rdf-schema#label"


def known_messages(uri):
    plugin = re.escape(uri)
    return [
        # The wrapper describes its maintainer and release on the plug-in,
        # which lv2core types as lv2:Plugin only; the validator does not read
        # lv2core.doap.ttl ("Skipping file"), so it cannot see that a plug-in
        # is a doap:Project.
        ("Subject not in domain <%sProject>" % DOAP, plugin + "$", re.escape(DOAP) + "(maintainer|release)$", None),
        # The wrapper marks toggle and enumeration parameters with
        # lv2:portProperty, a property that LV2 defines for ports only;
        # hosts read it from parameters all the same.
        ("Subject not in domain <%sPort>" % LV2, plugin + ":[A-Za-z0-9_]+$", re.escape(LV2) + "portProperty$",
         re.escape(LV2) + "(enumeration|toggled)$"),
        # The wrapper's UI lists ui:noUserResize under extensionData and
        # opts:interface under optionalFeature, where the schemas expect
        # another class.
        ("Object not in range <%sExtensionData>" % LV2, plugin + ":UI$", re.escape(LV2) + "extensionData$",
         re.escape("http://lv2plug.in/ns/extensions/ui#noUserResize") + "$"),
        ("Object not in range <%sFeature>" % LV2, plugin + ":UI$", re.escape(LV2) + "optionalFeature$",
         re.escape("http://lv2plug.in/ns/ext/options#interface") + "$"),
        # The wrapper writes one preset per program (the plug-in has one) whose
        # state holds the program number under a property of its own, which
        # it declares nowhere.
        ("Use of undefined property", None, plugin + ":Program$", None),
        ("Property <%s:Program> has no label" % uri, None, plugin + ":Program$", None),
    ]


def parse(output):
    """Each error or warning with the indented lines (subject, predicate, object) after it."""
    messages = []
    for line in output.splitlines():
        if line.startswith("error: ") or line.startswith("warning: "):
            kind, text = line.split(": ", 1)
            messages.append({"kind": kind, "text": text.strip(), "terms": []})
        elif line.startswith(" ") and line.strip() and messages:
            messages[-1]["terms"].append(line.strip())
    return messages


def is_known(message, known):
    for text, subject, predicate, obj in known:
        if message["text"] != text:
            continue
        terms = message["terms"] + [""] * 3
        if subject and not re.match(subject, terms[0]):
            continue
        if predicate and not re.match(predicate, terms[1]):
            continue
        if obj and not re.match(obj, terms[2]):
            continue
        return True
    return False


def plugin_class(bundle, uri):
    """The class lilv reports for the plug-in, as hosts read it. lilv names a
    class only from LV2's core vocabulary, so that bundle is on the path too
    (alone, so that no installed copy of the plug-in is found instead)."""
    with tempfile.TemporaryDirectory() as scratch:
        os.symlink("/usr/lib/lv2/core.lv2", os.path.join(scratch, "core.lv2"))
        os.symlink(os.path.abspath(bundle), os.path.join(scratch, os.path.basename(bundle.rstrip("/"))))
        env = dict(os.environ, LV2_PATH=scratch)
        result = subprocess.run(["lv2info", uri], env=env, capture_output=True, text=True, timeout=60)
    found = re.search(r"^\s*Class:\s*(.*?)\s*$", result.stdout, re.MULTILINE)
    return found.group(1) if found else "(none: lv2info exit %d)" % result.returncode


def unnamed_presets(bundle):
    """The presets in the bundle's manifest (the wrapper writes one per
    program) that have no name for hosts to list, as (preset, label);
    None if serdi cannot read the manifest."""
    manifest = os.path.join(bundle, "manifest.ttl")
    result = subprocess.run(["serdi", "-i", "turtle", "-o", "ntriples", manifest],
                            capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        return None
    presets, labels = set(), {}
    for line in result.stdout.splitlines():
        found = re.match(r'^(<[^>]*>|_:\S+) <([^>]*)> (.*) \.$', line)
        if not found:
            continue
        subject, predicate, obj = found.groups()
        if predicate == RDF_TYPE and obj == "<%sPreset>" % PSET:
            presets.add(subject)
        elif predicate == RDFS_LABEL:
            labels[subject] = re.sub(r'^"(.*)"(\^\^<[^>]*>|@\S+)?$', r"\1", obj)
    return [(preset, labels.get(preset)) for preset in sorted(presets) if not labels.get(preset, "").strip()]


def main():
    bundle, uri = sys.argv[1], sys.argv[2]
    files = [os.path.join(bundle, name) for name in sorted(os.listdir(bundle)) if name.endswith(".ttl")]

    if not any(name.endswith("manifest.ttl") for name in files):
        print("FAIL: no manifest.ttl in", bundle)
        return 1

    result = subprocess.run(["lv2_validate"] + files, capture_output=True, text=True, timeout=120)
    output = result.stdout + result.stderr
    messages = parse(output)
    known = known_messages(uri)
    unexpected = [m for m in messages if not is_known(m, known)]

    if "Found" not in output and messages == [] and result.returncode != 0:
        print(output)
        print("FAIL: lv2_validate did not run (exit %d)" % result.returncode)
        return 1

    print("lv2_validate: %d messages, %d known framework ones, %d unexpected"
          % (len(messages), len(messages) - len(unexpected), len(unexpected)))

    for message in unexpected:
        print("UNEXPECTED %s: %s\n    %s" % (message["kind"], message["text"], "\n    ".join(message["terms"])))

    failed = 1 if unexpected else 0

    kind = plugin_class(bundle, uri)
    print("lv2info: class %s" % kind)

    if kind != "MIDI Plugin":
        print("FAIL: lv2info gives the class %r, not 'MIDI Plugin'" % kind)
        failed += 1

    # Hosts list each preset by its label; a nameless one reads as a fault.
    unnamed = unnamed_presets(bundle)
    if unnamed is None:
        print("FAIL: serdi could not read the manifest")
        failed += 1
    elif unnamed:
        for preset, label in unnamed:
            print("FAIL: preset %s has no name (label %r)" % (preset, label))
        failed += 1

    print("lv2_validate: %d passed, %d failed" % (3 - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
