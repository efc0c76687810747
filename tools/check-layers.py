#!/usr/bin/env python3
"""Checks the include lines of the source tree against its layers.

    check-layers.py [ROOT]           checks; names every offending file and line
    check-layers.py --table [ROOT]   prints how often each folder includes each other one
    check-layers.py --floors [ROOT]  the same from floor to floor, for the engine's files

The engine's folders form floors (README.md, "Layout"): a file may include
headers of its own floor and of the floors below it, never of one above.
Besides the floors, a few folders must not reach certain others at all, and
SDL's headers belong to the files named *_sdl.cpp alone. Exit status: 0 when
every rule holds, 1 when one is broken, 2 for a bad command line.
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

# The files of game/play that show, sound or keep files: everything else
# there is the play rules, the library yolkshaper_rules (CMakeLists.txt,
# YS_PLAY_PRESENTATION) that programs without SDL link.
PLAY_PRESENTATION = ["game/play/play_screen.*", "game/play/play_draw.*", "game/play/save_game.*",
                     "game/play/replay_record.*", "game/play/replay_watch.*"]

# (what must hold, the files it covers, include prefixes they must not use,
# files of the covered set that are left out). Patterns are fnmatch patterns
# on paths relative to the root.
RULES = [
    ("the engine includes neither the game nor the tools",
     ["engine/*"], ["game/", "tools/", "tests/", "bench/"], []),
    ("the shipped game includes no driver, bot or test code",
     ["game/*"], ["engine/drive/", "tools/", "tests/", "bench/"], []),
    ("the play rules tell the presentation what happened only through their event list",
     ["game/play/*"], ["game/frontend/", "game/scores/"], PLAY_PRESENTATION),
    ("the play rules need nothing of the engine but its core (they link without SDL)",
     ["game/play/*"], ["engine/os/", "engine/storage/", "engine/graphics/", "engine/sound/", "engine/net/",
                       "engine/platform/", "engine/app/", "engine/drive/"], PLAY_PRESENTATION),
]

# Rules (by their text above) whose breaches are listed but do not fail the
# check yet, because the work that makes them hold has not landed. Empty
# this list once it has.
PENDING = []

SDL_FILES = "*_sdl.cpp"  # the only files that may include SDL's headers
SOURCE_FOLDERS = ["engine", "game", "tools", "tests", "bench"]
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
        for number, _, name in includes(root, path):
            where = f"{path}:{number}"
            if SDL_HEADER.match(name) and not fnmatch.fnmatchcase(os.path.basename(path), SDL_FILES):
                yield "only *_sdl.cpp files include SDL", f"{where}: includes {name}"
            target_floor = floor_of(name)
            if own_floor is not None and target_floor is not None and target_floor > own_floor:
                yield ("no floor includes one above it",
                       f"{where}: {FLOORS[own_floor][0]} includes {name} of the floor {FLOORS[target_floor][0]}")
            for text, covered, forbidden, left_out in RULES:
                if matches(path, covered) and not matches(path, left_out):
                    for prefix in forbidden:
                        if name.startswith(prefix):
                            yield text, f"{where}: includes {name}"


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
