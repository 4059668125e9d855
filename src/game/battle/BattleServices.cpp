/*
 * Answers the map's battle queries by passing them on to the battle in play, the application or
 * the squad naming, adding only null fallbacks.
 */
#include "game/battle/BattleServices.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleInPlay.h"
#include "game/battle/Campaign.h"
#include "game/battle/SquadNaming.h"
#include "game/map/MapAppServices.h"

MapBattleServices* BattleServices::GetBattleOrOperation() { return inPlay_.GetBattleOrOperation(); }

MapBattleServices* BattleServices::GetOperation() { return inPlay_.CurrentOperation(); }

bool BattleServices::IsEditorOpen() const { return app_.IsEditorOpen(); }

// With no naming object the suffix counts as shown.
bool BattleServices::IsSquadSuffixHidden() const { return naming_ != nullptr && naming_->IsSquadSuffixHidden(); }

int32_t BattleServices::GetComputerBonus() const {
  // The battle holding the units takes precedence; without it the running operation's bonus is
  // used, and with neither the bonus is 0.
  if (const Battle* battle = BattleForUnits()) return battle->computerBonus;
  const Campaign* operation = inPlay_.CurrentOperation();
  return operation != nullptr ? operation->computerBonus : 0;
}
