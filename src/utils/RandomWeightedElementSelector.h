#pragma once
// Weighted random choice among distinct elements: each element is picked with probability
// weight / total, with one draw of the engine's global generator per pick. Weights are positive
// 32-bit integers whose sum fits one; an Add with a weight below 1 is ignored. Also a static
// in-place Fisher-Yates shuffle of any indexable list.

#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/random/Random.h"

namespace tethline {

template <class T>
struct ElementWeightPair {
  T element;
  std::int32_t weight;
  ElementWeightPair(T e, std::int32_t w) : element(std::move(e)), weight(w) {}
};

template <class T>
class RandomWeightedElementSelector {
 public:
  RandomWeightedElementSelector() = default;
  explicit RandomWeightedElementSelector(const std::vector<ElementWeightPair<T>>& typeWeightPairs) {
    for (const auto& pair : typeWeightPairs) Add(pair.element, pair.weight);
  }

  void Add(const T& element, std::int32_t weight) {
    if (weight < 1) return;
    _weights[element] = weight;
  }
  void Remove(const T& element) { _weights.erase(element); }
  bool IsEmpty() const { return _weights.empty(); }

  // On an empty selector the draw is made and then std::out_of_range is thrown; test IsEmpty first.
  T SelectOne() const {
    std::vector<std::pair<T, std::int32_t>> sorted = Sort(_weights);
    std::int32_t total = 0;
    for (const auto& entry : _weights) total += entry.second;
    std::int32_t r = engine::Random::Range(0, total);
    if (sorted.empty()) throw std::out_of_range("RandomWeightedElementSelector: no element to select.");
    T result = sorted.back().first;
    for (const auto& [element, weight] : sorted) {
      if (r < weight) {
        result = element;
        break;
      }
      r -= weight;
    }
    return result;
  }

  // Fisher-Yates from the back: count - 1 draws with maxima count, count - 1, ..., 2.
  template <class List>
  static void Shuffle(List& list) {
    for (int n = static_cast<int>(list.size()) - 1; n >= 1; --n) {
      const int k = engine::Random::Range(0, n + 1);
      using std::swap;
      swap(list[static_cast<std::size_t>(k)], list[static_cast<std::size_t>(n)]);
    }
  }

 private:
  // Lightest first; the order of equal weights is the map's (element order).
  static std::vector<std::pair<T, std::int32_t>> Sort(const std::map<T, std::int32_t>& weights) {
    std::vector<std::pair<T, std::int32_t>> entries(weights.begin(), weights.end());
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return entries;
  }

  std::map<T, std::int32_t> _weights;
};

}  // namespace tethline
