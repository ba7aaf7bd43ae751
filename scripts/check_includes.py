#!/usr/bin/env python3
"""Checks the include graph of src/ and tools/: no include cycle between folders, no cycle
between the units of src/app (a unit is a .h with its .cpp files), and no folder that
includes a folder of a higher layer. Prints every cycle or reach found; exits 1 on any."""

import os
import re
import sys
from collections import defaultdict

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))

# Layers from the bottom; a folder may include its own layer and the ones below it.
# A folder below one of these prefixes belongs to that layer.
LAYERS = [
    ["src/base"],
    ["src/platform/core"],
    ["src/platform/widgets", "src/model"],
    ["src/comm/core", "src/plc/core", "src/monitor/core"],
    ["tools/drivesim"],
    ["src/comm/widgets"],
    ["src/app"],
    ["src/monitor", "src/plc"],
    ["src/root"],
    ["src"],
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def source_files():
    for top in ("src", "tools"):
        for folder, _, names in os.walk(os.path.join(ROOT, top)):
            for name in names:
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(folder, name), ROOT)


def layer_of(folder):
    best = None
    for rank, prefixes in enumerate(LAYERS):
        for prefix in prefixes:
            if folder == prefix or folder.startswith(prefix + "/"):
                if best is None or len(prefix) > best[1]:
                    best = (rank, len(prefix))
    return None if best is None else best[0]


def strongly_connected(graph):
    """Tarjan's algorithm; the components with more than one node."""
    index, low, stack, on_stack, result = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(graph.get(node, ())):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while True:
                item = stack.pop()
                on_stack.discard(item)
                component.append(item)
                if item == node:
                    break
            if len(component) > 1:
                result.append(sorted(component))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return result


def main():
    files = sorted(source_files())
    by_name = defaultdict(list)
    for path in files:
        by_name[os.path.basename(path)].append(path)

    def resolve(including, name):
        local = os.path.normpath(os.path.join(os.path.dirname(including), name))
        if local in by_name.get(os.path.basename(name), []):
            return local
        candidates = by_name.get(os.path.basename(name), [])
        return candidates[0] if len(candidates) == 1 else None

    folder_graph = defaultdict(set)
    unit_graph = defaultdict(set)
    evidence = {}
    problems = []
    for path in files:
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        source_folder = os.path.dirname(path)
        for name in INCLUDE.findall(text):
            target = resolve(path, name)
            if target is None:
                continue
            target_folder = os.path.dirname(target)
            if target_folder != source_folder:
                folder_graph[source_folder].add(target_folder)
                evidence.setdefault((source_folder, target_folder), f"{path} -> {target}")
                low, high = layer_of(source_folder), layer_of(target_folder)
                if low is not None and high is not None and high > low:
                    problems.append(f"{path} reaches up into {target_folder}")
            if path.startswith("src/app/") and target.startswith("src/app/"):
                unit, target_unit = os.path.splitext(path)[0], os.path.splitext(target)[0]
                if unit != target_unit:
                    unit_graph[unit].add(target_unit)

    for component in strongly_connected(folder_graph):
        links = [evidence[(a, b)] for a in component for b in sorted(folder_graph[a]) if b in component]
        problems.append("include cycle between folders " + ", ".join(component) + ":\n    " + "\n    ".join(links))
    for component in strongly_connected(unit_graph):
        problems.append("include cycle between the units " + ", ".join(os.path.relpath(c, "src/app") for c in component))

    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"include graph: {len(files)} files, no cycles, nothing reaches up")
    return 0


if __name__ == "__main__":
    sys.exit(main())
