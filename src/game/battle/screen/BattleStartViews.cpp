// Each side's start view: where its camera stands when the battlefield first opens for it.
#include <algorithm>
#include <cmath>

#include "game/battle/BattleBase.h"
#include "game/map/Heading.h"
#include "game/map/Map.h"
#include "game/units/Unit.h"

namespace {

constexpr float kDegreesToRadians = 0.017453293f;
// How far behind its unit a start view stands.
constexpr float kBehind = 25.0f;
// How far inside the map's edges a view without a unit stands.
constexpr float kInside = 25.0f;
// How far off the map a view behind a unit may stand.
constexpr float kOffMap = 100.0f;

bool IsZoneOfSide(uint8_t zone, int32_t side) {
  return side == 0 ? zone >= 4 && zone <= 6 : zone >= 1 && zone <= 3;
}

float InsideMap(float value, float extent) {
  const float low = std::min(kInside, extent * 0.5f);
  return std::clamp(value, low, std::max(extent - kInside, low));
}

}  // namespace

// A side without units looks across its own set-up zone towards the map's centre, standing at
// the zone's back; a side without a zone looks in from its corner of the map (the Axis the far
// one). The view stands inside the map either way, so the battlefield opens on ground of its own.
void BattleBase::SetZoneStartView(int32_t side) {
  Map::Cameras& camera = map->camera;
  const float width = map->size.worldWidth;
  const float height = map->size.worldHeight;
  const MapGrid<MapTile>& tiles = map->terrain.tiles;
  int32_t count = 0;
  int32_t x0 = tiles.Width();
  int32_t y0 = tiles.Height();
  int32_t x1 = -1;
  int32_t y1 = -1;
  double sumX = 0.0;
  double sumY = 0.0;
  for (int32_t i = 0; i < tiles.Width(); ++i) {
    for (int32_t j = 0; j < tiles.Height(); ++j) {
      if (!IsZoneOfSide(tiles.At(i, j).zone, side)) continue;
      ++count;
      sumX += i;
      sumY += j;
      x0 = std::min(x0, i);
      y0 = std::min(y0, j);
      x1 = std::max(x1, i);
      y1 = std::max(y1, j);
    }
  }
  float x = side == 0 ? width : 0.0f;
  float y = side == 0 ? height : 0.0f;
  float heading = side == 0 ? 3.9269908f : 0.7853982f;
  if (count > 0) {
    const float cx = (static_cast<float>(sumX / count) + 0.5f) * Map::kTileSize;
    const float cy = (static_cast<float>(sumY / count) + 0.5f) * Map::kTileSize;
    if (std::fabs(width * 0.5f - cx) > 1.0f || std::fabs(height * 0.5f - cy) > 1.0f) {
      heading = HeadingDegrees(width * 0.5f - cx, height * 0.5f - cy) * kDegreesToRadians;
    }
    // Back from the zone's centre by half its depth along the heading.
    const float c = std::cos(heading);
    const float s = std::sin(heading);
    const float back = (std::fabs(c) * static_cast<float>(x1 - x0 + 1) + std::fabs(s) * static_cast<float>(y1 - y0 + 1)) *
                       Map::kTileSize * 0.5f;
    x = cx - back * c;
    y = cy - back * s;
  }
  camera.viewLevel[side] = 2;
  camera.bearing[side] = heading;
  camera.x[side] = InsideMap(x, width);
  camera.y[side] = InsideMap(y, height);
}

const Unit* BattleBase::StartViewUnit(int32_t side) const {
  for (int32_t i = 0; i < UnitCount(); ++i) {
    const Unit* unit = UnitAt(i);
    if (unit != nullptr && unit->GetSideIndex() == side) return unit;
  }
  return nullptr;
}

void BattleBase::SetStartViews() {
  if (map == nullptr) return;
  Map::Cameras& camera = map->camera;
  const float width = map->size.worldWidth;
  const float height = map->size.worldHeight;
  for (int32_t side = 0; side < 2; ++side) {
    // NaN fails every comparison, so a camera holding no number is placed too.
    const bool valid = camera.viewLevel[side] >= 0 && camera.viewLevel[side] <= 7 && camera.x[side] >= -100.0f &&
                       camera.x[side] <= width && camera.y[side] >= -100.0f && camera.y[side] <= height &&
                       std::isfinite(camera.bearing[side]);
    if (valid) continue;
    camera.viewLevel[side] = 2;
    // Behind the first unit, looking towards the map's centre. Units not placed by hand stand
    // along their edge from a corner, so the spot behind them is often just off the map: the
    // view still opens on them, over the ground's apron. Only a unit far off the map leaves
    // its zone's view to serve instead.
    if (const Unit* unit = StartViewUnit(side)) {
      const float heading = HeadingDegrees(width * 0.5f - unit->x, height * 0.5f - unit->y) * kDegreesToRadians;
      const float x = unit->x - kBehind * std::cos(heading);
      const float y = unit->y - kBehind * std::sin(heading);
      if (x >= -kOffMap && x <= width + kOffMap && y >= -kOffMap && y <= height + kOffMap) {
        camera.bearing[side] = heading;
        camera.x[side] = x;
        camera.y[side] = y;
        continue;
      }
    }
    SetZoneStartView(side);
  }
}
