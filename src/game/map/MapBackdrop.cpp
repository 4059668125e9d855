// What lies around the playable map: the sky walls, the ground plane below the lowest
// terrain, the marker far past the north edge, the skirts that close the terrain at the edges
// the eye looks past, and the bands of each side's exit edge.
#include "framework/core/Quorl.h"
#include "framework/media/GGraph3D.h"
#include "game/map/Map.h"
#include "game/map/MapAppServices.h"
#include "game/map/MapBattleServices.h"

namespace {

constexpr float kBackdropHalf = 9999.0f;  // the sky box and the ground plane, metres
constexpr float kSkyTop = 4200.0f;
constexpr float kExitBandWidth = 13.0f;
// The ground plane repeats its texture every 80 m from the map's corner, as the terrain does
// (four tiles to a repeat), the quads round an open map rectangle and the aprons under the
// map's edges alike, so that they meet without a seam and look like the map's own ground.
float GroundU(float metres) { return metres * (1.0f / 80.0f); }
// How far out an apron under the map's edge reaches the ground plane.
constexpr float kApronWidth = 60.0f;

}  // namespace

void Map::DrawBackdrop() {
  GGraph3D* g = gGraph3D;
  if (g == nullptr) return;
  const float floor = size.heightScale * -3.0f - 1.0f;
  const float w = size.worldWidth;
  const float d = size.worldHeight;
  const int32_t level = GetViewLevel();
  g->SetBackfaceCulling(false);
  g->SetNoZWrite(true);
  // The sky and the ground plane lie behind everything and the frame starts over its last
  // picture: a transparent texel in either would leave that picture's pixel standing.
  g->SetOpaque(true);

  // The sky walls: up to level 3, and at level 4 while the blend from level 3 runs.
  if (level < 4 || (level == 4 && frame.levelBlend != 0.0f && frame.previousLevel == 3)) {
    BindSlot(Slot::kSky);
    constexpr float k = kBackdropHalf;
    // The corners round the box; each wall runs from its left corner (u 1) to its right (u 0)
    // as seen from inside.
    const float corners[5][2] = {{-k, k}, {k, k}, {k, -k}, {-k, -k}, {-k, k}};
    for (int32_t n = 0; n < 4; ++n) {
      const float* a = corners[n];
      const float* b = corners[n + 1];
      g->DrawTexturedQuad(a[0], a[1], floor, 1.0f, 0.01f, a[0], a[1], kSkyTop, 1.0f, 1.0f, b[0], b[1], kSkyTop, 0.0f,
                          1.0f, b[0], b[1], floor, 0.0f, 0.01f);
    }
  }

  // The ground plane: whole, or with the map rectangle left open when the horizon is unlimited.
  BindSlot(Slot::kSingles);
  auto groundQuad = [g, floor](float x0, float y0, float x1, float y1) {
    const float u0 = GroundU(x0);
    const float v0 = GroundU(y0);
    const float u1 = GroundU(x1);
    const float v1 = GroundU(y1);
    g->DrawTexturedQuad(x0, y0, floor, u0, v0, x0, y1, floor, u0, v1, x1, y1, floor, u1, v1, x1, y0, floor, u1, v0);
  };
  constexpr float k = kBackdropHalf;
  if (FrameOption(9) != 0) {
    groundQuad(-k, -k, k, k);
  } else {
    groundQuad(-k, -k, k, 0.0f);
    groundQuad(-k, d, k, k);
    groundQuad(-k, 0.0f, 0.0f, d);
    groundQuad(w, 0.0f, k, d);
  }
  g->SetOpaque(false);
  g->SetNoZWrite(false);
  g->SetBackfaceCulling(true);
  if (g->IsPickMode()) return;

  // The marker far past the north edge: standing at low levels, lying flat from high up.
  const bool fog = g->SetFog(false);
  g->SetBackfaceCulling(false);
  BindSlot(Slot::kTexture10049);
  const float mx = w * 0.5f;
  if (level < 4) {
    const float y = d + 500.0f;
    g->DrawTexturedQuad(mx - 12.0f, y, 10.0f, 0.0f, 0.0f, mx - 12.0f, y, 58.0f, 0.0f, 1.0f, mx + 12.0f, y, 58.0f, 1.0f,
                        1.0f, mx + 12.0f, y, 10.0f, 1.0f, 0.0f);
  } else {
    g->DrawTexturedQuad(mx - 12.0f, d + 50.0f, 1.0f, 0.0f, 0.0f, mx - 12.0f, d + 74.0f, 1.0f, 0.0f, 1.0f, mx + 12.0f,
                        d + 74.0f, 1.0f, 1.0f, 1.0f, mx + 12.0f, d + 50.0f, 1.0f, 1.0f, 0.0f);
  }
  g->SetBackfaceCulling(true);
  g->SetFog(fog);

  // The skirts under the edges the eye stands beyond (or within 2 m of): aprons of the ground
  // texture falling from the edge's heights to the plane, so that the map's side reads as a bank
  // of the same ground rather than a wall.
  BindSlot(Slot::kSingles);
  const MapGrid<float>& V = terrain.vertexHeight;
  const int32_t tx = size.tilesX;
  const int32_t ty = size.tilesY;
  // From the edge point (x, y) at height z out by (ox, oy) to the floor.
  auto apron = [g, floor](float xa, float ya, float za, float xb, float yb, float zb, float ox, float oy) {
    g->DrawTexturedQuad(xa, ya, za, GroundU(xa), GroundU(ya), xa + ox, ya + oy, floor,
                        GroundU(xa + ox), GroundU(ya + oy), xb + ox, yb + oy, floor,
                        GroundU(xb + ox), GroundU(yb + oy), xb, yb, zb, GroundU(xb),
                        GroundU(yb));
  };
  auto skirtAlongY = [&](int32_t column, float x, float out) {
    for (int32_t j = ty - 1; j >= 0; --j) {
      const float y0 = static_cast<float>(j) * kTileSize;
      apron(x, y0, V.GetOr(column, j, floor), x, y0 + kTileSize, V.GetOr(column, j + 1, floor), out, 0.0f);
    }
  };
  auto skirtAlongX = [&](int32_t row, float y, float out) {
    for (int32_t i = tx - 1; i >= 0; --i) {
      const float x0 = static_cast<float>(i) * kTileSize;
      apron(x0, y, V.GetOr(i, row, floor), x0 + kTileSize, y, V.GetOr(i + 1, row, floor), 0.0f, out);
    }
  };
  // The corner between two aprons: from the corner point down to the floor's square beyond it.
  auto corner = [&](int32_t column, int32_t row, float sx, float sy) {
    const float x = static_cast<float>(column) * kTileSize;
    const float y = static_cast<float>(row) * kTileSize;
    const float z = V.GetOr(column, row, floor);
    g->DrawTexturedQuad(x, y, z, GroundU(x), GroundU(y), x + sx * kApronWidth, y, floor,
                        GroundU(x + sx * kApronWidth), GroundU(y), x + sx * kApronWidth,
                        y + sy * kApronWidth, floor, GroundU(x + sx * kApronWidth),
                        GroundU(y + sy * kApronWidth), x, y + sy * kApronWidth, floor, GroundU(x),
                        GroundU(y + sy * kApronWidth));
  };
  // Seen from outside the map: both faces count.
  g->SetBackfaceCulling(false);
  const bool west = frame.eyeX < 2.0f;
  const bool east = frame.eyeX > w - 2.0f;
  const bool south = frame.eyeY < 2.0f;
  const bool north = frame.eyeY > d - 2.0f;
  if (west) skirtAlongY(0, 0.0f, -kApronWidth);
  if (east) skirtAlongY(tx, w, kApronWidth);
  if (south) skirtAlongX(0, 0.0f, -kApronWidth);
  if (north) skirtAlongX(ty, d, kApronWidth);
  if (west || south) corner(0, 0, -1.0f, -1.0f);
  if (west || north) corner(0, ty, -1.0f, 1.0f);
  if (east || south) corner(tx, 0, 1.0f, -1.0f);
  if (east || north) corner(tx, ty, 1.0f, 1.0f);
  g->SetBackfaceCulling(true);

  // The exit bands, own side's first.
  if (FrameOption(43) == 0 || app_->IsEditorOpen()) return;
  const MapBattleServices* battle = app_->GetBattleOrOperation();
  if (battle == nullptr) return;
  const int32_t side = app_->GetCurrentSide() == 1 ? 1 : 0;
  if (battle->HasExitZone(side)) DrawExitZone(battle->GetExitEdge(side), true);
  if (battle->HasExitZone(1 - side)) DrawExitZone(battle->GetExitEdge(1 - side), false);
}

void Map::DrawExitZone(int32_t edge, bool ownSide) {
  if (edge < 0 || edge > 3) FatalError(__LINE__, "Map");
  GGraph3D* g = gGraph3D;
  if (g == nullptr) return;
  const float base = terrain.edgeMinHeight[edge];
  float inner = base;
  float outer = base + 13.0f;
  if (GetViewLevel() >= 4) inner = outer = base + 0.5f;
  BindSlot(Slot::kExtraEffects + (ownSide ? 0 : 1));
  const bool culling = g->IsBackfaceCulling();
  g->SetBackfaceCulling(false);
  const float w = size.worldWidth;
  const float d = size.worldHeight;
  constexpr float b = kExitBandWidth;
  // One repeat of the texture per 40 m along the edge; v from 0 at the map to 1 outside.
  const float u = (edge == 0 || edge == 2 ? d : w) * 0.5f * 0.05f;
  switch (edge) {
    case 0:
      g->DrawTexturedQuad(0.0f, 0.0f, inner, 0.0f, 0.0f, -b, 0.0f, outer, 0.0f, 1.0f, -b, d, outer, u, 1.0f, 0.0f, d,
                          inner, u, 0.0f);
      break;
    case 1:
      g->DrawTexturedQuad(0.0f, d, inner, 0.0f, 0.0f, 0.0f, d + b, outer, 0.0f, 1.0f, w, d + b, outer, u, 1.0f, w, d,
                          inner, u, 0.0f);
      break;
    case 2:
      g->DrawTexturedQuad(w, 0.0f, inner, 0.0f, 0.0f, w + b, 0.0f, outer, 0.0f, 1.0f, w + b, d, outer, u, 1.0f, w, d,
                          inner, u, 0.0f);
      break;
    default:
      g->DrawTexturedQuad(0.0f, 0.0f, inner, 0.0f, 0.0f, 0.0f, -b, outer, 0.0f, 1.0f, w, -b, outer, u, 1.0f, w, 0.0f,
                          inner, u, 0.0f);
      break;
  }
  g->SetBackfaceCulling(culling);
}
