/*
 * Turns stored JSON text into a GameData member by member, so one bad field does not cost the
 * others. ReadMending parses the text and runs ReadField over the JsonMembers tuple; ReadField
 * stores the value or a replacement and adds what it replaced to the shared mended list.
 */
#include "save/GameData.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace tethline {
namespace {

namespace ej = engine::json;

// The stored text of a value for a message, cut short when long.
std::string Shown(const nlohmann::json& value) {
  // The replace handler keeps dump from throwing on invalid UTF-8.
  std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (text.size() > 24) text = text.substr(0, 21) + "...";
  return text;
}

template <class Member>
void ReadField(const nlohmann::json& in, const Member& member, GameData& out, std::string& mended) {
  const auto found = in.find(member.name);
  if (found == in.end()) return;
  auto& field = out.*(member.pointer);
  try {
    ej::ReadValue(*found, field, ej::Path().Member(member.name));
    return;
  } catch (const ej::Error&) {
  }
  if (!mended.empty()) mended += ", ";
  mended += std::string(member.name) + " " + Shown(*found);
  using Field = std::remove_reference_t<decltype(field)>;
  if constexpr (std::is_same_v<Field, int>) {
    if (found->is_number()) {
      // The whole number toward zero, saturated to the int range, then within the record's limits.
      const double value = std::trunc(found->template get<double>());
      constexpr double lowest = std::numeric_limits<int>::lowest();
      constexpr double highest = std::numeric_limits<int>::max();
      // The range is tested before the cast because converting a double outside int's range is
      // undefined. A money value of 7.5 gives 7; 1e12 gives the int maximum, which WithinLimits
      // then lowers to 1000000000.
      field = value <= lowest ? std::numeric_limits<int>::lowest()
              : value >= highest ? std::numeric_limits<int>::max()
                                 : static_cast<int>(value);
      field = out.WithinLimits().*(member.pointer);
      return;
    }
  }
  field = GameData::FirstLaunch().*(member.pointer);
}

}  // namespace

bool GameData::ReadMending(std::string_view text, GameData& out, std::string& mended, std::string& error) {
  mended.clear();
  nlohmann::json document;
  if (!ej::TryParse(text, document, &error)) return false;
  if (!document.is_object()) {
    error = "expected an object, found " + std::string(ej::KindName(document));
    return false;
  }
  GameData read;
  std::apply([&](const auto&... member) { (ReadField(document, member, read, mended), ...); }, JsonMembers());
  // Assigned only here, so a false return leaves out as the caller had it.
  out = read;
  return true;
}

}  // namespace tethline
