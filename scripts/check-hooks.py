#!/usr/bin/env python3
"""Checks that a release client holds no development hook.

The client's hooks are environment variables named PELBO_...; a program that reads one
holds its name, as UTF-16 (the wide Windows calls) or as narrow text. The development
client must hold the names (so the search is known to find them) and the release client
none of them.

    check-hooks.py --development DEV.exe --release RELEASE.exe
"""

import argparse
import re
import sys

NARROW = re.compile(rb"PELBO_[A-Z0-9_]{2,}")
WIDE = re.compile(rb"P\0E\0L\0B\0O\0_\0(?:[A-Z0-9_]\0){2,}")


def hook_names(path):
    with open(path, "rb") as f:
        data = f.read()
    names = {m.group(0).decode("ascii") for m in NARROW.finditer(data)}
    names |= {m.group(0).decode("utf-16-le") for m in WIDE.finditer(data)}
    return names


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--development", required=True)
    parser.add_argument("--release", required=True)
    args = parser.parse_args()
    development = hook_names(args.development)
    release = hook_names(args.release)
    print("development client:", ", ".join(sorted(development)) or "(none)")
    print("release client:", ", ".join(sorted(release)) or "(none)")
    if "PELBO_GUIDE_SCRIPTS" not in development:
        print("the development client should name PELBO_GUIDE_SCRIPTS: is the search broken?")
        return 1
    if release:
        print("the release client names development hooks")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
