"""The shapes connected ropes take, and whether the game will accept them: a taut rope runs
straight from its start to its hole and bends only where a pole holds it (on the bare board it
slides straight). These checks keep every rope clear of the others (the game knocks out a rope
that a held one lies across), of obstacles, and of holes it does not go into, and make sure
every pole is held."""

import math

from board import POLE_RADIUS, Obstacle, Pole, Source, Target

ROPE_CLEARANCE = 0.3   # between two ropes, away from the places the game forgives
PIN_FORGIVEN = 0.8     # the game ignores crossings this close to a pin (0.6), plus room
ROOT_FORGIVEN = 1.2    # ... and this close to the start of two ropes of one source (1.0)
FAN_CLEARANCE = 0.2    # two straight ropes of one source only part from their shared start
OBSTACLE_CLEARANCE = 0.35
POLE_CLEARANCE = 0.25  # a rope that passes a pole it does not wrap keeps this far off
LEAST_BEND = 15.0      # degrees a rope turns at a pole it holds on to


def point_segment(c, u, v):
    ux, uz = v[0] - u[0], v[1] - u[1]
    L = ux * ux + uz * uz
    t = 0.0 if L == 0 else max(0.0, min(1.0, ((c[0] - u[0]) * ux + (c[1] - u[1]) * uz) / L))
    return math.dist(c, (u[0] + t * ux, u[1] + t * uz))


def point_path(c, path):
    return min(point_segment(c, u, v) for u, v in zip(path, path[1:]))


def sample(path, step=0.05):
    points = []
    for p, q in zip(path, path[1:]):
        n = max(1, int(math.dist(p, q) / step))
        points += [(p[0] + (q[0] - p[0]) * i / n, p[1] + (q[1] - p[1]) * i / n) for i in range(n)]
    return points + [path[-1]]


def wrap_side(prev, pole, nxt):
    """The outward direction at which a taut rope from prev to nxt presses on the pole: away from
    the straight line between them."""
    ux, uz = nxt[0] - prev[0], nxt[1] - prev[1]
    L2 = ux * ux + uz * uz
    t = ((pole[0] - prev[0]) * ux + (pole[1] - prev[1]) * uz) / L2
    nx, nz = pole[0] - (prev[0] + t * ux), pole[1] - (prev[1] + t * uz)
    n = math.hypot(nx, nz)
    if n < 1e-6:
        return (-uz / math.sqrt(L2), ux / math.sqrt(L2))
    return (nx / n, nz / n)


def bend(prev, at, nxt):
    a = math.atan2(at[1] - prev[1], at[0] - prev[0])
    b = math.atan2(nxt[1] - at[1], nxt[0] - at[0])
    return abs((math.degrees(b - a) + 180) % 360 - 180)


class Shape:
    """One rope lying connected: from its start past the poles it wraps to its hole."""

    def __init__(self, name, start, poles, end, source=None, free=False):
        self.name, self.start, self.poles, self.end, self.source, self.free = name, start, poles, end, source, free
        self.path = [start]
        for i, pole in enumerate(poles):
            nxt = poles[i + 1] if i + 1 < len(poles) else end
            nx, nz = wrap_side(self.path[-1], pole, nxt)
            self.path.append((pole[0] + POLE_RADIUS * nx, pole[1] + POLE_RADIUS * nz))
        self.path.append(end)

    def bends(self):
        return [(self.poles[k], bend(self.path[k], self.path[k + 1], self.path[k + 2])) for k in range(len(self.poles))]


def clearance(a, b):
    """How close two connected ropes come, away from the places the game forgives."""
    forgiven = [a.end, b.end] + ([a.start] if a.free else []) + ([b.start] if b.free else [])
    close = math.inf
    for p in sample(a.path):
        if any(math.dist(p, e) < PIN_FORGIVEN for e in forgiven):
            continue
        if a.source is not None and a.source == b.source and math.dist(p, a.start) < ROOT_FORGIVEN:
            continue
        close = min(close, point_path(p, b.path))
    return close


def check_pair(a, b):
    d = clearance(a, b)
    fan = a.source is not None and a.source == b.source and not a.poles and not b.poles
    return [f"ropes {a.name} and {b.name} come {d:.2f} close"] if d < (FAN_CLEARANCE if fan else ROPE_CLEARANCE) else []


def check_final(pieces, shapes):
    """Problems of the board once every rope is connected."""
    problems = []
    for i, a in enumerate(shapes):
        for b in shapes[i + 1:]:
            problems += check_pair(a, b)
    held = set()
    for s in shapes:
        for pole, angle in s.bends():
            if angle < LEAST_BEND:
                problems.append(f"rope {s.name} turns only {angle:.0f} degrees at the pole at {pole}")
            held.add(pole)
    for p in pieces:
        for s in shapes:
            if isinstance(p, Pole):
                if (p.x, p.z) not in s.poles and point_path((p.x, p.z), s.path) < POLE_RADIUS + POLE_CLEARANCE:
                    problems.append(f"rope {s.name} brushes {p.name}")
            elif isinstance(p, Obstacle):
                inside = any(p.contains(x, z) for x, z in sample(s.path))
                if inside or min(point_path(c, s.path) for c in p.outline()) < OBSTACLE_CLEARANCE:
                    problems.append(f"rope {s.name} touches {p.name}")
            elif isinstance(p, (Target, Source)) and (p.x, p.z) not in (s.start, s.end):
                if point_path((p.x, p.z), s.path) < p.radius() + 0.1:
                    problems.append(f"rope {s.name} runs over {p.name}")
        if isinstance(p, Pole) and (p.x, p.z) not in held:
            problems.append(f"no rope holds on to {p.name}")
    return problems
