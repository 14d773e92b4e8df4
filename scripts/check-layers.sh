#!/usr/bin/env bash
# Checks the house plan: every folder under src/ with sources is one library
# named after it (src/ui/look is qf_ui_look) and every library is such a
# folder, no library depends on itself
# through others, and no file includes a header of a library its own library
# does not depend on (directly or through the libraries it links).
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

PYTHONPATH="$(dirname "${BASH_SOURCE[0]}")/lib" exec python3 - "$root" "$work/graph.dot" <<'PY'
import os, re, sys

root, dot = sys.argv[1], sys.argv[2]
src = os.path.join(root, "src")

from library_graph import read_graph

ours, deps = read_graph(dot)

failures = []

# Cycles: a depth-first walk that meets a library still on its own path.
state = {}
def walk(n, path):
    state[n] = "open"
    for d in sorted(deps[n]):
        if state.get(d) == "open":
            failures.append("cycle: " + " -> ".join(path[path.index(d):] + [d]))
        elif d not in state:
            walk(d, path + [d])
    state[n] = "done"
for n in sorted(ours):
    if n not in state:
        walk(n, [n])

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
print(f"check-layers: {len(ours)} libraries, no cycle, every include within its library's dependencies")
PY
