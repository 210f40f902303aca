#pragma once
// The names of the interface's pictures (Image::sprite), in one table for the front end, which
// draws each as the simple shape given here, tinted by the image's colour and fitted to its rect.
// An image with no sprite is a plain rectangle of its colour (dim backgrounds).
//
//   Sprites::<Name>   the name to put in Image::sprite
//   Sprites::All      every name with the shape it stands for

#include <array>

namespace tethline {

struct SpriteShape {
  const char* name;
  const char* shape;  // what the front end draws, in a few words
};

class Sprites {
 public:
  static constexpr const char* Circle = "Circle";
  static constexpr const char* Ring = "Ring";
  static constexpr const char* RoundedRect = "RoundedRect";
  static constexpr const char* Pill = "Pill";
  static constexpr const char* Badge = "Badge";
  static constexpr const char* BadgeCurrent = "BadgeCurrent";
  static constexpr const char* Gear = "Gear";
  static constexpr const char* RestartArrow = "RestartArrow";
  static constexpr const char* Home = "Home";
  static constexpr const char* Clock = "Clock";
  static constexpr const char* SpeakerOn = "SpeakerOn";
  static constexpr const char* SpeakerOff = "SpeakerOff";
  static constexpr const char* PhoneVibrate = "PhoneVibrate";
  static constexpr const char* PhoneStill = "PhoneStill";
  static constexpr const char* Check = "Check";
  static constexpr const char* Cross = "Cross";
  static constexpr const char* Coin = "Coin";
  static constexpr const char* Hand = "Hand";

  static constexpr std::array<SpriteShape, 18> All{{
      {Circle, "filled disc"},
      {Ring, "circle outline, stroke an eighth of the diameter"},
      {RoundedRect, "rectangle, corners rounded by a quarter of the shorter side"},
      {Pill, "rectangle with fully round ends"},
      {Badge, "disc with a darker rim: a level still ahead"},
      {BadgeCurrent, "disc with a bright rim and a glow: the level to play"},
      {Gear, "cog wheel with eight teeth and a hole"},
      {RestartArrow, "three-quarter circular arrow, head at the top, clockwise"},
      {Home, "house outline with a pointed roof"},
      {Clock, "stopwatch face with one hand and a crown"},
      {SpeakerOn, "speaker cone with two sound waves"},
      {SpeakerOff, "speaker cone with a small cross beside it"},
      {PhoneVibrate, "upright phone with shake marks on both sides"},
      {PhoneStill, "upright phone struck through"},
      {Check, "tick mark"},
      {Cross, "diagonal cross"},
      {Coin, "gold disc with a rim and a raised centre"},
      {Hand, "hand pointing up with its index finger, outlined, with a soft shadow"},
  }};
};

}  // namespace tethline
