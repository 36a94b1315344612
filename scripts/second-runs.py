#!/usr/bin/env python3
"""Names the tests of a ctest log that failed once and passed when run again.

ctest --repeat until-pass prints a result line for every run of a test; a test whose lines
show a failure followed by a pass needed the second run.

    second-runs.py LOG                  prints those tests under a heading (nothing if none)
    second-runs.py --expect FILE LOG    exits 1 unless the names are FILE's lines, in order
"""
import re
import sys

# "12/914 Test #811: Name ..... Passed 1.2 sec", and the repeat's "    Test #811: ...". The
# name is the first word (a parameterised one is followed by "  # GetParam() = ...", whose
# text may hold anything); the result is the word before the time at the end of the line.
RESULT = re.compile(r"Test +#(\d+): (\S+).*?(Passed|\*\*\*\w+|Not Run)\S*[^.]*?\s[\d.]+ sec\s*$")


def second_runs(lines):
    runs = {}
    for line in lines:
        match = RESULT.search(line)
        if not match:
            continue
        number, name, result = match.groups()
        runs.setdefault((number, name), []).append(result == "Passed")
    return [name for (_, name), passed in runs.items()
            if len(passed) > 1 and passed[-1] and not all(passed)]


def main(argv):
    expect = None
    if len(argv) == 3 and argv[0] == "--expect":
        expect, argv = argv[1], argv[2:]
    if len(argv) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(argv[0], encoding="utf-8", errors="replace") as log:
        names = second_runs(log)
    if expect is not None:
        with open(expect, encoding="utf-8") as wanted:
            expected = [line.strip() for line in wanted if line.strip()]
        if names != expected:
            print("named %r, expected %r" % (names, expected))
            return 1
        return 0
    if names:
        print("== passed only when run a second time (look into these):")
        for name in names:
            print("   " + name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
