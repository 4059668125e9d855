/*
 * Keeps a computer-player group's membership and its places on the map. Init empties the group,
 * and Write stores its mode, its member count and each member's id. Read only gathers those ids,
 * and ResolveIds must turn them into units once the battle's units exist, so a loaded group needs
 * Read and then ResolveIds. MeanPosition feeds both the stored centre and the reference point, and
 * GetReferencePoint starts from the unit GetReferenceUnit picks.
 */
#include "game/battle/AIGroup.h"

#include "framework/core/GErrorLog.h"
#include "framework/core/GFile.h"
#include "game/battle/BattleBase.h"
#include "game/units/Unit.h"
#include "game/units/records/UnitIds.h"

void AIGroup::Init() {
  GObjectGroup::Init();
  SetOwnsMembers(false);
  mode = kFree;
  pendingIds_.clear();
}

void AIGroup::Write(GFile& file) const {
  file.WriteU16(static_cast<uint16_t>(static_cast<int16_t>(mode)));
  file.WriteU32(static_cast<uint32_t>(Count()));
  for (int32_t i = 0; i < Count(); ++i) WriteUnitID(file, UnitAt(i));
}

void AIGroup::Read(GFile& file) {
  mode = static_cast<int16_t>(file.ReadU16());
  const uint32_t count = file.ReadU32();
  if (file.HasError()) return;
  // Each stored id takes at least two bytes, so with 10 bytes left at most 5 members can be real.
  // The check comes before reserve, so a corrupt count allocates nothing.
  if (count > file.BytesLeft() / 2) {
    // A count beyond the int32 range is logged as -1, not as a wrapped negative.
    GErrorLog::LogValue("AI group member count too large:", static_cast<int32_t>(count > 0x7FFFFFFFu ? -1 : count));
    file.SetError();
    return;
  }
  pendingIds_.clear();
  pendingIds_.reserve(count);
  // Reading stops at the first file error, leaving only the ids read before it.
  for (uint32_t i = 0; i < count && !file.HasError(); ++i) pendingIds_.push_back(ReadObjectRef(file));
}

void AIGroup::ResolveIds(const BattleBase& battle) {
  // A member that names no unit of the battle (one the writer could not name is stored as 0)
  // is left out of the group: the game opens with the group's other members.
  for (const int32_t id : pendingIds_) {
    if (Unit* unit = battle.UnitFromId(id)) {
      Append(unit);
    } else {
      GErrorLog::LogValue("AI group names no unit, member left out:", id);
    }
  }
  // Clearing the ids means a second call appends nothing twice.
  pendingIds_.clear();
}

Unit* AIGroup::UnitAt(int32_t index) const { return static_cast<Unit*>(GetItem(index)); }

bool AIGroup::MeanPosition(bool livingOnly, float& x, float& y) const {
  int32_t counted = 0;
  float sumX = 0.0f;
  float sumY = 0.0f;
  for (int32_t i = 0; i < Count(); ++i) {
    const Unit* unit = UnitAt(i);
    if (livingOnly && !unit->IsAlive()) continue;
    sumX += unit->x;
    sumY += unit->y;
    ++counted;
  }
  if (counted == 0) return false;
  // For example, members at (0,0), (10,0) and (20,30) give (10,10).
  x = sumX / static_cast<float>(counted);
  y = sumY / static_cast<float>(counted);
  return true;
}

void AIGroup::UpdateCentre() { MeanPosition(false, centreX, centreY); }

Unit* AIGroup::GetReferenceUnit() const {
  const int32_t n = Count();
  for (int32_t i = 0; i < n; ++i) {
    Unit* unit = UnitAt(i);
    if (unit->IsAlive() && !unit->CanMove()) return unit;
  }
  return n > 0 ? UnitAt(n - 1) : nullptr;
}

bool AIGroup::GetReferencePoint(float& x, float& y) const {
  const Unit* reference = GetReferenceUnit();
  if (reference == nullptr) return false;
  // An immobile member is where the group fights from; a mobile group goes from its middle.
  if (!(reference->IsAlive() && !reference->CanMove()) && MeanPosition(true, x, y)) return true;
  x = reference->x;
  y = reference->y;
  return true;
}
