/*
 * Answers the units' questions from the battle and campaign that the derived class names through
 * OrderBattle and OrderCampaign, asked again on each call, so every query has a fixed answer for
 * when either is null. Selection and display work goes to the battle, and operation data is read
 * from the campaign. Side indices handed to either are cut to their low bit, so 2 acts as 0 and 3
 * as 1.
 */
#include "game/battle/BattleOrderHost.h"

#include "game/battle/Battle.h"
#include "game/battle/Campaign.h"
#include "game/battle/VictoryFlag.h"
#include "game/map/Map.h"
#include "game/units/Unit.h"

BattleOrderHost::~BattleOrderHost() {
  // Only crews that AddUnit kept while no battle was in play are deleted here.
  for (Unit* crew : strayCrews_) delete crew;
}

int32_t BattleOrderHost::GetSelectedWaypoint() const {
  const Battle* battle = OrderBattle();
  return battle != nullptr ? battle->selectedWaypoint : -1;
}

void BattleOrderHost::SetSelectedWaypoint(int32_t index) {
  if (Battle* battle = OrderBattle()) battle->SetSelectedWaypoint(index);
}

void BattleOrderHost::ClearSelectedWaypoint() {
  if (Battle* battle = OrderBattle()) battle->SetSelectedWaypoint(-1);
}

int32_t BattleOrderHost::GetHomeEdge(int32_t sideIndex) const {
  const Battle* battle = OrderBattle();
  // With no battle the base class's answer stands.
  return battle != nullptr ? battle->FindEdgeOfSide(sideIndex & 1) : UnitOrderHost::GetHomeEdge(sideIndex);
}

int32_t BattleOrderHost::GetOperationBattleNumber() const {
  const Campaign* operation = OrderCampaign();
  // Outside an operation every battle counts as the first, so IsLaterOperationBattle stays false.
  return operation != nullptr ? operation->currentTurn : 1;
}

int32_t BattleOrderHost::GetSupplySetting(int32_t sideIndex) const {
  const Campaign* operation = OrderCampaign();
  return operation != nullptr ? operation->supply[sideIndex & 1] : 0;
}

Map* BattleOrderHost::GetOperationMap() {
  Campaign* operation = OrderCampaign();
  return operation != nullptr ? operation->map : nullptr;
}

void BattleOrderHost::Deselect(const Unit& unit) {
  Battle* battle = OrderBattle();
  if (battle != nullptr && battle->selectedUnit == &unit) battle->SelectUnit(nullptr);
}

void BattleOrderHost::AddUnit(Unit* unit) {
  if (unit == nullptr) return;
  // A null crew is dropped; with no battle the host keeps the crew until its destructor.
  if (Battle* battle = OrderBattle()) battle->AddUnitLater(unit);
  else strayCrews_.push_back(unit);
}

bool BattleOrderHost::IsQuiet() const {
  const Battle* battle = OrderBattle();
  return battle != nullptr && (battle->planningComputer != 0 || battle->computingAction != 0);
}

bool BattleOrderHost::IsOrderNotification() const {
  const Battle* battle = OrderBattle();
  return battle != nullptr && battle->computingAction != 0;
}

int32_t BattleOrderHost::GetAttackingSide() const {
  const Campaign* operation = OrderCampaign();
  // An attacker outside 0..1 gives -1, as does no campaign.
  if (operation == nullptr || operation->attacker < 0 || operation->attacker > 1) return -1;
  return 1 - operation->attacker;  // the side byte: 1 Axis, 0 Allied
}

int32_t BattleOrderHost::GetAdvanceEdge() const {
  const Campaign* operation = OrderCampaign();
  return operation != nullptr ? operation->attackerEdge : 0;
}

bool BattleOrderHost::GetSetupOrderFlag(int32_t code) const {
  const Battle* battle = OrderBattle();
  if (battle == nullptr) return false;
  if (code == kOrderDugIn) return battle->mayDigIn != 0;
  if (code == kOrderFlagPick) return battle->autoObjective != 0;
  return false;
}

int32_t BattleOrderHost::GetPhaseSide() const {
  const Battle* battle = OrderBattle();
  // Any attacker value outside 0..1 counts as 2, as no battle does.
  return battle != nullptr && battle->attacker >= 0 && battle->attacker <= 1 ? battle->attacker : 2;
}

// The unit is ignored: the answer is the same for every unit.
bool BattleOrderHost::GroupHasFlaggedEntry(const Unit& /*unit*/) const {
  const Battle* battle = OrderBattle();
  if (battle == nullptr) return false;
  for (int32_t i = 0; i < battle->flags.Count(); ++i) {
    if (battle->FlagAt(i)->dynamic != 0) return true;
  }
  return false;
}

bool BattleOrderHost::IsExitFor(int32_t sideIndex, float px, float py) const {
  const Battle* battle = OrderBattle();
  // The side is flipped on the way in: index 0 or 2 asks about side 1, an odd index about side 0.
  return battle != nullptr && battle->IsExitEdgeForSide(px, py, (sideIndex & 1) == 0 ? 1 : 0);
}

bool BattleOrderHost::IsOwnEdgeFor(int32_t sideIndex, float px, float py) const {
  const Battle* battle = OrderBattle();
  return battle != nullptr && battle->IsOwnEdge(px, py, (sideIndex & 1) == 0 ? 1 : 0);
}

void BattleOrderHost::ReviewCommandingLeaders() {
  if (Battle* battle = OrderBattle()) battle->RefreshUnitDisplays();
}
