/*
 * Turns floats into the map's scaled 16-bit stored form. Writes go through SaturateScaled, and
 * RoundToStoredStep gives the in-memory value matching that form without the 16-bit clamp.
 */
#include "game/map/MapScaled.h"

#include <cmath>

#include "framework/core/GFile.h"

int16_t SaturateScaled(float value, float scale) {
  double rounded = GFile::RoundScaled(value, scale);
  if (std::isnan(rounded)) return 0;
  // Clamped rather than wrapped: a value of 400 at scale 100 rounds to 40000 and is stored as
  // 32767.
  if (rounded >= 32767.0) return 32767;
  if (rounded <= -32768.0) return -32768;
  return static_cast<int16_t>(std::trunc(rounded));
}

float RoundToStoredStep(float value, float scale) {
  const double rounded = GFile::RoundScaled(value, scale);
  // Infinity or not-a-number is returned unchanged instead of divided.
  if (!std::isfinite(rounded)) return value;
  // Divided as the reader divides the stored integer.
  return static_cast<float>(std::trunc(rounded)) / scale;
}

void WriteMapScaled(GFile& file, float value, float scale) {
  // Negative values keep their two's-complement bits in the unsigned word.
  file.WriteU16(static_cast<uint16_t>(SaturateScaled(value, scale)));
}
