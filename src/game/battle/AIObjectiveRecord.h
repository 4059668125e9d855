#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "game/battle/VictoryFlag.h"

class GFile;

// What the computer player keeps of one of its objectives from one plan to the next: the
// objective's place, worth and state, and its flags, each as an index into the battle's flag
// list or, for the one flag of its own an objective may hold (the exit objective's), as that
// flag's stored form. The objectives are built once per battle; a saved game keeps these so
// that a reloaded game plans from the same objectives as the game that went on.
class AIObjectiveRecord {
 public:
  // A flag entry of -1 stands for the objective's own flag.
  static constexpr int32_t kOwnFlag = -1;
  // centre, value, adjusted value, five bytes of state and three of zones, a flag count.
  static constexpr uint32_t kLeastBytes = 4 * 4 + 8 + 4 + 4;

  void Write(GFile& file) const;
  // Refuses (the file's error flag raised) an objective whose numbers are not finite, whose
  // bytes are not 0 or 1, that has no flag, names a flag past flagCount or holds more than one
  // flag of its own.
  bool Read(GFile& file, int32_t flagCount);

  float centreX = 0.0f;
  float centreY = 0.0f;
  bool secured = false;
  bool targeted = false;
  bool fixed = false;
  float value = 0.0f;
  float adjustedValue = 0.0f;
  bool nearOwnZone = false;
  std::array<bool, 3> zonePresent{};
  std::vector<int32_t> flags;
  VictoryFlag own{0.0f, 0.0f, 0};
};
