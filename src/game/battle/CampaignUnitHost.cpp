/*
 * Builds the between-battle host, installs it and its null screen in the units' context for its
 * lifetime, and collects bailed-out crews for the operation to take or for itself to delete.
 */
#include "game/battle/CampaignUnitHost.h"

#include <utility>

#include "game/battle/Campaign.h"
#include "game/units/Unit.h"

CampaignUnitHost::CampaignUnitHost(Campaign& campaign, Battle* battle) : campaign_(campaign), battle_(battle) {
  context_.emplace(UnitContext{.orders = this, .screen = &screen_});
}

CampaignUnitHost::~CampaignUnitHost() {
  // The scope ends first, so the units' context stops pointing at this host before its members go.
  context_.reset();
  // Crews nobody took are the host's to delete.
  for (Unit* unit : crews_) delete unit;
}

// std::exchange leaves crews_ empty, so the destructor deletes none of the units handed over, and
// a second call returns an empty vector.
std::vector<Unit*> CampaignUnitHost::TakeCrews() { return std::exchange(crews_, {}); }
