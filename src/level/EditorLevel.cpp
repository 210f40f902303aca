/*
 * Turns level text into a checked EditorLevel and back, and lets an editing tool delete an object
 * by where it stands. FromJson drives the reading: it checks the document itself, passes each list
 * entry through ReadRecord, then counts ropes across the whole list. The helpers report trouble
 * through ej::Fail with the path of the member, and the lines after such a call count on it not
 * returning. The failure surfaces in FromJson as ej::Error and becomes nullopt with a message.
 * ToJson checks nothing, so out-of-bounds values are found only on reading.
 */
#include "level/EditorLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/core/Log.h"
#include "platform/json/JsonMath.h"
#include "platform/scene/Scene.h"

namespace tethline {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
namespace ej = engine::json;

// The list of kinds a record may have; None is not on it, so a record whose kind was never settled
// is refused. ReadRecord's error message names the allowed kinds by number, so change both
// together.
bool CanStandOnABoard(PoolTags tag) {
  return tag == PoolTags::TargetHole || tag == PoolTags::Pole || tag == PoolTags::Obstacle ||
         tag == PoolTags::SourceHole || tag == PoolTags::FreeTethline;
}

// Reads member `name` of `object` into `out` when present; true when it was there.
template <class T>
bool ReadMember(const json& object, const char* name, T& out, const ej::Path& path) {
  // An absent member leaves `out` untouched, so whatever the caller put there beforehand is the
  // default.
  const auto it = object.find(name);
  if (it == object.end()) return false;
  ej::ReadValue(*it, out, path.Member(name));
  return true;
}

// %g drops trailing zeros, so a limit of 50 reads "50" in a message, not "50.000000".
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// The limits themselves pass: with a limit of 50, x = -50 is accepted and x = -50.5 fails with the
// path ending in x.
void CheckWithin(const engine::Vector3& v, float limit, const char* problem, const ej::Path& path) {
  const std::pair<const char*, float> parts[] = {{"x", v.x}, {"y", v.y}, {"z", v.z}};
  for (const auto& [name, value] : parts) {
    if (std::abs(value) > limit) {
      ej::Fail(path.Member(name), Number(value) + " is " + problem + " (-" + Number(limit) + " to " + Number(limit) + ")");
    }
  }
}

// The rotation at unit length: the editing tool writes unit rotations, which stay as they are
// (so a level reads back to itself); others are scaled to one. One of no length has no meaning.
engine::Quaternion UnitRotation(const engine::Quaternion& q, const ej::Path& path) {
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  const double largest = std::max({std::abs(x), std::abs(y), std::abs(z), std::abs(w)});
  // Written as a negated "greater than" so that a largest part that is NaN is refused too, along
  // with rotations whose parts are all 1e-6 or less.
  if (!(largest > 1e-6)) ej::Fail(path, "has no length, so it is no rotation");
  // Divided by the largest part first, so the squares cannot overflow.
  const double length = largest * std::sqrt((x / largest) * (x / largest) + (y / largest) * (y / largest) +
                                            (z / largest) * (z / largest) + (w / largest) * (w / largest));
  // The tolerance absorbs rounding in written numbers: (0, 0.7071, 0, 0.7071) has length about
  // 0.99999 and is returned untouched, while (0, 0, 0, 2) has length 2 and becomes (0, 0, 0, 1).
  if (std::abs(length - 1.0) <= 1e-4) return q;
  return {static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length),
          static_cast<float>(w / length)};
}

void CheckCount(std::size_t count, const ej::Path& path) {
  if (count > EditorLevel::MaxHoleRopes) {
    ej::Fail(path, std::to_string(count) + " ropes are more than a hole holds (" +
                       std::to_string(EditorLevel::MaxHoleRopes) + ")");
  }
}

// Absent colour lists pass here; whether a list is required depends on the record's kind, which
// ReadRecord decides.
void CheckInfo(const LevelObjectInfo& info, const ej::Path& path) {
  if (info.sourceColors) CheckCount(info.sourceColors->size(), path.Member("sourceColors"));
  if (info.targetColors) CheckCount(info.targetColors->size(), path.Member("targetColors"));
  if (info.canReceiveRopeCount < 0 || static_cast<std::size_t>(info.canReceiveRopeCount) > EditorLevel::MaxHoleRopes) {
    ej::Fail(path.Member("canReceiveRopeCount"), std::to_string(info.canReceiveRopeCount) + " is out of range (0 to " +
                                                     std::to_string(EditorLevel::MaxHoleRopes) + ")");
  }
}

EditorLevel::LevelObjectData ReadRecord(const json& in, const ej::Path& path) {
  if (!in.is_object()) ej::Fail(path, "expected an object, found " + std::string(ej::KindName(in)));
  // Zeros stand in for absent members. The three flags below tell an absent member from one
  // written as zeros, which the values alone could not.
  engine::Vector3 position{0, 0, 0}, scale{0, 0, 0};
  engine::Quaternion rotation{0, 0, 0, 0};
  std::string prefabName;
  const bool hasPosition = ReadMember(in, "position", position, path);
  const bool hasRotation = ReadMember(in, "rotation", rotation, path);
  const bool hasScale = ReadMember(in, "scale", scale, path);
  ReadMember(in, "prefabName", prefabName, path);

  // The constructor first derives the kind from the template name; a "poolTag" in the text then
  // overrides it. A name that matches no kind is therefore only logged, and the record still
  // passes if its poolTag is an allowed one.
  EditorLevel::LevelObjectData record(position, rotation, scale, prefabName, std::nullopt);
  ReadMember(in, "poolTag", record.poolTag, path);
  ReadMember(in, "objectInfo", record.objectInfo, path);

  // What a board needs of each kind.
  if (!CanStandOnABoard(record.poolTag)) {
    ej::Fail(path, "kind " + std::to_string(static_cast<int>(record.poolTag)) +
                       " cannot stand on a board (2, 3, 4, 5 or 7 can)");
  }
  if (!hasPosition) ej::Fail(path, "missing \"position\"");
  if (!hasRotation) ej::Fail(path, "missing \"rotation\"");
  // Reports a wholly missing objectInfo before a missing member of it. Arguments are evaluated
  // before the call, so callers must test objectInfo themselves before looking inside it.
  const auto needInfo = [&](const char* member, bool present) {
    if (!record.objectInfo) ej::Fail(path, "missing \"objectInfo\"");
    if (!present) ej::Fail(path.Member("objectInfo"), std::string("missing \"") + member + "\"");
  };
  CheckWithin(position, EditorLevel::MaxReach, "beyond the board's reach", path.Member("position"));
  record.rotation = UnitRotation(rotation, path.Member("rotation"));
  // Done for every kind that carries data, even a pole, which needs none.
  if (record.objectInfo) CheckInfo(*record.objectInfo, path.Member("objectInfo"));
  switch (record.poolTag) {
    case PoolTags::Obstacle:
      if (!hasScale) ej::Fail(path, "missing \"scale\"");
      // Only obstacles must have a scale; for other kinds an absent one stays (0, 0, 0).
      CheckWithin(scale, EditorLevel::MaxScale, "beyond any obstacle's size", path.Member("scale"));
      break;
    case PoolTags::SourceHole: needInfo("sourceColors", record.objectInfo && record.objectInfo->sourceColors); break;
    case PoolTags::TargetHole: needInfo("targetColors", record.objectInfo && record.objectInfo->targetColors); break;
    // Passing true asks for objectInfo alone, so the member name given here never reaches a
    // message.
    case PoolTags::FreeTethline: needInfo("objectInfo", true); break;
    default: break;
  }
  return record;
}

}  // namespace

EditorLevel::LevelObjectData::LevelObjectData(engine::Vector3 position_, engine::Quaternion rotation_, engine::Vector3 scale_,
                                              std::string prefabName_, std::optional<LevelObjectInfo> info)
    : position(position_), rotation(rotation_), scale(scale_), prefabName(std::move(prefabName_)), objectInfo(std::move(info)) {
  // Looks up the member, not the parameter `prefabName_`, which has already been moved from.
  if (auto tag = PoolTagFromName(prefabName)) {
    poolTag = *tag;
  } else {
    engine::Log::Error("There is no tag for this prefab.");
  }
}

std::string EditorLevel::ToJson() const {
  ordered_json root = ordered_json::object();
  ej::WriteValue(root["levelTime"], levelTime);
  // This reference points into root, whose ordered storage may move when a member is added. Add no
  // further member to root while `objects` is in use.
  ordered_json& objects = root["levelObjects"] = ordered_json::array();
  for (const LevelObjectData& record : levelObjects) {
    ordered_json out = ordered_json::object();
    ej::WriteValue(out["position"], record.position);
    ej::WriteValue(out["rotation"], record.rotation);
    ej::WriteValue(out["scale"], record.scale);
    if (record.prefabName.empty()) {
      out["prefabName"] = nullptr;
    } else {
      ej::WriteValue(out["prefabName"], record.prefabName);
    }
    ej::WriteValue(out["poolTag"], record.poolTag);
    ej::WriteValue(out["objectInfo"], record.objectInfo);
    objects.push_back(std::move(out));
  }
  // -1 keeps the text on one line. The replace handler swaps invalid UTF-8 in a name for a
  // replacement character, where the default handler would throw.
  return root.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::optional<EditorLevel> EditorLevel::FromJson(std::string_view text, std::string* error) {
  json document;
  if (!ej::TryParse(text, document, error)) return std::nullopt;
  try {
    const ej::Path root;
    if (!document.is_object()) ej::Fail(root, "expected an object, found " + std::string(ej::KindName(document)));
    EditorLevel level;
    // An absent levelTime keeps the 0 set in the class, meaning no countdown.
    ReadMember(document, "levelTime", level.levelTime, root);
    if (level.levelTime < 0 || level.levelTime > MaxLevelTime) {
      ej::Fail(root.Member("levelTime"), Number(level.levelTime) + " s is out of range (0 to " + Number(MaxLevelTime) + ")");
    }
    const auto objects = document.find("levelObjects");
    if (objects == document.end() || objects->is_null()) ej::Fail(root, "missing \"levelObjects\"");
    if (!objects->is_array()) {
      ej::Fail(root.Member("levelObjects"), "expected an array, found " + std::string(ej::KindName(*objects)));
    }
    // Tested before reserving or reading anything, so an oversized list is turned away without
    // building records.
    if (objects->size() > MaxLevelObjects) {
      ej::Fail(root.Member("levelObjects"), std::to_string(objects->size()) + " objects are more than a level holds (" +
                                                std::to_string(MaxLevelObjects) + ")");
    }
    level.levelObjects.reserve(objects->size());
    std::size_t ropes = 0;
    for (std::size_t i = 0; i < objects->size(); ++i) {
      const LevelObjectData& record = level.levelObjects.emplace_back(ReadRecord((*objects)[i], root.Member("levelObjects").Index(i)));
      if (record.poolTag == PoolTags::FreeTethline) ++ropes;
      // Both optionals can be dereferenced without a test because ReadRecord has already refused a
      // source hole lacking either. Five source holes of 12 colours and 5 free ropes make 65, one
      // more than MaxLevelRopes, though each hole is within its own limit.
      if (record.poolTag == PoolTags::SourceHole) ropes += record.objectInfo->sourceColors->size();
    }
    if (ropes > MaxLevelRopes) {
      ej::Fail(root.Member("levelObjects"),
               std::to_string(ropes) + " ropes are more than a level holds (" + std::to_string(MaxLevelRopes) + ")");
    }
    return level;
  } catch (const ej::Error& e) {
    // The partly filled level is local to the try block, so the caller never sees it.
    if (error != nullptr) *error = e.what();
  }
  return std::nullopt;
}

bool EditorLevel::AreObjectsClose(engine::GameObject* obj1, engine::GameObject* obj2) {
  // A record with no preview copy, such as one just read by FromJson, never matches.
  if (obj1 == nullptr || obj2 == nullptr) return false;
  const bool close =
      engine::Vector3::Distance(obj1->GetTransform().Position(), obj2->GetTransform().Position()) <= 0.1f;
  engine::Log::Warning(close ? "True" : "False");
  return close;
}

// Matches by place, not identity, and takes the first record in list order even if a later one is
// nearer. A null object matches nothing, so the dereference below is never reached with null.
void EditorLevel::TryToRemoveObject(engine::GameObject* object) {
  for (auto it = levelObjects.begin(); it != levelObjects.end(); ++it) {
    if (AreObjectsClose(it->instantiatedObject.Get(), object)) {
      levelObjects.erase(it);
      engine::DestroyImmediate(*object);
      // Erasing invalidates `it`, so the loop must end here.
      return;
    }
  }
}

}  // namespace tethline
