/*
 * Serves the game date and the operation from the battle in play, and makes and dresses the crews'
 * soldier figures through the infantry code; the header holds the rest of the headless host.
 */
#include "game/battle/HeadlessHost.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleBase.h"
#include "game/battle/Campaign.h"
#include "game/units/infantry/CrewFigure.h"
#include "game/units/infantry/Infantry.h"

int32_t HeadlessHost::GetGameDate() const {
  const BattleBase* base = inPlay_.BaseForUnits();
  // With no battle base for units in play, a fixed default date stands in.
  return base != nullptr ? base->GetDate() : 4406;
}

MapBattleServices* HeadlessHost::GetOperation() { return inPlay_.CurrentOperation(); }

GObject* HeadlessHost::NewFigurePrototype(int32_t variant) { return NewCrewFigure(variant); }

void HeadlessHost::PrepareFigureAppearance(GObject* figure) {
  if (auto* unit = UnitOfObject(figure)) unit->PrepareAppearance();
}

void HeadlessHost::ReleaseFigureAppearance(GObject* figure) {
  if (auto* unit = UnitOfObject(figure)) unit->ReleaseAppearance();
}
