// The orders a player reads on the map: path lines with their move-mode words, the target
// line with the target's name and distance, the preview of an order point, and the
// next-target command.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "framework/core/GString127.h"
#include "framework/core/GString31.h"
#include "framework/core/GString63.h"
#include "framework/core/Quorl.h"
#include "framework/media/GGraph3D.h"
#include "game/map/BattlefieldScreen.h"
#include "game/map/Map.h"
#include "game/map/MapAppServices.h"
#include "game/map/MapBattleServices.h"
#include "game/map/OrderState.h"
#include "game/units/Unit.h"
#include "game/units/ports/UnitBattleQueries.h"
#include "game/units/draw/UnitDrawHost.h"
#include "game/units/draw/UnitNames.h"
#include "game/units/ports/UnitOrderHost.h"
#include "game/units/ports/UnitServices.h"

namespace {

// The move labels' texts in the string table.
constexpr uint32_t kStrMove = 7110;
constexpr uint32_t kStrHunt = 7111;
constexpr uint32_t kStrFast = 7112;
constexpr uint32_t kStrSneak = 7113;
constexpr uint32_t kStrRun = 7114;
constexpr uint32_t kStrCrawl = 7115;
constexpr uint32_t kStrRotateTo = 7116;
constexpr uint32_t kStrReverse = 7117;
constexpr uint32_t kStrEmbark = 7118;
constexpr uint32_t kStrWithdraw = 7119;
constexpr uint32_t kStrDisembark = 7120;
constexpr uint32_t kStrHide = 7121;
constexpr uint32_t kStrAreaTarget = 7122;
constexpr uint32_t kStrAbandoned = 7123;
constexpr uint32_t kStrEliminated = 7124;
constexpr uint32_t kStrMetres = 7125;

constexpr int32_t kEmbarkMode = 8;
constexpr int32_t kEmbarkKind = -1;
constexpr int32_t kRefusedStyle = 16;
constexpr int32_t kOrderSound = 30;

// Line styles by move mode + 1 (modes -1 to 9).
constexpr std::array<int32_t, 11> kNormalStyles{7, 14, 8, 9, 28, 9, 10, 14, 11, 6, 12};
constexpr std::array<int32_t, 11> kAlternativeStyles{0, 14, 1, 2, 3, 2, 4, 14, 5, 6, 12};
// Indexed by the map's view level, 0 to 7. MarkerScale stops with a fatal error outside that
// range. DrawPathSegment also lifts the label by three times this scale.
constexpr std::array<float, 8> kMarkerScales{0.45f, 0.75f, 1.25f, 2.0f, 2.5f, 3.6f, 6.0f, 8.5f};

// False when there are no battle services. Otherwise it compares the battle's selected unit with
// this unit, seen as a MapUnitView pointer.
bool IsSelected(const Unit& unit) {
  const MapBattleServices* battle = UnitBattle();
  return battle != nullptr && battle->GetSelectedUnit() == static_cast<const MapUnitView*>(&unit);
}

// In pick mode the drawing functions skip lines and words and draw only the markers that can be
// hit-tested.
bool PickMode() { return gGraph3D != nullptr && gGraph3D->IsPickMode(); }

// The move mode an order code places; codes that place no move draw as Move.
int32_t PreviewModeOf(int32_t orderCode) {
  switch (orderCode) {
    case 20: case 21: case 22: case 23: case 24: case 25: case 26: case 31:
      return Unit::MoveModeOfOrder(orderCode);
    default:
      return 1;
  }
}

// A path marker: a small pyramid standing on the point, another shape for a rotation point.
void DrawPathMarker(float x, float y, float z, float scale, bool rotation, bool snow) {
  // The matrix push, translate and uniform scale put both vertex lists in marker space. Snow
  // halves each colour channel. Each list is a fan of six points: a centre, then four rim points,
  // then the first rim point again so the fan closes. The cone's centre is at the point itself and
  // its rim 1.5 units higher.
  GGraph3D* g = gGraph3D;
  const float shade = snow ? 0.5f : 1.0f;
  g->PushMatrix();
  g->Translate(x, y, z);
  g->Scale(scale, scale, scale);
  if (rotation) {
    g->SetColor(0.3f * shade, 0.8f * shade, 1.0f * shade);
    const float ring[] = {0.0f, 0.0f, 1.2f, -0.8f, 0.0f, 0.4f, 0.0f, 0.8f, 0.4f, 0.8f, 0.0f, 0.4f, 0.0f, -0.8f, 0.4f,
                          -0.8f, 0.0f, 0.4f};
    g->DrawColouredFan(true, 4, ring);
  } else {
    g->SetColor(1.0f * shade, 0.9f * shade, 0.2f * shade);
    const float cone[] = {0.0f, 0.0f, 0.0f, -0.5f, -0.5f, 1.5f, 0.5f, -0.5f, 1.5f, 0.5f, 0.5f, 1.5f, -0.5f, 0.5f, 1.5f,
                          -0.5f, -0.5f, 1.5f};
    g->DrawColouredFan(true, 4, cone);
  }
  g->PopMatrix();
}

}  // namespace

// Vehicles shift modes 1, 2 and 3 to 4, 3 and 5 before the lookup, and only one shift happens
// because the tests are else-if. For example, a vehicle in mode 1 becomes mode 4, index 5, normal
// style 9. Any mode outside -1 to 9 is a fatal error.
int32_t Unit::OrderLineStyle(int32_t moveMode, bool alternative, bool vehicle) {
  if (vehicle) {
    if (moveMode == 1) {
      moveMode = 4;
    } else if (moveMode == 2) {
      moveMode = 3;
    } else if (moveMode == 3) {
      moveMode = 5;
    }
  }
  const int32_t index = moveMode + 1;
  if (index < 0 || index >= static_cast<int32_t>(kNormalStyles.size())) FatalError(__LINE__, "Unit.cpp");
  return alternative ? kAlternativeStyles[static_cast<size_t>(index)] : kNormalStyles[static_cast<size_t>(index)];
}

// Does nothing when there is no draw host; the style is still computed, so a bad mode still fails.
void Unit::SetOrderLineStyle(int32_t moveMode, bool alternative, bool vehicle) const {
  const int32_t style = OrderLineStyle(moveMode, alternative, vehicle);
  if (UnitDrawHost* host = GetUnitDrawHost()) host->SetLineStyle(style);
}

// For example, view level 3 gives scale 2.0 and view level 7 gives 8.5.
float Unit::MarkerScale(int32_t viewLevel) {
  if (viewLevel < 0 || viewLevel >= static_cast<int32_t>(kMarkerScales.size())) FatalError(__LINE__, "Unit.cpp");
  return kMarkerScales[static_cast<size_t>(viewLevel)];
}

// An embark point always reads Embark, whatever its mode. Mode 3 reads Fast only for a vehicle.
// The suffixes follow the base word in a fixed order: withdraw, then disembark, then hide.
void Unit::BuildMoveLabel(GString& text, int32_t pointKind, int32_t moveMode, bool vehicle, bool withdrawing,
                          bool disembark, bool hide) {
  uint32_t id = kStrMove;
  if (pointKind == kEmbarkKind) {
    id = kStrEmbark;
  } else {
    switch (moveMode) {
      case 2: id = kStrHunt; break;
      case 3: id = vehicle ? kStrFast : kStrMove; break;
      case 4: id = kStrSneak; break;
      case 5: id = kStrRun; break;
      case 7: id = kStrCrawl; break;
      case 9: id = kStrRotateTo; break;
      case -1: id = kStrReverse; break;
      default: id = kStrMove; break;  // mode 1, and any mode without a word of its own
    }
  }
  text.LoadResource(id);
  if (withdrawing) text.AppendResource(kStrWithdraw);
  if (disembark) text.AppendResource(kStrDisembark);
  if (hide) text.AppendResource(kStrHide);
}

// Draws the first leg from the unit to waypoint 0. Each later leg runs from the previous waypoint,
// so a route of n points gives n legs. The count is capped at kMaxWaypoints. Units that take no
// orders, or have no waypoints, draw nothing.
void Unit::DrawPathLines() {
  if (waypointCount <= 0 || !IsCommandable()) return;
  const float baseZ = GetBaseHeight();
  const int32_t count = std::min(waypointCount, kMaxWaypoints);
  const Waypoint& first = waypoints[0];
  // A rotate-to waypoint next means the unit pauses after the first point; the flag is passed on
  // with the leg.
  const bool pauseAfterFirst = count > 1 && waypoints[1].moveMode == Waypoint::kRotateTo;
  // A boarding infantry unit with a single point draws that leg as an embark leg with index -1.
  // Its marker is then skipped (embark kind) and it can never be picked (negative index).
  if (IsInfantry() && count == 1 && IsBoarding()) {
    DrawPathSegment(false, 0, kEmbarkKind, -1, kEmbarkMode, false, first.x, first.y, first.height, x, y, baseZ);
  } else {
    DrawPathSegment(pauseAfterFirst, first.flags, first.pointKind, 0, first.moveMode, IsPassenger(), first.x, first.y,
                    first.height, x, y, baseZ);
  }
  // Legs are drawn from last to second, each passing its end index i so a marker pick selects
  // waypoint i. With three points, leg 1→2 is drawn as index 2, then leg 0→1 as index 1. Only the
  // first leg can add the passenger's disembark word.
  for (int32_t i = count - 1; i >= 1; --i) {
    const Waypoint& from = waypoints[static_cast<size_t>(i - 1)];
    const Waypoint& to = waypoints[static_cast<size_t>(i)];
    const bool pause = i + 1 < count && waypoints[static_cast<size_t>(i + 1)].moveMode == Waypoint::kRotateTo;
    DrawPathSegment(pause, to.flags, to.pointKind, i, to.moveMode, false, to.x, to.y, to.height, from.x, from.y,
                    from.height);
  }
}

// Works in three stages: line, marker, words. In pick mode only the marker stage runs, so the pick
// hit test sees markers alone.
void Unit::DrawPathSegment(bool pauseNext, uint8_t flagByte, int32_t pointKind, int32_t index, int32_t moveMode,
                           bool firstOfPassenger, float endX, float endY, float endZ, float startX, float startY,
                           float startZ) {
  (void)pauseNext;
  const Map* map = UnitBattleMap();
  if (map == nullptr || gGraph3D == nullptr) return;
  UnitDrawHost* host = GetUnitDrawHost();
  const bool pick = PickMode();
  const int32_t viewLevel = map->GetViewLevel();
  // 1: the line.
  if (!pick) {
    // The clamp keeps the mode within the -1 to 9 range that OrderLineStyle checks. After the
    // vehicle shift, modes stay inside that range.
    SetOrderLineStyle(std::clamp(moveMode, -1, 9), false, IsVehicle());
    if (host != nullptr) host->DrawTerrainLine(viewLevel > 5, startX, startY, startZ, endX, endY, endZ);
  }
  // 2: the marker at the end point, for the selected unit only.
  const float markerScale = MarkerScale(viewLevel);
  const bool selected = IsSelected(*this);
  UnitOrderHost* orders = GetUnitOrderHost();
  const int32_t selectedWaypoint = orders != nullptr ? orders->GetSelectedWaypoint() : -1;
  // Markers appear only on the selected unit's route, unless the host is hiding them. Embark
  // points never get one.
  if (selected && (host == nullptr || !host->IsMarkerHiding()) && pointKind != kEmbarkKind) {
    const MapBattleServices* battle = UnitBattle();
    const bool snow = battle != nullptr && battle->IsSnowGround();
    const bool isSelectedWaypoint = index >= 0 && index == selectedWaypoint;
    // A click on the marker of a unit that takes orders selects the waypoint: the player can
    // then drag it or change its move mode. A withdrawing unit's route is not the player's.
    const bool pickable = pick && orders != nullptr && index >= 0 && index < std::min(waypointCount, kMaxWaypoints) &&
                          IsCommandable() && withdraw == 0;
    // The pick hit is cleared before the marker is drawn and read right after. The hit therefore
    // belongs to this marker only and cannot come from an earlier draw.
    if (pickable) gGraph3D->ClearPickHit();
    // The screen bounds bracket only the selected waypoint's marker. The host receives the
    // rectangle that this one draw covered.
    if (isSelectedWaypoint) gGraph3D->BeginScreenBounds();
    DrawPathMarker(endX, endY, endZ, markerScale, moveMode == Waypoint::kRotateTo, snow);
    if (pickable && gGraph3D->GetPickHit()) orders->SetSelectedWaypoint(index);
    if (isSelectedWaypoint) {
      GRect bounds{};
      gGraph3D->EndScreenBounds(bounds);
      if (host != nullptr) host->SetWaypointScreenBounds(bounds);
    }
  }
  // 3: the words.
  if (pick) return;
  const MapAppServices* app = UnitApp();
  // While the player drags the selected waypoint, its label is left out.
  if (app != nullptr && app->GetInputMode() == InputModes::kWaypointDrag && selected && index == selectedWaypoint) return;
  float labelX = endX;
  float labelY = endY;
  // The label stands three marker scales above the point. At view level 7 that is 8.5 × 3 = 25.5.
  // Above view level 3 it is also moved 3 units in x and y.
  const float labelZ = endZ + 3.0f * markerScale;
  if (viewLevel > 3) {
    labelX += 3.0f;
    labelY += 3.0f;
  }
  float screenX = labelX;
  float screenY = labelY;
  // The projection only tests whether the label point is visible. The text itself is placed with
  // world coordinates, and the projected values are not used.
  if (!gGraph3D->ProjectToScreen(&screenX, &screenY, labelZ, false)) return;
  GString127 text;
  // A nonzero flag byte adds the hide word. The passenger flag of the first leg adds the disembark
  // word.
  BuildMoveLabel(text, pointKind, moveMode, IsVehicle(), withdraw != 0, firstOfPassenger, flagByte != 0);
  if (host != nullptr) host->DrawTextAtPoint(text.CStr(), labelX, labelY, labelZ);
}

// The preview is refused in two cases. One is ground the unit cannot stand on where
// FindFortificationAt finds nothing. The other is a withdrawing unit aimed at a point that is not
// toward its own edge. A refused order draws style 16; any other uses the order's mode in the
// alternative set. The line starts from the last waypoint at its stored height, or from the unit
// at its base height.
void Unit::DrawOrderPreview(float px, float py, float pz, int32_t orderCode) {
  UnitDrawHost* host = GetUnitDrawHost();
  if (host == nullptr) return;
  const bool refused = (!CanStandAt(px, py, true) && FindFortificationAt(px, py) == nullptr) ||
                       (withdraw != 0 && !IsTowardOwnEdge(px, py));
  host->SetLineStyle(refused ? kRefusedStyle : OrderLineStyle(PreviewModeOf(orderCode), true, IsVehicle()));
  float fromX = x;
  float fromY = y;
  float fromZ = 0.0f;
  if (waypointCount > 0) {
    const Waypoint& last = waypoints[static_cast<size_t>(std::min(waypointCount, kMaxWaypoints) - 1)];
    fromX = last.x;
    fromY = last.y;
    fromZ = last.height;
  } else {
    fromZ = GetBaseHeight();
  }
  const Map* map = UnitBattleMap();
  host->DrawTerrainLine(map != nullptr && map->GetViewLevel() > 5, fromX, fromY, fromZ, px, py, pz);
}

// Gives a result only in this unit's own phase and on terrain types 4 to 7. Among inanimate
// objects of kind 0 or 1, it keeps the nearest within 50 units. Because the test is `<=`, a later
// object at an equal distance wins. If the nearest one has a nonzero identification level, the
// result is null.
Unit* Unit::FindFortificationAt(float px, float py) const {
  const MapBattleServices* battle = UnitBattle();
  const UnitOrderHost* orders = GetUnitOrderHost();
  const Map* map = UnitBattleMap();
  if (battle == nullptr || map == nullptr || orders == nullptr) return nullptr;
  if (orders->GetPhaseSide() != GetSideIndex()) return nullptr;
  const int32_t terrain = map->TerrainTypeAt(px, py);
  if (terrain < 4 || terrain > 7) return nullptr;
  Unit* best = nullptr;
  float bestDistance = 50.0f;
  for (int32_t i = 0; i < battle->GetUnitCount(); ++i) {
    auto* other = static_cast<Unit*>(battle->GetUnit(i));
    if (other == nullptr || !other->IsInanimate()) continue;
    const int32_t objectKind = other->GetInanimateKind();
    if (objectKind != 0 && objectKind != 1) continue;
    const float d = std::hypot(other->x - px, other->y - py);
    if (d <= bestDistance) {
      bestDistance = d;
      best = other;
    }
  }
  if (best != nullptr && best->identificationLevel != 0) return nullptr;
  return best;
}

// The current side sees its real target. In a replay the target shows only while this unit has
// line of sight to it. Otherwise the orders-phase target is shown. Inanimate targets are never
// shown.
Unit* Unit::GetShownTargetUnit() const {
  const UnitServices* services = GetUnitServices();
  Unit* shown = nullptr;
  if (IsCurrentSide()) {
    shown = target;
  } else if (services != nullptr && services->IsReplaying()) {
    shown = target != nullptr && LineOfSightTo(*target) ? target : nullptr;
  } else {
    shown = ordersPhaseTarget;
  }
  if (shown != nullptr && shown->IsInanimate()) return nullptr;
  return shown;
}

// The labelled form writes the name and distance. The unlabelled form is what DrawTargetLinesToMe
// draws. Nothing is drawn for a dead unit's labelled line, for identification below 2, or for an
// enemy unit with a type 5 main weapon.
void Unit::DrawTargetLine(bool labelled) {
  const MapBattleServices* battle = UnitBattle();
  if (battle == nullptr) FatalError(__LINE__, "Unit.cpp");
  const Map* map = battle->GetMap();
  if (map == nullptr || gGraph3D == nullptr || PickMode()) return;
  if (labelled && alive == 0) return;
  if (GetIdentificationLevel(false) < 2) return;
  if (!IsCurrentSide() && HasMainWeaponOfType5()) return;
  UnitDrawHost* host = GetUnitDrawHost();
  if (host == nullptr) return;
  const float fromZ = GetBaseHeight();
  Unit* shown = GetShownTargetUnit();
  float toX = 0.0f;
  float toY = 0.0f;
  float toZ = 0.0f;
  float distance = 0.0f;
  bool secondForm = false;
  // A dead target is treated as no target unless the target-absent flag byte is set. In that case
  // the line goes to the area target point GetShownTarget gives, with style 26 or 27.
  if (shown == nullptr || (shown->alive == 0 && flagBytes[kTargetAbsentFlag] == 0)) {
    shown = nullptr;
    bool flag = false;
    if (!GetShownTarget(toX, toY, flag)) return;
    toZ = map->ElevationAt(toX, toY);
    host->SetLineStyle(flag ? 26 : 27);
    // The area distance is only truncated later, so 123.6 reads 123.
    distance = std::sqrt((toX - x) * (toX - x) + (toY - y) * (toY - y) + (toZ - fromZ) * (toZ - fromZ));
  } else {
    toX = shown->x;
    toY = shown->y;
    toZ = shown->GetBaseHeight();
    host->SetLineStyle(labelled ? 16 : (battle->IsSnowGround() ? 24 : 25));
    // The second form marks two units aimed at each other, but only when the target is identified
    // well enough.
    secondForm = shown->GetShownTargetUnit() == this && shown->GetIdentificationLevel(false) >= 2;
    // Adding 0.5 before truncation rounds a unit target's distance to the nearest whole number:
    // 123.6 + 0.5 = 124.1, which reads 124.
    distance = std::sqrt((toX - x) * (toX - x) + (toY - y) * (toY - y) + (toZ - fromZ) * (toZ - fromZ)) + 0.5f;
  }
  host->DrawTerrainLine(secondForm, x, y, fromZ, toX, toY, toZ);
  if (!labelled) return;
  float screenX = toX;
  float screenY = toY;
  if (!gGraph3D->ProjectToScreen(&screenX, &screenY, toZ, false)) return;
  GString127 name;
  if (shown == nullptr) {
    name.LoadResource(kStrAreaTarget);
  } else {
    if (shown->alive == 0) {
      name.LoadResource(shown->knockedOut != 0 ? kStrEliminated : kStrAbandoned);
      name.AppendChar(' ');
    }
    GString63 targetName;
    UnitNames::Append(*shown, targetName, false);  // the long form would crowd the line
    name.Append(targetName);
  }
  GString31 metres;
  metres.AssignNumber(static_cast<int32_t>(distance));
  metres.AppendResource(kStrMetres);
  const auto sx = static_cast<int32_t>(screenX);
  const auto sy = static_cast<int32_t>(screenY);
  // The name sits 38 pixels above the projected point and the distance 26 above. The floors keep
  // both on screen: at sy 30 the name goes to 24 (not -8) and the distance to 12 (not 4).
  host->DrawScreenText(name.CStr(), sx, std::max(sy - 38, 24));
  host->DrawScreenText(metres.CStr(), sx, std::max(sy - 26, 12));
}

// Does nothing when this unit is dead or identified below level 2. Otherwise every other unit
// whose shown target is this one draws its unlabelled line.
void Unit::DrawTargetLinesToMe() {
  const MapBattleServices* battle = UnitBattle();
  if (battle == nullptr || alive == 0 || GetIdentificationLevel(false) < 2) return;
  for (int32_t i = 0; i < battle->GetUnitCount(); ++i) {
    auto* other = static_cast<Unit*>(battle->GetUnit(i));
    if (other != nullptr && other != this && other->GetShownTargetUnit() == this) other->DrawTargetLine(false);
  }
}

// Candidates must be enemies that are alive, infantry or vehicles, identified, not passengers,
// targetable, in line of sight and, unless the machine-gun mode byte is set, in arc. Each must
// also have a positive score. The command picks the candidate after the current target, wrapping
// around. With a list A, B, C and current target B, the result is C; from C it is A. With no
// current target in the list, it is the first.
void Unit::CycleTarget() {
  const MapBattleServices* battle = UnitBattle();
  if (battle == nullptr) return;
  Unit* savedTarget = target;
  Unit* savedOrdered = orderedTarget;
  // The scoring favours the unit's current and ordered targets; left set, whatever was just
  // picked would climb the list and the command would swing between the first two candidates.
  target = nullptr;
  orderedTarget = nullptr;
  // A vehicle whose main weapon is unusable or missing sets the machine-gun mode byte during the
  // scan, which skips the arc test. The byte is cleared to 0 afterwards.
  const bool freeArc = IsVehicle() && (!IsMainWeaponUsable() || !HasMainWeapon());
  if (freeArc) firingBytes[kMachineGunMode] = 1;
  struct Candidate {
    Unit* unit;
    float score;
  };
  std::vector<Candidate> list;
  for (int32_t i = 0; i < battle->GetUnitCount(); ++i) {
    auto* other = static_cast<Unit*>(battle->GetUnit(i));
    if (other == nullptr || other == this || !IsEnemy(*other) || other->alive == 0) continue;
    if (!other->IsInfantry() && !other->IsVehicle()) continue;
    if (!other->IsIdentified() || other->IsPassenger() || !CanTarget(*other) || !LineOfSightTo(*other)) continue;
    if (firingBytes[kMachineGunMode] == 0 && !IsUnitInArc(*other)) continue;
    const float score = EvaluateCandidateTarget(other);
    if (score > 0.0f) list.push_back({other, score});
  }
  if (freeArc) firingBytes[kMachineGunMode] = 0;
  // Highest score first; equal scores keep the battle's order.
  std::stable_sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
  // The real targets come back before the search, so the wrap compares against the target the unit
  // actually had.
  target = savedTarget;
  orderedTarget = savedOrdered;
  if (list.empty()) return;
  size_t next = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].unit == savedTarget) {
      next = (i + 1) % list.size();
      break;
    }
  }
  Unit* chosen = list[next].unit;
  SetTarget(chosen, chosen->x, chosen->y, false, false);
  orderedTarget = chosen;
  // With the hold flag set and an animate target, the order sound plays. It goes through the draw
  // host, or through the battlefield when there is no host.
  if (flagBytes[kHoldFlag] != 0 && !chosen->IsInanimate()) {
    if (UnitDrawHost* host = GetUnitDrawHost()) {
      host->PlayOrderSound(kOrderSound);
    } else if (MapAppServices* app = UnitApp()) {
      app->Battlefield().PlaySound(kOrderSound);
    }
    // A hiding unit given an enemy to fight stops hiding, as the target order makes it: the
    // hide order given again (the order dispatch's own hide step).
    AddWaypoint(0.0f, 0.0f, kOrderHide, false, false, false, true);
  }
}
