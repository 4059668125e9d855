// Orders given to a selected group: the selected unit leads, the members follow at their
// offsets or take the same order one by one.
#include "framework/core/GErrorLog.h"
#include "game/battle/Battle.h"
#include "game/map/Map.h"
#include "game/units/Unit.h"

void Battle::BeginGroupOrder(int32_t code) {
  Unit* leader = selectedUnit;
  if (leader == nullptr) {
    GErrorLog::LogValue("Group order without a selected unit, code", code);
    return;
  }
  switch (code) {
    case kOrderCancelMoves: case kOrderPause: case kOrderHide: case kOrderCancelTarget: case kOrderButtonUp:
    case kOrderDugIn: case kOrderHoldPlace:
      for (int32_t i = 0; i < UnitCount(); ++i) {
        Unit* unit = UnitAt(i);
        if (!InGroup(*unit) || !unit->CanTakeOrder(code)) continue;
        SelectUnit(unit);
        IssueOrder(code, false);
      }
      return;
    case kOrderFastMove: case kOrderReverse: case kOrderMove: case kOrderHunt: case kOrderSneak: case kOrderCrawl:
    case kOrderRun: case kOrderWithdraw:
      leader->CancelMoveOrders();
      [[fallthrough]];
    case kOrderRotate: case kOrderTarget: case kOrderAmbush: case kOrderSmoke: case kOrderSetupPlace:
    case kOrderSetupFacing:
      groupLeaderX = leader->x;
      groupLeaderY = leader->y;
      groupOrder = 1;
      groupOrderCode = code;
      leaderPointPlaced = 0;
      IssueOrder(code, false);
      return;
    default:
      GErrorLog::LogValue("Group order code no group takes", code);
      return;
  }
}

void Battle::CompleteGroupOrder() {
  groupOrder = 0;
  Unit* leader = selectedUnit;
  if (leader == nullptr || map == nullptr) return;
  const int32_t code = groupOrderCode;
  const bool movement = (code >= kOrderFastMove && code <= kOrderWithdraw) || code == kOrderRotate;
  if (movement && leaderPointPlaced == 0) {
    // The leader's point was refused (water, a building for a vehicle, a withdrawal away from
    // its edge): the members keep the orders they had rather than move nowhere.
    InvalidateInfoPanel();
    return;
  }
  float destX = leader->x;
  float destY = leader->y;
  if (code == kOrderSetupPlace || code == kOrderSetupFacing) {
    destX = map->orders.pickX;
    destY = map->orders.pickY;
  } else if (leader->waypointCount > 0) {
    leader->GetLastWaypoint(destX, destY);
  }
  const float dx = destX - groupLeaderX;
  const float dy = destY - groupLeaderY;
  // A rotation is added after the leader's moves, so it is measured from where those moves end;
  // the members turn at the same offset from the ends of their own paths.
  float turnDx = dx;
  float turnDy = dy;
  if (code == kOrderRotate) {
    float refX = groupLeaderX;
    float refY = groupLeaderY;
    for (int32_t w = leader->waypointCount - 1; w >= 0; --w) {
      const Waypoint& point = leader->WaypointAt(w);
      if (point.moveMode == Waypoint::kRotateTo) continue;
      refX = point.x;
      refY = point.y;
      break;
    }
    turnDx = destX - refX;
    turnDy = destY - refY;
  }
  const bool destinationOnMap = map->IsOnMap(destX, destY);
  Unit* target = leader->target;
  const float areaX = leader->targetX;
  const float areaY = leader->targetY;
  for (int32_t i = UnitCount() - 1; i >= 0; --i) {
    Unit* unit = UnitAt(i);
    if (unit == leader || !InGroup(*unit)) continue;
    switch (code) {
      case kOrderFastMove: case kOrderReverse: case kOrderMove: case kOrderHunt: case kOrderSneak: case kOrderCrawl:
      case kOrderRun: case kOrderWithdraw: case kOrderRotate: {
        int32_t own = code;
        // A member that can withdraw withdraws too, at its own withdrawal pace.
        const bool withdrawing = code == kOrderWithdraw && unit->CanTakeOrder(kOrderWithdraw);
        if (withdrawing) {
          own = unit->GetFastestMoveCode();
        } else if (!leader->IsVehicle() && code == kOrderFastMove && unit->IsVehicle() &&
                   unit->CanTakeOrder(kOrderMove)) {
          own = kOrderMove;
        } else if (!unit->CanTakeOrder(own)) {
          own = kOrderFastMove;
        }
        if (!unit->CanTakeOrder(own)) break;
        float px = unit->x + dx;
        float py = unit->y + dy;
        if (code == kOrderRotate) {
          // As for the leader: a withdrawal is given up, other moves stay and only the old
          // rotation is replaced.
          if (unit->withdraw != 0) unit->CancelMoveOrders();
          else unit->RemoveRotationPoint();
          float baseX = unit->x;
          float baseY = unit->y;
          if (unit->waypointCount > 0) unit->GetLastWaypoint(baseX, baseY);
          px = baseX + turnDx;
          py = baseY + turnDy;
        } else {
          unit->CancelMoveOrders();
        }
        if (map->IsOnMap(px, py) || !destinationOnMap) {
          unit->withdraw = withdrawing ? 1 : 0;
          unit->AddWaypoint(px, py, own, true, false, true, true);
        }
        break;
      }
      case kOrderTarget: case kOrderAmbush: case kOrderSmoke:
        if (unit->CanTakeOrder(code)) unit->SetTarget(target, areaX, areaY, code == kOrderSmoke, false);
        break;
      case kOrderSetupPlace: case kOrderSetupFacing:
        if (unit->CanTakeOrder(code)) unit->PlaceOrFace(unit->x + dx, unit->y + dy, code == kOrderSetupPlace, nullptr);
        break;
      default:
        GErrorLog::LogValue("Group completion for a code no group takes", code);
        return;
    }
  }
  if (code == kOrderSetupPlace) RefreshDerivedValues();
  InvalidateInfoPanel();
}
