// Where a pick shows on the screen: its origin projected through the battlefield view.
#include "framework/core/Quorl.h"
#include "framework/media/GGraph3D.h"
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
    return;
  }
  // A unit in front of the camera but outside the view still has a screen point, past the
  // view's edge: the label goes to the side away from it, while the menu keeps its place in
  // the view. Behind the camera the projection is mirrored and no single point tells which
  // side the line comes in from, so the origin stays as it was.
  // (The projection above has set the view's viewport: the battle is drawn in 3-D only.)
  GGraph3D* g = gGraph3D;
  if (dynamic_cast<GView*>(map->display.battleView) == nullptr || g == nullptr) return;
  float cx = state.originX, cy = state.originY, cz = state.originHeight;
  g->TransformToCamera(&cx, &cy, &cz);
  if (!(cz > 0.0f)) return;
  float x = state.originX;
  float y = state.originY;
  g->ProjectToScreen(&x, &y, state.originHeight, false);
  state.originScreenX = TruncateToInt32(x);
  state.originScreenY = TruncateToInt32(y);
}

void Battle::TrackPickWithView() {
  if (map == nullptr) return;
  if (auto* view = dynamic_cast<GView*>(map->display.battleView)) view->BeginTracking();
}
