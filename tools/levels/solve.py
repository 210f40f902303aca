#!/usr/bin/env python3
"""Finds every way to win a board on paper: each rope to a hole of its colour (capacities kept),
straight or wrapped round one pole, every pole held, no two ropes too close, none on an
obstacle (the checks of ropes.py). A level that takes thought has few ways among many tries.

    tools/levels/solve.py 15          the ways to win level file 15
    tools/levels/solve.py --all       how many ways each level has"""

import itertools
import sys

from board import FreeRope, Pole, Source, Target
from levels import LEVELS
from ropes import LEAST_BEND, Shape, check_final, check_pair


class Option:
    """One rope's place: its ends' holes and the pole it wraps, and the shape that gives."""

    def __init__(self, rope, holes, pole, shape):
        self.rope, self.holes, self.pole, self.shape = rope, holes, pole, shape

    def __repr__(self):
        return f"{self.rope}->{'+'.join(self.holes)}" + (f" round {self.pole}" if self.pole else "")


def ropes_of(pieces):
    """(rope name, colour, start or None for a free rope, source name)."""
    out = []
    for p in pieces:
        if isinstance(p, Source):
            out += [(f"{p.name}.{i}", c, (p.x, p.z), p.name) for i, c in enumerate(p.colours)]
        elif isinstance(p, FreeRope):
            out.append((p.name, p.colour, None, None))
    return out


def options(pieces):
    holes = [p for p in pieces if isinstance(p, Target)]
    poles = [p for p in pieces if isinstance(p, Pole)]
    found = {}
    for rope, colour, start, source in ropes_of(pieces):
        mine = [h for h in holes if colour in h.colours]
        ends = [(h,) for h in mine] if start else [(a, b) for a, b in itertools.combinations(mine, 2)]
        found[rope] = []
        for end in ends:
            for pole in [None] + poles:
                begin = start if start else (end[0].x, end[0].z)
                via = [(pole.x, pole.z)] if pole else []
                shape = Shape(rope, begin, via, (end[-1].x, end[-1].z), source=source, free=start is None)
                if pole and shape.bends()[0][1] < LEAST_BEND:
                    continue
                alone = [q for q in check_final([p for p in pieces if not isinstance(p, Pole) or p is pole], [shape])
                         if not q.startswith("no rope holds")]
                if not alone:
                    found[rope].append(Option(rope, [h.name for h in end], pole.name if pole else None, shape))
    return found


def solutions(level, limit=1000):
    pieces = level.pieces
    found = options(pieces)
    ropes = sorted(found, key=lambda r: len(found[r]))
    capacity = {p.name: p.capacity for p in pieces if isinstance(p, Target)}
    poles = {p.name for p in pieces if isinstance(p, Pole)}
    pair = {}

    def fits(a, b):
        key = (id(a), id(b))
        if key not in pair:
            pair[key] = not check_pair(a.shape, b.shape)
        return pair[key]

    out = []

    def place(i, chosen, used):
        if len(out) >= limit:
            return
        if i == len(ropes):
            if poles <= {o.pole for o in chosen}:
                out.append(list(chosen))
            return
        # Poles still free must be reachable by the ropes left.
        left = {o.pole for r in ropes[i:] for o in found[r]}
        if not (poles - {o.pole for o in chosen}) <= left:
            return
        for o in found[ropes[i]]:
            if any(used.get(h, 0) >= capacity[h] for h in o.holes) or len(set(o.holes)) < len(o.holes):
                continue
            if o.pole and any(c.pole == o.pole for c in chosen):
                continue  # two ropes round one pole lie on each other
            if all(fits(o, c) for c in chosen):
                for h in o.holes:
                    used[h] = used.get(h, 0) + 1
                place(i + 1, chosen + [o], used)
                for h in o.holes:
                    used[h] -= 1

    place(0, [], {})
    return out, sum(len(v) for v in found.values())


def main(argv):
    names = [level.file for level in LEVELS] if "--all" in argv else [a for a in argv if not a.startswith("--")]
    for level in LEVELS:
        if level.file not in names:
            continue
        ways, tried = solutions(level)
        print(f"{level.file:>2}: {len(ways)} ways to win ({tried} rope places on the board)")
        if "--all" not in argv:
            for w in ways[:20]:
                print("    " + ", ".join(map(repr, sorted(w, key=lambda o: o.rope))))


if __name__ == "__main__":
    main(sys.argv[1:])
