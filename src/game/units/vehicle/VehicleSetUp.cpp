// The vehicle's construction, class set-up, apparent identity and names.
#include <array>

#include "framework/core/GString63.h"
#include "framework/core/Quorl.h"
#include "framework/kernel/GKernel.h"
#include "game/map/MapAppServices.h"
#include "game/map/MapBattleServices.h"
#include "game/units/tables/DataFlags.h"
#include "game/units/tables/Hack.h"
#include "game/units/tables/UnitCodes.h"
#include "game/units/records/UnitIds.h"
#include "game/units/ports/UnitServices.h"
#include "game/units/vehicle/Vehicle.h"

float Vehicle::gGroundFactor = 1.0f;
float Vehicle::gFullCheck = 1.0f;
float Vehicle::gLookAheadX = 0.0f;
float Vehicle::gLookAheadY = 0.0f;
bool Vehicle::gWayAheadCheck = false;
std::array<uint8_t, 2> Vehicle::gDesignationNumbers{1, 1};

// Each vehicle gets its own random drawing offsets and animation timing, so that vehicles of one
// class do not look or animate in lockstep.
Vehicle::Vehicle() {
  kind = kVehicle;
  // The first offset is -6 minus Random(6), and the second lies 5 plus Random(4) above it, flipped
  // in sign on half the draws. For example, draws of 2 and 1 give -8, then -8 + 6 = -2, which may
  // become 2.
  drawingOffsets[0] = -6.0f - static_cast<float>(Random(6));
  drawingOffsets[1] = drawingOffsets[0] + static_cast<float>(5 + Random(4));
  if (Random(2) == 0) drawingOffsets[1] = -drawingOffsets[1];
  // Each animation slot gets its own phase from Random(10000), and a rate of at least 0.5 plus
  // RandomFloatTimes(1.3).
  for (int32_t i = kAnimations - 1; i >= 0; --i) {
    animationPhases[static_cast<size_t>(i)] = Random(10000);
    animationRates[static_cast<size_t>(i)] = RandomFloatTimes(1.3f) + 0.5f;
  }
  // This default box holds for every model that AdjustBoundingBox does not lengthen.
  GBoundingBox::Set(0.0f, 0.0f, 0.0f, 0.25f, 0.25f, 0.1f);
}

// The true class is always read from the global class table through classIndex, so it follows any
// later change of classIndex.
VehicleData Vehicle::TrueClass() const { return gVehicleClasses[classIndex]; }

int32_t Vehicle::GetMoveClass() const { return VehicleMoveClass(TrueClass().KindCode()); }

// Mode 0 always gives the true class. Mode 2 works out the identification level afresh, and any
// other mode uses the stored identificationLevel. Level 4 or more gives the true class, level 3
// the apparent class, and anything lower the broad class, looked up in the same table.
VehicleData Vehicle::GetClassData(int32_t mode) const {
  if (mode == 0) return TrueClass();
  const int32_t level = mode == 2 ? GetIdentificationLevel(true) : identificationLevel;
  if (level >= 4) return TrueClass();
  if (level == 3) return gVehicleClasses[apparentClass];
  return gVehicleClasses[broadClass];
}

// The record must be fetched only after classIndex is set, since TrueClass reads it. The resets
// that follow clear every per-battle state a reused vehicle could carry over.
void Vehicle::SetClass(int32_t newClassIndex, int32_t code, int32_t newRating, float px, float py, float newFacing) {
  classIndex = newClassIndex;
  const VehicleData record = TrueClass();
  mainGunClearance = 0;
  turningOnTheMove = 0;
  passengers = {nullptr, nullptr};
  gunCrewStunTimer = 0.0f;
  driverStunTimer = 0.0f;
  // For example, a class size of 1.2 and a RandomFloat() of 0.5 give (1.2 + 0.8) * 2.5 * 0.5 =
  // 2.5.
  sizeFactor = (record.Size() + 0.8f) * (RandomFloat() + 2.0f) * 0.5f;
  turretRate = 0.0f;
  burning = 0;
  emplaced = 0;
  bogged = 0;
  gunDestroyed = 0;
  closeDefenceCounter = 0;
  // A negative left traverse limit marks a gun that rests facing backwards, so its turret starts
  // at 180 degrees. ReturnTurretToRest uses the same rest position.
  turretOffset = record.TraverseLimit(0) < 0 ? 180.0f : 0.0f;
  // Unless the class keeps its own nationality, the given code is replaced by the fixed code of
  // its kind group. For example, group 2 becomes code 5. A group outside 0 to 5 is fatal before
  // the array is indexed.
  if ((record.Flags() & VehicleFlag::kKeepNationality) == 0) {
    static constexpr std::array<int32_t, 6> kGroupCodes{9, 2, 5, 13, 16, 18};
    const int32_t group = KindGroup(code);
    if (group < 0 || group > 5) FatalError(81, "Vehicle");
    code = kGroupCodes[static_cast<size_t>(group)];
  }
  // Setup receives the code as possibly replaced above, together with the position, facing and
  // rating.
  Setup(px, py, newFacing, code, newRating);
  // Emplacements start buttoned up and immobilized, and all other vehicles start open.
  buttoned = IsEmplacement() ? 1 : 0;
  if (IsEmplacement()) immobilized = 1;
  // The apparent class is drawn only once the true class is set, because the draw depends on the
  // true category.
  ChooseApparentClass();
  // Staggering the machine-gun refire timers keeps the guns from all firing on the same slice.
  for (int32_t i = kMachineGuns - 1; i >= 0; --i) machineGunRefireTimers[static_cast<size_t>(i)] = RandomFloatTimes(1.0f);
  AdjustBoundingBox();
  // A class whose vehicle has a turret must also give a nonzero turret byte; otherwise set-up
  // stops with a fatal error.
  if (HasTurret() && record.TurretByte() == 0) FatalError(112, "Vehicle");
}

// Only models 6 and 46 get the longer box, 0.5 deep instead of 0.25. All other models keep the box
// they already have, since nothing is reset here.
void Vehicle::AdjustBoundingBox() {
  const int32_t model = TrueClass().ModelIndex();
  if (model == 6 || model == 46) GBoundingBox::Set(0.0f, 0.0f, 0.0f, 0.25f, 0.5f, 0.1f);
}

namespace {

// One listed true category: the draw's bound and its outcomes, each taken while the draw is
// below its limit (the last without limit). A date-dependent outcome is given as -1.
struct Mistaking {
  // This is the true category that the row applies to.
  int8_t category;
  // The draw for this category is made with Random(bound), and the row's limits are compared
  // against it.
  int8_t bound;
  std::array<std::array<int8_t, 2>, 4> steps;  // {limit, outcome}; limit 0 ends the list
};

// For example, category 0 has a bound of 13. A draw of 7 fails 7 < 7, then meets 7 < 8, so the
// vehicle looks like category 1. A draw of 12 or more reaches the final step and gives 5.
constexpr std::array<Mistaking, 22> kMistakings{{
    {0, 13, {{{7, 0}, {8, 1}, {12, 2}, {0, 5}}}},
    {1, 12, {{{1, 0}, {3, 2}, {0, 1}}}},
    {2, 5, {{{1, 1}, {0, 2}}}},
    {3, 7, {{{1, 0}, {6, 3}, {0, 4}}}},
    {4, 6, {{{1, 3}, {0, 4}}}},
    {5, 7, {{{1, 0}, {6, 5}, {0, 7}}}},
    {6, 6, {{{1, 5}, {0, 6}}}},
    {7, 6, {{{1, 5}, {0, 7}}}},
    {8, 9, {{{3, 4}, {4, 5}, {0, 8}}}},
    {11, 8, {{{6, 11}, {7, 13}, {0, -1}}}},
    {12, 8, {{{1, 11}, {5, 12}, {0, 13}}}},
    {13, 8, {{{3, 11}, {0, 13}}}},
    {15, 12, {{{1, 11}, {10, 15}, {11, -1}, {0, 18}}}},
    {16, 11, {{{3, 11}, {4, 13}, {5, 15}, {0, 16}}}},
    {18, 6, {{{1, 15}, {0, 18}}}},
    {23, 12, {{{1, 24}, {2, 31}, {3, 34}, {0, 23}}}},
    {24, 24, {{{3, 25}, {4, 26}, {6, 29}, {0, 24}}}},
    {25, 10, {{{1, 24}, {2, 29}, {0, 25}}}},
    {26, 20, {{{2, 24}, {3, 28}, {4, 27}, {0, 26}}}},
    {27, 12, {{{1, 24}, {4, 26}, {0, 27}}}},
    {28, 20, {{{1, 24}, {3, 26}, {0, 28}}}},
    {29, 20, {{{3, 25}, {5, 24}, {0, 29}}}},
}};
// 34 is listed apart to keep the table's rows one shape.
constexpr Mistaking kMistaking34{34, 6, {{{1, 23}, {0, 34}}}};

// This is a linear search over the 22 rows, with 34 checked last. A category with no row returns
// null, and callers then show the truth.
const Mistaking* FindMistaking(int32_t category) {
  for (const Mistaking& m : kMistakings) {
    if (m.category == category) return &m;
  }
  return category == 34 ? &kMistaking34 : nullptr;
}

int32_t BattleDate() { return UnitGameDate(); }

}  // namespace

// A category with no row gets a bound of 0, so ChooseApparentClass draws nothing and uses 0.
int32_t Vehicle::CategoryDrawBound(int32_t trueCategory) {
  const Mistaking* m = FindMistaking(trueCategory);
  return m != nullptr ? m->bound : 0;
}

// The steps are read in order, and the first whose limit exceeds the draw, or whose limit is 0,
// decides the outcome. For example, category 15 with a draw of 10 fails 10 < 1 and 10 < 10, then
// meets 10 < 11, which gives -1. The outcome is therefore 15 before date 4412 and 16 from then on.
int32_t Vehicle::ApparentCategoryFor(int32_t trueCategory, int32_t draw, int32_t date) {
  const Mistaking* m = FindMistaking(trueCategory);
  if (m == nullptr) return trueCategory;
  for (const auto& step : m->steps) {
    if (step[0] == 0 || draw < step[0]) {
      if (step[1] >= 0) return step[1];
      // The late outcomes of categories 11 and 15 by the date.
      if (trueCategory == 11) return date < 4412 ? 13 : 16;
      return date < 4412 ? 15 : 16;
    }
  }
  // This is reached only if no step ends the list with limit 0, and in that case the true category
  // is shown.
  return trueCategory;
}

// Five categories map to a class that changes at a date threshold. For example, category 12 gives
// class 10 before date 4502 and class 35 from then on. All other categories take their entry from
// the 40-entry table.
int32_t Vehicle::ApparentClassFor(int32_t category, int32_t date) {
  static constexpr std::array<int16_t, 40> kClasses{145, 170, 165, 155, 179, 134, 192, 184, 140, 203,
                                                    201, 10,  10,  30,  23,  21,  21,  0,   24,  29,
                                                    45,  43,  46,  63,  73,  74,  81,  81,  87,  90,
                                                    93,  77,  95,  97,  102, 109, 115, 114, 116, 207};
  // The range check runs before the switch, so the table is never indexed outside 0 to 39.
  if (category < 0 || category > 39) FatalError(415, "Vehicle");
  switch (category) {
    case 12: return date < 4502 ? 10 : 35;
    case 13: return date < 4413 ? 30 : 38;
    case 16: return date < 4412 ? 21 : 34;
    case 27: return date < 4503 ? 81 : 84;
    case 29: return date < 4413 ? 90 : 92;
    default: return kClasses[static_cast<size_t>(category)];
  }
}

// This sorts the 40 categories into four broad classes. Any category outside them is logged and
// treated as a tank, so a bad value still gives a usable broad class.
int32_t Vehicle::BroadClassOf(int32_t c) {
  if ((c >= 0 && c <= 4) || (c >= 11 && c <= 14) || (c >= 24 && c <= 31)) return VehicleData::kBroadTank;
  if ((c >= 5 && c <= 8) || (c >= 15 && c <= 19) || c == 22 || c == 23 || (c >= 32 && c <= 35) || c == 38) {
    return VehicleData::kBroadLightArmour;
  }
  if (c == 9 || c == 10 || c == 20 || c == 21 || c == 36 || c == 37) return VehicleData::kBroadTruck;
  if (c == 39) return VehicleData::kBroadFortification;
  GString63 line;
  line.Assign("Problem vehicle class ");
  line.AppendChar(' ');
  line.AppendNumber(c);
  GKernel::LogError(line.CStr());
  return VehicleData::kBroadTank;
}

// The draw, the category, the class and the broad class must be set in this order.
// GetBroadClass(true) reads the apparentCategory set two lines earlier.
void Vehicle::ChooseApparentClass() {
  const int32_t trueCategory = TrueClass().Category();
  const int32_t bound = CategoryDrawBound(trueCategory);
  const int32_t date = BattleDate();
  // With no row for the category, or a bound of 0, the draw is 0 and Random is not called.
  const int32_t draw = bound > 0 ? Random(bound) : 0;
  apparentCategory = ApparentCategoryFor(trueCategory, draw, date);
  apparentClass = ApparentClassFor(apparentCategory, date);
  broadClass = GetBroadClass(true);
}

// The vehicle's own side, and a fully identified vehicle (level 4), see the true category.
// Everyone else sees the drawn one.
int32_t Vehicle::GetCategory() const {
  if (IsCurrentSide() || identificationLevel == 4) return TrueClass().Category();
  return apparentCategory;
}

// With apparent set, the drawn category is classified. Otherwise GetCategory decides, so the
// owning side sees the true broad class.
int32_t Vehicle::GetBroadClass(bool apparent) const { return BroadClassOf(apparent ? apparentCategory : GetCategory()); }

// Level 4 or more shows the class's own long or short name. Level 3 shows a category name from the
// resource strings. Lower levels show only a broad class name.
void Vehicle::GetDisplayName(GString& text, bool longForm) const {
  const int32_t level = GetIdentificationLevel(true);
  if (level >= 4) {
    const VehicleData record = TrueClass();
    const std::string_view name = longForm ? record.Name() : record.ShortName();
    for (char c : name) text.AppendChar(c);
    return;
  }
  if (level == 3) {
    int32_t c = GetCategory();
    // Several categories share one displayed name. For example, category 30 is folded to 4 and
    // shown with resource 5704.
    switch (c) {
      case 14: case 30: c = 4; break;
      case 17: case 32: c = 6; break;
      case 18: case 34: c = 7; break;
      case 19: case 33: c = 8; break;
      case 20: case 36: c = 9; break;
      case 21: case 37: c = 10; break;
      case 23: c = 5; break;
      case 29: c = 13; break;
      case 38: c = 22; break;
      default: break;
    }
    // Category 39 has no resource name, so the true short name is shown instead.
    if (c == 39) {
      for (char ch : TrueClass().ShortName()) text.AppendChar(ch);
    } else {
      text.AppendResource(static_cast<uint32_t>(5700 + c));
    }
    return;
  }
  // GetBroadClass(false) respects GetCategory, so the owner sees its true broad class here as
  // well.
  switch (GetBroadClass(false)) {
    case VehicleData::kBroadFortification: text.AppendResource(5803); break;
    case VehicleData::kBroadTruck: text.AppendResource(5800); break;
    case VehicleData::kBroadLightArmour: text.AppendResource(5801); break;
    case VehicleData::kBroadTank: text.AppendResource(5802); break;
    default: FatalError(600, "Vehicle");
  }
}

// Axis and the other side count separately, each starting at 1. The counter is a uint8_t, so it
// wraps to 0 after 255.
void Vehicle::AssignDesignation() {
  const size_t sideIndex = IsAxis() ? 0 : 1;
  const int32_t number = gDesignationNumbers[sideIndex];
  ++gDesignationNumbers[sideIndex];
  SetDesignation('V', number);
}

int32_t Vehicle::GetPortraitIndexAt(int32_t level) const {
  // Fully identified, the vehicle's own nationality shows: a half-track or lorry keeps the
  // force's own, not its army's tank crews'.
  if (level >= 4) return FigureStyleIndex(nationalityCode, false, false);
  // Below full identification, the portrait follows the kind group, as for any vehicle of that
  // group.
  return GetPortraitIndex();
}

int32_t Vehicle::GetPortraitIndex() const {
  // This gives one figure style per kind group from 0 to 5. Any other group is fatal before the
  // array is indexed.
  static constexpr std::array<int32_t, 6> kStyles{2, 10, 15, 25, 15, 22};
  const int32_t group = GetKindGroup();
  if (group < 0 || group > 5) FatalError(2068, "Vehicle");
  return kStyles[static_cast<size_t>(group)];
}

namespace {

// The vehicle is set up at the origin facing 0, so the caller must position it afterwards.
Unit* MakeVehicle(int32_t classIndex, int32_t code, int32_t rating) {
  auto* vehicle = new Vehicle();
  vehicle->SetClass(classIndex, code, rating, 0.0f, 0.0f, 0.0f);
  return vehicle;
}

}  // namespace

// Two makers are registered: one that builds a fully classed vehicle, and a blank one whose state
// is left to be filled in later.
void Vehicle::Register() {
  RegisterUnitMaker(Unit::kVehicle, MakeVehicle);
  RegisterBlankUnitMaker(Unit::kVehicle, []() -> Unit* { return new Vehicle(); });
}
