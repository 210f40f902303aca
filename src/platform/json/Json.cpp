#include "platform/json/Json.h"

#include <charconv>
#include <system_error>

namespace engine::json {

std::string Path::ToString() const {
  if (_parent == nullptr) return "(root)";
  std::string text;
  AppendTo(text);
  return text;
}

void Path::AppendTo(std::string& text) const {
  if (_parent == nullptr) return;
  _parent->AppendTo(text);
  if (_isIndex) {
    text += '[';
    text += std::to_string(_index);
    text += ']';
    return;
  }
  if (!text.empty()) text += '.';
  text += _name;
}

void Fail(const Path& path, std::string_view problem) {
  std::string message = path.ToString();
  message += ": ";
  message += problem;
  throw Error(message);
}

std::string_view KindName(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a bool";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return "a number";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::binary: return "binary data";
    case nlohmann::json::value_t::discarded: return "nothing";
  }
  return "an unknown value";
}

namespace detail {
namespace {

[[noreturn]] void FailExpected(std::string_view expected, const nlohmann::json& in,
                               const Path& path) {
  std::string problem = "expected ";
  problem += expected;
  problem += ", found ";
  problem += KindName(in);
  Fail(path, problem);
}

// "number 300 " for messages; just "number " for an infinity, which only a document built in
// code can hold.
std::string NumberText(const nlohmann::json& in) {
  const double value = in.get<double>();
  return std::isfinite(value) ? "number " + in.dump() + ' ' : std::string("number ");
}

// Below this magnitude a double rounds to a finite float: FLT_MAX plus half its last step.
constexpr double FloatOverflow = 0x1.ffffffp127;

}  // namespace

void WriteFloat(nlohmann::ordered_json& out, float value) {
  if (!std::isfinite(value)) {
    out = nullptr;
    return;
  }
  // The shortest decimal that reads back as this float, held as the double nearest to it, so the
  // text shows "0.1" rather than the float's exact binary value 0.10000000149011612.
  char digits[32];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  double shortest = value;
  std::from_chars(digits, written.ptr, shortest);
  // A very few floats (7.038531e-26 is one) do not survive decimal -> double -> float; they keep
  // their exact value, which is longer but reads back exactly.
  out = static_cast<float>(shortest) == value ? shortest : static_cast<double>(value);
}

float ReadFloat(const nlohmann::json& in, const Path& path) {
  if (!in.is_number()) FailExpected("a number", in, path);
  const double value = in.get<double>();
  if (!std::isfinite(value) || std::abs(value) >= FloatOverflow) {
    Fail(path, NumberText(in) + "is out of range for a float");
  }
  return static_cast<float>(value);
}

double ReadDouble(const nlohmann::json& in, const Path& path) {
  if (!in.is_number()) FailExpected("a number", in, path);
  const double value = in.get<double>();
  if (!std::isfinite(value)) Fail(path, "number is out of range for a double");
  return value;
}

void ReadBool(const nlohmann::json& in, bool& out, const Path& path) {
  if (!in.is_boolean()) FailExpected("a bool", in, path);
  out = in.get<bool>();
}

void ReadString(const nlohmann::json& in, std::string& out, const Path& path) {
  if (in.is_null()) {
    out.clear();
    return;
  }
  if (!in.is_string()) FailExpected("a string", in, path);
  out = in.get_ref<const std::string&>();
}

void ExpectArray(const nlohmann::json& in, const Path& path) {
  if (!in.is_array()) FailExpected("an array", in, path);
}

void ExpectObject(const nlohmann::json& in, const Path& path) {
  if (!in.is_object()) FailExpected("an object", in, path);
}

void FailNotInteger(const nlohmann::json& in, const Path& path) {
  if (in.is_number()) Fail(path, "expected an integer, found " + in.dump());
  FailExpected("an integer", in, path);
}

void FailOutOfRange(const nlohmann::json& in, const Path& path, std::string_view lowest,
                    std::string_view highest) {
  std::string problem = NumberText(in);
  problem += "is out of range (";
  problem += lowest;
  problem += " to ";
  problem += highest;
  problem += ')';
  Fail(path, problem);
}

}  // namespace detail

bool TryParse(std::string_view text, nlohmann::json& out, std::string* error) {
  // The JSON library takes a NUL byte for the end of the text, so "{...}\0junk" would read as
  // whole; no JSON text holds one.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    detail::ReportError("invalid JSON: a NUL byte at offset " + std::to_string(nul), error);
    return false;
  }
  try {
    out = nlohmann::json::parse(text.begin(), text.end());
    return true;
  } catch (const nlohmann::json::exception& e) {
    // A syntax error, or a number too large for a double (out_of_range.406), which is JSON that
    // no reader can hold. Drop the library's "[json.exception.parse_error.101] " tag.
    std::string_view message = e.what();
    const auto tagEnd = message.find("] ");
    if (tagEnd != std::string_view::npos) message.remove_prefix(tagEnd + 2);
    const bool range = dynamic_cast<const nlohmann::json::out_of_range*>(&e) != nullptr;
    detail::ReportError((range ? "a number beyond the range of a double (" + std::string(message) + ")"
                               : "invalid JSON: " + std::string(message)),
                        error);
    return false;
  }
}

namespace detail {

void ReportError(std::string_view message, std::string* error) {
  if (error != nullptr) *error = message;
}

}  // namespace detail
}  // namespace engine::json
