"""The board as the level files and solution scripts see it: pieces, their places and sizes, the
camera that turns board points into screen points, and the checks every shipped level passes.

Board: the world XZ plane, x from -3.4 to 3.4, z from -5.6 (near the player, bottom of the
screen) to 5.6 (far, top). These numbers follow src/scenes/GameScene.h (GameSceneLayout and the
piece templates)."""

import math

# GameSceneLayout
BOARD_HALF_WIDTH = 3.4
BOARD_NEAR = -5.6
BOARD_FAR = 5.6
CAMERA = (0.0, 15.5, -2.9)
CAMERA_PITCH = 80.0
CAMERA_FOV = 52.0
SCREEN = (1080, 1920)

# Piece templates (radii on the board, world units).
HOLE_RIM = 0.68        # the dark rim around a target hole's colour disc
HOLE_COLLIDER = 0.55   # a held pin drops into the hole when it is above this disc
SOURCE_RADIUS = 0.45
POLE_RADIUS = 0.28     # the pole's ring
PIN_HOME = 1.03        # a source hole's pins start this far from its centre
PIN_LIFT = 35          # a held pin follows a point this many screen pixels above the finger
HELD_HEIGHT = 0.6

# Spacing a finger (about 8 mm on a phone, a unit of board) and a rope can live with.
MIN_GAP = 0.5          # between the outlines of any two pieces
FAN_ROOM = 1.9         # nothing else this close in front of a source hole (its curled ropes)
POLE_EDGE_ROOM = 0.3   # a pole's ring from the sides of the board: nearer, it sits on the rim
POLE_FAR_ROOM = 0.6    # ... and from the far edge, where its height carries its top over the rim

COLOURS = {1: "Blue", 2: "Green", 3: "Pink", 4: "Yellow"}
TAGS = {"TargetHole": 2, "Pole": 3, "Obstacle": 4, "SourceHole": 5, "FreeTethline": 7}


def quaternion(yaw):
    h = math.radians(yaw) / 2
    return {"x": 0.0, "y": round(math.sin(h), 6), "z": 0.0, "w": round(math.cos(h), 6)}


def forward(yaw):
    return (math.sin(math.radians(yaw)), math.cos(math.radians(yaw)))


class Piece:
    kind = ""

    def __init__(self, name, x, z):
        self.name, self.x, self.z = name, float(x), float(z)

    def record(self):
        return {"position": {"x": self.x, "y": 0.0, "z": self.z}, "rotation": quaternion(self.yaw()),
                "scale": dict(zip("xyz", map(float, self.scale()))), "prefabName": self.kind,
                "poolTag": TAGS[self.kind], "objectInfo": self.info()}

    def yaw(self):
        return 0.0

    def scale(self):
        return (1, 1, 1)

    def info(self):
        return None

    def radius(self):
        return 0.0

    def outline(self):
        """Points on the piece's outline, for the gap checks."""
        r = self.radius()
        return [(self.x + r * math.cos(a * math.pi / 12), self.z + r * math.sin(a * math.pi / 12)) for a in range(24)]


def object_info(source=None, target=None, capacity=1, free=0):
    return {"isSourceHole": source is not None, "sourceColors": source, "isTargetHole": target is not None,
            "targetColors": target, "canReceiveRopeCount": capacity, "freeRope": free != 0, "freeRopeColor": free}


class Source(Piece):
    kind = "SourceHole"

    def __init__(self, name, x, z, colours):
        super().__init__(name, x, z)
        self.colours = list(colours)

    def info(self):
        return object_info(source=self.colours)

    def radius(self):
        return SOURCE_RADIUS

    def fan(self):
        """World yaw of each rope, in the order of the colours (the source hole's fan)."""
        n = len(self.colours)
        first = (n - 1) // 2 * 30 if n % 2 else n // 2 * 30 - 15
        return [first - 30 * i + 180 for i in range(n)]

    def pins(self):
        return {f"{self.name}.{i}": (self.x + PIN_HOME * fx, self.z + PIN_HOME * fz)
                for i, (fx, fz) in enumerate(forward(y) for y in self.fan())}


class Target(Piece):
    kind = "TargetHole"

    def __init__(self, name, x, z, colours, capacity=1):
        super().__init__(name, x, z)
        self.colours, self.capacity = list(colours), capacity

    def info(self):
        return object_info(target=self.colours, capacity=self.capacity)

    def radius(self):
        return HOLE_RIM


class Pole(Piece):
    kind = "Pole"

    def radius(self):
        return POLE_RADIUS


class Obstacle(Piece):
    kind = "Obstacle"

    def __init__(self, name, x, z, sx, sz, yaw=0.0):
        super().__init__(name, x, z)
        self.sx, self.sz, self._yaw = sx, sz, yaw

    def yaw(self):
        return float(self._yaw)

    def scale(self):
        return (self.sx, 1, self.sz)

    def outline(self):
        (rx, rz), (fx, fz) = forward(self._yaw + 90), forward(self._yaw)
        points = []
        for i in range(9):
            for u, v in ((i / 8 - 0.5, -0.5), (i / 8 - 0.5, 0.5), (-0.5, i / 8 - 0.5), (0.5, i / 8 - 0.5)):
                a, b = u * self.sx, v * self.sz
                points.append((self.x + a * rx + b * fx, self.z + a * rz + b * fz))
        return points

    def contains(self, x, z, margin=0.0):
        (rx, rz), (fx, fz) = forward(self._yaw + 90), forward(self._yaw)
        dx, dz = x - self.x, z - self.z
        a, b = dx * rx + dz * rz, dx * fx + dz * fz
        return abs(a) <= self.sx / 2 + margin and abs(b) <= self.sz / 2 + margin


class FreeRope(Piece):
    kind = "FreeTethline"

    def __init__(self, name, x, z, colour, yaw=180.0):
        super().__init__(name, x, z)
        self.colour, self._yaw = colour, yaw

    def yaw(self):
        return float(self._yaw)

    def info(self):
        return object_info(free=self.colour)

    def pins(self):
        fx, fz = forward(self._yaw)
        return {f"{self.name}.pin": (self.x + 1.5 * fx, self.z + 1.5 * fz),
                f"{self.name}.base": (self.x - fx, self.z - fz)}

    def outline(self):
        (ax, az), (bx, bz) = self.pins().values()
        return [(bx + (ax - bx) * i / 10, bz + (az - bz) * i / 10) for i in range(11)]


# The camera, as engine::Camera projects (yaw 0, pitch about x, perspective with a vertical field).
def _camera_axes():
    p = math.radians(CAMERA_PITCH)
    right = (1.0, 0.0, 0.0)
    up = (0.0, math.cos(p), math.sin(p))
    ahead = (0.0, -math.sin(p), math.cos(p))
    return right, up, ahead


def to_screen(x, y, z):
    right, up, ahead = _camera_axes()
    d = (x - CAMERA[0], y - CAMERA[1], z - CAMERA[2])
    lx, ly, lz = (sum(a * b for a, b in zip(d, axis)) for axis in (right, up, ahead))
    t = math.tan(math.radians(CAMERA_FOV) / 2)
    aspect = SCREEN[0] / SCREEN[1]
    return ((lx / (lz * t * aspect) + 1) * 0.5 * SCREEN[0], (ly / (lz * t) + 1) * 0.5 * SCREEN[1])


def from_screen(px, py, height):
    """The world point at the given height under a screen point."""
    right, up, ahead = _camera_axes()
    t = math.tan(math.radians(CAMERA_FOV) / 2)
    aspect = SCREEN[0] / SCREEN[1]
    nx, ny = px / SCREEN[0] * 2 - 1, py / SCREEN[1] * 2 - 1
    ray = [nx * t * aspect * r + ny * t * u + a for r, u, a in zip(right, up, ahead)]
    s = (height - CAMERA[1]) / ray[1]
    return CAMERA[0] + s * ray[0], CAMERA[2] + s * ray[2]


def finger_for(x, z):
    """Where the finger goes so the held pin comes to rest over board point (x, z): the pin follows
    a point PIN_LIFT pixels above the finger, at the held height. Given as the board point under
    the finger at that height."""
    px, py = to_screen(x, HELD_HEIGHT, z)
    return from_screen(px, py - PIN_LIFT, HELD_HEIGHT)


def check(pieces):
    """Problems a player would meet on this board: pieces off the board, too close together, in
    front of a source hole's fan, ropes that find no hole."""
    problems = []
    for p in pieces:
        for (x, z) in p.outline():
            if abs(x) > BOARD_HALF_WIDTH - 0.05 or not BOARD_NEAR + 0.05 < z < BOARD_FAR - 0.05:
                problems.append(f"{p.name} leaves the board at ({x:.2f}, {z:.2f})")
                break
        if isinstance(p, Pole):
            room = min(min(BOARD_HALF_WIDTH - abs(x), z - BOARD_NEAR) for x, z in p.outline())
            far = min(BOARD_FAR - z for _, z in p.outline())
            if room < POLE_EDGE_ROOM or far < POLE_FAR_ROOM:
                problems.append(f"{p.name} stands at the edge of the board")
    for i, a in enumerate(pieces):
        for b in pieces[i + 1:]:
            gap = min(math.dist(u, v) for u in a.outline() for v in b.outline())
            if gap < MIN_GAP:
                problems.append(f"{a.name} and {b.name} are {gap:.2f} apart")
    for s in pieces:
        if isinstance(s, Source):
            for p in pieces:
                if p is s:
                    continue
                for (x, z) in p.outline():
                    dx, dz = x - s.x, z - s.z
                    if math.hypot(dx, dz) < FAN_ROOM and dz < 0.2 and abs(dx) < 1.5:
                        problems.append(f"{p.name} stands in front of {s.name}'s ropes")
                        break
    if not matchable(pieces):
        problems.append("the rope ends cannot all find a place in a hole")
    return problems


def matchable(pieces):
    """Every rope end finds a slot of its colour (a bipartite matching of ends to hole slots)."""
    ends, slots = [], []
    for p in pieces:
        if isinstance(p, Source):
            ends += p.colours
        elif isinstance(p, FreeRope):
            ends += [p.colour, p.colour]
        elif isinstance(p, Target):
            slots += [set(p.colours)] * p.capacity
    if len(ends) > len(slots):
        return False
    match = [-1] * len(slots)

    def place(e, seen):
        for s, colours in enumerate(slots):
            if ends[e] in colours and s not in seen:
                seen.add(s)
                if match[s] == -1 or place(match[s], seen):
                    match[s] = e
                    return True
        return False

    return all(place(e, set()) for e in range(len(ends)))

