// The level-file reader, as the game calls it for a text it is handed (Levels::GetTestLevel, the
// same reading as the catalogue's). A rejected text gives exactly one error line with the reason;
// an accepted one can make a board and reads back from its own text to the same record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "level/Levels.h"
#include "platform/core/Log.h"

namespace {

using tethline::EditorLevel;
using tethline::PoolTags;
using tethline::fuzz::Check;

constexpr std::string_view NoTagLine = "There is no tag for this prefab.";  // one per record named so
constexpr std::string_view RejectedPrefix = "The test level cannot be read: ";

// What the board builder relies on for every record of an accepted level.
void CheckBuildable(const EditorLevel& level) {
  for (const EditorLevel::LevelObjectData& record : level.levelObjects) {
    const auto& info = record.objectInfo;
    switch (record.poolTag) {
      case PoolTags::Pole:
      case PoolTags::Obstacle: break;
      case PoolTags::SourceHole: Check(info && info->sourceColors, "a source hole without colours was accepted"); break;
      case PoolTags::TargetHole: Check(info && info->targetColors, "a target hole without colours was accepted"); break;
      case PoolTags::FreeTethline: Check(info.has_value(), "a free rope without its data was accepted"); break;
      default: Check(false, "a record of a kind that cannot stand on a board was accepted");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = tethline::fuzz::Bytes(data, size);
  engine::LogCapture capture;
  const tethline::Levels catalogue;
  const std::optional<EditorLevel> level = catalogue.GetTestLevel(text);

  int reasons = 0;
  for (const engine::LogEntry& entry : capture.Entries()) {
    Check(entry.level == engine::LogLevel::Error, "the reader logged something other than an error", entry.text);
    if (entry.text == NoTagLine) continue;
    ++reasons;
    Check(entry.text.rfind(RejectedPrefix, 0) == 0 && entry.text.size() > RejectedPrefix.size(),
          "an error line without its reason", entry.text);
    Check(tethline::fuzz::OneLine(entry.text), "an error on more than one line", entry.text);
  }
  if (!level) {
    Check(reasons == 1, "a rejected text did not give exactly one error line");
    return 0;
  }
  Check(reasons == 0, "an accepted text gave an error line");
  CheckBuildable(*level);

  const std::string written = level->ToJson();
  std::string error;
  engine::LogCapture quiet;
  const std::optional<EditorLevel> again = EditorLevel::FromJson(written, &error);
  Check(again.has_value(), "an accepted level does not read back from its own text", error + " in " + written);
  Check(again->ToJson() == written, "an accepted level reads back as another", written);
  return 0;
}
