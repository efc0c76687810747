#!/usr/bin/env python3
"""Checks the include lines of the source tree against its layers.

    check-layers.py [ROOT]           checks; names every offending file and line
    check-layers.py --table [ROOT]   prints how often each folder includes each other one
    check-layers.py --floors [ROOT]  the same from floor to floor, for the engine's files

The engine's folders form floors (README.md, "Layout"): a file may include
headers of its own floor and of the floors below it, never of one above.
Besides the floors, a few folders must not reach certain others at all; the
engine and the game include system and library headers (SDL, X11, POSIX)
only in the platform back ends, one folder each under engine/platform/; and
no module (a .h with its .cpp) includes, through others, a module that
includes it back. Exit status: 0 when every rule holds, 1 when one is
broken, 2 for a bad command line.
"""

import fnmatch
import os
import re
import sys

# The engine's floors, bottom to top. A lower floor that must tell a higher
# one something does so through a callback or sink the higher one registers.
FLOORS = [
    ("core", ["engine/core"]),
    ("storage and the OS services", ["engine/os", "engine/storage"]),
    ("graphics, sound, net", ["engine/graphics", "engine/sound", "engine/net"]),
    ("platform", ["engine/platform"]),
    ("app", ["engine/app"]),
    ("driver", ["engine/drive"]),
]

# (what must hold, the files it covers, include prefixes they must not use,
# files of the covered set that are left out). Patterns are fnmatch patterns
# on paths relative to the root.
RULES = [
    ("the engine includes neither the game nor the tools",
     ["engine/*"], ["game/", "tools/", "tests/", "bench/", "server/", "generators/", "protocol/"], []),
    ("the shipped game includes no driver, bot, server or test code",
     ["game/*"], ["engine/drive/", "tools/", "tests/", "bench/", "server/", "generators/"], []),
    ("the score server reaches the game only through its rules and the protocol",
     ["server/*"], ["engine/", "game/play/", "game/frontend/", "game/scores/", "tools/", "tests/"], ["server/bench/*"]),
]

# (what must hold, the files it covers, the only prefixes of project headers
# they may include).
ONLY = [
    ("the play rules include nothing but the engine's core and themselves (they link without SDL)",
     ["game/rules/*"], ["engine/core/", "game/rules/"]),
    ("the protocol between the game and the server stands alone",
     ["protocol/*"], ["protocol/"]),
]

# The platform back ends: the only folders of the engine and the game whose
# files include system or library headers.
PLATFORM_FOLDERS = ["engine/platform/sdl/", "engine/platform/x11/", "engine/platform/posix/",
                    "engine/platform/web/"]
# What every file of the engine and the game may include besides: the C and
# C++ standard libraries, the compiler's SSE2 intrinsics (which the browser's
# compiler maps to WebAssembly SIMD), and zlib, the engine's one library,
# the same on every platform.
PORTABLE_HEADERS = {
    "zlib.h", "emmintrin.h",
    "assert.h", "ctype.h", "errno.h", "float.h", "inttypes.h", "limits.h", "math.h", "stdarg.h", "stddef.h",
    "stdint.h", "stdio.h", "stdlib.h", "string.h", "time.h",
}
CXX_HEADERS = re.compile(r"^(c[a-z]+|algorithm|array|atomic|bit|chrono|condition_variable|functional|"
                         r"initializer_list|iterator|limits|memory|mutex|new|numeric|optional|string|"
                         r"string_view|thread|type_traits|utility|vector|deque|map|set|unordered_map|"
                         r"unordered_set|tuple|span)$")

# Rules (by their text above) whose breaches are listed but do not fail the
# check yet, because the work that makes them hold has not landed. Empty
# this list once it has.
PENDING = []

# SDL's headers: the back ends that use SDL, and the tests of those back ends
# (which mirror their folders).
SDL_FOLDERS = ["engine/platform/sdl/", "engine/platform/x11/", "engine/platform/web/"]
SOURCE_FOLDERS = ["engine", "game", "protocol", "server", "tools", "generators", "tests", "bench"]
# Folders whose modules must include each other without circles.
MODULE_FOLDERS = ["engine", "game", "protocol", "server", "tools", "generators"]
SOURCE_ENDINGS = (".cpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SDL_HEADER = re.compile(r"^SDL2?(/|_|\.h$)")


def floor_of(path):
    for index, (_, folders) in enumerate(FLOORS):
        for folder in folders:
            if path.startswith(folder + "/"):
                return index
    return None


def folder_of(path):
    """engine/app/x.h -> engine/app; tools/drive/x.cpp -> tools/drive; bench/x -> bench."""
    parts = path.split("/")
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0]


def matches(path, patterns):
    return any(fnmatch.fnmatchcase(path, p) for p in patterns)


def source_files(root):
    for top in SOURCE_FOLDERS:
        for folder, subfolders, files in os.walk(os.path.join(root, top)):
            subfolders.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_ENDINGS):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def includes(root, path):
    """(line number, "<" or '"', included name) for every include line."""
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            found = INCLUDE.match(line)
            if found:
                yield number, found.group(1), found.group(2)


def breaches(root):
    """(rule text, "file:line: what") for every include that breaks a rule."""
    for path in source_files(root):
        own_floor = floor_of(path)
        portable_only = path.startswith(("engine/", "game/", "protocol/")) and not path.startswith(
            tuple(PLATFORM_FOLDERS))
        for number, kind, name in includes(root, path):
            where = f"{path}:{number}"
            sdl_test = path.startswith("tests/") and path.endswith("_sdl.cpp")
            if SDL_HEADER.match(name) and not sdl_test and not any(folder[len("engine/"):] in path
                                                                   for folder in SDL_FOLDERS):
                yield "only the SDL back ends include SDL", f"{where}: includes {name}"
            elif (portable_only and kind == "<" and name not in PORTABLE_HEADERS
                  and not CXX_HEADERS.match(name)):
                yield ("system and library headers only in the platform back ends (engine/platform/sdl, x11, "
                       "posix, web)", f"{where}: includes <{name}>")
            target_floor = floor_of(name)
            if own_floor is not None and target_floor is not None and target_floor > own_floor:
                yield ("no floor includes one above it",
                       f"{where}: {FLOORS[own_floor][0]} includes {name} of the floor {FLOORS[target_floor][0]}")
            for text, covered, forbidden, left_out in RULES:
                if matches(path, covered) and not matches(path, left_out):
                    for prefix in forbidden:
                        if name.startswith(prefix):
                            yield text, f"{where}: includes {name}"
            if kind == '"':
                for text, covered, allowed in ONLY:
                    if matches(path, covered) and not name.startswith(tuple(allowed)):
                        yield text, f"{where}: includes {name}"
    for circle in module_circles(root):
        yield "no module includes itself through others", "module circle: " + " -> ".join(circle + [circle[0]])


def module_of(path):
    """engine/app/input.h and engine/app/input.cpp are the module engine/app/input."""
    return os.path.splitext(path)[0]


def module_graph(root):
    """module -> the set of project modules its .h and .cpp include."""
    graph = {}
    for path in source_files(root):
        if path.split("/")[0] not in MODULE_FOLDERS:
            continue
        module = module_of(path)
        edges = graph.setdefault(module, set())
        for _, kind, name in includes(root, path):
            if kind == '"' and os.path.isfile(os.path.join(root, name)):
                target = module_of(name)
                if target != module:
                    edges.add(target)
    return graph


def module_circles(root):
    """Each group of modules that reach each other (Tarjan's strongly
    connected components of more than one module), as a list of modules
    along one circle through them."""
    graph = module_graph(root)
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in sorted(graph.get(node, ())):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(set(group))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    circles = []
    for group in groups:
        # One circle through every member is not always there; walk from the
        # first member to it again inside the group, which names the files.
        start = min(group)
        path, seen = [start], {start}
        node = start
        while True:
            nexts = sorted(t for t in graph.get(node, ()) if t in group)
            step = next((t for t in nexts if t not in seen), None)
            if step is None:
                break
            path.append(step)
            seen.add(step)
            node = step
        # Cut the walk where it can close the circle.
        for cut in range(len(path), 1, -1):
            if start in graph.get(path[cut - 1], ()):
                path = path[:cut]
                break
        missing = sorted(group - set(path))
        circles.append(path + ([f"(and {', '.join(missing)})"] if missing else []))
    return sorted(circles)


def check(root):
    failed = False
    for rule, message in breaches(root):
        if rule in PENDING:
            print(f"pending: {message} (rule: {rule})")
        else:
            print(f"{message} (rule: {rule})", file=sys.stderr)
            failed = True
    if failed:
        return 1
    print("layers: every include keeps to its floor")
    return 0


def table(root):
    """Counts of project includes between folders; '^' marks an upward one."""
    counts = {}
    for path in source_files(root):
        for _, kind, name in includes(root, path):
            if kind == '"' and name.split("/")[0] in SOURCE_FOLDERS and "/" in name:
                key = (folder_of(path), folder_of(name))
                counts[key] = counts.get(key, 0) + 1
    print("| from | to | includes |")
    print("|---|---|---|")
    for (source, target), count in sorted(counts.items()):
        a, b = floor_of(source + "/"), floor_of(target + "/")
        mark = " ^" if a is not None and b is not None and b > a else ""
        print(f"| {source} | {target} | {count}{mark} |")
    return 0


def floors(root):
    """Counts of engine includes from floor to floor; '^' marks upward ones."""
    counts = {}
    for path in source_files(root):
        source = floor_of(path)
        if source is None:
            continue
        for _, _, name in includes(root, path):
            target = floor_of(name)
            if target is not None:
                counts[(source, target)] = counts.get((source, target), 0) + 1
    names = [name for name, _ in FLOORS]
    print("| from \\ to | " + " | ".join(names) + " |")
    print("|---" * (len(names) + 1) + "|")
    for a, row_name in enumerate(names):
        cells = []
        for b in range(len(names)):
            count = counts.get((a, b), 0)
            cells.append(f"{count} ^" if count and b > a else str(count) if count else ".")
        print(f"| {row_name} | " + " | ".join(cells) + " |")
    upward = sum(count for (a, b), count in counts.items() if b > a)
    print(f"\nupward includes: {upward}")
    return 0


MODES = {"--table": table, "--floors": floors}


def main(arguments):
    mode = check
    if arguments and arguments[0] in MODES:
        mode = MODES[arguments[0]]
        arguments = arguments[1:]
    if len(arguments) > 1 or (arguments and arguments[0].startswith("-")):
        print("usage: check-layers.py [--table | --floors] [ROOT]", file=sys.stderr)
        return 2
    root = arguments[0] if arguments else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    if not os.path.isdir(os.path.join(root, "engine")):
        print(f"check-layers.py: {root} holds no engine/ folder", file=sys.stderr)
        return 2
    return mode(root)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
