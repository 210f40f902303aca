/*
 * Collects 2D shapes and text as quads and draws them in batches with OpenGL. The drawing calls
 * append six vertices per quad to the queue of a space, screen or world, and Flush uploads that
 * queue, draws it and empties it. Colour, outline, kind and shape travel in the vertices, so
 * neighbouring quads of one kind share a draw call whatever they show. The kind picks one of three
 * programs built from the same fragment source. Create and Flush need a current GL context, and
 * within a space later quads are painted over earlier ones.
 */
#include "app/Painter2D.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "app/GlFunctions.h"
#include "app/ShaderProgram.h"
#include "platform/math/Mathf.h"

namespace engine {
namespace {

// Corners arrive already placed in their space, so the one matrix of a flush is all the transform
// there is. Locations 0 to 5 must agree with the attribute table in Create. Colour, outline,
// params and fill are the same at all corners of a quad; just position and uv vary.
constexpr std::string_view VertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in vec4 aParams;
layout(location = 5) in vec4 aFill;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
out vec4 vParams;
out vec4 vFill;
void main() {
  vUv = aUv;
  vColor = aColor;
  vOutline = aOutline;
  vParams = aParams;
  vFill = aFill;
  gl_Position = uProjection * vec4(aPosition, 1.0);
}
)";

// Shapes are signed distances in the quad's own units: negative inside. Icons are drawn in a
// square of -1..1 fitted to the quad.
constexpr std::string_view FragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vOutline;
in vec4 vParams;
in vec4 vFill;
uniform sampler2D uAtlas;
out vec4 fragColor;

float Cover(float d, float pixel) { return clamp(0.5 - d / pixel, 0.0, 1.0); }
float Box(vec2 p, vec2 b) {
  vec2 d = abs(p) - b;
  return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0);
}
float RoundBox(vec2 p, vec2 b, float r) { return Box(p, b - vec2(r)) - r; }
float Segment(vec2 p, vec2 a, vec2 b) {
  vec2 pa = p - a;
  vec2 ba = b - a;
  return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0));
}
// The part of a ring (radius r, half-width w) within `spread` radians either side of +y.
float Arc(vec2 p, float spread, float r, float w) {
  vec2 sc = vec2(sin(spread), cos(spread));
  p.x = abs(p.x);
  return (sc.y * p.x > sc.x * p.y ? length(p - sc * r) : abs(length(p) - r)) - w;
}
vec2 Turn(vec2 p, float a) {
  float c = cos(a);
  float s = sin(a);
  return vec2(c * p.x - s * p.y, s * p.x + c * p.y);
}
float Triangle(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
  vec2 e0 = p1 - p0;
  vec2 e1 = p2 - p1;
  vec2 e2 = p0 - p2;
  vec2 v0 = p - p0;
  vec2 v1 = p - p1;
  vec2 v2 = p - p2;
  vec2 q0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
  vec2 q1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
  vec2 q2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
  float s = sign(e0.x * e2.y - e0.y * e2.x);
  vec2 d = min(min(vec2(dot(q0, q0), s * (v0.x * e0.y - v0.y * e0.x)),
                   vec2(dot(q1, q1), s * (v1.x * e1.y - v1.y * e1.x))),
               vec2(dot(q2, q2), s * (v2.x * e2.y - v2.y * e2.x)));
  return -sqrt(d.x) * sign(d.y);
}
float Speaker(vec2 q) {
  float box = Box(q - vec2(-0.62, 0.0), vec2(0.16, 0.24));
  // The cone: a trapezoid, the nearest of its edges' lines (exact inside, close enough outside).
  vec2 outward = normalize(vec2(-0.38, 0.42));  // across the slanted edges, away from the middle
  float cone = max(max(-0.48 - q.x, q.x + 0.06), dot(vec2(q.x + 0.48, abs(q.y) - 0.24), outward));
  return min(box, cone);
}
// A hand pointing up, seen from its back: the index finger raised (tip near (-0.18, 0.88)), the
// other fingers folded into a rounded fist with three knuckles, the thumb across its lower left,
// a cuff at the wrist.
float HandFinger(vec2 q) { return Segment(q, vec2(-0.18, 0.70), vec2(-0.18, -0.10)) - 0.18; }
float HandThumb(vec2 q) { return Segment(q, vec2(-0.44, -0.16), vec2(-0.16, -0.44)) - 0.14; }
float HandFist(vec2 q) {
  float palm = RoundBox(q - vec2(0.11, -0.30), vec2(0.51, 0.40), 0.25);
  float knuckles = min(min(length(q - vec2(0.10, 0.0)) - 0.13, length(q - vec2(0.30, -0.03)) - 0.13),
                       length(q - vec2(0.48, -0.09)) - 0.13);
  return min(palm, knuckles);
}
float HandCuff(vec2 q) { return RoundBox(q - vec2(0.11, -0.80), vec2(0.38, 0.14), 0.06); }
float HandShape(vec2 q) { return min(min(HandFinger(q), HandThumb(q)), min(HandFist(q), HandCuff(q))); }
// Coverage and shade of the hand: white inside, a dark outline round it, each part's edge drawn
// where no part in front of it covers it (back to front: cuff, fist, finger, thumb), two folds
// between the knuckles, and a soft shadow down and to the right so it stands off the board.
vec2 HandAt(vec2 q, float u) {
  const float line = 0.06;
  float cuff = HandCuff(q);
  float fist = HandFist(q);
  float finger = HandFinger(q);
  float thumb = HandThumb(q);
  float d = min(min(cuff, fist), min(finger, thumb));
  float hand = Cover(d, u);
  float overFist = min(finger, thumb);
  float edges = min(min(max(abs(cuff), -min(fist, overFist)), max(abs(fist), -overFist)),
                    min(max(abs(finger), -thumb), abs(thumb)));
  float folds = max(min(Segment(q, vec2(0.20, 0.04), vec2(0.20, -0.20)), Segment(q, vec2(0.39, 0.0), vec2(0.39, -0.24))),
                    -overFist);
  float inner = min(edges, folds);
  float dark = max(smoothstep(-line - u, -line + u, d), 1.0 - smoothstep(0.5 * line - u, 0.5 * line + u, inner));
  float shadow = 0.3 * clamp(0.5 - HandShape(q - vec2(0.07, -0.09)) / 0.1, 0.0, 1.0);
  float a = hand + (1.0 - hand) * shadow;
  return vec2(a, a > 0.0 ? mix(1.0, 0.16, dark) * hand / a : 1.0);
}
float Phone(vec2 q) {
  float body = abs(RoundBox(q, vec2(0.34, 0.68), 0.12)) - 0.075;
  return min(body, length(q - vec2(0.0, -0.48)) - 0.07);
}

// Coverage and shade (1 the colour, below darker, above toward white) at p, in a quad of half
// size h where one pixel is `pixel` units.
vec2 ShapeAt(int shape, vec2 p, vec2 h, float pixel, float radius) {
  float s = min(h.x, h.y);
  vec2 q = p / s;
  float u = pixel / s;
  float r = length(q);
  if (shape == 0) return vec2(Cover(Box(p, h), pixel), 1.0);
  if (shape == 1) return vec2(Cover((length(p / h) - 1.0) * s, pixel), 1.0);
  if (shape == 2) return vec2(Cover(abs(r - 0.875) - 0.125, u), 1.0);
  if (shape == 3) return vec2(Cover(RoundBox(p, h, 0.5 * s), pixel), 1.0);
  if (shape == 4) return vec2(Cover(RoundBox(p, h, s), pixel), 1.0);
  if (shape == 5) return vec2(Cover(r - 1.0, u), mix(1.0, 0.72, smoothstep(0.8 - u, 0.8 + u, r)));
  if (shape == 6) {
    float disc = Cover(r - 0.86, u);
    float glow = 0.4 * (1.0 - smoothstep(0.86, 1.0, r));
    return vec2(disc + (1.0 - disc) * glow, mix(1.0, 1.55, smoothstep(0.72 - u, 0.72 + u, r)));
  }
  if (shape == 7) {
    float tooth = smoothstep(-0.25, 0.25, cos(atan(q.y, q.x) * 8.0));
    return vec2(Cover(max(r - (0.72 + 0.22 * tooth), 0.3 - r), u * 1.5), 1.0);
  }
  if (shape == 8) {
    float arc = Arc(Turn(q, radians(-135.0)), radians(135.0), 0.62, 0.13);
    float head = Triangle(q, vec2(-0.04, 0.95), vec2(-0.04, 0.29), vec2(0.4, 0.62));
    return vec2(Cover(min(arc, head), u), 1.0);
  }
  if (shape == 9) {
    float house = min(Box(q - vec2(0.0, -0.38), vec2(0.58, 0.44)),
                      Triangle(q, vec2(-0.86, 0.02), vec2(0.86, 0.02), vec2(0.0, 0.86)));
    return vec2(Cover(abs(house) - 0.085, u), 1.0);
  }
  if (shape == 10) {
    vec2 c = vec2(0.0, -0.12);
    float face = abs(length(q - c) - 0.68) - 0.09;
    float hand = Segment(q, c, c + vec2(0.26, 0.34)) - 0.075;
    float crown = min(Box(q - vec2(0.0, 0.76), vec2(0.16, 0.08)), Box(q - vec2(0.0, 0.64), vec2(0.05, 0.08)));
    return vec2(Cover(min(min(face, hand), crown), u), 1.0);
  }
  if (shape == 11) {
    vec2 w = Turn(q - vec2(-0.02, 0.0), radians(90.0));
    float waves = min(Arc(w, radians(48.0), 0.36, 0.065), Arc(w, radians(48.0), 0.66, 0.065));
    return vec2(Cover(min(Speaker(q), waves), u), 1.0);
  }
  if (shape == 12) {
    vec2 c = q - vec2(0.5, 0.0);
    float cross = min(Segment(c, vec2(-0.2, -0.2), vec2(0.2, 0.2)), Segment(c, vec2(-0.2, 0.2), vec2(0.2, -0.2)));
    return vec2(Cover(min(Speaker(q), cross - 0.07), u), 1.0);
  }
  if (shape == 13) {
    vec2 m = vec2(abs(q.x), q.y);
    float marks = min(Segment(m, vec2(0.58, -0.26), vec2(0.58, 0.26)), Segment(m, vec2(0.8, -0.15), vec2(0.8, 0.15)));
    return vec2(Cover(min(Phone(q), marks - 0.06), u), 1.0);
  }
  if (shape == 14) {
    float line = Segment(q, vec2(-0.72, -0.72), vec2(0.72, 0.72));
    return vec2(Cover(min(max(Phone(q), 0.16 - line), line - 0.075), u), 1.0);
  }
  if (shape == 15) {
    float tick = min(Segment(q, vec2(-0.62, 0.02), vec2(-0.2, -0.42)), Segment(q, vec2(-0.2, -0.42), vec2(0.66, 0.5)));
    return vec2(Cover(tick - 0.13, u), 1.0);
  }
  if (shape == 16) {
    float a = Segment(q, vec2(-0.58, -0.58), vec2(0.58, 0.58));
    float b = Segment(q, vec2(-0.58, 0.58), vec2(0.58, -0.58));
    return vec2(Cover(min(a, b) - 0.13, u), 1.0);
  }
  if (shape == 17) {
    float shade = mix(mix(1.2, 1.0, smoothstep(0.5 - u, 0.5 + u, r)), 0.78, smoothstep(0.8 - u, 0.8 + u, r));
    return vec2(Cover(r - 1.0, u), shade);
  }
  if (shape == 18) return HandAt(q, u);
  return vec2(Cover(RoundBox(p, h, min(radius, s)), pixel), 1.0);
}

// How much of p lies in the swept part of a radial fill, smoothed over a pixel at its edges.
float Swept(vec2 p, float pixel) {
  // The amount comes interpolated across the quad, so a whole disc can arrive a hair under 1 at
  // some pixels: without the margin its seam would show as a dotted line.
  float amount = vFill.x;
  if (amount >= 0.9999) return 1.0;
  if (amount <= 0.0001) return 0.0;
  float t = fract((atan(p.y, p.x) - vFill.y) * vFill.z / 6.2831853);
  float around = 6.2831853 * length(p) / pixel;  // pixels per whole turn at this radius
  if (t <= amount) return clamp(0.5 + min(t, amount - t) * around, 0.0, 1.0);
  return clamp(0.5 - min(t - amount, 1.0 - t) * around, 0.0, 1.0);
}

// One program per kind of quad (PAINT_KIND: 0 flat, 1 text, 2 shapes), so a full-screen veil
// or a line of text never pays for the shapes' code: a software renderer runs every branch a
// shader has for every pixel.
void main() {
#if PAINT_KIND == 0
  fragColor = vColor;
#elif PAINT_KIND == 1
  // The field is 0.5 on the glyph's outline; smooth over about one screen pixel.
  float d = texture(uAtlas, vUv).r;
  float w = max(fwidth(d) * 0.6, 1e-4);
  float fill = smoothstep(0.5 - w, 0.5 + w, d);
  vec4 inner = vec4(vColor.rgb, vColor.a * fill);
  float o = vParams.y;
  if (o <= 0.0) {
    fragColor = inner;
  } else {
    float ring = smoothstep(0.5 - o - w, 0.5 - o + w, d) * vOutline.a;
    float a = inner.a + ring * (1.0 - inner.a);
    vec3 rgb = (vColor.rgb * inner.a + vOutline.rgb * ring * (1.0 - inner.a)) / max(a, 1e-4);
    fragColor = vec4(rgb, a);
  }
#else
  float pixel = max(length(fwidth(vUv)) * 0.7071, 1e-5);
  vec2 cover = ShapeAt(int(vParams.w + 0.5), vUv, vParams.yz, pixel, vFill.w);
  vec3 rgb = cover.y <= 1.0 ? vColor.rgb * cover.y : mix(vColor.rgb, vec3(1.0), cover.y - 1.0);
  fragColor = vec4(rgb, vColor.a * cover.x * Swept(vUv, pixel));
#endif
}
)";

// Values of the first params number, which Flush rounds to an index into _programs; program 0,
// flat colour, has no constant here. The other three numbers depend on the kind: text puts its
// outline width in y, shapes put their half size in y and z and the Shape number in w.
constexpr float TextKind = 1.0f;
constexpr float ShapeKind = 2.0f;

std::array<Vector3, 4> Flat(const std::array<Vector2, 4>& corners) {
  return {ToVector3(corners[0]), ToVector3(corners[1]), ToVector3(corners[2]), ToVector3(corners[3])};
}

}  // namespace

// Names must match exactly, case included. An empty name gives the plain rectangle, while an
// unknown one gives nullopt, so the caller can tell the two apart.
std::optional<Shape> Painter2D::ShapeOfSprite(std::string_view name) {
  static constexpr std::pair<std::string_view, Shape> Names[] = {
      {"Circle", Shape::Circle},
      {"Ring", Shape::Ring},
      {"RoundedRect", Shape::RoundedRect},
      {"Pill", Shape::Pill},
      {"Badge", Shape::Badge},
      {"BadgeCurrent", Shape::BadgeCurrent},
      {"Gear", Shape::Gear},
      {"RestartArrow", Shape::RestartArrow},
      {"Home", Shape::Home},
      {"Clock", Shape::Clock},
      {"SpeakerOn", Shape::SpeakerOn},
      {"SpeakerOff", Shape::SpeakerOff},
      {"PhoneVibrate", Shape::PhoneVibrate},
      {"PhoneStill", Shape::PhoneStill},
      {"Check", Shape::Check},
      {"Cross", Shape::Cross},
      {"Coin", Shape::Coin},
      {"Hand", Shape::Hand},
  };
  if (name.empty()) return Shape::Rect;
  for (const auto& [spriteName, shape] : Names) {
    if (spriteName == name) return shape;
  }
  return std::nullopt;
}

// Takes over the font and keeps it for the painter's life: its pixels become a texture here, and
// the text calls lay out with it later. nullptr is returned without a font or when a program does
// not build.
std::unique_ptr<Painter2D> Painter2D::Create(std::unique_ptr<FontAtlas> font, bool gles, std::string& error) {
  if (!font) {
    error = "no font to draw text with";
    return nullptr;
  }
  std::unique_ptr<Painter2D> painter(new Painter2D());
  const char* names[] = {"2D flat", "2D text", "2D shapes"};
  for (std::size_t kind = 0; kind < painter->_programs.size(); ++kind) {
    // The define goes in front of the shared source, so each build keeps one branch of main. The
    // loop index must equal the kind number stored in the vertices: 0 flat, 1 text, 2 shapes.
    const std::string fragment = "#define PAINT_KIND " + std::to_string(kind) + "\n" + std::string(FragmentShader);
    painter->_programs[kind] = ShaderProgram::Build(names[kind], VertexShader, fragment, gles, error);
    if (!painter->_programs[kind]) return nullptr;
  }
  painter->_font = std::move(font);

  glGenTextures(1, &painter->_texture);
  glBindTexture(GL_TEXTURE_2D, painter->_texture);
  // Atlas rows are one byte per pixel without padding. GL's default alignment of 4 would expect a
  // 510-pixel row to take 512 bytes and shear the picture.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const FontAtlas& atlas = *painter->_font;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.Width(), atlas.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
               atlas.Pixels().data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);

  // Index 0 serves the screen queue and 1 the world queue, as Flush picks them, so flushing one
  // space does not overwrite the vertices uploaded for the other.
  glGenVertexArrays(2, painter->_vertexArray.data());
  glGenBuffers(2, painter->_vertexBuffer.data());
  for (std::size_t i = 0; i < 2; ++i) {
    glBindVertexArray(painter->_vertexArray[i]);
    // glVertexAttribPointer records the buffer bound at that moment, so the bind has to come
    // first. Flush may later give this buffer new storage without touching the vertex array, since
    // the buffer's name stays the same.
    glBindBuffer(GL_ARRAY_BUFFER, painter->_vertexBuffer[i]);
    const struct {
      GLuint location;
      GLint size;
      std::size_t offset;
    } attributes[] = {{0, 3, offsetof(Vertex, position)}, {1, 2, offsetof(Vertex, uv)},
                      {2, 4, offsetof(Vertex, color)},    {3, 4, offsetof(Vertex, outline)},
                      {4, 4, offsetof(Vertex, params)},   {5, 4, offsetof(Vertex, fill)}};
    for (const auto& attribute : attributes) {
      glEnableVertexAttribArray(attribute.location);
      glVertexAttribPointer(attribute.location, attribute.size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                            reinterpret_cast<const void*>(attribute.offset));
    }
  }
  glBindVertexArray(0);
  for (auto& queue : painter->_queues) queue.reserve(6 * 512);
  return painter;
}

Painter2D::~Painter2D() {
  // GameWindow unloads the GL functions just before it deletes its context; after that there is
  // nothing left to call, and the GL objects are gone with the context.
  if (!GlFunctions::Loaded()) return;
  glDeleteTextures(1, &_texture);
  glDeleteBuffers(2, _vertexBuffer.data());
  glDeleteVertexArrays(2, _vertexArray.data());
}

// Corners and uvs go round the quad in the same order; triangles 0-1-2 and 0-2-3 share the
// diagonal from 0 to 2. Corners given crosswise would draw a bow tie. No index buffer is used, so
// the two diagonal corners are stored twice.
void Painter2D::AddQuad(PaintSpace space, const std::array<Vector3, 4>& corners, const std::array<Vector2, 4>& uvs,
                        Color color, Color outline, const Params& params) {
  std::vector<Vertex>& queue = Queue(space);
  for (int i : {0, 1, 2, 0, 2, 3}) {
    queue.push_back({corners[static_cast<std::size_t>(i)],
                     uvs[static_cast<std::size_t>(i)],
                     color,
                     outline,
                     {params.kind, params.p[0], params.p[1], params.p[2]},
                     params.fill});
  }
}

void Painter2D::FillRect(Vector2 min, Vector2 max, Color color) {
  FillQuad({min, Vector2{min.x, max.y}, max, Vector2{max.x, min.y}}, color);
}

void Painter2D::FillQuad(const std::array<Vector2, 4>& corners, Color color) {
  AddQuad(PaintSpace::Screen, Flat(corners), {}, color, Color::clear, Params{});
}

void Painter2D::FillRoundedRect(Vector2 min, Vector2 max, float radius, Color color) {
  const Vector2 size = max - min;
  if (size.x <= 0.0f || size.y <= 0.0f) return;
  // One pixel of room round the shape for its smoothed edge.
  const Vector2 grow{1.0f, 1.0f};
  // A 100 x 40 rectangle gets a 102 x 42 quad with uvs from -51 to 51 and -21 to 21, while params
  // keep the true half size 50 x 20. The edge fades over one pixel, half of it outside the shape,
  // and a quad of the exact size would cut that half off.
  const Vector2 lo = min - grow;
  const Vector2 hi = max + grow;
  const Vector2 h = size * 0.5f + grow;
  Params params;
  params.kind = ShapeKind;
  params.p = {size.x * 0.5f, size.y * 0.5f, static_cast<float>(Shape::CornerRadius)};
  // Negative radii become 0 here; too large ones are limited in the shader to the shorter half
  // side, so radius 99 on a 100 x 40 rectangle gives round ends of radius 20.
  params.fill[3] = std::max(radius, 0.0f);
  AddQuad(PaintSpace::Screen, Flat({lo, Vector2{lo.x, hi.y}, hi, Vector2{hi.x, lo.y}}),
          {-h, Vector2{-h.x, h.y}, h, Vector2{h.x, -h.y}}, color, Color::clear, params);
}

// The corners may lie anywhere in the space, rotated or scaled; size is the quad's extent in its
// own units. The uvs run from -h to h in those units and the shader measures the shape there,
// taking the size of a pixel from how fast the uvs change across the screen.
void Painter2D::DrawShape(PaintSpace space, const std::array<Vector3, 4>& corners, Vector2 size, Shape shape,
                          Color color, const RadialFill& fill, float cornerRadius) {
  // Written as negations so that a NaN size is refused too; an empty fill queues nothing.
  if (!(size.x > 0.0f) || !(size.y > 0.0f) || fill.amount <= 0.0f) return;
  if (shape == Shape::Rect && space == PaintSpace::Screen && fill.amount >= 1.0f && cornerRadius <= 0.0f) {
    AddQuad(space, corners, {}, color, Color::clear, Params{});  // a plain fill needs no shape
    return;
  }
  const Vector2 h = size * 0.5f;
  Params params;
  params.kind = ShapeKind;
  // The enum's value reaches the shader as a number that ShapeAt compares with literals, so the
  // order of Shape and those literals must change together. A number ShapeAt does not list is
  // drawn as a rectangle with the given corner radius.
  params.p = {h.x, h.y, static_cast<float>(shape)};
  // Amount, start angle, direction and corner radius, as Swept and ShapeAt read them. Angles are
  // counted from +x toward +y. With startDegrees 90, clockwise and amount 0.25, a point to the
  // right of the centre has (0 - 90) * -1 / 360 = 0.25, just the end of the sweep: the quarter
  // from top to right is filled.
  params.fill = {Mathf::Clamp01(fill.amount), fill.startDegrees * Mathf::Deg2Rad, fill.clockwise ? -1.0f : 1.0f,
                 cornerRadius};
  AddQuad(space, corners, {-h, Vector2{-h.x, h.y}, h, Vector2{h.x, -h.y}}, color, Color::clear, params);
}

void Painter2D::AddGlyphs(PaintSpace space, const Matrix4x4* toSpace, const TextStyle& style) {
  // Outline into field units: one atlas pixel is 128 / SdfSpread of 255.
  const float atlasPixels = style.outline * FontAtlas::BakeSize / std::max(style.size, 1e-3f);
  Params params;
  params.kind = TextKind;
  // An outline that comes to SdfSpread atlas pixels gives 128 / 255 = 0.50 and is cut to 0.45. The
  // shader starts the outline at field value 0.5 minus this number, so the limit keeps that
  // threshold at 0.05 or more; at 0 the outline would spread over the glyph's whole quad.
  params.p[0] = std::clamp(atlasPixels * (128.0f / FontAtlas::SdfSpread) / 255.0f, 0.0f, 0.45f);
  for (const GlyphQuad& quad : _glyphs) {
    std::array<Vector3, 4> corners =
        Flat({quad.min, Vector2{quad.min.x, quad.max.y}, quad.max, Vector2{quad.max.x, quad.min.y}});
    if (toSpace != nullptr) {
      for (Vector3& corner : corners) corner = toSpace->MultiplyPoint3x4(corner);
    }
    // v0 belongs to the glyph's top edge and v1 to its bottom, while the corners start at the
    // bottom, hence v1 first.
    AddQuad(
        space, corners,
        {Vector2{quad.u0, quad.v1}, Vector2{quad.u0, quad.v0}, Vector2{quad.u1, quad.v0}, Vector2{quad.u1, quad.v1}},
        style.color, style.outlineColor, params);
  }
}

TextBox Painter2D::DrawText(std::string_view text, Vector2 anchor, const TextStyle& style) {
  // _glyphs is scratch space for one text, filled by the layout and read by AddGlyphs. As a member
  // it keeps its capacity from one text to the next.
  _glyphs.clear();
  const TextBox box = TextLayout::Layout(*_font, style.weight, text, style.size, anchor, style.align, _glyphs);
  AddGlyphs(PaintSpace::Screen, nullptr, style);
  return box;
}

// The anchor, style.size and the returned box are in the text's own plane, before toSpace is
// applied; just the queued corners are in the target space.
TextBox Painter2D::DrawText(PaintSpace space, std::string_view text, const Matrix4x4& toSpace, Vector2 anchor,
                            const TextStyle& style) {
  _glyphs.clear();
  const TextBox box = TextLayout::Layout(*_font, style.weight, text, style.size, anchor, style.align, _glyphs);
  AddGlyphs(space, &toSpace, style);
  return box;
}

Vector2 Painter2D::MeasureText(std::string_view text, float size, FontWeight weight) const {
  return TextLayout::Measure(*_font, weight, text, size);
}

std::string Painter2D::WrapText(std::string_view text, float size, FontWeight weight, float width) const {
  return TextLayout::Wrap(*_font, weight, text, size, width);
}

void Painter2D::Flush(int width, int height) {
  if (width < 1 || height < 1) {
    // The queue is dropped even though nothing can be drawn; left in place, these quads would show
    // in a later frame together with that frame's own.
    Queue(PaintSpace::Screen).clear();
    return;
  }
  // Game pixels to clip space. Depth is flattened: a screen-space element may stand at any z (a
  // label placed at a camera's world-to-screen point carries the point's depth) and still shows.
  const Matrix4x4 projection =
      Matrix4x4::Translate({-1.0f, -1.0f, 0.0f}) *
      Matrix4x4::Scale({2.0f / static_cast<float>(width), 2.0f / static_cast<float>(height), 0.0f});
  // The scale acts first, then the shift: on a 1080 x 1920 screen (0, 0) goes to (-1, -1), (540,
  // 960) to the middle and (1080, 1920) to (1, 1). There is no depth test, so queue order alone
  // decides what is on top.
  Flush(PaintSpace::Screen, projection, false);
}

void Painter2D::Flush(PaintSpace space, const Matrix4x4& projection, bool depthTested) {
  std::vector<Vertex>& queue = Queue(space);
  if (queue.empty()) return;
  const std::size_t bytes = queue.size() * sizeof(Vertex);
  const std::size_t at = space == PaintSpace::World ? 1 : 0;
  glBindVertexArray(_vertexArray[at]);
  glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer[at]);
  // Grows with half as much again to spare: a need of 10000 bytes reserves 15000, so slightly
  // larger frames reuse the storage. The old contents are lost, which does not matter because the
  // whole queue is uploaded next.
  if (bytes > _bufferBytes[at]) {
    _bufferBytes[at] = bytes + bytes / 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_bufferBytes[at]), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), queue.data());

  if (depthTested) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  // Depth is not written, so the clear pixels round a glyph or shape cannot hide quads further
  // back that are queued later.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // Colour is blended by its alpha, but alpha itself adds up as coverage. Half-transparent paint
  // on an opaque pixel gives 0.5 + 1 * 0.5 = 1; with GL_SRC_ALPHA for alpha as well it would be
  // 0.25 + 0.5 = 0.75 and leave the picture partly transparent.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Uniforms belong to a program, so all three get the matrix and texture unit 0 before the runs
  // below switch between them.
  for (const auto& program : _programs) {
    program->Use();
    program->Set("uProjection", projection);
    program->Set("uAtlas", 0);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, _texture);
  // Runs of quads of one kind, in queue order, each with its kind's program.
  auto kindAt = [&queue](std::size_t vertex) {
    return std::clamp(static_cast<std::size_t>(queue[vertex].params[0] + 0.5f), std::size_t{0}, std::size_t{2});
  };
  // Blending depends on the order, so quads are not sorted by kind. The queue flat, flat, text,
  // flat becomes three draws: vertices 0 to 11, 12 to 17 and 18 to 23. Looking at every sixth
  // vertex is enough, as the six vertices of a quad carry one kind.
  for (std::size_t first = 0; first < queue.size();) {
    const std::size_t kind = kindAt(first);
    std::size_t end = first + 6;
    while (end < queue.size() && kindAt(end) == kind) end += 6;
    end = std::min(end, queue.size());
    _programs[kind]->Use();
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(end - first));
    first = end;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  // Blending and the depth mask go back for whatever draws next; with the mask off, even clearing
  // the depth buffer would have no effect. The depth test stays as this call set it.
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  queue.clear();
}

}  // namespace engine
