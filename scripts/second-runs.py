#!/usr/bin/env python3
"""Names the tests of a ctest log that failed once and passed when run again.

ctest --repeat until-pass prints a result line for every run of a test; a test whose lines
show a failure followed by a pass needed the second run.
"""
import re
import sys

RESULT = re.compile(r"Test +#\d+: (\S+) \.+.*?(Passed|\*\*\*Failed|\*\*\*Timeout|\*\*\*Exception|Exit code)")


def second_runs(lines):
    seen = {}
    for line in lines:
        match = RESULT.search(line)
        if not match:
            continue
        name, result = match.groups()
        seen.setdefault(name, []).append(result == "Passed")
    return [name for name, runs in seen.items() if len(runs) > 1 and runs[-1] and not all(runs)]


def main():
    with open(sys.argv[1], encoding="utf-8", errors="replace") as log:
        names = second_runs(log)
    if names:
        print("== passed only when run a second time (look into these):")
        for name in names:
            print("   " + name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
