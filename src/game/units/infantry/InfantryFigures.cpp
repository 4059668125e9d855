// How many soldier figures an infantry unit shows and of which kind, and the posture each
// figure takes from the unit's movement state.
#include "framework/core/GRandom.h"
#include "framework/core/Quorl.h"
#include "game/map/MapBattleServices.h"
#include "game/units/UnitErrorSources.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/ports/UnitServices.h"
#include "game/units/tables/InfantryAnimation.h"

// The figures' starting keys: drawn from the presentation's generator, never the game's.
int32_t Infantry::PresentationDraw(int32_t n) { return GRandom::Presentation().Random(n); }

// True only when unit is an infantry unit whose parentUnit is other. A null unit or one that is
// not infantry gives false, and the dynamic_cast also rejects a unit that claims to be infantry
// but is not.
bool Infantry::IsCrewOf(const Unit* unit, const Unit* other) {
  if (unit == nullptr || !unit->IsInfantry()) return false;
  const auto* infantry = dynamic_cast<const Infantry*>(unit);
  return infantry != nullptr && infantry->parentUnit == other;
}

// Only a dead unit that is attached to a parent can be hidden. It is always hidden while the
// parent lives. Once the parent is dead as well, it stays hidden only until 100000 slices before
// nextActionSlice. For example, with nextActionSlice 250000 it is hidden up to replay slice 150000
// and shown from 150001. With no battle the replay slice counts as 0.
bool Infantry::HidesDeadFigure() const {
  if (parentUnit == nullptr || alive != 0) return false;
  if (parentUnit->alive != 0) return true;
  if (nextActionSlice == kNoActionSlice) return false;
  const MapBattleServices* battle = UnitBattle();
  const int32_t replaySlice = battle != nullptr ? battle->GetReplaySlice() : 0;
  return replaySlice <= nextActionSlice - 100000;
}

// A dead unit shows one figure, or none when it is hidden. A dead unit with main weapon type 2, 3
// or 4 also shows none while any unit in the battle is its crew. A live unit shows one figure
// below level 3 or when it is not a squad. Otherwise the count follows the share of men present.
// Out of 10 men, 8 present gives 3 figures, 7 present (0.7) gives 2, and 3 present gives 1. If the
// class has no men, the share is 0.
int32_t Infantry::GetFigureCountAtLevel(int32_t viewLevel) const {
  if (alive == 0) {
    if (HidesDeadFigure()) return 0;
    const int32_t type = GetMainWeaponType();
    if (type == 2 || type == 3 || type == 4) {
      MapBattleServices* battle = UnitBattle();
      const int32_t count = battle != nullptr ? battle->GetUnitCount() : 0;
      for (int32_t i = 0; i < count; ++i) {
        if (IsCrewOf(UnitOfView(battle->GetUnit(i)), this)) return 0;
      }
    }
    return 1;
  }
  if (viewLevel < 3 || !IsSquad()) return 1;
  const int32_t present = GetMenPresent();
  const int32_t men = Data().Men();
  const float share = men > 0 ? static_cast<float>(present) / static_cast<float>(men) : 0.0f;
  if (share < 0.74f) return present < 4 ? 1 : 2;
  return 3;
}

// An out-of-range figure index is fatal before the class data is read.
int32_t Infantry::GetFigureKindAtLevel(int32_t viewLevel, int32_t figure) const {
  if (figure < 0 || figure >= InfantryData::kFigureSlots) FatalError(__LINE__, kInfantryFile);
  int32_t k = Data().FigureKind(figure);
  // Kind 8 is shown as kind 7 at every level below 4.
  if (k == 8 && viewLevel < 4) k = 7;
  switch (viewLevel) {
    case 0:
    case 4: return k;
    // At level 3 the real kind appears only when the weapon query reports something. A zero result
    // with weaponKind 0 shows kind 0.
    case 3: {
      int32_t weapon = 0;
      int32_t weaponKind = 0;
      return QueryWeaponGrade(weapon, weaponKind, 0) == 0 && weaponKind == 0 ? 0 : k;
    }
    // Levels 2, 1 and any other value carry no real kind. Level 2 distinguishes only heavy-weapon
    // units (kind 7).
    case 2: return HasHeavyWeapon(false) ? 7 : 0;
    default: return 0;
  }
}

int32_t Infantry::GetShownFigureCount() const { return GetFigureCountAtLevel(GetIdentificationLevel(false)); }

int32_t Infantry::GetShownFigureKind(int32_t figure) const {
  return GetFigureKindAtLevel(GetIdentificationLevel(false), figure);
}

// With parentUnit null, HidesDeadFigure is false. A shown count of 0 here can therefore only come
// from a crew of the dead weapon found in the battle.
bool Infantry::LeavesNoRemains() const {
  return alive == 0 && weaponKnockedOut == 0 && parentUnit == nullptr && GetShownFigureCount() == 0;
}

// Dead units use the dead group's table whatever the figure's kind. Every table index is
// range-checked, and a table entry with fewer than 2 keys or more than kMaxKeys is fatal. The
// starting key is draw(count). The duration keeps at least a fifth of the key's length plus 2, so
// figures do not change in step. For example, d = 50 gives draw(40) + 12.
void Infantry::PickAnimationFrames(int32_t figure, int32_t& frame, int32_t& duration, int32_t& count,
                                   int32_t (*draw)(int32_t)) const {
  if (figure < 0 || figure >= InfantryData::kFigureSlots) FatalError(__LINE__, kInfantryFile);
  const int32_t group = alive == 0 ? InfantryAnimation::kDeadKind : Data().FigureKind(figure);
  const int32_t activity = activityCodes[static_cast<size_t>(figure)];
  if (group < 0 || group >= InfantryAnimation::kKinds || activity < 0 || activity >= InfantryAnimation::kPostures) {
    FatalError(__LINE__, kInfantryFile);
  }
  count = InfantryAnimation::kKeyCount[group][activity];
  if (count < 2 || count > InfantryAnimation::kMaxKeys) FatalError(__LINE__, kInfantryFile);
  frame = draw(count);
  const int32_t d = InfantryAnimation::kKeyDuration[group][activity][frame];
  duration = draw(d * 4 / 5) + d / 5 + 2;
}

// For a unit that is not a passenger, a unit that cannot move drops its waypoints unless the first
// one only turns it in place. The waypoints are dropped before ChooseMoveState, so the new state
// is chosen without them. A passenger keeps its recorded activityState.
void Infantry::UpdateFigurePostures(int32_t (*draw)(int32_t)) {
  if (!IsPassenger()) {
    if (!CanMove() && waypointCount > 0 && waypoints[0].moveMode != Waypoint::kRotateTo) waypointCount = 0;
    activityState = ChooseMoveState(false);
  }
  SetFigurePostures(PostureOf(activityState), draw);
}

// Passengers always stand (2). Moving, sneaking and running map to 6, hiding and crawling to 5,
// and any other state is fatal.
int32_t Infantry::PostureOf(int32_t moveState) const {
  if (IsPassenger()) return 2;
  switch (moveState) {
    case kStationary: return 2;
    case kMove:
    case kSneak:
    case kRun: return 6;
    case kHiding:
    case kCrawl: return 5;
    default:
      FatalError(3987, kInfantryFile);
  }
}

// Figures are walked from the last pose column down to 0. Only figures whose posture actually
// changes get a new key and timer, so repeating the same posture leaves running animations alone.
// The next key time is an absolute tick: the drawn duration added to TickCount().
void Infantry::SetFigurePostures(int32_t posture, int32_t (*draw)(int32_t)) {
  for (int32_t i = kPoseColumns - 1; i >= 0; --i) {
    const auto f = static_cast<size_t>(i);
    if (figurePosture[f] == posture) continue;
    figurePosture[f] = posture;
    int32_t key = 0;
    int32_t duration = 0;
    int32_t end = 0;
    PickAnimationFrames(i, key, duration, end, draw);
    figureKey[f] = key;
    figureNextKeyTime[f] = duration + static_cast<int32_t>(TickCount());
  }
}

void Infantry::ShowRecordedPosture() {
  const int32_t state = activityState;
  // States outside kStationary and kMove..kCrawl return quietly, so a stray value never reaches
  // the fatal branch in PostureOf.
  if (state != kStationary && (state < kMove || state > kCrawl)) return;
  SetFigurePostures(PostureOf(state), PresentationDraw);
}
