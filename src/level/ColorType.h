#pragma once
// Rope and hole colours. Level files store these numbers. Red is also the look of a rope that
// crosses another rope or touches an obstacle.

namespace tethline {

enum class ColorType : int { None = 0, Blue = 1, Green = 2, Pink = 3, Yellow = 4, Red = 5 };

}  // namespace tethline
