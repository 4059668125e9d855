#pragma once
#include <cmath>
#include <cstdint>

#include "framework/core/GDynamicArray.h"

// Small helpers of the computer player's planning that sit with the map.

// x to the power y, through the double-precision power and narrowed back, the same on every
// machine.
inline float FloatPow(float x, float y) {
  return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y)));
}

// The element of a grid at (column, row), or null outside it.
inline uint8_t* GetGridCellSafe(GDynamicArray& grid, int32_t column, int32_t row) {
  return grid.IsValidIndex(row, column) ? grid.ElementPtr(row, column) : nullptr;
}
