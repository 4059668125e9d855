// The camera, the selection and the small questions drawing asks of the map: the view state
// of blocks and footprints, texture indices of tiles, the tint of water textures and the
// apparent size of things at a distance.
#include <algorithm>
#include <cmath>

#include "framework/core/GErrorLog.h"
#include "framework/core/GMath.h"
#include "framework/core/GRandom.h"
#include "framework/core/Quorl.h"
#include "framework/media/GBoundingBox.h"
#include "framework/media/GGraph3D.h"
#include "framework/ui/GView.h"
#include "framework/kernel/GKernel.h"
#include "framework/ui/GViewHost.h"
#include "game/map/BattlefieldScreen.h"
#include "game/map/Heading.h"
#include "game/map/Map.h"
#include "game/map/MapAppServices.h"
#include "game/map/MapBattleServices.h"
#include "game/map/MapCameraTables.h"
#include "game/map/MapUnitView.h"
#include "game/map/OrderState.h"

namespace {

// A 1024-pixel screen shows a thing of 20 units at 1 m: the screen width over 51.2.
constexpr float kApparentSizeDivisor = 51.2f;
// The edge of a view-culling block in metres; FootprintViewState and UpdateViewCulling turn world
// positions into block indices with it, while BlockViewState turns tile indices into blocks by
// dividing by 4.
constexpr float kBlockSize = 80.0f;

// Any side other than 1 counts as side 0, so the per-side camera arrays are only ever indexed with
// 0 or 1.
int32_t SideIndex(const MapAppServices& app) { return app.GetCurrentSide() == 1 ? 1 : 0; }

}  // namespace

// Choosing the unit already selected, or a unit identified below level 2, clears the selection
// instead, so a second click on the same unit toggles it off.
void Map::SelectUnit(MapUnitView* unit) {
  if (unit == camera.selectedUnit || (unit != nullptr && unit->GetIdentificationLevel() < 2)) unit = nullptr;
  camera.selectedUnit = unit;
  Invalidate();
  app_->Battlefield().RefreshBattleScreen();
}

// When the renderer projects the point onto the screen, nothing moves. Otherwise, at levels up to
// 3 the camera turns in place towards the point, and at higher levels it moves over the point and
// keeps its bearing.
void Map::AimCamera(float x, float y) {
  const float z = ElevationAt(x, y);
  float sx = x;
  float sy = y;
  if (gGraph3D != nullptr && gGraph3D->ProjectToScreen(&sx, &sy, z, false)) return;
  const int32_t side = SideIndex(*app_);
  if (camera.viewLevel[side] <= 3) {
    camera.bearing[side] = HeadingDegrees(x - camera.x[side], y - camera.y[side]) * GMath::kRadiansPerDegree;
  } else {
    camera.x[side] = x;
    camera.y[side] = y;
  }
  Invalidate();
  app_->Battlefield().RefreshBattleScreen();
}

// The view's viewport is set before projecting so that the renderer maps through this view. The
// screen position is truncated to whole pixels, and it is written only when every check and the
// projection succeed.
bool Map::ProjectOntoView(float x, float y, float z, int32_t& screenX, int32_t& screenY) {
  auto* view = dynamic_cast<GView*>(display.battleView);
  GGraph3D* g = gGraph3D;
  if (view == nullptr || g == nullptr || GViewHost::Current() == nullptr || !GViewHost::Current()->Is3D()) return false;
  view->SetRendererViewport();
  if (!g->ProjectToScreen(&x, &y, z, false)) return false;
  screenX = static_cast<int32_t>(x);
  screenY = static_cast<int32_t>(y);
  return true;
}

// Projects the selected unit's ground point. If the projection fails, the menu keeps its last
// position.
void Map::PlaceOrdersMenuAtSelectedUnit() {
  MapBattleServices* battle = app_->GetBattleOrOperation();
  const MapUnitView* unit = battle != nullptr ? battle->GetSelectedUnit() : nullptr;
  if (unit == nullptr) return;
  int32_t sx = 0;
  int32_t sy = 0;
  if (ProjectOntoView(unit->GetX(), unit->GetY(), ElevationAt(unit->GetX(), unit->GetY()), sx, sy)) {
    orders.menuX = sx;
    orders.menuY = sy;
  }
}

// The kernel's tracker is cleared when a kernel exists; otherwise the current view host's tracker
// is set to null.
void Map::ReleaseMouseTracker() {
  if (gKernel != nullptr) gKernel->ClearMouseTracker();
  else if (GViewHost* host = GViewHost::Current()) host->SetMouseTracker(nullptr);
}

// The first key opens the orders menu at the selected unit. Later keys go to the open menu, and a
// key it refuses closes it with a beep, so the next key opens it afresh.
void Map::OrdersMenuKey(int32_t key) {
  MapBattleServices* battle = app_->GetBattleOrOperation();
  if (battle == nullptr || battle->GetSelectedUnit() == nullptr) {
    // A key press with nothing selected: no menu to open.
    app_->Battlefield().Beep();
    return;
  }
  if (camera.openMenu == nullptr) {
    PlaceOrdersMenuAtSelectedUnit();
    camera.openMenu = app_->OpenUnitOrdersMenu(false);
  } else if (!app_->OrdersMenuTakesKey(camera.openMenu, key)) {
    app_->Battlefield().Beep();
    SafeDelete(camera.openMenu);
  }
}

void Map::SetViewVisible(bool visible) {
  if (auto* view = dynamic_cast<GView*>(display.battleView)) view->SetVisible(visible ? 1 : 0);
}

// Stores the moving corner (index 1) of the selection box, truncated to whole pixels, and switches
// input and the battle into box dragging.
void Map::SetSelectionCorner(float x, float y) {
  camera.selectionCorners[1][0] = static_cast<int32_t>(x);
  camera.selectionCorners[1][1] = static_cast<int32_t>(y);
  app_->SetInputMode(InputModes::kSelectionDrag);
  if (MapBattleServices* battle = app_->GetBattleOrOperation()) battle->SetSelectionDrag(true);
}

// Orders the two corners as left, top, right, bottom whatever way the drag ran: corners (100, 50)
// and (40, 90) give {40, 50, 100, 90}.
void Map::GetSelectionRect(int32_t rect[4]) const {
  const int32_t(&c)[2][2] = camera.selectionCorners;
  rect[0] = std::min(c[0][0], c[1][0]);
  rect[1] = std::min(c[0][1], c[1][1]);
  rect[2] = std::max(c[0][0], c[1][0]);
  rect[3] = std::max(c[0][1], c[1][1]);
}

// A block outside the grid reads 0, the state UpdateViewCulling gives a block out of view.
int32_t Map::GetBlockViewState(int32_t blockX, int32_t blockY) const {
  return terrain.blockViewState.GetOr(blockX, blockY, 0);
}

// Negative tiles are turned away before dividing, because integer division truncates towards zero:
// tile -1 would otherwise read block 0.
int32_t Map::BlockViewState(int32_t tileX, int32_t tileY) const {
  if (tileX < 0 || tileY < 0) return 0;
  return GetBlockViewState(tileX / 4, tileY / 4);
}

// Returns 1 (partly visible) when the footprint's blocks disagree or the first one is 1; otherwise
// returns the state they all share. For x = 75 and r = 10 the samples 65, 75 and 85 fall in blocks
// 0, 0 and 1, so two columns are checked.
int32_t Map::FootprintViewState(float x, float y, float r) const {
  // The distinct block indices along one axis, lowest first (at most three).
  auto blocksAlong = [r](float c, int32_t out[3]) {
    const float samples[3] = {c - r, c, c + r};
    int32_t n = 0;
    for (float s : samples) {
      // The cast truncates towards zero, like the division in BlockViewState.
      const auto b = static_cast<int32_t>(s * (1.0f / kBlockSize));
      if (std::find(out, out + n, b) != out + n) continue;
      if (n == 3) FatalError(2469, "Map.cpp");
      out[n++] = b;
    }
    return n;
  };
  int32_t bx[3];
  int32_t by[3];
  const int32_t nx = blocksAlong(x, bx);
  const int32_t ny = blocksAlong(y, by);
  // bx[0] and by[0] hold the block of the lowest sample, c - r, on each axis.
  const int32_t first = GetBlockViewState(bx[0], by[0]);
  if (first == 1) return 1;
  for (int32_t i = 0; i < nx; ++i) {
    for (int32_t j = 0; j < ny; ++j) {
      if (GetBlockViewState(bx[i], by[j]) != first) return 1;
    }
  }
  return first;
}

int32_t Map::GetViewLevel() const { return camera.viewLevel[SideIndex(*app_)]; }

// Layer 0 reads the tile's terrain and layer 1 its road. The result is a base plus the shape, or
// -1 for a type that has no texture. *second receives the bitmap offset, which is non-zero only on
// snow ground. Without a battle the season counts as 1. For example, type 13 in season 3 with
// shape 2 gives 91 + 2 = 93.
int32_t Map::TileTextureIndex(const MapTile& tile, int32_t layer, int32_t* second) const {
  if (layer != 0 && layer != 1) FatalError(2087, "Map.cpp");
  const int32_t type = layer == 0 ? tile.terrain : tile.road;
  const int32_t shape = layer == 0 ? tile.shape : tile.roadShape;
  if (second != nullptr) *second = 0;
  const MapBattleServices* battle = app_->GetBattleOrOperation();
  const int32_t season = battle != nullptr ? battle->GetSeason() : 1;
  if (!IsSnowGround()) {
    int32_t base = -1;
    switch (type) {
      case 8: base = 0; break;
      case 9: base = 13; break;
      case 10: base = 59; break;
      case 11: base = 74; break;
      case 12: base = 28; break;
      case 13: base = season >= 2 ? 91 : 85; break;
      case 14:
      case 15: base = season >= 2 ? 53 : 47; break;
      case 16: base = season == 1 ? 34 : 97; break;
      case 17: base = 79; break;
      case 18: base = 40; break;
      case 19: base = 72; break;
      case 25: base = 41; break;
      case 26: base = 73; break;
      default: return -1;
    }
    return base + shape;
  }
  // Snow ground: many types share the snow pieces, which lie at their own bitmap offset.
  int32_t base = -1;
  int32_t offset = 0;
  switch (type) {
    case 8:
    case 9: base = 13; offset = 217; break;
    case 10: base = 59; offset = 300; break;
    case 11: {
      // Snow-covered paved tiles pick a piece by shape from this table instead of adding the
      // shape, so shapes outside 0..4 are fatal.
      static constexpr int32_t kPavedShapes[5] = {13, 31, 19, 23, 18};
      if (shape < 0 || shape > 4) FatalError(2089, "Map.cpp");
      if (second != nullptr) *second = 217;
      return kPavedShapes[shape];
    }
    case 12: base = 28; break;
    case 13:
    case 14:
    case 15: base = 53; offset = 197; break;
    case 16: base = 97; break;
    case 17: base = 79; offset = 300; break;
    case 18: base = 40; offset = 209; break;
    case 19: base = 72; break;
    case 25:
    case 27: base = 41; offset = 179; break;
    case 26: base = 73; break;
    default: return -1;
  }
  if (second != nullptr) *second = offset;
  return base + shape;
}

// Darkens only kinds 8 and 9 off snow ground, for ground conditions 2 to 5: condition 2 scales the
// colour by 0.9 and condition 5 by 0.6. The old scale goes to previousScale so the caller can
// restore it after drawing; true means a swap took place.
bool Map::TintWaterTexture(float previousScale[3], int32_t kind) const {
  const MapBattleServices* battle = app_->GetBattleOrOperation();
  if (battle == nullptr || gGraph3D == nullptr || IsSnowGround() || (kind != 8 && kind != 9)) return false;
  const int32_t condition = battle->GetGroundCondition();
  if (condition < 2 || condition > 5) return false;
  const float k = 0.9f - static_cast<float>(condition - 2) * 0.1f;
  float scale[3];
  gGraph3D->GetColorScale(scale);
  for (float& s : scale) s *= k;
  gGraph3D->SwapColorScale(scale, previousScale);
  return true;
}

// Out-of-range times return false and leave scale untouched; index 0 is the identity scale.
bool Map::TimeOfDayColorScale(int32_t timeOfDay, float scale[3]) {
  static constexpr float kScales[3][3] = {{1.0f, 1.0f, 1.0f}, {0.81f, 0.78f, 0.75f}, {0.61f, 0.61f, 0.64f}};
  if (timeOfDay < 0 || timeOfDay > 2) return false;
  for (int32_t i = 0; i < 3; ++i) scale[i] = kScales[timeOfDay][i];
  return true;
}

// Daytime (0), which is also the value used without a battle, needs no tint, so nothing is swapped
// and the caller has nothing to restore.
bool Map::TintForTimeOfDay(float previousScale[3]) const {
  const MapBattleServices* battle = app_->GetBattleOrOperation();
  const int32_t timeOfDay = battle != nullptr ? battle->GetTimeOfDay() : 0;
  float scale[3];
  if (timeOfDay == 0 || gGraph3D == nullptr || !TimeOfDayColorScale(timeOfDay, scale)) return false;
  gGraph3D->SwapColorScale(scale, previousScale);
  return true;
}

float Map::PerspectiveScaleAt(float x, float y, float z) const {
  const int32_t side = SideIndex(*app_);
  const float a = -camera.bearing[side];
  float depth = std::fabs((x - camera.x[side]) * std::cos(a) - (y - camera.y[side]) * std::sin(a));
  depth = std::max(depth, std::fabs(camera.height - z));
  const float zoom = camera.zoom > 0.0f ? camera.zoom : 1.0f;
  depth = std::max(depth / zoom, 0.0001f);
  return static_cast<float>(app_->GetScreenWidth()) / kApparentSizeDivisor / depth;
}

// Above level 3 the factor is a flat 0.5. Below that, clamping the scale to [0.024, 0.2] keeps the
// factor between 0.023 / 0.2 = 0.115 for near things and 0.023 / 0.024 ≈ 0.96 for far ones.
float Map::DetailFactorAt(float x, float y) const {
  if (GetViewLevel() > 3) return 0.5f;
  const float s = std::clamp(PerspectiveScaleAt(x, y, 0.0f), 0.024f, 0.2f);
  return 0.023f / s;
}

// The straight-line distance from the camera's ground point at the camera's height. The zoom is
// also reported when the caller asks for it.
float Map::CameraDistance(float x, float y, float z, float* zoom) const {
  const int32_t side = SideIndex(*app_);
  const float dx = x - camera.x[side];
  const float dy = y - camera.y[side];
  const float dz = z - camera.height;
  if (zoom != nullptr) *zoom = camera.zoom;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// ---- The battlefield frame's camera ----

namespace {

namespace T = MapCameraTables;

// The bearing a reset camera takes.
constexpr float kHalfPi = 1.5707963267948966f;

struct OptionRange {
  int32_t index;
  int32_t low;
  int32_t high;
};
// The display options the frame reads and the values each may take.
constexpr OptionRange kFrameOptions[] = {{2, 0, 3}, {3, 0, 1}, {4, 0, 4},  {8, 0, 1},   {9, 0, 4},   {12, 0, 2},
                                         {15, 0, 2}, {16, 0, 1}, {40, -10, 2}, {42, 0, 1}, {43, 0, 1}};

// One line for the run, whichever option first holds a value outside its range.
bool gOptionLogged = false;
// Makes sure the camera reset in SetupCamera logs only once per run.
bool gCameraLogged = false;

// A table value at level v, blended with level p by t while a level change runs.
float Blend(const float* table, int32_t v, int32_t p, float t) {
  // At t = 1 the previous level's value is used whole, and at t = 0 the current one. With table[v]
  // = 10, table[p] = 30 and t = 0.25 the result is 7.5 + 7.5 = 15.
  const float now = table[v];
  if (t == 0.0f) return now;
  return now * (1.0f - t) + table[p] * t;
}

}  // namespace

// Option 41 accepts only 1, 2, 4 or 8; any other value yields 1. A listed option in range is
// returned as is. A switch out of range reads as 1, and any other option is clamped, so option 40
// at -15 gives -10. An index missing from the table is fatal.
int32_t Map::FrameOption(int32_t index) const {
  const int32_t value = app_->GetOption(index);
  int32_t held = 1;
  if (index == 41) {
    if (value == 1 || value == 2 || value == 4 || value == 8) return value;
  } else {
    const OptionRange* range = nullptr;
    for (const OptionRange& r : kFrameOptions) {
      if (r.index == index) range = &r;
    }
    if (range == nullptr) FatalError(__LINE__, "Map");
    if (value >= range->low && value <= range->high) return value;
    if (range->high == 1) return 1;  // a switch: any other value is on
    held = std::clamp(value, range->low, range->high);
  }
  if (!gOptionLogged) {
    gOptionLogged = true;
    GErrorLog::LogValue("Display option out of range, held to it: ", index);
  }
  return held;
}

void Map::SetupCamera() {
  GGraph3D* g = gGraph3D;
  const int32_t side = SideIndex(*app_);
  // A camera never placed, or one holding no number, looks over the map's centre.
  int32_t& level = camera.viewLevel[side];
  // A level outside the tables or a non-finite position or bearing would index or poison every
  // later step, so the camera is replaced before any table is read.
  if (level < 0 || level >= T::kLevels || !std::isfinite(camera.x[side]) || !std::isfinite(camera.y[side]) ||
      !std::isfinite(camera.bearing[side])) {
    if (!gCameraLogged) {
      gCameraLogged = true;
      GErrorLog::LogValue("Camera not set, placed over the map's centre; level was ", level);
    }
    level = 3;
    camera.x[side] = size.worldWidth * 0.5f;
    camera.y[side] = size.worldHeight * 0.5f;
    camera.bearing[side] = kHalfPi;
  }
  const int32_t v = level;
  // Clamped in place because it indexes the level tables here and in DrawUnits.
  frame.previousLevel = std::clamp(frame.previousLevel, 0, T::kLevels - 1);
  const int32_t p = frame.previousLevel;
  // The detail tier selects the row of the per-screen tables, so it is held to their row count.
  const int32_t screen = std::clamp(display.detailTier, 0, T::kScreenClasses - 1);
  float rate = app_->GetFrameRate();
  // A zero, negative or non-numeric frame rate would stall the blend or make it blow up, so 8 is
  // used instead.
  if (!(rate > 0.0f) || !std::isfinite(rate)) rate = 8.0f;
  const auto frameTime = static_cast<float>(std::max(0, app_->GetFrameTime()));

  // A pick frame looks through the camera of the last picture: neither the blend nor the shake
  // moves on, and no new shake is drawn.
  const bool pick = g != nullptr && g->IsPickMode();

  // 1: the level blend runs down over a third of a second.
  if (!std::isfinite(frame.levelBlend)) frame.levelBlend = 0.0f;
  if (frame.levelBlend != 0.0f && !pick) {
    Invalidate();
    // Each frame removes 3 / rate, so at 30 frames a second the blend falls by 0.1 per frame and
    // ends after 10 frames, a third of a second.
    frame.levelBlend -= 3.0f / rate;
    if (frame.levelBlend <= 0.0f) frame.levelBlend = 0.0f;
  }
  // The blend drawn is kept apart from the running one so that a pick frame reuses exactly what
  // the last picture used.
  if (!pick) frame.drawnBlend = frame.levelBlend;
  const float t = std::min(frame.drawnBlend, 1.0f);

  // 2: the shake, from the presentation's own generator.
  float* shake = frame.drawnShake;
  // A pick frame leaves frame.drawnShake as it was, so picking looks through the same jittered
  // camera as the last picture.
  if (pick) {
    // As drawn.
  } else if (FrameOption(8) == 0 || !(frame.shake > 0.0f) || !std::isfinite(frame.shake)) {
    frame.shake = 0.0f;
    std::fill(shake, shake + 4, 0.0f);
  } else {
    GRandom& random = GRandom::Presentation();
    const float k = frame.shake;
    shake[0] = random.RandomFloatTimes(2.0f * k) - k;
    shake[1] = random.RandomFloatTimes(2.0f * k) - k;
    shake[2] = random.RandomFloatTimes(2.0f * k) - k;
    // The pitch jitter is twice as wide as the rest and is not applied at levels 4 and up.
    shake[3] = v < 4 ? (random.RandomFloatTimes(2.0f * k) - k) * 2.0f : 0.0f;
    // The shake decays with frame time and never goes below zero: k = 1 and a frame time of 50
    // leave 1 - 1.15 × 0.06 = 0.931.
    frame.shake = std::max(0.0f, k - (k + 0.15f) * frameTime * 0.0012f);
  }
  const float shakeX = shake[0];
  const float shakeY = shake[1];
  const float shakeH = shake[2];
  float pitchOffset = shake[3];

  // 3: the view lock.
  MapUnitView* locked = camera.selectedUnit;
  // The lock lets go of a unit that is neither alive nor allowed to stay in view, or one that
  // belongs to the other side and is unidentified.
  if (locked != nullptr && !((locked->IsAlive() || locked->CanStayInView()) &&
                             (locked->GetSideIndex() == side || locked->IsIdentified()))) {
    camera.selectedUnit = nullptr;
    locked = nullptr;
  }
  bool vehicleView = false;
  if (locked != nullptr) {
    const float bearing = locked->GetViewFacing() * GMath::kRadiansPerDegree;
    // The camera point sits the follow distance behind the unit along its view facing, so the view
    // looks the way the unit looks.
    const float d = T::kFollowDistance[screen][v];
    const float x = locked->GetX() - std::cos(bearing) * d;
    const float y = locked->GetY() - std::sin(bearing) * d;
    // The map is invalidated only when the locked camera actually moves, so a still unit costs no
    // redraw.
    if (x != camera.x[side] || y != camera.y[side] || bearing != camera.bearing[side]) {
      camera.x[side] = x;
      camera.y[side] = y;
      camera.bearing[side] = bearing;
      Invalidate();
    }
    // At eye level a vehicle lock adds 7 to the pitch; steps 8 and 10 also move the target 1 m
    // ahead and lift the eye.
    if (v == 0 && locked->IsVehicle()) {
      vehicleView = true;
      pitchOffset += 7.0f;
    }
  }

  // 4: the far plane, from the map's diagonal, never below the eye and within the horizon.
  float farPlane = std::sqrt(size.worldWidth * size.worldWidth + size.worldHeight * size.worldHeight) + 800.0f;
  // While blending down from a higher level, the far plane must still cover the higher eye of the
  // previous level.
  const int32_t q = t != 0.0f && p > v ? p : v;
  farPlane = std::max(farPlane, T::kEyeHeight[q] * 1.1f);
  const int32_t horizon = FrameOption(9);
  // Horizon settings 1 to 4 cut the far plane to between 1000 and 2500 m, but only below level 4;
  // setting 0 leaves the full distance.
  if (v < 4 && horizon != 0) farPlane = std::min(farPlane, static_cast<float>(horizon + 1) * 500.0f);

  // 5: the near plane; a dip at eye level brings it closer.
  const int32_t dip = FrameOption(40);
  float nearPlane = T::kNear[v];
  // Each step of negative dip brings the near plane 0.3 m closer at eye level, but never closer
  // than 1 m.
  if (v == 0 && dip < 0) nearPlane = std::max(nearPlane + static_cast<float>(dip) * 0.3f, 1.0f);
  // The same weighting as Blend, applied after the dip so the dip fades out as the blend runs.
  if (t != 0.0f) nearPlane = T::kNear[p] * t + (1.0f - t) * nearPlane;

  // 6: the field of view, narrowed by the zoom.
  const int32_t zoom = FrameOption(41);
  // The zoom (1, 2, 4 or 8) divides the field of view directly.
  camera.zoom = static_cast<float>(zoom);
  frame.fieldOfView = Blend(T::kFieldOfView[screen], v, p, t) / static_cast<float>(zoom);
  frame.nearPlane = nearPlane;
  frame.farPlane = farPlane;
  app_->Battlefield().SetBattlefieldProjection(frame.fieldOfView, nearPlane, farPlane);

  // 7: the pitch.
  float pitch = Blend(T::kPitch[screen], v, p, t);
  if (v < 4) {
    // Each dip step lowers the pitch by 3.5. Zooms 2, 4 and 8 take the zoom pitch drop columns 0,
    // 1 and 2.
    pitch -= static_cast<float>(dip) * 3.5f;
    if (zoom > 1) pitch -= T::kZoomPitchDrop[v][zoom == 2 ? 0 : zoom == 4 ? 1 : 2];
  }
  // The pitch is held at 1 or more after the jitter and the vehicle offset are added.
  pitch = std::max(pitch + pitchOffset, 1.0f);
  frame.pitch = pitch;
  if (g != nullptr) g->RotateX(pitch);

  // 8: the point looked at and the eye just behind it.
  const float c = std::cos(camera.bearing[side]);
  const float s = std::sin(camera.bearing[side]);
  const float offset = Blend(T::kTargetOffset, v, p, t) + (vehicleView ? 1.0f : 0.0f);
  const float targetX = c * offset + camera.x[side] + shakeX;
  const float targetY = s * offset + camera.y[side] + shakeY;
  // The eye stands 0.1 m behind the target at the same height, so LookAt gives a level view and
  // the tilt comes from the RotateX already applied.
  frame.eyeX = targetX - c * 0.1f;
  frame.eyeY = targetY - s * 0.1f;

  // 9: the field of falling rain or snow around the eye.
  frame.weatherFieldSize = std::max(T::kEyeHeight[v] * 2.5f, 30.0f);

  // 10: the eye's height, clear of the ground ahead.
  float h = Blend(T::kEyeHeight, v, p, t);
  // The eye must clear the highest ground of the eye point and five points up to 20 m ahead by
  // this clearance.
  const float clearance = Blend(T::kClearance, v, p, t);
  if (vehicleView) h = std::max(h, 5.0f);
  float ground = ElevationAt(frame.eyeX, frame.eyeY);
  for (float d : {3.3f, 6.7f, 10.0f, 15.0f, 20.0f}) {
    ground = std::max(ground, ElevationAt(frame.eyeX + c * d, frame.eyeY + s * d));
  }
  h = std::max(h, ground + clearance);
  // At eye level the eye rises 2.2 m for a locked vehicle, and by 6 m per unit of level for a
  // raised infantry unit.
  if (v == 0 && locked != nullptr) {
    if (locked->IsVehicle()) {
      h += 2.2f;
    } else if (locked->IsInfantry() && locked->GetLevel() > 0.0f) {
      h += locked->GetLevel() * 6.0f;
    }
  }
  // The height shake is added last so that it is not lost to the clearance floor.
  h += shakeH;
  camera.height = h;

  // 11: the view.
  if (g != nullptr) g->LookAt(frame.eyeX, frame.eyeY, h, targetX, targetY, h, 0.0f, 0.0f, 1.0f);

  // 12: sounds come closer as the eye comes down.
  app_->Battlefield().SetSoundDistanceOffset(50.0f - h * 0.8f + (app_->GetInputMode() == InputModes::kReplay ? 0.0f : 125.0f));

  // 13: fog.
  if (g == nullptr || g->IsPickMode()) return;
  // Fog requires the fog option and weather 3 or 4. Otherwise fog is switched off, so a fog left
  // on from an earlier frame does not linger.
  const MapBattleServices* battle = app_->GetBattleOrOperation();
  const int32_t weather = battle != nullptr ? battle->GetWeather() : 0;
  if (FrameOption(12) == 0 || (weather != 3 && weather != 4)) {
    g->SetFog(false);
    return;
  }
  g->SetFog(true);
  const int32_t timeOfDay = battle->GetTimeOfDay();
  // Fog is 0.8 grey by day, 0.5 at dawn or dusk and 0.1 at night.
  const float grey = timeOfDay == 2 ? 0.1f : timeOfDay == 1 ? 0.5f : 0.8f;
  g->SetFogColor(grey, grey, grey);
  // Weather 3 reaches 850 m and weather 4 reaches 350 m. The fog never ends closer than five eye
  // heights, so a high camera still sees the ground.
  g->SetFogRange(1.0f, std::max(weather == 3 ? 850.0f : 350.0f, h * 5.0f));
}

// Recomputes only after an Invalidate has set needsRedraw. Each block's state is 0 when it is out
// of view, 1 when it is partly in view and 2 when it is wholly in view. Without a renderer every
// block counts as wholly visible.
void Map::UpdateViewCulling() {
  if (!display.needsRedraw) return;
  display.needsRedraw = false;
  MapGrid<uint8_t>& states = terrain.blockViewState;
  if (gGraph3D == nullptr) {
    states.Fill(2);
    return;
  }
  GBoundingBox box;
  for (int32_t i = states.Width() - 1; i >= 0; --i) {
    for (int32_t j = states.Height() - 1; j >= 0; --j) {
      const float low = terrain.blockMinHeight.GetOr(i, j, 0.0f);
      // A block with no maximum height takes its minimum, giving a box of zero height.
      const float high = terrain.blockMaxHeight.GetOr(i, j, low);
      // The box is centred on the block's middle, truncated to whole metres, and spans the block's
      // height range.
      box.Set(std::trunc((static_cast<float>(i) + 0.5f) * kBlockSize),
              std::trunc((static_cast<float>(j) + 0.5f) * kBlockSize), low, kBlockSize, kBlockSize, high - low);
      bool notWhollyInside = false;
      const bool visible = box.IsVisible(&notWhollyInside);
      states.At(i, j) = !visible ? 0 : notWhollyInside ? 1 : 2;
    }
  }
}

// Option 4 (0 to 4) selects the row of the unit scale tables. The level indices and the blend are
// clamped because this can run outside SetupCamera's checks.
void Map::DrawUnits() {
  const int32_t v = std::clamp(GetViewLevel(), 0, T::kLevels - 1);
  const int32_t p = std::clamp(frame.previousLevel, 0, T::kLevels - 1);
  const float t = std::clamp(frame.levelBlend, 0.0f, 1.0f);
  const int32_t scale = FrameOption(4);
  MapBattleServices* battle = app_->GetBattleOrOperation();
  if (battle == nullptr) return;
  battle->DrawUnits(Blend(T::kUnitScaleFactor[scale], v, p, t), Blend(T::kInfantryGrowthExponent[scale], v, p, t),
                    Blend(T::kVehicleGrowthExponent[scale], v, p, t));
}

// ---- The camera operations of the battle screen ----

namespace {

// The measured frame rate, with a floor so a stalled frame never makes a huge step.
float FloorRate(const MapAppServices& app, float floor) {
  // A non-numeric rate, or one at or below the floor, yields the floor, which caps the step per
  // frame.
  const float rate = app.GetFrameRate();
  return std::isfinite(rate) && rate > floor ? rate : floor;
}

}  // namespace

// The turn angle is input / (zoom × rate): an input of 3 at zoom 1 and 30 frames a second turns by
// 0.1 rad. A higher zoom turns more finely.
void Map::TurnCamera(float input) {
  const int32_t side = SideIndex(*app_);
  const float rate = FloorRate(*app_, 4.0f);
  const auto zoom = static_cast<float>(FrameOption(41));
  const float a = 1.0f / (zoom * rate) * input;
  const int32_t level = camera.viewLevel[side];
  // The level range check keeps the orbit table index within 0..7.
  if (app_->GetOption(20) != 0 && level >= 0 && level < 8) {
    // Turn on the spot: the eye, the orbit distance behind the camera's point, stays where it
    // was and the point swings round it (without the option the eye orbits the point).
    const float d = kOrbitDistance[level];
    const float vx = d * std::cos(camera.bearing[side]);
    const float vy = d * std::sin(camera.bearing[side]);
    const float c = std::cos(a);
    const float s = std::sin(a);
    // Moves the point by the difference between the rotated and the unrotated offset vector.
    camera.x[side] += (vx * c - vy * s) - vx;
    camera.y[side] += (vx * s + vy * c) - vy;
  }
  camera.bearing[side] += a;
  // Any manual turn or move ends the view lock; otherwise step 3 of SetupCamera would pull the
  // camera straight back.
  camera.selectedUnit = nullptr;
  Invalidate();
  Refresh();
}

void Map::TurnCameraBy(float degrees) {
  const int32_t side = SideIndex(*app_);
  camera.bearing[side] += degrees * GMath::kRadiansPerDegree;
  camera.selectedUnit = nullptr;
  Invalidate();
  Refresh();
}

// Direction 1 turns the heading +90°, 2 turns it -90° and 4 reverses it; any other value moves
// along the bearing.
void Map::MoveCamera(int32_t direction, float amount) {
  const int32_t side = SideIndex(*app_);
  float dir = camera.bearing[side];
  if (direction == 1) dir += 1.5707964f;
  else if (direction == 2) dir -= 1.5707964f;
  else if (direction == 4) dir += 3.1415927f;
  const float rate = FloorRate(*app_, 3.0f);
  const int32_t level = std::clamp(camera.viewLevel[side], 0, 7);
  // The level factor runs from 0.2 at level 0 to 1.0 at level 7. An amount of 3 at level 7 and 30
  // frames a second moves 40 m; at level 0 it moves 8 m × 0.6 = 4.8 m.
  float step = amount * 400.0f * (static_cast<float>(level) * 0.1142857142857143f + 0.2f) / rate;
  if (level == 0) step *= 0.6f;
  // The camera point may stray at most 200 m beyond any edge of the map.
  auto held = [](float value, float size) {
    if (value < -200.0f) return -200.0f;
    if (value >= size + 200.0f) return size + 200.0f;
    return value;
  };
  camera.x[side] = held(camera.x[side] + std::cos(dir) * step, size.worldWidth);
  camera.y[side] = held(camera.y[side] + std::sin(dir) * step, size.worldHeight);
  camera.selectedUnit = nullptr;
  Invalidate();
  Refresh();
}

// Remembers the old level for the blend. At the limits the level snaps back and no blend starts.
void Map::ChangeCameraLevel(bool up) {
  const int32_t side = SideIndex(*app_);
  int32_t& level = camera.viewLevel[side];
  frame.previousLevel = level;
  level += up ? 1 : -1;
  if (level < 0) {
    level = 0;
    return;
  }
  if (level > 7) {
    level = 7;
    return;
  }
  app_->Battlefield().ResetCameraDipAndZoom();
  // Below 5 frames a second the blend would take too few frames to show, so the level changes at
  // once.
  if (app_->GetFrameRate() < 5.0f) {
    Invalidate();
    Refresh();
    return;
  }
  // Starts the blend that step 1 of SetupCamera runs down from 1 to 0.
  frame.levelBlend = 1.0f;
  app_->Battlefield().RaiseCameraCounter();
}

// Levels outside 0..7 are ignored. Unlike ChangeCameraLevel, this jumps straight to the new level
// with no blend.
void Map::SetCameraLevel(int32_t level) {
  if (level < 0 || level >= 8) return;
  app_->Battlefield().ResetCameraDipAndZoom();
  camera.viewLevel[SideIndex(*app_)] = level;
  Invalidate();
  Refresh();
}

// Key 8 uses direction 3, which falls through to moving forward; 2 and 5 move back, 4 and 6 move
// sideways, and 7 and 9 turn. An unlisted key returns before the counter is set.
void Map::KeypadCamera(int32_t key) {
  switch (key) {
    case '+': SetCameraLevel(GetViewLevel() + 1); break;
    case '-': SetCameraLevel(GetViewLevel() - 1); break;
    case '2':
    case '5': MoveCamera(4, 3.0f); break;
    case '4': MoveCamera(1, 3.0f); break;
    case '6': MoveCamera(2, 3.0f); break;
    case '8': MoveCamera(3, 3.0f); break;
    case '7': TurnCamera(3.0f); break;
    case '9': TurnCamera(-3.0f); break;
    default: return;
  }
  app_->Battlefield().SetCameraCounter(true);
}
