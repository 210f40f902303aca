// The colours the game scene draws its holes, ropes and count digits with, checked the way a
// colour-blind player and a hurried one see them: the four rope colours stay apart under the three
// kinds of dichromacy, and the count digits read on every hole colour.
//
// Dichromacy is simulated with Machado, Oliveira and Fernandes' matrices (2009, full severity),
// applied both in linear light, as they are meant, and to the encoded sRGB values, as many tools do;
// the difference of two colours is their distance in CIELAB (D65). Contrast is WCAG's ratio of
// relative luminances.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "flow/GameSettings.h"
#include "game/HoleRopeCountText.h"
#include "platform/render/Material.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Text.h"
#include "support/GameWorld.h"

namespace tethline {
namespace {

using Rgb = std::array<double, 3>;  // encoded sRGB, 0..1
using Matrix = std::array<Rgb, 3>;

double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double ToEncoded(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }

Rgb Times(const Matrix& m, const Rgb& c) {
  Rgb out{};
  for (int i = 0; i < 3; ++i) {
    const double v = m[i][0] * c[0] + m[i][1] * c[1] + m[i][2] * c[2];
    out[i] = std::clamp(v, 0.0, 1.0);
  }
  return out;
}

struct Vision {
  const char* name;
  Matrix matrix;
};
const Vision Dichromacies[] = {
    {"protanopia", {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia", {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

Rgb SeenLinear(const Matrix& m, const Rgb& c) {
  const Rgb seen = Times(m, {ToLinear(c[0]), ToLinear(c[1]), ToLinear(c[2])});
  return {ToEncoded(seen[0]), ToEncoded(seen[1]), ToEncoded(seen[2])};
}
Rgb SeenEncoded(const Matrix& m, const Rgb& c) { return Times(m, c); }

Rgb Lab(const Rgb& c) {
  const double r = ToLinear(c[0]), g = ToLinear(c[1]), b = ToLinear(c[2]);
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
  return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

double Difference(const Rgb& a, const Rgb& b) {
  const Rgb p = Lab(a), q = Lab(b);
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

double Luminance(const Rgb& c) { return 0.2126 * ToLinear(c[0]) + 0.7152 * ToLinear(c[1]) + 0.0722 * ToLinear(c[2]); }
double Contrast(const Rgb& a, const Rgb& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb Of(engine::Color c) { return {c.r, c.g, c.b}; }

struct Named {
  std::string name;
  Rgb colour;
};

// The game scene with one hole of each colour on the board, so every count label is out.
class PaletteTest : public ::testing::Test {
 protected:
  PaletteTest()
      : world(testing::OneLevel(testing::Board({testing::Source(0.0f, 3.0f, "1"), testing::Target(-2.0f, -3.0f, "1"),
                                                 testing::Target(-0.7f, -3.0f, "2"), testing::Target(0.7f, -3.0f, "3"),
                                                 testing::Target(2.0f, -3.0f, "4")}))) {
    world.Play();
    const GameSettings& settings = *world.hub->settings;
    const std::pair<const char*, ColorType> colours[] = {
        {"Blue", ColorType::Blue}, {"Green", ColorType::Green}, {"Pink", ColorType::Pink}, {"Yellow", ColorType::Yellow}};
    for (const auto& [name, type] : colours) ropes.push_back({name, Of(settings.GetMaterial(type)->color)});
  }

  testing::GameWorld world;
  std::vector<Named> ropes;  // the colour of each rope, of its holes' slices
};

TEST_F(PaletteTest, EveryPairOfRopeColoursStaysApartForColourBlindPlayers) {
  constexpr double Apart = 20.0;
  for (const Vision& vision : Dichromacies) {
    for (std::size_t i = 0; i < ropes.size(); ++i) {
      for (std::size_t j = i + 1; j < ropes.size(); ++j) {
        const double linear = Difference(SeenLinear(vision.matrix, ropes[i].colour), SeenLinear(vision.matrix, ropes[j].colour));
        const double encoded =
            Difference(SeenEncoded(vision.matrix, ropes[i].colour), SeenEncoded(vision.matrix, ropes[j].colour));
        EXPECT_GE(linear, Apart) << ropes[i].name << " and " << ropes[j].name << " under " << vision.name;
        EXPECT_GE(encoded, Apart) << ropes[i].name << " and " << ropes[j].name << " under " << vision.name
                                  << " (matrix on encoded values)";
      }
    }
  }
}

TEST_F(PaletteTest, TheCountDigitsReadOnEveryHoleColour) {
  std::vector<HoleRopeCountText*> labels;
  engine::Scene::Active()->FindObjectsOfType(labels);
  int shown = 0;
  for (const HoleRopeCountText* label : labels) {
    if (!label->GetGameObject().ActiveInHierarchy() || !label->countText || label->countText->text.empty()) continue;
    ++shown;
    for (const Named& hole : ropes) {
      EXPECT_GE(Contrast(Of(label->countText->color), hole.colour), 4.5)
          << "the digits \"" << label->countText->text << "\" on a " << hole.name << " hole";
    }
  }
  EXPECT_EQ(shown, 4) << "one count label per hole";
}

}  // namespace
}  // namespace tethline
