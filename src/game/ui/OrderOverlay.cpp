/*
 * Builds, for the order pick in progress, the lines and texts drawn over the map, then draws them.
 * Build picks a pass by input mode: LinePass for sight and fire lines (with HoveredLines for a
 * unit under the pointer), WaypointPass for moves and waypoint drags, SetupPass for placing,
 * facing and flag picks. Each pass appends to the lines and texts members and may set the leg
 * fields; Draw later sends the lines through the map and the texts through the view. Screen
 * positions come from the Projector handed in, so Build runs before Draw, and ScreenProjector
 * supplies the 3-D device's.
 */
#include "game/ui/OrderOverlay.h"
#include "game/ui/TableText.h"

#include <algorithm>
#include <climits>

#include "StringIds.h"
#include "framework/core/GString255.h"
#include "framework/core/Quorl.h"
#include "framework/media/GGraph3D.h"
#include "game/battle/Battle.h"
#include "game/map/Map.h"
#include "game/map/OrderState.h"
#include "game/units/inanimate/Inanimate.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/Unit.h"
#include "game/units/ports/VehicleServices.h"

namespace {

using namespace InputModes;

// The state words of a unit that is out of the fight.
constexpr uint32_t kTextEliminated = 1130;
constexpr uint32_t kTextAbandoned = 1131;
constexpr uint32_t kTextKnockedOut = 1469;

// The share is a fraction truncated to whole percent: 0.376 gives "37%" after the table text, and
// 0.999 gives 99.
std::string Percent(uint32_t id, float share) { return TableText(id) + std::to_string(TruncateToInt32(share * 100.0f)) + "%"; }

// The terrain's name at the picked point as the unit reports it; with hidden set, a crater the
// side to play has not found is passed over.
std::string TerrainTextAt(const Unit& unit, float x, float y, bool hidden) {
  GString255 text;
  // The crater switch is a static of the map, so its old value is restored once the unit has
  // written its terrain text.
  const uint8_t saved = Map::hiddenCraterSwitch;
  Map::hiddenCraterSwitch = hidden ? 1 : 0;
  unit.AppendTerrainTextAt(text, x, y, false);
  Map::hiddenCraterSwitch = saved;
  return text.CStr();
}

// The far end of the line pass: the hovered unit where this side believes it to be, else the
// picked ground point.
void LineEnd(const Map& map, float& x, float& y, float& z) {
  const OrderState& state = map.orders;
  // With no hovered unit this falls through to the picked ground point and its ground height.
  if (const auto* hovered = UnitOfView(state.hovered)) {
    hovered->GetShownPosition(x, y, &z);
    return;
  }
  x = state.pickX;
  y = state.pickY;
  z = state.groundZ;
}

}  // namespace

// The projector answers true only for a point in front of the camera (positive depth in camera
// space). The screen coordinates are written either way, and stay zero when there is no 3-D
// device.
OrderOverlay::Projector OrderOverlay::ScreenProjector() {
  return [](float x, float y, float z, float& screenX, float& screenY) {
    GGraph3D* g = gGraph3D;
    screenX = 0.0f;
    screenY = 0.0f;
    if (g == nullptr) return false;
    float cx = x, cy = y, cz = z;
    // The camera transform works on copies only to get the depth; the projection below starts
    // again from the world point.
    g->TransformToCamera(&cx, &cy, &cz);
    screenX = x;
    screenY = y;
    g->ProjectToScreen(&screenX, &screenY, z, false);
    return cz > 0.0f;
  };
}

void OrderOverlay::AddText(std::string text, float x, float y, uint8_t r, uint8_t g, uint8_t b) {
  // Every overlay text is centred (alignment 0) and uses font 0.
  texts.push_back(MapView::Text{std::move(text), TruncateToInt32(x), TruncateToInt32(y), 0, 0, r, g, b});
}

void OrderOverlay::AddLine(int32_t style, bool wide, float x0, float y0, float z0, float x1, float y1, float z1) {
  Line line;
  line.style = style;
  line.wide = wide;
  line.x0 = x0, line.y0 = y0, line.z0 = z0;
  line.x1 = x1, line.y1 = y1, line.z1 = z1;
  lines.push_back(line);
}

void OrderOverlay::Build(Battle& battle, int32_t inputMode, const Projector& project) {
  Unit* selected = battle.selectedUnit;
  Map* map = battle.map;
  // No overlay without the unit the order is for (a scroll can drop the selection mid-pick).
  if (selected == nullptr || map == nullptr) return;
  switch (inputMode) {
    case kLinePick:
    case kTargetPick: {
      float x = 0.0f, y = 0.0f, z = 0.0f;
      LineEnd(*map, x, y, z);
      Trace trace;
      // The trace runs from the selected unit at its base height to the line's far end, filling
      // visibility, distance and the blocking point.
      trace.found = map->TraceLine(false, true, false, selected->x, selected->y, selected->GetBaseHeight(), x, y, z,
                                   trace.visibility, trace.distance, &trace.blockX, &trace.blockY, &trace.blockZ);
      LinePass(battle, inputMode == kTargetPick, trace, project);
      break;
    }
    case kMovePick:
    case kWaypointDrag: WaypointPass(battle, inputMode == kMovePick, project); break;
    case kPlacePick:
    case kFacingPick:
    case kFlagPick: SetupPass(battle, inputMode, project); break;
    default: break;
  }
}

void OrderOverlay::LinePass(Battle& battle, bool targetMode, const Trace& trace, const Projector& project) {
  Unit* sel = battle.selectedUnit;
  Map* map = battle.map;
  if (sel == nullptr || map == nullptr || !trace.found) return;
  const OrderState& state = map->orders;
  auto* hovered = UnitOfView(state.hovered);
  float toX = 0.0f, toY = 0.0f, toZ = 0.0f;
  LineEnd(*map, toX, toY, toZ);
  const float visibility = trace.visibility;
  const float distance = trace.distance;

  // The line: a blocked sight line in its blocked and clear parts; otherwise one line whose
  // look tells whether the fire the order asks for is possible.
  bool areaFire = false;
  // A blocked sight line is split at the blocking point: the blocked style runs from there to the
  // far end, the clear style from there back to the order's origin.
  if (visibility <= 0.0f) {
    AddLine(kStyleBlocked, true, trace.blockX, trace.blockY, trace.blockZ, toX, toY, toZ);
    AddLine(kStyleClear, true, trace.blockX, trace.blockY, trace.blockZ, state.originX, state.originY,
            state.originHeight);
  } else {
    // A style of -1 keeps the line untextured, and DrawLines then colours it with the r, g and b
    // set below.
    int32_t style = -1;
    float r = 0.0f, g = 0.0f, b = 0.0f;
    if (targetMode && sel->flagBytes[Unit::kAmbushFlag] != 0) {
      style = sel->CanPlaceAmbush(state.pickX, state.pickY) ? kStyleAmbushAllowed : kStyleAmbushRefused;
    } else if (targetMode && hovered != nullptr && hovered->IsInanimate() &&
               hovered->GetInanimateKind() == Inanimate::kAmbushMarker && !sel->AmbushInReach(*hovered)) {
      style = kStyleAmbushRefused;
    } else if (targetMode && sel->HasMainWeaponOfType5()) {
      MapUnitView* near = nullptr;
      if (sel->IsNearLinkedPoint(state.pickX, state.pickY)) {
        areaFire = true;
        style = kStylePointFire;
      } else if (map->FindUnitNear(state.pickX, state.pickY, sel->IsAxis(), near)) {
        // A unit found near the point gives an untextured line with green and blue at full and red
        // at zero.
        g = b = 1.0f;
      } else {
        style = kStyleAreaFire;
      }
    } else if (sel->IsPointInFireArc(state.pickX, state.pickY)) {
      // Green and blue follow the visibility, so a clear line at visibility 0.5 draws at half
      // their strength.
      g = b = visibility;
    } else {
      style = kStyleOutsideArc;
    }
    AddLine(style, true, state.originX, state.originY, state.originHeight, toX, toY, toZ);
    // The colour goes on the line AddLine has just pushed.
    lines.back().r = r, lines.back().g = g, lines.back().b = b;
  }

  float screenX = 0.0f, screenY = 0.0f;
  project(toX, toY, toZ, screenX, screenY);
  const bool outOfRange = targetMode && !sel->IsInRange(distance, 0, 1.0f);
  const uint8_t red = 220, green = 255;
  // The label's blue is 220 for a line pick; for a target pick it is 0 when out of range and 255
  // otherwise, with red and green fixed.
  const uint8_t blue = !targetMode ? 220 : outOfRange ? 0 : 255;
  // The label stands 40 pixels off the far end, on the side away from the origin: origin at screen
  // x 100 and end at 300 gives x 340.
  const float x = screenX + (static_cast<float>(state.originScreenX) < screenX ? 40.0f : -40.0f);
  const float y = screenY + 4.0f;
  // Only texts added through the lambda below enter the block, so only those are lifted together
  // by KeepInView.
  std::vector<size_t> block;  // the label's lines, in texts
  auto text = [&](std::string line, float dy) {
    block.push_back(texts.size());
    AddText(std::move(line), x, y + dy, red, green, blue);
  };

  // The distance is rounded to the nearest metre: 12.6 becomes 13 and reads "13m".
  text(outOfRange ? TableText(kStrOutOfRange) : std::to_string(TruncateToInt32(distance + 0.5f)) + "m", 0.0f);

  // Without a hovered unit the rows are the distance at 0, the terrain at 13 and, when sight is
  // blocked or this is a target pick, a fire or sight word at 26 pixels below.
  if (hovered == nullptr) {
    text(TerrainTextAt(*sel, state.pickX, state.pickY, true), 13.0f);
    if (visibility <= 0.0f || targetMode) {
      std::string last;
      if (visibility > 0.0f || (targetMode && sel->CanTargetPoint(state.pickX, state.pickY))) {
        // Smoke wins over adjust fire, which wins over area fire.
        last = TableText(state.secondTargetVariant != 0 ? kStrSmoke : areaFire ? kStrAdjustFire : kStrAreaFire);
      } else {
        last = TableText(kStrSightBlocked);
      }
      text(last, 26.0f);
    }
  } else {
    // The same lambda is handed on, so the hovered unit's lines join the block and share its
    // colour and x.
    HoveredLines(battle, targetMode, trace, blue, project, text);
  }
  KeepInView(battle, block);
}

void OrderOverlay::HoveredLines(Battle& battle, bool targetMode, const Trace& trace, uint8_t blue,
                                const Projector& project, const LineText& text) {
  Unit* sel = battle.selectedUnit;
  const OrderState& state = battle.map->orders;
  auto* hovered = UnitOfView(state.hovered);
  const float visibility = trace.visibility;
  const float distance = trace.distance;
  const uint8_t red = 220, green = 255;

  const bool active = hovered->IsActive();
  std::string who;
  // A unit out of the fight is named by its state word; an active inanimate one gets no word,
  // leaving only the space before its name.
  if (!active) {
    who = TableText(hovered->IsDestroyedInPlace() ? kTextAbandoned
                    : hovered->IsCrewServed()     ? kTextKnockedOut
                                                  : kTextEliminated);
  } else if (!hovered->IsInanimate()) {
    who = TableText(sel->IsEnemy(*hovered) ? kStrEnemy : kStrFriendly);
  }
  GString255 name;
  hovered->GetDisplayName(name);
  text(who + " " + name.CStr(), 13.0f);

  // With a clear sight line, a friendly unit shows its name alone.
  if (visibility > 0.0f && !sel->IsEnemy(*hovered)) return;
  const bool immobile = hovered->immobilized != 0;
  std::string result;
  if (visibility <= 0.0f) {
    result = TableText(kStrSightBlocked);
  } else if (targetMode && state.secondTargetVariant != 0) {
    result = TableText(kStrSmoke);
  } else if (hovered->identificationLevel > 1 && hovered->IsIdentified()) {
    const VehicleServices* selVehicle = sel->IsVehicle() ? sel->AsVehicle() : nullptr;
    // The bow machine gun counts only when CanFireBowMG returns more than zero.
    const bool bowMG = selVehicle != nullptr && selVehicle->CanFireBowMG() > 0;
    if ((bowMG || sel->IsArmored(true)) && active && (bowMG || hovered->HasMainWeaponOfType123() ||
                                                      hovered->identificationLevel <= 2) &&
        selVehicle != nullptr && selVehicle->IsHullDownFrom(*hovered)) {
      float sx = 0.0f, sy = 0.0f;
      // The hull-down note is drawn at the selected unit's own screen point, and only when that
      // point is in front of the camera; it is not part of the lifted block.
      if (project(sel->x, sel->y, sel->GetBaseHeight(), sx, sy)) {
        AddText(TableText(kStrHullDown) + (bowMG ? TableText(kStrBowMgBlocked) : std::string()), sx, sy, red, green,
                blue);
      }
    }
    if (!hovered->IsArmored(false)) {
      const bool squad = hovered->IsInfantry() && !hovered->IsPassenger();
      if (squad) {
        GString255 terrain;
        hovered->AppendTerrainText(terrain);
        // An immobilized squad's terrain line moves down to row 65, leaving row 39 to the
        // immobilized line.
        text(TableText(kStrIn) + terrain.CStr(), immobile ? 65.0f : 39.0f);
      }
      if (sel->IsInfantry() && !sel->HasMainWeapon()) {
        const float firepower = sel->FirepowerAt(distance, nullptr, true, true);
        text(TableText(kStrFirepower) + std::to_string(TruncateToInt32(firepower)), 52.0f);
      }
      if (squad) result = Percent(kStrExposure, hovered->ExposureFrom(*sel, false));
    } else if (sel->HasMainWeaponOfType123()) {
      const int32_t ammo = sel->ChooseAmmo(hovered);
      // With no usable ammunition neither the kill rating nor the hit chance is shown, and the
      // result row stays empty.
      if (ammo != Unit::kNoAmmo) {
        // The kill rating is a vehicle gun's against a vehicle: other pairs show the hit
        // chance alone.
        if (active && sel->IsVehicle() && hovered->IsVehicle()) {
          GString255 kill;
          sel->TargetInfoText(&kill, ammo, hovered);
          text(kill.CStr(), immobile ? 52.0f : 39.0f);
        }
        const VehicleServices* target = hovered->IsVehicle() ? hovered->AsVehicle() : nullptr;
        if (active && target != nullptr && target->IsHullDownFrom(*sel)) {
          // The hull-down row steps down from 52 to 65 when the target is immobilized, clear of
          // the kill rating.
          text(TableText(kStrHullDown), immobile ? 65.0f : 52.0f);
        }
        result = Percent(kStrHit, sel->HitChance(ammo, 0, hovered, 0, 0));
      }
    }
  }
  // An empty result adds no row at 26.
  if (!result.empty()) text(result, 26.0f);
  const VehicleServices* hoveredVehicle = hovered->IsVehicle() ? hovered->AsVehicle() : nullptr;
  // The immobilized line needs an active target identified above level 3, and is never shown for
  // an emplacement.
  if (active && immobile && hovered->identificationLevel > 3 &&
      !(hoveredVehicle != nullptr && hoveredVehicle->IsEmplacement())) {
    text(TableText(kStrImmobilized), 39.0f);
  }
}

// KeepInView lifts a label that would run past the view's bottom. With height 480 the lowest line
// may sit at 475; a block whose lowest line is at 490 moves up by 15, every line alike.
void OrderOverlay::KeepInView(Battle& battle, const std::vector<size_t>& block) {
  int32_t width = 0, height = 0;
  battle.GetBattlefieldViewSize(width, height);
  // An empty block returns here, so the maximum below always starts from a real line's y.
  if (height <= 0 || block.empty()) return;
  // The view draws a text below its bottom on its last row, so the lines of a label that ran
  // past it would all pile up there: the label is lifted as a whole instead, its lowest line
  // kept clear of the bottom by the letters' descent and their shadow.
  constexpr int32_t kBottomMargin = 5;
  int32_t lowest = INT32_MIN;
  for (size_t i : block) lowest = std::max(lowest, texts[i].y);
  const int32_t overflow = lowest - (height - kBottomMargin);
  if (overflow <= 0) return;
  for (size_t i : block) texts[i].y -= overflow;
}

void OrderOverlay::WaypointPass(Battle& battle, bool placing, const Projector& project) {
  Unit* sel = battle.selectedUnit;
  Map* map = battle.map;
  if (sel == nullptr || map == nullptr) return;
  const OrderState& state = map->orders;
  const float z = map->ElevationAt(state.pickX, state.pickY);
  // Only a move pick records the leg preview; a waypoint drag leaves the leg fields as they were.
  if (placing) {
    legUnit = sel;
    legCode = state.pendingMoveCode;
    legX = state.pickX, legY = state.pickY, legZ = z;
  }
  float ax = state.pickX, ay = state.pickY, az = z;
  std::string label;
  // Over a unit, the label marks boarding and stands at the unit rather than at the picked point.
  if (const auto* hovered = UnitOfView(state.hovered)) {
    ax = hovered->x, ay = hovered->y, az = hovered->GetBaseHeight();
    label = TableText(kStrEmbark);
  } else {
    label = TerrainTextAt(*sel, state.pickX, state.pickY, true);
  }
  float sx = 0.0f, sy = 0.0f;
  // The label sits 8 pixels above its point and is dropped when the point is behind the camera.
  if (project(ax, ay, az, sx, sy)) AddText(std::move(label), sx, sy - 8.0f, 130, 255, 255);
}

void OrderOverlay::SetupPass(Battle& battle, int32_t inputMode, const Projector& project) {
  Unit* sel = battle.selectedUnit;
  Map* map = battle.map;
  if (sel == nullptr || map == nullptr) return;
  const OrderState& state = map->orders;
  auto* hovered = UnitOfView(state.hovered);
  const bool placing = inputMode == kPlacePick;
  float tx = state.pickX, ty = state.pickY, tz = map->ElevationAt(state.pickX, state.pickY);
  int32_t style = inputMode == kFlagPick ? kStyleFlag : kStyleFacing;
  std::string label;
  if (placing) {
    if (hovered != nullptr) tx = hovered->x, ty = hovered->y, tz = hovered->GetBaseHeight();
    // Only a vehicle under the pointer is offered as the carrier to board.
    Unit* carrier = hovered != nullptr && hovered->IsVehicle() ? hovered : nullptr;
    // The check uses the picked ground point even when the line's end has moved to the hovered
    // unit.
    style = sel->CanPlaceAt(state.pickX, state.pickY, carrier) ? kStylePlaceAllowed : kStylePlaceRefused;
    // Here hidden is false, so the terrain text does not pass over undiscovered craters.
    label = hovered != nullptr ? TableText(kStrEmbark) : TerrainTextAt(*sel, state.pickX, state.pickY, false);
  } else {
    label = TableText(inputMode == kFlagPick ? kStrClickNearFlag : kStrRotate);
  }
  AddLine(style, false, state.originX, state.originY, state.originHeight, tx, ty, tz);
  float sx = 0.0f, sy = 0.0f;
  // The projector's answer is not checked: the label is added even for a point behind the camera.
  project(tx, ty, tz, sx, sy);
  AddText(std::move(label), sx, sy - 8.0f, 255, 255, 255);
}

void OrderOverlay::Draw(Map& map, MapView& view) const {
  DrawLines(map);
  view.DrawOverlayTexts(texts);
}

void OrderOverlay::DrawLines(Map& map) const {
  // The recorded leg's preview is drawn before the lines, through the unit that owns it.
  if (legUnit != nullptr) legUnit->DrawOrderPreview(legX, legY, legZ, legCode);
  for (const Line& line : lines) {
    // A non-negative style draws textured through the map; otherwise the line's own colour goes to
    // the 3-D device first.
    const bool textured = line.style >= 0;
    if (textured) map.SetLineStyle(line.style);
    else if (gGraph3D != nullptr) gGraph3D->SetColor(line.r, line.g, line.b);
    map.DrawTerrainLine(textured, line.wide, line.x0, line.y0, line.z0, line.x1, line.y1, line.z1);
  }
}
