#pragma once
#include <array>
#include <cstdint>

// The gunfire sounds of one small-arms entry: one sound drawn uniformly from low to high.
struct SmallArmsSoundRange {
  int16_t low;
  int16_t high;
};

// By small-arms entry 0..28 (data/tables/small_arms.txt); the entries of one range share its
// recordings, so each range's rows in data/sounds.txt are made for the weapons of its group
// that fire most.
inline constexpr std::array<SmallArmsSoundRange, 29> kSmallArmsSounds = {{
    {400, 400}, {401, 405}, {401, 405}, {401, 405}, {401, 405}, {450, 451}, {460, 462}, {460, 462},
    {460, 462}, {435, 435}, {420, 421}, {420, 421}, {445, 446}, {445, 446}, {420, 421}, {420, 421},
    {420, 421}, {440, 442}, {445, 446}, {440, 442}, {420, 421}, {420, 421}, {420, 421}, {420, 421},
    {470, 473}, {430, 431}, {430, 431}, {430, 431}, {430, 431},
}};
