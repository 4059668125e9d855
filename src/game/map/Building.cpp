/*
 * Builds and keeps one building or bridge of the map: Setup fills the record from a type and its
 * footprint, ChooseTextures picks the bitmap numbers, and LoadGraphics loads them in the battle's
 * tint the first time the building is drawn. Write and RestoreState carry the damage, joins and
 * destroyed flag through a save. StampFootprint and StampJoins write the building into the owning
 * map's fine grid. Damage runs TakeHit, then TakeDamage, then Collapse, which restamps the tile
 * and runs callbacks over every unit through ForEachUnit. HitOccupant sets identifiedInside_ and
 * the later CancelAreaFireInto pass reads it, so within one collapse the occupant pass must come
 * first.
 */
#include "game/map/Building.h"

#include <algorithm>
#include <cmath>

#include "framework/core/GFile.h"
#include "framework/core/Quorl.h"
#include "framework/media/GGraph3D.h"
#include "framework/media/GGraphic.h"
#include "framework/media/GGraphicFactory.h"
#include "game/map/Distance.h"
#include "game/map/Map.h"
#include "game/map/MapAppServices.h"
#include "game/map/MapBattleServices.h"
#include "game/map/MapPacket.h"
#include "game/map/MapScaled.h"
#include "game/map/MapUnitView.h"

namespace {

// Passed with code 533 to FatalError when a collapse effect is asked for but there is no battle or
// operation.
constexpr const char* kBuildingSource = "BuildingWallCrater";

// Floor-plan row of every building and bridge type: strength and whether it is tall.
struct TypeEntry {
  int32_t type;
  float strength;
  bool tall;
};
// The bridge rows (38 to 42) hold 20000, far above the 1638.35 (32767 / 20) that the stored damage
// field can keep.
constexpr TypeEntry kTypes[] = {
    {31, 150.0f, false},  {32, 230.0f, false},  {33, 320.0f, true},   {34, 650.0f, true},
    {36, 400.0f, false},  {37, 700.0f, false},  {38, 20000.0f, true}, {39, 20000.0f, true},
    {40, 20000.0f, false}, {41, 20000.0f, false}, {42, 20000.0f, true}, {46, 650.0f, true},
};
// Strength of any type missing from the table, for example 35, 43 or 44.
constexpr float kOtherStrength = 650.0f;
// The most damage the stored form's scaled 16-bit field holds.
constexpr float kMaxStoredDamage = 32767.0f / Building::kDamageScale;

// Linear search of the table; nullptr for an unlisted type, which callers read as "not tall,
// strength 650".
const TypeEntry* EntryOf(int32_t type) {
  for (const TypeEntry& e : kTypes)
    if (e.type == type) return &e;
  return nullptr;
}

}  // namespace

void Building::Setup(int32_t newType, float height, bool isDiagonal, const Corner (&footprint)[4]) {
  type = newType;
  const TypeEntry* e = EntryOf(newType);
  // Only the table marks a type tall, so unlisted types are low.
  tall = e != nullptr && e->tall;
  for (int32_t i = 0; i < 4; ++i) corners[i] = footprint[i];
  baseHeight = height - 0.05f;
  damage = 0.0f;
  diagonal = isDiagonal;
  // These are the defaults of an intact building: fully shown, joined both ways, not destroyed.
  displayMark = 1;
  joinX = 1;
  joinY = 1;
  destroyed = 0;
  // The tile comes from the midpoint of the diagonal corners 0 and 2, cut to whole metres and
  // divided by 20: corners at x 100 and 118 give 109, which is tile 5, with CentreX 110.
  tileX = TruncateToInt32(TruncateToInt32((corners[0].x + corners[2].x) * 0.5f)) / 20;
  tileY = TruncateToInt32(TruncateToInt32((corners[0].y + corners[2].y) * 0.5f)) / 20;
  // No bitmap numbers are set until ChooseTextures runs.
  textures = Textures{};
}

// The Graphics copy constructor leaves every handle null, so the copy owns no loaded texture.
// ChooseTextures(false) keeps the copied wallVariant and roofNumber, and the copy loads its
// bitmaps when it is first drawn.
GObject* Building::CopyItself() const {
  auto* copy = new Building(*this);
  copy->ChooseTextures(false);
  return copy;
}

// Assignment releases this object's own textures and takes none from the other, so the assigned
// building reloads its own. Self-assignment keeps the handles.
Building::Graphics& Building::Graphics::operator=(const Graphics& other) {
  if (this != &other) Release();
  return *this;
}

Building::Graphics::~Graphics() { Release(); }

void Building::Graphics::Release() {
  static constexpr int32_t kOrder[kCount] = {kRoof, kExtra, 0, 1, 2};
  for (int32_t i : kOrder) SafeDelete(handle[i]);
}

void Building::LoadGraphics() {
  const int32_t numbers[Graphics::kCount] = {textures.wall[0], textures.wall[1], textures.wall[2], textures.roof,
                                             textures.extra};
  // With no positive number there is nothing to load, and the mip-map wish is left untouched.
  const bool any = std::any_of(std::begin(numbers), std::end(numbers), [](int32_t n) { return n > 0; });
  if (!any) return;
  if (gGraph3D != nullptr) gGraph3D->SetMipmapsWanted(true);
  // A copy of the turn's start, made at each action and replay, loads its textures as it is
  // first drawn: in the battle's light, as the battle's own loading made the first ones.
  float previous[3];
  // When TintForTimeOfDay tints, it fills previous with the colour scale it replaced, and that
  // scale is swapped back after loading.
  const bool tinted = map_->TintForTimeOfDay(previous);
  for (int32_t i = 0; i < Graphics::kCount; ++i) {
    // Only slots still empty are loaded, so calling this each frame from Draw costs nothing once
    // everything is loaded.
    if (numbers[i] > 0 && graphics.handle[i] == nullptr) graphics.handle[i] = GGraphicFactory::NewGraphic(numbers[i]);
  }
  if (tinted) gGraph3D->SwapColorScale(previous, nullptr);
  if (gGraph3D != nullptr) gGraph3D->SetMipmapsWanted(false);
}

void Building::ChooseTextures(bool choose) {
  const bool snow = map_->IsSnowGround();
  if (choose) {
    switch (type) {
      case 31: {
        // Draws of 0, 1 or 2 give variants 12, 15 or 18; any other draw gives 46. Each variant
        // owns three consecutive bitmaps, one per wall slot, which is why the variants step by 3.
        const int32_t r = Random(4);
        wallVariant = r < 3 ? 12 + 3 * r : 46;
        break;
      }
      case 33:
        wallVariant = 30 + 3 * Random(2);
        break;
      case 34: case 38: case 39: case 42:
        wallVariant = 21 + 3 * Random(3);
        break;
      case kTowerBuilding:
        wallVariant = 37;
        break;
      default:
        wallVariant = 3 * Random(4);
        break;
    }
    // The roof is drawn only when choose is set. On snow it is always 1200.
    roofNumber = static_cast<uint16_t>(snow ? 1200 : 1200 + RandomOneTo(2));
  }
  // Both the numbers and the loaded handles are cleared. LoadGraphics fills only empty handles, so
  // without the release the old bitmaps would stay in place.
  textures = Textures{};
  graphics.Release();
  // Bridges use fixed numbers whatever the ground or variant: types 36 and 40 take 392 and 393,
  // other bridges 390 and 391. Roof and extra stay 0, so LoadGraphics skips those slots.
  if (IsBridge()) {
    textures.wall[2] = 613;
    const bool light = type == 36 || type == 40;
    textures.wall[0] = light ? 392 : 390;
    textures.wall[1] = light ? 393 : 391;
    return;
  }
  textures.roof = roofNumber;
  const int32_t base = snow ? 860 : 300;
  // For example, variant 15 gives walls 315, 316 and 317, or 875, 876 and 877 on snow.
  for (int32_t i = 0; i < 3; ++i) textures.wall[i] = base + wallVariant + i;
  if (type == kTowerBuilding) textures.extra = snow ? 896 : 336;
}

void Building::Write(GFile& file) const {
  file.WriteU16(static_cast<uint16_t>(tileX));
  file.WriteU16(static_cast<uint16_t>(tileY));
  // Bridges are strong enough to take more damage than 16 bits hold at this scale.
  WriteMapScaled(file, damage, kDamageScale);
  // For example, a destroyed building (which has no joins) stores 4, and an intact one with both
  // joins stores 3.
  file.WriteByte(static_cast<uint8_t>((destroyed ? kFlagDestroyed : 0) | (joinY ? kFlagJoinY : 0) | (joinX ? kFlagJoinX : 0)));
  // The count of extra bytes that follow, which this writer keeps at zero.
  file.WriteByte(0);
}

void Building::RestoreState(bool apply, bool isDestroyed, float newDamage, bool newJoinY, bool newJoinX) {
  damage = newDamage;
  // A destroyed building has no joins: a later record naming the same building (a damaged
  // file) must not give it joins that the next save would store and the next read drop.
  joinY = destroyed ? 0 : newJoinY;
  joinX = destroyed ? 0 : newJoinX;
  // Without apply only the fields change. A record that is not destroyed leaves a destroyed flag
  // set by an earlier record as it is.
  if (!apply) {
    if (isDestroyed) {
      destroyed = 1;
      joinX = 0;
      joinY = 0;
    }
    return;
  }
  if (!isDestroyed) {
    // For tall types StampFootprint refills the whole tile, wiping the join strips stamped
    // earlier; StampJoins then restores only the joins still set.
    if (!joinX || !joinY) {
      StampFootprint();
      StampJoins();
    }
    return;
  }
  // Collapse returns at once on a destroyed building, so the flag is cleared first. It runs
  // without units or effect, so the restore stays quiet.
  destroyed = 0;
  Collapse(false, false, 0);
}

bool Building::Contains(float x, float y, bool lenient) const {
  // Bridges ignore the terrain type, so 0 is passed and the map lookup is skipped.
  return ContainsWithTerrain(x, y, lenient, IsBridge() ? 0 : map_->TerrainTypeAt(x, y));
}

Building::Box Building::BridgeBox() const {
  // Only corners 0, 1 and 2 set the extent, each cut toward zero. For example, x of 100.7, 119.2
  // and 119.2 give the range 98.5 to 120.5 once widened.
  const float minX = std::trunc(std::min(std::trunc(std::min(corners[0].x, corners[1].x)), corners[2].x));
  const float maxX = std::trunc(std::max(std::trunc(std::max(corners[0].x, corners[1].x)), corners[2].x));
  const float minY = std::trunc(std::min(std::trunc(std::min(corners[0].y, corners[1].y)), corners[2].y));
  const float maxY = std::trunc(std::max(std::trunc(std::max(corners[0].y, corners[1].y)), corners[2].y));
  return {minX - 1.5f, maxX + 1.5f, minY - 1.5f, maxY + 1.5f};
}

bool Building::ContainsWithTerrain(float x, float y, bool lenient, int32_t terrainType) const {
  if (IsBridge()) return BridgeBox().Holds(x, y);
  // A building claims a point only where the grid reads building terrain or rubble.
  if (terrainType != kRubble && !IsBuildingTerrain(terrainType)) return false;
  const bool wide = lenient && (type == 34 || type == kTowerBuilding) && !destroyed;
  if (!wide) return tileX == TileOf(x) && tileY == TileOf(y);
  // The point counts when it, or a point 1.1 m to either side, lies on the tile: with tileX 5 (100
  // to 119.99), x = 98.95 passes because 98.95 + 1.1 = 100.05.
  const bool inX = tileX == TileOf(x) || tileX == TileOf(x + 1.1f) || tileX == TileOf(x - 1.1f);
  const bool inY = tileY == TileOf(y) || tileY == TileOf(y + 1.1f) || tileY == TileOf(y - 1.1f);
  return inX && inY;
}

float Building::GetStrength() const {
  const TypeEntry* e = EntryOf(type);
  return e != nullptr ? e->strength : kOtherStrength;
}

void Building::PullTowardCentre(float& x, float& y) const {
  auto pull = [](float& value, float centre) {
    const float d = centre - value;
    // The step never overshoots: from 103 toward a centre of 110 the point moves to 104.3, and
    // from 109.5 it lands on 110.
    const float step = std::min(std::fabs(d), 1.3f);
    if (d > 0.0f) value += step;
    else value -= step;
  };
  pull(x, CentreX());
  pull(y, CentreY());
}

void Building::StampFootprint() const {
  // A wrecked bridge keeps destroyed at 0 while it is stamped (see Collapse), so it stamps its
  // wreck type, 43 or 44, not rubble.
  const int32_t gridType = destroyed ? kRubble : (type == kTowerBuilding ? 34 : type);
  // Only bridges get a height: the floor plus 12 x heightScale when tall, or 6 x heightScale when
  // low, the same deck height that DrawBridge uses.
  const float height = IsBridge() ? baseHeight + 3.0f * (tall ? 4.0f : 2.0f) * map_->size.heightScale : 0.0f;
  // Of the non-bridge tall types this branch takes 34 and 46 only; 33 and all low types stamp the
  // two triangles.
  if (tall && !IsBridge() && type != 33) {
    map_->FillTileCells(tileX, tileY, gridType, height);
    return;
  }
  Map::Point3 p[4];
  for (int32_t i = 0; i < 4; ++i) p[i] = {corners[i].x - 1.0f, corners[i].y - 1.0f, 0.0f};
  // The two triangles share the diagonal 0 to 2 and together cover the quadrilateral.
  map_->StampTriangle(p[0], p[1], p[2], gridType, height);
  map_->StampTriangle(p[0], p[3], p[2], gridType, height);
}

void Building::StampJoins() const {
  if ((type != 34 && type != kTowerBuilding) || destroyed) return;
  const float cx = CentreX();
  const float cy = CentreY();
  using P = Map::Point3;
  // The neighbour must read 34 on the grid, and a tower building stamps itself as 34, so it counts
  // too. The strip is 2.1 m deep (7.9 to 10 m from the centre) and spans the tile's edge facing
  // the neighbour.
  if (joinY && map_->TerrainTypeAt(cx, cy + 20.0f) == 34) {
    map_->StampTriangle(P{cx - 10.0f, cy + 7.9f}, P{cx - 10.0f, cy + 10.0f}, P{cx + 10.0f, cy + 10.0f}, kJoinStrip, 0.0f);
    map_->StampTriangle(P{cx - 10.0f, cy + 7.9f}, P{cx + 10.0f, cy + 7.9f}, P{cx + 10.0f, cy + 10.0f}, kJoinStrip, 0.0f);
  }
  if (joinX && map_->TerrainTypeAt(cx + 20.0f, cy) == 34) {
    map_->StampTriangle(P{cx + 7.9f, cy - 10.0f}, P{cx + 7.9f, cy + 10.0f}, P{cx + 10.0f, cy + 10.0f}, kJoinStrip, 0.0f);
    map_->StampTriangle(P{cx + 7.9f, cy - 10.0f}, P{cx + 10.0f, cy - 10.0f}, P{cx + 10.0f, cy + 10.0f}, kJoinStrip, 0.0f);
  }
}

// ---- Damage and collapse ----

template <class F>
void Building::ForEachUnit(F&& f) const {
  MapBattleServices* battle = map_->App().GetBattleOrOperation();
  // Without a battle or operation no callback runs.
  if (battle == nullptr) return;
  const int32_t count = battle->GetUnitCount();
  for (int32_t i = 0; i < count; ++i) {
    MapUnitView* unit = battle->GetUnit(i);
    if (unit != nullptr) f(*unit);
  }
}

bool Building::ContainsUnit(const MapUnitView& unit) const {
  // A unit off the ground level gets the lenient test, so tall buildings catch upper-storey units
  // within 1.1 m of their tile.
  return Contains(unit.GetX(), unit.GetY(), unit.GetLevel() != 0.0f);
}

void Building::TakeHit(float amount, float x, float y) {
  const float d = Distance(CentreX(), CentreY(), x, y);
  if (d > 40.0f) return;
  // For example, 200 at 20 m from the centre, outside the footprint, becomes 100 - 80 = 20; at 30
  // m it drops below zero and nothing happens.
  if (!Contains(x, y, true)) amount = amount * 0.5f - std::max(d - 10.0f, 0.0f) * 8.0f;
  if (amount <= 0.0f) return;
  if (TakeDamage(amount)) {
    // TakeDamage has already recorded the collapse sound, so the record holds the sound and then
    // this collapse packet.
    MapPacket packet;
    packet.kind = MapPacket::kBuildingCollapse;
    packet.x = CentreX();
    packet.y = CentreY();
    map_->Record(packet);
    return;
  }
  if (damage != 0.0f && Random(100) < 50) {
    const float f = GetDamageFraction();
    // For example, strength 650 and damage 400 give 0.615; a hit of 200 then gives 280 + 400 =
    // 680, which is over 650, so infantry inside is threatened.
    if (f >= 0.75f || (f >= 0.5f && amount * 1.4f + damage > GetStrength())) {
      ForEachUnit([this](MapUnitView& unit) { ThreatenOccupant(unit); });
    }
  }
}

bool Building::TakeDamage(float amount) {
  if (destroyed) return false;
  // Kept in the steps and within the range the stored form keeps, so that a saved and opened
  // game's building is as near its collapse as the unbroken game's: a bridge, stronger than
  // the stored range, falls only to one hit that takes it past its strength.
  const float taken = RoundToStoredStep(damage + (RandomFloatTimes(amount) + amount) * 0.5f, kDamageScale);
  if (!(taken > GetStrength())) {
    damage = std::min(taken, kMaxStoredDamage);
    return false;
  }
  // At the collapse the damage is kept without the clamp.
  damage = taken;
  Collapse(true, false, 0);
  MapPacket packet;
  packet.kind = MapPacket::kSound;
  packet.x = CentreX();
  packet.y = CentreY();
  // Sound 160 or 161, one higher for a tall building. Both sides get the same position and can
  // both hear it.
  packet.sound.number = static_cast<uint16_t>(160 + Random(2) + (tall ? 1 : 0));
  packet.sound.kind = 15;
  packet.sound.parameter = 0.8f;
  const float z = map_->ElevationAt(packet.x, packet.y);
  for (int32_t side = 0; side < 2; ++side) {
    packet.sound.position[side][0] = packet.x;
    packet.sound.position[side][1] = packet.y;
    packet.sound.position[side][2] = z;
    packet.sound.audible[side] = 1;
  }
  map_->Record(packet);
  return true;
}

void Building::Collapse(bool withUnits, bool withEffect, int32_t effectArg) {
  if (destroyed) return;
  if (IsBridge()) {
    // Types 36 and 40 become 43 and all other bridges 44. destroyed stays 0 until after
    // StampFootprint, so the wreck is stamped with its type and its deck height.
    type = type == 36 || type == 40 ? kWreckedBridge : kWreckedHighBridge;
  } else {
    destroyed = 1;
  }
  // The joins are cleared before stamping, so the rubble is stored and restored without them.
  joinX = 0;
  joinY = 0;
  StampFootprint();
  destroyed = 1;
  // The rubble no longer blocks sight as the walls did: lines kept through the tile are redone.
  map_->InvalidateVisibilityNear(CentreX(), CentreY(), 10.0f * Map::kSquareCornerReach);
  if (withUnits) {
    // Reset for each collapse. HitOccupant sets these flags and CancelAreaFireInto reads them in
    // the pass below.
    identifiedInside_[0] = false;
    identifiedInside_[1] = false;
    if (IsBridge()) ForEachUnit([this](MapUnitView& unit) { ClearBridgeUnit(unit); });
    else ForEachUnit([this](MapUnitView& unit) { HitOccupant(unit); });
    // Area fire at the tile is cancelled unless identified units of both sides were inside; each
    // firing unit is checked against the opposing side's flag.
    if (!(identifiedInside_[0] && identifiedInside_[1])) {
      ForEachUnit([this](MapUnitView& unit) { CancelAreaFireInto(unit); });
    }
  }
  // Waypoints are lowered on every collapse, with or without units.
  ForEachUnit([this](MapUnitView& unit) { LowerWaypointsInside(unit); });
  if (withEffect) {
    MapBattleServices* battle = map_->App().GetBattleOrOperation();
    if (battle == nullptr) FatalError(533, kBuildingSource);
    battle->AddCollapseEffect(CentreX(), CentreY(), tall != 0, effectArg);
  }
}

void Building::ThreatenOccupant(MapUnitView& unit) const {
  // Only living infantry that can move, stands on terrain 31 or above, and lies within the lenient
  // footprint is sent back.
  if (unit.IsInfantry() && unit.IsAlive() && unit.CanMove() && unit.GetTerrainHere() >= 31 && ContainsUnit(unit)) {
    unit.RetreatTowardFriendlyEdge();
  }
}

void Building::ClearBridgeUnit(MapUnitView& unit) const {
  const int32_t t = unit.GetTerrainHere();
  // Only units whose terrain reads as one of the two wreck types are removed.
  if (t != kWreckedBridge && t != kWreckedHighBridge) return;
  unit.MarkBurntOut();
  unit.Eliminate();
  unit.SetPosition(19998.0f, 19998.0f);
}

void Building::HitOccupant(MapUnitView& unit) {
  if (!ContainsUnit(unit)) {
    // A unit outside the footprint but raised and over rubble is brought down and eliminated.
    if (unit.GetLevel() > 0.0f && unit.GetTerrainHere() == kRubble) {
      unit.SetLevel(0.0f);
      unit.MarkStateChanged();
      unit.Eliminate();
    }
    return;
  }
  unit.MarkStateChanged();
  if (unit.HasMainWeaponOfType23(true)) unit.MarkBurntOut();
  // Raised units inside are eliminated outright.
  if (unit.GetLevel() > 0.0f) {
    unit.SetLevel(0.0f);
    unit.MarkStateChanged();
    unit.Eliminate();
    return;
  }
  // The side index is masked to 0 or 1 to fit the two-entry array.
  const int32_t side = unit.GetSideIndex() & 1;
  if (unit.IsInfantry()) {
    unit.TakeCasualties(unit.GetMenPresent(), 0.5f);
    if (!unit.IsAlive()) return;
    // Among infantry, only survivors without that main weapon mark their side; any other
    // identified unit marks it whatever its losses.
    if (unit.HasMainWeaponOfType23(true)) unit.BailOutCrew();
    else if (unit.IsIdentified()) identifiedInside_[side] = true;
    return;
  }
  if (unit.IsIdentified()) identifiedInside_[side] = true;
}

void Building::CancelAreaFireInto(MapUnitView& unit) const {
  float tx = 0.0f;
  float ty = 0.0f;
  if (!unit.IsAreaFiring(tx, ty) || unit.HasMainWeaponOfType5()) return;
  const int32_t other = 1 - (unit.GetSideIndex() & 1);
  // Fire goes on while an identified unit of the target side was inside, and only aims at a point
  // within the lenient footprint are stopped.
  if (identifiedInside_[other] || !Contains(tx, ty, true)) return;
  unit.StopAreaFire();
  unit.MarkStateChanged();
}

void Building::LowerWaypointsInside(MapUnitView& unit) const {
  if (!unit.IsAlive()) return;
  const int32_t count = unit.GetWaypointCount();
  for (int32_t i = 0; i < count; ++i) {
    float x = 0.0f;
    float y = 0.0f;
    bool upper = false;
    unit.GetWaypoint(i, x, y, upper);
    if (!upper) continue;
    // Only upper waypoints on this building's tile are moved down to the ground elevation at their
    // point.
    if (TruncateToInt32(x * 0.05f) != tileX || TruncateToInt32(y * 0.05f) != tileY) continue;
    unit.LowerWaypoint(i, map_->ElevationAt(x, y));
  }
}
