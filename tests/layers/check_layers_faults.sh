#!/usr/bin/env bash
# Breaks a copy of the source tree in each way the layer check is there to
# catch, one at a time, and expects the check to refuse it with a line naming
# the fault. A check that passes everything would pass the real tree too, so
# this is what shows that its passing means something.
#
# Usage: tests/layers/check_layers_faults.sh SOURCE_DIR
set -euo pipefail

root=$(cd "${1:?source folder}" && pwd)
check="$root/scripts/check-layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The check configures with tests and benchmarks off: the top-level file and
# src/ are the whole tree it reads.
pristine="$work/pristine"
mkdir -p "$pristine"
cp "$root/CMakeLists.txt" "$pristine/"
cp -r "$root/src" "$pristine/"

failed=0

# expect_refused <name> <expected line> <command that breaks the copy in $tree>
expect_refused() {
  local name=$1 expected=$2 breakage=$3
  tree="$work/$name"
  rm -rf "$tree"
  cp -r "$pristine" "$tree"
  (cd "$tree" && eval "$breakage")
  local out status=0
  out=$("$check" "$tree" 2>&1) || status=$?
  if [ "$status" -eq 0 ]; then
    echo "FAIL $name: the check passed a broken tree" >&2
    echo "$out" >&2
    failed=1
  elif ! grep -qF -- "$expected" <<<"$out"; then
    echo "FAIL $name: expected a line with: $expected" >&2
    echo "$out" >&2
    failed=1
  else
    echo "ok   $name"
  fi
  rm -rf "$tree"
}

# The document model reaching up into the editor.
expect_refused upward-include \
  "src/model/clip.cpp: includes editor/editor_model.h of qf_editor, which qf_model does not depend on" \
  'printf "#include \"editor/editor_model.h\"\n" >>src/model/clip.cpp'

# The same through a header, which no compiler error would show until a
# source of the wrong library includes it.
expect_refused upward-include-in-header \
  "src/source/frame_grabber.h: includes media/media_store.h of qf_media, which qf_source does not depend on" \
  'printf "#include \"media/media_store.h\"\n" >>src/source/frame_grabber.h'

# A sideways include between libraries of one floor that do not link each other.
expect_refused sideways-include \
  "src/speech/transcripts.cpp: includes analysis/clip_analysis.h of qf_analysis, which qf_speech does not depend on" \
  'printf "#include \"analysis/clip_analysis.h\"\n" >>src/speech/transcripts.cpp'

# A folder with sources that no library builds.
expect_refused folder-without-library \
  "src/model/extra: has sources but no library named qf_model_extra" \
  'mkdir -p src/model/extra && printf "int extra() { return 1; }\n" >src/model/extra/extra.cpp'

# A folder of headers only: no library means no include of it or from it is checked.
expect_refused header-folder-without-library \
  "src/model/extra: has sources but no library named qf_model_extra" \
  'mkdir -p src/model/extra && printf "#pragma once\n#include \"editor/editor_model.h\"\n" >src/model/extra/extra.h'

# A library made somewhere other than its own folder.
expect_refused library-without-folder \
  "qf_stray: a library that is not a folder" \
  'printf "add_library(qf_stray INTERFACE)\n" >>src/model/CMakeLists.txt'

# A low library linked to one above it after the fact, closing a loop that
# the ordered folders alone would have stopped.
expect_refused cycle \
  "cycle: " \
  'printf "target_link_libraries(qf_model PUBLIC qf_editor)\n" >>src/editor/CMakeLists.txt'

# A library of a high folder made low enough for the editor to use it: no
# library loop, but app/ and editor/ now use each other.
expect_refused folders-both-ways \
  "folders app/ and editor/ use each other: qf_app -> qf_editor, qf_editor -> qf_app_extra" \
  'mkdir -p src/app/extra && printf "int extra() { return 1; }\n" >src/app/extra/extra.cpp && printf "qf_add_library(qf_app_extra DEPS qf_model)\n" >src/app/extra/CMakeLists.txt && sed -i "s#^  src/model\$#  src/model src/app/extra#" CMakeLists.txt && printf "target_link_libraries(qf_editor PUBLIC qf_app_extra)\n" >>src/editor/CMakeLists.txt'

# A tree that does not configure is refused, not read as an empty graph.
expect_refused unknown-dependency \
  "check-layers: the project does not configure" \
  'printf "qf_add_library(qf_model_extra DEPS qf_editor)\n" >src/model/CMakeLists.txt.extra && mkdir -p src/model/extra && mv src/model/CMakeLists.txt.extra src/model/extra/CMakeLists.txt && sed -i "s#^  src/model\$#  src/model src/model/extra#" CMakeLists.txt'

exit $failed
