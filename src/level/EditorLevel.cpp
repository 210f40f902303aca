/*
 * Converts a level to and from its JSON text and removes single records while a level is edited.
 * FromJson parses the text, checks the outer object, then passes each array element to ReadRecord.
 * A failed check at any depth throws with the path of the faulty value, and FromJson turns that
 * into an empty result and a message, so callers get a complete level or none.
 */
#include "level/EditorLevel.h"

#include <utility>

#include "platform/core/Log.h"
#include "platform/json/JsonMath.h"
#include "platform/scene/Scene.h"

namespace tethline {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
namespace ej = engine::json;

bool CanStandOnABoard(PoolTags tag) {
  return tag == PoolTags::TargetHole || tag == PoolTags::Pole || tag == PoolTags::Obstacle ||
         tag == PoolTags::SourceHole || tag == PoolTags::FreeTethline;
}

// Reads member `name` of `object` into `out` when present; true when it was there.
template <class T>
bool ReadMember(const json& object, const char* name, T& out, const ej::Path& path) {
  const auto it = object.find(name);
  if (it == object.end()) return false;
  ej::ReadValue(*it, out, path.Member(name));
  return true;
}

// Reads the fields first and checks them afterwards, because which ones are required depends on
// the final poolTag. The has flags are needed since a missing field leaves zeros that look like
// real values.
EditorLevel::LevelObjectData ReadRecord(const json& in, const ej::Path& path) {
  if (!in.is_object()) ej::Fail(path, "expected an object, found " + std::string(ej::KindName(in)));
  engine::Vector3 position{0, 0, 0}, scale{0, 0, 0};
  engine::Quaternion rotation{0, 0, 0, 0};
  std::string prefabName;
  const bool hasPosition = ReadMember(in, "position", position, path);
  const bool hasRotation = ReadMember(in, "rotation", rotation, path);
  const bool hasScale = ReadMember(in, "scale", scale, path);
  ReadMember(in, "prefabName", prefabName, path);

  EditorLevel::LevelObjectData record(position, rotation, scale, prefabName, std::nullopt);
  // The constructor has already derived a tag from prefabName. A poolTag in the file overrides it,
  // and a record without one keeps the derived tag.
  ReadMember(in, "poolTag", record.poolTag, path);
  ReadMember(in, "objectInfo", record.objectInfo, path);

  // What a board needs of each kind.
  if (!CanStandOnABoard(record.poolTag)) {
    // The allowed numbers are spelled out by hand, so a kind added to CanStandOnABoard has to be
    // added to this text too.
    ej::Fail(path, "kind " + std::to_string(static_cast<int>(record.poolTag)) +
                       " cannot stand on a board (2, 3, 4, 5 or 7 can)");
  }
  if (!hasPosition) ej::Fail(path, "missing \"position\"");
  if (!hasRotation) ej::Fail(path, "missing \"rotation\"");
  // The present argument is evaluated before the call, so callers test objectInfo themselves
  // before reaching into it. The lambda then reports a missing objectInfo ahead of a missing
  // member.
  const auto needInfo = [&](const char* member, bool present) {
    if (!record.objectInfo) ej::Fail(path, "missing \"objectInfo\"");
    if (!present) ej::Fail(path.Member("objectInfo"), std::string("missing \"") + member + "\"");
  };
  switch (record.poolTag) {
    case PoolTags::Obstacle:
      // Other kinds may omit the scale and keep 0, 0, 0, because LevelGenerator applies it to
      // obstacles only.
      if (!hasScale) ej::Fail(path, "missing \"scale\"");
      break;
    case PoolTags::SourceHole: needInfo("sourceColors", record.objectInfo && record.objectInfo->sourceColors); break;
    case PoolTags::TargetHole: needInfo("targetColors", record.objectInfo && record.objectInfo->targetColors); break;
    // Passing true limits the check to objectInfo itself being there.
    case PoolTags::FreeTethline: needInfo("objectInfo", true); break;
    default: break;
  }
  return record;
}

}  // namespace

EditorLevel::LevelObjectData::LevelObjectData(engine::Vector3 position_, engine::Quaternion rotation_, engine::Vector3 scale_,
                                              std::string prefabName_, std::optional<LevelObjectInfo> info)
    : position(position_), rotation(rotation_), scale(scale_), prefabName(std::move(prefabName_)), objectInfo(std::move(info)) {
  if (auto tag = PoolTagFromName(prefabName)) {
    poolTag = *tag;
  } else {
    engine::Log::Error("There is no tag for this prefab.");
  }
}

std::string EditorLevel::ToJson() const {
  // An ordered_json keeps members in the order they are added, where a plain json would sort them
  // by name.
  ordered_json root = ordered_json::object();
  ej::WriteValue(root["levelTime"], levelTime);
  // The reference points into root, whose members are stored in a vector. Adding another member to
  // root while it is in use could leave it dangling, so levelTime is written first.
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
  // An indent of -1 gives one compact line. Invalid UTF-8 in a name is replaced instead of making
  // dump throw.
  return root.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::optional<EditorLevel> EditorLevel::FromJson(std::string_view text, std::string* error) {
  json document;
  if (!ej::TryParse(text, document, error)) return std::nullopt;
  try {
    const ej::Path root;
    if (!document.is_object()) ej::Fail(root, "expected an object, found " + std::string(ej::KindName(document)));
    EditorLevel level;
    ReadMember(document, "levelTime", level.levelTime, root);
    const auto objects = document.find("levelObjects");
    // Missing and null are both rejected, but an empty array passes and gives a level without
    // objects.
    if (objects == document.end() || objects->is_null()) ej::Fail(root, "missing \"levelObjects\"");
    if (!objects->is_array()) {
      ej::Fail(root.Member("levelObjects"), "expected an array, found " + std::string(ej::KindName(*objects)));
    }
    level.levelObjects.reserve(objects->size());
    for (std::size_t i = 0; i < objects->size(); ++i) {
      level.levelObjects.push_back(ReadRecord((*objects)[i], root.Member("levelObjects").Index(i)));
    }
    return level;
  } catch (const ej::Error& e) {
    if (error != nullptr) *error = e.what();
  }
  return std::nullopt;
}

bool EditorLevel::AreObjectsClose(engine::GameObject* obj1, engine::GameObject* obj2) {
  // A record without a preview copy never matches, and neither does a null object, so
  // TryToRemoveObject does not reach its dereference with null.
  if (obj1 == nullptr || obj2 == nullptr) return false;
  const bool close =
      engine::Vector3::Distance(obj1->GetTransform().Position(), obj2->GetTransform().Position()) <= 0.1f;
  engine::Log::Warning(close ? "True" : "False");
  return close;
}

void EditorLevel::TryToRemoveObject(engine::GameObject* object) {
  for (auto it = levelObjects.begin(); it != levelObjects.end(); ++it) {
    if (AreObjectsClose(it->instantiatedObject.Get(), object)) {
      // Erasing invalidates the iterator, so the loop has to end here; at most one record goes per
      // call.
      levelObjects.erase(it);
      engine::DestroyImmediate(*object);
      return;
    }
  }
}

}  // namespace tethline
