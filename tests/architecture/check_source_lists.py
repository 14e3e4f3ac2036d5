#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that the build names every source file and gives options target by target.

The source lists of CMakeLists.txt, fuzz/targets.cmake and cmake/*.cmake are written out by
hand, so a file left out of them would quietly not be built (or its tests not run). Fails on:
  - a .cc, .c or .h under src/, tools/, tests/support/, tests/unit/, tests/e2e/ or fuzz/ that
    no build file names;
  - a file a build file names that does not exist;
  - a file(GLOB...) or file(GLOB_RECURSE...), which would bring the globbing back;
  - options set for the whole directory (add_compile_options, add_link_options,
    add_definitions) or written into CMAKE_<LANG>_FLAGS or CMAKE_EXE_LINKER_FLAGS, which
    belong to whoever configures the build: the project's targets get theirs from
    keldrun_target_options.
The programs of bench/ are built by bench/run with the C compiler, not by CMake.

  check_source_lists.py SOURCE_DIR        check the tree
  check_source_lists.py --self-test       show that planted faults are caught
"""

import os
import re
import sys
import tempfile

CHECKED = ["src", "tools", "tests/support", "tests/unit", "tests/e2e", "fuzz"]
SOURCE_ENDINGS = (".cc", ".c", ".h")
BUILD_FILES = ["CMakeLists.txt", "fuzz/targets.cmake"]
LISTED = re.compile(r"(?<![\w/.${}-])((?:src|tools|tests|fuzz)/[\w/.-]+\.(?:cc|c|h))(?![\w.])")
GLOB = re.compile(r"\bfile\s*\(\s*GLOB", re.I)
DIRECTORY_OPTIONS = re.compile(r"\b(add_compile_options|add_link_options|add_definitions)\s*\(",
                               re.I)
GLOBAL_FLAGS = re.compile(r"\b(?:set|string|list)\s*\(\s*(?:APPEND\s+|PREPEND\s+)?"
                          r"(CMAKE_(?:C|CXX)_FLAGS\w*|CMAKE_\w*_LINKER_FLAGS\w*)\b", re.I)


def build_files(root):
    names = list(BUILD_FILES)
    cmake_dir = os.path.join(root, "cmake")
    if os.path.isdir(cmake_dir):
        names += [os.path.join("cmake", name) for name in sorted(os.listdir(cmake_dir))
                  if name.endswith(".cmake")]
    return [name for name in names if os.path.isfile(os.path.join(root, name))]


def check(root):
    listed, problems = set(), []
    for name in build_files(root):
        with open(os.path.join(root, name), encoding="utf-8") as build:
            for number, line in enumerate(build, 1):
                code = line.split("#", 1)[0]
                where = f"{name}:{number}"
                if GLOB.search(code):
                    problems.append(f"{where}: a file(GLOB...): name the files instead")
                match = DIRECTORY_OPTIONS.search(code)
                if match:
                    problems.append(f"{where}: {match.group(1)} sets options for the whole "
                                    "directory: give them in keldrun_target_options")
                match = GLOBAL_FLAGS.search(code)
                if match:
                    problems.append(f"{where}: {match.group(1)} is the packager's: give the "
                                    "project's options in keldrun_target_options")
                for path in LISTED.findall(code):
                    listed.add(path)
                    if not os.path.isfile(os.path.join(root, path)):
                        problems.append(f"{where}: {path} does not exist")
    for top in CHECKED:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for file_name in sorted(files):
                if not file_name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.relpath(os.path.join(folder, file_name), root)
                if path not in listed:
                    problems.append(f"{path}: in no source list of the build "
                                    "(CMakeLists.txt, fuzz/targets.cmake)")
    return listed, problems


def self_test():
    """A small tree with one fault of each kind: the check must name each, and nothing else."""
    with tempfile.TemporaryDirectory() as root:
        for folder in ("src/low", "tools/cli", "cmake"):
            os.makedirs(os.path.join(root, folder))
        for path in ("src/low/a.cc", "src/low/a.h", "src/low/left_out.h", "tools/cli/b.cc",
                     "tools/admin_main.cc"):
            with open(os.path.join(root, path), "w") as source:
                source.write("// SPDX-License-Identifier: MIT\n")
        with open(os.path.join(root, "CMakeLists.txt"), "w") as build:
            build.write("# src/low/in_a_comment.cc is not a listed file\n"
                        "add_compile_options(-Wall)\n"
                        "set(SOURCES\n    src/low/a.cc\n    src/low/a.h\n    src/low/gone.cc\n)\n"
                        "string(APPEND CMAKE_CXX_FLAGS \" -O3\")\n"
                        "add_executable(admin tools/admin_main.cc)\n")
        with open(os.path.join(root, "cmake", "more.cmake"), "w") as build:
            build.write("file(GLOB_RECURSE TOOL_SOURCES tools/*.cc)\n"
                        "target_compile_options(admin PRIVATE -Wextra)\n")
        _, found = check(root)
        expected = [
            "CMakeLists.txt:2: add_compile_options sets options for the whole directory: give "
            "them in keldrun_target_options",
            "CMakeLists.txt:6: src/low/gone.cc does not exist",
            "CMakeLists.txt:8: CMAKE_CXX_FLAGS is the packager's: give the project's options in "
            "keldrun_target_options",
            "cmake/more.cmake:1: a file(GLOB...): name the files instead",
            "src/low/left_out.h: in no source list of the build (CMakeLists.txt, "
            "fuzz/targets.cmake)",
            "tools/cli/b.cc: in no source list of the build (CMakeLists.txt, "
            "fuzz/targets.cmake)",
        ]
        if found != expected:
            print("self-test: expected", *expected, "found", *found, sep="\n  ")
            return 1
    print("self-test: the planted faults were found")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    listed, problems = check(argv[1])
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} faults in the build's source lists or options")
        return 1
    print(f"the build names all {len(listed)} source files, and sets options target by target")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
