"""Reads CMake's --graphviz output: our libraries (qf_*) and their direct dependencies among them."""
import re

# Targets that only hold precompiled headers: not libraries of the program.
NOT_LIBRARIES = ("qf_pch", "qf_test_pch")


def read_graph(dot):
    """Returns (libraries, dependencies): a set of names and, for each, the set of libraries it links."""
    names, edges = {}, {}
    with open(dot, encoding="utf-8") as f:
        text = f.read()
    for node, label in re.findall(r'"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"', text):
        names[node] = label
    for a, b in re.findall(r'"(node\d+)"\s*->\s*"(node\d+)"', text):
        edges.setdefault(names[a], set()).add(names[b])
    ours = {n for n in names.values() if n.startswith("qf_") and n not in NOT_LIBRARIES}
    return ours, {n: {d for d in edges.get(n, ()) if d in ours} for n in ours}
