#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the built LV2 bundle's Turtle with sordi, as a strict reader does,
and checks what hosts and checkers read from it:

- the plug-in declares its twenty parameters (patch:writable or
  patch:readable), each typed as an lv2:Parameter, and nothing else is typed
  as one;
- every value of a parameter (lv2:default, lv2:minimum, lv2:maximum and its
  scale points' rdf:value) has the datatype of the parameter's rdfs:range: a
  decimal (or double) for atom:Float, an integer for atom:Int, a boolean for
  atom:Bool;
- a port with a designation has values of the type LV2 gives that
  designation (lv2:enabled an integer), read from LV2's own vocabulary; for a
  boolean designation (lv2:freeWheeling) that is its default, and its bounds
  stay numbers, which hosts write into the port; the values of other control
  ports are numbers;
- the plug-in has a licence (a URI), a short description and a name;
- every parameter and every port has an rdfs:comment, which hosts show as
  its tooltip.

Usage: lv2_ttl_check.py BUNDLE_FOLDER PLUGIN_URI
"""

import os
import re
import subprocess
import sys

LV2 = "http://lv2plug.in/ns/lv2core#"
ATOM = "http://lv2plug.in/ns/ext/atom#"
DOAP = "http://usefulinc.com/ns/doap#"
PATCH = "http://lv2plug.in/ns/ext/patch#"
RDF = "http://www.w3.org/1999/02/22-rdf-syntax-ns#"
RDFS = "http://www.w3.org/2000/01/rdf-schema#"
XSD = "http://www.w3.org/2001/XMLSchema#"
LV2_CORE = "/usr/lib/lv2/core.lv2/lv2core.ttl"

DECIMALS = {XSD + "decimal", XSD + "double", XSD + "float"}
INTEGERS = {XSD + "integer", XSD + "int", XSD + "long"}
BOOLEANS = {XSD + "boolean"}

# What each range of a parameter asks of its values.
PARAMETER_RANGES = {ATOM + "Float": ("a decimal", DECIMALS), ATOM + "Double": ("a decimal", DECIMALS),
                    ATOM + "Int": ("an integer", INTEGERS), ATOM + "Long": ("an integer", INTEGERS),
                    ATOM + "Bool": ("a boolean", BOOLEANS)}

# What the range LV2 declares for a designation asks of a port's default.
DESIGNATION_RANGES = {XSD + "boolean": ("a boolean", BOOLEANS), XSD + "int": ("an integer", INTEGERS),
                      XSD + "integer": ("an integer", INTEGERS), XSD + "float": ("a decimal", DECIMALS),
                      XSD + "decimal": ("a decimal", DECIMALS), XSD + "double": ("a decimal", DECIMALS)}

VALUES = [LV2 + "default", LV2 + "minimum", LV2 + "maximum"]

# The plug-in's parameters: the seed, the rate, the note length, two
# velocity and two note limits, the twelve pitch classes and the restore
# flag (engine/ParameterIds.h, PluginProcessor::createParameterLayout).
PARAMETER_COUNT = 20

TERM = r'(<[^>]*>|_:\S+|"(?:[^"\\]|\\.)*"(?:\^\^<[^>]*>|@[A-Za-z0-9-]+)?)'
TRIPLE = re.compile(r"^%s %s %s \.$" % (TERM, TERM, TERM))


def read_triples(path):
    """The file's statements as (subject, predicate, object) terms, blank
    nodes named per file; None and the reader's complaint if it fails."""
    result = subprocess.run(["sordi", "-i", "turtle", "-o", "ntriples", path, "file://" + os.path.abspath(path)],
                            capture_output=True, text=True, timeout=60)
    if result.returncode != 0 or result.stderr.strip():
        return None, (result.stderr.strip() or "exit %d" % result.returncode)
    triples = []
    prefix = "_:" + os.path.basename(path) + "."
    for line in result.stdout.splitlines():
        if not line.strip():
            continue
        found = TRIPLE.match(line)
        if not found:
            return None, "an unreadable line: " + line
        triples.append(tuple(prefix + term[2:] if term.startswith("_:") else term for term in found.groups()))
    return triples, None


def uri(term):
    return term[1:-1] if term.startswith("<") else None


def literal(term):
    """(text, datatype URI) of a literal term; plain literals are strings."""
    found = re.match(r'^"((?:[^"\\]|\\.)*)"(?:\^\^<([^>]*)>|@\S+)?$', term)
    if not found:
        return None
    return found.group(1), found.group(2) or XSD + "string"


class Graph:
    def __init__(self, triples):
        self.triples = triples

    def objects(self, subject, predicate):
        return [o for s, p, o in self.triples if s == subject and p == "<%s>" % predicate]

    def subjects_of_type(self, kind):
        return sorted({s for s, p, o in self.triples if p == "<%stype>" % RDF and o == "<%s>" % kind})


def designation_ranges():
    """Each designation property of LV2's core vocabulary with its range."""
    triples, problem = read_triples(LV2_CORE)
    if triples is None:
        raise SystemExit("FAIL: sordi cannot read %s: %s" % (LV2_CORE, problem))
    ranges = {}
    for s, p, o in triples:
        if p == "<%srange>" % RDFS and s.startswith("<"):
            ranges[uri(s)] = uri(o)
    return ranges


def check_values(subject, graph, what, wanted, failures):
    """Fails unless every value of the subject is of the datatypes wanted."""
    check_values_of(subject, graph, what, VALUES, wanted, failures)


def check_values_of(subject, graph, what, predicates, wanted, failures):
    name, datatypes = wanted
    for predicate in predicates:
        for value in graph.objects(subject, predicate):
            parsed = literal(value)
            if parsed is None or parsed[1] not in datatypes:
                failures.append("%s: %s %s is not %s" % (what, predicate[len(LV2):], value, name))


def label_of(graph, subject, predicate):
    names = [literal(o)[0] for o in graph.objects(subject, predicate) if literal(o)]
    return names[0] if names else subject


def has_text(graph, subject, predicate):
    return any(literal(o) and literal(o)[0].strip() for o in graph.objects(subject, predicate))


def main():
    bundle, plugin_uri = sys.argv[1], sys.argv[2]
    paths = [os.path.join(bundle, name) for name in sorted(os.listdir(bundle)) if name.endswith(".ttl")]
    if not any(path.endswith("dsp.ttl") for path in paths):
        print("FAIL: no dsp.ttl in", bundle)
        return 1

    failures = []
    triples = []
    for path in paths:
        read, problem = read_triples(path)
        if read is None:
            failures.append("%s: sordi cannot read it: %s" % (os.path.basename(path), problem))
        else:
            triples += read
    graph = Graph(triples)
    plugin = "<%s>" % plugin_uri

    # The plug-in itself.
    for predicate, kind in ((DOAP + "license", "a URI"), (DOAP + "shortdesc", "a text"), (DOAP + "name", "a text")):
        found = graph.objects(plugin, predicate)
        if len(found) != 1 or (kind == "a URI") != (uri(found[0]) is not None) or \
                (kind == "a text" and not literal(found[0])[0].strip()):
            failures.append("the plug-in: %s is not one %s (%s)" % (predicate, kind, ", ".join(found) or "none"))

    # Its parameters: those it declares, each of which must be typed as one.
    parameters = sorted(set(graph.objects(plugin, PATCH + "writable") + graph.objects(plugin, PATCH + "readable")))
    if len(parameters) != PARAMETER_COUNT:
        failures.append("the plug-in declares %d parameters, not %d (patch:writable, patch:readable)"
                        % (len(parameters), PARAMETER_COUNT))
    for stray in sorted(set(graph.subjects_of_type(LV2 + "Parameter")) - set(parameters)):
        failures.append("parameter %s: typed lv2:Parameter, but the plug-in does not declare it"
                        % label_of(graph, stray, RDFS + "label"))
    for parameter in parameters:
        what = "parameter %s" % label_of(graph, parameter, RDFS + "label")
        if "<%sParameter>" % LV2 not in graph.objects(parameter, RDF + "type"):
            failures.append("%s: not typed lv2:Parameter" % what)
        ranges = graph.objects(parameter, RDFS + "range")
        if len(ranges) != 1 or uri(ranges[0]) not in PARAMETER_RANGES:
            failures.append("%s: no range a host knows (%s)" % (what, ", ".join(ranges) or "none"))
            continue
        wanted = PARAMETER_RANGES[uri(ranges[0])]
        check_values(parameter, graph, what, wanted, failures)
        for point in graph.objects(parameter, LV2 + "scalePoint"):
            for value in graph.objects(point, RDF + "value"):
                parsed = literal(value)
                if parsed is None or parsed[1] not in wanted[1]:
                    failures.append("%s: scale point value %s is not %s" % (what, value, wanted[0]))
        if not has_text(graph, parameter, RDFS + "comment"):
            failures.append("%s: no rdfs:comment" % what)

    # Its ports.
    designated = designation_ranges()
    ports = graph.objects(plugin, LV2 + "port")
    if not ports:
        failures.append("the plug-in declares no port")
    for port in ports:
        what = "port %s" % label_of(graph, port, LV2 + "symbol")
        if not has_text(graph, port, RDFS + "comment"):
            failures.append("%s: no rdfs:comment" % what)
        if "<%sControlPort>" % LV2 not in graph.objects(port, RDF + "type"):
            continue
        wanted = None
        for designation in graph.objects(port, LV2 + "designation"):
            wanted = DESIGNATION_RANGES.get(designated.get(uri(designation))) or wanted
        if wanted is None:
            check_values(port, graph, what, ("a number", DECIMALS | INTEGERS), failures)
        elif wanted[1] is BOOLEANS:
            # Its bounds stay the numbers that hosts write into the port.
            check_values_of(port, graph, what, [LV2 + "default"], wanted, failures)
            check_values_of(port, graph, what, [LV2 + "minimum", LV2 + "maximum"],
                            ("a number", DECIMALS | INTEGERS), failures)
        else:
            check_values(port, graph, what, wanted, failures)

    for failure in failures:
        print("FAIL:", failure)
    print("lv2 ttl: %d files, %d statements, %d parameters, %d ports; %d problems"
          % (len(paths), len(triples), len(parameters), len(ports), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
