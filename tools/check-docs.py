#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""Checks the documentation as a reader would use it.

    tools/check-docs.py [--path DIR]... [--no-run] [FILE.md...]

Reads README.md, CONTRIBUTING.md and docs/*.md (or the files named) and
checks that

- every relative link points to a file or folder that exists, and every
  '#anchor' (in the same file or another Markdown file) names a heading
  there, as GitHub makes anchors from headings;
- every fenced block preceded by the line '<!-- docs-check: run -->' exits
  0 when run by bash -e -o pipefail in a scratch folder, with each --path
  folder in front of PATH (the build's programs). The run blocks of one file share one
  scratch folder and run in order, so a block can use what an earlier one
  wrote. '<!-- docs-check: skip (reason) -->' marks a block that cannot run
  in the suite (installs, sudo, hosts); any other 'docs-check:' comment is
  refused.

Each fault prints one line, 'FILE:LINE: what', and the check fails.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
COMMAND_TIMEOUT = 60

FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})(.*)$")
HEADING = re.compile(r"^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$")
MARKER = re.compile(r"^\s*<!--\s*docs-check:\s*(.*?)\s*-->\s*$")
# [text](target) and ![alt](target); the target ends at the first space
# (a title may follow) or closing parenthesis.
LINK = re.compile(r"!?\[(?:[^\]\[]|\[[^\]]*\])*\]\(\s*<?([^)\s>]*)>?(?:\s+\"[^\"]*\")?\s*\)")
INLINE_CODE = re.compile(r"(`+)(.+?)\1")


def slug(text):
    """The anchor GitHub gives a heading: its text without Markdown, lower
    case, punctuation dropped, spaces as hyphens."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = INLINE_CODE.sub(lambda m: m.group(2), text)
    text = re.sub(r"<[^>]+>", "", text)
    text = re.sub(r"(\*+|(?<!\w)_+|_+(?!\w))", "", text)
    text = text.strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


class Document:
    """One Markdown file: its headings' anchors, its links and its marked
    blocks, each with its line number."""

    def __init__(self, path):
        self.path = path
        with open(path, encoding="utf-8") as f:
            self.lines = f.read().split("\n")
        self.anchors = set()
        self.links = []  # (line, target)
        self.blocks = []  # (line of the fence, marker, text)
        self.faults = []
        self._parse()

    def _parse(self):
        counts = {}
        fence = None
        marker = None
        markerLine = 0
        body = []
        fenceLine = 0

        for number, line in enumerate(self.lines, start=1):
            if fence:
                if re.match(r"^ {0,3}" + re.escape(fence[0]) + r"{" + str(len(fence)) + r",}\s*$", line):
                    if marker is not None:
                        self.blocks.append((fenceLine, marker, "\n".join(body) + "\n"))
                    fence = None
                    marker = None
                else:
                    body.append(line)
                continue

            opened = FENCE.match(line)
            if opened:
                fence = opened.group(1)
                fenceLine = number
                body = []
                continue

            if marker is not None:
                self.faults.append((markerLine, "a docs-check marker must stand on the line just before a fenced block"))
                marker = None

            found = MARKER.match(line)
            if found:
                words = found.group(1)
                if words == "run" or re.match(r"^skip \(.+\)$", words):
                    marker = words
                    markerLine = number
                else:
                    self.faults.append((number, "unknown marker 'docs-check: %s' (use 'run' or 'skip (reason)')" % words))
                continue

            heading = HEADING.match(line)
            if heading:
                anchor = slug(heading.group(2))
                n = counts.get(anchor, 0)
                counts[anchor] = n + 1
                self.anchors.add(anchor if n == 0 else "%s-%d" % (anchor, n))

            for link in LINK.finditer(INLINE_CODE.sub("", line)):
                self.links.append((number, link.group(1)))

        if fence:
            self.faults.append((fenceLine, "fenced block never closed"))
        if marker is not None:
            self.faults.append((markerLine, "a docs-check marker must stand on the line just before a fenced block"))


def check_links(doc, documents, root):
    faults = []
    for number, target in doc.links:
        if not target or re.match(r"^[a-z][a-z0-9+.-]*:", target):
            continue  # a web address or a mail link: not checked offline

        path, _, anchor = target.partition("#")
        if path:
            resolved = os.path.normpath(os.path.join(os.path.dirname(doc.path), path))
            if not os.path.exists(resolved):
                faults.append((number, "link to %s: no such file" % path))
                continue
            if not resolved.startswith(root + os.sep) and resolved != root:
                faults.append((number, "link to %s leaves the source tree" % path))
                continue
        else:
            resolved = doc.path

        if anchor:
            if not resolved.endswith(".md"):
                faults.append((number, "anchor #%s on %s, which is no Markdown file" % (anchor, path)))
                continue
            other = documents.get(resolved) or Document(resolved)
            if anchor not in other.anchors:
                faults.append((number, "link to %s#%s: %s has no such heading" % (path, anchor, os.path.relpath(resolved, root))))
    return faults


def run_blocks(doc, paths):
    faults = []
    runs = 0
    blocks = [(line, text) for line, marker, text in doc.blocks if marker == "run"]
    if not blocks:
        return faults, runs

    env = dict(os.environ)
    env["PATH"] = os.pathsep.join([os.path.abspath(p) for p in paths] + [env.get("PATH", "")])
    env["LC_ALL"] = "C.UTF-8"
    with tempfile.TemporaryDirectory(prefix="sorvadine-docs-") as scratch:
        env["HOME"] = scratch
        for line, text in blocks:
            runs += 1
            try:
                done = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", text], cwd=scratch, env=env,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                      timeout=COMMAND_TIMEOUT)
            except subprocess.TimeoutExpired:
                faults.append((line, "the block did not end within %d s" % COMMAND_TIMEOUT))
                continue
            if done.returncode != 0:
                said = (done.stderr or done.stdout).decode(errors="replace").strip().splitlines()
                faults.append((line, "the block exited %d%s" % (done.returncode, ": " + said[-1] if said else "")))
    return faults, runs


class Parser(argparse.ArgumentParser):
    def error(self, message):
        print("check-docs: %s" % message, file=sys.stderr)
        sys.exit(2)


def main():
    parser = Parser(description="Checks the links and the runnable commands of the documentation.")
    parser.add_argument("--path", action="append", default=[], metavar="DIR",
                        help="put DIR in front of PATH for the commands (repeatable)")
    parser.add_argument("--no-run", action="store_true", help="check the links only")
    parser.add_argument("files", nargs="*", help="Markdown files (default: README.md, CONTRIBUTING.md, docs/*.md)")
    args = parser.parse_args()

    for p in args.path:
        if not os.path.isdir(p):
            print("check-docs: --path %s is no folder" % p, file=sys.stderr)
            return 2

    if args.files:
        files = [os.path.abspath(f) for f in args.files]
    else:
        docs = os.path.join(ROOT, "docs")
        files = [os.path.join(ROOT, f) for f in ("README.md", "CONTRIBUTING.md")]
        files += sorted(os.path.join(docs, f) for f in os.listdir(docs) if f.endswith(".md"))

    documents = {}
    for f in files:
        if not os.path.isfile(f):
            print("check-docs: %s: no such file" % f, file=sys.stderr)
            return 2
        documents[os.path.normpath(f)] = Document(os.path.normpath(f))

    failed = False
    links = runs = 0
    for path, doc in documents.items():
        faults = list(doc.faults) + check_links(doc, documents, ROOT)
        links += len(doc.links)
        if not args.no_run:
            ran, count = run_blocks(doc, args.path)
            faults += ran
            runs += count
        for line, what in sorted(faults):
            print("%s:%d: %s" % (os.path.relpath(path, ROOT), line, what))
            failed = True

    if failed:
        return 1
    print("docs check: %d files, %d links, %d command blocks run" % (len(documents), links, runs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
