#!/usr/bin/env bash
# The library graph in the docs must follow the build: on a copy of the tree,
# a new dependency (or a hand edit of the listing) makes `--check` fail with
# the command that mends it, and `--update` mends it.
#
# Usage: tests/layers/library_graph_stale.sh SOURCE_DIR
set -euo pipefail

root=$(cd "${1:?source folder}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tree="$work/tree"
mkdir -p "$tree/docs" "$tree/scripts"
cp "$root/CMakeLists.txt" "$tree/"
cp -r "$root/src" "$tree/"
cp "$root/docs/ARCHITECTURE.md" "$tree/docs/"
cp -r "$root/scripts/library-graph.sh" "$root/scripts/lib" "$tree/scripts/"
graph="$tree/scripts/library-graph.sh"
doc="$tree/docs/ARCHITECTURE.md"

fail() {
  echo "FAIL $*" >&2
  exit 1
}

# expect_stale <what>: --check refuses the doc and names the mending command.
expect_stale() {
  local out status=0
  out=$(cd "$tree" && "$graph" --check docs/ARCHITECTURE.md "$tree" 2>&1) || status=$?
  [ "$status" -ne 0 ] || fail "$1: --check passed a stale listing"
  grep -qF "run scripts/library-graph.sh --update docs/ARCHITECTURE.md" <<<"$out" ||
    fail "$1: the failure does not name the command to run: $out"
  echo "ok   $1"
}

(cd "$tree" && "$graph" --check docs/ARCHITECTURE.md "$tree" >/dev/null) || fail "the copied docs do not match the copied tree"

# A library that starts to name another: the listing no longer matches.
sed -i 's/^qf_add_library(qf_export_fcpxml DEPS qf_model Qt6::Core)$/qf_add_library(qf_export_fcpxml DEPS qf_model qf_platform_av Qt6::Core)/' \
  "$tree/src/export/fcpxml/CMakeLists.txt"
grep -q "qf_platform_av Qt6::Core" "$tree/src/export/fcpxml/CMakeLists.txt" || fail "the fixture edit did not apply"
expect_stale new-dependency

(cd "$tree" && "$graph" --update docs/ARCHITECTURE.md "$tree" >/dev/null)
grep -qE "^  qf_export_fcpxml +-> qf_model qf_platform_av$" "$doc" || fail "update: the new dependency is not listed"
(cd "$tree" && "$graph" --check docs/ARCHITECTURE.md "$tree" >/dev/null) || fail "update: --check still fails afterwards"
# Only the listing is rewritten: the rest of the doc is as it was.
diff <(sed '/library-graph:begin/,/library-graph:end/d' "$root/docs/ARCHITECTURE.md") \
     <(sed '/library-graph:begin/,/library-graph:end/d' "$doc") >/dev/null || fail "update: text outside the listing changed"
echo "ok   update"

# A hand edit of the listing is stale too.
sed -i 's/^  qf_model  \( *\)-> qf_platform_core$/  qf_model  \1-> (none)/' "$doc"
grep -qE "^  qf_model +-> \(none\)$" "$doc" || fail "the fixture edit did not apply"
expect_stale hand-edit

# A doc without the markers is refused, not appended to.
sed -i '/library-graph:begin/d' "$doc"
before=$(cat "$doc")
status=0
out=$(cd "$tree" && "$graph" --update docs/ARCHITECTURE.md "$tree" 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "no markers: --update passed"
grep -qF "has no section between" <<<"$out" || fail "no markers: unexpected message: $out"
[ "$(cat "$doc")" = "$before" ] || fail "no markers: the doc was changed"
echo "ok   no-markers"
