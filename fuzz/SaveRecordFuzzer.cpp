// The save-record reader: whatever text the stored settings hold under the record's key, read by
// the game's save system. A rejected text gives exactly one warning line with the reason and the
// all-zero record; an accepted one, brought within the record's limits as the game does, saves
// and reads back to the same record. The mending reading the game starts with agrees with it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "save/GameData.h"
#include "save/JsonSaveSystem.h"

namespace {

using tethline::GameData;
using tethline::fuzz::Check;

const std::string Key = "GAME_DATA_KEY";
constexpr std::string_view RejectedPrefix = "JsonSaveSystem.TryGet(\"GAME_DATA_KEY\") failed: ";

engine::Engine& RunningEngine() {
  static engine::Engine engine;  // settings in memory only
  return engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::StoredSettings& stored = RunningEngine().Settings();
  stored.SetString(Key, tethline::fuzz::Bytes(data, size));
  tethline::JsonSaveSystem system;

  GameData record = GameData::FirstLaunch();
  engine::LogCapture capture;
  const bool read = system.TryGet(Key, record);

  // The game's own reading mends field by field: it takes every record the strict reading takes,
  // unchanged, and every object besides, within the record's limits once brought there.
  GameData mended;
  std::string mendedFields;
  std::string error;
  const bool object = GameData::ReadMending(tethline::fuzz::Bytes(data, size), mended, mendedFields, error);
  if (read) Check(object && mendedFields.empty() && mended == record, "a record that reads was mended");
  if (object && mendedFields.empty()) Check(read, "a record mended in no field does not read");
  if (object) Check(mended.WithinLimits().FieldsBeyondLimits().empty(), "a mended record is beyond the limits");
  if (!object) Check(!error.empty(), "a text that is no object was refused without a reason");
  if (!read) {
    Check(capture.Entries().size() == 1 && capture.Count(engine::LogLevel::Warning) == 1,
          "a rejected record did not give exactly one warning line");
    const std::string& line = capture.Entries()[0].text;
    Check(line.rfind(RejectedPrefix, 0) == 0 && line.size() > RejectedPrefix.size(), "a warning without its reason",
          line);
    Check(tethline::fuzz::OneLine(line), "a warning on more than one line", line);
    Check(record == GameData{}, "a rejected record did not leave the all-zero record");
    return 0;
  }
  Check(capture.Entries().empty(), "an accepted record logged something",
        capture.Entries().empty() ? "" : capture.Entries()[0].text);

  const GameData kept = record.WithinLimits();
  Check(kept.FieldsBeyondLimits().empty(), "a record within limits still has fields beyond them");
  Check((kept == record) == record.FieldsBeyondLimits().empty(), "the fields named beyond limits are not those changed");
  Check(system.Save(Key, kept), "an accepted record cannot be saved");
  const std::string text = stored.GetString(Key);
  Check(text.find_first_of(" \n\t") == std::string::npos, "the saved record is not one compact line", text);
  GameData back;
  Check(system.TryGet(Key, back) && back == kept, "a saved record reads back as another", text);
  return 0;
}
