#!/usr/bin/env bash
# Checks the house plan: every folder under src/ with sources is one library
# named after it (src/ui/look is qf_ui_look) and every library is such a
# folder, no library depends on itself through others, the top-level folders
# use one another in one direction only (no two folders use each other, no
# chain of folders leads back), and no file includes a header of a library its
# own library does not depend on (directly or through the libraries it links).
#
# The library graph is CMake's own (`cmake --graphviz`), read from a
# configure-only run in a temporary folder, so what is checked is what builds.
#
# Usage: scripts/check-layers.sh [SOURCE_DIR]   (exit 0 when the plan holds)
set -euo pipefail

root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=lib/library-graph-dot.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/library-graph-dot.sh"
write_library_graph "$root" "$work" check-layers

PYTHONPATH="$(dirname "${BASH_SOURCE[0]}")/lib" python3 - "$root" "$work/graph.dot" <<'PY'
import os, re, sys

root, dot = sys.argv[1], sys.argv[2]
src = os.path.join(root, "src")

from library_graph import read_graph

ours, deps = read_graph(dot)

failures = []

# Loops of a graph ({node: nodes it uses}): a depth-first walk that meets a
# node still on its own path; each loop ends where it began.
def loops(graph):
    found, state = [], {}
    def walk(n, path):
        state[n] = "open"
        for d in sorted(graph.get(n, ())):
            if state.get(d) == "open":
                found.append(path[path.index(d):] + [d])
            elif d not in state:
                walk(d, path + [d])
        state[n] = "done"
    for n in sorted(graph):
        if n not in state:
            walk(n, [n])
    return found

for loop in loops(deps):
    failures.append("cycle: " + " -> ".join(loop))

closure = {}
def reach(n):
    if n not in closure:
        closure[n] = set()
        out = set()
        for d in deps[n]:
            out |= {d} | reach(d)
        closure[n] = out
    return closure[n]

# Folder to library: src/a/b is qf_a_b. A file belongs to the deepest folder
# above it that is a library.
def library_of(folder):
    parts = folder.split("/")
    while parts:
        name = "qf_" + "_".join(parts)
        if name in ours:
            return name
        parts.pop()
    return None

# Library to folder: every library of ours is a folder under src/, or the
# plan cannot be read from the tree.
folders = {"qf_" + os.path.relpath(here, src).replace(os.sep, "_") for here, _, _ in os.walk(src) if here != src}
for n in sorted(ours - folders):
    failures.append(f"{n}: a library that is not a folder (expected src/{n[3:].replace('_', '/')})")

# Folders: a top-level folder under src/ (editor/, ui/, magic/) stands on one
# floor, so its libraries may use another top-level folder's libraries, or be
# used by them, but not both; and no chain of folders leads back to the first.
# Otherwise one folder holds libraries from both sides of another, and the
# tree no longer reads from top to bottom.
top_of = {}
for here, _, _ in os.walk(src):
    if here != src:
        rel = os.path.relpath(here, src)
        top_of["qf_" + rel.replace(os.sep, "_")] = rel.split(os.sep)[0]
uses = {}
for n in sorted(ours):
    for d in sorted(deps[n]):
        a, b = top_of.get(n), top_of.get(d)
        if a and b and a != b:
            uses.setdefault((a, b), (n, d))
for (a, b), (n, d) in sorted(uses.items()):
    if a < b and (b, a) in uses:
        m, e = uses[(b, a)]
        failures.append(f"folders {a}/ and {b}/ use each other: {n} -> {d}, {m} -> {e}")
above = {}
for a, b in uses:
    above.setdefault(a, set()).add(b)
for loop in loops(above):
    if len(loop) > 3:  # two folders using each other are named above
        failures.append("folder cycle: " + " -> ".join(x + "/" for x in loop))

include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
for here, dirs, files in os.walk(src):
    dirs.sort()
    sources = sorted(f for f in files if f.endswith((".h", ".cpp")))
    if not sources:
        continue
    folder = os.path.relpath(here, src)
    owner = library_of(folder)
    expected = "qf_" + folder.replace("/", "_")
    if owner != expected and any(f != "main.cpp" for f in sources):
        failures.append(f"src/{folder}: has sources but no library named {expected}")
    if owner is None:
        continue
    allowed = {owner} | reach(owner)
    for name in sources:
        path = os.path.join(here, name)
        with open(path, encoding="utf-8") as f:
            body = f.read()
        for target in include.findall(body):
            if not os.path.exists(os.path.join(src, target)):
                continue  # a header beside the file, or generated
            lib = library_of(os.path.dirname(target))
            if lib is not None and lib not in allowed:
                failures.append(f"src/{folder}/{name}: includes {target} of {lib}, which {owner} does not depend on")

for line in failures:
    print("check-layers:", line)
if failures:
    sys.exit(1)
print(f"check-layers: {len(ours)} libraries, no cycle, {len(set(top_of.values()))} folders used in one direction, "
      "every include within its library's dependencies")
PY
