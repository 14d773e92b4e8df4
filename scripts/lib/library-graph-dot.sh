# Sourced by the scripts that read the library graph. write_library_graph ROOT
# WORK TAG configures ROOT in WORK/build (configure only: no tests, no
# benchmarks, no precompiled headers) and leaves CMake's own graph in
# WORK/graph.dot; when the project does not configure it prints CMake's output
# and exits 1 with TAG's message.
write_library_graph() {
  local root=$1 work=$2 tag=$3
  local generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  if ! cmake -S "$root" -B "$work/build" "${generator[@]}" -DQF_BUILD_TESTS=OFF -DQF_BUILD_BENCH=OFF -DQF_PCH=OFF \
       --graphviz="$work/graph.dot" >"$work/configure.log" 2>&1; then
    cat "$work/configure.log" >&2
    echo "$tag: the project does not configure" >&2
    exit 1
  fi
}
