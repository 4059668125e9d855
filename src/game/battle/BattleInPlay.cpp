/*
 * Picks which battle, base or operation answers the map and the units at each moment. Each setter
 * records its pointer and then hands the units' battle to the services, so they do not answer from
 * a stale one. The order host asks this object for the battle and operation on every call, so it
 * follows later changes without being told.
 */
#include "game/battle/BattleInPlay.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleOrderHost.h"
#include "game/battle/Campaign.h"

namespace {

// The order host of the battle and the operation in play.
class InPlayOrderHost final : public BattleOrderHost {
 public:
  // Only a reference is kept; the host lives in this object's own member, so it cannot outlive it.
  explicit InPlayOrderHost(const BattleInPlay& inPlay) : inPlay_(inPlay) {}

 protected:
  Battle* OrderBattle() const override { return inPlay_.GetBattle(); }
  Campaign* OrderCampaign() const override { return inPlay_.GetCampaign(); }

 private:
  const BattleInPlay& inPlay_;
};

}  // namespace

BattleInPlay::BattleInPlay(MapAppServices& app, const SquadNaming* naming)
    : services_(app, *this, naming), orders_(std::make_unique<InPlayOrderHost>(*this)) {}

BattleInPlay::~BattleInPlay() = default;

void BattleInPlay::SetBattle(Battle* battle) {
  battle_ = battle;
  HandOverBattle();
}

void BattleInPlay::ReadBattle(Battle* battle) {
  reading_ = battle;
  readingBattle_ = battle;
  HandOverBattle();
}

void BattleInPlay::ReadOperation(Campaign* operation) {
  readingOperation_ = operation;
  // A battle read before it stays the base its units stand in.
  if (reading_ != nullptr) return;
  reading_ = operation;
  readingBattle_ = nullptr;
  HandOverBattle();
}

void BattleInPlay::ServeOperation(bool on) {
  serving_ = on;
  HandOverBattle();
}

MapBattleServices* BattleInPlay::GetBattleOrOperation() const {
  if (reading_ != nullptr) return reading_;
  if (serving_ && operation_ != nullptr) return operation_;
  if (battle_ != nullptr) return battle_;
  return operation_;
}

Battle* BattleInPlay::BattleForUnits() const {
  if (reading_ != nullptr) return readingBattle_;
  // While the operation is served, units get no battle even if one is still set.
  return serving_ ? nullptr : battle_;
}

const BattleBase* BattleInPlay::BaseForUnits() const {
  if (reading_ != nullptr) return reading_;
  return serving_ ? nullptr : battle_;
}
