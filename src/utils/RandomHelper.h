#pragma once
// Random picks from arrays and lists: one element, one of the first few, several distinct ones,
// a shuffled copy, an in-place shuffle. Every random choice is exactly one draw of the engine's
// global generator (Random::Range with an exclusive maximum), so a seeded generator gives the
// same result for the same input. Sources are never changed except by Shuffle. A pick from an
// empty source, or more elements than there are, throws std::out_of_range.

#include <cstddef>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/random/Random.h"

namespace tethline {

class RandomHelper {
 public:
  // Arrays and lists alike: anything that converts to a span (std::vector, std::array, C arrays).
  template <class T>
  static T GetRandomElement(std::span<const T> source) {
    const int i = engine::Random::Range(0, static_cast<int>(source.size()));
    return At(source, i);
  }
  template <class T>
  static T GetRandomElement(const std::vector<T>& list) {
    return GetRandomElement(std::span<const T>(list));
  }

  template <class T>
  static T GetRandomElementInFirstCountElements(std::span<const T> source, int whichFirsCount) {
    const int n = std::min(whichFirsCount, static_cast<int>(source.size()));
    const int i = engine::Random::Range(0, n);
    return At(source, i);
  }
  template <class T>
  static T GetRandomElementInFirstCountElements(const std::vector<T>& list, int whichFirsCount) {
    return GetRandomElementInFirstCountElements(std::span<const T>(list), whichFirsCount);
  }

  // Draws without replacement, in drawing order: elementCount draws with maxima count, count - 1...
  template <class T>
  static std::vector<T> GetRandomElements(std::span<const T> array, int elementCount) {
    std::vector<T> result;
    std::vector<T> left(array.begin(), array.end());
    for (int k = 0; k < elementCount; ++k) {
      const int i = engine::Random::Range(0, static_cast<int>(left.size()));
      result.push_back(At(std::span<const T>(left), i));
      left.erase(left.begin() + i);
    }
    return result;
  }
  template <class T>
  static std::vector<T> GetRandomElements(const std::vector<T>& array, int elementCount) {
    return GetRandomElements(std::span<const T>(array), elementCount);
  }

  template <class T>
  static std::vector<T> GetShuffledElements(std::span<const T> source) {
    return GetRandomElements(source, static_cast<int>(source.size()));
  }
  template <class T>
  static std::vector<T> GetShuffledElements(const std::vector<T>& list) {
    return GetShuffledElements(std::span<const T>(list));
  }

  // Reorders the list itself, with the same draws as GetShuffledElements.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    std::vector<T> shuffled = GetShuffledElements(std::span<const T>(list));
    list.clear();
    list.insert(list.end(), shuffled.begin(), shuffled.end());
  }

 private:
  template <class T>
  static const T& At(std::span<const T> source, int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= source.size()) {
      throw std::out_of_range("RandomHelper: index " + std::to_string(i) + " is outside a source of " +
                              std::to_string(source.size()) + " elements.");
    }
    return source[static_cast<std::size_t>(i)];
  }
};

}  // namespace tethline
