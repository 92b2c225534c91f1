#!/usr/bin/env python3
"""The TextMate grammar of the qlm source language: package.json and the
grammar parse as JSON and name each other, every pattern compiles as a
regular expression (Python's re covers the subset the grammar uses), and a
small tokenizer that applies the grammar's rules as a TextMate engine does
(the leftmost match wins, the earlier rule on a tie; captures with their own
patterns) gives the expected scopes at known places of a sample.

Usage: textmate_test.py EDITORS_DIR
"""
import json
import os
import re
import sys


def fail(text):
    sys.exit(f"FAIL: {text}")


def load(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        fail(f"{path}: {e}")


class Grammar:
    def __init__(self, data):
        self.repository = data.get("repository", {})
        self.top = self.rules(data["patterns"])

    def rules(self, patterns):
        """The list of (regex, rule) that a pattern list stands for."""
        out = []
        for p in patterns:
            if "include" in p:
                name = p["include"]
                if not name.startswith("#") or name[1:] not in self.repository:
                    fail(f"include of an unknown rule {name}")
                target = self.repository[name[1:]]
                if "match" in target:
                    out.append((re.compile(target["match"]), target))
                else:
                    out += self.rules(target["patterns"])
            elif "match" in p:
                out.append((re.compile(p["match"]), p))
            else:
                fail(f"a rule without match or include: {p}")
        return out

    def tokenize(self, text, rules, offset, scopes, stack):
        pos = 0
        while pos <= len(text):
            best = None
            for regex, rule in rules:
                m = regex.search(text, pos)
                if m and m.end() > m.start() and (best is None or m.start() < best[0].start()):
                    best = (m, rule)
            if best is None:
                return
            m, rule = best
            inner = stack + ([rule["name"]] if "name" in rule else [])
            for i in range(m.start(), m.end()):
                scopes[offset + i] = inner
            for number, capture in rule.get("captures", {}).items():
                g = int(number)
                if m.start(g) < 0:
                    continue
                cap = inner + ([capture["name"]] if "name" in capture else [])
                for i in range(m.start(g), m.end(g)):
                    scopes[offset + i] = cap
                if "patterns" in capture:
                    self.tokenize(m.group(g), self.rules(capture["patterns"]),
                                  offset + m.start(g), scopes, cap)
            pos = m.end()

    def scopes(self, line):
        scopes = [[] for _ in line]
        self.tokenize(line, self.top, 0, scopes, [])
        return scopes


def main():
    folder = os.path.join(sys.argv[1], "textmate")
    package = load(os.path.join(folder, "package.json"))
    grammar_info = package["contributes"]["grammars"][0]
    grammar_path = os.path.normpath(os.path.join(folder, grammar_info["path"]))
    data = load(grammar_path)
    if data.get("scopeName") != grammar_info["scopeName"]:
        fail("package.json and the grammar name different scopes")
    language = package["contributes"]["languages"][0]
    if ".qlm" not in language["extensions"] or language["id"] != grammar_info["language"]:
        fail("package.json does not tie .qlm files to the grammar")

    # Every regular expression in the grammar compiles.
    def walk(node, where):
        if isinstance(node, dict):
            for key, value in node.items():
                if key in ("match", "begin", "end", "while"):
                    try:
                        re.compile(value)
                    except re.error as e:
                        fail(f"{where}.{key} does not compile: {e}")
                walk(value, f"{where}.{key}")
        elif isinstance(node, list):
            for i, value in enumerate(node):
                walk(value, f"{where}[{i}]")
    walk(data, "grammar")

    g = Grammar(data)
    # Sample line, column (from 1) and the innermost scope expected there
    # ("" for plain text).
    cases = [
        (".# a comment line", 1, "comment.line.qlm"),
        (".# a comment line", 10, "comment.line.qlm"),
        ("..another comment", 1, "comment.line.qlm"),
        (".sp 3", 1, "punctuation.definition.keyword.qlm"),
        (".sp 3", 2, "keyword.control.qlm"),
        (".sp 3", 5, "meta.argument.qlm"),
        (".he /Title//Page #/", 2, "keyword.control.qlm"),
        (".he /Title//Page #/", 6, "meta.argument.qlm"),
        (".he /Title//Page #/", 18, "constant.other.placeholder.page-number.qlm"),
        (".sp #", 5, "meta.argument.qlm"),
        (".nr a +@nb", 8, "variable.other.register.qlm"),
        ("Text a_@b @who @{my var} @na @nab.", 1, ""),
        ("Text a_@b @who @{my var} @na @nab.", 7, "constant.character.escape.qlm"),
        ("Text a_@b @who @{my var} @na @nab.", 8, "constant.character.escape.qlm"),
        ("Text a_@b @who @{my var} @na @nab.", 9, ""),
        ("Text a_@b @who @{my var} @na @nab.", 12, "variable.other.qlm"),
        ("Text a_@b @who @{my var} @na @nab.", 20, "variable.other.qlm"),
        ("Text a_@b @who @{my var} @na @nab.", 27, "variable.other.register.qlm"),
        ("Text a_@b @who @{my var} @na @nab.", 31, "variable.other.qlm"),
        ("Text a_@b @who @{my var} @na @nab.", 34, ""),
    ]
    bad = 0
    for line, column, want in cases:
        stack = g.scopes(line)[column - 1]
        got = stack[-1] if stack else ""
        if got != want:
            bad += 1
            print(f"FAIL: {line!r} column {column}: {got!r}, expected {want!r}", file=sys.stderr)
    if bad:
        sys.exit(1)
    print(f"textmate: grammar and package valid, {len(cases)} scope positions as expected")


if __name__ == "__main__":
    main()
