#!/usr/bin/env bash
# Lists our libraries (qf_*) floor by floor, lowest first, each on one line
# with the libraries it names directly, all sorted, so the same tree always
# gives the same text. The graph is CMake's own (`cmake --graphviz`, from a
# configure-only run in a temporary folder), so what is listed is what builds.
#
# Usage:
#   scripts/library-graph.sh [SOURCE_DIR]                  print the listing
#   scripts/library-graph.sh --update FILE [SOURCE_DIR]    rewrite FILE's listing
#   scripts/library-graph.sh --check FILE [SOURCE_DIR]     fail when FILE's listing is stale
# FILE holds the listing between the lines "<!-- library-graph:begin -->" and
# "<!-- library-graph:end -->".
set -euo pipefail

mode=print
file=
case "${1:-}" in
  --update|--check)
    mode=${1#--}
    file=${2:?"$1 needs the file that holds the listing"}
    shift 2
    ;;
  -h|--help)
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
    ;;
esac

root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
if [ -n "$file" ]; then
  [ -f "$file" ] || { echo "library-graph: no file $file" >&2; exit 1; }
  file=$(cd "$(dirname "$file")" && pwd)/$(basename "$file")
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=lib/library-graph-dot.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/library-graph-dot.sh"
write_library_graph "$root" "$work" library-graph

PYTHONPATH="$(dirname "${BASH_SOURCE[0]}")/lib" python3 - "$root" "$work/graph.dot" "$mode" "$file" <<'PY'
import difflib, os, sys

root, dot, mode, file = sys.argv[1:5]

# The floors, lowest first: a library stands on the floor of its top folder.
FLOORS = [
    ("platform", ["platform"]),
    ("model", ["model"]),
    ("source", ["source"]),
    ("media, speech, analysis", ["media", "speech", "analysis"]),
    ("render", ["render"]),
    ("playback, export", ["playback", "export"]),
    ("editor", ["editor"]),
    ("magic", ["magic"]),
    ("mcp, ui", ["mcp", "ui"]),
    ("prompt", ["prompt"]),
    ("app", ["app"]),
    ("diagnostics", ["diagnostics"]),
]
BEGIN, END = "<!-- library-graph:begin -->", "<!-- library-graph:end -->"

from library_graph import read_graph

ours, linked = read_graph(dot)
deps = {n: sorted(d) for n, d in linked.items()}

# The top folder of a library is the first part of its name that is a folder
# under src/ (qf_platform_av is in platform/, qf_media_levels in media/).
def floor_of(lib):
    top = lib[3:].split("_")[0]
    for i, (_, folders) in enumerate(FLOORS):
        if top in folders:
            return i
    sys.exit(f"library-graph: {lib} is in no floor; add its top folder to FLOORS in scripts/library-graph.sh")

floor = {n: floor_of(n) for n in ours}
width = max(len(n) for n in ours)
lines = ["```text"]
for i, (title, _) in enumerate(FLOORS):
    libs = sorted(n for n in ours if floor[n] == i)
    if not libs:
        continue
    lines.append(title)
    for n in libs:
        lines.append(f"  {n.ljust(width)}  -> {' '.join(deps[n]) or '(none)'}".rstrip())
up = sorted((n, d) for n in ours for d in deps[n] if floor[d] > floor[n])
if up:
    lines.append("")
    lines.append("reaching a higher floor's folder")
    for n, d in up:
        lines.append(f"  {n.ljust(width)}  -> {d}")
lines.append("```")
listing = "\n".join(lines) + "\n"

if mode == "print":
    sys.stdout.write(listing)
    sys.exit(0)

with open(file, encoding="utf-8") as f:
    doc = f.read()
shown = os.path.relpath(file, root) if file.startswith(root + os.sep) else file
begin, end = doc.find(BEGIN + "\n"), doc.find(END)
if begin < 0 or end < begin:
    sys.exit(f"library-graph: {shown} has no section between {BEGIN} and {END}")
head, current, tail = doc[: begin + len(BEGIN) + 1], doc[begin + len(BEGIN) + 1 : end], doc[end:]

if mode == "update":
    if current != listing:
        with open(file, "w", encoding="utf-8") as f:
            f.write(head + listing + tail)
        print(f"library-graph: rewrote the library graph in {shown}")
    sys.exit(0)

if current != listing:
    sys.stdout.writelines(difflib.unified_diff(current.splitlines(True), listing.splitlines(True),
                                               f"{shown} (as written)", "the library graph (as built)"))
    print(f"library-graph: the library graph in {shown} is out of date; "
          f"run scripts/library-graph.sh --update {shown}")
    sys.exit(1)
print(f"library-graph: {shown} shows the library graph as built")
PY
