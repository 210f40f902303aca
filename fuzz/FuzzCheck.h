#pragma once
// What every fuzz target checks besides "no crash, no hang, no sanitizer report": properties of
// the reader's answer. A broken property prints what broke and aborts, so libFuzzer keeps the
// input as a crash.
//
//   Check(ok, what, detail)      aborts with both when ok is false
//   OneLine(text)                no line break in a logged line
//   Bytes(data, size)            the input as text

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tethline::fuzz {

inline void Check(bool ok, std::string_view what, std::string_view detail = {}) {
  if (ok) return;
  std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline bool OneLine(std::string_view text) { return text.find_first_of("\n\r") == std::string_view::npos; }

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace tethline::fuzz
