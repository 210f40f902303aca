#!/usr/bin/env python3
"""Writes the 30 shipped level files (assets/Levels/<file>.json) and their solution scripts
(assets/Solutions/<file>.json) from the designs in levels.py, after checking every board.

    tools/levels/genlevels.py            check and write all
    tools/levels/genlevels.py --check    check only
    tools/levels/genlevels.py 21 22      check all, write only these files"""

import json
import os
import sys

from board import check
from levels import LEVELS
from solution import build, play, span

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CATALOGUE = ["1", "2", "3", "4", "5", "6", "11", "7", "8", "9", "10", "12", "21", "13", "14", "15", "16", "17",
             "18", "19", "20", "22", "23", "24", "25", "27", "28", "29", "30", "31"]


def level_text(level):
    document = {"levelTime": float(level.time), "levelObjects": [p.record() for p in level.pieces]}
    return json.dumps(document, separators=(",", ":"))


def solution_text(document):
    # One step a line: readable, and a diff shows which move changed.
    lines = [json.dumps(step, separators=(",", ":")) for step in document["steps"]]
    head = {k: v for k, v in document.items() if k != "steps"}
    return ("{" + json.dumps(head, separators=(",", ":"))[1:-1] + ",\"steps\":[\n" + ",\n".join(lines) + "\n]}\n")


def main(argv):
    only = [a for a in argv if not a.startswith("--")]
    failed = False
    by_file = {level.file: level for level in LEVELS}
    for index, name in enumerate(CATALOGUE):
        level = by_file.get(name)
        if level is None:
            print(f"{index:2} {name:>2}: no design")
            failed = True
            continue
        level.index = index
        played = play(level)
        problems = check(level.pieces) + played.problems
        document = build(level, played.routes)
        seconds = span(document)
        if level.time and level.time < 2 * seconds:
            problems.append(f"{level.time} s is less than twice the solution's {seconds:.1f} s")
        for problem in dict.fromkeys(problems):
            print(f"{index:2} {name:>2}: {problem}")
        failed |= bool(problems)
        if "--check" in argv or (only and name not in only):
            continue
        with open(os.path.join(ROOT, "assets", "Levels", name + ".json"), "w") as out:
            out.write(level_text(level))
        os.makedirs(os.path.join(ROOT, "assets", "Solutions"), exist_ok=True)
        with open(os.path.join(ROOT, "assets", "Solutions", name + ".json"), "w") as out:
            out.write(solution_text(document))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
