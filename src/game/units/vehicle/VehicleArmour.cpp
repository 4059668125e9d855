// Armour facing and effective armour: which face of the vehicle a point sees, the elevation of
// a point over the tilted hull, the thickness a shot effectively meets after slope, quality,
// skirts and hardness, and the hull-down test.
#include <algorithm>
#include <cmath>

#include "framework/core/Quorl.h"
#include "game/map/Heading.h"
#include "game/map/Map.h"
#include "game/map/MapBattleServices.h"
#include "game/units/fire/ArmourFormulas.h"
#include "game/units/ports/UnitServices.h"
#include "game/units/vehicle/Vehicle.h"
#include "game/units/fire/WeaponFormulas.h"

namespace {

// Degrees per radian, used to turn the results of acos and atan2 back into degrees.
constexpr double kDegrees = 57.29577951308232;
constexpr double kRadiansPerDegreeD = 0.017453292519943295;

// 0..360 into 0..180.
float FoldHalfTurn(float a) { return a > 180.0f ? 360.0f - a : a; }

// std::fmod keeps the sign of its first argument, so a heading difference of -30 comes out as -30
// and is lifted to 330; every result lies in [0, 360).
float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0.0f) a += 360.0f;
  return a;
}

// The horizontal angle of impact on a facing from the folded bearing.
float HorizontalAngle(int32_t facing, float bearing) {
  // Facing 0 uses the folded bearing as it is, facing 1 measures it off 90 and any other facing
  // measures it off 180, so bearing 120 gives 30 on facing 1 and 60 on facing 2.
  if (facing == 0) return bearing;
  if (facing == 1) return std::fabs(90.0f - bearing);
  return 180.0f - bearing;
}

// The coverage chance and stand-off of the skirts for a plate (only called for a skirted class).
void SkirtCover(int32_t code, int32_t part, int32_t facing, bool expected, float& cover, float& standOff) {
  // Both outputs are reset, so a plate or code with no entry leaves zero cover, which the caller
  // treats as never struck.
  cover = 0.0f;
  standOff = 0.0f;
  if (part == 0) {
    if (code == 1 || code == 2) {
      cover = 0.9f;
      // The expected case uses a fixed 1.25 in place of the draw between 0 and 2.5.
      standOff = expected ? 1.25f : (Random(2) == 0 ? 0.0f : 2.5f);
    }
  } else if (facing == 1 && part == 1) {
    if (code == 1) cover = 1.0f;
    if (code == 4) cover = 0.3f;
    if (code == 6) cover = 0.9f;
  } else if (facing == 1 && part == 2) {
    if (code == 1 || code == 4 || code == 6) cover = 0.67f;
    if (code == 3) cover = 0.85f;
    if (code == 5) cover = 0.33f;
    if (code == 7) cover = 0.4f;
  }
  // The stand-off of the side skirts is drawn for every side hull plate, covered or not.
  if (facing == 1 && (part == 1 || part == 2)) standOff = expected ? 2.0f : 1.5f + RandomFloatTimes(1.0f);
  // The table covers are scaled down: 1.0 becomes 0.75, 0.67 becomes 0.5025 and 0.4 becomes 0.3.
  // The caller's 0.45 cutoff for expected values therefore keeps the first two and drops the last.
  cover *= 0.75f;
}

}  // namespace

// Returns the factor, never below 1, by which a plate's thickness grows with the compound impact
// angle. It uses the cosine law when asked. It uses a sixth-degree polynomial in the angle when
// the calibre is not positive or the plate exceeds 2.5 calibres. Otherwise it uses a piecewise
// curve shaped by the thickness-to-calibre ratio.
float SlopeMultiplier(float calibre, float angle, float ratio, bool cosineLaw) {
  const double a = angle;
  const double r = ratio;
  double m = 1.0;
  if (cosineLaw) {
    // For example, 60 degrees gives 1 / 0.5 = 2.0.
    m = 1.0 / std::cos(a * kRadiansPerDegreeD);
  } else if (calibre <= 0.0f || ratio > 2.5f) {
    // At 0 degrees the polynomial gives about 1.00033.
    m = 1.00033024 - 0.00286826761 * a + 0.00195039487 * a * a - 0.00016748968 * a * a * a +
        6.57019485e-06 * std::pow(a, 4.0) - 1.07523485e-07 * std::pow(a, 5.0) + 6.70290105e-10 * std::pow(a, 6.0);
  } else {
    // g and k are the multipliers reached at 45 and 60 degrees. For a ratio of 1, g is about 1.794
    // and k about 0.87 * 3.152 = 2.742.
    const double g = -0.099048 * r * r + 0.52762 * r + 1.3657;
    const double k = 0.87 * (-0.2781 * r * r + 1.4781 * r + 1.9521);
    // At 30 degrees the cubic reaches about 1.246, close to the 1.25 at which the next segment
    // starts.
    if (a <= 30.0) {
      m = 0.99857 + 0.0048333 * a - 8.5714e-05 * a * a + 6.6667e-06 * a * a * a;
    } else if (a <= 45.0) {
      const double t = (a - 30.0) / 15.0;
      m = 1.25 * (1.0 - t) + g * t;
    } else if (a <= 60.0) {
      const double t = (a - 45.0) / 15.0;
      m = g * (1.0 - t) + k * t;
    } else if (a <= 65.0) {
      // Past 60 degrees the factor climbs linearly, by 0.55 up to 65 and then by 0.95 per further
      // five degrees. With ratio 1 at 70 degrees this gives 2.742 + 0.55 + 0.95 = 4.24.
      m = k + 0.55 * ((a - 60.0) * 0.2);
    } else {
      m = k + 0.55 + 0.95 * ((a - 65.0) * 0.2);
    }
  }
  // A cosine past 90 degrees or a curve below 1 never makes a plate weaker than square.
  if (!(m >= 1.0)) m = 1.0;
  return static_cast<float>(m);
}

// Hardness is a base plus a spread chosen by class index band, by thickness t and, for the highest
// indices, by game date. Expected values add half the spread in place of a random draw.
// Emplacements get 220 with no spread.
int32_t PlateHardness(const ArmourTarget& target, int32_t t, bool expectedValues) {
  int32_t base = 220;
  int32_t spread = 0;
  const int32_t index = target.trueClassIndex;
  if (target.emplacement) {
    base = 220;
  } else if (index < 62 || (index == VehicleData::kComputationClass && target.allied)) {
    if (t < 20) {
      base = 320, spread = 71;
    } else if (t < 30) {
      base = 310, spread = 41;
    } else if (t < 43) {
      base = 280, spread = 41;
    } else if (t < 57) {
      base = 260, spread = 31;
    } else if (t < 70) {
      base = 240, spread = 36;
    } else if (t < 128) {
      base = 240, spread = 21;
    }
    // A non-zero quality takes 10% off the base only, not the spread, so 320 becomes 288. In this
    // branch a t of 128 or more keeps 220 with no spread.
    if (target.record.I32(ArmourLayout::kQuality) != 0) {
      base = static_cast<int32_t>(std::lround(static_cast<double>(base) * 0.9));
    }
  } else if (index < 132) {
    if (t <= 30) {
      base = 342, spread = 47;
    } else if (t <= 80) {
      base = 262, spread = 60;
    } else if (t <= 120) {
      base = 255, spread = 48;
    } else {
      base = 241, spread = 45;
    }
  } else if (target.date < 4502) {
    // 45 is the spread for every band here except the thinnest, which overrides it with 60.
    spread = 45;
    if (t <= 15) {
      base = 441, spread = 60;
    } else if (t <= 30) {
      base = 309;
    } else if (t <= 50) {
      base = 279;
    } else if (t <= 80) {
      base = 250;
    } else {
      base = 221;
    }
  } else {
    spread = 45;
    base = t <= 45 ? 235 : (t <= 120 ? 221 : 191);
  }
  // Integer division halves the spread, so 71 adds 35.
  if (spread > 0) base += expectedValues ? spread / 2 : Random(spread);
  return base;
}

// Parts 3 and 4 take a raw 16-bit value, at kTop or two bytes on, with no quality, slope or skirt
// step and a ratio of 0. Other parts apply quality, table hardness, the compound slope and skirts
// in that order, and each step works on the previous step's armour.
float EffectiveArmour(const ArmourTarget& target, const ArmourRequest& request, ArmourOutcome* outcome) {
  const VehicleData& r = target.record;
  const int32_t part = request.part;
  const int32_t facing = request.facing;
  // Cleared first so the flag reports only this call.
  if (outcome != nullptr) outcome->faceHardened = false;
  float slopeFactor = 1.0f;
  float armour = 0.0f;
  int32_t thickness = 0;
  bool hardnessFromTable = false;
  int32_t hardness = 0;
  float ratio = 0.0f;

  if (part == 3 || part == 4) {
    thickness = r.I16(ArmourLayout::kTop + 2 * (part - 3));
    armour = static_cast<float>(thickness);
  } else {
    // These checks run only for parts other than 3 and 4, so any part outside 0..4 is fatal. Part
    // 0 also requires the turret-armour flag.
    if (part < 0 || part > 4) FatalError(4600, "Vehicle");
    if (part == 0 && r.U8(ArmourLayout::kTurretArmourPresent) == 0) FatalError(4601, "Vehicle");
    if (facing < 0 || facing > 2) FatalError(4602, "Vehicle");
    thickness = ArmourLayout::Thickness(r, part, facing);
    armour = static_cast<float>(thickness);
    // Only the front of part 0 escapes the quality cut. Other plates lose 5, 10 or 15% for
    // qualities 1 to 3, so 80 at quality 2 becomes 72.
    if (!(part == 0 && facing == 0)) {
      switch (r.I32(ArmourLayout::kQuality)) {
        case 1: armour *= 0.95f; break;
        case 2: armour *= 0.9f; break;
        case 3: armour *= 0.85f; break;
        default: break;
      }
    }
    // The ratio uses the armour after the quality cut. A calibre of 0 gives ratio 0, and
    // SlopeMultiplier then falls to its polynomial.
    ratio = request.calibre > 0.0f ? armour / request.calibre : 0.0f;
    if (r.U8(ArmourLayout::kHardnessGiven) != 0) {
      hardnessFromTable = true;
      const int32_t value = ArmourLayout::Hardness(r, part, facing);
      // The sign of the table value marks face hardening and its magnitude is the hardness. When
      // set, it replaces PlateHardness below.
      hardness = value < 0 ? -value : value;
      if (value < 0 && outcome != nullptr) outcome->faceHardened = true;
    }
    const float bearing = part == 0 ? target.turretBearing : target.hullBearing;
    const float h = HorizontalAngle(facing, bearing);
    if (request.useSlope) {
      float s = ArmourLayout::Slope(r, part, facing);
      if (request.useElevation) {
        // Elevation is taken off the plate slope, with its sign flipped for part 2. Slope 30 with
        // elevation 10 gives 20 on part 1 and 40 on part 2.
        const float v = part == 2 ? -target.elevation : target.elevation;
        s = std::fabs(s - v);
      }
      // This applies only to random values on the front facing of a class with a variable front. A
      // turreted vehicle varies its turret front when Random(100) is under 80; a vehicle without a
      // turret varies its hull front when it is under 25. std::max lets a drawn slope only raise
      // s.
      if (!request.expectedValues && r.U8(ArmourLayout::kVariableFront) != 0 && facing == 0) {
        const bool varies = target.hasTurret ? (part == 0 && Random(100) < 80) : (part == 1 && Random(100) < 25);
        if (varies) {
          static constexpr float kSlopes[11] = {30, 0, 0, 10, 5, 0, 5, 15, 30, 55, 75};
          s = std::max(s, kSlopes[Random(11)]);
        }
      }
      // The compound angle satisfies cos c = cos h * cos s. With h and s both 30, cos c = 0.75 and
      // c is about 41.4 degrees.
      double compound = std::acos(std::cos(h * kRadiansPerDegreeD) * std::cos(s * kRadiansPerDegreeD)) * kDegrees;
      if (!(compound >= 0.0)) compound = 0.0;
      const bool cosineLaw = request.ammoKind == 3 || target.emplacement;
      slopeFactor = SlopeMultiplier(request.calibre, static_cast<float>(compound), ratio, cosineLaw);
      armour *= slopeFactor;
    }
    // Skirts come from the true class record, not from the record picked by the request's class
    // mode.
    const int32_t skirts = target.trueRecord.I32(ArmourLayout::kSkirts);
    if (skirts != 0) {
      float cover = 0.0f;
      float standOff = 0.0f;
      SkirtCover(skirts, part, facing, request.expectedValues, cover, standOff);
      // With expected values a plate counts as struck when its scaled cover is at least 0.45;
      // otherwise it is struck when a random float falls under the cover.
      const bool struck = cover > 0.0f && (request.expectedValues ? cover >= 0.45f : RandomFloat() < cover);
      if (struck) {
        if (request.ammoKind == 3) {
          // The stand-off grows with the horizontal angle. A stand-off of 2.0 at 30 degrees gives
          // y = 2.6 and divisor 0.68 - 0.39 = 0.29, so 50 armour becomes about 177.4. A y of 4 or
          // more keeps the divisor at 0.08.
          const float y = standOff * (1.0f + 0.01f * h);
          float divisor = 0.08f;
          if (y < 1.0f) {
            divisor = 1.0f - 0.32f * y;
          } else if (y < 2.0f) {
            divisor = 0.98f - 0.3f * y;
          } else if (y < 4.0f) {
            divisor = 0.68f - 0.15f * y;
          }
          armour = armour / divisor + 5.0f;
        } else if (request.ammoKind == 0) {
          armour *= 2.0f;
        } else {
          armour += 3.0f * slopeFactor;
        }
      }
    }
  }

  if (outcome != nullptr) {
    outcome->ratio = ratio;
    // Without table hardness, PlateHardness uses the raw thickness from before quality and slope;
    // parts 3 and 4 always take this path.
    outcome->hardness = hardnessFromTable ? hardness : PlateHardness(target, thickness, request.expectedValues);
  }
  // The weapon-type cap acts last, after slope and skirts, and only for emplacements hit by a
  // calibre of 100 or more.
  if (target.emplacement && request.calibre >= 100.0f) CapArmourForWeaponType(request.fireKind, request.ammoKind, &armour);
  if (outcome != nullptr) outcome->slopeFactor = slopeFactor;
  return armour;
}

// ---- The vehicle's side ----

float Vehicle::FoldedBearingTo(float px, float py, bool turret) const {
  // The turret offset counts only when asked for and the vehicle has a turret. Folding makes left
  // and right symmetric, with 0 pointing along the chosen facing.
  const float from = facing + (turret && HasTurret() ? turretOffset : 0.0f);
  return FoldHalfTurn(Wrap360(HeadingDegrees(px - x, py - y) - from));
}

// Returns facing 0, 1 or 2. Without sides the split is at 90. With sides, 20 or less is front, 160
// or more is rear and 70 to 110 is side; between these bands a side share picks the facing.
int32_t Vehicle::GetArmorFacingFrom(float px, float py, bool useTurret, bool allowSide, float* outSideShare) const {
  const float b = FoldedBearingTo(px, py, useTurret);
  auto share = [outSideShare](float value) {
    if (outSideShare != nullptr) *outSideShare = value;
  };
  if (!allowSide) {
    share(0.0f);
    return b <= 90.0f ? 0 : 2;
  }
  if (b <= 20.0f) {
    share(0.0f);
    return 0;
  }
  if (b >= 160.0f) {
    share(0.0f);
    return 2;
  }
  if (b >= 70.0f && b <= 110.0f) {
    share(1.0f);
    return 1;
  }
  const float a = b > 90.0f ? 180.0f - b : b;
  // Bearing 50 gives a side share of 50 / 70 = 0.714 and bearing 30 gives (30 - 20) / 30 = 0.333;
  // both formulas give 0.5 at 35.
  const float sideShare = a > 35.0f ? a / 70.0f : (a - 20.0f) / 30.0f;
  const int32_t endOn = b > 90.0f ? 2 : 0;
  if (outSideShare != nullptr) {
    *outSideShare = sideShare;
    return endOn;
  }
  // The random pick happens only when the caller supplies no out pointer; with a pointer the
  // end-on facing is returned with its share.
  return RandomFloat() < sideShare ? 1 : endOn;
}

float Vehicle::HullHeight() const {
  const MapBattleServices* battle = UnitBattle();
  const Map* map = battle != nullptr ? battle->GetMap() : nullptr;
  // Without a battle or map the bounding box z stands in for the ground height.
  return map != nullptr ? map->ElevationAt(x, y, mapMemo) : GBoundingBox::z;
}

float Vehicle::GetElevationFromHull(float px, float py, float pz) const {
  const double dx = px - x;
  const double dy = py - y;
  const double dz = pz - HullHeight();
  const double seen = std::atan2(dz, std::sqrt(dx * dx + dy * dy)) * kDegrees;
  // How far the hull rises toward the point, taken between the four faces in straight lines:
  // the pitch raises the front (and lowers the rear), the roll raises the left side (and lowers
  // the right). A point over a raised face looks that much lower from the hull.
  const double b = Wrap360(HeadingDegrees(px - x, py - y) - facing);
  const double p = hullPitch;
  const double r = hullRoll;
  double rise = 0.0;
  // At bearing 45 with pitch 10 and roll 4 the rise is 5 + 2 = 7, so a point seen 15 degrees up is
  // reported at 8. The rise is p at 0, r at 90, -p at 180 and -r at 270.
  if (b <= 90.0) {
    const double t = b / 90.0;
    rise = (1.0 - t) * p + t * r;
  } else if (b <= 180.0) {
    const double t = (180.0 - b) / 90.0;
    rise = (t - 1.0) * p + t * r;
  } else if (b < 270.0) {
    const double t = (b - 180.0) / 90.0;
    rise = (t - 1.0) * p - t * r;
  } else {
    const double t = (360.0 - b) / 90.0;
    rise = (1.0 - t) * p - t * r;
  }
  return static_cast<float>(seen - rise);
}

ArmourTarget Vehicle::MakeArmourTarget(const ArmourRequest& request) const {
  ArmourTarget target;
  target.record = GetClassData(request.classMode);
  target.trueRecord = TrueClass();
  target.trueClassIndex = classIndex;
  target.allied = !IsAxis();
  target.emplacement = IsEmplacement();
  target.hasTurret = HasTurret();
  target.hullBearing = FoldedBearingTo(request.x, request.y, false);
  target.turretBearing = FoldedBearingTo(request.x, request.y, true);
  // Elevation is computed only when both flags are set, which is the only case in which
  // EffectiveArmour reads it.
  if (request.useElevation && request.useSlope) target.elevation = GetElevationFromHull(request.x, request.y, request.z);
  target.date = UnitGameDate();
  return target;
}

float Vehicle::ComputePenetration(const ArmourRequest& request, ArmourOutcome* outcome) const {
  // Returns the effective armour the shot meets, from a fresh snapshot of the vehicle for this
  // request.
  return EffectiveArmour(MakeArmourTarget(request), request, outcome);
}

bool Vehicle::IsHullDownFromPoint(float px, float py) const {
  // An emplaced vehicle counts as hull down from every point without tracing.
  if (emplaced != 0) return true;
  const MapBattleServices* battle = UnitBattle();
  const Map* map = battle != nullptr ? battle->GetMap() : nullptr;
  if (map == nullptr) return false;
  const float fromZ = map->ElevationAt(px, py);
  const float toZ = map->ElevationAt(x, y);
  float visibility = 0.0f;
  float distance = 0.0f;
  // The line ends at the hull, lowered from the eye's height to the hull's: ground that hides
  // the hull while the sight line over it still reaches the turret makes the vehicle hull down.
  if (!map->TraceLine(true, true, true, px, py, fromZ, x, y, toZ, visibility, distance)) return false;
  // A failed trace returns false above; a completed trace with zero visibility means the ground
  // hides the hull.
  if (visibility == 0.0f) return true;
  // A low wall within reach of the hull, on the line toward the point.
  return map->FirstObstacleAlong(px, py, fromZ, x, y, toZ) == 29;
}

// Consults the map's visibility cache first and traces between base heights only when that lookup
// fails. An unseen result is stored and returns false. A seen result stores hull down both ways,
// where the reverse direction is tested only when the other unit is a Vehicle.
bool Vehicle::IsHullDownFrom(const Unit& other) const {
  MapBattleServices* battle = UnitBattle();
  Map* map = battle != nullptr ? const_cast<Map*>(battle->GetMap()) : nullptr;
  if (map == nullptr) return IsHullDownFromPoint(other.x, other.y);
  bool seen = false;
  float distance = -1.0f;
  bool known = false;
  bool stored = false;
  // A cached unseen pair returns false without storing again. A cached known result is returned
  // without tracing.
  if (map->CachedVisibility(&other, this, seen, nullptr, &known, &stored)) {
    if (!seen) return false;
    if (known) return stored;
  } else {
    float visibility = 0.0f;
    float length = 0.0f;
    const bool traced = map->TraceLine(false, true, false, other.x, other.y, other.GetBaseHeight(), x, y,
                                       GetBaseHeight(), visibility, length);
    seen = traced && visibility > 0.0f;
    distance = visibility;
  }
  if (!seen) {
    map->StoreVisibility(&other, this, false, distance, false, false, false);
    return false;
  }
  const bool hullDown = IsHullDownFromPoint(other.x, other.y);
  const auto* otherVehicle = dynamic_cast<const Vehicle*>(&other);
  const bool reverse = otherVehicle != nullptr && otherVehicle->IsHullDownFromPoint(x, y);
  map->StoreVisibility(&other, this, true, distance, true, reverse, hullDown);
  return hullDown;
}
