// The passes that prepare the edited scenario's units before it is saved or played: placing
// units without a valid position, the identification level and set-up zone for play or for
// editing, and each side's starting camera.
#include <array>
#include <cmath>

#include "editor/EditorState.h"
#include "framework/core/Quorl.h"
#include "game/battle/Battle.h"
#include "game/battle/Campaign.h"
#include "game/battle/ReinforcementGroup.h"
#include "game/battle/VictoryFlag.h"
#include "game/map/FineTerrain.h"
#include "game/map/Map.h"
#include "game/map/PlanningMath.h"
#include "game/units/Unit.h"
#include "game/units/inanimate/Inanimate.h"
#include "game/units/infantry/Infantry.h"

namespace {

constexpr const char* kUnitPreparationSource = "EditorUnitPreparation";
constexpr int32_t kKeptZone = 7;

enum Edge { kWest = 0, kNorth = 1, kEast = 2, kSouth = 3 };

bool IsDirtRoadInTreesTerrain(int32_t type) { return type == 33 || type == 34; }

// (0, 0) stands for a point not chosen yet; a point off the map is no place either.
bool HasNoPlace(const Map& map, float x, float y) { return (x == 0.0f && y == 0.0f) || !map.IsOnMap(x, y); }

// The middle of a map edge, 5 m in: where a reinforcement group given no arrival point enters.
void EdgeMiddle(int32_t edge, const Map& map, float& x, float& y) {
  const float width = map.size.worldWidth;
  const float height = map.size.worldHeight;
  switch (edge) {
    case kWest: x = 5.0f; y = height * 0.5f; break;
    case kNorth: x = width * 0.5f; y = height - 5.0f; break;
    case kEast: x = width - 5.0f; y = height * 0.5f; break;
    default: x = width * 0.5f; y = 5.0f; break;
  }
}

// The 3-D view's stand-in for a reinforcement group's arrival point.
bool IsArrivalMarker(const Unit& unit) {
  const Inanimate* object = unit.IsInanimate() ? unit.AsInanimateUnit() : nullptr;
  return object != nullptr && object->GetKind() == Inanimate::kReinforcementMarker;
}

}  // namespace

std::array<int32_t, 2> EditorState::PlacementEdgesOf(const int32_t* owner) {
  // Each side starts on an edge it owns, looked for from its usual one round to the far one:
  // with the edges swapped the Axis stands west and the Allies east. A side that owns no edge
  // starts on the battle's default edge for it (the Axis east, the Allies west), where its
  // withdrawals and the computer's plans lead, not among the other side.
  return {owner[kEast] == 0    ? kEast
          : owner[kNorth] == 0 ? kNorth
          : owner[kSouth] == 0 ? kSouth
          : owner[kWest] == 0  ? kWest
                               : kEast,
          owner[kWest] == 1    ? kWest
          : owner[kSouth] == 1 ? kSouth
          : owner[kNorth] == 1 ? kNorth
          : owner[kEast] == 1  ? kEast
                               : kWest};
}

void EditorState::PlaceUnit(Unit& unit, const BattleBase& base, bool inOperation, int32_t attacker, float depth) {
  const bool noPlace = HasNoPlace(*base.map, unit.x, unit.y);
  Unit* carrier = unit.IsInfantry() ? static_cast<Infantry&>(unit).carrier : nullptr;
  if (unit.IsAirplane()) {
    unit.x = -500.0f;
    unit.y = -500.0f;
  } else if (carrier != nullptr) {
    // A rider goes where its carrier goes, and placing the carrier takes it along: one placed
    // apart would stand on the ground while it is still counted aboard.
    if (noPlace) carrier->SyncPassengers();
  } else if (noPlace && IsArrivalMarker(unit)) {
    // Where an arrival point without a place goes when the scenario is saved.
    EdgeMiddle(placementEdge_[unit.GetSideIndex()], *base.map, unit.x, unit.y);
  } else if (noPlace) {
    const int32_t side = unit.GetSideIndex();
    unit.PlaceAlongEdge(placementEdge_[side], inOperation && side != attacker ? depth : 0.0f);
    unit.SyncPassengers();
  }
  // The two-level value keeps its level only on terrain that has two.
  if (editorSaving != 0 && AppBattle() == nullptr) return;
  if (unit.level == 0.0f) return;
  const int32_t terrain = base.map->TerrainTypeAt(unit.x, unit.y);
  if (unit.level > 0.0f && !IsDirtRoadInTreesTerrain(terrain)) unit.level = 0.0f;
  if (unit.level < 0.0f && !IsBridgeTerrain(terrain)) unit.level = 0.0f;
}

void EditorState::PrepareUnitPlacement() {
  if (app_ == nullptr) FatalError(__LINE__, kUnitPreparationSource);
  Battle* battle = AppBattle();
  Campaign* operation = AppOperation();
  BattleBase* base = battle != nullptr ? static_cast<BattleBase*>(battle) : operation;
  if (base == nullptr || base->map == nullptr) return;
  if (operation != nullptr) {
    placementEdge_[0] = operation->attackerEdge;
    placementEdge_[1] = operation->attackerEdge;
  } else if (battle != nullptr) {
    const std::array<int32_t, 2> edges = PlacementEdgesOf(battle->edgeOwner);
    placementEdge_[0] = edges[0];
    placementEdge_[1] = edges[1];
    // A reinforcement group without an arrival point enters at the middle of its side's edge,
    // not at the map's corner: the 3-D view shows its marker there too.
    for (int32_t side = 0; side < 2; ++side) {
      for (int32_t g = 0; g < battle->reinforcements[side].Count(); ++g) {
        ReinforcementGroup* group = battle->GroupAt(side, g);
        if (group != nullptr && HasNoPlace(*battle->map, group->entryX, group->entryY))
          EdgeMiddle(placementEdge_[side], *battle->map, group->entryX, group->entryY);
      }
    }
  }
  const int32_t attacker = operation != nullptr ? operation->attacker : 0;
  const float depth = operation != nullptr ? 2.0f * static_cast<float>(operation->noMansLand) : 0.0f;
  for (int32_t i = 0; i < base->UnitCount(); ++i) {
    if (Unit* unit = base->UnitAt(i)) PlaceUnit(*unit, *base, operation != nullptr, attacker, depth);
  }
  if (battle == nullptr) return;
  const float width = battle->map->size.worldWidth;
  const float height = battle->map->size.worldHeight;
  for (int32_t i = 0; i < battle->flags.Count(); ++i) {
    VictoryFlag* flag = battle->FlagAt(i);
    if (flag == nullptr) continue;
    if (flag->x <= 0.0f || flag->x >= width) flag->x = RandomFloatTimes(width - 20.0f) + 10.0f;
    if (flag->y <= 0.0f || flag->y >= height) flag->y = RandomFloatTimes(height - 20.0f) + 10.0f;
  }
}

void EditorState::SetUnitForPlay(Unit& unit, const BattleBase& base, bool inOperation) {
  unit.identificationLevel = 0;
  if (unit.setupZone == kKeptZone || unit.IsAirplane()) return;
  const Map& map = *base.map;
  const MapGrid<MapTile>& tiles = map.terrain.tiles;
  // A rider takes the zone of the ground under its carrier, as the carrier does.
  const Unit* carrier = unit.IsInfantry() ? static_cast<const Infantry&>(unit).carrier : nullptr;
  const Unit& standing = carrier != nullptr ? *carrier : unit;
  auto tileX = static_cast<int32_t>(standing.x * 0.05f);
  auto tileY = static_cast<int32_t>(standing.y * 0.05f);
  if (!tiles.Contains(tileX, tileY)) {
    unit.x = std::fmin(std::fmax(standing.x, 0.1f), map.size.worldWidth - 0.1f);
    unit.y = std::fmin(std::fmax(standing.y, 0.1f), map.size.worldHeight - 0.1f);
    tileX = static_cast<int32_t>(unit.x * 0.05f);
    tileY = static_cast<int32_t>(unit.y * 0.05f);
  }
  // A map of at least one tile always holds the point now.
  const uint8_t zone = tiles.At(tileX, tileY).zone;
  const bool axis = unit.IsAxis();
  const bool own = zone != 0 && (axis ? zone >= 4 : zone <= 3);
  if (own) {
    unit.setupZone = zone;
  } else {
    unit.setupZone = inOperation ? (axis ? 4 : 1) : 0;
  }
}

void EditorState::SetUnitsForPlay(bool forPlay) {
  BattleBase* base = CurrentBattle();
  if (base == nullptr || base->map == nullptr) return;
  const bool inOperation = AppOperation() != nullptr;
  for (int32_t i = 0; i < base->UnitCount(); ++i) {
    Unit* unit = base->UnitAt(i);
    if (unit == nullptr) continue;
    if (forPlay) {
      SetUnitForPlay(*unit, *base, inOperation);
    } else {
      unit->identificationLevel = 4;
      if (unit->setupZone != kKeptZone) unit->setupZone = 0;
    }
  }
  for (int32_t side = 0; side < 2; ++side) {
    for (int32_t g = 0; g < base->reinforcements[side].Count(); ++g) {
      GGroup& units = base->GroupUnits(side, g);
      for (int32_t i = 0; i < units.Count(); ++i) {
        if (auto* unit = UnitOfObject(units.GetItem(i))) unit->identificationLevel = forPlay ? 0 : 4;
      }
    }
  }
}

void EditorState::SetStartViews() {
  if (app_ == nullptr) FatalError(__LINE__, kUnitPreparationSource);
  Battle* battle = AppBattle();
  BattleBase* base = battle != nullptr ? static_cast<BattleBase*>(battle) : AppOperation();
  if (base != nullptr) base->SetStartViews();
}
