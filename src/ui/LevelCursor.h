#pragma once
// One badge of the start screen's level strip: a level number on a background that marks the
// level to play.
//
//   levelText, imageBG      the number's label and the badge background
//   sprites                 [0] the look of the level to play, [1] the look of the other levels
//   Init(level, currLevel)  shows `level`; the first look when it is `currLevel`

#include <array>
#include <string>

#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace tethline {

class LevelCursor final : public engine::Component {
 public:
  engine::Ref<engine::Text> levelText;
  engine::Ref<engine::Image> imageBG;
  std::array<std::string, 2> sprites;

  void Init(int level, int currLevel);
};

}  // namespace tethline
