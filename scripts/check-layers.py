#!/usr/bin/env python3
"""Fails when a folder under src/ includes from a folder above it.

The folders stand in layers, lowest first. A file may include from its own folder and
from folders of lower layers; an include of a folder in the same or a higher layer is
reported with its file and line. Only includes that name a folder of src/ are looked at
("platform/Text.h") and whose file is there; system headers and test helpers outside
src/ are not.

    scripts/check-layers.py [SRC_DIR]
    scripts/check-layers.py --expect FILE SRC_DIR   # passes when it finds exactly FILE's lines
"""
import os
import re
import sys

LAYERS = [
    ["platform", "res"],
    ["settings", "formats", "framework"],
    ["skin", "update", "player"],
    ["services", "dialogs"],
    ["mainwnd"],
    ["app"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/([^"]+)"')
SOURCES = (".h", ".hpp", ".cpp", ".c", ".rc")


def violations(src):
    found = []
    for folder in sorted(os.listdir(src)):
        top = os.path.join(src, folder)
        if not os.path.isdir(top):
            continue
        if folder not in RANK:
            found.append(f"{folder}/: a folder with no layer (add it to LAYERS)")
            continue
        for dirpath, _, names in os.walk(top):
            for name in sorted(names):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        # Test helpers outside src/ may share a folder's name.
                        if target == folder or not os.path.isfile(
                                os.path.join(src, target, m.group(2))):
                            continue
                        if RANK.get(target, len(LAYERS)) >= RANK[folder]:
                            rel = os.path.relpath(path, src)
                            found.append(f"{rel}:{number}: {folder}/ includes "
                                         f"{target}/{m.group(2)}, which is not below it")
    return found


def main():
    args = sys.argv[1:]
    expected = None
    if len(args) >= 2 and args[0] == "--expect":
        with open(args[1], encoding="utf-8") as f:
            expected = [line.rstrip("\n") for line in f if line.strip()]
        args = args[2:]
    src = args[0] if args else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "src")
    found = violations(os.path.normpath(src))
    for line in found:
        print(line)
    if expected is not None:
        if found == expected:
            print("layers: the check found what was expected")
            return 0
        print("layers: expected instead:\n" + "\n".join(expected))
        return 1
    if found:
        print(f"{len(found)} upward include(s)")
        return 1
    print("layers: no upward include")
    return 0


if __name__ == "__main__":
    sys.exit(main())
