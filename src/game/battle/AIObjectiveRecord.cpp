/*
 * Stores and reloads one computer objective in a fixed order: four floats, four state bytes, three
 * zone bytes, a reserved byte, a flag count and the flag entries. An entry of kOwnFlag is followed
 * by that flag's own stored form. Read mirrors Write byte for byte and checks each part before
 * using it, so every refusal returns false with the file's error flag raised.
 */
#include "game/battle/AIObjectiveRecord.h"

#include <algorithm>
#include <cmath>

#include "framework/core/GErrorLog.h"
#include "framework/core/GFile.h"

namespace {

// Returning false lets a check refuse and leave in one statement.
bool Refuse(GFile& file, const char* what) {
  GErrorLog::LogError(what);
  file.SetError();
  return false;
}

// Any nonzero byte reads as true, but only 0 and 1 count as valid, so a stray value is noticed
// without halting the read.
bool ReadBool(GFile& file, bool& out) {
  const auto byte = static_cast<uint8_t>(file.ReadByte());
  out = byte != 0;
  return byte <= 1;
}

}  // namespace

void AIObjectiveRecord::Write(GFile& file) const {
  file.WriteFloat(centreX);
  file.WriteFloat(centreY);
  file.WriteFloat(value);
  file.WriteFloat(adjustedValue);
  file.WriteByte(secured ? 1 : 0);
  file.WriteByte(targeted ? 1 : 0);
  file.WriteByte(fixed ? 1 : 0);
  file.WriteByte(nearOwnZone ? 1 : 0);
  for (bool present : zonePresent) file.WriteByte(present ? 1 : 0);
  file.WriteByte(0);  // reserved
  file.WriteU32(static_cast<uint32_t>(flags.size()));
  for (int32_t index : flags) {
    file.WriteU32(static_cast<uint32_t>(index));
    // Only the own flag carries its stored form here; other entries are plain indexes into the
    // battle's flags.
    if (index == kOwnFlag) own.Write(file);
  }
}

bool AIObjectiveRecord::Read(GFile& file, int32_t flagCount) {
  centreX = file.ReadFloat();
  centreY = file.ReadFloat();
  value = file.ReadFloat();
  adjustedValue = file.ReadFloat();
  bool ok = ReadBool(file, secured) && ReadBool(file, targeted) && ReadBool(file, fixed) && ReadBool(file, nearOwnZone);
  // Putting ok after the call means every zone byte is still read after a bad one, keeping the
  // file in step.
  for (bool& present : zonePresent) ok = ReadBool(file, present) && ok;
  file.ReadByte();
  const uint32_t count = file.ReadU32();
  // A read past the end is reported as cut short before the values it produced are judged.
  if (file.HasError()) return Refuse(file, "Computer objectives cut short");
  if (!ok) return Refuse(file, "Computer objective byte not 0 or 1");
  if (!std::isfinite(centreX) || !std::isfinite(centreY) || !std::isfinite(value) || !std::isfinite(adjustedValue)) {
    return Refuse(file, "Computer objective number not finite");
  }
  // Each flag entry takes at least four bytes, so with 40 bytes left at most 10 entries can fit.
  if (count == 0 || count > file.BytesLeft() / 4) return Refuse(file, "Computer objective flag count out of range");
  flags.clear();
  bool ownRead = false;
  for (uint32_t i = 0; i < count; ++i) {
    const auto index = static_cast<int32_t>(file.ReadU32());
    if (file.HasError()) return Refuse(file, "Computer objectives cut short");
    if (index == kOwnFlag) {
      // A second own-flag entry, or too few bytes left for VictoryFlag::kStoredSize, is refused
      // before VictoryFlag::Read runs.
      if (ownRead || file.BytesLeft() < static_cast<uint32_t>(VictoryFlag::kStoredSize)) return Refuse(file, "Computer objective's own flag refused");
      ownRead = true;
      own.Read(file);
      // A failure inside VictoryFlag::Read returns without a log line from here.
      if (file.HasError()) return false;
    } else if (index < 0 || index >= flagCount) {
      return Refuse(file, "Computer objective names no flag of the battle");
    }
    flags.push_back(index);
  }
  return !file.HasError();
}
