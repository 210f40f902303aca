"""Solution scripts: a level's winning moves as the program's --script steps (src/app/ScriptPlayer.h).

A move is the drag of one pin: the finger goes down on the pin, glides round the poles the rope
is to wrap (a little outside each, on the side the rope will press on) and comes up with the pin
over its hole. Points in the script are where the finger goes, at the held height (y 0.6): the
pin trails a little above the finger on the screen, so a script point lies a little nearer the
player than the board point the pin is meant to reach.

Besides "steps", a solution file holds "level" (catalogue index), "file", "idea" (the level in a
line), "knockouts" (connected ropes the solution means to knock out; the test expects exactly
that many), and on its steps "pin" (which pin goes down) and "hole" (where it comes up)."""

import math
import os

from board import HELD_HEIGHT, FreeRope, Source, Target, finger_for
from ropes import Shape, check_final, check_pair, wrap_side

START_TAP = 0.5       # the start button, once the start screen is up
FIRST_PICK = 1.2
SPEED = float(os.environ.get("SPEED", 2.0))           # board units per second of the finger's glide: faster drags leave rope slack
SHORTEST_GLIDE = 0.25
SETTLE = float(os.environ.get("SETTLE", 0.15))         # held still over the hole before the drop: the pin arrives, the rope has not sagged
BETWEEN_MOVES = 1.0   # a tutorial frees its second pin within half a second of the first drop
QUIT_AFTER = 1.6      # after the last drop: the win check has had its second
OVER = float(os.environ.get("OVER", 0))
HUG = float(os.environ.get("HUG", 0.4))             # how far from a pole's axis the pin goes round it
ROUND_SPEED = float(os.environ.get("ROUND", 2.0))     # board units per second round a pole, so the pin keeps close


class Move:
    def __init__(self, pin, hole, wrap=(), via=(), speed=SPEED):
        self.pin, self.hole, self.wrap, self.via, self.speed = pin, hole, list(wrap), list(via), speed


def _point(x, z, y=HELD_HEIGHT):
    return {"world": [round(x, 3), round(z, 3)], "y": y}


def _unit(x, z):
    n = math.hypot(x, z)
    return (x / n, z / n)


def _tangent(frm, pole, radius, side):
    """The point where a line from frm touches the circle round the pole, on the given side
    (+1: the circle lies to the line's left, seen from frm)."""
    dx, dz = pole[0] - frm[0], pole[1] - frm[1]
    d = math.hypot(dx, dz)
    a = math.atan2(dz, dx) - side * math.asin(min(1.0, radius / d))
    t = math.sqrt(max(0.0, d * d - radius * radius))
    return (frm[0] + t * math.cos(a), frm[1] + t * math.sin(a))


MODE = os.environ.get("WRAP_MODE", "hug")  # "hug" or "wideR": how the pin goes round a pole


def wide_waypoints(prev, pole, nxt, reach):
    """The pin swings wide round the pole's outside."""
    cross = (nxt[0] - prev[0]) * (pole[1] - prev[1]) - (nxt[1] - prev[1]) * (pole[0] - prev[0])
    side = 1 if cross > 0 else -1
    ix, iz = _unit(pole[0] - prev[0], pole[1] - prev[1])
    ox, oz = _unit(nxt[0] - pole[0], nxt[1] - pole[1])
    # outward normals: rotate the in/out directions toward the outside
    n1 = (iz * side, -ix * side)
    n2 = (oz * side, -ox * side)
    return [(pole[0] + reach * n1[0], pole[1] + reach * n1[1]), (pole[0] + reach * n2[0], pole[1] + reach * n2[1])]


def wrap_waypoints(prev, pole, nxt):
    if MODE.startswith("wide"):
        return wide_waypoints(prev, pole, nxt, float(MODE[4:] or 1.2))
    return hug_waypoints(prev, pole, nxt)


def hug_waypoints(prev, pole, nxt):
    """Points the pin passes to lay the rope round the pole: along the straight line that touches
    the pole, round the pole close by, and off along the line toward the next point. The rope
    lies where the pin drags it and only pays out, so a wider way round would leave it slack."""
    # Which way round: the pole lies to the left or the right of the way from prev to nxt.
    cross = (nxt[0] - prev[0]) * (pole[1] - prev[1]) - (nxt[1] - prev[1]) * (pole[0] - prev[0])
    side = 1 if cross > 0 else -1  # +1: the pole is on the left, the rope goes round its right
    entry = _tangent(prev, pole, HUG, -side)
    leave = _tangent(nxt, pole, HUG, side)
    a0 = math.atan2(entry[1] - pole[1], entry[0] - pole[0])
    a1 = math.atan2(leave[1] - pole[1], leave[0] - pole[0])
    # Round the far side of the pole from the straight way: the turn's sign follows the side.
    sweep = (a1 - a0) % (2 * math.pi)
    if side > 0:
        sweep -= 2 * math.pi
    sweep += math.copysign(math.radians(OVER), sweep)
    steps = max(1, int(abs(sweep) / math.radians(30)))
    return [(pole[0] + HUG * math.cos(a0 + sweep * i / steps), pole[1] + HUG * math.sin(a0 + sweep * i / steps))
            for i in range(steps + 1)]


class Play:
    """The level's moves replayed on paper: the shape of every rope at each drop, and the
    problems the game would find with them."""

    def __init__(self, level):
        self.level = level
        self.named = {p.name: p for p in level.pieces}
        self.homes = {}
        for p in level.pieces:
            if isinstance(p, (Source, FreeRope)):
                self.homes.update(p.pins())
        self.shapes = {}     # rope -> its shape while connected (free ropes once both pins are in)
        self.half = {}       # free rope -> (pin, hole) of the one pin in a hole
        self.problems = []
        self.routes = []     # per move: the pin's home and the board points it passes

    def rope_of(self, pin):
        return pin.rsplit(".", 1)[0] if isinstance(self.named[pin.split(".")[0]], FreeRope) else pin

    def move(self, m):
        if m.pin not in self.homes:
            self.problems.append(f"there is no pin {m.pin}")
            return
        piece = self.named[m.pin.split(".")[0]]
        hole = self.named[m.hole]
        end = (hole.x, hole.z)
        poles = [(self.named[n].x, self.named[n].z) for n in m.wrap]
        free = isinstance(piece, FreeRope)
        rope = self.rope_of(m.pin)
        if free:
            other = m.pin.rsplit(".", 1)[0] + (".base" if m.pin.endswith(".pin") else ".pin")
            start = self.half[rope][1] if rope in self.half else self.homes[other]
        else:
            start = (piece.x, piece.z)
        shape = Shape(m.pin if not free else rope, start, poles, end, source=None if free else piece.name, free=free)
        # What the game compares the held rope with: connected ropes, and free ropes with one pin
        # in a hole only when the held rope is free itself.
        others = [s for r, s in self.shapes.items() if r != rope]
        if free:
            others += [Shape(r, self.homes[p.rsplit(".", 1)[0] + (".base" if p.endswith(".pin") else ".pin")], [], h,
                             free=True) for r, (p, h) in self.half.items() if r != rope]
        for s in others:
            self.problems += check_pair(shape, s)
        if free and rope not in self.half:
            self.half[rope] = (m.pin, end)
        else:
            self.half.pop(rope, None)
            self.shapes[rope] = shape
        # The pin's way: (board point, glide speed there), the turns round poles taken slowly.
        chain = [start] + list(m.via) + poles + [end]
        points = []
        for k in range(1, len(chain) - 1):
            if k <= len(m.via):
                points.append((chain[k], m.speed))
            else:
                turn = wrap_waypoints(chain[k - 1], chain[k], chain[k + 1])
                points += [(turn[0], m.speed)] + [(p, ROUND_SPEED) for p in turn[1:]]
        self.routes.append((self.homes[m.pin], points + [(end, m.speed)]))

    def finish(self):
        self.problems += check_final(self.level.pieces, list(self.shapes.values()))
        if self.half:
            self.problems.append("free ropes left with one pin out: " + ", ".join(self.half))
        ropes = sum(len(p.colours) if isinstance(p, Source) else 1 for p in self.level.pieces
                    if isinstance(p, (Source, FreeRope)))
        if len(self.shapes) != ropes:
            self.problems.append(f"{len(self.shapes)} of {ropes} ropes connected")
        holes = {p.name: p for p in self.level.pieces if isinstance(p, Target)}
        taken = {}
        for m in self.level.moves:
            colour = self.colour_of(m.pin)
            if colour not in holes[m.hole].colours:
                self.problems.append(f"{m.pin} does not go into {m.hole}")
            taken[m.hole] = taken.get(m.hole, 0) + 1
        for name, n in taken.items():
            if n > holes[name].capacity:
                self.problems.append(f"{name} takes {holes[name].capacity}, given {n}")
        return self.problems

    def colour_of(self, pin):
        piece = self.named[pin.split(".")[0]]
        return piece.colour if isinstance(piece, FreeRope) else piece.colours[int(pin.rsplit(".", 1)[1])]


def play(level):
    p = Play(level)
    for m in level.moves:
        p.move(m)
    p.finish()
    return p


def build(level, routes):
    """The script's document for a level and the routes of its moves."""
    steps = [{"at": START_TAP, "tap": "start"}]
    t = FIRST_PICK
    for move, (home, points) in zip(level.moves, routes):
        steps.append({"at": round(t, 2), "down": _point(home[0], home[1], 0.04), "pin": move.pin})
        t += 0.1
        here = home
        for (x, z), speed in points:
            over = max(SHORTEST_GLIDE if speed == move.speed else 0.05, math.dist(here, (x, z)) / speed)
            fx, fz = finger_for(x, z)
            steps.append({"at": round(t, 2), "move": _point(fx, fz), "over": round(over, 2)})
            t += over
            here = (x, z)
        t += SETTLE
        steps.append({"at": round(t, 2), "up": {}, "hole": move.hole})
        t += BETWEEN_MOVES
    steps.append({"at": round(t - BETWEEN_MOVES + QUIT_AFTER, 2), "quit": {}})
    return {"level": level.index, "file": level.file, "idea": level.idea, "knockouts": level.knockouts,
            "steps": steps}


def span(document):
    """Seconds from the first pick to the last drop."""
    downs = [s["at"] for s in document["steps"] if "down" in s]
    ups = [s["at"] for s in document["steps"] if "up" in s]
    return ups[-1] - downs[0]
