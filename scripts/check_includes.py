#!/usr/bin/env python3
"""Checks that the dependencies between the folders of a source tree point one way.

    check_includes.py [ROOT]
    check_includes.py --expect FILE ROOT    passes when ROOT breaks exactly the edges FILE lists

A subsystem (modeldata, pscore, gfxhost, ...) uses the platform's public headers, its own
files, and the contract headers of other subsystems (<subsystem>/include/<subsystem>/...).
Outside its tests it includes no platform header but the public ones; it never includes another
subsystem's other files, and its CMake files never name another
subsystem's folders except that contract folder. Nothing in platform/ uses a subsystem.
testing/ (shared test fixtures) and outside/ (stand-ins) follow the subsystem rules; tools/ and
bench/ may use everything. The helpers of the build-time generators (tools/gen/) serve the
generator programs in the tools/ folders of every area, the platform's too, and nothing else. The contract headers of the subsystems include each other without a
cycle, and no subsystem's CMake file exports another's folder. Prints each broken edge and exits 1
when there is one.
"""
import os
import re
import sys

FREE = {"tools", "bench"}                   # may use everything
GENERATOR_HELPERS = ("tools", "gen")        # tools/gen/: for the programs in a tools/ folder only
SKIP_DIRS = {".git", ".layer", "scripts"}   # scripts/ holds the check's own fixture trees
SOURCE_EXT = (".h", ".hpp", ".c", ".cc", ".cpp", ".inc", ".rc")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
CMAKE_PATH_RE = re.compile(r'\$\{(?:PROJECT_SOURCE_DIR|CMAKE_SOURCE_DIR)\}/([A-Za-z0-9_.-]+)((?:/[A-Za-z0-9_.${}-]+)*)')


def areas_of(root):
    return sorted(d for d in os.listdir(root)
                  if os.path.isdir(os.path.join(root, d)) and d not in SKIP_DIRS and not d.startswith("build"))


def walk(root, area):
    for dirpath, dirnames, filenames in os.walk(os.path.join(root, area)):
        dirnames[:] = [d for d in dirnames if not d.startswith(".")]
        for f in filenames:
            yield os.path.join(dirpath, f)


def owner(root, path):
    rel = os.path.relpath(path, root)
    return rel.split(os.sep)[0]


def is_contract(root, path):
    """path lies in <area>/include/<area>/."""
    parts = os.path.relpath(path, root).split(os.sep)
    return len(parts) >= 4 and parts[1] == "include" and parts[2] == parts[0]


def is_generator_helper(root, path):
    return tuple(os.path.relpath(path, root).split(os.sep)[:2]) == GENERATOR_HELPERS


def is_public_platform(root, path):
    parts = os.path.relpath(path, root).split(os.sep)
    return parts[0] == "platform" and len(parts) > 1 and parts[1] == "include"


class Index:
    """Every file of the tree by its path suffixes, to resolve an include the way the build does."""

    def __init__(self, root, areas):
        self.by_suffix = {}
        for area in areas:
            for path in walk(root, area):
                rel = os.path.relpath(path, root).split(os.sep)
                for i in range(1, len(rel)):
                    self.by_suffix.setdefault("/".join(rel[i:]), []).append(path)

    def find(self, name):
        return self.by_suffix.get(name, [])


def check_include(root, index, src, name):
    """The problem with one include of src, or None."""
    area = owner(root, src)
    if area in FREE:
        return None
    direct = os.path.normpath(os.path.join(os.path.dirname(src), name))
    if os.path.isfile(direct):
        candidates = [direct]
    else:
        candidates = index.find(name)
        if not candidates:
            return None  # a system or generated header
        own = [c for c in candidates if owner(root, c) == area]
        if own:
            candidates = own
    target = candidates[0]
    to = owner(root, target)
    if to == area:
        return None
    if is_public_platform(root, target):
        return None
    parts = os.path.relpath(src, root).split(os.sep)
    in_tests = "tests" in parts or "fuzz" in parts or area == "testing"
    if is_generator_helper(root, target) and "tools" in parts[1:-1]:
        return None
    if to == "testing" and in_tests:
        return None
    if to == "platform" and in_tests and area != "platform":
        return None  # a test may read through the platform's own helpers (template reader, fault hooks)
    if area == "platform":
        return "the platform includes %s" % os.path.relpath(target, root)
    if is_contract(root, target):
        return None
    return "includes %s, which is not a contract header of %s" % (os.path.relpath(target, root), to)


def check_cmake(root, areas, path, text):
    area = owner(root, path)
    if area in FREE or os.path.relpath(path, root) == "CMakeLists.txt":
        return []
    problems = []
    for m in CMAKE_PATH_RE.finditer(text):
        to, rest = m.group(1), m.group(2)
        if to == area or to not in areas:
            continue
        in_tests = {"tests", "fuzz"} & set(os.path.relpath(path, root).split(os.sep))
        if to == "platform" and (rest.startswith("/include") or (in_tests and area != "platform")):
            continue
        if area == "platform":
            problems.append("the platform's build names %s%s" % (to, rest))
        elif rest == "/include" or rest.startswith("/include/"):
            continue
        elif to == "testing" and area == "testing":
            continue
        else:
            problems.append("names %s%s, which is not a contract folder of %s" % (to, rest, to))
    return problems


def contract_cycles(root, index, areas):
    """Cycles among the subsystems through their contract headers' own includes."""
    edges = {}
    for area in areas:
        for path in walk(root, area):
            if not is_contract(root, path) or not path.endswith(SOURCE_EXT):
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for name in INCLUDE_RE.findall(f.read()):
                    for target in index.find(name):
                        to = owner(root, target)
                        if is_contract(root, target) and to != area:
                            edges.setdefault(area, set()).add(to)
    problems = []
    state = {}

    def visit(node, stack):
        state[node] = 1
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == 1:
                cycle = stack[stack.index(nxt):] + [nxt]
                problems.append("contract headers form a cycle: " + " -> ".join(cycle))
            elif not state.get(nxt):
                visit(nxt, stack + [nxt])
        state[node] = 2

    for area in sorted(edges):
        if not state.get(area):
            visit(area, [area])
    return problems


def problems_of(root):
    areas = areas_of(root)
    index = Index(root, areas)
    problems = []
    for area in areas:
        for path in walk(root, area):
            base = os.path.basename(path)
            if base == "CMakeLists.txt" or base.endswith(".cmake"):
                with open(path, encoding="utf-8", errors="replace") as f:
                    for p in check_cmake(root, areas, path, f.read()):
                        problems.append("%s: %s" % (os.path.relpath(path, root), p))
            elif base.endswith(SOURCE_EXT):
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for m in INCLUDE_RE.finditer(text):
                    p = check_include(root, index, path, m.group(1))
                    if p:
                        line = text.count("\n", 0, m.start()) + 1
                        problems.append("%s:%d: %s" % (os.path.relpath(path, root), line, p))
    return problems + contract_cycles(root, index, areas)


def main():
    args = sys.argv[1:]
    if len(args) == 3 and args[0] == "--expect":
        with open(args[1], encoding="utf-8") as f:
            expected = sorted(l.strip() for l in f if l.strip() and not l.startswith("#"))
        found = sorted(problems_of(os.path.abspath(args[2])))
        if found != expected:
            print("expected:\n  " + "\n  ".join(expected) + "\nfound:\n  " + "\n  ".join(found))
            return 1
        return 0
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    problems = problems_of(root)
    for p in problems:
        print(p)
    if problems:
        print("%d include edge(s) break the layering" % len(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
