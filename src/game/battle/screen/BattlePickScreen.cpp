// Where a pick shows on the screen: its origin projected through the battlefield view.
#include "framework/ui/GView.h"
#include "game/battle/Battle.h"
#include "game/map/Map.h"
#include "game/map/OrderState.h"

void Battle::ProjectPickOrigin() {
  if (map == nullptr) return;
  OrderState& state = map->orders;
  // The unit's place on the screen: the menu opens there and the line's label is set to
  // its side, also when the unit was selected by a key rather than a click.
  int32_t sx = 0;
  int32_t sy = 0;
  if (map->ProjectOntoView(state.originX, state.originY, state.originHeight, sx, sy)) {
    state.menuX = state.originScreenX = sx;
    state.menuY = state.originScreenY = sy;
  }
}

void Battle::TrackPickWithView() {
  if (map == nullptr) return;
  if (auto* view = dynamic_cast<GView*>(map->display.battleView)) view->BeginTracking();
}
