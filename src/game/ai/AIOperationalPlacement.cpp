// Placing the computer's units in their set-up zones: each tile of the zone offers two
// jittered points, each scored for cover, outlook, crowding and terrain, and the unit goes to
// the best one.
#include <algorithm>
#include <cmath>

#include "framework/core/GDynamicArray.h"
#include "framework/core/Quorl.h"
#include "game/ai/AIOperational.h"
#include "game/ai/AIPlanContext.h"
#include "game/ai/AISetupProfile.h"
#include "game/ai/AIOperationalShared.h"
#include "game/battle/AIGroup.h"
#include "game/battle/Battle.h"
#include "game/map/Map.h"
#include "game/map/PlanningMath.h"
#include "game/units/tables/Hack.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/Unit.h"

namespace {

// Starting score for both searches, far below anything ScoreSetupPoint returns, so a search that
// finds no tile in reach keeps it and fails its caller's threshold test.
constexpr float kNoBest = -9e20f;
// Only neighbours closer than 30 m count. The cube sum is capped at 16000, and ScoreSetupPoint
// turns it into the factor (16000 - sum) / 16000, since 0.0000625 is 1/16000. One neighbour 5 m
// away adds 25^3 = 15625 and nearly empties the score; one 20 m away adds 1000 and takes about 6%.
constexpr float kCrowdReach = 30.0f;
constexpr float kCrowdCap = 16000.0f;
// Guns faster than this at the muzzle (m/s) look far; slower ones stay near and hidden.
constexpr float kLongViewVelocity = 600.0f;

// Reads the packed outlook (far percentage in the high byte, near in the low) by dividing the
// point by 20, rows by y and columns by x, so x = 45 reads column 2. A point outside the grid
// reads 0, as does any tile outside the side's zone, because BuildOutlookGrid zeroes the grid
// first.
uint16_t OutlookAt(const GDynamicArray& grid, float x, float y) {
  const auto tx = static_cast<int32_t>(x * 0.05f);
  const auto ty = static_cast<int32_t>(y * 0.05f);
  return grid.IsValidIndex(ty, tx) ? grid.GetU16(ty, tx) : 0;
}

// The side's grouped units within 30 m of the point, summed as (30 - d) cubed in group and
// member order.
float CrowdingSum(const AIPlanContext& context, const Unit& unit, float x, float y) {
  const Battle& battle = *context.battle;
  float sum = 0.0f;
  for (int32_t g = 0; g < battle.AIGroupCount(context.side); ++g) {
    const AIGroup& group = *battle.AIGroupAt(context.side, g);
    for (int32_t m = 0; m < group.Count(); ++m) {
      const Unit* other = group.UnitAt(m);
      // The unit itself is skipped, because scoring has just moved it onto the very point being
      // tested.
      if (other == &unit) continue;
      const float dx = other->x - x;
      const float dy = other->y - y;
      // A cheap box test comes first, so only neighbours within 30 m on both axes reach the square
      // root.
      if (std::fabs(dx) > kCrowdReach || std::fabs(dy) > kCrowdReach) continue;
      // The squared distance is truncated to a whole number before the root, so a gap of 10.9 m
      // (118.81) measures as sqrt(118), about 10.86 m.
      const float d = std::sqrt(static_cast<float>(static_cast<int32_t>(dx * dx + dy * dy)));
      if (d < kCrowdReach) {
        const float gap = kCrowdReach - d;
        sum += gap * gap * gap;
      }
    }
  }
  return std::min(sum, kCrowdCap);
}

// The weight along one axis: own edge at the high end (ownHigh) against the other side's edge
// at the low end, or the other way round; 1.0 when neither or both.
float AxisWeight(int32_t highOwner, int32_t lowOwner, int32_t side, float fraction) {
  // fraction is the point's place along the axis, from the low edge (0) to the high edge (1). With
  // the own edge at the high end, k = fraction^0.7, so 0.5 gives about 0.62. An owner-2 edge at
  // the other end lifts that halfway to 1, about 0.81. The mirrored case uses 1 - fraction.
  const bool ownHigh = highOwner == side;
  const bool ownLow = lowOwner == side;
  float k = 1.0f;
  if (ownHigh && !ownLow) {
    k = FloatPow(fraction, 0.7f);
    if (lowOwner == 2) k = (k + 1.0f) * 0.5f;
  } else if (!ownHigh && ownLow) {
    k = FloatPow(1.0f - fraction, 0.7f);
    if (highOwner == 2) k = (k + 1.0f) * 0.5f;
  }
  return k;
}

struct ScoredPoint {
  float x;
  float y;
};

// Each coordinate moves by RandomFloatTimes(2 * half) - half about the tile centre, so half = 3
// gives the tight point and 9 the wide one.
ScoredPoint Jitter(float cx, float cy, float half) {
  const float dx = RandomFloatTimes(half * 2.0f) - half;
  const float dy = RandomFloatTimes(half * 2.0f) - half;
  return {cx + dx, cy + dy};
}

bool InUnitZone(const Map& map, const Unit& unit, int32_t tx, int32_t ty) {
  return map.terrain.tiles.At(tx, ty).zone == unit.setupZone;
}

}  // namespace

bool AIOperational::HasSpecialWeapon(const Unit& unit, bool flag) { return unit.CanFireMainWeapon(flag); }

// Search radius for PlaceNearUnit: 100 for infantry whose main weapon fails
// CanFireMainWeapon(false), 200 for every other unit.
float AIOperational::PlacementRadius(const Unit& unit) {
  return unit.IsInfantry() && !HasSpecialWeapon(unit, false) ? 100.0f : 200.0f;
}

// Picks the branch RoleScore takes. Immobile units get 1 and mobile non-infantry get 4. Infantry
// without a type-2/3 weapon gets 1 if it has a class-five or special weapon, otherwise 0 when
// defending and 3 when attacking. Role 3 falls to RoleScore's default and scores on exposure
// alone. Type-2/3 infantry gets 1 when attacking; when defending it gets 2, 4 or 1 by its weapon.
int32_t AIOperational::SetupRole(const AIPlanContext& context, const Unit& unit, bool classTwoOrThree, bool classFive,
                                 bool special) {
  if (!unit.CanMove()) return 1;
  if (!unit.IsInfantry()) return 4;
  if (!classTwoOrThree) {
    if (classFive || special) return 1;
    return context.defender ? 0 : 3;
  }
  if (!context.defender) return 1;
  const auto* infantry = unit.AsInfantryUnit();
  const int32_t weapon = infantry != nullptr ? infantry->Data().MainWeapon() : Infantry::kNoWeapon;
  // An infantry unit with no readable weapon index is treated as short-ranged (role 2).
  if (weapon == Infantry::kNoWeapon || weapon < 0 || weapon >= gWeapons.Count()) return 2;
  if (gWeapons[weapon].Type() == 6) return 4;
  if (gWeapons[weapon].Velocity(1) <= kLongViewVelocity) return 2;
  return 1;
}

float AIOperational::RoleScore(float exposure, int32_t role, uint16_t outlook) {
  const float e = exposure;
  const float q = 7.569f * e * e - 15.95f * e + 9.189f;
  const auto lo = static_cast<float>(outlook & 0xFF);
  const auto hi = static_cast<float>(outlook >> 8);
  const float view = lo * 0.333f + hi * 0.667f;
  float v = 0.0f;
  switch (role) {
    case 0: v = lo; break;
    case 1: v = view; break;
    case 2: v = std::max(lo - hi * 0.333f, 0.0f); break;
    case 4: v = 100.0f - view; break;
    default: v = 0.0f; break;
  }
  return (v + 10.0f) * q;
}

float AIOperational::ScoreSetupPoint(const AIPlanContext& context, Unit& unit, const GDynamicArray& grid, float x,
                                     float y, bool classTwoOrThree, bool classFive, bool special) {
  // Scoring moves the unit onto the point, writing unit.x and unit.y directly, so the stand,
  // weapon and exposure queries see it there. Callers must set or restore the final position
  // themselves. -999 marks a point the unit cannot stand on, and -1 one where its main weapon is
  // unusable.
  ++AISetupProfile::scoreCalls;
  const Map& map = *context.battle->map;
  if (!map.IsOnMap(x, y) || !unit.CanStandAt(x, y, true)) return -999.0f;
  unit.x = x;
  unit.y = y;
  if (!unit.IsMainWeaponUsable()) return -1.0f;
  float e = unit.ExposureAt(x, y, false, context.defender && !unit.IsVehicle());
  const int32_t role = SetupRole(context, unit, classTwoOrThree, classFive, special);
  // For mobile non-infantry in role 4, exposure is floored at 0.25 and raised to the power 0.3.
  // That squeezes it upward: 0.25 becomes about 0.66 and 0.9 about 0.97, so differences in
  // exposure count for less.
  if (role == 4 && !unit.IsInfantry() && unit.CanMove()) e = FloatPow(std::max(e, 0.25f), 0.3f);
  float s = RoleScore(e, role, OutlookAt(grid, x, y));
  const float crowd = CrowdingSum(context, unit, x, y);
  s = s * (kCrowdCap - crowd) * 0.0000625f;
  const int32_t terrain = map.TerrainTypeAt(x, y);
  // Points on terrain types 12 and 26 keep only a tenth of their score.
  if (terrain == 12 || terrain == 26) s = s * 0.1f;
  return s;
}

// Edges are indexed 0 West, 1 North, 2 East, 3 South, as in BuildOutlookGrid. Here north lies at
// high y and east at high x. The two axis weights multiply, so a point halfway along an axis whose
// high edge belongs to side alone gets about 0.62 from that axis.
float AIOperational::EdgeWeight(const AIPlanContext& context, float x, float y, int32_t side) {
  const Battle& battle = *context.battle;
  const float ky = AxisWeight(battle.edgeOwner[1], battle.edgeOwner[3], side, y / battle.map->size.worldHeight);
  const float kx = AxisWeight(battle.edgeOwner[2], battle.edgeOwner[0], side, x / battle.map->size.worldWidth);
  return ky * kx;
}

// Gives 1 at the map centre and falls linearly with distance to 0.5 at a corner. On a square map,
// an edge's midpoint gets about 0.65.
float AIOperational::CentreWeight(const AIPlanContext& context, float x, float y) {
  const Map& map = *context.battle->map;
  const float cx = map.size.worldWidth * 0.5f;
  const float cy = map.size.worldHeight * 0.5f;
  const float dx = cx - x;
  const float dy = cy - y;
  return 1.0f - 0.5f * std::sqrt((dx * dx + dy * dy) / (cx * cx + cy * cy));
}

// Below 500 m of visibility, k is pulled towards 1 by a = 1 - visibility / 500. At 250 m the
// result is 0.5k + 0.5, and at 0 m it is 1. The negated test passes a NaN range through unchanged.
float AIOperational::BlendForVisibility(float k, float visibilityRange) {
  if (!(visibilityRange < 500.0f)) return k;
  const float a = 1.0f - 0.002f * visibilityRange;
  return (1.0f - a) * k + a;
}

// Returns a neighbouring tile's outlook on a 0..1 scale, weighting near a third and far two
// thirds. It returns 0 where the unit cannot stand or fire. Like ScoreSetupPoint, it moves the
// unit onto the point.
float AIOperational::NeighbourTileValue(const AIPlanContext& context, Unit& unit, const GDynamicArray& grid, float x,
                                        float y) {
  if (!context.battle->map->IsOnMap(x, y) || !unit.CanStandAt(x, y, true)) return 0.0f;
  unit.x = x;
  unit.y = y;
  if (!unit.IsMainWeaponUsable()) return 0.0f;
  const uint16_t outlook = OutlookAt(grid, x, y);
  return (static_cast<float>(outlook & 0xFF) * 0.333f + static_cast<float>(outlook >> 8) * 0.667f) * 0.01f;
}

void AIOperational::PlaceInSetupZone(const AIPlanContext& context, Unit& unit, const GDynamicArray& grid,
                                     bool noCentre) {
  const Battle& battle = *context.battle;
  const Map& map = *battle.map;
  const auto& tiles = map.terrain.tiles;
  const bool classTwoOrThree = unit.HasMainWeaponOfType23(false);
  const bool classFive = unit.HasMainWeaponOfType5();
  const bool special = HasSpecialWeapon(unit, false);
  const bool firePositions = unit.IsArmored() && classTwoOrThree && unit.CanMove();
  const bool leansOnEdge = unit.IsVehicle() || unit.HasMainWeaponOfType23(true);
  const float startX = unit.x;
  const float startY = unit.y;
  // Fire-position units look for neighbour outlook within 3 tiles when defending and 2 when
  // attacking.
  const int32_t reach = context.defender ? 3 : 2;
  float best = kNoBest;
  ScoredPoint chosen{startX, startY};
  // Tiles are visited from the highest indices down. Only a strictly higher score replaces the
  // best, so on a tie the first tile met wins.
  for (int32_t tx = tiles.Width() - 1; tx >= 0; --tx) {
    for (int32_t ty = tiles.Height() - 1; ty >= 0; --ty) {
      if (!InUnitZone(map, unit, tx, ty)) continue;
      const ScoredPoint p1 = Jitter(TileCentre(tx), TileCentre(ty), 3.0f);
      const ScoredPoint p0 = Jitter(TileCentre(tx), TileCentre(ty), 9.0f);
      float s0 = ScoreSetupPoint(context, unit, grid, p0.x, p0.y, classTwoOrThree, classFive, special);
      // Only defenders score the tight point p1. Attackers put -900000 there, so p1 loses to p0
      // unless the edge weight is zero.
      float s1 = context.defender ? ScoreSetupPoint(context, unit, grid, p1.x, p1.y, classTwoOrThree, classFive, special)
                                  : -900000.0f;
      if (!context.defender) {
        if (!classFive) {
          // Attackers without a class-five weapon are weighted by EdgeWeight for side 1 - side, so
          // points nearer the edges held by that side score higher.
          const float w = EdgeWeight(context, p0.x, p0.y, 1 - context.side);
          s0 *= w;
          s1 *= w;
        }
      } else if (!noCentre) {
        // Defenders, unless noCentre is set, take the centre weight twice: once directly and once
        // through k. leansOnEdge swaps the second factor for the side's own edge weight, and low
        // visibility then flattens that factor towards 1.
        const float w = CentreWeight(context, p0.x, p0.y);
        s0 *= w;
        s1 *= w;
        float k = w;
        if (leansOnEdge) k = EdgeWeight(context, p0.x, p0.y, context.side);
        k = BlendForVisibility(k, battle.visibilityRange);
        s0 *= k;
        s1 *= k;
      }
      // Each score gets a random factor of 0.8 plus RandomFloatTimes(0.4), so equal tiles do not
      // always resolve the same way.
      s0 *= 0.8f + RandomFloatTimes(0.4f);
      s1 *= 0.8f + RandomFloatTimes(0.4f);
      // Armoured, mobile type-2/3 units scale positive scores by n, the best neighbouring outlook,
      // which is at least 0.05. Outlook percentages keep n at most 1, so the neighbour scan is
      // skipped when the point already trails best, leaving n at 0.05.
      if (firePositions && (s0 > 0.0f || s1 > 0.0f)) {
        float n = 0.05f;
        if (std::max(s0, s1) >= best) {
          for (int32_t nx = std::max(0, tx - reach); nx <= std::min(tiles.Width() - 1, tx + reach); ++nx) {
            for (int32_t ny = std::max(0, ty - reach); ny <= std::min(tiles.Height() - 1, ty + reach); ++ny) {
              if (nx == tx && ny == ty) continue;
              n = std::max(n, NeighbourTileValue(context, unit, grid, TileCentre(nx), TileCentre(ny)));
            }
          }
        }
        if (s0 > 0.0f) s0 *= n;
        if (s1 > 0.0f) s1 *= n;
      }
      // Ties between the two points go to p1.
      if (s0 <= s1) {
        if (s1 > best) {
          best = s1;
          chosen = p1;
        }
      } else if (s0 > best) {
        best = s0;
        chosen = p0;
      }
    }
  }
  if (best < -1.0f) {
    // Nothing usable: the unit stays where it stood, and a parked one comes back.
    unit.x = startX;
    unit.y = startY;
    if (unit.x >= kParkOffset) unit.x -= kParkOffset;
    return;
  }
  // Only a successful search goes through SetPosition; the scoring calls moved unit.x and unit.y
  // directly.
  unit.SetPosition(chosen.x, chosen.y);
}

// Works like PlaceInSetupZone, but only on zone tiles whose centre lies strictly within
// PlacementRadius of (otherX, otherY). It always scores both points and applies no edge, centre or
// random weights. The kept score is scaled by 1 - 0.6 d / radius, so radius 100 with d = 50 gives
// 0.7. Returns false when nothing scored 0 or more, including when no tile was in reach.
bool AIOperational::PlaceNearUnit(const AIPlanContext& context, Unit& unit, float otherX, float otherY,
                                  const GDynamicArray& grid) {
  const Map& map = *context.battle->map;
  const auto& tiles = map.terrain.tiles;
  const bool classTwoOrThree = unit.HasMainWeaponOfType23(false);
  const bool classFive = unit.HasMainWeaponOfType5();
  const bool special = HasSpecialWeapon(unit, false);
  const float radius = PlacementRadius(unit);
  float best = kNoBest;
  ScoredPoint chosen{unit.x, unit.y};
  for (int32_t tx = tiles.Width() - 1; tx >= 0; --tx) {
    for (int32_t ty = tiles.Height() - 1; ty >= 0; --ty) {
      if (!InUnitZone(map, unit, tx, ty)) continue;
      const float dx = TileCentre(tx) - otherX;
      const float dy = TileCentre(ty) - otherY;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (!(d < radius)) continue;
      const ScoredPoint p1 = Jitter(TileCentre(tx), TileCentre(ty), 3.0f);
      const ScoredPoint p0 = Jitter(TileCentre(tx), TileCentre(ty), 9.0f);
      const float s0 = ScoreSetupPoint(context, unit, grid, p0.x, p0.y, classTwoOrThree, classFive, special);
      const float s1 = ScoreSetupPoint(context, unit, grid, p1.x, p1.y, classTwoOrThree, classFive, special);
      // Ties go to p1.
      const bool takeP1 = s1 >= s0;
      const float s = (takeP1 ? s1 : s0) * (1.0f - 0.6f * d / radius);
      if (s > best) {
        best = s;
        chosen = takeP1 ? p1 : p0;
      }
    }
  }
  if (best < 0.0f) return false;
  unit.SetPosition(chosen.x, chosen.y);
  return true;
}
