#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks every #include of the source tree against the "May use" column of the rooms table in
docs/architecture.md, and fails naming the file, the line and the rule an include breaks.

How the table is read: each row's first cell names its rooms (`src/menu/`, a file such as
`src/main.cc`; the rooms of one row are one room); a file belongs to the room whose name is
the longest prefix of its path. The
last cell lists what the room may use, separated by commas or semicolons: a backticked path
(`src/`, `tools/commands.h`) or the short name of a room (platform, cli) stands for that room
and everything in it; the item POSIX alone allows the system's own headers (<unistd.h>,
<sys/...>); "everything" leaves the room unchecked, and so does an empty cell. Every room may
use itself, the C and C++ standard libraries and the libraries its build links.

  check_includes.py SOURCE_DIR            check the tree
  check_includes.py --self-test           show that a planted bad include is caught
"""

import os
import re
import sys
import tempfile

# The folders whose files are checked, and where their quoted includes are looked for after
# the including file's own folder (the include directories CMakeLists.txt gives each target).
INCLUDE_DIRS = {
    "src/": ["src"],
    "tools/": ["tools", "src"],
    "tests/": ["tests/support", "src", "tools"],
    "fuzz/": ["src", "tools"],
}
SOURCE_ENDINGS = (".h", ".cc", ".c", ".cpp")
# Headers of POSIX and Linux rather than of the C and C++ standard libraries.
POSIX_HEADERS = {
    "unistd.h", "fcntl.h", "dirent.h", "poll.h", "spawn.h", "syslog.h", "termios.h",
    "pwd.h", "grp.h", "dlfcn.h", "pthread.h", "sched.h", "semaphore.h", "netdb.h",
    "sysexits.h", "utime.h", "glob.h", "fnmatch.h", "libgen.h", "pty.h", "utmp.h",
}
POSIX_PREFIXES = ("sys/", "netinet/", "arpa/", "linux/", "net/")

INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
ROW = re.compile(r"^\|(.*)\|\s*$")
BACKTICKED = re.compile(r"`([^`]+)`")


def read_rooms(root, doc_path):
    """The rooms table: {room name: set of what it may use, or None (unchecked)}, and
    {room name: whether POSIX headers are allowed}."""
    rooms, row_of = {}, {}
    in_table = False
    with open(doc_path, encoding="utf-8") as doc:
        for line in doc:
            if line.startswith("## "):
                in_table = line.strip() == "## The rooms"
                continue
            match = ROW.match(line.rstrip("\n"))
            if not in_table or not match:
                continue
            cells = [cell.strip() for cell in match.group(1).split("|")]
            if len(cells) < 3 or cells[0] in ("Room", "") or set(cells[0]) <= {"-"}:
                continue
            names = [folder_name(root, name) for name in BACKTICKED.findall(cells[0])]
            uses = cells[-1]
            for name in names:
                rooms[name] = uses
                row_of[name] = names
    short_names = {}
    for name in rooms:
        if name.endswith("/") and name.count("/") == 2:
            short_names.setdefault(name.split("/")[1], []).append(name)
    allowed, posix = {}, {}
    for name, uses in rooms.items():
        items = [item.strip() for item in re.split(r"[,;]", uses) if item.strip()]
        posix[name] = any(item == "POSIX" for item in items)
        if not items or any(item.split()[0] == "everything" for item in items):
            allowed[name] = None
            continue
        used = set(row_of[name])  # the rooms of one row are one room
        for item in items:
            used.update(folder_name(root, path) for path in BACKTICKED.findall(item))
            for word in re.findall(r"[A-Za-z_]+", BACKTICKED.sub(" ", item)):
                candidates = short_names.get(word, [])
                # A short name means the room of the same tree first (tools/cli for a room of
                # tools/), then the door's (src/platform).
                tree = name.split("/")[0] + "/"
                chosen = [c for c in candidates if c.startswith(tree)] or \
                         [c for c in candidates if c.startswith("src/")] or candidates
                used.update(chosen[:1])
        allowed[name] = used
    return allowed, posix


def folder_name(root, path):
    """`path` with the "/" that marks a folder, which the table may leave out."""
    if not path.endswith("/") and os.path.isdir(os.path.join(root, path)):
        return path + "/"
    return path


def room_of(path, rooms):
    best = None
    for name in rooms:
        if path == name or (name.endswith("/") and path.startswith(name)):
            if best is None or len(name) > len(best):
                best = name
    return best


def is_under(path, room):
    return path == room or (room.endswith("/") and path.startswith(room))


def source_files(root):
    for top in INCLUDE_DIRS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_ENDINGS):
                    yield os.path.relpath(os.path.join(folder, name), root)


def resolve(root, path, target):
    """The path (from root) of the project header `target` included from `path`, or None."""
    here = os.path.dirname(path)
    searched = [here] + next(dirs for top, dirs in INCLUDE_DIRS.items() if path.startswith(top))
    for folder in searched:
        candidate = os.path.normpath(os.path.join(folder, target))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def check(root):
    allowed, posix = read_rooms(root, os.path.join(root, "docs", "architecture.md"))
    problems = []
    for path in source_files(root):
        room = room_of(path, allowed)
        if room is None:
            if path.startswith(("src/", "tools/")):
                problems.append(f"{path}: in no room of the table in docs/architecture.md")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE_LINE.match(line)
                if not match:
                    continue
                kind, target = match.groups()
                closing = ">" if kind == "<" else '"'
                where = f"{path}:{number}: #include {kind}{target}{closing}"
                if kind == "<":
                    system = target in POSIX_HEADERS or target.startswith(POSIX_PREFIXES)
                    if system and path.startswith(("src/", "tools/")) and not posix[room]:
                        problems.append(f"{where}: {room} may not use POSIX headers "
                                        "(only src/platform/ calls the system)")
                    continue
                if allowed[room] is None:
                    continue
                header = resolve(root, path, target)
                if header is None:
                    continue  # generated at build time (keldrun_version.h)
                if is_under(header, room) or any(is_under(header, used)
                                                 for used in allowed[room]):
                    continue
                listed = ", ".join(sorted(allowed[room] - {room})) or "nothing of KELDRUN"
                problems.append(f"{where}: {room} may use {listed}, not {header}")
    return problems


def self_test():
    """A tree of two rooms where the lower one includes the upper: the check must name it."""
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "docs"))
        os.makedirs(os.path.join(root, "src", "low"))
        os.makedirs(os.path.join(root, "src", "high"))
        with open(os.path.join(root, "docs", "architecture.md"), "w") as doc:
            doc.write("## The rooms\n\n| Room | What | May use |\n|---|---|---|\n"
                      "| `src/low/` | below | nothing of KELDRUN |\n"
                      "| `src/high/` | above | low, POSIX |\n")
        with open(os.path.join(root, "src", "high", "a.h"), "w") as f:
            f.write('#include <unistd.h>\n#include "low/b.h"\n')
        with open(os.path.join(root, "src", "low", "b.h"), "w") as f:
            f.write('#include <vector>\n#include "high/a.h"\n#include <sys/stat.h>\n')
        found = check(root)
        expected = [
            'src/low/b.h:2: #include "high/a.h": src/low/ may use nothing of KELDRUN, '
            "not src/high/a.h",
            "src/low/b.h:3: #include <sys/stat.h>: src/low/ may not use POSIX headers "
            "(only src/platform/ calls the system)",
        ]
        if found != expected:
            print("self-test: expected", expected, "found", found, sep="\n  ")
            return 1
    print("self-test: the planted includes were found")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    problems = check(argv[1])
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} includes break the rooms table of docs/architecture.md; move "
              "the code, or correct the table where the dependency is sound")
        return 1
    print("every #include keeps to the rooms table of docs/architecture.md")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
